/*
 * Decides whether a scanned item falls under an exclusion pattern. exclusions::matches states the
 * rules directly on decoded text; CompiledPattern gives the same tests prepared once per pattern,
 * comparing plain bytes where pattern and name are both ASCII and decoding otherwise. MatchSubject
 * splits an item's path into parts and decodes them on demand, with a PartCache shared between
 * items for folder names. NameFacts serves a quicker test of the name alone. AncestorExclusions
 * remembers the answer per folder of a table, and FolderPruner asks about a single folder name
 * before its contents are visited.
 */
#include "Exclusions.h"
#include "PatternMatcher.h"

#include "Text.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

const QString iconPattern = u"Icon?"_s;
const QString iconPatternEscaped = u"Icon\\r"_s; // how the rule's descriptions spell it

// The comparison respects case, so "icon?" is not the icon rule but an ordinary wildcard pattern.
bool isIconPattern(QStringView p)
{
    return p == iconPattern || p == iconPatternEscaped;
}

// The folder icon file is "Icon" followed by a carriage return.
bool isIconFileName(QByteArrayView name)
{
    return name == QByteArrayView("Icon?") || name.startsWith(QByteArrayView("Icon\r"));
}

// Empty parts are dropped, so leading, doubled and trailing slashes add no component: "a//b/"
// gives "a" and "b".
QStringList pathComponents(const QString &relativePath)
{
    return relativePath.split(u'/', Qt::SkipEmptyParts);
}

// Moves A to Z alone and leaves bytes from 0x80 up as they are. Callers cast to unsigned char
// first, since a plain char may be signed.
inline unsigned char asciiLower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// lowerNeedle is lower-case ASCII.
bool equalsAsciiCI(QByteArrayView text, QByteArrayView lowerNeedle)
{
    if (text.size() != lowerNeedle.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (asciiLower(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(lowerNeedle[i]))
            return false;
    }
    return true;
}

bool endsWithAsciiCI(QByteArrayView text, QByteArrayView lowerNeedle)
{
    // The length test has to come first: last() may not be asked for more bytes than the text has.
    return text.size() >= lowerNeedle.size()
        && equalsAsciiCI(text.last(lowerNeedle.size()), lowerNeedle);
}

// Whole-text "*"/"?" match of ASCII text against a lower-case ASCII pattern.
bool globAsciiCI(QByteArrayView p, QByteArrayView t)
{
    return text::globMatch(p.data(), p.size(), t.data(), t.size(),
                           [](char c) { return asciiLower(static_cast<unsigned char>(c)); });
}

// Takes eight bytes at a time, then the rest singly: a name of 11 bytes is one word and three
// bytes. An empty name counts as ASCII.
bool isAsciiBytes(QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype n = bytes.size();
    while (n >= 8) {
        std::uint64_t w;
        // Copied rather than read through a cast pointer, because the bytes may start at an
        // unaligned address.
        std::memcpy(&w, p, 8);
        // The mask picks the top bit of each of the eight bytes, which is set in every non-ASCII
        // UTF-8 byte. Byte order makes no difference to the test.
        if (w & 0x8080808080808080ULL)
            return false;
        p += 8;
        n -= 8;
    }
    while (n-- > 0) {
        if (static_cast<unsigned char>(*p++) & 0x80)
            return false;
    }
    return true;
}

bool isAsciiText(QStringView s)
{
    for (QChar c : s) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

// The tests run from the item's own name to the components of its path, and the first hit decides.
// CompiledPattern repeats these steps in matchesOwn and matchesComponent, so a rule changed here
// has to change there and in decideOwnName too.
bool exclusions::matches(const ScannedItem &item, const QString &pattern)
{
    // Texts are compared in their composed form, so that a name stored
    // decomposed equals the same name typed composed.
    const QString p = text::composed(text::trimmed(pattern));
    if (p.isEmpty())
        return false;

    if (isIconPattern(p) && isIconFileName(item.nameBytes()))
        return true;

    const QString name = text::composed(item.name());
    const QString lowerP = text::lowered(p);
    const QString lowerName = text::lowered(name);
    if (lowerName == lowerP)
        return true;

    // A lone "." is no dot pattern; as one, it would hit every name that ends in a dot. With ".gz"
    // the suffix test below accepts "a.tar.gz".
    const bool dotPattern = p.startsWith(u'.') && p.size() > 1;
    const QString extension = text::composed(item.fileExtension());
    if (dotPattern) {
        if (lowerName.endsWith(lowerP))
            return true;
        if (text::lowered(extension) == QStringView(lowerP).sliced(1))
            return true;
    }

    QStringList components = pathComponents(item.relativePath());
    for (QString &c : components)
        c = text::composed(c);

    if (p.contains(u'*') || p.contains(u'?')) {
        if (text::wildcardMatch(p, name))
            return true;
        for (const QString &c : components) {
            if (text::wildcardMatch(p, c))
                return true;
        }
    }

    // A bare word also names an extension: "log" hits the file "x.log" but not, by this step, a
    // folder of that name.
    if (!item.isDirectory() && !p.contains(u'/') && !p.contains(u'.')
        && text::equalsIgnoringCase(extension, p))
        return true;

    // A hit on a folder above the item excludes the item as well: "build" excludes
    // "build/out/a.o", and ".git" excludes what lies under "repo.git".
    for (const QString &c : components) {
        if (text::equalsIgnoringCase(c, p))
            return true;
        if (dotPattern && text::lowered(c).endsWith(lowerP))
            return true;
    }
    return false;
}

namespace engine_detail {

// The lower-case form is made from the composed text, so it relies on that member being
// initialised first.
PartText::PartText(QByteArrayView utf8)
    : text(text::composed(text::fromUtf8(utf8)))
    , lower(text::lowered(text))
{
}

// Folded on first use and then kept, since wildcard patterns alone ask for this form.
const QString &PartText::foldedText()
{
    if (!folded)
        folded = text::foldedForMatching(text);
    return *folded;
}

// Looks up by a view of the bytes, so that a key string is allocated just for a part not met
// before.
PartText &PartCache::get(QByteArrayView bytes)
{
    const std::string_view key(bytes.data(), std::size_t(bytes.size()));
    auto it = m_map.find(key);
    if (it == m_map.end())
        it = m_map.try_emplace(std::string(key), bytes).first;
    return it->second;
}

void PartCache::trim()
{
    // Bounded for trees with a great many distinct non-ASCII folder names.
    if (m_map.size() > 200000)
        m_map.clear();
}

MatchSubject::MatchSubject(const ScannedItem &item, PartCache &cache)
    : m_item(item)
    , m_cache(cache)
    , m_relativePath(item.relativePathBytes())
{
    split(m_relativePath);
}

// The components are views into the given path, which must outlive the subject.
MatchSubject::MatchSubject(const ScannedItem &item, PartCache &cache, QByteArrayView relativePath)
    : m_item(item)
    , m_cache(cache)
{
    split(relativePath);
}

void MatchSubject::split(QByteArrayView rel)
{
    const ScannedItem &item = m_item;
    // Trimming may drop every cached text, so it happens before this subject has taken any pointer
    // into the cache. A subject built earlier on the same cache may be left with stale pointers
    // and must not be used after this.
    m_cache.trim();
    const QByteArrayView name = item.nameBytes();
    m_name = {name, isAsciiBytes(name), nullptr};
    if (!item.isDirectory()) {
        const qsizetype dot = text::extensionDotIndex(name);
        if (dot >= 0) {
            const QByteArrayView ext = name.sliced(dot + 1);
            // An ASCII name has an ASCII extension, so that scan is skipped. A name such as
            // "é.txt" can still have an ASCII extension and use the byte path for it.
            m_ext = {ext, m_name.ascii || isAsciiBytes(ext), nullptr};
        }
    }
    // Cuts the path at each slash and skips empty pieces: "src/a.txt" gives the bytes 0 to 2 and 4
    // to 8.
    qsizetype start = 0;
    while (start < rel.size()) {
        qsizetype end = rel.indexOf('/', start);
        if (end < 0)
            end = rel.size();
        if (end > start) {
            const QByteArrayView c = rel.sliced(start, end - start);
            m_components.append({c, isAsciiBytes(c), nullptr});
        }
        start = end + 1;
    }
}

// Decodes a part at most once and keeps the pointer in it. Components go to the shared cache
// because folder names recur from item to item; the name and the extension are held in the subject
// itself.
PartText &MatchSubject::textOf(Part &part, bool cached)
{
    if (!part.text) {
        // The last component is the name itself: share its text rather than
        // fill the pass cache with every file name.
        if (&part != &m_name && part.bytes.data() == m_name.bytes.data()
            && part.bytes.size() == m_name.bytes.size()) {
            part.text = &textOf(m_name, false);
        } else if (cached) {
            part.text = &m_cache.get(part.bytes);
        } else if (&part == &m_name) {
            part.text = &m_nameText.emplace(part.bytes);
        } else {
            part.text = &m_extText.emplace(part.bytes);
        }
    }
    return *part.text;
}

// Works out once what each test would otherwise derive per item. ".tar.gz" becomes a dot pattern
// with "tar.gz" kept beside it, "log" a bare extension, and "*.TMP" a wildcard that is no bare
// extension, as it contains a dot. An empty pattern stops early and matches nothing.
CompiledPattern::CompiledPattern(const QString &pattern)
    : m_trimmed(text::composed(text::trimmed(pattern)))
{
    m_empty = m_trimmed.isEmpty();
    if (m_empty)
        return;
    m_lower = text::lowered(m_trimmed);
    m_icon = isIconPattern(m_trimmed);
    m_dot = m_trimmed.startsWith(u'.') && m_trimmed.size() > 1;
    if (m_dot)
        m_lowerWithoutDot = m_lower.sliced(1);
    m_hasStar = m_trimmed.contains(u'*');
    m_wildcard = m_hasStar || m_trimmed.contains(u'?');
    if (m_wildcard)
        m_folded = text::toCodePoints(text::foldedForMatching(m_trimmed));
    m_never = m_trimmed.contains(u'/');
    m_bareExtension = !m_never && !m_trimmed.contains(u'.');
    // A non-ASCII pattern may still equal ASCII text ignoring case (the
    // Kelvin sign lower-cases to "k"), so only ASCII on both sides takes the
    // byte path.
    m_ascii = isAsciiText(m_trimmed);
    if (m_ascii)
        m_lowerAscii = m_lower.toLatin1();
}

bool CompiledPattern::equalsLower(MatchSubject &s, MatchSubject::Part &part, bool cached) const
{
    if (bothAscii(part))
        return equalsAsciiCI(part.bytes, m_lowerAscii);
    return s.textOf(part, cached).lower == m_lower;
}

bool CompiledPattern::endsWithLower(MatchSubject &s, MatchSubject::Part &part, bool cached) const
{
    if (bothAscii(part))
        return endsWithAsciiCI(part.bytes, m_lowerAscii);
    return s.textOf(part, cached).lower.endsWith(m_lower);
}

// Differs from equalsLower on decoded text: this ignores case through the text helper, as
// exclusions::matches does for components and extensions, while whole names are compared by their
// lower-case forms.
bool CompiledPattern::equalsIgnoringCase(MatchSubject &s, MatchSubject::Part &part, bool cached) const
{
    if (bothAscii(part))
        return equalsAsciiCI(part.bytes, m_lowerAscii);
    return text::equalsIgnoringCase(s.textOf(part, cached).text, m_trimmed);
}

bool CompiledPattern::wildcardAccepts(MatchSubject &s, MatchSubject::Part &part, bool cached) const
{
    if (bothAscii(part)) {
        // Without "*" the text has exactly one character per pattern character.
        return (m_hasStar || part.bytes.size() == m_lowerAscii.size())
            && globAsciiCI(m_lowerAscii, part.bytes);
    }
    return text::wildcardMatchFolded(m_folded, s.textOf(part, cached).foldedText());
}

NameFacts::NameFacts(const ScannedItem &item)
    : name(item.nameBytes())
    , isFile(!item.isDirectory())
{
    // Counts the ASCII bytes at the end of the name: 4 for "é.txt". That lets suffixes and
    // extensions be compared as bytes even when the name as a whole is not ASCII.
    while (asciiTail < name.size() && static_cast<unsigned char>(name[name.size() - 1 - asciiTail]) < 0x80)
        ++asciiTail;
    if (asciiTail == name.size())
        kind = Kind::Ascii;
    else if (item.isValidUtf8() && text::isSimpleNonAscii(name))
        kind = Kind::Simple;
    if (isFile) {
        const qsizetype dot = text::extensionDotIndex(name);
        if (dot >= 0)
            extension = name.sliced(dot + 1);
    }
}

// A failed folding is remembered too, so later patterns get the null pointer without another
// attempt.
const std::u32string *NameFacts::folded()
{
    if (!m_foldTried) {
        m_foldTried = true;
        m_foldable = text::foldUtf8ForMatching(name, m_folded);
    }
    return m_foldable ? &m_folded : nullptr;
}

// Tests the name without decoding it to a QString. No value means that the bytes do not settle the
// question, which is not the same as false; matchesOwn answers it from decoded text. The path's
// folders are not considered.
std::optional<bool> CompiledPattern::decideOwnName(NameFacts &f) const
{
    if (m_empty)
        return false;
    // Comes before the tests that give up, so an icon file is recognised whatever kind its name
    // is.
    if (m_icon && isIconFileName(f.name))
        return true;
    if (m_never)
        return false;
    if (!m_ascii || f.kind == NameFacts::Kind::Other)
        return std::nullopt;

    const bool asciiName = f.kind == NameFacts::Kind::Ascii;
    const QByteArrayView lowerP(m_lowerAscii);
    // The extension is ASCII exactly when it fits in the ASCII tail: for "é.txt", 3 bytes within
    // 4.
    const bool asciiExtension = f.extension.size() <= f.asciiTail;
    // A Simple name never equals an ASCII pattern, ignoring case or not.
    if (asciiName && equalsAsciiCI(f.name, lowerP))
        return true;
    if (m_dot) {
        // The lower-cased name ends in ASCII exactly where the name does.
        if (f.asciiTail >= lowerP.size() && endsWithAsciiCI(f.name, lowerP))
            return true;
        if (!f.extension.isEmpty() && asciiExtension && equalsAsciiCI(f.extension, lowerP.sliced(1)))
            return true;
    }
    if (m_wildcard) {
        if (asciiName) {
            if ((m_hasStar || f.name.size() == lowerP.size()) && globAsciiCI(lowerP, f.name))
                return true;
        } else {
            const std::u32string *folded = f.folded();
            if (!folded)
                return std::nullopt;
            if (text::wildcardMatchCodePoints(m_folded, *folded))
                return true;
        }
    }
    return m_bareExtension && !f.extension.isEmpty() && asciiExtension && equalsAsciiCI(f.extension, lowerP);
}

// For a single question: cache and subject are built for this call and dropped. To put many
// patterns to one item, build the subject once and use the other overload.
bool CompiledPattern::matches(const ScannedItem &item) const
{
    PartCache cache;
    MatchSubject s(item, cache);
    return matches(s);
}

bool CompiledPattern::matches(MatchSubject &s) const
{
    if (matchesOwn(s))
        return true;
    for (qsizetype i = 0; i < s.componentCount(); ++i) {
        if (matchesComponent(s, s.component(i)))
            return true;
    }
    return false;
}

// Covers the item's own name and extension and leaves its folders to matchesComponent, so that a
// caller can take the folders' answer from elsewhere.
bool CompiledPattern::matchesOwn(MatchSubject &s) const
{
    if (m_empty)
        return false;
    if (m_icon && isIconFileName(s.item().nameBytes()))
        return true;
    // Names and components never contain "/", and no step compares the
    // pattern with a whole path.
    if (m_never)
        return false;

    MatchSubject::Part &name = s.name();
    if (equalsLower(s, name, false))
        return true;
    const bool isFile = !s.item().isDirectory();
    MatchSubject::Part &ext = s.extension();
    if (m_dot) {
        if (endsWithLower(s, name, false))
            return true;
        if (isFile && !ext.bytes.isEmpty()) {
            const bool hit = bothAscii(ext)
                ? equalsAsciiCI(ext.bytes, QByteArrayView(m_lowerAscii).sliced(1))
                : s.textOf(ext, false).lower == m_lowerWithoutDot;
            if (hit)
                return true;
        }
    }
    if (m_wildcard && wildcardAccepts(s, name, false))
        return true;
    return m_bareExtension && isFile && !ext.bytes.isEmpty() && equalsIgnoringCase(s, ext, false);
}

// Extensions play no part here: "log" does not hit a folder "x.log", whereas ".log" does by its
// ending. Decoded texts go to the shared cache.
bool CompiledPattern::matchesComponent(MatchSubject &s, MatchSubject::Part &c) const
{
    if (m_empty || m_never)
        return false;
    if (m_wildcard && wildcardAccepts(s, c, true))
        return true;
    if (equalsIgnoringCase(s, c, true))
        return true;
    return m_dot && endsWithLower(s, c, true);
}

AncestorExclusions::AncestorExclusions(const std::vector<CompiledPattern> &rules)
    : m_rules(rules)
{
}

// The subject lends its text cache and nothing else; its own name and components are not looked
// at. An empty path gives one empty piece, which is skipped, and the answer is false.
bool AncestorExclusions::anyComponentExcluded(QByteArrayView path, MatchSubject &subject)
{
    // A folder's name in the table may hold several components (an entry
    // met out of order), and the root's part of the relative path too.
    qsizetype start = 0;
    while (start <= path.size()) {
        qsizetype end = path.indexOf('/', start);
        if (end < 0)
            end = path.size();
        MatchSubject::Part part{path.sliced(start, end - start), true, nullptr};
        if (!part.bytes.isEmpty()) {
            part.ascii = isAsciiBytes(part.bytes);
            if (std::any_of(m_rules.begin(), m_rules.end(),
                            [&](const CompiledPattern &rule) { return rule.matchesComponent(subject, part); }))
                return true;
        }
        start = end + 1;
    }
    return false;
}

// Answers for the folders above the item, not for its own name. The subject comes as a function so
// that it need not be built when the folder's answer is already known.
bool AncestorExclusions::excluded(const ScannedItem &item, const std::function<MatchSubject &()> &subject)
{
    const ItemTable *table = item.table();
    if (!table)
        return false;
    if (table != m_table) {
        m_table = table;
        // Per folder: -1 not yet answered, 0 kept, 1 excluded. The answers belong to one table, so
        // another table starts afresh.
        m_known.assign(table->folderCount(), -1);
    }
    // Up to the deepest folder already answered (in a pre-order walk that is
    // nearly always the parent), then down again, answering each.
    const std::uint32_t folder = item.folder();
    m_way.clear();
    // Stops at the root, which is answered without a parent. For a/b/c with a already known, the
    // list becomes c, b.
    for (std::uint32_t f = folder; m_known[f] < 0; f = table->parentOf(f)) {
        m_way.push_back(f);
        if (f == ItemTable::rootFolder)
            break;
    }
    // Backwards, so that each parent has its answer before its child reads it.
    for (auto it = m_way.rbegin(); it != m_way.rend(); ++it) {
        const std::uint32_t f = *it;
        bool excluded;
        if (f == ItemTable::rootFolder) {
            const QByteArray &prefix = table->rootPrefix();
            // The bound keeps the slice within the prefix; when the relative part starts at or
            // past its end, there is no component to test.
            const QByteArrayView relative = QByteArrayView(prefix).sliced(std::min(table->relativeStart(), prefix.size()));
            excluded = anyComponentExcluded(relative, subject());
        } else {
            // An excluded parent settles the matter for its whole subtree without comparing the
            // folder's own name.
            excluded = m_known[table->parentOf(f)] > 0 || anyComponentExcluded(table->folderNameOf(f), subject());
        }
        m_known[f] = excluded ? 1 : 0;
    }
    return m_known[folder] > 0;
}

} // namespace engine_detail

namespace exclusions {

struct FolderPruner::Rules
{
    std::vector<engine_detail::CompiledPattern> patterns;
};

FolderPruner::FolderPruner(const QStringList &patterns)
    : m_rules(std::make_unique<Rules>())
{
    // A blank pattern is kept as a rule that matches nothing, so it still counts in isEmpty().
    for (const QString &pattern : patterns)
        m_rules->patterns.emplace_back(pattern);
}

// Defined here, where Rules is complete, because the unique_ptr has to be able to delete it.
FolderPruner::~FolderPruner() = default;

bool FolderPruner::isEmpty() const
{
    return m_rules->patterns.empty();
}

bool FolderPruner::contentsExcluded(const ScannedItem &folder) const
{
    return contentsExcluded(folder.nameBytes());
}

bool FolderPruner::contentsExcluded(QByteArrayView name) const
{
    // The test a filter makes of the folder's name as one of the ancestors
    // of what is inside; its own ancestors were answered when they were
    // walked into. Nothing is shared between calls (a name that is not
    // ASCII is decoded for this call only), so threads may ask at once.
    if (name.isEmpty())
        return false;
    // Stands in for the item a subject needs; matchesComponent uses the subject just to decode the
    // part.
    static const ScannedItem noItem;
    engine_detail::PartCache cache;
    engine_detail::MatchSubject subject(noItem, cache, QByteArrayView());
    engine_detail::MatchSubject::Part part{name, isAsciiBytes(name), nullptr};
    return std::any_of(m_rules->patterns.begin(), m_rules->patterns.end(),
                       [&](const engine_detail::CompiledPattern &rule) { return rule.matchesComponent(subject, part); });
}

} // namespace exclusions

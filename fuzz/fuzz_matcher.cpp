// The exclusion test in all its forms (the plain one, the compiled one and
// the filter with its ancestor memo) against a reference written straight
// from the rule, with nothing but Qt's own text functions.
//
// Input: pattern NUL record [NUL record...]; see FuzzInput.h for records.

#include "FileScanner.h"
#include "Exclusions.h"
#include "FilterSort.h"
#include "FuzzInput.h"
#include "PatternMatcher.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString nfc(const QString &s) { return s.normalized(QString::NormalizationForm_C); }
QString lower(const QString &s) { return s.toLower(); }
// Not interchangeable with comparing lower() texts: this folds case, so final sigma "ς" equals
// "σ", while lower() leaves the two different. reference() uses each where the rule calls for it.
bool sameIgnoringCase(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Case and diacritics ignored: decompose, drop the marks, fold the case.
std::u32string foldForLike(const QString &s)
{
    std::u32string out;
    // Works on whole code points, so that "?" takes a character outside the basic plane as one,
    // not as two surrogates. "É" becomes "E" and a combining accent, the accent is dropped and "e"
    // is left.
    for (char32_t c : s.normalized(QString::NormalizationForm_D).toUcs4()) {
        const auto cat = QChar::category(c);
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
            continue;
        out.push_back(QChar::toCaseFolded(c));
    }
    return out;
}

// "*" any run, "?" one character, whole text; plain dynamic programming.
bool like(const QString &pattern, const QString &text)
{
    const std::u32string p = foldForLike(pattern), t = foldForLike(text);
    // row[j] tells whether the pattern read so far matches the first j characters of the text.
    // Before any pattern character only the empty prefix matches.
    std::vector<char> row(t.size() + 1, 0), next(t.size() + 1, 0);
    row[0] = 1;
    for (char32_t pc : p) {
        // After a swap this holds an older row, and the literal branch never writes next[0], so it
        // has to be cleared.
        std::fill(next.begin(), next.end(), 0);
        // A star extends every match already found to all longer prefixes. For "a*" on "abc" the
        // row is 0 1 0 0 after "a" and 0 1 1 1 after the star.
        if (pc == U'*') {
            char seen = 0;
            for (std::size_t j = 0; j <= t.size(); ++j) {
                seen = seen || row[j];
                next[j] = seen;
            }
        } else {
            for (std::size_t j = 0; j < t.size(); ++j)
                next[j + 1] = row[j] && (pc == U'?' || pc == t[j]);
        }
        std::swap(row, next);
    }
    return row[t.size()];
}

bool isTrimSpace(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        // These are control characters, which the separator categories above do not include.
        return c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85;
    }
}

// All the white space of the rule is in the Basic Multilingual Plane.
QString trim(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isTrimSpace(s[b].unicode()))
        ++b;
    while (e > b && isTrimSpace(s[e - 1].unicode()))
        --e;
    return s.sliced(b, e - b);
}

bool reference(const ScannedItem &item, const QString &pattern)
{
    const QString p = nfc(trim(pattern));
    if (p.isEmpty())
        return false;
    const QString rawName = item.name();
    // The second pattern is spelled with a backslash and the letter r, whereas the name holds a
    // real carriage return. A real one at the end of a pattern would already have been trimmed
    // away.
    if ((p == u"Icon?"_s || p == u"Icon\\r"_s) && (rawName == u"Icon?"_s || rawName.startsWith(u"Icon\r"_s)))
        return true;
    const QString name = nfc(rawName);
    const QString ext = nfc(item.fileExtension());
    QStringList components = item.relativePath().split(u'/', Qt::SkipEmptyParts);
    for (QString &c : components)
        c = nfc(c);

    if (lower(name) == lower(p))
        return true;
    // A lone "." is kept out: its remainder after the dot is empty and would equal the extension
    // of every record without one.
    const bool dot = p.startsWith(u'.') && p.size() > 1;
    if (dot && (lower(name).endsWith(lower(p)) || lower(ext) == lower(p).sliced(1)))
        return true;
    if (p.contains(u'*') || p.contains(u'?')) {
        if (like(p, name))
            return true;
        for (const QString &c : components) {
            if (like(p, c))
                return true;
        }
    }
    // A bare word such as "log" also hits files with that extension, but not folders.
    if (!item.isDirectory() && !p.contains(u'/') && !p.contains(u'.') && sameIgnoringCase(ext, p))
        return true;
    // Any component counts, so a record is left out with the folder above it: ".app" hits
    // "X.app/Contents/y".
    for (const QString &c : components) {
        if (sameIgnoringCase(c, p) || (dot && lower(c).endsWith(lower(p))))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QList<QByteArrayView> fields = fuzzinput::fields(data, size);
    if (fields.size() < 2)
        return 0;
    const QString pattern = fuzzinput::textOf(fields[0]);
    const QList<ExclusionItem> rules{ExclusionItem(pattern, true, true)};
    const engine_detail::CompiledPattern compiled(pattern);

    QList<ScannedItem> items;
    QList<ScannedItem> expectedKept;
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const ScannedItem item = fuzzinput::item(fields[i]);
        const bool expected = reference(item, pattern);
        const QString detail = u"pattern [%1] relative path [%2] folder %3"_s
                                   .arg(pattern, item.relativePath())
                                   .arg(item.isDirectory());
        if (exclusions::matches(item, pattern) != expected)
            fuzzinput::fail(expected ? "matches() missed" : "matches() hit", detail);
        if (compiled.matches(item) != expected)
            fuzzinput::fail(expected ? "compiled pattern missed" : "compiled pattern hit", detail);
        items.append(item);
        if (!expected)
            expectedKept.append(item);
    }
    // The filter decides each record from its own name and the memo of its
    // folders, shared by the records of the pass.
    const QList<ScannedItem> kept = listing::filterAndSort(items, ItemTypeFilter::all, VisibilityFilter::all,
                                                           rules, SortOrder::size);
    // The filter returns its records sorted by size, so scan order is rebuilt by membership before
    // comparing.
    QList<ScannedItem> keptInScanOrder;
    for (const ScannedItem &item : items) {
        if (kept.contains(item))
            keptInScanOrder.append(item);
    }
    // Membership cannot count duplicates: if one of two equal records were lost, both would still
    // be found in kept. The size comparison catches that.
    if (keptInScanOrder != expectedKept || kept.size() != expectedKept.size())
        fuzzinput::fail("filter kept other records than the rule", pattern);
    return 0;
}

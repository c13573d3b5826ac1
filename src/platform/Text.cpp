#include "Text.h"

#include <cstring>

#include <QChar>
#include <QList>
#include <QVarLengthArray>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace text {

QString fromUtf8(QByteArrayView utf8)
{
    if (utf8.startsWith("\xEF\xBB\xBF")) {
        // Decoding from the mark's last byte yields one replacement character
        // in its place, overwritten here; no second copy of a long text.
        QString out = QString::fromUtf8(utf8.sliced(2));
        out[0] = QChar(0xFEFF);
        return out;
    }
    return QString::fromUtf8(utf8);
}

bool isWhitespaceOrNewline(char32_t c)
{
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85:
    case 0x2028: case 0x2029:
        return true;
    default:
        break;
    }
    if (c < 0x80)
        return c == 0x20;
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString trimmed(QStringView s)
{
    // Every character in the set lies in the BMP, so UTF-16 units suffice:
    // a surrogate is never white space.
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isWhitespaceOrNewline(s[begin].unicode()))
        ++begin;
    while (end > begin && isWhitespaceOrNewline(s[end - 1].unicode()))
        --end;
    return s.sliced(begin, end - begin).toString();
}

QString lowered(QStringView s)
{
    return s.toString().toLower();
}

bool equalsIgnoringCase(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool containsIgnoringCase(QStringView haystack, QStringView needle)
{
    return haystack.contains(needle, Qt::CaseInsensitive);
}

namespace {

// One bit per code point, set for the characters composition may touch.
// Built once, on the first text that holds a character from U+0300 on.
class CompositionTable
{
public:
    CompositionTable()
        : m_unstable((0x110000 + 63) / 64, 0)
    {
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            if (QChar::combiningClass(c) != 0) {
                set(c);
                continue;
            }
            switch (QChar::category(c)) {
            case QChar::Mark_NonSpacing:
            case QChar::Mark_SpacingCombining:
            case QChar::Mark_Enclosing:
                set(c);
                continue;
            default:
                break;
            }
            // Hangul syllables compose by rule; their jamo are set below.
            if (QChar::decompositionTag(c) != QChar::Canonical || (c >= 0xAC00 && c <= 0xD7A3))
                continue;
            const QString one = QString::fromUcs4(&c, 1);
            if (one.normalized(QString::NormalizationForm_C) != one) {
                set(c); // a singleton or excluded composite: never kept
                continue;
            }
            // A composite that composition builds: the second character of
            // its decomposition joins a preceding one.
            const QList<uint> parts = QChar::decomposition(c).toUcs4();
            if (parts.size() >= 2)
                set(parts[1]);
        }
        for (char32_t c = 0x1161; c <= 0x1175; ++c)
            set(c);
        for (char32_t c = 0x11A8; c <= 0x11C2; ++c)
            set(c);
    }

    bool stable(char32_t c) const { return c < 0x80 || !(m_unstable[c >> 6] >> (c & 63) & 1); }

    static const CompositionTable &instance()
    {
        static const CompositionTable table;
        return table;
    }

private:
    void set(char32_t c) { m_unstable[c >> 6] |= std::uint64_t(1) << (c & 63); }

    std::vector<std::uint64_t> m_unstable;
};

// Nothing below U+0300 is touched by composition (checked by the tests), so
// UTF-8 made of bytes below 0xCC is composed without decoding it.
constexpr unsigned char firstUnstableLead = 0xCC;

} // namespace

bool isCompositionStable(char32_t c)
{
    return c < 0x300 || CompositionTable::instance().stable(c);
}

QString composed(QStringView s)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && s[i].unicode() < 0x300)
        ++i;
    if (i == n)
        return s.toString();
    const CompositionTable &table = CompositionTable::instance();
    for (; i < n; ++i) {
        char32_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode()))
            c = QChar::surrogateToUcs4(char16_t(c), s[++i].unicode());
        if (!table.stable(c))
            return s.toString().normalized(QString::NormalizationForm_C);
    }
    return s.toString();
}

bool isComposedUtf8(QByteArrayView utf8)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const qsizetype n = utf8.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lead = _mm_set1_epi8(char(firstUnstableLead));
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, lead), v)) != 0)
            break;
    }
#endif
    while (i < n && p[i] < firstUnstableLead)
        ++i;
    if (i == n)
        return true;
    // p[i] starts a character: continuation bytes lie below 0xCC.
    const CompositionTable &table = CompositionTable::instance();
    while (i < n) {
        const unsigned char b = p[i];
        char32_t c;
        int len;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b < 0xE0) {
            c = b & 0x1F, len = 2;
        } else if (b < 0xF0) {
            c = b & 0x0F, len = 3;
        } else {
            c = b & 0x07, len = 4;
        }
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k)
            c = (c << 6) | (p[i + k] & 0x3F);
        if (!table.stable(c))
            return false;
        i += len;
    }
    return true;
}

int encodeUtf8(char32_t c, char *out)
{
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

QString caselessKey(QStringView s)
{
    const QString text = composed(s);
    QString key;
    key.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode()))
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        c = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(c)) {
            key.append(QChar(QChar::highSurrogate(c)));
            key.append(QChar(QChar::lowSurrogate(c)));
        } else {
            key.append(QChar(char16_t(c)));
        }
    }
    return key;
}

static bool isCombiningMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

QString foldedForMatching(QStringView s)
{
    bool ascii = true;
    for (QChar c : s) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        QString out(s.size(), Qt::Uninitialized);
        QChar *d = out.data();
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t c = s[i].unicode();
            d[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
        }
        return out;
    }
    const QString decomposed = s.toString().normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (char32_t c : decomposed.toUcs4()) {
        if (isCombiningMark(c))
            continue;
        if (QChar::requiresSurrogates(c)) {
            stripped.append(QChar(QChar::highSurrogate(c)));
            stripped.append(QChar(QChar::lowSurrogate(c)));
        } else {
            stripped.append(QChar(char16_t(c)));
        }
    }
    return stripped.toCaseFolded();
}

namespace {

using CodePoints = QVarLengthArray<char32_t, 256>;

void toCodePoints(QStringView s, CodePoints &out)
{
    out.clear();
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            out.append(QChar::surrogateToUcs4(c, s[i + 1].unicode()));
            ++i;
        } else {
            out.append(c);
        }
    }
}

} // namespace

bool wildcardMatchFolded(QStringView foldedPattern, QStringView foldedText)
{
    CodePoints p, t;
    toCodePoints(foldedPattern, p);
    toCodePoints(foldedText, t);
    return globMatch(p.constData(), p.size(), t.constData(), t.size());
}

std::u32string toCodePoints(QStringView s)
{
    CodePoints cps;
    toCodePoints(s, cps);
    return std::u32string(cps.constData(), std::size_t(cps.size()));
}

bool wildcardMatchFolded(std::u32string_view foldedPattern, QStringView foldedText)
{
    CodePoints t;
    toCodePoints(foldedText, t);
    return globMatch(foldedPattern.data(), qsizetype(foldedPattern.size()), t.constData(), t.size());
}

bool wildcardMatch(QStringView pattern, QStringView text)
{
    return wildcardMatchFolded(foldedForMatching(pattern), foldedForMatching(text));
}

bool wildcardMatchCodePoints(std::u32string_view foldedPattern, std::u32string_view foldedText)
{
    return globMatch(foldedPattern.data(), qsizetype(foldedPattern.size()), foldedText.data(),
                     qsizetype(foldedText.size()));
}

namespace {

constexpr char32_t twoByteEnd = 0x800;

// Decodes the character at utf8[i] when it is ASCII or a valid two-byte
// sequence; returns its length, or 0 for anything else.
int decodeShort(QByteArrayView utf8, qsizetype i, char32_t *c)
{
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    if (b0 < 0x80) {
        *c = b0;
        return 1;
    }
    if (b0 < 0xC2 || b0 > 0xDF || i + 1 >= utf8.size())
        return 0;
    const auto b1 = static_cast<unsigned char>(utf8[i + 1]);
    if ((b1 & 0xC0) != 0x80)
        return 0;
    *c = (char32_t(b0 & 0x1F) << 6) | (b1 & 0x3F);
    return 2;
}

// Per-character facts of U+0080..U+07FF. Folding for matching (decompose,
// drop combining marks, case fold) works character by character there:
// every character of the range with a non-zero combining class is itself a
// combining mark, so the canonical reordering of a decomposition only moves
// characters that are dropped anyway.
struct TwoByteTable
{
    std::array<std::u32string, twoByteEnd - 0x80> folded;
    // folded is the character case-folded, nothing more: no mark removed.
    std::array<bool, twoByteEnd - 0x80> primaryIsFold{};
    // Case-maps to ASCII, or is touched by composition.
    std::array<bool, twoByteEnd - 0x80> notSimple{};

    TwoByteTable()
    {
        for (char32_t c = 0x80; c < twoByteEnd; ++c) {
            const QString one{QChar(char16_t(c))};
            folded[c - 0x80] = text::toCodePoints(foldedForMatching(one));
            primaryIsFold[c - 0x80] = folded[c - 0x80] == std::u32string(1, QChar::toCaseFolded(c));
            bool ascii = QChar::toCaseFolded(c) < 0x80;
            for (QChar u : one.toLower())
                ascii = ascii || u.unicode() < 0x80;
            notSimple[c - 0x80] = ascii || !isCompositionStable(c);
        }
    }

    static const TwoByteTable &instance()
    {
        static const TwoByteTable table;
        return table;
    }
};

} // namespace

bool foldUtf8ForMatching(QByteArrayView utf8, std::u32string &out)
{
    const TwoByteTable &table = TwoByteTable::instance();
    out.clear();
    for (qsizetype i = 0; i < utf8.size();) {
        char32_t c;
        const int len = decodeShort(utf8, i, &c);
        if (len == 0)
            return false;
        if (c < 0x80)
            out.push_back(c >= U'A' && c <= U'Z' ? c + 32 : c);
        else
            out.append(table.folded[c - 0x80]);
        i += len;
    }
    return true;
}

bool isSimpleNonAscii(QByteArrayView utf8)
{
    const TwoByteTable &table = TwoByteTable::instance();
    bool nonAscii = false;
    for (qsizetype i = 0; i < utf8.size();) {
        char32_t c;
        const int len = decodeShort(utf8, i, &c);
        if (len == 0)
            return false;
        if (c >= 0x80) {
            if (table.notSimple[c - 0x80])
                return false;
            nonAscii = true;
        }
        i += len;
    }
    return nonAscii;
}

namespace {

inline bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// UTF-8's scheme stretched to 32 bits: the lead byte tells the length, a
// longer code always holds a larger value, and within one length the bytes
// compare like the value, so byte order equals unit order.
void appendOrderedUnit(char32_t u, std::string &out)
{
    if (u < 0x80) {
        out.push_back(char(u));
        return;
    }
    int continuation;
    unsigned char lead;
    if (u < 0x800) {
        continuation = 1, lead = 0xC0;
    } else if (u < 0x10000) {
        continuation = 2, lead = 0xE0;
    } else if (u < 0x200000) {
        continuation = 3, lead = 0xF0;
    } else if (u < 0x4000000) {
        continuation = 4, lead = 0xF8;
    } else if (u < 0x80000000) {
        continuation = 5, lead = 0xFC;
    } else {
        continuation = 6, lead = 0xFE;
    }
    out.push_back(char(lead | (continuation == 6 ? 0 : (u >> (6 * continuation)))));
    for (int i = continuation - 1; i >= 0; --i)
        out.push_back(char(0x80 | ((u >> (6 * i)) & 0x3F)));
}

// Base letters of the characters from U+0800 to U+FFFF: the case-folded
// letter without its marks, or one of the two markers below.
class PrimaryTable
{
public:
    static constexpr char32_t ignorable = 0xFFFFFFFF; // a combining mark
    static constexpr char32_t several = 0xFFFFFFFE;   // more than one letter

    PrimaryTable()
        : m_primary(0x10000 - twoByteEnd)
    {
        for (char32_t c = twoByteEnd; c < 0x10000; ++c)
            m_primary[c - twoByteEnd] = compute(c);
    }

    char32_t at(char32_t c) const { return m_primary[c - twoByteEnd]; }

    static const PrimaryTable &instance()
    {
        static const PrimaryTable table;
        return table;
    }

    static char32_t compute(char32_t c)
    {
        if (c >= 0xD800 && c <= 0xDFFF)
            return c;
        if (isCombiningMark(c))
            return ignorable;
        // Hangul syllables already sort in the order of their letters.
        if (QChar::decompositionTag(c) != QChar::Canonical || (c >= 0xAC00 && c <= 0xD7A3))
            return QChar::toCaseFolded(c);
        const std::u32string units = text::toCodePoints(foldedForMatching(QString::fromUcs4(&c, 1)));
        return units.empty() ? ignorable : (units.size() == 1 ? units[0] : several);
    }

private:
    std::vector<char32_t> m_primary;
};

// Appends the primary units of a character that is no ASCII digit: its base
// letter, case-folded, without diacritical marks ("é" and "É" give "e", a
// combining mark gives nothing). Returns whether those units are just the
// character case-folded, so that the secondary key would add nothing.
bool appendPrimary(char32_t c, std::string &out)
{
    if (c < 0x80) {
        out.push_back(char(c >= U'A' && c <= U'Z' ? c + 32 : c));
        return true;
    }
    if (c < twoByteEnd) {
        const TwoByteTable &table = TwoByteTable::instance();
        for (char32_t u : table.folded[c - 0x80])
            appendOrderedUnit(u, out);
        return table.primaryIsFold[c - 0x80];
    }
    char32_t p = c < 0x10000 ? PrimaryTable::instance().at(c) : PrimaryTable::compute(c);
    const char32_t fold = QChar::toCaseFolded(c);
    if (p == PrimaryTable::ignorable)
        return false;
    if (p != PrimaryTable::several) {
        appendOrderedUnit(p, out);
        return p == fold;
    }
    for (char32_t u : text::toCodePoints(foldedForMatching(QString::fromUcs4(&c, 1))))
        appendOrderedUnit(u, out);
    return false;
}

// The key over code points next(i) -> {code point, length}, i in [0, n).
// Digit runs, alike in both parts: the unit '0', the run's length without
// leading zeros plus one (never a zero byte), then those digits. The
// primary part holds base letters; when it differs from the plain
// case-folded text, a zero byte (below every byte of a primary part, so a
// shorter primary still sorts first) and that text follow as the secondary
// part. Names equal but for diacritics thus sit together, the plain one
// first.
template <typename Next>
void buildKey(qsizetype n, Next next, std::string &out)
{
    bool plain = true;
    for (int part = 0; part < 2; ++part) {
        qsizetype i = 0;
        while (i < n) {
            const auto [c, len] = next(i);
            if (!isAsciiDigit(c)) {
                if (part == 0)
                    plain = appendPrimary(c, out) && plain;
                else
                    appendOrderedUnit(QChar::toCaseFolded(c), out);
                i += len;
                continue;
            }
            qsizetype j = i;
            while (j < n && next(j).first == U'0')
                j += next(j).second;
            qsizetype k = j;
            qsizetype digits = 0;
            for (; k < n && isAsciiDigit(next(k).first); k += next(k).second)
                ++digits;
            out.push_back('0');
            appendOrderedUnit(char32_t(digits + 1), out);
            for (qsizetype d = j; d < k; d += next(d).second)
                out.push_back(char(next(d).first));
            i = k;
        }
        if (plain)
            return;
        if (part == 0)
            out.push_back('\0');
    }
}

void appendKeyOfText(QStringView s, std::string &out)
{
    const qsizetype n = s.size();
    buildKey(n, [s, n](qsizetype i) -> std::pair<char32_t, qsizetype> {
        const char16_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode()))
            return {QChar::surrogateToUcs4(c, s[i + 1].unicode()), 2};
        return {c, 1};
    }, out);
}

} // namespace

void appendNaturalKeyBytes(QByteArrayView utf8, std::string &out)
{
    // ASCII and two-byte characters are read here directly; anything else
    // (longer or invalid sequences) takes the general decoding.
    const std::size_t start = out.size();
    const qsizetype n = utf8.size();
    const auto byte = [utf8](qsizetype i) { return static_cast<unsigned char>(utf8[i]); };
    bool plain = true;
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = byte(i);
        if (c >= 0x80) {
            char32_t cp;
            const int len = decodeShort(utf8, i, &cp);
            if (len == 0) {
                out.resize(start);
                appendKeyOfText(text::fromUtf8(utf8), out);
                return;
            }
            plain = appendPrimary(cp, out) && plain;
            i += len;
            continue;
        }
        if (c < '0' || c > '9') {
            out.push_back(char(c >= 'A' && c <= 'Z' ? c + 32 : c));
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && byte(j) == '0')
            ++j;
        qsizetype k = j;
        while (k < n && byte(k) >= '0' && byte(k) <= '9')
            ++k;
        out.push_back('0');
        appendOrderedUnit(char32_t(k - j + 1), out);
        out.append(utf8.data() + j, std::size_t(k - j));
        i = k;
    }
    if (plain)
        return;
    // Rare: a letter with a diacritical mark. Both parts from the text.
    out.resize(start);
    appendKeyOfText(text::fromUtf8(utf8), out);
}

int compareNatural(QStringView a, QStringView b)
{
    std::string ka, kb;
    appendKeyOfText(a, ka);
    appendKeyOfText(b, kb);
    const int c = ka.compare(kb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// No dot, only a leading dot (".gitignore"), or a trailing dot: nothing to
// strip, and stripping must never leave an empty name.
static qsizetype extensionAt(qsizetype dot, qsizetype size)
{
    return dot <= 0 || dot == size - 1 ? -1 : dot;
}

qsizetype extensionDotIndex(QByteArrayView name)
{
    // The C library's backward search: writing a listing asks this of every
    // row, and the generic search walks byte by byte.
#if defined(__GLIBC__)
    const void *found = name.isEmpty() ? nullptr : ::memrchr(name.data(), '.', size_t(name.size()));
    const qsizetype dot = found ? static_cast<const char *>(found) - name.data() : -1;
#else
    const qsizetype dot = name.lastIndexOf('.');
#endif
    return extensionAt(dot, name.size());
}

qsizetype extensionDotIndex(QStringView name)
{
    return extensionAt(name.lastIndexOf(u'.'), name.size());
}

} // namespace text

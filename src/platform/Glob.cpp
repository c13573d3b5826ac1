/*
 * Turns a git-style wildcard pattern into a flat list of steps once, so that matching a text does
 * not parse the pattern again. The constructor walks the pattern's bytes from left to right; a
 * bracket expression goes through readBracket() and becomes a 256-bit set, which its step refers
 * to by index. A pattern that cannot be read raises no error: it sets m_never, and matches() then
 * answers false for every text. Everything works on single bytes, independent of the locale.
 */
#include "Glob.h"

#include <optional>
#include <string_view>

namespace glob {

namespace {

bool isUpper(unsigned c) { return c >= 'A' && c <= 'Z'; }
bool isLower(unsigned c) { return c >= 'a' && c <= 'z'; }
bool isDigit(unsigned c) { return c >= '0' && c <= '9'; }
bool isAlpha(unsigned c) { return isUpper(c) || isLower(c); }
bool isSpace(unsigned c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// ASCII only, so bytes from 0x80 up belong to no named class; they enter a set only as members, in
// ranges or by negation.
bool isPrint(unsigned c) { return c >= 0x20 && c <= 0x7e; }
bool isPunct(unsigned c) { return isPrint(c) && c != ' ' && !isAlpha(c) && !isDigit(c); }
bool isXDigit(unsigned c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// git's class names; nothing for a name git does not know.
std::optional<bool (*)(unsigned)> classTest(std::string_view name)
{
    if (name == "alnum") return [](unsigned c) { return isAlpha(c) || isDigit(c); };
    if (name == "alpha") return [](unsigned c) { return isAlpha(c); };
    if (name == "blank") return [](unsigned c) { return c == ' ' || c == '\t'; };
    if (name == "cntrl") return [](unsigned c) { return c < 0x20 || c == 0x7f; };
    if (name == "digit") return [](unsigned c) { return isDigit(c); };
    if (name == "graph") return [](unsigned c) { return isPrint(c) && !isSpace(c); };
    if (name == "lower") return [](unsigned c) { return isLower(c); };
    if (name == "print") return [](unsigned c) { return isPrint(c); };
    if (name == "punct") return [](unsigned c) { return isPunct(c); };
    if (name == "space") return [](unsigned c) { return isSpace(c); };
    if (name == "upper") return [](unsigned c) { return isUpper(c); };
    if (name == "xdigit") return [](unsigned c) { return isXDigit(c); };
    // Names are compared exactly, so "Alpha" or the empty name in "[[::]]" ends here, and
    // readBracket() then gives up the whole pattern.
    return std::nullopt;
}

using Bits = std::array<std::uint64_t, 4>;

// One bit per byte value, with c below 256: 'a' is 97, so word 1, bit 33.
void setBit(Bits &bits, unsigned c) { bits[c / 64] |= std::uint64_t(1) << (c % 64); }

// The bracket expression at p[i] == '[' read as git reads it: "]" right
// after the opening (or after "!"/"^") is a member, "a-z" a range, "\" takes
// the next byte, "[:name:]" a class, and "[:" without ":]" an ordinary "[".
// Returns the index of the closing "]", or -1 when git would give up.
qsizetype readBracket(QByteArrayView p, qsizetype i, Bits &bits, bool &negated)
{
    const auto at = [&](qsizetype k) -> unsigned { return k < p.size() ? static_cast<unsigned char>(p[k]) : 0; };
    qsizetype j = i + 1;
    unsigned ch = at(j);
    if (ch == '^')
        ch = '!';
    negated = ch == '!';
    if (negated)
        ch = at(++j);
    unsigned prev = 0;
    // The end test sits at the bottom, so the first byte is taken before "]" can close: "[]a]"
    // holds "]" and "a".
    do {
        // at() gives 0 past the end as well as for a real NUL byte, so only the index tells an
        // unclosed bracket.
        if (j >= p.size())
            return -1;
        if (ch == '\\') {
            if (++j >= p.size())
                return -1;
            ch = at(j);
            setBit(bits, ch);
        } else if (ch == '-' && prev != 0 && j + 1 < p.size() && at(j + 1) != ']') {
            ch = at(++j);
            if (ch == '\\') {
                if (++j >= p.size())
                    return -1;
                ch = at(j);
            }
            // A reversed range adds nothing, and its start is already a member: "[z-a]" holds just
            // "z". The counter is wider than a byte, so a range up to 255 ends instead of
            // wrapping.
            for (unsigned c = prev; c <= ch && c < 256; ++c)
                setBit(bits, c);
            ch = 0; // a range is not the start of another
        } else if (ch == '[' && at(j + 1) == ':') {
            const qsizetype s = j + 2;
            qsizetype k = s;
            while (k < p.size() && at(k) != ']')
                ++k;
            if (k >= p.size())
                return -1;
            if (k - s - 1 < 0 || at(k - 1) != ':') {
                // No ":]": the "[" is an ordinary member, and reading goes
                // on right after it.
                setBit(bits, '[');
            } else {
                // In "[[:alpha:]]" s is 3 and k is 9, so the name is the 5 bytes from index 3.
                const auto test = classTest(std::string_view(p.data() + s, std::size_t(k - s - 1)));
                if (!test)
                    return -1;
                for (unsigned c = 0; c < 256; ++c) {
                    if ((*test)(c))
                        setBit(bits, c);
                }
                j = k;
                ch = 0;
            }
        } else {
            setBit(bits, ch);
        }
        prev = ch;
        ch = at(++j);
    } while (ch != ']');
    return j;
}

} // namespace

GitPattern::GitPattern(QByteArrayView p, bool pathname)
{
    const auto push = [&](Step step, unsigned char byte = 0) { m_steps.push_back(Item{step, byte, 0}); };
    const auto pushSet = [&](const Bits &bits) {
        // The index is taken before the set is appended, so it is the new set's own position.
        m_steps.push_back(Item{Step::set, 0, std::uint32_t(m_sets.size())});
        m_sets.push_back(bits);
    };
    Bits notSlash{~std::uint64_t(0), ~std::uint64_t(0), ~std::uint64_t(0), ~std::uint64_t(0)};
    notSlash['/' / 64] &= ~(std::uint64_t(1) << ('/' % 64));
    qsizetype i = 0;
    while (i < p.size()) {
        const char c = p[i];
        if (c == '\\') {
            if (i + 1 >= p.size()) {
                // The steps stay half built from here; matches() tests m_never before it uses
                // them.
                m_never = true; // nothing left to take literally
                return;
            }
            push(Step::literal, static_cast<unsigned char>(p[i + 1]));
            i += 2;
        } else if (c == '?') {
            if (pathname)
                pushSet(notSlash);
            else
                push(Step::one);
            ++i;
        } else if (c == '*') {
            qsizetype j = i;
            while (j < p.size() && p[j] == '*')
                ++j;
            if (!pathname) {
                push(Step::run);
            } else if (j - i >= 2 && (i == 0 || p[i - 1] == '/')
                       && (j == p.size() || p[j] == '/' || (p[j] == '\\' && j + 1 < p.size() && p[j + 1] == '/'))) {
                if (j < p.size() && p[j] == '/') {
                    // "**/" may stand for no folder at all: "a/**/b" matches "a/b".
                    push(Step::folders);
                    push(Step::literal, '/');
                    ++j;
                } else {
                    // At the end of the pattern, or before an escaped slash, which the next round
                    // of the loop adds as a literal.
                    push(Step::run);
                }
            } else {
                // A single "*", or stars that do not fill a whole component, as in "a**".
                push(Step::runInFolder);
            }
            i = j;
        } else if (c == '[') {
            Bits bits{};
            bool negated = false;
            const qsizetype close = readBracket(p, i, bits, negated);
            if (close < 0) {
                m_never = true;
                return;
            }
            if (negated) {
                for (std::uint64_t &word : bits)
                    word = ~word;
            }
            // Must come after the negation, which would otherwise let "[!a]" match a slash.
            if (pathname)
                bits['/' / 64] &= ~(std::uint64_t(1) << ('/' % 64));
            pushSet(bits);
            i = close + 1;
        } else {
            push(Step::literal, static_cast<unsigned char>(c));
            ++i;
        }
    }
    for (const Item &item : m_steps)
        m_folderRuns = m_folderRuns || item.step == Step::runInFolder || item.step == Step::folders;
}

bool GitPattern::matches(QByteArrayView text) const
{
    if (m_never)
        return false;
    return match(*this, text.data(), text.size(), [](char c) { return c; });
}

} // namespace glob

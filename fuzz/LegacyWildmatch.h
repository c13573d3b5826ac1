#pragma once

// The ignore-file matcher as it was before the linear one replaced it: a
// transcription of git's recursive wildmatch. Kept for the fuzz target that
// holds the new matcher to it; it may take exponential time and recurse once
// per star, so callers bound the stars and lengths they give it.

#include <QByteArrayView>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace legacy {

// ---- git's character classes (ASCII only, whatever the locale) ----

inline bool isAsciiUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
inline bool isAsciiLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
inline bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool isAsciiAlpha(unsigned char c) { return isAsciiUpper(c) || isAsciiLower(c); }
inline bool isGitSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool isAsciiPrint(unsigned char c) { return c >= 0x20 && c <= 0x7e; }
inline bool isAsciiPunct(unsigned char c)
{
    return c < 0x80 && std::strchr("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", c) != nullptr && c != 0;
}
inline bool isXDigit(unsigned char c)
{
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline bool isGlobSpecial(unsigned char c) { return c == '*' || c == '?' || c == '[' || c == '\\'; }

enum WildResult { wmMatch, wmNoMatch, wmAbortAll, wmAbortToStarStar };

// Returns std::nullopt for a class name git does not know (the whole
// pattern then fails).
inline std::optional<bool> inClass(std::string_view name, unsigned char c)
{
    if (name == "alnum") return isAsciiAlpha(c) || isAsciiDigit(c);
    if (name == "alpha") return isAsciiAlpha(c);
    if (name == "blank") return c == ' ' || c == '\t';
    if (name == "cntrl") return c < 0x20 || c == 0x7f;
    if (name == "digit") return isAsciiDigit(c);
    if (name == "graph") return isAsciiPrint(c) && !isGitSpace(c);
    if (name == "lower") return isAsciiLower(c);
    if (name == "print") return isAsciiPrint(c);
    if (name == "punct") return isAsciiPunct(c);
    if (name == "space") return isGitSpace(c);
    if (name == "upper") return isAsciiUpper(c);
    if (name == "xdigit") return isXDigit(c);
    return std::nullopt;
}

// The matcher works on NUL-terminated views: `p` and `t` index into the
// pattern and text, and reading at the end yields 0 as git's C strings do.
class Wild
{
public:
    Wild(QByteArrayView pattern, QByteArrayView text, bool pathname)
        : m_p(pattern), m_t(text), m_pathname(pathname)
    {
    }

    WildResult run(qsizetype p, qsizetype t) const
    {
        for (; pc(p) != 0; ++t, ++p) {
            unsigned char pch = pc(p);
            const unsigned char tch = tc(t);
            if (tch == 0 && pch != '*')
                return wmAbortAll;
            switch (pch) {
            case '\\':
                pch = pc(++p);
                [[fallthrough]];
            default:
                if (tch != pch)
                    return wmNoMatch;
                continue;
            case '?':
                if (m_pathname && tch == '/')
                    return wmNoMatch;
                continue;
            case '*': {
                bool matchSlash;
                if (pc(++p) == '*') {
                    const qsizetype prev = p - 2;
                    while (pc(++p) == '*') {
                    }
                    if (!m_pathname) {
                        matchSlash = true;
                    } else if ((prev < 0 || pc(prev) == '/')
                               && (pc(p) == 0 || pc(p) == '/' || (pc(p) == '\\' && pc(p + 1) == '/'))) {
                        // "**/" may stand for no folder at all: "a/**/b"
                        // matches "a/b".
                        if (pc(p) == '/' && run(p + 1, t) == wmMatch)
                            return wmMatch;
                        matchSlash = true;
                    } else {
                        matchSlash = false;
                    }
                } else {
                    matchSlash = !m_pathname;
                }
                if (pc(p) == 0) {
                    if (!matchSlash && m_t.sliced(std::min(t, m_t.size())).contains('/'))
                        return wmNoMatch;
                    return wmMatch;
                }
                if (!matchSlash && pc(p) == '/') {
                    // One star before a slash takes the rest of this folder
                    // name; the loop then consumes the slash.
                    const qsizetype slash = m_t.indexOf('/', t);
                    if (slash < 0)
                        return wmNoMatch;
                    t = slash;
                    break;
                }
                unsigned char cur = tch;
                for (;;) {
                    if (cur == 0)
                        break;
                    if (!isGlobSpecial(pc(p))) {
                        // The text up to the next occurrence of the literal
                        // that follows belongs to the star.
                        const unsigned char lit = pc(p);
                        while ((cur = tc(t)) != 0 && (matchSlash || cur != '/')) {
                            if (cur == lit)
                                break;
                            ++t;
                        }
                        if (cur != lit)
                            return wmNoMatch;
                    }
                    const WildResult r = run(p, t);
                    if (r != wmNoMatch) {
                        if (!matchSlash || r != wmAbortToStarStar)
                            return r;
                    } else if (!matchSlash && cur == '/') {
                        return wmAbortToStarStar;
                    }
                    cur = tc(++t);
                }
                return wmAbortAll;
            }
            case '[': {
                pch = pc(++p);
                if (pch == '^')
                    pch = '!';
                const bool negated = pch == '!';
                if (negated)
                    pch = pc(++p);
                unsigned char prevCh = 0;
                bool matched = false;
                do {
                    if (pch == 0)
                        return wmAbortAll;
                    if (pch == '\\') {
                        pch = pc(++p);
                        if (pch == 0)
                            return wmAbortAll;
                        if (tch == pch)
                            matched = true;
                    } else if (pch == '-' && prevCh != 0 && pc(p + 1) != 0 && pc(p + 1) != ']') {
                        pch = pc(++p);
                        if (pch == '\\') {
                            pch = pc(++p);
                            if (pch == 0)
                                return wmAbortAll;
                        }
                        if (tch <= pch && tch >= prevCh)
                            matched = true;
                        pch = 0; // a range is not the start of another
                    } else if (pch == '[' && pc(p + 1) == ':') {
                        p += 2;
                        const qsizetype s = p;
                        while ((pch = pc(p)) != 0 && pch != ']')
                            ++p;
                        if (pch == 0)
                            return wmAbortAll;
                        const qsizetype len = p - s - 1;
                        if (len < 0 || pc(p - 1) != ':') {
                            // No ":]": the "[" is an ordinary member.
                            p = s - 2;
                            pch = '[';
                            if (tch == pch)
                                matched = true;
                            continue;
                        }
                        const std::optional<bool> member =
                            inClass(std::string_view(m_p.data() + s, std::size_t(len)), tch);
                        if (!member)
                            return wmAbortAll;
                        if (*member)
                            matched = true;
                        pch = 0;
                    } else if (tch == pch) {
                        matched = true;
                    }
                } while (prevCh = pch, (pch = pc(++p)) != ']');
                if (matched == negated || (m_pathname && tch == '/'))
                    return wmNoMatch;
                continue;
            }
            }
        }
        return tc(t) != 0 ? wmNoMatch : wmMatch;
    }

private:
    unsigned char pc(qsizetype i) const { return i < m_p.size() ? static_cast<unsigned char>(m_p[i]) : 0; }
    unsigned char tc(qsizetype i) const { return i < m_t.size() ? static_cast<unsigned char>(m_t[i]) : 0; }

    QByteArrayView m_p;
    QByteArrayView m_t;
    bool m_pathname;
};

inline bool wildmatch(QByteArrayView pattern, QByteArrayView text, bool pathname)
{
    return Wild(pattern, text, pathname).run(0, 0) == wmMatch;
}

} // namespace legacy

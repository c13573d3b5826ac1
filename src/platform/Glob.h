#pragma once

// The one wildcard matcher of the program: the exclusion rules' "*"/"?"
// test and git's ignore patterns both run through glob::match. A pattern is
// a row of steps: a literal character, one character, a set of bytes, or a
// run of characters (any, or staying inside one folder name, or git's
// "**/": no folder or any number of them).
//
// Worst case O(text x pattern) whatever the pattern holds, without
// recursion: patterns whose runs all cross "/" use the two-pointer method
// (only the last run is ever extended), the others keep the set of steps
// reached so far, one pass over the text. Hostile ignore files ("**/"
// repeated a hundred thousand times, "a*a*a*...b") cost what their size
// says, not an exponent of it.

#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <vector>

namespace glob {

enum class Step : std::uint8_t {
    literal,
    one,         // any one character
    set,         // one byte of a set
    run,         // any run of characters, "/" included
    runInFolder, // any run without "/"
    folders,     // "" or any run ending in "/"; always followed by a literal "/"
};

namespace detail {

template <typename C>
char32_t value(C c)
{
    if constexpr (sizeof(C) == 1)
        return char32_t(static_cast<unsigned char>(c));
    else
        return char32_t(c);
}

inline bool isRun(Step s) { return s == Step::run || s == Step::runInFolder || s == Step::folders; }

// Only the last run is ever extended: enough when every run may take any
// character, as a later run can always take what an earlier one would.
template <typename Pattern, typename T, typename Fold>
bool matchTwoPointer(const Pattern &p, const T *t, qsizetype tn, Fold fold)
{
    const qsizetype pn = p.size();
    qsizetype pi = 0, ti = 0;
    qsizetype runP = -1, runT = 0;
    while (ti < tn) {
        if (pi < pn && isRun(p.step(pi))) {
            runP = pi++;
            runT = ti;
        } else if (pi < pn && p.accepts(pi, value(fold(t[ti])))) {
            ++pi;
            ++ti;
        } else if (runP >= 0) {
            pi = runP + 1;
            ti = ++runT;
        } else {
            return false;
        }
    }
    while (pi < pn && isRun(p.step(pi)))
        ++pi;
    return pi == pn;
}

// Every step that may stand after what was read so far, one text character
// at a time.
template <typename Pattern, typename T, typename Fold>
bool matchSteps(const Pattern &p, const T *t, qsizetype tn, Fold fold)
{
    const qsizetype pn = p.size();
    // Kept per thread: a filter pass matches one pattern against many names.
    thread_local std::vector<unsigned char> reached, next;
    reached.assign(std::size_t(pn) + 2, 0);
    next.assign(std::size_t(pn) + 2, 0);
    // A step is reached on arrival, or by a run that stays on it taking
    // characters; only an arrival at "**/" may skip it with its slash.
    constexpr unsigned char arrived = 1, staying = 2;
    // Runs may take nothing.
    const auto close = [&](std::vector<unsigned char> &v) {
        for (qsizetype j = 0; j < pn; ++j) {
            if (!v[std::size_t(j)])
                continue;
            const Step s = p.step(j);
            if (isRun(s))
                v[std::size_t(j) + 1] |= arrived;
            if (s == Step::folders && (v[std::size_t(j)] & arrived))
                v[std::size_t(j) + 2] |= arrived;
        }
    };
    reached[0] = arrived;
    close(reached);
    for (qsizetype i = 0; i < tn; ++i) {
        const char32_t c = value(fold(t[i]));
        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        for (qsizetype j = 0; j < pn; ++j) {
            if (!reached[std::size_t(j)])
                continue;
            const Step s = p.step(j);
            if (s == Step::run || s == Step::folders || (s == Step::runInFolder && c != U'/')) {
                next[std::size_t(j)] |= staying;
                any = true;
            } else if (!isRun(s) && p.accepts(j, c)) {
                next[std::size_t(j) + 1] |= arrived;
                any = true;
            }
        }
        if (!any)
            return false;
        close(next);
        reached.swap(next);
    }
    return reached[std::size_t(pn)] != 0;
}

} // namespace detail

// Whole text against whole pattern; each text character passes through
// `fold` first. `Pattern` has size(), step(i), accepts(i, c) for the steps
// that take one character, and hasFolderRuns().
template <typename Pattern, typename T, typename Fold>
bool match(const Pattern &p, const T *t, qsizetype tn, Fold fold)
{
    if (p.hasFolderRuns())
        return detail::matchSteps(p, t, tn, fold);
    return detail::matchTwoPointer(p, t, tn, fold);
}

// A pattern of "*" (any run), "?" (one character) and literal characters,
// read straight from its characters: the exclusion rules' form.
template <typename P>
struct StarQuestion
{
    const P *chars;
    qsizetype length;

    qsizetype size() const { return length; }
    Step step(qsizetype i) const
    {
        return chars[i] == P('*') ? Step::run : chars[i] == P('?') ? Step::one : Step::literal;
    }
    bool accepts(qsizetype i, char32_t c) const
    {
        return chars[i] == P('?') || detail::value(chars[i]) == c;
    }
    bool hasFolderRuns() const { return false; }
};

// git's wildmatch over bytes, compiled once: "*" and "?" never match "/"
// when `pathname` is set, "**" between slashes (or at either end) matches
// any number of folders, "[...]" with ranges, "!" or "^" negation and
// [:class:] names (ASCII, as git's), "\" takes the next byte literally. A
// pattern git cannot read (an unclosed bracket, an unknown class, a
// trailing "\") matches nothing, as git's matcher gives up on it.
class GitPattern
{
public:
    GitPattern() = default;
    GitPattern(QByteArrayView pattern, bool pathname);

    bool matches(QByteArrayView text) const;

    qsizetype size() const { return qsizetype(m_steps.size()); }
    Step step(qsizetype i) const { return m_steps[std::size_t(i)].step; }
    bool accepts(qsizetype i, char32_t c) const
    {
        const Item &item = m_steps[std::size_t(i)];
        switch (item.step) {
        case Step::literal: return c == item.byte;
        case Step::one: return true;
        case Step::set: return c < 256 && (m_sets[item.set][c / 64] >> (c % 64)) & 1;
        default: return false;
        }
    }
    bool hasFolderRuns() const { return m_folderRuns; }

private:
    struct Item
    {
        Step step;
        unsigned char byte = 0;
        std::uint32_t set = 0;
    };
    std::vector<Item> m_steps;
    std::vector<std::array<std::uint64_t, 4>> m_sets;
    bool m_folderRuns = false;
    bool m_never = false;
};

} // namespace glob

#include "Search.h"

#include "Text.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Prefetch.h"

#if defined(__GNUC__) || defined(__clang__)
#define QUARVO_CTZ(bits) __builtin_ctz(bits)
#endif

namespace listing {

namespace {

// Every character that case-folds to the same character as another one,
// grouped by that folded character; built once from the Unicode tables.
const std::unordered_map<char32_t, std::vector<char32_t>> &caseVariants()
{
    static const auto table = [] {
        std::unordered_map<char32_t, std::vector<char32_t>> t;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const char32_t f = QChar::toCaseFolded(c);
            if (f != c)
                t[f].push_back(c);
        }
        return t;
    }();
    return table;
}

// One UTF-8 encoded character, at most four bytes.
struct Form
{
    std::array<unsigned char, 4> bytes{};
    unsigned char size = 0;
};

// A query compiled for caseless search over valid UTF-8 bytes: for each of
// its characters the UTF-8 forms of every character with the same case fold.
// A match can only begin at a character boundary, so matching alternatives
// byte-wise is exactly the caseless test on characters.
//
// Most queries are ASCII, and each of their characters then has ASCII forms:
// one byte, or a letter in both cases (which differ only in bit 0x20). Such a
// query is first looked for as a byte pattern, (byte | mask) == value per
// position, sixteen positions at a time. A few ASCII letters also fold
// together with a non-ASCII character (the Kelvin sign with "k", the long s
// with "s"); a text holding the first byte of such a form gets the full
// alternatives test when the byte pattern fails.
class Utf8CaselessSearch
{
public:
    explicit Utf8CaselessSearch(QStringView query)
    {
        const auto &variants = caseVariants();
        m_patternUsable = true;
        const qsizetype n = query.size();
        for (qsizetype i = 0; i < n; ++i) {
            // Code points as QString::contains sees them: a lone surrogate
            // stays itself (and so matches no valid UTF-8).
            char32_t c = query[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(query[i + 1].unicode()))
                c = QChar::surrogateToUcs4(char16_t(c), query[++i].unicode());
            const char32_t f = QChar::toCaseFolded(c);
            std::vector<Form> forms{encode(f)};
            if (auto it = variants.find(f); it != variants.end()) {
                for (char32_t v : it->second)
                    forms.push_back(encode(v));
            }

            // The ASCII forms as a (mask, value) pair, when they are exactly
            // what that pair accepts.
            unsigned char ascii[2];
            int asciiCount = 0;
            for (const Form &form : forms) {
                if (form.size == 1 && form.bytes[0] < 0x80) {
                    if (asciiCount < 2)
                        ascii[asciiCount] = form.bytes[0];
                    ++asciiCount;
                } else {
                    m_rescueLead[form.bytes[0]] = true;
                    m_needsRescue = true;
                }
            }
            if (asciiCount == 1) {
                m_mask.push_back(0);
                m_value.push_back(ascii[0]);
            } else if (asciiCount == 2 && (ascii[0] ^ ascii[1]) == 0x20) {
                m_mask.push_back(0x20);
                m_value.push_back(ascii[0] | 0x20);
            } else {
                m_patternUsable = false;
            }
            m_chars.push_back(std::move(forms));
        }
        for (const Form &form : m_chars.front())
            m_firstByte[form.bytes[0]] = true;
        for (int b = 0; b < 256; ++b) {
            if (m_firstByte[b] && m_firstByteCount < int(m_firstBytes.size()))
                m_firstBytes[size_t(m_firstByteCount)] = static_cast<unsigned char>(b);
            m_firstByteCount += m_firstByte[b] ? 1 : 0;
        }
    }

    // The most bytes a match can span.
    qsizetype longestMatch() const
    {
        qsizetype bytes = 0;
        for (const std::vector<Form> &forms : m_chars) {
            unsigned char widest = 0;
            for (const Form &form : forms)
                widest = std::max(widest, form.size);
            bytes += widest;
        }
        return bytes;
    }

    bool containedIn(QByteArrayView hay) const
    {
        const auto *h = reinterpret_cast<const unsigned char *>(hay.data());
        const qsizetype n = hay.size();
        if (m_patternUsable) {
            if (patternIn(h, n))
                return true;
            return m_needsRescue && hasRescueLead(h, n) && alternativesIn(h, n);
        }
        return alternativesIn(h, n);
    }

private:
    // Not through QString::fromUcs4, which drops U+FEFF: an empty form
    // would match anywhere.
    static Form encode(char32_t c)
    {
        Form form;
        form.size = static_cast<unsigned char>(text::encodeUtf8(c, reinterpret_cast<char *>(form.bytes.data())));
        return form;
    }

    bool patternAt(const unsigned char *h, qsizetype pos) const
    {
        const qsizetype m = qsizetype(m_value.size());
        for (qsizetype j = 0; j < m; ++j) {
            if ((h[pos + j] | m_mask[size_t(j)]) != m_value[size_t(j)])
                return false;
        }
        return true;
    }

    bool patternIn(const unsigned char *h, qsizetype n) const
    {
        const qsizetype m = qsizetype(m_value.size());
        const qsizetype last = n - m; // last possible start
        qsizetype i = 0;
#if defined(__SSE2__) && defined(QUARVO_CTZ)
        // Candidates: positions whose first two bytes fit the pattern.
        const qsizetype second = m > 1 ? 1 : 0;
        const __m128i mask0 = _mm_set1_epi8(char(m_mask[0]));
        const __m128i value0 = _mm_set1_epi8(char(m_value[0]));
        const __m128i mask1 = _mm_set1_epi8(char(m_mask[size_t(second)]));
        const __m128i value1 = _mm_set1_epi8(char(m_value[size_t(second)]));
        for (; i + 16 + second <= n && i <= last; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i + second));
            const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, mask0), value0),
                                              _mm_cmpeq_epi8(_mm_or_si128(b, mask1), value1));
            unsigned bits = unsigned(_mm_movemask_epi8(hit));
            while (bits != 0) {
                const qsizetype pos = i + QUARVO_CTZ(bits);
                if (pos > last)
                    return false;
                if (patternAt(h, pos))
                    return true;
                bits &= bits - 1;
            }
        }
#endif
        for (; i <= last; ++i) {
            if ((h[i] | m_mask[0]) == m_value[0] && patternAt(h, i))
                return true;
        }
        return false;
    }

    bool hasRescueLead(const unsigned char *h, qsizetype n) const
    {
        for (qsizetype i = 0; i < n; ++i) {
            if (m_rescueLead[h[i]])
                return true;
        }
        return false;
    }

    bool alternativesAt(const unsigned char *h, qsizetype n, qsizetype pos) const
    {
        for (const std::vector<Form> &forms : m_chars) {
            bool found = false;
            for (const Form &form : forms) {
                if (n - pos >= form.size && std::memcmp(h + pos, form.bytes.data(), form.size) == 0) {
                    pos += form.size;
                    found = true;
                    break;
                }
            }
            if (!found)
                return false;
        }
        return true;
    }

    bool alternativesIn(const unsigned char *h, qsizetype n) const
    {
        qsizetype i = 0;
#if defined(__SSE2__) && defined(QUARVO_CTZ)
        // The first character's lead bytes, sixteen positions at a time,
        // when there are few of them (there are one or two in practice).
        if (m_firstByteCount <= int(m_firstBytes.size())) {
            __m128i leads[4];
            for (int k = 0; k < 4; ++k)
                leads[k] = _mm_set1_epi8(char(m_firstBytes[size_t(k < m_firstByteCount ? k : 0)]));
            for (; i + 16 <= n; i += 16) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
                const __m128i hit = _mm_or_si128(
                    _mm_or_si128(_mm_cmpeq_epi8(a, leads[0]), _mm_cmpeq_epi8(a, leads[1])),
                    _mm_or_si128(_mm_cmpeq_epi8(a, leads[2]), _mm_cmpeq_epi8(a, leads[3])));
                unsigned bits = unsigned(_mm_movemask_epi8(hit));
                while (bits != 0) {
                    if (alternativesAt(h, n, i + QUARVO_CTZ(bits)))
                        return true;
                    bits &= bits - 1;
                }
            }
        }
#endif
        for (; i < n; ++i) {
            if (m_firstByte[h[i]] && alternativesAt(h, n, i))
                return true;
        }
        return false;
    }

    std::vector<std::vector<Form>> m_chars;
    bool m_firstByte[256] = {};
    std::array<unsigned char, 4> m_firstBytes{};
    int m_firstByteCount = 0;

    bool m_patternUsable = false;
    std::vector<unsigned char> m_mask;
    std::vector<unsigned char> m_value;
    bool m_needsRescue = false;
    bool m_rescueLead[256] = {};
};

} // namespace

namespace {

// Full paths for a pass over records in any order: each folder's part is
// put together once, so a sorted list, which changes folders at nearly
// every record, does not walk up the folder table for each. Those parts are
// kept only up to a budget: a tree thousands of folders deep would need the
// square of its depth, and there they are put together again as needed.
// The records must outlive the pass.
class PassPaths
{
public:
    QByteArrayView fullPath(const ScannedItem &item)
    {
        m_line.truncate(0);
        if (item.table())
            m_line.append(folderPart(item));
        m_line.append(item.nameBytes());
        return m_line;
    }

    // Whether the full path holds what `contains` looks for, when no match
    // can be longer than `longestMatch` bytes. Whether a folder's part
    // holds it is found once per folder, from its parent's answer and the
    // few bytes a match could reach back into the parent's part; a record
    // then costs its name and those bytes of its folder's part.
    template <typename Contains>
    bool fullPathContains(const ScannedItem &item, const Contains &contains, qsizetype longestMatch)
    {
        if (!item.table())
            return contains(fullPath(item));
        useTable(item.table());
        if (prefixHolds(item.folder(), contains, longestMatch))
            return true;
        m_line.truncate(0);
        appendTail(item.folder(), longestMatch);
        m_line.append(item.nameBytes());
        return contains(QByteArrayView(m_line));
    }

    // Whether the record's full path is stored composed, so that a query
    // that is not ASCII can be looked for in its bytes: its name and each
    // folder's part are, the folders' answers found once each (composition
    // never reaches across a "/").
    bool fullPathComposed(const ScannedItem &item)
    {
        if (!item.table())
            return text::isComposedUtf8(fullPath(item));
        if (!text::isComposedUtf8(item.nameBytes()))
            return false;
        useTable(item.table());
        const std::uint32_t folder = item.folder();
        if (m_prefixComposed[folder] >= 0)
            return m_prefixComposed[folder] > 0;
        climbToAnswered(m_prefixComposed, folder);
        for (auto it = m_way.rbegin(); it != m_way.rend(); ++it) {
            const std::uint32_t f = *it;
            const bool own = text::isComposedUtf8(m_table->folderNameOf(f));
            m_prefixComposed[f] = own && (f == ItemTable::rootFolder || m_prefixComposed[m_table->parentOf(f)] > 0);
        }
        return m_prefixComposed[folder] > 0;
    }

private:
    static constexpr qsizetype kKeptBytes = qsizetype(16) << 20;
    static constexpr std::uint32_t kUnknown = ~std::uint32_t(0);

    void useTable(const ItemTable *table)
    {
        if (table == m_table)
            return;
        m_table = table;
        m_prefixes.truncate(0);
        m_start.assign(table ? table->folderCount() : 0, kUnknown);
        m_end.assign(m_start.size(), 0);
        m_prefixHolds.assign(m_start.size(), -1);
        m_prefixComposed.assign(m_start.size(), -1);
    }

    // Into m_way: `folder` and the folders above it, nearest first, up to
    // the nearest one `answers` already holds or the root.
    void climbToAnswered(const std::vector<std::int8_t> &answers, std::uint32_t folder)
    {
        m_way.clear();
        for (std::uint32_t f = folder; answers[f] < 0; f = m_table->parentOf(f)) {
            m_way.push_back(f);
            if (f == ItemTable::rootFolder)
                break;
        }
    }

    QByteArrayView folderPart(const ScannedItem &item)
    {
        useTable(item.table());
        const std::uint32_t folder = item.folder();
        if (m_start[folder] != kUnknown)
            return QByteArrayView(m_prefixes).sliced(m_start[folder], m_end[folder] - m_start[folder]);
        if (m_prefixes.size() >= kKeptBytes) {
            m_part.truncate(0);
            m_table->appendFolderPrefix(m_part, folder);
            return m_part;
        }
        m_start[folder] = std::uint32_t(m_prefixes.size());
        m_table->appendFolderPrefix(m_prefixes, folder);
        m_end[folder] = std::uint32_t(m_prefixes.size());
        return QByteArrayView(m_prefixes).sliced(m_start[folder], m_end[folder] - m_start[folder]);
    }

    // Into m_line: the bytes of the folder's part a match ending after it
    // could begin in, from the first character that starts there.
    void appendTail(std::uint32_t folder, qsizetype longestMatch)
    {
        const qsizetype from = m_line.size();
        m_table->appendFolderPrefixTail(m_line, folder, std::max<qsizetype>(0, longestMatch - 1));
        qsizetype skip = from;
        // A match never begins inside a character.
        while (skip < m_line.size() && (static_cast<unsigned char>(m_line[skip]) & 0xC0) == 0x80)
            ++skip;
        m_line.remove(from, skip - from);
    }

    template <typename Contains>
    bool prefixHolds(std::uint32_t folder, const Contains &contains, qsizetype longestMatch)
    {
        if (m_prefixHolds[folder] >= 0)
            return m_prefixHolds[folder];
        // Up to the nearest folder already answered, then down again.
        climbToAnswered(m_prefixHolds, folder);
        for (auto it = m_way.rbegin(); it != m_way.rend(); ++it) {
            const std::uint32_t f = *it;
            if (f == ItemTable::rootFolder) {
                m_prefixHolds[f] = contains(QByteArrayView(m_table->rootPrefix())) ? 1 : 0;
                continue;
            }
            const std::uint32_t parent = m_table->parentOf(f);
            if (m_prefixHolds[parent] > 0) {
                m_prefixHolds[f] = 1;
                continue;
            }
            m_line.truncate(0);
            appendTail(parent, longestMatch);
            m_line.append(m_table->folderNameOf(f));
            m_line.append('/');
            m_prefixHolds[f] = contains(QByteArrayView(m_line)) ? 1 : 0;
        }
        return m_prefixHolds[folder] > 0;
    }

    const ItemTable *m_table = nullptr;
    QByteArray m_prefixes;
    std::vector<std::uint32_t> m_start;
    std::vector<std::uint32_t> m_end;
    std::vector<std::int8_t> m_prefixHolds; // -1 not yet tested
    std::vector<std::int8_t> m_prefixComposed; // -1 not yet tested
    std::vector<std::uint32_t> m_way;
    QByteArray m_part; // a folder's part beyond the budget
    QByteArray m_line;
};

// Positions (0 to n - 1) of the records `at` gives that contain the query;
// `q` is the trimmed, composed query, not empty. `record(i)`, when it is
// not the record itself, says where record i lies, so that it is fetched
// before its name is; `folders` counts the folders kept.
template <typename At, typename Record>
std::vector<std::uint32_t> searched(qsizetype n, const At &at, const Record &record, const QString &q,
                                    qsizetype *folders)
{
    const Utf8CaselessSearch search(q);
    // An ASCII query takes the byte test on every path, as before: checking
    // each path for decomposed letters would cost more than the search
    // itself. So an ASCII query still finds the base letter of a decomposed
    // one ("cafe" in "cafe" + U+0301); composed letters are never split.
    const bool asciiQuery = std::all_of(q.cbegin(), q.cend(), [](QChar c) { return c.unicode() < 0x80; });
    // The records and names of a sorted list lie scattered over memory and
    // the test of one takes far less than a trip there: fetching well ahead
    // keeps many of those trips in flight at once. The paths are put
    // together in one buffer, which stays in the cache.
    constexpr qsizetype ahead = 24;
    const qsizetype longestMatch = search.longestMatch();
    std::vector<std::uint32_t> kept;
    qsizetype folderCount = 0;
    PassPaths paths;
    for (qsizetype i = 0; i < n; ++i) {
        if (i + 2 * ahead < n)
            QUARVO_PREFETCH(record(i + 2 * ahead));
        if (i + ahead < n)
            QUARVO_PREFETCH(at(i + ahead).nameBytes().data());
        const ScannedItem &item = at(i);
        bool keep;
        if (item.isValidUtf8()) {
            // The name is the tail of the full path, so one test covers both
            // (composition never reaches across a "/").
            if (asciiQuery || paths.fullPathComposed(item)) {
                keep = paths.fullPathContains(
                    item, [&search](QByteArrayView hay) { return search.containedIn(hay); }, longestMatch);
            } else {
                const QByteArrayView path = paths.fullPath(item);
                keep = text::isComposedUtf8(path) ? search.containedIn(path)
                                                  : text::containsIgnoringCase(text::composed(item.fullPath()), q);
            }
        } else {
            // Undecodable bytes change nothing of the rule: an ASCII query
            // still looks at the text as stored.
            const auto form = [asciiQuery](const QString &s) { return asciiQuery ? s : text::composed(s); };
            keep = text::containsIgnoringCase(form(item.name()), q)
                || text::containsIgnoringCase(form(item.fullPath()), q);
        }
        if (keep) {
            kept.push_back(std::uint32_t(i));
            folderCount += item.isDirectory() ? 1 : 0;
        }
    }
    if (folders)
        *folders = folderCount;
    return kept;
}

// searched() over records 0 to n - 1, in parts on several threads when
// there are many: the test of one record waits on memory far more than it
// computes, and each part keeps its own paths. The positions come out in
// order whatever the parts.
template <typename At, typename Record>
std::vector<std::uint32_t> searchedInParts(qsizetype n, const At &at, const Record &record, const QString &q,
                                           qsizetype *folders)
{
    constexpr qsizetype kPartMin = qsizetype(1) << 17;
    const qsizetype cores = qsizetype(std::max(1u, std::thread::hardware_concurrency()));
    const qsizetype parts = std::clamp<qsizetype>(n / kPartMin, 1, std::min<qsizetype>(cores, 4));
    if (parts == 1)
        return searched(n, at, record, q, folders);
    struct Part
    {
        std::vector<std::uint32_t> kept;
        qsizetype folders = 0;
    };
    std::vector<Part> done(static_cast<std::size_t>(parts));
    auto run = [&](qsizetype p) {
        const qsizetype begin = n * p / parts;
        const qsizetype end = n * (p + 1) / parts;
        done[std::size_t(p)].kept = searched(
            end - begin, [&at, begin](qsizetype i) -> decltype(auto) { return at(begin + i); },
            [&record, begin](qsizetype i) { return record(begin + i); }, q, &done[std::size_t(p)].folders);
        for (std::uint32_t &i : done[std::size_t(p)].kept)
            i += std::uint32_t(begin);
    };
    std::vector<std::thread> helpers;
    for (qsizetype p = 1; p < parts; ++p)
        helpers.emplace_back(run, p);
    run(0);
    for (std::thread &helper : helpers)
        helper.join();
    std::vector<std::uint32_t> kept;
    qsizetype folderCount = 0;
    for (const Part &part : done) {
        kept.insert(kept.end(), part.kept.begin(), part.kept.end());
        folderCount += part.folders;
    }
    if (folders)
        *folders = folderCount;
    return kept;
}

} // namespace

QList<ScannedItem> applySearch(const QList<ScannedItem> &items, const QString &query)
{
    // Composed and decomposed spellings of a letter are the same text to the
    // user: both sides are compared in their composed form. A composed
    // letter is one character, so "e" does not find "é" however it is stored.
    const QString q = text::composed(text::trimmed(query));
    if (q.isEmpty())
        return items;
    const ScannedItem *data = items.constData();
    const std::vector<std::uint32_t> kept =
        searchedInParts(items.size(), [data](qsizetype i) -> const ScannedItem & { return data[i]; },
                        [](qsizetype) { return nullptr; }, q, nullptr);

    // A query that every record contains (the scanned folder's path, a
    // common letter) keeps the list as it is: sharing it costs nothing,
    // copying a million records does.
    if (qsizetype(kept.size()) == items.size())
        return items;
    QList<ScannedItem> out;
    out.reserve(qsizetype(kept.size()));
    for (std::uint32_t i : kept)
        out.append(data[i]);
    return out;
}

ListingView applySearch(const ListingView &view, const QString &query, qsizetype *folders)
{
    const QString q = text::composed(text::trimmed(query));
    if (q.isEmpty()) {
        if (folders) {
            *folders = 0;
            for (qsizetype i = 0; i < view.size(); ++i)
                *folders += view.at(i).isDirectory() ? 1 : 0;
        }
        return view;
    }
    const std::vector<std::uint32_t> kept =
        searchedInParts(view.size(), [&view](qsizetype i) -> const ScannedItem & { return view.at(i); },
                        [&view](qsizetype i) { return &view.at(i); }, q, folders);
    if (qsizetype(kept.size()) == view.size())
        return view;
    QList<quint32> order(qsizetype(kept.size()));
    const quint32 *from = view.order().constData();
    for (std::size_t i = 0; i < kept.size(); ++i)
        order[qsizetype(i)] = from[kept[i]];
    return ListingView(view.records(), std::move(order));
}

} // namespace listing

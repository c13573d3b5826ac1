#include "Listing.h"

#include "Text.h"

#include <QChar>

#include <cstring>
#include <unordered_map>
#include <vector>

#if defined(__GNUC__) || defined(__clang__)
#define QUARVO_PREFETCH(address) __builtin_prefetch(address)
#else
#define QUARVO_PREFETCH(address) ((void)(address))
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

// A query compiled for caseless search over valid UTF-8 bytes: for each of
// its characters the UTF-8 forms of every character with the same case fold.
// A match can only begin at a character boundary, so matching alternatives
// byte-wise is exactly the caseless test on characters.
class Utf8CaselessSearch
{
public:
    explicit Utf8CaselessSearch(const QString &query)
    {
        for (char32_t c : query.toUcs4()) {
            const char32_t f = QChar::toCaseFolded(c);
            std::vector<QByteArray> forms{encode(f)};
            const auto &variants = caseVariants();
            if (auto it = variants.find(f); it != variants.end()) {
                for (char32_t v : it->second)
                    forms.push_back(encode(v));
            }
            m_chars.push_back(std::move(forms));
        }
        for (const QByteArray &form : m_chars.front())
            m_firstByte[static_cast<unsigned char>(form[0])] = true;

        // When every character has only ASCII forms (its two letter cases),
        // comparing ASCII-lowered bytes is the same test, and much cheaper.
        m_asciiOnly = true;
        for (const std::vector<QByteArray> &forms : m_chars) {
            for (const QByteArray &form : forms) {
                if (form.size() != 1 || static_cast<unsigned char>(form[0]) >= 0x80)
                    m_asciiOnly = false;
            }
            m_lowerAscii.append(m_asciiOnly ? char(asciiLower(static_cast<unsigned char>(forms[0][0]))) : '\0');
        }
    }

    bool containedIn(QByteArrayView hay) const
    {
        const auto *h = reinterpret_cast<const unsigned char *>(hay.data());
        const qsizetype n = hay.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (m_firstByte[h[i]] && matchesAt(hay, i))
                return true;
        }
        return false;
    }

private:
    static QByteArray encode(char32_t c) { return QString::fromUcs4(&c, 1).toUtf8(); }

    static unsigned char asciiLower(unsigned char c)
    {
        return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
    }

    bool matchesAt(QByteArrayView hay, qsizetype pos) const
    {
        if (m_asciiOnly) {
            const qsizetype m = m_lowerAscii.size();
            if (hay.size() - pos < m)
                return false;
            for (qsizetype j = 0; j < m; ++j) {
                if (asciiLower(static_cast<unsigned char>(hay[pos + j]))
                    != static_cast<unsigned char>(m_lowerAscii[j]))
                    return false;
            }
            return true;
        }
        for (const std::vector<QByteArray> &forms : m_chars) {
            bool found = false;
            for (const QByteArray &form : forms) {
                if (hay.sliced(pos).startsWith(form)) {
                    pos += form.size();
                    found = true;
                    break;
                }
            }
            if (!found)
                return false;
        }
        return true;
    }

    std::vector<std::vector<QByteArray>> m_chars;
    bool m_firstByte[256] = {};
    bool m_asciiOnly = false;
    QByteArray m_lowerAscii;
};

} // namespace

QList<ScannedItem> applySearch(const QList<ScannedItem> &items, const QString &query)
{
    const QString q = text::trimmed(query);
    if (q.isEmpty())
        return items;

    const Utf8CaselessSearch search(q);
    QList<ScannedItem> out;
    // The paths of a sorted list lie scattered over the heap; fetching a few
    // ahead hides most of the wait.
    constexpr qsizetype ahead = 8;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i + ahead < items.size())
            QUARVO_PREFETCH(items[i + ahead].rawPath().constData());
        const ScannedItem &item = items[i];
        bool keep;
        if (item.isValidUtf8()) {
            // The name is the tail of the full path, so one test covers both.
            keep = search.containedIn(item.rawPath());
        } else {
            keep = text::containsIgnoringCase(item.name(), q)
                || text::containsIgnoringCase(item.fullPath(), q);
        }
        if (keep)
            out.append(item);
    }
    return out;
}

} // namespace listing

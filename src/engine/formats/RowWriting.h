#pragma once

// What the plain text and the CSV table share: rows written straight into a
// buffer that goes to the sink a megabyte at a time, and each record's
// display form as a view into its name or path. Only TextFormat.cpp and
// CsvFormat.cpp include this.

#include "FormatWriting.h"

#include "Text.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Prefetch.h"

namespace formats::detail {

// The paths of the rows of a listing, each folder's part made once. Rows of
// a sorted listing change folders at nearly every row, and putting a path
// together from the folder table walks up through as many scattered names
// as the path has components; here a folder's part is made once from its
// parent's, and each row's path is that part and its name. The parts are
// kept within a budget (a chain of folders thousands deep holds far more
// path than it has rows); past it, paths are put together as before.
class RowPaths
{
public:
    explicit RowPaths(qsizetype rows)
        : m_budget(size_t(std::min<qsizetype>(qsizetype(32) << 20, std::max<qsizetype>(rows, 64) * 64)))
    {
    }

    QByteArrayView fullPath(const ScannedItem &item)
    {
        Span part;
        if (!prefixOf(item, part))
            return m_fallback.fullPath(item);
        const QByteArrayView name = item.nameBytes();
        m_path.resize(qsizetype(part.length) + name.size());
        if (part.length > 0)
            std::memcpy(m_path.data(), m_parts.data() + part.offset, part.length);
        if (!name.isEmpty())
            std::memcpy(m_path.data() + part.length, name.data(), size_t(name.size()));
        return m_path;
    }

    QByteArrayView relativePath(const ScannedItem &item)
    {
        const QByteArrayView full = fullPath(item);
        return item.table() ? full.sliced(std::min(item.table()->relativeStart(), full.size())) : full;
    }

    // The bytes that stand before the record's name in its full path, for
    // a writer that puts the two down itself; false when they are not kept.
    bool folderPart(const ScannedItem &item, QByteArrayView &part)
    {
        Span span;
        if (!prefixOf(item, span))
            return false;
        part = QByteArrayView(m_parts.data() + span.offset, qsizetype(span.length));
        return true;
    }

    // Asks for the folder part of a record a few rows ahead.
    void prefetch(const ScannedItem &item) const
    {
        if (item.table() == m_table && item.folder() < m_spans.size()) {
            const Span &span = m_spans[item.folder()];
            if (span.offset != kUnmade)
                QUARVO_PREFETCH(m_parts.data() + span.offset);
        }
    }

private:
    static constexpr std::uint32_t kUnmade = ~std::uint32_t(0);
    struct Span
    {
        std::uint32_t offset = kUnmade;
        std::uint32_t length = 0;
    };

    // The bytes before the record's name: its folder's part. False when
    // there is none or it does not fit the budget.
    bool prefixOf(const ScannedItem &item, Span &out)
    {
        const ItemTable *table = item.table();
        if (!table)
            return false;
        if (table != m_table) {
            m_table = table;
            m_spans.assign(table->folderCount(), Span{});
            m_parts.clear();
            m_full = false;
        }
        const std::uint32_t folder = item.folder();
        if (folder >= m_spans.size())
            return false;
        if (m_spans[folder].offset == kUnmade && !make(folder))
            return false;
        out = m_spans[folder];
        return true;
    }

    // Up to the nearest folder already made (or the root), then down again,
    // each part its parent's, its name and "/".
    bool make(std::uint32_t folder)
    {
        if (m_full)
            return false;
        m_way.clear();
        for (std::uint32_t f = folder; m_spans[f].offset == kUnmade; f = m_table->parentOf(f)) {
            m_way.push_back(f);
            if (f == ItemTable::rootFolder)
                break;
        }
        for (auto it = m_way.rbegin(); it != m_way.rend(); ++it) {
            const std::uint32_t f = *it;
            const bool root = f == ItemTable::rootFolder;
            const Span parent = root ? Span{0, 0} : m_spans[m_table->parentOf(f)];
            const QByteArrayView own = m_table->folderNameOf(f);
            const size_t length = size_t(parent.length) + size_t(own.size()) + (root ? 0 : 1);
            const size_t offset = m_parts.size();
            if (offset + length > m_budget) {
                m_full = true;
                return false;
            }
            m_parts.resize(offset + length);
            char *out = m_parts.data() + offset;
            if (parent.length > 0)
                std::memcpy(out, m_parts.data() + parent.offset, parent.length);
            if (!own.isEmpty())
                std::memcpy(out + parent.length, own.data(), size_t(own.size()));
            if (!root)
                out[length - 1] = '/';
            m_spans[f] = Span{std::uint32_t(offset), std::uint32_t(length)};
        }
        return true;
    }

    const size_t m_budget;
    const ItemTable *m_table = nullptr;
    std::vector<Span> m_spans; // per folder of m_table
    std::vector<char> m_parts;
    std::vector<std::uint32_t> m_way;
    bool m_full = false;
    QByteArray m_path;
    ScannedItem::PathBuilder m_fallback;
};

// The bytes of displayName(pathMode, extensionMode), as a view into the
// record's name or the path `paths` puts together: every display form is a
// prefix of the full path or of the name, cut before the extension's ".".
template<typename Paths>
QByteArrayView displayBytes(const ScannedItem &item, PathMode pathMode, ExtensionMode extensionMode,
                            Paths &paths, bool relative = false)
{
    const QByteArrayView name = item.nameBytes();
    qsizetype cut = 0; // bytes to drop from the end
    if (extensionMode == ExtensionMode::withoutExtension) {
        const qsizetype dot = item.extensionDot();
        if (dot >= 0)
            cut = name.size() - dot;
    }
    const QByteArrayView whole = relative ? paths.relativePath(item)
        : pathMode == PathMode::nameOnly  ? name
                                          : paths.fullPath(item);
    return whole.first(whole.size() - cut);
}

// Bytes of a record as text: valid UTF-8 as it is, anything else as its
// decoded form (invalid sequences become U+FFFD) held in `scratch`, so the
// output is always what the texts would give.
inline QByteArrayView asText(QByteArrayView bytes, bool valid, QByteArray &scratch)
{
    if (valid || bytes.isEmpty())
        return bytes;
    scratch = text::fromUtf8(bytes).toUtf8();
    return scratch;
}

// The names of a sorted list lie scattered over the arena and writing one
// line takes far less than a trip to memory: asking for the name a few rows
// ahead keeps several of those trips in flight at once.
constexpr qsizetype kPrefetchAhead = 16;

inline void prefetchName(const ListingView &items, qsizetype i, qsizetype n)
{
    // The records of a sorted list lie scattered too: the one whose name is
    // asked for was itself asked for as many rows before.
    if (i + 2 * kPrefetchAhead < n)
        QUARVO_PREFETCH(&items.at(i + 2 * kPrefetchAhead));
    if (i + kPrefetchAhead < n)
        QUARVO_PREFETCH(items.at(i + kPrefetchAhead).nameBytes().data());
}

// A field of a row as written: as text, then through the name filter.
inline QByteArrayView shownField(QByteArrayView bytes, bool valid, QByteArray &scratch, const NameFilter &names)
{
    const QByteArrayView text = asText(bytes, valid, scratch);
    if (!names)
        return text;
    scratch = names(text);
    return scratch;
}

// Output written straight into a byte buffer through a pointer: the rows of
// a million-line listing are far too many for an append call per field.
// With a sink the buffer is handed over and reused whenever it fills, so
// only one piece is ever held; without one it grows into the whole text.
class ByteWriter
{
public:
    ByteWriter(const ByteSink *sink, qsizetype expected)
        : m_sink(sink)
    {
        m_buffer.resize(sink ? kPiece : std::max<qsizetype>(expected, 4096));
    }

    // Room for `n` more bytes; write them at the pointer, then call advance().
    char *room(qsizetype n)
    {
        if (m_used + n > m_buffer.size())
            makeRoom(n);
        return m_buffer.data() + m_used;
    }
    void advance(const char *end) { m_used = end - m_buffer.constData(); }

    void write(QByteArrayView bytes)
    {
        char *out = room(bytes.size());
        std::memcpy(out, bytes.data(), size_t(bytes.size()));
        advance(out + bytes.size());
    }

    bool failed() const { return m_failed; }

    // Sink mode: hands over what is left; whether every piece was taken.
    bool finish()
    {
        flush();
        return !m_failed;
    }

    // Buffer mode: the whole text.
    QByteArray take()
    {
        m_buffer.resize(m_used);
        // Shrinking a large block returns its unused tail without a copy.
        if (m_buffer.capacity() - m_used > m_used / 8)
            m_buffer.squeeze();
        return std::move(m_buffer);
    }

private:

    void flush()
    {
        if (m_used > 0 && !m_failed)
            m_failed = !(*m_sink)(QByteArrayView(m_buffer.constData(), m_used));
        m_used = 0;
    }

    void makeRoom(qsizetype n)
    {
        if (m_sink) {
            flush();
            if (n > m_buffer.size())
                m_buffer.resize(n);
        } else {
            m_buffer.resize(std::max(m_buffer.size() * 2, m_used + n));
        }
    }

    const ByteSink *m_sink;
    QByteArray m_buffer;
    qsizetype m_used = 0;
    bool m_failed = false;
};

// A sink that decodes each piece onto the end of `out`. Pieces end at line
// ends, so every piece is whole UTF-8 and decoding piece by piece equals
// decoding the whole, without ever holding the whole text twice. The
// decoder keeps a leading U+FEFF as a character, as text::fromUtf8 does, and
// writes straight into the text's own buffer.
class DecodeInto
{
public:
    explicit DecodeInto(QString &out)
        : m_out(out)
    {
    }

    ByteSink sink()
    {
        return [this](QByteArrayView piece) {
            const qsizetype before = m_out.size();
            m_out.resize(before + piece.size()); // a byte never becomes more than one unit
            const QChar *end = m_decoder.appendToBuffer(m_out.data() + before, piece);
            m_out.resize(end - m_out.constData());
            return true;
        };
    }

private:
    QString &m_out;
    QStringDecoder m_decoder{QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom};
};

inline QString finished(QString &out)
{
    // Shrinking a large block returns its unused tail without a copy.
    if (out.capacity() - out.size() > out.size() / 8)
        out.squeeze();
    return std::move(out);
}

// The text that `write` writes into a ByteWriter, decoded piece by piece.
template <typename Write>
QString decoded(qsizetype expected, const Write &write)
{
    QString out;
    out.reserve(expected);
    DecodeInto decode(out);
    const ByteSink sink = decode.sink();
    ByteWriter writer(&sink, 0);
    write(writer);
    writer.finish();
    return finished(out);
}

} // namespace formats::detail

#pragma once

// What the plain text and the CSV table share: rows written straight into a
// buffer that goes to the sink a megabyte at a time, and each record's
// display form as a view into its name or path. Only TextFormat.cpp and
// CsvFormat.cpp include this.

#include "FormatWriting.h"

#include "Text.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

#if defined(__GNUC__) || defined(__clang__)
#define QUARVO_PREFETCH(address) __builtin_prefetch(address)
#else
#define QUARVO_PREFETCH(address) ((void)(address))
#endif

namespace formats::detail {

// The bytes of displayName(pathMode, extensionMode), as a view into the
// record's name or the path `paths` puts together: every display form is a
// prefix of the full path or of the name, cut before the extension's ".".
inline QByteArrayView displayBytes(const ScannedItem &item, PathMode pathMode, ExtensionMode extensionMode,
                                   ScannedItem::PathBuilder &paths, bool relative = false)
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

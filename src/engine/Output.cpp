#include "FileScanner.h"

#include "Formatting.h"
#include "Text.h"
#include "Translations.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cstring>

#if defined(__GNUC__) || defined(__clang__)
#define QUARVO_PREFETCH(address) __builtin_prefetch(address)
#else
#define QUARVO_PREFETCH(address) ((void)(address))
#endif

using namespace Qt::StringLiterals;

namespace {

// text::extensionDotIndex over bytes, with the C library's backward search:
// the generic one walks byte by byte, and every row asks.
qsizetype extensionDot(QByteArrayView name)
{
#if defined(__GLIBC__)
    const void *found = name.isEmpty() ? nullptr : ::memrchr(name.data(), '.', size_t(name.size()));
    if (found == nullptr)
        return -1;
    const qsizetype dot = static_cast<const char *>(found) - name.data();
#else
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0)
        return -1;
#endif
    if (dot == 0 || dot == name.size() - 1)
        return -1;
    return dot;
}

// The bytes of displayName(pathMode, extensionMode), as a view into the
// record's name or the path `paths` puts together: every display form is a
// prefix of the full path or of the name, cut before the extension's ".".
QByteArrayView displayBytes(const ScannedItem &item, PathMode pathMode, ExtensionMode extensionMode,
                            ScannedItem::PathBuilder &paths)
{
    const QByteArrayView name = item.nameBytes();
    qsizetype cut = 0; // bytes to drop from the end
    if (extensionMode == ExtensionMode::withoutExtension && !item.isDirectory()) {
        const qsizetype dot = extensionDot(name);
        if (dot >= 0)
            cut = name.size() - dot;
    }
    const QByteArrayView whole = pathMode == PathMode::nameOnly ? name : paths.fullPath(item);
    return whole.first(whole.size() - cut);
}

QByteArrayView extensionBytes(const ScannedItem &item)
{
    if (item.isDirectory())
        return {};
    const QByteArrayView name = item.nameBytes();
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QByteArrayView() : name.sliced(dot + 1);
}

// Bytes of a record as text: valid UTF-8 as it is, anything else as its
// decoded form (invalid sequences become U+FFFD) held in `scratch`, so the
// output is always what the texts would give.
QByteArrayView asText(QByteArrayView bytes, bool valid, QByteArray &scratch)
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

// The records to write, in order: a list of records, or positions into one.
class Rows
{
public:
    explicit Rows(const QList<ScannedItem> &items)
        : m_records(items.constData()), m_size(items.size())
    {
    }
    explicit Rows(const ListingView &view)
        : m_records(view.records().constData()), m_order(view.order().constData()), m_size(view.size())
    {
    }
    qsizetype size() const { return m_size; }
    const ScannedItem &operator[](qsizetype i) const { return m_records[m_order ? m_order[i] : i]; }

private:
    const ScannedItem *m_records;
    const quint32 *m_order = nullptr;
    qsizetype m_size;
};

inline void prefetchPath(const Rows &items, qsizetype i, qsizetype n)
{
    if (i + kPrefetchAhead < n)
        QUARVO_PREFETCH(items[i + kPrefetchAhead].nameBytes().data());
}

// Output written straight into a byte buffer through a pointer: the rows of
// a million-line listing are far too many for an append call per field.
// With a sink the buffer is handed over and reused whenever it fills, so
// only one piece is ever held; without one it grows into the whole text.
class ByteWriter
{
public:
    ByteWriter(const FileScanner::ByteSink *sink, qsizetype expected)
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
    static constexpr qsizetype kPiece = qsizetype(1) << 20;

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

    const FileScanner::ByteSink *m_sink;
    QByteArray m_buffer;
    qsizetype m_used = 0;
    bool m_failed = false;
};

char *writeQuoted(char *out, QByteArrayView field)
{
    *out++ = '"';
    // An empty field may have no data pointer, and memchr and memcpy want
    // a valid one even for zero bytes.
    if (field.isEmpty()) {
        *out++ = '"';
        return out;
    }
    if (std::memchr(field.data(), '"', size_t(field.size())) == nullptr) {
        std::memcpy(out, field.data(), size_t(field.size()));
        out += field.size();
    } else {
        for (char c : field) {
            if (c == '"')
                *out++ = '"';
            *out++ = c;
        }
    }
    *out++ = '"';
    return out;
}

void writePlainText(const Rows &data, PathMode pathMode, ExtensionMode extensionMode, ByteWriter &writer)
{
    const qsizetype n = data.size();
    QByteArray scratch;
    ScannedItem::PathBuilder paths;
    for (qsizetype i = 0; i < n && !writer.failed(); ++i) {
        prefetchPath(data, i, n);
        const ScannedItem &item = data[i];
        const QByteArrayView line = asText(displayBytes(item, pathMode, extensionMode, paths), item.isValidUtf8(), scratch);
        char *out = writer.room(line.size() + 1);
        if (i > 0)
            *out++ = '\n';
        std::memcpy(out, line.data(), size_t(line.size()));
        writer.advance(out + line.size());
    }
}

void writeCSV(const Rows &data, ExtensionMode extensionMode, AppLanguage lang, ByteWriter &writer)
{
    // The table's words are the language asked for, whatever the window shows.
    const i18n::Texts words = i18n::in(lang);
    const QStringList headers{
        words.translate("Csv", "Name"),         words.translate("Csv", "Type"),
        words.translate("Csv", "Extension"),    words.translate("Csv", "Size (bytes)"),
        words.translate("Csv", "Size"),         words.translate("Csv", "Modified"),
        words.translate("Csv", "Full Path"),
    };
    const QByteArray fileWord = words.translate("Csv", "File").toUtf8();
    const QByteArray folderWord = words.translate("Csv", "Folder").toUtf8();
    const QByteArray missing = formatting::missingMark().toUtf8();

    writer.write("\xEF\xBB\xBF");
    for (qsizetype i = 0; i < headers.size(); ++i) {
        const QByteArray header = headers[i].toUtf8();
        char *out = writer.room(2 * header.size() + 3);
        if (i > 0)
            *out++ = ',';
        writer.advance(writeQuoted(out, header));
    }

    const qsizetype n = data.size();
    QByteArray nameScratch, extScratch, pathScratch;
    ScannedItem::PathBuilder paths;
    for (qsizetype i = 0; i < n && !writer.failed(); ++i) {
        prefetchPath(data, i, n);
        const ScannedItem &item = data[i];
        const bool valid = item.isValidUtf8();
        const bool folder = item.isDirectory();
        const QByteArrayView name =
            asText(displayBytes(item, PathMode::nameOnly, extensionMode, paths), valid, nameScratch);
        const QByteArrayView extension = asText(extensionBytes(item), valid, extScratch);
        const QByteArrayView path =
            asText(displayBytes(item, PathMode::fullPath, extensionMode, paths), valid, pathScratch);
        const QByteArrayView type = folder ? folderWord : fileWord;
        const QByteArrayView size = folder ? QByteArrayView(missing) : formatting::byteCountUtf8(item.size());
        const QByteArrayView date = item.hasModificationDate()
            ? formatting::shortDateTimeUtf8(item.modificationTime())
            : QByteArrayView(missing);

        // Quotes may double every byte of a field; 20 digits and 16 bytes of
        // line break, separators and quotes around them.
        char *out = writer.room(2 * (name.size() + extension.size() + path.size() + type.size()
                                     + size.size() + date.size())
                                + 20 + 40);
        *out++ = '\r';
        *out++ = '\n';
        out = writeQuoted(out, name);
        *out++ = ',';
        out = writeQuoted(out, type);
        *out++ = ',';
        out = writeQuoted(out, extension);
        *out++ = ',';
        *out++ = '"';
        if (!folder)
            out = std::to_chars(out, out + 20, item.size()).ptr;
        *out++ = '"';
        *out++ = ',';
        out = writeQuoted(out, size);
        *out++ = ',';
        out = writeQuoted(out, date);
        *out++ = ',';
        out = writeQuoted(out, path);
        writer.advance(out);
    }
}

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

    FileScanner::ByteSink sink()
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

QString finished(QString &out)
{
    // Shrinking a large block returns its unused tail without a copy.
    if (out.capacity() - out.size() > out.size() / 8)
        out.squeeze();
    return std::move(out);
}

template <typename Items>
QByteArray plainTextUtf8(const Items &items, PathMode pathMode, ExtensionMode extensionMode)
{
    ByteWriter writer(nullptr, items.size() * (pathMode == PathMode::nameOnly ? 24 : 96));
    writePlainText(Rows(items), pathMode, extensionMode, writer);
    return writer.take();
}

// The text that `write` writes into a ByteWriter, decoded piece by piece.
template <typename Write>
QString decoded(qsizetype expected, const Write &write)
{
    QString out;
    out.reserve(expected);
    DecodeInto decode(out);
    const FileScanner::ByteSink sink = decode.sink();
    ByteWriter writer(&sink, 0);
    write(writer);
    writer.finish();
    return finished(out);
}

template <typename Items>
QString plainText(const Items &items, PathMode pathMode, ExtensionMode extensionMode)
{
    return decoded(items.size() * (pathMode == PathMode::nameOnly ? 24 : 96), [&](ByteWriter &writer) {
        writePlainText(Rows(items), pathMode, extensionMode, writer);
    });
}

template <typename Items>
QByteArray csvUtf8(const Items &items, ExtensionMode extensionMode, AppLanguage lang)
{
    ByteWriter writer(nullptr, 256 + items.size() * 192);
    writeCSV(Rows(items), extensionMode, lang, writer);
    return writer.take();
}

template <typename Items>
QString csv(const Items &items, ExtensionMode extensionMode, AppLanguage lang)
{
    return decoded(256 + items.size() * 192,
                   [&](ByteWriter &writer) { writeCSV(Rows(items), extensionMode, lang, writer); });
}

} // namespace

QString FileScanner::plainTextLine(const ScannedItem &item, PathMode pathMode, ExtensionMode extensionMode)
{
    ScannedItem::PathBuilder paths;
    return text::fromUtf8(displayBytes(item, pathMode, extensionMode, paths));
}

QByteArray FileScanner::generatePlainTextUtf8(const QList<ScannedItem> &items, PathMode pathMode,
                                              ExtensionMode extensionMode)
{
    return plainTextUtf8(items, pathMode, extensionMode);
}

QByteArray FileScanner::listingPlainTextUtf8(const ListingView &items, PathMode pathMode,
                                             ExtensionMode extensionMode)
{
    return plainTextUtf8(items, pathMode, extensionMode);
}

bool FileScanner::writePlainTextUtf8(const QList<ScannedItem> &items, PathMode pathMode,
                                     ExtensionMode extensionMode, const ByteSink &sink)
{
    ByteWriter writer(&sink, 0);
    writePlainText(Rows(items), pathMode, extensionMode, writer);
    return writer.finish();
}

bool FileScanner::writePlainTextUtf8(const ListingView &items, PathMode pathMode, ExtensionMode extensionMode,
                                     const ByteSink &sink)
{
    ByteWriter writer(&sink, 0);
    writePlainText(Rows(items), pathMode, extensionMode, writer);
    return writer.finish();
}

QString FileScanner::generatePlainText(const QList<ScannedItem> &items, PathMode pathMode,
                                       ExtensionMode extensionMode)
{
    return plainText(items, pathMode, extensionMode);
}

QString FileScanner::listingPlainText(const ListingView &items, PathMode pathMode, ExtensionMode extensionMode)
{
    return plainText(items, pathMode, extensionMode);
}

// Column 1 is always the name form and column 7 the path form: the path
// mode has no effect on the CSV.
QByteArray FileScanner::generateCSVUtf8(const QList<ScannedItem> &items, PathMode,
                                        ExtensionMode extensionMode, AppLanguage lang)
{
    return csvUtf8(items, extensionMode, lang);
}

QByteArray FileScanner::listingCSVUtf8(const ListingView &items, ExtensionMode extensionMode, AppLanguage lang)
{
    return csvUtf8(items, extensionMode, lang);
}

bool FileScanner::writeCSVUtf8(const QList<ScannedItem> &items, PathMode, ExtensionMode extensionMode,
                               AppLanguage lang, const ByteSink &sink)
{
    ByteWriter writer(&sink, 0);
    writeCSV(Rows(items), extensionMode, lang, writer);
    return writer.finish();
}

bool FileScanner::writeCSVUtf8(const ListingView &items, PathMode, ExtensionMode extensionMode, AppLanguage lang,
                               const ByteSink &sink)
{
    ByteWriter writer(&sink, 0);
    writeCSV(Rows(items), extensionMode, lang, writer);
    return writer.finish();
}

QString FileScanner::generateCSV(const QList<ScannedItem> &items, PathMode, ExtensionMode extensionMode,
                                 AppLanguage lang)
{
    return csv(items, extensionMode, lang);
}

QString FileScanner::listingCSV(const ListingView &items, ExtensionMode extensionMode, AppLanguage lang)
{
    return csv(items, extensionMode, lang);
}

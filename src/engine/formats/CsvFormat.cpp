// The CSV table: U+FEFF, a header and one row of seven quoted fields per
// item, CR LF between lines and none after the last.

#include "RowWriting.h"

#include "Formatting.h"
#include "Translations.h"

#include <QStringList>

#include <charconv>

using namespace Qt::StringLiterals;

namespace formats {

namespace {

// Writes into memory the caller has already reserved and returns the position after the closing
// quote. There is no bounds check here, so the caller must allow for 2 * size + 2 bytes, as a
// field may be made up of nothing but quotes. For example, a"b is four bytes inside its quotes,
// a""b, and six with them.
char *writeQuoted(char *out, QByteArrayView field)
{
    *out++ = '"';
    // An empty field may have no data pointer, and memchr and memcpy want
    // a valid one even for zero bytes.
    if (field.isEmpty()) {
        *out++ = '"';
        return out;
    }
    // One scan decides the way: a field without a quote is copied whole, and one with a quote goes
    // byte by byte so that its quotes can be doubled.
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

// The body shared by writeCsv, csvBytes and csv, which differ in the writer they hand in. It
// returns nothing: a failed write ends the row loop early, and the caller learns of it from the
// writer.
void writeRows(const ListingView &data, ExtensionMode extensionMode, AppLanguage lang, const NameFilter &names,
               detail::ByteWriter &writer)
{
    // The table's words are the language asked for, whatever the window shows.
    const i18n::Texts words = i18n::in(lang);
    // The order must match the order in which the row loop writes its fields, since position alone
    // ties a header to its column.
    const QStringList headers{
        words.translate("Csv", "Name"),         words.translate("Csv", "Type"),
        words.translate("Csv", "Extension"),    words.translate("Csv", "Size (bytes)"),
        words.translate("Csv", "Size"),         words.translate("Csv", "Modified"),
        words.translate("Csv", "Full Path"),
    };
    // Converted once, ahead of the loop. The rows hold views of these three arrays, so they must
    // live as long as the loop does.
    const QByteArray fileWord = words.translate("Csv", "File").toUtf8();
    const QByteArray folderWord = words.translate("Csv", "Folder").toUtf8();
    const QByteArray missing = formatting::missingMark().toUtf8();

    // The mark lets spreadsheet programs recognise the text as UTF-8.
    writer.write("\xEF\xBB\xBF");
    for (qsizetype i = 0; i < headers.size(); ++i) {
        const QByteArray header = headers[i].toUtf8();
        // The worst case is every byte doubled, plus two quotes and a comma.
        char *out = writer.room(2 * header.size() + 3);
        if (i > 0)
            *out++ = ',';
        writer.advance(writeQuoted(out, header));
    }

    const qsizetype n = data.size();
    // One scratch array per field, because the name, extension and path views are all in use at
    // once when the row is written.
    QByteArray nameScratch, extScratch, pathScratch;
    detail::RowPaths paths(n);
    for (qsizetype i = 0; i < n && !writer.failed(); ++i) {
        detail::prefetchName(data, i, n);
        const ScannedItem &item = data.at(i);
        const bool valid = item.isValidUtf8();
        const bool folder = item.isDirectory();
        const QByteArrayView name = detail::shownField(
            detail::displayBytes(item, PathMode::nameOnly, extensionMode, paths), valid, nameScratch, names);
        const QByteArrayView extension = detail::shownField(item.extensionBytes(), valid, extScratch, names);
        const QByteArrayView path = detail::shownField(
            detail::displayBytes(item, PathMode::fullPath, extensionMode, paths), valid, pathScratch, names);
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
        // From here to the path, the fields follow the header list.
        out = writeQuoted(out, name);
        *out++ = ',';
        out = writeQuoted(out, type);
        *out++ = ',';
        out = writeQuoted(out, extension);
        *out++ = ',';
        *out++ = '"';
        // The exact size as bare digits, for calculations. A folder leaves the field as an empty
        // pair of quotes, while its readable size shows the missing mark. Twenty characters hold
        // any 64-bit integer, sign included.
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

// A starting size for the buffer and not a limit, as each row still asks for its own room. 1000
// items give 192256 bytes.
qsizetype expectedSize(const ListingView &items)
{
    return 256 + items.size() * 192;
}

} // namespace

bool writeCsv(const ListingView &items, ExtensionMode extensionMode, AppLanguage lang, const ByteSink &sink,
              const NameFilter &names)
{
    detail::ByteWriter writer(&sink, 0);
    writeRows(items, extensionMode, lang, names, writer);
    return writer.finish();
}

// No sink and an empty name filter: the whole table stays in memory and names are not passed
// through any filter.
QByteArray csvBytes(const ListingView &items, ExtensionMode extensionMode, AppLanguage lang)
{
    detail::ByteWriter writer(nullptr, expectedSize(items));
    writeRows(items, extensionMode, lang, {}, writer);
    return writer.take();
}

QString csv(const ListingView &items, ExtensionMode extensionMode, AppLanguage lang)
{
    return detail::decoded(expectedSize(items),
                           [&](detail::ByteWriter &writer) { writeRows(items, extensionMode, lang, {}, writer); });
}

} // namespace formats

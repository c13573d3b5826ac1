// The CSV writer: what it writes parses back, by the ordinary quoting rule,
// into the header and one row per record holding the record's own texts;
// the text form, the byte form and the piecewise form are the same bytes.
//
// Input: option byte NUL record [NUL record...]; see FuzzInput.h for records.
// Option byte: 1 Russian, 2 without extensions.

#include "Formats.h"
#include "Formatting.h"
#include "FuzzInput.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Quoted fields, "," between them, CR LF between records; nothing outside
// quotes but separators.
std::optional<QList<QStringList>> parse(QByteArrayView csv)
{
    // Starts with one empty row, so rows.last() is valid for the first field and a new row is
    // opened only after a CR LF.
    QList<QStringList> rows{{}};
    qsizetype i = 0;
    const qsizetype n = csv.size();
    for (;;) {
        // Runs at the start of every field, so a separator must be followed by an opening quote.
        // Empty input, a trailing comma and a final CR LF are therefore all refused.
        if (i >= n || csv[i] != '"')
            return std::nullopt;
        QByteArray field;
        for (++i;; ++i) {
            if (i >= n)
                return std::nullopt;
            if (csv[i] == '"') {
                // A doubled quote stands for one quote and the field goes on: the bytes "a""b"
                // give a"b. A quote that is the last byte, or has anything else after it, closes
                // the field.
                if (i + 1 < n && csv[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            } else {
                field += csv[i];
            }
        }
        // Decoded only once the field is complete, so a multi-byte character is never split.
        rows.last().append(fuzzinput::textOf(field));
        // Success is possible only right after a closing quote.
        if (i == n)
            return rows;
        if (csv[i] == ',') {
            ++i;
        } else if (csv.sliced(i).startsWith("\r\n")) {
            i += 2;
            rows.append(QStringList{});
        } else {
            return std::nullopt;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QList<QByteArrayView> fields = fuzzinput::fields(data, size);
    // fields() returns at least one field even for empty input, so fields[0] exists; with no
    // record after it, just the header row is expected.
    const unsigned options = fields[0].isEmpty() ? 0 : static_cast<unsigned char>(fields[0][0]);
    const AppLanguage lang = (options & 1) ? AppLanguage::ru : AppLanguage::en;
    const ExtensionMode extMode = (options & 2) ? ExtensionMode::withoutExtension : ExtensionMode::withExtension;
    QList<ScannedItem> items;
    for (qsizetype i = 1; i < fields.size(); ++i)
        items.append(fuzzinput::item(fields[i]));

    const QByteArray bytes = formats::csvBytes(ListingView::inOrder(items), extMode, lang);
    QByteArray pieces;
    formats::writeCsv(ListingView::inOrder(items), extMode, lang, [&](QByteArrayView piece) {
        pieces += piece;
        return true;
    });
    if (pieces != bytes)
        fuzzinput::fail("piecewise CSV differs");
    if (formats::csv(ListingView::inOrder(items), extMode, lang).toUtf8() != bytes)
        fuzzinput::fail("CSV text differs from its bytes");

    if (!bytes.startsWith("\xEF\xBB\xBF"))
        fuzzinput::fail("CSV lacks its byte order mark");
    const std::optional<QList<QStringList>> rows = parse(QByteArrayView(bytes).sliced(3));
    // fail() does not return, so rows can be dereferenced from here on.
    if (!rows)
        fuzzinput::fail("CSV does not parse", fuzzinput::textOf(bytes));
    // The extra row is the header. This check also keeps rows->at(i + 1) in range below.
    if (rows->size() != items.size() + 1)
        fuzzinput::fail("CSV has another number of rows than records", fuzzinput::textOf(bytes));
    const QString missing = formatting::missingMark();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ScannedItem &item = items[i];
        const bool folder = item.isDirectory();
        // The columns in written order. A folder has an empty byte count and the missing mark as
        // its readable size, while an empty file still shows 0.
        const QStringList want{
            item.displayName(PathMode::nameOnly, extMode),
            folder ? (lang == AppLanguage::en ? u"Folder"_s : u"Папка"_s)
                   : (lang == AppLanguage::en ? u"File"_s : u"Файл"_s),
            item.fileExtension(),
            folder ? QString() : QString::number(item.size()),
            folder ? missing : item.formattedSize(),
            item.hasModificationDate() ? item.formattedDate() : missing,
            item.displayName(PathMode::fullPath, extMode),
        };
        // Comparing whole lists also catches a missing, extra or misplaced column.
        if (rows->at(i + 1) != want) {
            fuzzinput::fail("a row does not hold its record's texts",
                            rows->at(i + 1).join(u" | "_s) + u"\nwanted\n"_s + want.join(u" | "_s));
        }
    }
    return 0;
}

/*
 * Picks the writer for an export format and holds the text helpers that the writers share. write()
 * streams to a sink and passes the name filter to every format but JSON. bytes() collects a whole
 * document in memory: txt and csv come from their own one-buffer functions, the rest through
 * write() with a sink that appends. The helpers turn the raw bytes of names into valid UTF-8,
 * build JSON strings and word the counts. They keep no state between calls.
 */
#include "FormatWriting.h"

#include "Formatting.h"
#include "Text.h"
#include "Translations.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace formats {

namespace detail {

// The result owns its bytes, so it may outlive the view passed in. Checking first spares valid
// input the trip through UTF-16 and back.
QByteArray lossy(QByteArrayView bytes)
{
    if (QUtf8StringView(bytes).isValidUtf8())
        return bytes.toByteArray();
    return text::fromUtf8(bytes).toUtf8();
}

// The filter is handed valid UTF-8, never the raw bytes.
QByteArray filtered(QByteArrayView bytes, const NameFilter &names)
{
    return names ? names(lossy(bytes)) : lossy(bytes);
}

bool appendControlPicture(QByteArray &out, unsigned char c)
{
    if (c < 0x20) {
        // The first two bytes are shared by all 32 pictures and the third is 0x80 + c: a line
        // feed, 0x0A, gives E2 90 8A, which is U+240A.
        out += "\xE2\x90";
        out += char(0x80 + c);
        return true;
    }
    if (c == 0x7F) {
        out += "\xE2\x90\xA1";
        return true;
    }
    return false;
}

// The input must already be valid UTF-8, since bytes that need no escape are copied as they are.
// Callers with raw bytes go through lossy() first.
void appendJsonString(QByteArray &out, QByteArrayView utf8, bool forScript)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Stands for "no escape": it is above every value that four hex digits can hold.
        unsigned escape = 0x10000;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
            continue;
        }
        if (c < 0x20 || c == 0x7F || (forScript && (c == '<' || c == '>' || c == '&'))) {
            escape = c;
        } else if (c == 0xC2 && i + 1 < n && static_cast<unsigned char>(utf8[i + 1]) >= 0x80
                   && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            escape = static_cast<unsigned char>(utf8[++i]);
        } else if (c == 0xE2 && forScript && i + 2 < n && static_cast<unsigned char>(utf8[i + 1]) == 0x80
                   && (static_cast<unsigned char>(utf8[i + 2]) == 0xA8 || static_cast<unsigned char>(utf8[i + 2]) == 0xA9)) {
            // JavaScript before ES2019 takes these two as line ends inside a string literal.
            escape = 0x2028u + (static_cast<unsigned char>(utf8[i + 2]) - 0xA8u); // U+2028, U+2029
            i += 2;
        }
        // The bytes of other multi-byte characters pass through here one at a time, unchanged.
        if (escape == 0x10000) {
            out += char(c);
            continue;
        }
        switch (escape) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u";
            out += hex[(escape >> 12) & 0xF];
            out += hex[(escape >> 8) & 0xF];
            out += hex[(escape >> 4) & 0xF];
            out += hex[escape & 0xF];
        }
    }
    out += '"';
}

QByteArray jsonStringForScript(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 2);
    // The temporary array from lossy() lives until the end of this statement, so the view of it
    // holds for the whole call.
    appendJsonString(out, QUtf8StringView(bytes).isValidUtf8() ? bytes : QByteArrayView(lossy(bytes)), true);
    return out;
}

QString filesText(qint64 n, AppLanguage lang)
{
    return i18n::in(lang).translate("Formats", "%n file(s)", nullptr, n);
}

QString foldersText(qint64 n, AppLanguage lang)
{
    return i18n::in(lang).translate("Formats", "%n folder(s)", nullptr, n);
}

QString folderName(const QByteArray &folder)
{
    // "/srv/music/" and "/srv/music" both give "music", while "/" stays "/" and does not become an
    // empty name.
    const QByteArray trimmed = folder.size() > 1 && folder.endsWith('/') ? folder.chopped(1) : folder;
    const qsizetype slash = trimmed.lastIndexOf('/');
    const QByteArray name = slash < 0 || trimmed == "/" ? trimmed : trimmed.sliced(slash + 1);
    return text::fromUtf8(name);
}

} // namespace detail

QString countsText(qint64 folders, qint64 files, AppLanguage lang)
{
    return detail::foldersText(folders, lang) + u", "_s + detail::filesText(files, lang);
}

QString countedFiles(qint64 files, AppLanguage lang)
{
    return detail::filesText(files, lang);
}

QString totalsText(const FolderTotals &totals, AppLanguage lang)
{
    return u'[' + detail::filesText(totals.files, lang) + u", "_s + formatting::byteCount(totals.bytes) + u']';
}

QString withControlPictures(QString text)
{
    const auto control = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
    // Looping over the characters by non-const reference detaches a shared string, so text without
    // control characters is returned before that. Each replacement is one UTF-16 unit for another,
    // and the length stays the same.
    if (std::none_of(text.cbegin(), text.cend(), control))
        return text;
    for (QChar &c : text) {
        if (control(c))
            c = QChar(c.unicode() == 0x7F ? char16_t(0x2421) : char16_t(0x2400 + c.unicode()));
    }
    return text;
}

bool write(ExportFormat format, const ListingSnapshot &listing, const ByteSink &sink, const NameFilter &names,
           const TextLines &lines)
{
    const ListingOptions &options = listing.options();
    switch (format) {
    case ExportFormat::txt:
        return detail::writeText(listing, sink, names, lines);
    case ExportFormat::csv:
        return writeCsv(listing.view(), options.extensionMode, options.language, sink, names);
    case ExportFormat::tree:
        return detail::writeTree(listing, sink, names, lines.paint);
    case ExportFormat::json:
        return detail::writeJson(listing, sink);
    case ExportFormat::markdown:
        return detail::writeMarkdown(listing, sink, names);
    case ExportFormat::html:
        return detail::writeHtml(listing, sink, names);
    }
    // Reached for a value that is none of the formats above, and reported as a failed write.
    return false;
}

QByteArray bytes(ExportFormat format, const ListingSnapshot &listing)
{
    const ListingOptions &options = listing.options();
    // The two plain forms are made straight into one buffer.
    if (format == ExportFormat::txt)
        return plainTextBytes(listing.view(), options.pathMode, options.extensionMode);
    if (format == ExportFormat::csv)
        return csvBytes(listing.view(), options.extensionMode, options.language);
    QByteArray all;
    // The piece must be copied, as a writer may clear its buffer once the sink returns. This sink
    // cannot fail, so the result of write() is not needed.
    write(format, listing, [&all](QByteArrayView piece) {
        all += piece;
        return true;
    });
    return all;
}

} // namespace formats

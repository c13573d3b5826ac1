// Markdown for documents: a heading, the folder and its counts, then a table
// of the listed entries, or the drawn tree in a fenced block.

#include "FormatWriting.h"

#include "Formatting.h"
#include "Translations.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace formats::detail {

namespace {

bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether the byte at `i` makes GitHub's Markdown (and renderers that copy
// its extension) turn plain text into a link: the dot of "www." or the colon
// of "://", which a backslash turns back into text that reads the same.
bool startsWebLink(QByteArrayView utf8, qsizetype i)
{
    if (utf8[i] == '.') {
        return i >= 3 && utf8.sliced(i - 3, 3).compare("www", Qt::CaseInsensitive) == 0
            && (i == 3 || !isAsciiAlnum(utf8[i - 4]));
    }
    return utf8[i] == ':' && utf8.sliced(i + 1).startsWith("//");
}

// Whether the "@" at `i` joins what reads as an address: letters, digits or
// ".+-_" before it and a domain after it. A backslash does not keep such an
// address text (the renderers join the pieces before they look for one), a
// word joiner after the "@" does and stays invisible; "@types" is left alone.
bool joinsAddress(QByteArrayView utf8, qsizetype i)
{
    const auto local = [](char c) { return isAsciiAlnum(c) || c == '.' || c == '+' || c == '-' || c == '_'; };
    const auto domain = [](char c) { return isAsciiAlnum(c) || c == '-' || c == '_'; };
    return i > 0 && i + 1 < utf8.size() && local(utf8[i - 1]) && domain(utf8[i + 1]);
}

// Text for a Markdown paragraph or table cell: the characters that start
// emphasis, code, links, HTML, tables, headings or entities are escaped with
// a backslash, and so is what would make a bare address a link; control
// characters become their visible pictures, since a line end would end the
// row.
QByteArray markdownText(QByteArrayView utf8)
{
    QByteArray out;
    out.reserve(utf8.size() + 8);
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char ch = utf8[i];
        if (appendControlPicture(out, static_cast<unsigned char>(ch)))
            continue;
        if (std::strchr("\\`*_[]<>|~&#!$", ch) || startsWebLink(utf8, i))
            out += '\\';
        out += ch;
        if (ch == '@' && joinsAddress(utf8, i))
            out += "&#x2060;"; // U+2060 WORD JOINER
    }
    return out;
}

QByteArray markdownCell(QByteArrayView bytes, const NameFilter &names)
{
    return markdownText(filtered(bytes, names));
}

} // namespace

bool writeMarkdown(const ListingSnapshot &listing, const ByteSink &sink, const NameFilter &names)
{
    Out out(sink);
    const ListingOptions &options = listing.options();
    const QByteArray &folder = listing.scan().folder();
    const i18n::Texts words = i18n::in(options.language);
    qint64 folders = 0, files = 0, bytes = 0;
    for (const ScannedItem &item : listing.view()) {
        if (item.isDirectory()) {
            ++folders;
        } else {
            ++files;
            bytes += item.size();
        }
    }
    out << "# " << markdownCell(folderName(folder).toUtf8(), names) << "\n\n";
    out << markdownCell(folder, names) << " \xE2\x80\x94 "; // " — "
    out.text(countsText(folders, files, options.language) + u", "_s + formatting::byteCount(bytes)) << "\n\n";

    if (options.markdownTree) {
        // The lines are drawn twice rather than held: first only to measure
        // them, then into the output. Held whole, a tree thousands of
        // folders deep would cost the square of its depth in memory.
        qsizetype longest = 0;
        qsizetype run = 0;
        const ByteSink measure = [&longest, &run](QByteArrayView piece) {
            for (const char c : piece) {
                run = c == '`' ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            return true;
        };
        Out measured(measure);
        writeTreeLines(listing, names, measured);
        measured.finish();
        // Longer than any run of backticks inside, the folder's path and the
        // names alike, so that nothing drawn can close the block early.
        const QByteArray fence(std::max<qsizetype>(3, longest + 1), '`');
        out << fence << '\n';
        writeTreeLines(listing, names, out);
        out << '\n' << fence << '\n';
        return out.finish();
    }

    const QStringList headers{
        words.translate("Formats", "Name"),     words.translate("Formats", "Type"),
        words.translate("Formats", "Extension"), words.translate("Formats", "Size"),
        words.translate("Formats", "Modified"), words.translate("Formats", "Path"),
    };
    out.text(u"| "_s + headers.join(u" | "_s) + u" |\n| --- | --- | --- | ---: | --- | --- |\n"_s);
    const QByteArray fileWord = words.translate("Formats", "File").toUtf8();
    const QByteArray folderWord = words.translate("Formats", "Folder").toUtf8();
    const QByteArray missing = formatting::missingMark().toUtf8();
    QByteArray row;
    for (const ScannedItem &item : listing.view()) {
        if (out.failed())
            break;
        row = "| ";
        row += markdownCell(shownName(item, options.extensionMode), names);
        row += " | ";
        row += item.isDirectory() ? folderWord : fileWord;
        row += " | ";
        row += markdownCell(item.extensionBytes(), names);
        row += " | ";
        if (!item.isDirectory()) {
            row += formatting::byteCountUtf8(item.size());
        } else if (const FolderTotals *totals = options.folderTotals ? listing.totals().of(item) : nullptr) {
            row += markdownText(totalsText(*totals, options.language).toUtf8());
        } else {
            row += missing;
        }
        row += " | ";
        row += item.hasModificationDate() ? formatting::shortDateTimeUtf8(item.modificationTime())
                                          : QByteArrayView(missing);
        row += " | ";
        row += markdownCell(item.relativePathBytes(), names);
        row += " |\n";
        out << row;
    }
    return out.finish();
}

} // namespace formats::detail

// The HTML snapshot: one file that opens from disk with no network. The
// listing travels as one flat JSON array, six values per entry in tree
// order (parent index, name, kind, size, modification second, file count),
// which the page's script turns into the rows on screen only as they scroll
// into view: a million entries stay one text node and one array, never a
// million elements. The page's style and script are the files html/listing.css
// and html/listing.js, built into the program as resources.

#include "FormatWriting.h"

#include "Formatting.h"
#include "Text.h"
#include "Translations.h"

#include <QFile>

#include <charconv>

using namespace Qt::StringLiterals;

namespace formats::detail {

namespace {

QByteArray htmlEscaped(const QString &text)
{
    return text.toHtmlEscaped().replace(u'\'', u"&#39;"_s).toUtf8();
}

// The page's style and script, kept as the files they are.
QByteArray pageResource(const QString &name)
{
    QFile file(u":/formats/"_s + name);
    const bool opened = file.open(QIODevice::ReadOnly);
    Q_ASSERT(opened);
    return opened ? file.readAll() : QByteArray();
}

QByteArray textsObject(AppLanguage lang)
{
    // The size texts are the table's: the page copies the locale's decimal
    // point and unit words from them rather than knowing them itself.
    const QString oneAndHalf = formatting::byteCount(1500000); // "1.5 MB"
    const QString point = oneAndHalf.mid(1, oneAndHalf.indexOf(u'5') - 1);
    QByteArray out = "{\"point\": " + jsonStringForScript(point.toUtf8());
    out += ", \"units\": [";
    qint64 unit = 1;
    for (int k = 0; k < 6; ++k) {
        // Multiplied before use: one step past the exabyte overflows.
        unit *= 1000;
        const QString one = formatting::byteCount(unit); // "1 KB"
        out += (k ? ", " : "") + jsonStringForScript(one.sliced(one.indexOf(u' ') + 1).toUtf8());
    }
    const QString byte = formatting::byteCount(1), bytes = formatting::byteCount(2);
    out += "], \"byte\": " + jsonStringForScript(byte.sliced(2).toUtf8());
    out += ", \"bytes\": " + jsonStringForScript(bytes.sliced(2).toUtf8());
    out += ", \"missing\": " + jsonStringForScript(formatting::missingMark().toUtf8());
    // The word after a count of files in each of the language's plural
    // forms, as the tree and Markdown say it: the page picks one by the
    // forms' number, two (English rule) or three (Russian rule).
    out += ", \"fileForms\": [";
    QStringList forms;
    for (const qint64 n : {1, 2, 5}) {
        const QString counted = countedFiles(n, lang);
        const QString word = counted.sliced(counted.indexOf(u' ') + 1);
        if (!forms.contains(word))
            forms.append(word);
    }
    for (qsizetype i = 0; i < forms.size(); ++i)
        out += (i ? ", " : "") + jsonStringForScript(forms[i].toUtf8());
    out += "]";
    out += '}';
    return out;
}

} // namespace

bool writeHtml(const ListingSnapshot &listing, const ByteSink &sink, const NameFilter &names)
{
    const AppLanguage lang = listing.options().language;
    const i18n::Texts words = i18n::in(lang);
    const ListingTree &tree = listing.tree();
    const ScanTotals &totals = listing.totals();
    const QByteArray &folder = listing.scan().folder();
    // On a terminal the page is read as text, where the folder's path could
    // carry escape sequences that HTML's own escapes leave alone.
    const QString folderText = text::fromUtf8(names ? names(folder) : folder);
    QString title = folderText.section(u'/', -1, -1, QString::SectionSkipEmpty);
    if (title.isEmpty())
        title = folderText;

    QByteArray out;
    out.reserve(qsizetype(1) << 20);
    bool failed = false;
    auto flush = [&](bool always) {
        if ((always || out.size() >= (qsizetype(1) << 20)) && !failed && !out.isEmpty()) {
            failed = !sink(out);
            out.clear();
        }
    };

    out += "<!DOCTYPE html>\n<html lang=\"";
    out += i18n::languageCodes().value(int(lang)).toUtf8();
    out += "\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" content=\"width=device-width\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
           "script-src 'unsafe-inline'\">\n<title>";
    out += htmlEscaped(title);
    out += "</title>\n<style>\n";
    out += pageResource(u"listing.css"_s);
    out += "</style>\n</head>\n<body>\n<header>\n<h1>";
    out += htmlEscaped(title);
    out += "</h1>\n<div id=\"where\">";
    out += htmlEscaped(folderText);
    out += "</div>\n<div id=\"bar\"><input id=\"q\" type=\"search\" autofocus placeholder=\"";
    out += htmlEscaped(words.translate("HtmlPage", "Search"));
    out += "\"><span id=\"summary\">";
    out += htmlEscaped(countsText(tree.folders, tree.files, lang) + u", "_s
                       + formatting::byteCount(totals.grand().bytes));
    out += "</span><span id=\"status\"></span></div>\n</header>\n<div id=\"cols\" class=\"grid\">";
    const QStringList columns{words.translate("HtmlPage", "Name"), words.translate("HtmlPage", "Size"),
                              words.translate("HtmlPage", "Modified")};
    const char *keys[] = {"name", "size", "mtime"};
    for (int c = 0; c < 3; ++c) {
        out += "<span data-k=\"";
        out += keys[c];
        out += "\">";
        out += htmlEscaped(columns[c]);
        out += "</span>";
    }
    out += "</div>\n<div id=\"view\"><div id=\"rows\"></div></div>\n"
           "<script id=\"texts\" type=\"application/json\">";
    out += textsObject(lang);
    out += "</script>\n<script id=\"data\" type=\"application/json\">[";

    char number[24];
    auto appendNumber = [&](qint64 value) {
        const auto end = std::to_chars(number, number + sizeof number, value).ptr;
        out.append(number, end - number);
    };
    for (std::size_t i = 0; i < tree.nodes.size() && !failed; ++i) {
        const ScannedItem &item = *tree.nodes[i];
        if (i > 0)
            out += ',';
        appendNumber(tree.parent[i]);
        out += ',';
        out += jsonStringForScript(item.nameBytes());
        out += ',';
        int kind = 0;
        switch (item.kind()) {
        case ScannedItem::Kind::file: kind = 0; break;
        case ScannedItem::Kind::folder: kind = 1; break;
        case ScannedItem::Kind::symlink: kind = 2; break;
        case ScannedItem::Kind::other: kind = 3; break;
        }
        appendNumber(kind | (item.isHidden() ? 8 : 0));
        out += ',';
        const FolderTotals *folderTotals = item.isDirectory() ? totals.of(item) : nullptr;
        appendNumber(item.isDirectory() ? (folderTotals ? folderTotals->bytes : 0) : item.size());
        out += ',';
        if (item.hasModificationDate())
            appendNumber(item.modificationTime().seconds);
        else
            out += "null";
        out += ',';
        appendNumber(folderTotals ? folderTotals->files : 0);
        flush(false);
    }
    out += "]</script>\n<script>\n";
    // The count of matches is said in the page's language, by a script
    // function each language words as it needs.
    //: A line of JavaScript: FOUND(c) returns how the page says that c rows match.
    out += words.translate("HtmlPage", "var FOUND = function (c) { return c === 1 ? \"1 match\" : c + \" matches\"; };")
               .toUtf8();
    out += '\n';
    out += '\n';
    out += pageResource(u"listing.js"_s);
    out += "</script>\n</body>\n</html>\n";
    flush(true);
    return !failed;
}

} // namespace formats::detail

#include "Formats.h"

#include "DirWalker.h"
#include "Formatting.h"
#include "ListingTree.h"
#include "Text.h"
#include "Translations.h"


#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>

using namespace Qt::StringLiterals;

namespace formats {

namespace {

constexpr qsizetype kPiece = qsizetype(1) << 20;

// Collects output and hands it to the sink about a megabyte at a time.
class Out
{
public:
    explicit Out(const FileScanner::ByteSink &sink)
        : m_sink(sink)
    {
        m_buffer.reserve(kPiece + 4096);
    }

    Out &operator<<(QByteArrayView bytes)
    {
        m_buffer.append(bytes);
        if (m_buffer.size() >= kPiece)
            flush();
        return *this;
    }
    Out &operator<<(char c)
    {
        m_buffer.append(c);
        return *this;
    }
    Out &operator<<(const QByteArray &bytes) { return *this << QByteArrayView(bytes); }
    Out &operator<<(const char *bytes) { return *this << QByteArrayView(bytes); }
    Out &text(const QString &text) { return *this << QByteArrayView(text.toUtf8()); }
    Out &number(qint64 value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        return *this << QByteArrayView(digits, end - digits);
    }

    bool failed() const { return m_failed; }
    bool finish()
    {
        flush();
        return !m_failed;
    }

private:
    void flush()
    {
        if (!m_buffer.isEmpty() && !m_failed)
            m_failed = !m_sink(m_buffer);
        m_buffer.clear();
    }

    const FileScanner::ByteSink &m_sink;
    QByteArray m_buffer;
    bool m_failed = false;
};

// Bytes as text: valid UTF-8 as it is, anything else decoded with U+FFFD.
QByteArray lossy(QByteArrayView bytes)
{
    if (QUtf8StringView(bytes).isValidUtf8())
        return bytes.toByteArray();
    return text::fromUtf8(bytes).toUtf8();
}

QByteArray filtered(QByteArrayView bytes, const Options &options)
{
    return options.nameFilter ? options.nameFilter(lossy(bytes)) : lossy(bytes);
}

// A control character as its visible picture (U+2400 + c; DEL is U+2421),
// so that a line feed in a name cannot start a line that looks like an
// entry of its own, nor an escape act on whatever shows the text. Returns
// false, appending nothing, for any other byte.
bool appendControlPicture(QByteArray &out, unsigned char c)
{
    if (c < 0x20) {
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

// A name or path as a drawn tree shows it: one line whatever it holds.
void appendTreeText(QByteArray &out, QByteArrayView bytes, const Options &options)
{
    const bool asIs = !options.nameFilter && QUtf8StringView(bytes).isValidUtf8();
    const QByteArray converted = asIs ? QByteArray() : filtered(bytes, options);
    const QByteArrayView text = asIs ? bytes : QByteArrayView(converted);
    const auto control = [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; };
    if (std::none_of(text.begin(), text.end(), control)) {
        out += text;
        return;
    }
    for (const char ch : text) {
        if (!appendControlPicture(out, static_cast<unsigned char>(ch)))
            out += ch;
    }
}

qsizetype extensionDot(QByteArrayView name)
{
    const qsizetype dot = name.lastIndexOf('.');
    return dot <= 0 || dot == name.size() - 1 ? -1 : dot;
}

QByteArrayView displayName(const ScannedItem &item, ExtensionMode mode)
{
    const QByteArrayView name = item.nameBytes();
    if (mode == ExtensionMode::withExtension || item.isDirectory())
        return name;
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? name : name.first(dot);
}

QByteArrayView extension(const ScannedItem &item)
{
    if (item.isDirectory())
        return {};
    const QByteArrayView name = item.nameBytes();
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QByteArrayView() : name.sliced(dot + 1);
}

QString filesText(qint64 n, AppLanguage lang)
{
    return i18n::in(lang).translate("Formats", "%n file(s)", nullptr, n);
}

QString foldersText(qint64 n, AppLanguage lang)
{
    return i18n::in(lang).translate("Formats", "%n folder(s)", nullptr, n);
}

// ---- tree ------------------------------------------------------------------

// The drawn tree's lines, without a line end after the last. `prefix` goes
// before every line but the first (Markdown's fenced block needs none).
void writeTreeLines(const ListingTree &tree, const Listing &listing, const Options &options, Out &out)
{
    QByteArray line;
    appendTreeText(line, listing.folder, options);
    out << line;
    std::vector<bool> lastAtLevel;
    for (std::size_t i = 0; i < tree.nodes.size() && !out.failed(); ++i) {
        const ScannedItem &item = *tree.nodes[i];
        const std::size_t depth = tree.depth[i];
        if (lastAtLevel.size() < depth)
            lastAtLevel.resize(depth);
        lastAtLevel[depth - 1] = tree.last[i];
        line.clear();
        line += '\n';
        for (std::size_t level = 0; level + 1 < depth; ++level)
            line += lastAtLevel[level] ? "    " : "\xE2\x94\x82   "; // "│   "
        line += tree.last[i] ? "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80 " : "\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80 "; // "└── ", "├── "
        appendTreeText(line, displayName(item, options.extensionMode), options);
        if (options.totals && item.isDirectory()) {
            if (const FolderTotals *totals = listing.totals.of(item))
                line += "  " + totalsText(*totals, options.lang).toUtf8();
        }
        out << line;
    }
}

bool writeTree(const Listing &listing, const Options &options, Out &out)
{
    const ListingTree tree = ListingTree::build(listing.listed, listing.scanned, options.sortOrder);
    writeTreeLines(tree, listing, options, out);
    out << "\n\n";
    out.text(countsText(tree.folders, tree.files, options.lang)) << '\n';
    return out.finish();
}

// ---- JSON ------------------------------------------------------------------

// A JSON string of UTF-8 text. Control characters (C0, DEL and C1) are
// escaped so that the document is safe on a terminal; with `forScript` "<",
// ">" and "&" are too, so that no name can end an HTML script element.
void appendJsonString(QByteArray &out, QByteArrayView utf8, bool forScript = false)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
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
            escape = 0x2028u + (static_cast<unsigned char>(utf8[i + 2]) - 0xA8u); // U+2028, U+2029
            i += 2;
        }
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

// `"key": "text"`, and for bytes that are not valid UTF-8 also
// `"key_base64": "..."` holding them exactly.
void appendJsonBytes(QByteArray &out, const char *key, QByteArrayView bytes, bool forScript = false)
{
    out += '"';
    out += key;
    out += "\": ";
    const bool valid = QUtf8StringView(bytes).isValidUtf8();
    appendJsonString(out, valid ? bytes : QByteArrayView(lossy(bytes)), forScript);
    if (!valid) {
        out += ", \"";
        out += key;
        out += "_base64\": \"";
        out += bytes.toByteArray().toBase64();
        out += '"';
    }
}

void appendNumber(QByteArray &out, qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end - digits);
}

void appendTotals(QByteArray &out, const FolderTotals &totals)
{
    out += "{\"files\": ";
    appendNumber(out, totals.files);
    out += ", \"folders\": ";
    appendNumber(out, totals.folders);
    out += ", \"bytes\": ";
    appendNumber(out, totals.bytes);
    out += '}';
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(qint64 days, qint64 &year, unsigned &month, unsigned &day)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = unsigned(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = qint64(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

// Local time with its offset, to the second: "2024-03-01T14:05:09+01:00".
// The C library's conversion is quick and reads the same zone as every
// other local time here; a stamp it cannot convert is written in UTC.
class IsoDates
{
public:
    QByteArray format(qint64 seconds)
    {
        qint64 year;
        unsigned month, day;
        int hour, minute, second;
        long offset = 0;
        const auto t = time_t(seconds);
        struct tm local{};
        if (qint64(t) == seconds && ::localtime_r(&t, &local)) {
            year = qint64(local.tm_year) + 1900;
            month = unsigned(local.tm_mon + 1);
            day = unsigned(local.tm_mday);
            hour = local.tm_hour;
            minute = local.tm_min;
            second = local.tm_sec;
            offset = local.tm_gmtoff;
        } else {
            const qint64 days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
            const qint64 inDay = seconds - days * 86400;
            civilFromDays(days, year, month, day);
            hour = int(inDay / 3600);
            minute = int(inDay / 60 % 60);
            second = int(inDay % 60);
        }
        char buffer[64];
        const long absOffset = offset < 0 ? -offset : offset;
        const int n = std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02d:%02d:%02d%c%02ld:%02ld",
                                    static_cast<long long>(year), month, day, hour, minute, second,
                                    offset < 0 ? '-' : '+', absOffset / 3600, absOffset / 60 % 60);
        return QByteArray(buffer, n);
    }
};

// What the link holds, read below the scanned folder without following
// links and at any depth.
QByteArray linkTarget(const ScannedItem &item, DirWalker::LinkReader &links)
{
    const QByteArray path = item.rawPath();
    const QByteArray relative = item.relativePathBytes();
    if (relative.isEmpty() || relative.size() >= path.size() || !path.endsWith(relative))
        return links.target("/", QByteArrayView(path).sliced(path.startsWith('/') ? 1 : 0));
    return links.target(QByteArrayView(path).chopped(relative.size()), relative);
}

const char *typeWord(const ScannedItem &item)
{
    switch (item.kind()) {
    case ScannedItem::Kind::folder: return "folder";
    case ScannedItem::Kind::symlink: return "symlink";
    case ScannedItem::Kind::other: return "other";
    case ScannedItem::Kind::file: break;
    }
    return "file";
}

QByteArray optionsObject(const Options &options)
{
    QByteArray out = "{\"depth\": ";
    auto word = [&out](const QString &value) { appendJsonString(out, value.toUtf8()); };
    word(rawValue(options.maxDepth > 0 ? ScanDepth::recursive : options.depth));
    out += ", \"maxDepth\": ";
    if (options.maxDepth > 0)
        appendNumber(out, options.maxDepth);
    else
        out += "null";
    out += ", \"itemType\": ";
    word(rawValue(options.itemType));
    out += ", \"pathMode\": ";
    word(rawValue(options.pathMode));
    out += ", \"extensionMode\": ";
    word(rawValue(options.extensionMode));
    out += ", \"visibility\": ";
    word(rawValue(options.visibility));
    out += ", \"sort\": ";
    word(rawValue(options.sortOrder));
    out += ", \"lang\": ";
    word(rawValue(options.lang));
    out += ", \"exclusions\": [";
    for (qsizetype i = 0; i < options.exclusions.size(); ++i) {
        if (i > 0)
            out += ", ";
        word(options.exclusions[i]);
    }
    out += "], \"gitignore\": ";
    out += options.gitignore ? "true" : "false";
    out += ", \"search\": ";
    word(text::trimmed(options.search)); // what the search used
    out += '}';
    return out;
}

// One item as a JSON object on one line.
void appendJsonItem(QByteArray &out, const ScannedItem &item, const ScanTotals &totals, IsoDates &dates,
                    DirWalker::LinkReader &links)
{
    out += '{';
    appendJsonBytes(out, "name", item.nameBytes());
    out += ", ";
    appendJsonBytes(out, "path", item.relativePathBytes());
    out += ", \"type\": \"";
    out += typeWord(item);
    out += '"';
    if (item.kind() == ScannedItem::Kind::symlink) {
        const QByteArray target = linkTarget(item, links);
        if (target.isNull()) {
            out += ", \"target\": null";
        } else {
            out += ", ";
            appendJsonBytes(out, "target", target);
        }
    }
    if (!item.isDirectory()) {
        out += ", \"size\": ";
        appendNumber(out, item.size());
    }
    out += ", \"modified\": ";
    if (item.hasModificationDate()) {
        out += '"';
        out += dates.format(item.modificationTime().seconds);
        out += '"';
    } else {
        out += "null";
    }
    out += ", \"hidden\": ";
    out += item.isHidden() ? "true" : "false";
    if (item.isDirectory()) {
        if (const FolderTotals *folder = totals.of(item)) {
            out += ", \"totals\": ";
            appendTotals(out, *folder);
        }
    }
    out += '}';
}

bool writeJson(const Listing &listing, const Options &options, Out &out)
{
    QByteArray head = "{\n  ";
    appendJsonBytes(head, "folder", listing.folder);
    head += ",\n  \"options\": " + optionsObject(options);
    head += ",\n  \"totals\": ";
    appendTotals(head, listing.totals.grand());
    head += ",\n  \"count\": ";
    appendNumber(head, listing.listed.size());
    head += ",\n  \"items\": [";
    out << head;
    IsoDates dates;
    DirWalker::LinkReader links;
    QByteArray line;
    for (qsizetype i = 0; i < listing.listed.size() && !out.failed(); ++i) {
        line = i == 0 ? "\n    " : ",\n    ";
        appendJsonItem(line, listing.listed.at(i), listing.totals, dates, links);
        out << line;
    }
    out << (listing.listed.isEmpty() ? "]\n}\n" : "\n  ]\n}\n");
    return out.finish();
}

// ---- Markdown --------------------------------------------------------------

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

QByteArray markdownCell(QByteArrayView bytes, const Options &options)
{
    return markdownText(filtered(bytes, options));
}

QString lastComponent(const QByteArray &folder)
{
    const QByteArray trimmed = folder.size() > 1 && folder.endsWith('/') ? folder.chopped(1) : folder;
    const qsizetype slash = trimmed.lastIndexOf('/');
    const QByteArray name = slash < 0 || trimmed == "/" ? trimmed : trimmed.sliced(slash + 1);
    return text::fromUtf8(name);
}

bool writeMarkdown(const Listing &listing, const Options &options, Out &out)
{
    const i18n::Texts words = i18n::in(options.lang);
    qint64 folders = 0, files = 0, bytes = 0;
    for (const ScannedItem &item : listing.listed) {
        if (item.isDirectory()) {
            ++folders;
        } else {
            ++files;
            bytes += item.size();
        }
    }
    out << "# " << markdownCell(lastComponent(listing.folder).toUtf8(), options) << "\n\n";
    out << markdownCell(listing.folder, options) << " \xE2\x80\x94 "; // " — "
    out.text(countsText(folders, files, options.lang) + u", "_s + formatting::byteCount(bytes)) << "\n\n";

    if (options.markdownTree) {
        const ListingTree tree = ListingTree::build(listing.listed, listing.scanned, options.sortOrder);
        // The lines are drawn twice rather than held: first only to measure
        // them, then into the output. Held whole, a tree thousands of
        // folders deep would cost the square of its depth in memory.
        qsizetype longest = 0;
        qsizetype run = 0;
        const FileScanner::ByteSink measure = [&longest, &run](QByteArrayView piece) {
            for (const char c : piece) {
                run = c == '`' ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            return true;
        };
        Out measured(measure);
        writeTreeLines(tree, listing, options, measured);
        measured.finish();
        // Longer than any run of backticks inside, the folder's path and the
        // names alike, so that nothing drawn can close the block early.
        const QByteArray fence(std::max<qsizetype>(3, longest + 1), '`');
        out << fence << '\n';
        writeTreeLines(tree, listing, options, out);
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
    for (const ScannedItem &item : listing.listed) {
        if (out.failed())
            break;
        row = "| ";
        row += markdownCell(displayName(item, options.extensionMode), options);
        row += " | ";
        row += item.isDirectory() ? folderWord : fileWord;
        row += " | ";
        row += markdownCell(extension(item), options);
        row += " | ";
        if (!item.isDirectory()) {
            row += formatting::byteCountUtf8(item.size());
        } else if (const FolderTotals *totals = options.totals ? listing.totals.of(item) : nullptr) {
            row += markdownText(totalsText(*totals, options.lang).toUtf8());
        } else {
            row += missing;
        }
        row += " | ";
        row += item.hasModificationDate() ? formatting::shortDateTimeUtf8(item.modificationTime())
                                          : QByteArrayView(missing);
        row += " | ";
        row += markdownCell(item.relativePathBytes(), options);
        row += " |\n";
        out << row;
    }
    return out.finish();
}

} // namespace

QByteArray jsonStringForScript(QByteArrayView utf8)
{
    QByteArray out;
    out.reserve(utf8.size() + 2);
    appendJsonString(out, QUtf8StringView(utf8).isValidUtf8() ? utf8 : QByteArrayView(lossy(utf8)), true);
    return out;
}

QList<ListingFormat> allFormats()
{
    return {ListingFormat::txt, ListingFormat::csv, ListingFormat::tree,
            ListingFormat::json, ListingFormat::markdown, ListingFormat::html};
}

QString rawValue(ListingFormat format)
{
    switch (format) {
    case ListingFormat::txt: return u"txt"_s;
    case ListingFormat::csv: return u"csv"_s;
    case ListingFormat::tree: return u"tree"_s;
    case ListingFormat::json: return u"json"_s;
    case ListingFormat::markdown: return u"markdown"_s;
    case ListingFormat::html: return u"html"_s;
    }
    return {};
}

std::optional<ListingFormat> formatFromRaw(QStringView raw)
{
    for (ListingFormat format : allFormats()) {
        if (raw == rawValue(format))
            return format;
    }
    return std::nullopt;
}

QString fileExtension(ListingFormat format)
{
    switch (format) {
    case ListingFormat::txt: return u".txt"_s;
    case ListingFormat::csv: return u".csv"_s;
    case ListingFormat::tree: return u".txt"_s;
    case ListingFormat::json: return u".json"_s;
    case ListingFormat::markdown: return u".md"_s;
    case ListingFormat::html: return u".html"_s;
    }
    return {};
}

Options Options::of(const ListingOptions &listing, ScanDepth depth, AppLanguage lang)
{
    Options o;
    o.depth = depth;
    o.itemType = listing.itemType;
    o.pathMode = listing.pathMode;
    o.extensionMode = listing.extensionMode;
    o.visibility = listing.visibility;
    o.sortOrder = listing.sortOrder;
    o.lang = lang;
    o.exclusions = listing.patterns;
    o.gitignore = listing.gitignore;
    o.search = listing.query;
    return o;
}

QString countsText(qint64 folders, qint64 files, AppLanguage lang)
{
    return foldersText(folders, lang) + u", "_s + filesText(files, lang);
}

QString countedFiles(qint64 files, AppLanguage lang)
{
    return filesText(files, lang);
}

QString totalsText(const FolderTotals &totals, AppLanguage lang)
{
    return u'[' + filesText(totals.files, lang) + u", "_s + formatting::byteCount(totals.bytes) + u']';
}

bool writeHtml(const Listing &listing, const Options &options, const FileScanner::ByteSink &sink);

bool write(ListingFormat format, const Listing &listing, const Options &options,
           const FileScanner::ByteSink &sink)
{
    switch (format) {
    case ListingFormat::txt:
        return FileScanner::writePlainTextUtf8(listing.listed, options.pathMode, options.extensionMode, sink);
    case ListingFormat::csv:
        return FileScanner::writeCSVUtf8(listing.listed, options.pathMode, options.extensionMode, options.lang, sink);
    case ListingFormat::tree: {
        Out out(sink);
        return writeTree(listing, options, out);
    }
    case ListingFormat::json: {
        Out out(sink);
        return writeJson(listing, options, out);
    }
    case ListingFormat::markdown: {
        Out out(sink);
        return writeMarkdown(listing, options, out);
    }
    case ListingFormat::html:
        return writeHtml(listing, options, sink);
    }
    return false;
}

QByteArray generate(ListingFormat format, const Listing &listing, const Options &options)
{
    QByteArray all;
    write(format, listing, options, [&all](QByteArrayView piece) {
        all += piece;
        return true;
    });
    return all;
}

} // namespace formats

// JSON for scripts: the folder, the options the listing was made with, the
// totals, then one object per listed entry on a line of its own.

#include "FormatWriting.h"

#include "DirWalker.h"
#include "Text.h"

#include <cstdio>
#include <ctime>

namespace formats::detail {

// `"key": "text"`, and for bytes that are not valid UTF-8 also
// `"key_base64": "..."` holding them exactly.
void appendJsonBytes(QByteArray &out, const char *key, QByteArrayView bytes, bool forScript)
{
    // The key is written without escaping, so it must be plain text with no quote or backslash.
    out += '"';
    out += key;
    out += "\": ";
    const bool valid = QUtf8StringView(bytes).isValidUtf8();
    appendJsonString(out, valid ? bytes : QByteArrayView(lossy(bytes)), forScript);
    // Different bad bytes can decode to the same text, and the base64 keeps such names apart. The
    // bytes 61 FF give "a" with U+FFFD as the text and "Yf8=" here.
    if (!valid) {
        out += ", \"";
        out += key;
        out += "_base64\": \"";
        out += bytes.toByteArray().toBase64();
        out += '"';
    }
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

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(qint64 days, qint64 &year, unsigned &month, unsigned &day)
{
    // Moves day 0 to 1 March of year 0. With years that start in March, the leap day comes last
    // and the month arithmetic needs no leap year case.
    days += 719468;
    // An era is 400 years, or 146097 days. The subtraction makes the division round down for
    // negative days too, so the day of the era stays within 0 to 146096.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = unsigned(days - era * 146097);
    // Takes out the leap days before dividing by 365, which gives a year of the era from 0 to 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months counted from March as 0 to February as 11.
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next calendar year. For days = 0 the era is 4, the year
    // of the era 369, the day of the year 306 and mp 10, which gives 1 January 1970.
    year = qint64(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

} // namespace

// The C library's conversion is quick and reads the same zone as every
// other local time here; a stamp it cannot convert is written in UTC.
QByteArray isoLocalTime(qint64 seconds)
{
    qint64 year;
    unsigned month, day;
    int hour, minute, second;
    long offset = 0;
    const auto t = time_t(seconds);
    struct tm local{};
    // The cast back catches a time_t too narrow for the value, and localtime_r returns null when
    // the year does not fit. Both lead to the UTC branch, where the offset stays 0 and prints as
    // +00:00.
    if (qint64(t) == seconds && ::localtime_r(&t, &local)) {
        year = qint64(local.tm_year) + 1900;
        month = unsigned(local.tm_mon + 1);
        day = unsigned(local.tm_mday);
        hour = local.tm_hour;
        minute = local.tm_min;
        second = local.tm_sec;
        offset = local.tm_gmtoff;
    } else {
        // Rounds down, so that the time within the day is never negative: second -1 is day -1 with
        // 86399 seconds in it, 1969-12-31T23:59:59.
        const qint64 days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
        const qint64 inDay = seconds - days * 86400;
        civilFromDays(days, year, month, day);
        hour = int(inDay / 3600);
        minute = int(inDay / 60 % 60);
        second = int(inDay % 60);
    }
    char buffer[64];
    // The sign is printed on its own and the digits come from the magnitude: -12600 gives -03:30.
    const long absOffset = offset < 0 ? -offset : offset;
    const int n = std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02d:%02d:%02d%c%02ld:%02ld",
                                static_cast<long long>(year), month, day, hour, minute, second,
                                offset < 0 ? '-' : '+', absOffset / 3600, absOffset / 60 % 60);
    return QByteArray(buffer, n);
}

// What the link holds, read below the scanned folder without following
// links and at any depth.
QByteArray linkTarget(const ScannedItem &item, DirWalker::LinkReader &links)
{
    const QByteArray path = item.rawPath();
    const QByteArray relative = item.relativePathBytes();
    // When the relative path is not a proper tail of the full path, there is no folder to split
    // off. The link is then looked up from "/", with the leading slash taken away.
    if (relative.isEmpty() || relative.size() >= path.size() || !path.endsWith(relative))
        return links.target("/", QByteArrayView(path).sliced(path.startsWith('/') ? 1 : 0));
    // With "/srv/music/a/b" and "a/b", the first argument is "/srv/music/". Both arguments are
    // views, so the two local arrays must live through the call.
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

QByteArray optionsObject(const ListingSnapshot &listing)
{
    const Scan &scan = listing.scan();
    const ListingOptions &options = listing.options();
    QByteArray out = "{\"depth\": ";
    // Patterns and the search text can hold any character, so every word goes through the JSON
    // escaping.
    auto word = [&out](const QString &value) { appendJsonString(out, value.toUtf8()); };
    // A depth limit above 0 is reported as recursive, whatever scan.depth() says, and the limit
    // itself follows as maxDepth, or null without one.
    word(rawValue(scan.maxDepth() > 0 ? ScanDepth::recursive : scan.depth()));
    out += ", \"maxDepth\": ";
    if (scan.maxDepth() > 0)
        appendNumber(out, scan.maxDepth());
    else
        out += "null";
    out += ", \"itemType\": ";
    word(rawValue(options.itemType));
    out += ", \"pathMode\": ";
    // The relative paths flag takes precedence over the path mode, which is then not reported.
    word(options.relativePaths ? QStringLiteral("relativePath") : rawValue(options.pathMode));
    out += ", \"extensionMode\": ";
    word(rawValue(options.extensionMode));
    out += ", \"visibility\": ";
    word(rawValue(options.visibility));
    out += ", \"sort\": ";
    word(rawValue(options.sortOrder));
    out += ", \"lang\": ";
    word(rawValue(options.language));
    out += ", \"exclusions\": [";
    for (qsizetype i = 0; i < options.patterns.size(); ++i) {
        if (i > 0)
            out += ", ";
        word(options.patterns[i]);
    }
    // The decisions the listing applied: asked for, and made by the scan.
    out += "], \"gitignore\": ";
    out += options.gitignore && scan.hasIgnoreDecisions() ? "true" : "false";
    out += ", \"search\": ";
    word(text::trimmed(options.query)); // what the search used
    out += '}';
    return out;
}

namespace {

// One item as a JSON object on one line.
void appendJsonItem(QByteArray &out, const ScannedItem &item, const ScanTotals &totals, DirWalker::LinkReader &links)
{
    out += '{';
    // The whole name, extension included, whatever extension mode the options name.
    appendJsonBytes(out, "name", item.nameBytes());
    out += ", ";
    appendJsonBytes(out, "path", item.relativePathBytes());
    out += ", \"type\": \"";
    out += typeWord(item);
    out += '"';
    if (item.kind() == ScannedItem::Kind::symlink) {
        const QByteArray target = linkTarget(item, links);
        // Null means the link could not be read. An empty but non-null target is still written as
        // a string.
        if (target.isNull()) {
            out += ", \"target\": null";
        } else {
            out += ", ";
            appendJsonBytes(out, "target", target);
        }
    }
    // A folder has no size of its own here. Its figures come last, as totals.
    if (!item.isDirectory()) {
        out += ", \"size\": ";
        appendNumber(out, item.size());
    }
    out += ", \"modified\": ";
    if (item.hasModificationDate()) {
        out += '"';
        out += isoLocalTime(item.modificationTime().seconds);
        out += '"';
    } else {
        out += "null";
    }
    out += ", \"hidden\": ";
    out += item.isHidden() ? "true" : "false";
    if (item.isDirectory()) {
        // Without totals for the folder, the key is left out, not written as null.
        if (const FolderTotals *folder = totals.of(item)) {
            out += ", \"totals\": ";
            appendTotals(out, *folder);
        }
    }
    out += '}';
}

} // namespace

bool writeJson(const ListingSnapshot &listing, const ByteSink &sink)
{
    Out out(sink);
    const ListingView &listed = listing.view();
    const ScanTotals &totals = listing.totals();
    // Built in a byte array because the helpers append to one and not to Out.
    QByteArray head = "{\n  ";
    appendJsonBytes(head, "folder", listing.scan().folder());
    head += ",\n  \"options\": " + optionsObject(listing);
    head += ",\n  \"totals\": ";
    appendTotals(head, totals.grand());
    head += ",\n  \"count\": ";
    appendNumber(head, listed.size());
    head += ",\n  \"items\": [";
    out << head;
    // One reader serves all the links of the listing.
    DirWalker::LinkReader links;
    QByteArray line;
    for (qsizetype i = 0; i < listed.size() && !out.failed(); ++i) {
        // The assignment clears the previous entry. The comma goes before every entry but the
        // first, so none is left trailing after the last.
        line = i == 0 ? "\n    " : ",\n    ";
        appendJsonItem(line, listed.at(i), totals, links);
        out << line;
    }
    // An empty listing closes the bracket on the same line, as "items": [].
    out << (listed.isEmpty() ? "]\n}\n" : "\n  ]\n}\n");
    // Hands over what is still buffered. A listing smaller than one piece reaches the sink only
    // through this call.
    return out.finish();
}


} // namespace formats::detail

// The differences of a comparison as quarvo-list --compare writes them and
// the window exports them: one line each with a summary, a CSV table with
// the old and the new size and time, or JSON with one object each.

#include "Comparison.h"

#include "FormatWriting.h"
#include "Formatting.h"
#include "Translations.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace comparison {

namespace {

using formats::detail::Out;

// Looks the text up in the "Comparison" context. The literals passed here are wrapped in
// QT_TRANSLATE_NOOP with that same context so Qt's extraction tool finds them; the two context
// names have to stay equal, or the lookup misses and the source text is shown.
QString say(AppLanguage lang, const char *source)
{
    return i18n::in(lang).translate("Comparison", source);
}

// Needs d.now >= 0, since it indexes the current scan's records directly. Callers either test the
// index, as subjectOf does, or rely on the status: a changed or moved difference is taken to have
// both sides.
const ScannedItem &nowOf(const Result &result, const Difference &d)
{
    return result.current().scan().records()[d.now];
}

// The counterpart for the baseline, with the same rule: d.then has to be a real index, so an added
// entry must not get here.
const ScannedItem &thenOf(const Result &result, const Difference &d)
{
    return result.baseline().scan().records()[d.then];
}

// The entry a difference is about: the new one where there is one.
const ScannedItem &subjectOf(const Result &result, const Difference &d)
{
    // An added, changed or moved entry is therefore described by its new record, and a removed
    // one, which has no new record, by its old one.
    return d.now >= 0 ? nowOf(result, d) : thenOf(result, d);
}

// A plain file leaves the switch by its break and gets the word after it. There is no default
// case, so a compiler can warn when a new Kind is added without a word here.
QString typeName(const ScannedItem &item, AppLanguage lang)
{
    switch (item.kind()) {
    case ScannedItem::Kind::folder: return say(lang, QT_TRANSLATE_NOOP("Comparison", "folder"));
    case ScannedItem::Kind::symlink: return say(lang, QT_TRANSLATE_NOOP("Comparison", "link"));
    case ScannedItem::Kind::other: return say(lang, QT_TRANSLATE_NOOP("Comparison", "other"));
    case ScannedItem::Kind::file: break;
    }
    return say(lang, QT_TRANSLATE_NOOP("Comparison", "file"));
}

// An entry without a modification date gets the missing mark rather than an empty text, so
// "modified … → …" still has something on both sides of its arrow.
QByteArray dateText(const ScannedItem &item)
{
    return item.hasModificationDate() ? formatting::shortDateTimeUtf8(item.modificationTime()).toByteArray()
                                      : formatting::missingMark().toUtf8();
}

// "(2 folders, 14 files, 3.2 MB)" of what a whole folder takes in.
QString contentsText(const FolderTotals &beneath, AppLanguage lang)
{
    // An empty folder gives an empty text, which lineOf takes as the sign to leave the parentheses
    // out as well; they are added there, not here.
    if (beneath.files == 0 && beneath.folders == 0)
        return {};
    QStringList parts;
    // Folders are named only when there are some, while files and bytes always follow: 2 folders
    // without a file still list a file count of 0 and the byte sum.
    if (beneath.folders > 0)
        parts << formats::detail::foldersText(beneath.folders, lang);
    parts << formats::detail::filesText(beneath.files, lang) << formatting::byteCount(beneath.bytes);
    return parts.join(u", "_s);
}

// Tests each bit on its own, so several words can come back, in the fixed order type, size,
// modified, target. A mask of 0 gives an empty list, and so an empty Changes column in the CSV.
QStringList changeWords(std::uint8_t changes, AppLanguage lang)
{
    QStringList words;
    if (changes & typeChanged)
        words << say(lang, QT_TRANSLATE_NOOP("Comparison", "type"));
    if (changes & sizeChanged)
        words << say(lang, QT_TRANSLATE_NOOP("Comparison", "size"));
    if (changes & timeChanged)
        words << say(lang, QT_TRANSLATE_NOOP("Comparison", "modified"));
    if (changes & targetChanged)
        words << say(lang, QT_TRANSLATE_NOOP("Comparison", "target"));
    return words;
}

// The slash is added after the name filter has run and depends on the record itself, so a moved
// folder carries it on both sides of the arrow.
void appendPath(QByteArray &line, const ScannedItem &item, const formats::NameFilter &names)
{
    formats::detail::appendLineText(line, pathOf(item), names);
    if (item.isDirectory())
        line += '/';
}

// "size 1.2 MB → 1.4 MB; modified … → …" of a changed entry.
QByteArray changeDetails(const Result &result, const Difference &d, AppLanguage lang,
                         const formats::NameFilter &names)
{
    // Both records are fetched before any bit is tested, so this may only be called for a
    // difference that has an old and a new side; lineOf and describe call it for Status::changed
    // alone.
    const ScannedItem &now = nowOf(result, d);
    const ScannedItem &then = thenOf(result, d);
    const QByteArray arrow = " \xE2\x86\x92 ";
    QList<QByteArray> parts;
    if (d.changes & typeChanged)
        parts << say(lang, QT_TRANSLATE_NOOP("Comparison", "type")).toUtf8() + ' ' + typeName(then, lang).toUtf8()
                     + arrow + typeName(now, lang).toUtf8();
    // Each changed property adds one finished part, and the parts are joined with "; " at the end.
    // A mask with size and time set gives "size A → B; modified C → D".
    if (d.changes & sizeChanged)
        parts << say(lang, QT_TRANSLATE_NOOP("Comparison", "size")).toUtf8() + ' '
                     + formatting::byteCount(then.size()).toUtf8() + arrow + formatting::byteCount(now.size()).toUtf8();
    if (d.changes & timeChanged) {
        // Two times that differ only in their seconds, say 10:42:05 and 10:42:50, can both read
        // 10:42 in the short form. Showing the same text twice would hide the change, so both
        // sides then switch to the longer ISO form.
        QByteArray before = dateText(then);
        QByteArray after = dateText(now);
        // The short form may stop at the minute: the seconds then tell.
        if (before == after && then.hasModificationDate() && now.hasModificationDate()) {
            before = formats::detail::isoLocalTime(then.modificationTime().seconds);
            after = formats::detail::isoLocalTime(now.modificationTime().seconds);
        }
        parts << say(lang, QT_TRANSLATE_NOOP("Comparison", "modified")).toUtf8() + ' ' + before + arrow + after;
    }
    if (d.changes & targetChanged) {
        QByteArray part = say(lang, QT_TRANSLATE_NOOP("Comparison", "target")).toUtf8() + ' ';
        const QByteArray before = result.baseline().targetOf(d.then);
        const QByteArray after = result.targetNow(d);
        // A null target means there is none to show, for instance when one side is not a link, and
        // gets the missing mark. The test is isNull and not isEmpty, so a target that is present
        // but empty is still written as text.
        if (before.isNull())
            part += formatting::missingMark().toUtf8();
        else
            formats::detail::appendLineText(part, before, names);
        part += arrow;
        if (after.isNull())
            part += formatting::missingMark().toUtf8();
        else
            formats::detail::appendLineText(part, after, names);
        parts << part;
    }
    QByteArray joined;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            joined += "; ";
        joined += parts[i];
    }
    return joined;
}

// One difference's line: "+ path", "- path  (what it held)", "~ path  (what
// changed)", "> old → new".
QByteArray lineOf(const Result &result, const Difference &d, AppLanguage lang, const formats::NameFilter &names)
{
    QByteArray line;
    switch (d.status) {
    case Status::added:
    case Status::removed: {
        line += d.status == Status::added ? "+ " : "- ";
        appendPath(line, subjectOf(result, d), names);
        // Only a difference standing for a whole folder has totals to show. Everything else, and a
        // whole folder that was empty, ends after its path.
        const QString contents = d.wholeFolder ? contentsText(d.beneath, lang) : QString();
        if (!contents.isEmpty())
            line += "  (" + contents.toUtf8() + ')';
        break;
    }
    case Status::changed:
        line += "~ ";
        appendPath(line, nowOf(result, d), names);
        line += "  (" + changeDetails(result, d, lang, names) + ')';
        break;
    case Status::moved:
        line += "> ";
        appendPath(line, thenOf(result, d), names);
        line += " \xE2\x86\x92 ";
        appendPath(line, nowOf(result, d), names);
        break;
    case Status::unchanged:
        break;
    }
    return line;
}

// Uses the same numbering as textLine. With 3 differences there are 5 lines: 0 to 2 are the
// differences, 3 matches neither branch and stays blank, and 4 is the summary. The newline goes
// before every line but the first, so none follows the summary.
bool writeText(const Result &result, AppLanguage lang, const formats::ByteSink &sink, const formats::NameFilter &names)
{
    Out out(sink);
    const qsizetype lines = textLineCount(result);
    for (qsizetype i = 0; i < lines && !out.failed(); ++i) {
        if (i > 0)
            out << '\n';
        const qsizetype differences = qsizetype(result.differences().size());
        if (i < differences)
            out << lineOf(result, result.differences()[std::size_t(i)], lang, names);
        else if (i == lines - 1)
            out.text(summary(result.counts(), lang));
    }
    return out.finish();
}

// ---- CSV ----

void appendQuoted(QByteArray &out, QByteArrayView field)
{
    // Every field is quoted, so commas and line breaks in names need no special care. A quote
    // inside is doubled: a"b becomes "a""b".
    out += '"';
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// These words are translated for people reading the table; statusKey holds the fixed ones for
// JSON.
QByteArray statusWord(Status status, AppLanguage lang)
{
    switch (status) {
    case Status::added: return say(lang, QT_TRANSLATE_NOOP("Comparison", "Added")).toUtf8();
    case Status::removed: return say(lang, QT_TRANSLATE_NOOP("Comparison", "Removed")).toUtf8();
    case Status::changed: return say(lang, QT_TRANSLATE_NOOP("Comparison", "Changed")).toUtf8();
    case Status::moved: return say(lang, QT_TRANSLATE_NOOP("Comparison", "Moved")).toUtf8();
    case Status::unchanged: break;
    }
    return {};
}

QByteArray digits(qint64 n)
{
    QByteArray out;
    formats::detail::appendNumber(out, n);
    return out;
}

bool writeCsv(const Result &result, AppLanguage lang, const formats::ByteSink &sink, const formats::NameFilter &names)
{
    Out out(sink);
    const i18n::Texts words = i18n::in(lang);
    // The order of these 11 headers is the order of the fields filled by index below. A column
    // added or moved here needs the same change in the row code and in the size of its list.
    const QStringList headers{
        say(lang, QT_TRANSLATE_NOOP("Comparison", "Status")),
        say(lang, QT_TRANSLATE_NOOP("Comparison", "Path")),
        say(lang, QT_TRANSLATE_NOOP("Comparison", "Old Path")),
        words.translate("Csv", "Type"),
        say(lang, QT_TRANSLATE_NOOP("Comparison", "Changes")),
        say(lang, QT_TRANSLATE_NOOP("Comparison", "Old Size (bytes)")),
        say(lang, QT_TRANSLATE_NOOP("Comparison", "New Size (bytes)")),
        say(lang, QT_TRANSLATE_NOOP("Comparison", "Old Modified")),
        say(lang, QT_TRANSLATE_NOOP("Comparison", "New Modified")),
        say(lang, QT_TRANSLATE_NOOP("Comparison", "Files Inside")),
        say(lang, QT_TRANSLATE_NOOP("Comparison", "Folders Inside")),
    };
    const QByteArray fileWord = words.translate("Csv", "File").toUtf8();
    const QByteArray folderWord = words.translate("Csv", "Folder").toUtf8();
    // The UTF-8 byte order mark has to be the first bytes written, before the opening quote of the
    // first header; spreadsheet programs use it to recognise the encoding.
    QByteArray line = "\xEF\xBB\xBF";
    for (qsizetype i = 0; i < headers.size(); ++i) {
        if (i > 0)
            line += ',';
        appendQuoted(line, headers[i].toUtf8());
    }
    out << line;
    // A folder's own size is left blank instead of being written as 0; folder sums come from
    // d.beneath further down. A missing date likewise gives an empty field, not the mark used in
    // the text form.
    auto size = [](const ScannedItem &item) { return item.isDirectory() ? QByteArray() : digits(item.size()); };
    auto time = [](const ScannedItem &item) {
        return item.hasModificationDate() ? formats::detail::isoLocalTime(item.modificationTime().seconds)
                                          : QByteArray();
    };
    for (const Difference &d : result.differences()) {
        if (out.failed())
            break;
        const ScannedItem &subject = subjectOf(result, d);
        // Null pointers stand for the missing side, so an added entry leaves its old columns empty
        // and a removed one its new columns. The moved case below dereferences then without a test
        // and relies on a move having an old record.
        const ScannedItem *now = d.now >= 0 ? &nowOf(result, d) : nullptr;
        const ScannedItem *then = d.then >= 0 ? &thenOf(result, d) : nullptr;
        // All fields start empty, so a column that does not apply to a row is still written, as
        // "", and the columns stay aligned.
        QList<QByteArray> fields(11);
        fields[0] = statusWord(d.status, lang);
        fields[1] = formats::detail::filtered(pathOf(subject), names);
        if (d.status == Status::moved)
            fields[2] = formats::detail::filtered(pathOf(*then), names);
        // The table knows two types only: links and other special entries are also given the word
        // for a file.
        fields[3] = subject.isDirectory() ? folderWord : fileWord;
        fields[4] = changeWords(d.changes, lang).join(u"; "_s).toUtf8();
        // For a whole folder the size column holds the bytes of everything in it: under New Size
        // when it was added, under Old Size when it was removed. The two count columns are filled
        // in this case only.
        if (d.wholeFolder) {
            (d.status == Status::added ? fields[6] : fields[5]) = digits(d.beneath.bytes);
            fields[9] = digits(d.beneath.files);
            fields[10] = digits(d.beneath.folders);
        } else {
            if (then)
                fields[5] = size(*then);
            if (now)
                fields[6] = size(*now);
        }
        if (then)
            fields[7] = time(*then);
        if (now)
            fields[8] = time(*now);
        // Each row begins with the line break that ends the row before it, so the last row has
        // none after it. The assignment also clears the previous row.
        line = "\r\n";
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                line += ',';
            appendQuoted(line, fields[i]);
        }
        out << line;
    }
    return out.finish();
}

// ---- JSON ----

void appendState(QByteArray &out, const ScannedItem &item, const QByteArray *target)
{
    out += "{\"type\": \"";
    out += formats::detail::typeWord(item);
    out += '"';
    if (!item.isDirectory()) {
        out += ", \"size\": ";
        formats::detail::appendNumber(out, item.size());
    }
    out += ", \"modified\": ";
    if (item.hasModificationDate())
        out += '"' + formats::detail::isoLocalTime(item.modificationTime().seconds) + '"';
    else
        out += "null";
    if (target) {
        out += ", ";
        if (target->isNull())
            out += "\"target\": null";
        else
            formats::detail::appendJsonBytes(out, "target", *target);
    }
    out += '}';
}

// Fixed English keys, so that programs reading the JSON get the same words in every language.
const char *statusKey(Status status)
{
    switch (status) {
    case Status::added: return "added";
    case Status::removed: return "removed";
    case Status::changed: return "changed";
    case Status::moved: return "moved";
    case Status::unchanged: break;
    }
    return "unchanged";
}

// Takes neither a language nor a name filter: keys are fixed and paths go through the JSON helper
// as they are.
bool writeJson(const Result &result, const formats::ByteSink &sink)
{
    Out out(sink);
    const Counts &counts = result.counts();
    QByteArray head = "{\n  ";
    formats::detail::appendJsonBytes(head, "folder", result.current().scan().folder());
    head += ",\n  ";
    formats::detail::appendJsonBytes(head, "baseline", result.baseline().folder());
    head += ",\n  \"options\": " + formats::detail::optionsObject(result.current());
    head += ",\n  \"totals\": {\"added\": ";
    formats::detail::appendNumber(head, counts.added);
    head += ", \"removed\": ";
    formats::detail::appendNumber(head, counts.removed);
    head += ", \"changed\": ";
    formats::detail::appendNumber(head, counts.changed);
    head += ", \"moved\": ";
    formats::detail::appendNumber(head, counts.moved);
    head += "},\n  \"count\": ";
    formats::detail::appendNumber(head, counts.total());
    head += ",\n  \"differences\": [";
    out << head;
    QByteArray line;
    bool first = true;
    for (const Difference &d : result.differences()) {
        if (out.failed())
            break;
        // The comma belongs to the start of the following object, which avoids a trailing one
        // after the last. The flag also picks the ending: with no differences the array closes at
        // once as [].
        line = first ? "\n    {\"status\": \"" : ",\n    {\"status\": \"";
        first = false;
        line += statusKey(d.status);
        line += "\", ";
        const ScannedItem &subject = subjectOf(result, d);
        formats::detail::appendJsonBytes(line, "path", pathOf(subject));
        if (d.status == Status::moved) {
            line += ", ";
            formats::detail::appendJsonBytes(line, "from", pathOf(thenOf(result, d)));
        }
        if (d.status == Status::changed) {
            line += ", \"changes\": [";
            const char *keys[] = {"type", "size", "modified", "target"};
            // Runs parallel to keys: the bit at an index decides whether the key at that index is
            // written, so both arrays must keep one order and one length, which is also the bound
            // of the loop.
            const std::uint8_t bits[] = {typeChanged, sizeChanged, timeChanged, targetChanged};
            bool firstKey = true;
            for (int i = 0; i < 4; ++i) {
                if (d.changes & bits[i]) {
                    line += firstKey ? "\"" : ", \"";
                    line += keys[i];
                    line += '"';
                    firstKey = false;
                }
            }
            // Targets are looked up only when they changed. The arrays are held in locals because
            // appendState receives their addresses, and a null pointer keeps the target key out of
            // both objects.
            const bool link = d.changes & targetChanged;
            const QByteArray before = link ? result.baseline().targetOf(d.then) : QByteArray();
            const QByteArray after = link ? result.targetNow(d) : QByteArray();
            line += "], \"old\": ";
            appendState(line, thenOf(result, d), link ? &before : nullptr);
            line += ", \"new\": ";
            appendState(line, nowOf(result, d), link ? &after : nullptr);
        } else {
            // The type, size and time as one object's keys.
            QByteArray state;
            appendState(state, subject, nullptr);
            // Drops the first and last byte, the braces, so the keys join the difference's own
            // object: {"a": 1} has 8 bytes, and the 6 from index 1 are "a": 1.
            line += ", " + state.sliced(1, state.size() - 2);
        }
        if (d.wholeFolder) {
            line += ", \"contents\": ";
            formats::detail::appendTotals(line, d.beneath);
        }
        line += '}';
        out << line;
    }
    out << (first ? "]\n}\n" : "\n  ]\n}\n");
    return out.finish();
}

} // namespace

// Has to name the same formats as the switch in write, which returns false for the others without
// sending anything to the sink.
bool writes(ExportFormat format)
{
    return format == ExportFormat::txt || format == ExportFormat::csv || format == ExportFormat::json;
}

bool write(ExportFormat format, const Result &result, AppLanguage lang, const formats::ByteSink &sink,
           const formats::NameFilter &names)
{
    switch (format) {
    case ExportFormat::txt: return writeText(result, lang, sink, names);
    case ExportFormat::csv: return writeCsv(result, lang, sink, names);
    case ExportFormat::json: return writeJson(result, sink);
    case ExportFormat::tree:
    case ExportFormat::markdown:
    case ExportFormat::html: break;
    }
    return false;
}

QByteArray bytes(ExportFormat format, const Result &result, AppLanguage lang)
{
    // The sink appends each piece and always returns true. The outcome of write is not passed on,
    // so a format that is not written here simply gives an empty array.
    QByteArray all;
    write(format, result, lang, [&all](QByteArrayView piece) {
        all += piece;
        return true;
    });
    return all;
}

qsizetype textLineCount(const Result &result)
{
    // An empty result has the summary line alone. Otherwise a blank line and the summary follow
    // the differences, hence the 2. writeText and textLine both find the summary as the last line
    // of this count.
    return result.isEmpty() ? 1 : qsizetype(result.differences().size()) + 2;
}

QString textLine(const Result &result, qsizetype line, AppLanguage lang)
{
    const qsizetype differences = qsizetype(result.differences().size());
    if (line >= 0 && line < differences)
        return QString::fromUtf8(lineOf(result, result.differences()[std::size_t(line)], lang, {}));
    if (line == textLineCount(result) - 1)
        return summary(result.counts(), lang);
    return {};
}

// Gives the detail without the path: what changed, where it came from, or what a whole folder
// held. An added or removed single entry has nothing further to tell and gives an empty text.
QString describe(const Result &result, const Difference &difference, AppLanguage lang)
{
    switch (difference.status) {
    case Status::changed:
        return QString::fromUtf8(changeDetails(result, difference, lang, {}));
    case Status::moved:
        return say(lang, QT_TRANSLATE_NOOP("Comparison", "moved from %1"))
            .arg(QString::fromUtf8(formats::detail::lossy(pathOf(thenOf(result, difference)))));
    case Status::added:
    case Status::removed:
        return difference.wholeFolder ? contentsText(difference.beneath, lang) : QString();
    case Status::unchanged:
        break;
    }
    return {};
}

QString summary(const Counts &counts, AppLanguage lang)
{
    if (counts.total() == 0)
        return say(lang, QT_TRANSLATE_NOOP("Comparison", "No differences"));
    // Each arg call replaces the lowest numbered marker left, so the calls have to follow the
    // order of the numbers; a translation may still place the markers in another order.
    return say(lang, QT_TRANSLATE_NOOP("Comparison", "%1 added, %2 removed, %3 changed, %4 moved"))
        .arg(counts.added)
        .arg(counts.removed)
        .arg(counts.changed)
        .arg(counts.moved);
}

} // namespace comparison

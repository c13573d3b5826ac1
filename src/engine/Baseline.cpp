/*
 * Reads a saved JSON listing into the same records, folder table and scan that a walk gives, and
 * finds folders and entries in them by name. A BaselineReader goes forward through the bytes once:
 * Input hands them over a piece at a time, the JSON functions check them, and readMembers and
 * readItem turn them into options and records. Reading pauses in front of the items, so the head
 * can be had alone, and readAll goes on from there. The first failure is kept as a
 * BaselineProblem, which message() puts into words; the indexes filled while reading serve the
 * lookups afterwards.
 */
#include "Baseline.h"

#include "Messages.h"
#include "Prefetch.h"
#include "Text.h"
#include "Translations.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// ---- lookups ----------------------------------------------------------------

namespace {

// The folder table is reached through a record, so a scan without records has none, and the
// lookups answer "not found" instead of calling first() on an empty list.
const ItemTable *tableOf(const Scan &scan)
{
    return scan.isEmpty() ? nullptr : scan.records().first().table();
}

} // namespace

// Goes down one component at a time, so `name` may be a single name or a path: for "a/bc" it finds
// "a" below `folder`, then "bc" below that. A component that is not found leaves noFolder, which
// ends the loop.
std::uint32_t Baseline::childFolder(std::uint32_t folder, QByteArrayView name) const
{
    const ItemTable *table = tableOf(*m_scan);
    if (!table || folder == noFolder)
        return noFolder;
    qsizetype start = 0;
    while (start <= name.size() && folder != noFolder) {
        qsizetype end = name.indexOf('/', start);
        if (end < 0)
            end = name.size();
        const QByteArrayView part = name.sliced(start, end - start);
        // A hash only points to candidates; different folders may share one, so parent and name
        // are compared before an id is accepted.
        folder = m_folderIndex.find(ChildIndex::hashOf(folder, part), [&](std::uint32_t id) {
            return table->parentOf(id) == folder && table->folderName(id) == part;
        });
        start = end + 1;
    }
    return folder;
}

// The ids in m_recordIndex are positions in records(), because the reader appends one hash with
// each record, in the same order. -1 stands for an unknown folder, an empty listing and a name
// that is not there.
qsizetype Baseline::recordAt(std::uint32_t folder, QByteArrayView name) const
{
    if (folder == noFolder || m_scan->isEmpty())
        return -1;
    const ScannedItem *records = m_scan->records().constData();
    const std::uint32_t found = m_recordIndex.find(ChildIndex::hashOf(folder, name), [&](std::uint32_t id) {
        return records[id].folder() == folder && records[id].nameBytes() == name;
    });
    return found == ChildIndex::none ? -1 : qsizetype(found);
}

qsizetype Baseline::recordAtPath(QByteArrayView relativePath) const
{
    // Without a slash lastIndexOf gives -1, so the entry is looked up in the root and sliced(0) is
    // the whole path. For "a/b/c" the folder is "a/b" and the name "c".
    const qsizetype slash = relativePath.lastIndexOf('/');
    const std::uint32_t folder =
        slash < 0 ? ScannedItem::TableBuilder::root
                  : childFolder(ScannedItem::TableBuilder::root, relativePath.first(slash));
    return recordAt(folder, relativePath.sliced(slash + 1));
}

// Folder ids belong to one table, so those of `table` cannot be used here directly: its folders
// are matched by name, starting from the root. childFolder gives noFolder for a noFolder parent,
// so a branch that is missing here stays missing all the way down.
std::vector<std::uint32_t> Baseline::foldersOf(const ItemTable &table) const
{
    return mapFolders(table, ScannedItem::TableBuilder::root,
                      [this](std::uint32_t parent, QByteArrayView name) { return childFolder(parent, name); });
}

// ---- messages ---------------------------------------------------------------

QString BaselineProblem::message(AppLanguage lang, const QString &fileName) const
{
    const i18n::Texts words = i18n::in(lang);
    // QT_TRANSLATE_NOOP only marks a literal for the translation tools; the lookup happens here,
    // at run time, in the language of `lang`.
    auto say = [&words](const char *source) { return words.translate("Baseline", source); };
    // A value from the file as a message may show it: short, and with its
    // control characters as pictures, so that no file can write to the
    // terminal through the message.
    QString shown = text::fromUtf8(value.first(std::min<qsizetype>(value.size(), 200)));
    // There are two limits: the bytes are cut before decoding, since a text may be megabytes long,
    // and the characters after it. 79 and the ellipsis make 80.
    if (shown.size() > 80)
        shown = shown.first(79) + QChar(0x2026);
    // U+2400 plus the code is the picture of a C0 control: ESC, 0x1B, becomes U+241B. DEL and the
    // C1 controls become U+FFFD.
    for (QChar &c : shown) {
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
            c = QChar(0xFFFD);
    }
    QString what;
    switch (detail) {
    case Detail::none: break;
    case Detail::syntax: what = say(QT_TRANSLATE_NOOP("Baseline", "this is not JSON")); break;
    case Detail::missingKey:
        what = say(QT_TRANSLATE_NOOP("Baseline", "\"%1\" is missing")).arg(shown);
        break;
    case Detail::badPath:
        what = say(QT_TRANSLATE_NOOP("Baseline", "\"%1\" is not a path below the folder")).arg(shown);
        break;
    case Detail::badType: what = say(QT_TRANSLATE_NOOP("Baseline", "\"%1\" is not a type")).arg(shown); break;
    case Detail::badDate:
        what = say(QT_TRANSLATE_NOOP("Baseline", "\"%1\" is not a modification time")).arg(shown);
        break;
    case Detail::badNumber: what = say(QT_TRANSLATE_NOOP("Baseline", "a number that is not a whole number")); break;
    case Detail::badOption:
        what = say(QT_TRANSLATE_NOOP("Baseline", "\"%1\" is not a value of that option")).arg(shown);
        break;
    case Detail::duplicate:
        what = say(QT_TRANSLATE_NOOP("Baseline", "the path \"%1\" is listed twice")).arg(shown);
        break;
    case Detail::countDiffers:
        what = say(QT_TRANSLATE_NOOP("Baseline", "it says it holds %1 items but holds %2")).arg(expected).arg(found);
        break;
    case Detail::longText: what = say(QT_TRANSLATE_NOOP("Baseline", "a text is longer than 64 MiB")); break;
    case Detail::longName: what = say(QT_TRANSLATE_NOOP("Baseline", "a name is longer than 64 KiB")); break;
    case Detail::tooDeep: what = say(QT_TRANSLATE_NOOP("Baseline", "it is nested more than 64 levels deep")); break;
    case Detail::tooMany: what = say(QT_TRANSLATE_NOOP("Baseline", "it holds more items than can be compared")); break;
    }
    switch (kind) {
    case Kind::unreadable:
        return say(QT_TRANSLATE_NOOP("Baseline", "Cannot read the saved listing %1: %2"))
            .arg(fileName, messages::readFailureReason(lang, error));
    case Kind::notAListing:
        return say(QT_TRANSLATE_NOOP("Baseline", "%1 is not a listing saved by Quarvo as JSON")).arg(fileName);
    case Kind::damaged:
        if (line == 0)
            return say(QT_TRANSLATE_NOOP("Baseline", "The saved listing %1 is damaged: %2")).arg(fileName, what);
        return say(QT_TRANSLATE_NOOP("Baseline", "The saved listing %1 is damaged at line %2: %3"))
            .arg(fileName)
            .arg(line)
            .arg(what);
    case Kind::truncated:
        return say(QT_TRANSLATE_NOOP("Baseline", "The saved listing %1 is cut off at line %2: it ends before its last item"))
            .arg(fileName)
            .arg(line);
    case Kind::tooLarge:
        return say(QT_TRANSLATE_NOOP("Baseline", "The saved listing %1 is too large to compare: %2")).arg(fileName, what);
    case Kind::stopped:
        return say(QT_TRANSLATE_NOOP("Baseline", "Reading the saved listing %1 was stopped")).arg(fileName);
    }
    return {};
}

// ---- reading ----------------------------------------------------------------

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
qint64 daysFromCivil(qint64 year, unsigned month, unsigned day)
{
    // Years are counted from March, which puts the leap day at the end. 1970-01-01 then has month
    // index 10 in 1969: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 gives
    // day 0.
    year -= month <= 2 ? 1 : 0;
    // Division rounds towards zero, so negative years are moved down by 399 first: year -1 gives
    // era -1 and yoe 399, which keeps yoe within 0 to 399.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const auto yoe = unsigned(year - era * 400);
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 31 for April,
    // 61 for May.
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

// Reads exactly `count` digits from `at`, which the caller moves on itself. On false `value` may
// hold part of the number, so it is not to be used.
bool digits(QByteArrayView text, qsizetype at, qsizetype count, qint64 &value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

} // namespace

// The form is an optional sign, then year-MM-DDTHH:MM:SS, then Z, +HH:MM or -HH:MM, and nothing
// else; a time without a zone or with a fraction of a second gives nullopt.
std::optional<qint64> BaselineReader::secondsOf(QByteArrayView text)
{
    qsizetype at = 0;
    const bool negative = text.startsWith('-');
    if (negative || text.startsWith('+'))
        at = 1;
    qsizetype yearEnd = at;
    while (yearEnd < text.size() && text[yearEnd] >= '0' && text[yearEnd] <= '9')
        ++yearEnd;
    if (yearEnd - at < 4 || yearEnd - at > 12)
        return std::nullopt;
    qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    digits(text, at, yearEnd - at, year);
    if (negative)
        year = -year;
    at = yearEnd;
    auto expect = [&](char c) {
        if (at >= text.size() || text[at] != c)
            return false;
        ++at;
        return true;
    };
    // digits() leaves `at` where it is and expect() moves it by one, so a two-digit field is
    // followed by at += 2. The || operators run from left to right and stop at the first mismatch,
    // so a step finds `at` where the one before left it.
    if (!expect('-') || !digits(text, at, 2, month) || (at += 2, !expect('-')) || !digits(text, at, 2, day)
        || (at += 2, !expect('T')) || !digits(text, at, 2, hour) || (at += 2, !expect(':'))
        || !digits(text, at, 2, minute) || (at += 2, !expect(':')) || !digits(text, at, 2, second))
        return std::nullopt;
    at += 2;
    // 60 is the form a leap second takes; the sum below counts it as second 0 of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    qint64 offset = 0;
    if (at < text.size() && text[at] == 'Z') {
        ++at;
    } else {
        if (at >= text.size() || (text[at] != '+' && text[at] != '-'))
            return std::nullopt;
        const qint64 sign = text[at] == '-' ? -1 : 1;
        ++at;
        qint64 offsetHours = 0, offsetMinutes = 0;
        if (!digits(text, at, 2, offsetHours) || (at += 2, !expect(':')) || !digits(text, at, 2, offsetMinutes))
            return std::nullopt;
        at += 2;
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offset = sign * (offsetHours * 3600 + offsetMinutes * 60);
    }
    if (at != text.size())
        return std::nullopt;
    const qint64 local = daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60 + second;
    // The text gives local time, so the offset is taken away: 1970-01-01T01:00:00+01:00 has 3600
    // local seconds and an offset of 3600, which makes 0. A zone west of Greenwich has a negative
    // offset, which adds.
    const qint64 seconds = local - offset;
    if (seconds < FileTime::kMinSeconds || seconds > FileTime::kMaxSeconds)
        return std::nullopt;
    return seconds;
}

namespace {

using Kind = BaselineProblem::Kind;
using Detail = BaselineProblem::Detail;

// The file a piece at a time, with the line it has come to.
class Input
{
public:
    // At least one byte, since read() with a size of 0 returns 0, which fill() takes for the end.
    Input(int fd, qsizetype pieceSize) : m_fd(fd), m_buffer(std::max<qsizetype>(pieceSize, 1), Qt::Uninitialized) {}

    // The next byte, -1 at the end (or on a read error: ioError()).
    int peek()
    {
        if (m_at == m_end && !fill())
            return -1;
        // Unsigned, so that a byte of 0xFF is 255 and not the -1 of the end.
        return static_cast<unsigned char>(*m_at);
    }
    // No check here: it is called once peek() or peekToken() has shown a byte. Taking the last one
    // of the piece leaves m_at == m_end, and the next look fetches more.
    void skip() { ++m_at; }
    // The next byte that is not white space (lines counted), not taken.
    int peekToken()
    {
        for (;;) {
            while (m_at < m_end) {
                const char c = *m_at;
                // Line breaks are counted only here, which is enough: a raw one inside a string is
                // a control character, and readString refuses it.
                if (c == '\n')
                    ++m_line;
                else if (c != ' ' && c != '\t' && c != '\r')
                    return static_cast<unsigned char>(c);
                ++m_at;
            }
            if (!fill())
                return -1;
        }
    }
    // What is left of the piece read, for runs of ordinary bytes.
    const char *at() const { return m_at; }
    const char *end() const { return m_end; }
    void advance(const char *to) { m_at = to; }

    qint64 line() const { return m_line; }
    int ioError() const { return m_error; }
    bool started() const { return m_readAny; }

private:
    // Overwrites the buffer, so it runs only once the piece is used up, and pointers taken from
    // at() and end() before it are void. An end or an error stays: later calls return false
    // without another read().
    bool fill()
    {
        if (m_error || m_ended)
            return false;
        for (;;) {
            const ssize_t n = ::read(m_fd, m_buffer.data(), size_t(m_buffer.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                m_error = errno;
                return false;
            }
            if (n == 0) {
                m_ended = true;
                return false;
            }
            m_readAny = true;
            m_at = m_buffer.constData();
            m_end = m_at + n;
            return true;
        }
    }

    int m_fd;
    QByteArray m_buffer;
    const char *m_at = nullptr;
    const char *m_end = nullptr;
    qint64 m_line = 1;
    int m_error = 0;
    bool m_ended = false;
    bool m_readAny = false;
};

void appendUtf8(QByteArray &out, char32_t code)
{
    char bytes[4];
    out.append(bytes, text::encodeUtf8(code, bytes));
}

// Where the bytes that a string holds as they are end: at a quote, a
// backslash or a control character. Eight bytes at a time, since the names
// and paths of a listing are most of its bytes.
const char *plainRun(const char *at, const char *end)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    // A borrow can only start at a byte that is itself a quote, a backslash or a control
    // character, so a flagged word does hold one. Bytes from 0x80 up, the parts of longer UTF-8
    // characters, are masked out and pass. memcpy reads the eight bytes whatever their alignment.
    while (end - at >= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        const std::uint64_t quote = word ^ (ones * '"');
        const std::uint64_t backslash = word ^ (ones * '\\');
        // A byte is flagged when it is zero in one of these, or below 0x20
        // (its high bit clear after subtracting 0x20 from it alone).
        const std::uint64_t special = ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash)
                                      | ((word - ones * 0x20) & ~word);
        if (special & highs)
            break;
        at += 8;
    }
    // Finds the exact place within a flagged word, and handles the last bytes of a piece when
    // fewer than eight are left.
    while (at < end && *at != '"' && *at != '\\' && static_cast<unsigned char>(*at) >= 0x20)
        ++at;
    return at;
}

// A word of the format: the length first, the bytes only when it matches,
// compared inline (a call per key of a million items adds up).
template <std::size_t N>
bool is(const QByteArray &bytes, const char (&word)[N])
{
    return bytes.size() == qsizetype(N - 1) && std::memcmp(bytes.constData(), word, N - 1) == 0;
}

// -1 also covers c = -1, the end, so readHex4 needs no test of its own.
int hexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

BaselineProblem problemOf(Kind kind, int error = 0)
{
    BaselineProblem problem;
    problem.kind = kind;
    problem.error = error;
    return problem;
}

// The state of one reading, which only moves forward: open(), the head, the items, the members
// after them. A function that fails has set `problem` and returns false, -1 or ChildIndex::none;
// callers pass that on at once, without asking for more bytes.
struct BaselineReader::Private
{
    Source source;
    int fd = -1;
    // False for a descriptor handed in by the caller, which the destructor leaves open.
    bool ownsFd = false;
    std::optional<Input> input;
    std::optional<BaselineProblem> problem;

    // What has been read.
    bool opened = false;
    bool recognised = false; // a top-level object with the listing's folder
    bool headRead = false;
    bool inItems = false;    // positioned in the items array, before its first element
    bool sawItems = false;
    bool sawOptions = false;
    bool sawFolderExactly = false;
    bool haveCount = false;
    qint64 count = 0;
    QByteArray folder;
    Baseline::Options options;

    // The records being made.
    std::optional<ScannedItem::TableBuilder> builder;
    QList<ScannedItem> records;
    QHash<quint32, QByteArray> targets;
    ChildIndex folderIndex;
    // Entry i belongs to records[i]; readItem appends to both together, and the index built from
    // them gives back positions.
    std::vector<std::uint32_t> recordHashes; // the index is made once all are read
    // The folders of the previous item's path, for the next one that
    // shares its beginning: where each component ends, and its folder.
    QByteArray previousPath;
    // After "a/bc/x" it holds (1, folder of "a") and (4, folder of "bc"). It goes with
    // previousPath; changing one alone would give later paths a wrong folder.
    std::vector<std::pair<qsizetype, std::uint32_t>> previousFolders;
    // The folders met as a path's parent, by that path, up to paths of
    // kKeptPath bytes (longer ones, which only chains of folders thousands
    // deep have, are found folder by folder).
    static constexpr qsizetype kKeptPath = 4096;
    // A slot of an open-addressing table. It keeps an offset rather than a pointer, because
    // folderPaths may move as it grows.
    struct KeptPath
    {
        std::uint32_t folder = 0;
        std::uint32_t hash = 0;
        qsizetype start = 0;   // in folderPaths
        qsizetype length = -1; // -1: an empty slot
    };
    std::vector<KeptPath> folderByPath;
    std::size_t keptPaths = 0;
    QByteArray folderPaths;

    // Scratch, reused for every item.
    QByteArray key, text, path, type, target;

    // ---- failing ----

    bool fail(Detail detail, QByteArrayView value = {})
    {
        // The first problem stands: a failure reported on the way out would otherwise replace the
        // cause.
        if (problem)
            return false;
        BaselineProblem p;
        p.line = input ? input->line() : 0;
        p.value = value.toByteArray();
        p.detail = detail;
        // To the parsing functions a failed read looks like the end of the text, so ioError() is
        // asked first; otherwise a disk error would be reported as damage.
        if (input && input->ioError()) {
            p.kind = Kind::unreadable;
            p.error = input->ioError();
            p.detail = Detail::none;
        } else if (detail == Detail::longText || detail == Detail::tooDeep || detail == Detail::tooMany) {
            p.kind = Kind::tooLarge;
        } else if (!recognised) {
            // Before a folder key has been met, bad text means some other file, not a damaged
            // listing, and the detail would only mislead.
            p.kind = Kind::notAListing;
            p.detail = Detail::none;
        } else {
            p.kind = Kind::damaged;
        }
        problem = p;
        return false;
    }
    // The end came where more was wanted: cut off, or no listing at all.
    bool failAtEnd()
    {
        if (input && input->ioError())
            return fail(Detail::none);
        if (problem)
            return false;
        // Text that ends after `{"folder":"x"` is cut off; text that ends after `{` was never
        // recognised and counts as no listing.
        if (!recognised)
            return fail(Detail::syntax);
        BaselineProblem p;
        p.kind = Kind::truncated;
        p.line = input->line();
        problem = p;
        return false;
    }
    // `c` is what a peek returned, so -1 means that the end was reached, and anything else is a
    // wrong byte.
    bool failHere(int c, Detail detail = Detail::syntax) { return c < 0 ? failAtEnd() : fail(detail); }

    // ---- JSON ----

    bool expect(char wanted)
    {
        const int c = input->peekToken();
        if (c != static_cast<unsigned char>(wanted))
            return failHere(c);
        input->skip();
        return true;
    }

    // A string at the next token, its bytes decoded into `out` (or only
    // stepped over when `out` is null).
    bool readString(QByteArray *out)
    {
        int c = input->peekToken();
        if (c != '"')
            return failHere(c);
        input->skip();
        // truncate() keeps the memory of the scratch buffer for the next string, where clear()
        // would give it up.
        if (out)
            out->truncate(0);
        // Counts the text rather than `out`, so the limit also holds when the string is only
        // stepped over.
        qsizetype length = 0;
        for (;;) {
            const char *at = input->at();
            const char *end = input->end();
            const char *run = plainRun(at, end);
            length += run - at;
            if (length > BaselineReader::kMaxText)
                return fail(Detail::longText);
            if (out && run > at)
                out->append(at, run - at);
            // Must come before peek(), which may refill the buffer and make `at`, `end` and `run`
            // void.
            input->advance(run);
            c = input->peek();
            if (c < 0)
                return failAtEnd();
            if (c == '"') {
                input->skip();
                return true;
            }
            if (c >= 0x20 && c != '\\')
                continue; // the run went on into the next piece
            if (c != '\\')
                return fail(Detail::syntax); // a control character
            input->skip();
            c = input->peek();
            if (c < 0)
                return failAtEnd();
            input->skip();
            char plain = 0;
            switch (c) {
            case '"': plain = '"'; break;
            case '\\': plain = '\\'; break;
            case '/': plain = '/'; break;
            case 'b': plain = '\b'; break;
            case 'f': plain = '\f'; break;
            case 'n': plain = '\n'; break;
            case 'r': plain = '\r'; break;
            case 't': plain = '\t'; break;
            case 'u': {
                char32_t code = 0;
                if (!readHex4(code))
                    return false;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    char32_t low = 0;
                    if (input->peek() != '\\')
                        return failHere(input->peek());
                    input->skip();
                    if (input->peek() != 'u')
                        return failHere(input->peek());
                    input->skip();
                    if (!readHex4(low))
                        return false;
                    if (low < 0xDC00 || low > 0xDFFF)
                        return fail(Detail::syntax);
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    return fail(Detail::syntax);
                }
                if (out)
                    appendUtf8(*out, code);
                // Four is the most bytes one character takes in UTF-8, so `length` does not fall
                // short of what was appended.
                length += 4;
                continue;
            }
            default:
                return fail(Detail::syntax);
            }
            if (out)
                out->append(plain);
            ++length;
        }
    }

    // Uses peek() and not peekToken(), so white space between the digits is refused rather than
    // skipped.
    bool readHex4(char32_t &code)
    {
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = input->peek();
            const int v = hexValue(c);
            if (v < 0)
                return failHere(c);
            input->skip();
            code = code * 16 + char32_t(v);
        }
        return true;
    }

    // A number's characters; `whole` receives it when it is a whole number
    // that fits, otherwise the number is refused as one.
    bool readNumber(qint64 *whole)
    {
        int c = input->peekToken();
        bool negative = false;
        if (c == '-') {
            negative = true;
            input->skip();
            c = input->peek();
        }
        if (c < '0' || c > '9')
            return failHere(c);
        quint64 value = 0;
        bool overflow = false;
        while (c >= '0' && c <= '9') {
            if (value > (quint64(1) << 62))
                overflow = true;
            value = value * 10 + quint64(c - '0');
            input->skip();
            c = input->peek();
        }
        // With `whole` null the number is only stepped over, so fractions and exponents are
        // accepted in members that are not used. With it, even 1.0 or 1e3 is refused.
        bool fraction = false;
        if (c == '.' || c == 'e' || c == 'E') {
            fraction = true;
            while (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-' || (c >= '0' && c <= '9')) {
                input->skip();
                c = input->peek();
            }
        }
        if (whole) {
            if (fraction || overflow)
                return fail(Detail::badNumber);
            *whole = negative ? -qint64(value) : qint64(value);
        }
        return true;
    }

    // peekToken() left the first letter in place, so the whole word is compared here. What follows
    // it is left to the caller: next() refuses the x of "truex".
    bool readLiteral(const char *word)
    {
        for (const char *w = word; *w; ++w) {
            const int c = input->peek();
            if (c != static_cast<unsigned char>(*w))
                return failHere(c);
            input->skip();
        }
        return true;
    }

    // true, false or null at the next token.
    bool readBool(bool &value)
    {
        const int c = input->peekToken();
        if (c == 't') {
            value = true;
            return readLiteral("true");
        }
        if (c == 'f') {
            value = false;
            return readLiteral("false");
        }
        return failHere(c);
    }
    // Looks at the first letter only; the readLiteral("null") that follows checks the rest, so
    // "nope" fails there.
    bool nextIsNull()
    {
        return input->peekToken() == 'n';
    }

    // Steps over any value.
    bool skipValue(int depth = 0)
    {
        // The function calls itself for each level, so without the limit a long run of "[" would
        // use up the stack.
        if (depth > BaselineReader::kMaxNesting)
            return fail(Detail::tooDeep);
        const int c = input->peekToken();
        switch (c) {
        case '"': return readString(nullptr);
        case 't': return readLiteral("true");
        case 'f': return readLiteral("false");
        case 'n': return readLiteral("null");
        case '{': {
            input->skip();
            bool first = true;
            for (;;) {
                const int member = nextMember(first, nullptr);
                if (member < 0)
                    return false;
                if (member == 0)
                    return true;
                if (!skipValue(depth + 1))
                    return false;
            }
        }
        case '[': {
            input->skip();
            bool first = true;
            for (;;) {
                const int element = nextElement(first);
                if (element < 0)
                    return false;
                if (element == 0)
                    return true;
                if (!skipValue(depth + 1))
                    return false;
            }
        }
        default:
            if (c == '-' || (c >= '0' && c <= '9'))
                return readNumber(nullptr);
            return failHere(c);
        }
    }

    // Inside an object or array whose opening bracket is taken: 1 when a
    // member or element follows (the comma before it taken), 0 when `close`
    // ends it (taken), -1 on a problem.
    int next(char close, bool &first)
    {
        int c = input->peekToken();
        if (c == close) {
            input->skip();
            return 0;
        }
        // `first` belongs to the caller and tells whether a comma is due, so an object or array
        // being read needs its own, started at true.
        if (!first) {
            if (c != ',')
                return failHere(c), -1;
            input->skip();
            c = input->peekToken();
            if (c == close) // a comma before the end
                return failHere(c), -1;
        }
        first = false;
        return c < 0 ? (failAtEnd(), -1) : 1;
    }
    // A member's key read into `name` and its ":" taken.
    int nextMember(bool &first, QByteArray *name)
    {
        const int found = next('}', first);
        if (found != 1)
            return found;
        return readString(name) && expect(':') ? 1 : -1;
    }
    int nextElement(bool &first) { return next(']', first); }

    // A text, or with `exact` the Base64 of the exact bytes that a text
    // beside it shows with U+FFFD: the exact bytes win, in either order.
    bool readBytes(bool exact, QByteArray &into, bool &exactSeen)
    {
        if (!readString(&text))
            return false;
        if (exact) {
            // With this option a stray character makes the decoding fail instead of being skipped,
            // so no altered name gets in.
            const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(Detail::badPath, text);
            into = decoded.decoded;
            exactSeen = true;
        } else if (!exactSeen) {
            into = text;
        }
        return true;
    }

    bool readText(QString &out)
    {
        if (!readString(&text))
            return false;
        out = QString::fromUtf8(text);
        return true;
    }

    template <typename E>
    bool readEnum(E &target)
    {
        if (!readString(&text))
            return false;
        if (const std::optional<E> value = fromRaw<E>(QString::fromUtf8(text))) {
            target = *value;
            return true;
        }
        return fail(Detail::badOption, text);
    }

    // ---- the listing ----

    bool open()
    {
        if (opened)
            return !problem;
        // Set before the attempt, so that a failed open is not tried again; later calls answer
        // from `problem`.
        opened = true;
        if (source.fd >= 0) {
            fd = source.fd;
        } else {
            const QByteArray name = QFile::encodeName(source.path);
            // Opening a FIFO for reading waits until someone writes to it. With O_NONBLOCK the
            // open returns at once, fstat() can turn the FIFO away, and the flag is taken off
            // again before a regular file is read.
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | (source.regularFileOnly ? O_NONBLOCK : 0));
            if (fd < 0) {
                problem = problemOf(Kind::unreadable, errno);
                return false;
            }
            ownsFd = true;
        }
        if (source.regularFileOnly) {
            struct stat st{};
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                problem = problemOf(Kind::unreadable, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
                return false;
            }
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        }
        input.emplace(fd, source.pieceSize);
        return true;
    }

    bool readOptions()
    {
        if (input->peekToken() != '{')
            return failHere(input->peekToken());
        input->skip();
        sawOptions = true;
        Baseline::Options &o = options;
        bool first = true;
        for (;;) {
            const int member = nextMember(first, &key);
            if (member < 0)
                return false;
            if (member == 0)
                return true;
            bool ok = true;
            if (is(key, "depth")) {
                ok = readEnum(o.depth);
            } else if (is(key, "maxDepth")) {
                // null stands for no limit, which is 0 in the options; a written 0 is refused, as
                // a limit starts at 1. The upper bound of 1 << 30 keeps the value within an int.
                if (nextIsNull()) {
                    ok = readLiteral("null");
                    o.maxDepth = 0;
                } else {
                    qint64 levels = 0;
                    ok = readNumber(&levels);
                    if (ok && (levels < 1 || levels > (1 << 30)))
                        ok = fail(Detail::badNumber);
                    o.maxDepth = int(levels);
                }
            } else if (is(key, "itemType")) {
                ok = readEnum(o.listing.itemType);
            } else if (is(key, "pathMode")) {
                if (!readString(&text))
                    return false;
                // "relativePath" is a flag of its own in the options and not a PathMode, so
                // pathMode is set to nameOnly beside it.
                o.listing.relativePaths = is(text, "relativePath");
                if (o.listing.relativePaths)
                    o.listing.pathMode = PathMode::nameOnly;
                else if (const auto mode = fromRaw<PathMode>(QString::fromUtf8(text)))
                    o.listing.pathMode = *mode;
                else
                    ok = fail(Detail::badOption, text);
            } else if (is(key, "extensionMode")) {
                ok = readEnum(o.listing.extensionMode);
            } else if (is(key, "visibility")) {
                ok = readEnum(o.listing.visibility);
            } else if (is(key, "sort")) {
                ok = readEnum(o.listing.sortOrder);
            } else if (is(key, "lang")) {
                ok = readEnum(o.listing.language);
            } else if (is(key, "exclusions")) {
                if (input->peekToken() != '[')
                    return failHere(input->peekToken());
                input->skip();
                o.listing.patterns.clear();
                bool firstPattern = true;
                for (;;) {
                    const int element = nextElement(firstPattern);
                    if (element < 0)
                        return false;
                    if (element == 0)
                        break;
                    QString pattern;
                    if (!readText(pattern))
                        return false;
                    o.listing.patterns << pattern;
                }
            } else if (is(key, "gitignore")) {
                ok = readBool(o.listing.gitignore);
            } else if (is(key, "search")) {
                ok = readText(o.listing.query);
            } else {
                // Unknown keys are stepped over, so a listing with more options than these can
                // still be read.
                ok = skipValue(1);
            }
            if (!ok)
                return false;
        }
    }

    // Top-level members until the items begin (or the object ends).
    bool readMembers(bool &first)
    {
        // Used twice: readHead() comes here first and stops behind the "[" of the items; readAll()
        // comes back after the array for the rest. What stands behind the items, options or count
        // included, is therefore not known after readHead() alone.
        for (;;) {
            const int member = nextMember(first, &key);
            if (member < 0)
                return false;
            if (member == 0) {
                // Only white space may follow the listing.
                const int c = input->peekToken();
                if (c >= 0)
                    return fail(Detail::syntax);
                if (input->ioError())
                    return fail(Detail::none);
                if (!sawItems)
                    return recognised ? fail(Detail::missingKey, "items") : fail(Detail::syntax);
                if (!sawOptions)
                    return fail(Detail::missingKey, "options");
                return true;
            }
            bool ok = true;
            if (is(key, "folder") || is(key, "folder_base64")) {
                recognised = true; // whatever follows, this was meant as a listing
                if (!readBytes(is(key, "folder_base64"), folder, sawFolderExactly))
                    return false;
            } else if (is(key, "options")) {
                ok = readOptions();
            } else if (is(key, "count")) {
                ok = readNumber(&count);
                haveCount = ok;
            } else if (is(key, "items")) {
                // The folder has to come before the items, since the records are built below it;
                // items that come first count as no listing.
                if (!recognised)
                    return fail(Detail::syntax);
                if (input->peekToken() != '[')
                    return failHere(input->peekToken());
                input->skip();
                sawItems = true;
                inItems = true;
                return true;
            } else {
                ok = skipValue(1);
            }
            if (!ok)
                return false;
        }
    }

    // Lasts from the head to the end of the listing: readMembers() pauses inside the object and
    // needs to know later that a comma is due after the items.
    bool topFirst = true;

    bool readHead()
    {
        if (headRead)
            return !problem;
        if (!open())
            return false;
        const int c = input->peekToken();
        if (c != '{') {
            if (input->ioError())
                return fail(Detail::none);
            return fail(Detail::syntax);
        }
        input->skip();
        headRead = true;
        return readMembers(topFirst);
    }

    // ---- the items ----

    std::uint32_t folderIn(std::uint32_t parent, QByteArrayView name)
    {
        const ItemTable &table = builder->table();
        // Finds the child folder or adds it, so a folder has one id whether it is met first as a
        // parent or as an item of its own. A new id goes into folderIndex at once; without that
        // the next path would add the folder again.
        const std::uint32_t hash = ChildIndex::hashOf(parent, name);
        std::uint32_t found = folderIndex.find(hash, [&](std::uint32_t id) {
            return table.parentOf(id) == parent && table.folderName(id) == name;
        });
        if (found != ChildIndex::none)
            return found;
        const std::optional<std::uint32_t> added = builder->addFolder(parent, name);
        if (!added) {
            fail(name.size() > (qsizetype(1) << 16) ? Detail::longName : Detail::tooMany);
            return ChildIndex::none;
        }
        folderIndex.insert(*added, hash);
        return *added;
    }

    // The folder of a path's parent: found by that whole path when it is
    // one already met (a listing sorted by name meets its folders in any
    // order), otherwise folder by folder from where the path before parts
    // from it.
    // The folders of a listing sorted by name are met in no order, and
    // their slots and paths, a few megabytes for a million entries, are
    // rarely in the cache: asked for as soon as the path is known, they have
    // come by the end of the item.
    std::uint32_t foreseenHash = 0;
    bool foreseen = false;
    void foresee(QByteArrayView p)
    {
        const qsizetype slash = p.lastIndexOf('/');
        foreseen = slash > 0 && slash <= kKeptPath;
        if (!foreseen)
            return;
        // The whole parent path is hashed as one name. parentFolder() takes this value over, so
        // both must compute it alike.
        foreseenHash = ChildIndex::hashOf(ChildIndex::none, p.first(slash));
        if (!folderByPath.empty())
            QUARVO_PREFETCH(&folderByPath[foreseenHash & (folderByPath.size() - 1)]);
    }
    // Reads the slot that foresee() asked for, and so comes later in the item, when the slot is
    // likely to have arrived. It is only a hint: the slot may belong to another path, and
    // parentFolder() does the comparing.
    void foreseeBytes()
    {
        if (!foreseen || folderByPath.empty())
            return;
        const KeptPath &slot = folderByPath[foreseenHash & (folderByPath.size() - 1)];
        if (slot.length >= 0)
            QUARVO_PREFETCH(folderPaths.constData() + slot.start);
    }

    std::uint32_t parentFolder(QByteArrayView p, qsizetype nameStart)
    {
        if (nameStart == 0)
            return ScannedItem::TableBuilder::root;
        // For "a/bc/x" nameStart is 5 and the parent "a/bc", without the slash between them.
        const QByteArrayView parent = p.first(nameStart - 1);
        const bool kept = parent.size() <= kKeptPath;
        const std::uint32_t hash = foreseen ? foreseenHash : ChildIndex::hashOf(ChildIndex::none, parent);
        if (kept && !folderByPath.empty()) {
            // Its path stands in the slot: one look at the table, one at the
            // bytes.
            const std::size_t mask = folderByPath.size() - 1;
            // Linear probing: an empty slot ends the search, and there is one to be found, as
            // keepPath() fills at most half the table.
            for (std::size_t at = hash & mask; folderByPath[at].length >= 0; at = (at + 1) & mask) {
                const KeptPath &slot = folderByPath[at];
                if (slot.hash == hash && slot.length == parent.size()
                    && std::memcmp(folderPaths.constData() + slot.start, parent.data(), size_t(slot.length)) == 0)
                    return slot.folder;
            }
        }

        // Not a parent met before: keep the folders that this path shares with the previous one.
        // After "a/bc/x", the path "a/d/y" shares "a" (end 1); the next end, 4, is not below
        // nameStart, also 4, so the loop stops and "d" is looked up below "a".
        std::size_t shared = 0;
        qsizetype start = 0;
        while (shared < previousFolders.size()) {
            const qsizetype end = previousFolders[shared].first;
            if (end >= nameStart || p[end] != '/'
                || std::memcmp(p.data() + start, previousPath.constData() + start, size_t(end - start)) != 0)
                break;
            start = end + 1;
            ++shared;
        }
        previousFolders.resize(shared);
        std::uint32_t folder = shared == 0 ? ScannedItem::TableBuilder::root : previousFolders.back().second;
        while (start < nameStart) {
            const qsizetype end = p.indexOf('/', start);
            folder = folderIn(folder, p.sliced(start, end - start));
            if (folder == ChildIndex::none)
                return folder;
            previousFolders.emplace_back(end, folder);
            start = end + 1;
        }
        // Path and folder list change together. When the table above answers, neither is touched,
        // so they still describe the last path that came this far.
        previousPath = p.toByteArray();
        if (kept)
            keepPath(folder, hash, parent);
        return folder;
    }

    void keepPath(std::uint32_t folder, std::uint32_t hash, QByteArrayView path)
    {
        // The table is at most half full: with 64 slots, the 33rd path makes 66 > 64 and the size
        // doubles to 128. Sizes stay powers of two, which the masks rely on.
        if ((keptPaths + 1) * 2 > folderByPath.size()) {
            std::vector<KeptPath> old(std::max<std::size_t>(64, folderByPath.size() * 2));
            old.swap(folderByPath);
            keptPaths = 0;
            for (const KeptPath &slot : old) {
                if (slot.length >= 0)
                    place(slot);
            }
        }
        place({folder, hash, folderPaths.size(), path.size()});
        folderPaths.append(path);
    }

    void place(const KeptPath &kept)
    {
        const std::size_t mask = folderByPath.size() - 1;
        std::size_t at = kept.hash & mask;
        while (folderByPath[at].length >= 0)
            at = (at + 1) & mask;
        folderByPath[at] = kept;
        ++keptPaths;
    }

    // Refuses what would lead out of the folder or name one entry in two ways: "/a", "a/", "a//b",
    // "./a" and "../a" each have a component that is empty, "." or "..". A zero byte cannot be
    // part of a file name.
    static bool validPath(QByteArrayView p)
    {
        if (p.isEmpty() || p.contains('\0'))
            return false;
        qsizetype start = 0;
        for (;;) {
            qsizetype end = p.indexOf('/', start);
            if (end < 0)
                end = p.size();
            const QByteArrayView part = p.sliced(start, end - start);
            if (part.isEmpty() || part == "." || part == "..")
                return false;
            if (end == p.size())
                return true;
            start = end + 1;
        }
    }

    bool readItem()
    {
        if (input->peekToken() != '{')
            return failHere(input->peekToken());
        input->skip();
        // The scratch strings still hold the previous item's values, so these flags, and not the
        // strings, tell what this item has given.
        bool havePath = false, haveType = false, pathExact = false, targetExact = false, haveTarget = false;
        foreseen = false;
        qint64 modified = 0;
        bool dated = false;
        qint64 size = 0;
        bool first = true;
        for (;;) {
            const int member = nextMember(first, &key);
            if (member < 0)
                return false;
            if (member == 0)
                break;
            bool ok = true;
            if (is(key, "path") || is(key, "path_base64")) {
                if (!readBytes(is(key, "path_base64"), path, pathExact))
                    return false;
                havePath = true;
                foresee(path);
            } else if (is(key, "type")) {
                ok = readString(&type);
                haveType = ok;
            } else if (is(key, "target") || is(key, "target_base64")) {
                const bool exact = is(key, "target_base64");
                if (nextIsNull()) {
                    ok = readLiteral("null");
                    // A null shown beside exact bytes does not erase them, just as a text does not
                    // in readBytes().
                    if (!targetExact)
                        target = QByteArray();
                } else if (!readBytes(exact, target, targetExact)) {
                    return false;
                }
                haveTarget = true;
            } else if (is(key, "size")) {
                ok = readNumber(&size);
                if (ok && size < 0)
                    ok = fail(Detail::badNumber);
            } else if (is(key, "modified")) {
                if (nextIsNull()) {
                    ok = readLiteral("null");
                    dated = false;
                } else {
                    if (!readString(&text))
                        return false;
                    const std::optional<qint64> seconds = BaselineReader::secondsOf(text);
                    if (!seconds)
                        return fail(Detail::badDate, text);
                    modified = *seconds;
                    dated = true;
                    foreseeBytes();
                }
            } else {
                ok = skipValue(2);
            }
            if (!ok)
                return false;
        }
        if (!havePath)
            return fail(Detail::missingKey, "path");
        if (!haveType)
            return fail(Detail::missingKey, "type");
        ScannedItem::Kind kind;
        if (is(type, "file"))
            kind = ScannedItem::Kind::file;
        else if (is(type, "folder"))
            kind = ScannedItem::Kind::folder;
        else if (is(type, "symlink"))
            kind = ScannedItem::Kind::symlink;
        else if (is(type, "other"))
            kind = ScannedItem::Kind::other;
        else
            return fail(Detail::badType, type);
        // Checked after the last member, because path_base64 may follow path and replace it.
        if (!validPath(path))
            return fail(Detail::badPath, path);
        // Positions are kept as 32-bit numbers, so the count stays below that range.
        if (records.size() >= qsizetype(std::numeric_limits<qint32>::max()) - 1)
            return fail(Detail::tooMany);

        const qsizetype nameStart = path.lastIndexOf('/') + 1;
        const std::uint32_t parent = parentFolder(path, nameStart);
        if (parent == ChildIndex::none)
            return false;
        const QByteArrayView name = QByteArrayView(path).sliced(nameStart);
        if (name.size() > (qsizetype(1) << 16))
            return fail(Detail::longName);
        // The same hash that recordAt() computes for a lookup; an entry would not be found if the
        // two differed.
        const std::uint32_t hash = ChildIndex::hashOf(parent, name);

        std::optional<FileTime> time;
        if (dated)
            time = FileTime{modified, 0};
        ScannedItem record;
        if (kind == ScannedItem::Kind::folder) {
            // When "a/x" was listed before "a", the folder exists already and the record is
            // attached to that id; otherwise it is made here for the items to come.
            const std::uint32_t own = folderIn(parent, name);
            if (own == ChildIndex::none)
                return false;
            record = builder->addFolderRecord(own, time);
        } else {
            record = builder->addEntry(parent, name, kind, size, time);
        }
        if (record.isNull())
            return fail(Detail::tooMany);
        const auto position = quint32(records.size());
        if (kind == ScannedItem::Kind::symlink && haveTarget)
            targets.insert(position, target);
        recordHashes.push_back(hash);
        records.append(std::move(record));
        return true;
    }

    std::shared_ptr<const Baseline> readAll(const QByteArray &base, const std::atomic<bool> *stop)
    {
        if (!readHead())
            return nullptr;
        // `base`, when given, replaces the folder that the listing names; the paths below it stay
        // the same.
        builder.emplace(base.isEmpty() ? QByteArrayView(folder) : QByteArrayView(base));
        if (haveCount && count > 0) {
            // The count is the file's word; trusted only as far as it is sane.
            const qint64 expect = std::min<qint64>(count, qint64(1) << 24);
            records.reserve(qsizetype(expect));
            recordHashes.reserve(std::size_t(expect));
        }
        if (inItems) {
            bool first = true;
            for (;;) {
                const int element = nextElement(first);
                if (element < 0)
                    return nullptr;
                if (element == 0)
                    break;
                if (!readItem())
                    return nullptr;
                // Asked once per 4096 items, so the atomic is not read for each one; a listing
                // with fewer items is read to its end regardless.
                if ((records.size() & 4095) == 0 && stop && stop->load(std::memory_order_relaxed)) {
                    problem = problemOf(Kind::stopped);
                    return nullptr;
                }
            }
            inItems = false;
            if (!readMembers(topFirst))
                return nullptr;
        }
        // Compared only here, since the count may stand on either side of the items. A listing
        // without one is accepted.
        if (haveCount && count != records.size()) {
            BaselineProblem p;
            p.kind = Kind::damaged;
            p.detail = Detail::countDiffers;
            p.line = input->line();
            p.expected = count;
            p.found = records.size();
            problem = p;
            return nullptr;
        }

        // A path twice is found as the index is made: two records of one
        // folder and name.
        auto baseline = std::make_shared<Baseline>();
        const ScannedItem *made = records.constData();
        const std::uint32_t twin = baseline->m_recordIndex.assign(recordHashes, [made](std::uint32_t a, std::uint32_t b) {
            return made[a].folder() == made[b].folder() && made[a].nameBytes() == made[b].nameBytes();
        });
        recordHashes = {};
        if (twin != ChildIndex::none) {
            BaselineProblem p;
            p.kind = Kind::damaged;
            p.detail = Detail::duplicate;
            p.value = records[twin].relativePathBytes();
            problem = p;
            return nullptr;
        }
        baseline->m_folder = folder;
        baseline->m_options = options;
        // From here the records, targets and folder index belong to the result, so one reader
        // makes one Baseline.
        baseline->m_targets = std::move(targets);
        baseline->m_folderIndex = std::move(folderIndex);
        ScanResult walked;
        walked.items = std::move(records);
        // A depth limit implies a recursive scan, whatever depth the options name, so the Scan is
        // described the same way as a walk with that limit.
        const ScanDepth depth = options.maxDepth > 0 ? ScanDepth::recursive : options.depth;
        baseline->m_scan = std::make_shared<const Scan>(base.isEmpty() ? folder : base, depth, options.maxDepth,
                                                        std::move(walked));
        return baseline;
    }

    ~Private()
    {
        if (ownsFd && fd >= 0)
            ::close(fd);
    }
};

BaselineReader::BaselineReader(Source source) : d(std::make_unique<Private>())
{
    d->source = std::move(source);
}

// Defined here, where Private is complete, as unique_ptr needs that to delete it.
BaselineReader::~BaselineReader() = default;

bool BaselineReader::readHead() { return d->readHead(); }

const QByteArray &BaselineReader::folder() const { return d->folder; }

// After readHead() alone this tells only of options that stand before the items.
bool BaselineReader::hasOptions() const { return d->sawOptions; }

const Baseline::Options &BaselineReader::options() const { return d->options; }

std::shared_ptr<const Baseline> BaselineReader::readAll(const QByteArray &base, const std::atomic<bool> *stop)
{
    return d->readAll(base, stop);
}

const std::optional<BaselineProblem> &BaselineReader::problem() const { return d->problem; }

std::shared_ptr<const Baseline> BaselineReader::read(Source source, const QByteArray &base,
                                                     std::optional<BaselineProblem> *problem,
                                                     const std::atomic<bool> *stop)
{
    BaselineReader reader(std::move(source));
    std::shared_ptr<const Baseline> baseline = reader.readAll(base, stop);
    // On success this clears an earlier problem, since the reader then has none.
    if (problem)
        *problem = reader.problem();
    return baseline;
}

#pragma once

// What the format writers share: output handed to the sink in pieces, names
// as text, the tree's lines, JSON strings and the count words. Only the
// files of formats/ include this.

#include "DirWalker.h"
#include "Formats.h"
#include "ListingSnapshot.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <charconv>

namespace formats::detail {

constexpr qsizetype kPiece = qsizetype(1) << 20;

// Collects output and hands it to the sink about a megabyte at a time.
class Out
{
public:
    explicit Out(const ByteSink &sink) : m_sink(sink) { m_buffer.reserve(kPiece + 4096); }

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

    const ByteSink &m_sink;
    QByteArray m_buffer;
    bool m_failed = false;
};

inline void appendNumber(QByteArray &out, qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end - digits);
}

// Bytes as text: valid UTF-8 as it is, anything else decoded with U+FFFD.
QByteArray lossy(QByteArrayView bytes);
// ... then through the name filter, when there is one.
QByteArray filtered(QByteArrayView bytes, const NameFilter &names);

// A control character as its visible picture (U+2400 + c; DEL is U+2421),
// so that a line feed in a name cannot start a line that looks like an
// entry of its own, nor an escape act on whatever shows the text. Returns
// false, appending nothing, for any other byte.
bool appendControlPicture(QByteArray &out, unsigned char c);

// The record's name as the drawn forms show it, under the extension mode.
inline QByteArrayView shownName(const ScannedItem &item, ExtensionMode mode)
{
    return mode == ExtensionMode::withExtension ? item.nameBytes() : item.nameBytesWithoutExtension();
}

// The drawn tree's lines (the scanned folder's path, then one line per
// node), without a line end after the last; each node's name through
// `paint` when one is given.
void writeTreeLines(const ListingSnapshot &listing, const NameFilter &names, Out &out,
                    const TextLines::Paint &paint = {});

// A JSON string of UTF-8 text. Control characters (C0, DEL and C1) are
// escaped so that the document is safe on a terminal; with `forScript` "<",
// ">" and "&" are too, so that no name can end an HTML script element.
void appendJsonString(QByteArray &out, QByteArrayView utf8, bool forScript = false);
// The same of any bytes (as lossy() gives them), for the HTML page's data.
QByteArray jsonStringForScript(QByteArrayView bytes);

// `"key": "text"` of any bytes, and for bytes that are not valid UTF-8 also
// `"key_base64": "..."` holding them exactly.
void appendJsonBytes(QByteArray &out, const char *key, QByteArrayView bytes, bool forScript = false);
// `{"files": 1, "folders": 2, "bytes": 3}`.
void appendTotals(QByteArray &out, const FolderTotals &totals);
// The listing's options as the JSON form names them.
QByteArray optionsObject(const ListingSnapshot &listing);
// A time stamp's seconds as local time with its offset, to the second:
// "2024-03-01T14:05:09+01:00".
QByteArray isoLocalTime(qint64 seconds);
// JSON's word for the kind of entry: "file", "folder", "symlink", "other".
const char *typeWord(const ScannedItem &item);
// What the link holds, read below the scanned folder without following
// links; null when it cannot be read.
QByteArray linkTarget(const ScannedItem &item, DirWalker::LinkReader &links);

// A name or path as the drawn forms show it: one line whatever it holds
// (control characters as their pictures), through the name filter.
void appendLineText(QByteArray &out, QByteArrayView bytes, const NameFilter &names);

// "3 files", "1 folder", in the language's plural forms.
QString filesText(qint64 n, AppLanguage lang);
QString foldersText(qint64 n, AppLanguage lang);

// The last component of the scanned folder's path, as text.
QString folderName(const QByteArray &folder);

// The formats beside txt and csv, each in its own file.
bool writeTree(const ListingSnapshot &listing, const ByteSink &sink, const NameFilter &names,
               const TextLines::Paint &paint);
bool writeJson(const ListingSnapshot &listing, const ByteSink &sink);
// The plain text as the listing's options and `lines` say.
bool writeText(const ListingSnapshot &listing, const ByteSink &sink, const NameFilter &names, const TextLines &lines);
bool writeMarkdown(const ListingSnapshot &listing, const ByteSink &sink, const NameFilter &names);
bool writeHtml(const ListingSnapshot &listing, const ByteSink &sink, const NameFilter &names);

} // namespace formats::detail

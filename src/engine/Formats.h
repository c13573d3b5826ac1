#pragma once

// A listing written out: the plain text and the CSV table that Copy and the
// Save buttons write, and the forms that keep more: an indented tree that
// keeps the folder's shape, JSON for scripts, Markdown for documents and one
// self-contained HTML page to send someone. quarvo-list and the window both
// write every format through write(), so the same listing gives the same
// bytes wherever it is saved. Each format has a source file of its own in
// formats/.

#include "Enums.h"
#include "ListingSnapshot.h"
#include "ListingView.h"
#include "ScanTotals.h"
#include "ScannedItem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace formats {

// Takes the output a piece at a time (about a megabyte); false stops the
// writing.
using ByteSink = std::function<bool(QByteArrayView)>;
// Applied to the names and paths a format writes, and to the scanned
// folder's path where a format shows it, such as quarvo-list's visible
// escapes on a terminal; none keeps them as they are. JSON escapes what
// needs escaping itself and is never filtered.
using NameFilter = std::function<QByteArray(QByteArrayView)>;

// What quarvo-list asks of the plain text beyond the window's: the byte
// between entries (a NUL, for xargs -0), and each line as `paint` makes it
// from its record and its shown text (a terminal's colours; the tree's
// names are painted too). The defaults are the window's text.
struct TextLines
{
    using Paint = std::function<QByteArray(const ScannedItem &, QByteArrayView shown)>;
    char separator = '\n';
    Paint paint;
};

// Writes `listing` in `format` to `sink` in pieces, as its options say
// (path and extension mode, language, folder totals, Markdown tree). Stops
// and returns false as soon as `sink` does. `lines` concerns txt, and its
// paint the tree too.
bool write(ExportFormat format, const ListingSnapshot &listing, const ByteSink &sink,
           const NameFilter &names = {}, const TextLines &lines = {});
// The same bytes, whole.
QByteArray bytes(ExportFormat format, const ListingSnapshot &listing);

// The plain text and the CSV table of any listing view, in its order: the
// bytes write() gives for txt and csv, or their text.
//
// Plain text: one display name per line, "\n" between lines, none after the
// last. CSV: U+FEFF, a header and one row per item, all fields quoted, CR LF
// between lines and none after the last; column 1 is always the name form and
// column 7 the full-path form.
bool writePlainText(const ListingView &items, PathMode pathMode, ExtensionMode extensionMode,
                    const ByteSink &sink, const NameFilter &names = {});
bool writeCsv(const ListingView &items, ExtensionMode extensionMode, AppLanguage lang, const ByteSink &sink,
              const NameFilter &names = {});
QByteArray plainTextBytes(const ListingView &items, PathMode pathMode, ExtensionMode extensionMode);
QByteArray csvBytes(const ListingView &items, ExtensionMode extensionMode, AppLanguage lang);
QString plainText(const ListingView &items, PathMode pathMode, ExtensionMode extensionMode);
QString csv(const ListingView &items, ExtensionMode extensionMode, AppLanguage lang);
// One line of the plain text.
QString plainTextLine(const ScannedItem &item, PathMode pathMode, ExtensionMode extensionMode);

// "3 folders, 12 files", in the language's plural forms.
QString countsText(qint64 folders, qint64 files, AppLanguage lang);
// "1 file", "12 files".
QString countedFiles(qint64 files, AppLanguage lang);
// A folder's totals as the tree shows them after its name: "[12 files, 3.4 MB]".
QString totalsText(const FolderTotals &totals, AppLanguage lang);

// A name or path for a surface that draws whatever it is given (a printed
// page): each control character as its visible picture, as the drawn tree
// and Markdown show them, so that a line feed or an escape in a name can
// neither break a line nor vanish.
QString withControlPictures(QString text);

} // namespace formats

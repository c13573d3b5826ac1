#pragma once

// The listing engine: a stateless set of static operations. Scanning reads
// the file system; everything else works on records only.

#include "Enums.h"
#include "ExclusionItem.h"
#include "ScannedItem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <optional>

struct ScanResult
{
    QList<ScannedItem> items;
    // Set when the scan failed (only a shallow scan fails): the platform's
    // description in words, e.g. "/tmp/x: No such file or directory".
    std::optional<QString> error;

    bool failed() const { return error.has_value(); }
};

class FileScanner
{
public:
    FileScanner() = delete;

    // The twelve built-in rules, all switched off; built once.
    static const QList<ExclusionItem> &defaultExclusions();

    // Walks `directory` (raw path bytes, no trailing "/" needed). A shallow
    // scan lists the folder's own entries and fails when it cannot be listed;
    // a recursive scan lists the whole tree in pre-order and never fails:
    // unreadable parts are missing. Symbolic links are entries, never
    // followed. `cancel`, when set by another thread, makes the walk stop
    // early (the partial result is then meaningless and should be dropped).
    static ScanResult scan(const QByteArray &directory, ScanDepth depth,
                           const std::atomic<bool> *cancel = nullptr);
    static ScanResult scan(const QUrl &directory, ScanDepth depth,
                           const std::atomic<bool> *cancel = nullptr);

    // Whether `item` matches the exclusion pattern (the rule's pattern text).
    static bool matches(const ScannedItem &item, const QString &pattern);

    // Keeps the records that pass item type, visibility and every enabled
    // rule, in the chosen order (stable: ties keep scan order).
    static QList<ScannedItem> filterAndSort(const QList<ScannedItem> &items,
                                            ItemTypeFilter itemType,
                                            VisibilityFilter visibility,
                                            const QList<ExclusionItem> &exclusions,
                                            SortOrder sortOrder);

    // One display name per line, "\n" between lines, none after the last.
    static QString generatePlainText(const QList<ScannedItem> &items, PathMode pathMode,
                                     ExtensionMode extensionMode);

    // U+FEFF, header and one row per item, all fields quoted, CR LF between
    // lines and none after the last. pathMode has no effect.
    static QString generateCSV(const QList<ScannedItem> &items, PathMode pathMode,
                               ExtensionMode extensionMode, AppLanguage lang);

    // The same texts as UTF-8 bytes, built directly (what files, the
    // clipboard's large cases and quarvo-list write); identical to
    // generate*(...).toUtf8().
    static QByteArray generatePlainTextUtf8(const QList<ScannedItem> &items, PathMode pathMode,
                                            ExtensionMode extensionMode);
    static QByteArray generateCSVUtf8(const QList<ScannedItem> &items, PathMode pathMode,
                                      ExtensionMode extensionMode, AppLanguage lang);

    // The same bytes handed to `sink` in pieces of about a megabyte, so that
    // a caller writing to a file or a pipe never holds the whole text. Stops
    // and returns false as soon as `sink` returns false.
    using ByteSink = std::function<bool(QByteArrayView)>;
    static bool writePlainTextUtf8(const QList<ScannedItem> &items, PathMode pathMode,
                                   ExtensionMode extensionMode, const ByteSink &sink);
    static bool writeCSVUtf8(const QList<ScannedItem> &items, PathMode pathMode,
                             ExtensionMode extensionMode, AppLanguage lang, const ByteSink &sink);
};

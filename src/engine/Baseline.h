#pragma once

// A listing saved earlier as Quarvo's JSON, read back to be held against a
// new scan: the folder it lists, the options it was made with, and its items
// as records (their exact bytes, the `_base64` keys decoded), placed in a
// table of their own below the folder they are compared with.
//
// The file is read in one pass, a piece at a time: nothing but the records
// and an index of them by folder and name is kept, so a listing of a million
// entries costs about what its records do, and a file that is no listing is
// given up at its first bytes. A path is split into folders as it is read;
// each folder is kept once, by name, so a listing of a chain thousands of
// folders deep keeps no long paths either.

#include "ChildIndex.h"
#include "Enums.h"
#include "ListingOptions.h"
#include "Scan.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Baseline
{
public:
    static constexpr std::uint32_t noFolder = ChildIndex::none;

    // What the listing was made with, as its "options" say.
    struct Options
    {
        ScanDepth depth = ScanDepth::shallow;
        int maxDepth = 0; // 0: no limit
        // Item type, visibility, the rules' patterns, .gitignore and the
        // search shape which items it holds; the others only how it was
        // written.
        ListingOptions listing;
    };

    const QByteArray &folder() const { return m_folder; } // as the file names it
    const Options &options() const { return m_options; }
    // Its items in the file's order, as records below the folder given to
    // the reader.
    const Scan &scan() const { return *m_scan; }
    const std::shared_ptr<const Scan> &sharedScan() const { return m_scan; }
    qsizetype size() const { return m_scan->size(); }

    // What the link at `position` held; null when the file gives none.
    QByteArray targetOf(qsizetype position) const { return m_targets.value(quint32(position)); }

    // The folder `name` in the table folder `folder` (the root: the listed
    // folder), or noFolder. A name holding "/" is looked for part by part.
    std::uint32_t childFolder(std::uint32_t folder, QByteArrayView name) const;
    // The position of the record `name` in `folder`, or -1.
    qsizetype recordAt(std::uint32_t folder, QByteArrayView name) const;
    // The record at a path below the folder ("a/b/c"), or -1.
    qsizetype recordAtPath(QByteArrayView relativePath) const;
    // Each folder of a walk's table as a folder of this listing (noFolder
    // where it has none).
    std::vector<std::uint32_t> foldersOf(const ItemTable &table) const;

private:
    friend class BaselineReader;

    QByteArray m_folder;
    Options m_options;
    std::shared_ptr<const Scan> m_scan;
    QHash<quint32, QByteArray> m_targets;
    ChildIndex m_folderIndex; // table folders by parent and name
    ChildIndex m_recordIndex; // records by folder and name
};

// Why a file could not be read as a saved listing.
struct BaselineProblem
{
    enum class Kind {
        unreadable,  // cannot be opened or read (errno in `error`)
        notAListing, // not JSON, or JSON without a listing's folder and items
        damaged,     // a listing, but something in it is not as Quarvo writes it
        truncated,   // ends before the listing does
        tooLarge,    // more than can be compared
        stopped,     // the reading was asked to stop
    };
    // What is wrong in a damaged or too large one.
    enum class Detail {
        none,
        syntax,       // not JSON at this point
        missingKey,   // an item without its path or type
        badPath,      // a path that is not one below the folder (`value`)
        badType,      // `value` is no type
        badDate,      // `value` is no modification time
        badNumber,    // a size or count that is not a whole number
        badOption,    // an option with a value no listing has (`value`)
        duplicate,    // the path `value` is there twice
        countDiffers, // "count" says `expected`, the items are `found`
        longText,     // a text longer than kMaxText
        longName,     // a name longer than a name may be
        tooDeep,      // nested deeper than kMaxNesting
        tooMany,      // more items than a listing can hold
    };
    Kind kind = Kind::notAListing;
    Detail detail = Detail::none;
    int error = 0;
    qint64 line = 0; // 1-based, where it was found; 0 for what only the whole shows
    QByteArray value;
    qint64 expected = 0;
    qint64 found = 0;

    // One line for the user in `lang`, naming the file as `fileName`.
    QString message(AppLanguage lang, const QString &fileName) const;
};

// Reads a saved listing from a file or an open descriptor (a pipe will do).
// The head first, the folder and the options, so that a scan with those
// options can start while the items are still being read.
class BaselineReader
{
public:
    // The longest text and the deepest nesting a listing is read with.
    static constexpr qsizetype kMaxText = qsizetype(64) << 20;
    static constexpr int kMaxNesting = 64;

    struct Source
    {
        QString path;  // opened and closed by the reader
        int fd = -1;   // or a descriptor the caller keeps open
        bool regularFileOnly = false; // refuse FIFOs, devices, folders (the window)
        // How much is read at a time; tests make it tiny, so that every
        // token is cut somewhere by the end of a piece.
        qsizetype pieceSize = qsizetype(1) << 20;
    };

    explicit BaselineReader(Source source);
    ~BaselineReader();
    BaselineReader(const BaselineReader &) = delete;
    BaselineReader &operator=(const BaselineReader &) = delete;

    // Reads up to the items. False on a problem; true also when the file
    // gives its options only after the items (hasOptions() then says no).
    bool readHead();
    const QByteArray &folder() const;
    bool hasOptions() const;
    const Baseline::Options &options() const;

    // Reads the rest (the head too, if not read yet). `base`: the folder the
    // records are placed below (their full paths, which a search looks at);
    // the listing's own folder when empty. `stop`, when set by another
    // thread, ends the reading with a `stopped` problem.
    std::shared_ptr<const Baseline> readAll(const QByteArray &base = {}, const std::atomic<bool> *stop = nullptr);

    const std::optional<BaselineProblem> &problem() const;

    // A "modified" value ("2026-03-01T14:05:09+01:00", "Z" for UTC, years of
    // more digits or with a sign) as seconds since the epoch: the offset it
    // carries decides, never the zone of the machine reading it.
    static std::optional<qint64> secondsOf(QByteArrayView isoTime);

    // The whole of it in one call.
    static std::shared_ptr<const Baseline> read(Source source, const QByteArray &base,
                                                std::optional<BaselineProblem> *problem,
                                                const std::atomic<bool> *stop = nullptr);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

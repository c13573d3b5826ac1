#pragma once

// The scans of one window: each walk runs on a worker with its own copies of
// the folder, the depth and the options, derives the first listing there,
// and hands it back to the window's thread. Only the newest walk's outcome
// is handed back; a newer request tells the running walk to stop. While a
// walk runs, its progress is polled a few times a second.
//
// What is said about a finished scan (stopped early, folders it could not
// read, the folder itself unreadable) is a ScanReport.

#include "Enums.h"
#include "FileScanner.h"
#include "GitIgnore.h"
#include "ListingOptions.h"
#include "ListingPipeline.h"
#include "Scan.h"

#include <QList>
#include <QObject>
#include <QString>
#include "FolderPath.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

// How far a running scan has come, as last polled.
struct ScanProgress
{
    qint64 entriesFound = 0;
    QString folder; // the folder being read, absolute
    friend bool operator==(const ScanProgress &, const ScanProgress &) = default;
};

// What the window tells about the last scan.
struct ScanReport
{
    bool incomplete = false;        // stopped before its end
    std::optional<QString> failure; // the folder itself could not be read
    QList<UnreadableEntry> unreadable;
    // Ignore files not read and repositories not obeyed: told beside the
    // unreadable entries, as they too leave the listing other than asked.
    std::vector<gitignore::Warning> ignoreWarnings;
    bool noticeShown = false;       // the unreadable entries' notice, until dismissed

    static ScanReport of(const Scan &scan, AppLanguage language);
    // One line per unreadable entry, "PATH: REASON", then one per ignore
    // warning.
    QString unreadableLines(AppLanguage language) const;
    // The notice: "N folders could not be read", the ignore warnings' count,
    // or both.
    QString noticeText(AppLanguage language) const;
};

class ScanRun : public QObject
{
    Q_OBJECT

public:
    // Called on a worker thread with copies of the folder and the depth; it
    // tells its progress through the control and stops early once asked to.
    using ScanFunction =
        std::function<ScanResult(const FolderPath &folder, ScanDepth depth, ScanControl &control)>;

    // What a finished walk hands over: the scan, and the pipeline over it
    // with the listing made for the options it started with.
    struct Outcome
    {
        std::shared_ptr<const Scan> scan;
        ListingPipeline pipeline;
    };

    explicit ScanRun(QObject *parent = nullptr);
    ~ScanRun() override;

    void setScanFunction(ScanFunction scan);
    void setProgressInterval(int ms);

    // How long a stopped walk may take to come back before it is given up
    // and a stopped, empty outcome is handed over in its place.
    static constexpr int stopGracePeriodMs = 100;

    // Starts walking `folder`. `finished` runs on this object's thread,
    // never inside this call, unless a newer start() comes first.
    void start(const FolderPath &folder, ScanDepth depth, const ListingOptions &options,
               std::function<void(Outcome)> finished);
    // Asks the running walk to end early; what it found so far is handed
    // over, marked stopped. A walk that does not come back within the grace
    // period (stuck in a read) is left to finish alone, and its outcome is
    // dropped: an empty listing, marked stopped, is handed over instead.
    // Once the records are being derived it is waited for.
    void stop();
    bool isRunning() const { return m_control != nullptr; }
    ScanProgress progress() const { return m_progress; }

Q_SIGNALS:
    void progressChanged();

private:
    void poll();
    void abandon();
    void handOver(Outcome outcome);

    ScanFunction m_scan;
    quint64 m_generation = 0;
    std::shared_ptr<ScanControl> m_control;
    std::shared_ptr<std::atomic<bool>> m_deriving; // the running walk is past its last read
    std::function<void(Outcome)> m_finished;
    QByteArray m_folder;
    ScanDepth m_depth = ScanDepth::shallow;
    QTimer *m_poll;
    QTimer *m_abandon;
    ScanProgress m_progress;
};

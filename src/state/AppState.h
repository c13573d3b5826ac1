#pragma once

// The whole behaviour of one Quarvo window, without a widget: its listing
// session (the folder, its scan, the options and the listing shown), the
// window's own inputs and messages, and the actions. Views read it on its
// signals and call its actions.
//
// A property that takes a new value emits changed() and the signal of its
// kind (folderChanged(), scanChanged(), optionsChanged(), ...); an equal one
// emits nothing. An action that changes several properties (Enable all,
// selecting a folder) emits each kind once, at its end. The shown listing has
// its own signal, listingChanged(), sent only when what it shows changes.
// Each view listens to the kinds it shows; reading never emits.

#include "Baseline.h"
#include "ComparedScan.h"
#include "Comparison.h"
#include "Enums.h"
#include "ExclusionItem.h"
#include "FeedbackMessages.h"
#include "FileScanner.h"
#include "Files.h"
#include "FolderPath.h"
#include "ListingOptions.h"
#include "ListingSnapshot.h"
#include "ListingView.h"
#include "ScanRun.h"
#include "ScannedItem.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppStateServices; // desktop services; see AppStateServices.h
struct ComparisonWork;   // what a comparison's worker makes

class AppState : public QObject
{
    Q_OBJECT

public:
    // `services` may be null: the real desktop services are then used
    // (clipboard, file manager, Downloads folder); without a save dialog
    // service, saveAs() does nothing.
    explicit AppState(std::shared_ptr<AppStateServices> services = nullptr, QObject *parent = nullptr);
    ~AppState() override;

    AppStateServices &services() const;

    // ---- stored properties (launch values in the constructor) ----
    AppLanguage language() const;
    void setLanguage(AppLanguage v);

    // The folder listed, symbolic links resolved; the same as a file URL.
    std::optional<FolderPath> currentFolder() const;
    std::optional<QUrl> currentFolderURL() const;

    QString folderPathInput() const;
    void setFolderPathInput(const QString &v);

    bool isScanning() const;

    std::optional<QString> errorMessage() const;
    void setErrorMessage(const std::optional<QString> &v); // the dismiss control sets none

    const QList<ScannedItem> &allScannedItems() const;

    ItemTypeFilter itemTypeFilter() const;
    void setItemTypeFilter(ItemTypeFilter v);
    PathMode pathMode() const;
    void setPathMode(PathMode v);
    ExtensionMode extensionMode() const;
    void setExtensionMode(ExtensionMode v);
    VisibilityFilter visibilityFilter() const;
    void setVisibilityFilter(VisibilityFilter v);
    ScanDepth scanDepth() const;
    // A new depth needs new data from the disk: with a folder chosen, it is
    // scanned again.
    void setScanDepth(ScanDepth v);
    SortOrder sortOrder() const;
    void setSortOrder(SortOrder v);

    const QList<ExclusionItem> &exclusions() const;

    QString customExclusionInput() const;
    void setCustomExclusionInput(const QString &v);

    QString searchQuery() const;
    void setSearchQuery(const QString &v);

    // Everything above that shapes the listing, as the one value the listing
    // pipeline takes (the enabled rules as their patterns).
    const ListingOptions &listingOptions() const;

    std::optional<QString> copyFeedback() const;
    std::optional<ExportFeedback> exportFeedback() const;

    // ---- derived values ----
    // The shown listing, with the options it was made with. Up to a few ten
    // thousand records it follows every change at once. A larger one is
    // derived on a worker, and until listingChanged() tells it is done
    // these values are the last finished listing's; the actions that take
    // the listing out (copy, save) use the current one.
    const ListingSnapshot &snapshot() const;
    // Its rows: positions into allScannedItems() in display order.
    const ListingView &listing() const;
    qsizetype folderCount() const;
    qsizetype fileCount() const;
    qsizetype totalCount() const;
    const QString &plainTextOutput() const;
    QString csvOutput() const;

    // Whether a large listing is being derived for the current options.
    bool isDerivingListing() const;
    // The listing for the current options, made now if a worker still has
    // it: what Copy and the saves take, and what the window prints.
    const ListingSnapshot &settledSnapshot();

    // ---- a scan's progress, end and what it could not read ----
    // Polled from the running walk a few times a second while isScanning();
    // scanProgressChanged() tells each change.
    ScanProgress scanProgress() const;
    // Ends the running scan early; what it found so far becomes the listing,
    // marked incomplete until the next scan starts. Nothing without a scan.
    void stopScan();
    bool isListingIncomplete() const;
    // The last scan failed as a whole: the folder itself could not be read.
    bool scanFailed() const;
    std::optional<QString> scanFailureReason() const;
    // What the last scan could not read (empty while a scan runs), and
    // whether its notice is still shown (until dismissed or the next scan).
    const QList<UnreadableEntry> &unreadableEntries() const;
    bool isUnreadableNoticeShown() const;
    void dismissUnreadableNotice();
    // One line per unreadable entry, "PATH: REASON", then one per ignore file
    // not read or repository not obeyed, in the current language.
    QString unreadableReport() const;
    // The notice's text: "N folders could not be read", and how many ignore
    // files or repositories were not obeyed when there are any.
    QString unreadableNotice() const;
    void copyUnreadableReport();
    // Whether the listing may be taken out (copied, saved): never while a
    // scan runs, when it may belong to another folder than the one shown.
    bool canExport() const;

    // ---- actions ----
    void selectFolder(const FolderPath &folder);
    // A location from a drop or a dialog; anything but a local file URL is
    // no folder.
    void selectFolder(const QUrl &url);
    void applyPathInput();
    void scanCurrentDirectory();

    void toggleExclusion(const QString &id);
    void setAllExclusions(bool enabled);
    void addCustomExclusion();
    void removeCustomExclusion(const QString &pattern);

    // Whether what git ignores is left out too (.gitignore files and the
    // repository's and user's exclude files); off at launch. Switching it on
    // scans again unless the last scan already made the decisions.
    bool respectsGitignore() const;
    void setRespectsGitignore(bool v);
    // The .gitignore decisions the listing applies now, one flag per record
    // of allScannedItems() (as filterAndSort takes them); empty when none do.
    const std::vector<bool> &gitignoreDecisions() const;

    void copyToClipboard();
    // .TXT or .CSV into the Downloads folder.
    void exportToDownloads(ExportFormat format);
    // Any format, where the save dialog says.
    void saveAs(ExportFormat format);
    void revealInFinder(const QUrl &url);
    // Save As PDF: asks where as Save As does ("<folder>_list_<stamp>.pdf"),
    // then hands the chosen path and the listing at that moment to `write`,
    // which draws the pages (off this thread, for as long as they take) and
    // tells how it went with reportSaved(). A scan started meanwhile is
    // waited for, so that the pages hold its listing.
    using PdfWriter = std::function<void(const QString &path, const ListingSnapshot &listing)>;
    void saveAsPdf(PdfWriter write);
    // A file the window wrote itself (a PDF): "Saved: NAME" with the way to
    // it, or the error line, as for every save.
    void reportSaved(const QString &path, const files::WriteResult &result);

    // The current listing in `format`: the bytes quarvo-list writes for the
    // same folder and options (tree and Markdown with --totals, which the
    // window's files always carry).
    QByteArray listingBytes(ExportFormat format);

    // The export file name for `format` at the current moment:
    // "<folder>_list_<yyyyMMdd_HHmmss><extension>" ("Folder" without a
    // folder), the format's own extension (".txt" for the tree).
    QString exportFileName(ExportFormat format) const;

    // ---- comparison with a saved listing ----
    // Compare with Saved Listing...: asks for a JSON listing, then
    // compareWith() it.
    void compareWithSavedListing();
    // Holds the folder against the listing saved in `path`, read off this
    // thread. One of another folder is compared only after asking; without
    // a folder, the one it lists is opened. The saved options are taken
    // over and the folder is scanned again, so that what is compared is the
    // folder as it is now; a file that is no listing says why in the error
    // line. While comparing, the listing shows the comparison's rows (the
    // removed ones too) under every option and search, and the text forms
    // of Copy and the saves are the differences as quarvo-list --compare
    // writes them.
    void compareWith(const QString &path);
    bool isComparing() const;
    // The comparison under the current options: each shown record's status,
    // the differences and their counts. Null while it is being made.
    std::shared_ptr<const ComparedMarks> comparisonMarks() const;
    comparison::Counts comparisonCounts() const;
    // The saved listing's file name, and the folder it lists.
    QString comparisonFileName() const;
    QString comparisonFolder() const;
    // While an option that decides which entries are listed differs from the
    // saved listing's: "Options differ from the saved listing's: ..."; else
    // empty.
    QString comparisonNotice() const;
    // Only the differences, or every row of the comparison.
    bool showsChangesOnly() const;
    void setShowsChangesOnly(bool v);
    void endComparison();

    // Feedback delays; the product uses 2500 and 5000 ms. Tests shorten them.
    void setFeedbackDelays(int copyMs, int exportMs);
    // How often a running scan's progress is polled; 250 ms in the product.
    void setProgressInterval(int ms);

    // The walk a scan runs on its worker thread: FileScanner::scan unless
    // replaced. Tests replace it to decide when each scan ends. It is called
    // on a worker thread with copies of the folder and the depth, tells its
    // progress through the control and must stop early once asked to. A
    // function taking `const std::atomic<bool> *` gets the stop flag alone.
    using ScanFunction = ScanRun::ScanFunction;
    void setScanFunction(ScanFunction scan);

Q_SIGNALS:
    // Stored properties took new values (once per setter or action), of
    // whatever kind; the kinds' own signals come first.
    void changed();
    // The folder listed or the path field's text.
    void folderChanged();
    // A scan started or ended, or what is said about the last one changed
    // (stopped early, unreadable entries and their notice, failure).
    void scanChanged();
    // The running scan's progress moved on; only scanProgress() changed.
    void scanProgressChanged();
    // What shapes the listing or how it is scanned: item type, visibility,
    // the rules, .gitignore, order, search, path and extension mode, depth.
    void optionsChanged();
    // The interface language (also the listing's words).
    void languageChanged();
    // The new-pattern field's text.
    void exclusionInputChanged();
    // The error line or a feedback message.
    void feedbackChanged();
    // The shown listing (its records, their order or how each is written)
    // is another than before; counts and texts follow it.
    void listingChanged();
    // A comparison began or ended, was made for other options or another
    // scan, or its changes-only switch moved.
    void comparisonChanged();

private:
    class Batch;
    enum Change : unsigned {
        FolderChange = 1,
        ScanChange = 2,
        OptionsChange = 4, // also shapes the listing: it is derived again
        LanguageChange = 8,
        ExclusionInputChange = 16,
        FeedbackChange = 32,
        ComparisonChange = 64,
    };
    // Properties of these kinds changed.
    void touched(unsigned changes);
    void flush();
    // The listing for the current options, made now if a worker still has it.
    void settleListing();
    // The rules changed: the listing follows their patterns.
    void rulesEdited();

    void writeBytes(const QByteArray &contents, const QString &path, const QString &successMessage);
    void reportWrite(const QString &path, const files::WriteResult &result, const QString &successMessage);
    void applyScan(ScanRun::Outcome outcome);

    // The comparison's own steps (AppStateCompare.cpp).
    ListingOptions shownOptions() const;
    void beginComparison(std::shared_ptr<const Baseline> baseline, const QString &fileName);
    void compareScan(const ListingPipeline &plain);
    void markComparison();
    void comparisonMade(quint64 generation, ComparisonWork made);
    void settleComparison();

    struct Private;
    std::unique_ptr<Private> d;
};

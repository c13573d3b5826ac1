#include "AppState.h"

#include "AppStateServices.h"
#include "DerivedListing.h"
#include "ListingDerivation.h"
#include "FileScanner.h"
#include "GitIgnore.h"
#include "Formatting.h"
#include "Listing.h"
#include "Messages.h"
#include "Paths.h"
#include "Text.h"
#include "Totals.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <bit>
#include <cstdint>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The last component of a location as given, the way a file manager names
// it: trailing slashes do not count, and the root is "/".
QString lastPathComponent(const QUrl &url)
{
    return paths::lastComponent(url.isLocalFile() ? url.toLocalFile() : url.path());
}

// The path of a local file location as the file system's bytes. The
// encoded form keeps bytes that are not UTF-8 as %XX (a file manager drops
// such a folder that way), where toLocalFile() would replace them.
QByteArray localPathBytes(const QUrl &url)
{
    if (!url.host().isEmpty()) // "file://host/x" stands for the path "//host/x"
        return QFile::encodeName(url.toLocalFile());
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

// A folder location that names exactly these bytes.
QUrl folderLocation(const QByteArray &path)
{
    const QString text = QFile::decodeName(path);
    if (QFile::encodeName(text) == path)
        return QUrl::fromLocalFile(text);
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
}

// What a scan's worker hands to the window's thread: the outcome and the
// listing it derived for the options current when the scan started, so that
// the first paint finds it made.
struct Handover
{
    ScanResult result; // its records are in `listing`
    DerivedListing listing;
};

template <typename T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

struct AppState::Private
{
    std::shared_ptr<AppStateServices> services;
    ScanFunction scan;

    // Stored properties, in declaration order.
    AppLanguage language = AppLanguage::en;
    std::optional<QUrl> currentFolderURL;
    QString folderPathInput;
    bool isScanning = false;
    std::optional<QString> errorMessage;
    ItemTypeFilter itemTypeFilter = ItemTypeFilter::all;
    PathMode pathMode = PathMode::nameOnly;
    ExtensionMode extensionMode = ExtensionMode::withExtension;
    VisibilityFilter visibilityFilter = VisibilityFilter::visibleOnly;
    ScanDepth scanDepth = ScanDepth::shallow;
    SortOrder sortOrder = SortOrder::foldersFirst;
    QList<ExclusionItem> exclusions = FileScanner::defaultExclusions();
    QString customExclusionInput;
    PreviewMode previewMode = PreviewMode::text;
    QString searchQuery;
    std::optional<QString> copyFeedback;
    std::optional<ExportFeedback> exportFeedback;
    bool isDropTargeted = false;
    bool isExclusionsExpanded = false;
    bool respectGitignore = false;

    // The last scan's records and what is derived from them. The .gitignore
    // decisions made by a scan with the option on are kept when it is
    // switched off, so switching it back on costs no scan.
    ListingDerivation *derivation = nullptr;
    const DerivedListing &listing() const { return derivation->listing(); }

    // Changes not yet told: an action's changes are told once, at its end.
    int batchDepth = 0;
    bool propertiesChanged = false;
    bool listingOptionsChanged = false;
    bool listingReplaced = false;

    int copyDelayMs = 2500;
    int exportDelayMs = 5000;

    // Scans: only the newest one's outcome is applied.
    quint64 scanGeneration = 0;
    std::shared_ptr<ScanControl> scanCancel;

    // What the window tells about the running scan and the last one.
    struct ScanFeedback
    {
        ScanProgress progress;
        QTimer *poll = nullptr;
        bool incomplete = false;                 // stopped before its end
        std::optional<QString> failure;          // the folder itself could not be read
        QList<UnreadableEntry> unreadable;
        bool noticeShown = false;
        // Work that must see the new listing, not the one being replaced.
        QList<std::function<void()>> afterScan;
    };
    ScanFeedback feedback;

    void noteScanOutcome(const ScanResult &result, qsizetype found, const QByteArray &folder)
    {
        feedback.incomplete = result.stopped;
        feedback.unreadable = result.unreadable;
        feedback.noticeShown = !result.unreadable.isEmpty();
        if (result.failed()) {
            feedback.failure = *result.error;
        } else if (found == 0 && result.unreadable.size() == 1
                   && result.unreadable.front().path == paths::withoutTrailingSlashes(folder)) {
            // A whole-tree walk does not fail, but one that could not even
            // open its folder found nothing because of that, not the filters.
            const UnreadableEntry &root = result.unreadable.front();
            feedback.failure = QFile::decodeName(root.path) + u": "_s
                               + messages::readFailureReason(language, root.error);
        }
    }

    ListingOptions listingOptions() const
    {
        ListingOptions o;
        o.itemType = itemTypeFilter;
        o.visibility = visibilityFilter;
        o.patterns = ListingOptions::enabledPatterns(exclusions);
        o.gitignore = respectGitignore;
        o.sortOrder = sortOrder;
        o.query = searchQuery;
        o.pathMode = pathMode;
        o.extensionMode = extensionMode;
        return o;
    }

    const ListingView &shown() const { return derivation->shown(); }

    bool gitignoreApplies() const { return respectGitignore && listing().hasGitignoreDecisions(); }
    const std::vector<bool> &leftOut() const
    {
        static const std::vector<bool> none;
        return gitignoreApplies() ? *listing().gitIgnored() : none;
    }

    // The shown listing as records of their own and as plain text, made
    // only when asked for (tests, Copy) and kept while the listing is the same.
    struct Copies
    {
        ListingView of;
        QList<ScannedItem> items;
        ListingView textOf;
        PathMode pathMode = PathMode::nameOnly;
        ExtensionMode extensionMode = ExtensionMode::withExtension;
        QString text;
    };
    Copies copies;

    const QList<ScannedItem> &shownItems()
    {
        const ListingView &view = shown();
        if (!copies.of.isSharedWith(view)) {
            copies.items = view.toList();
            copies.of = view;
        }
        return copies.items;
    }

    const QString &plainTextOutput()
    {
        const ListingView &view = shown();
        if (!copies.textOf.isSharedWith(view) || copies.pathMode != pathMode
            || copies.extensionMode != extensionMode) {
            copies.text = FileScanner::listingPlainText(view, pathMode, extensionMode);
            copies.textOf = view;
            copies.pathMode = pathMode;
            copies.extensionMode = extensionMode;
        }
        return copies.text;
    }

    QByteArray fileContents(ExportFormat format, const ListingView &items)
    {
        return format == ExportFormat::csv
                   ? FileScanner::listingCSVUtf8(items, extensionMode, language)
                   : FileScanner::listingPlainTextUtf8(items, pathMode, extensionMode);
    }
};

AppState::AppState(std::shared_ptr<AppStateServices> services, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->services = services ? std::move(services) : AppStateServices::system();
    d->scan = [](const QUrl &folder, ScanDepth depth, ScanControl &control) {
        return FileScanner::scan(folder, depth, control);
    };
    d->feedback.poll = new QTimer(this);
    d->feedback.poll->setInterval(250);
    connect(d->feedback.poll, &QTimer::timeout, this, &AppState::pollScanProgress);
    d->derivation = new ListingDerivation(this);
    connect(d->derivation, &ListingDerivation::published, this, &AppState::listingChanged);
}

// Holds back the signals of the changes made in its scope, and sends each
// kind once when the outermost one ends.
class AppState::Batch
{
public:
    explicit Batch(AppState &state) : m_state(state) { ++m_state.d->batchDepth; }
    ~Batch()
    {
        if (--m_state.d->batchDepth == 0)
            m_state.flush();
    }
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

private:
    AppState &m_state;
};

void AppState::touched(bool listing)
{
    d->propertiesChanged = true;
    d->listingOptionsChanged |= listing;
    if (d->batchDepth == 0)
        flush();
}

void AppState::flush()
{
    // Derived before either signal, so that both find the listing current
    // when it could be made at once; the listing told first, so that a view
    // that repaints it on listingChanged() has nothing left to do on
    // changed() (at the end of a scan, both come).
    bool listingNew = std::exchange(d->listingReplaced, false);
    if (std::exchange(d->listingOptionsChanged, false))
        listingNew |= d->derivation->request(d->listingOptions());
    const bool propertiesNew = std::exchange(d->propertiesChanged, false);
    if (listingNew)
        Q_EMIT listingChanged();
    if (propertiesNew)
        Q_EMIT changed();
}

const ListingView &AppState::settledListing() const
{
    if (d->derivation->settle())
        Q_EMIT const_cast<AppState *>(this)->listingChanged();
    return d->shown();
}

AppState::~AppState()
{
    // The worker holds only its own copies; tell it nobody waits for it.
    if (d->scanCancel)
        d->scanCancel->requestStop();
}

AppStateServices &AppState::services() const { return *d->services; }

// ---- stored properties ----

AppLanguage AppState::language() const { return d->language; }
void AppState::setLanguage(AppLanguage v)
{
    if (!assign(d->language, v))
        return;
    // The table's words are the language's: same records, other display.
    d->listingReplaced = true;
    touched();
}

std::optional<QUrl> AppState::currentFolderURL() const { return d->currentFolderURL; }

QString AppState::folderPathInput() const { return d->folderPathInput; }
void AppState::setFolderPathInput(const QString &v)
{
    if (assign(d->folderPathInput, v))
        touched();
}

bool AppState::isScanning() const { return d->isScanning; }

std::optional<QString> AppState::errorMessage() const { return d->errorMessage; }
void AppState::setErrorMessage(const std::optional<QString> &v)
{
    if (assign(d->errorMessage, v))
        touched();
}

const QList<ScannedItem> &AppState::allScannedItems() const { return d->listing().records(); }

ItemTypeFilter AppState::itemTypeFilter() const { return d->itemTypeFilter; }
void AppState::setItemTypeFilter(ItemTypeFilter v)
{
    if (assign(d->itemTypeFilter, v))
        touched(true);
}

PathMode AppState::pathMode() const { return d->pathMode; }
void AppState::setPathMode(PathMode v)
{
    if (assign(d->pathMode, v))
        touched(true);
}

ExtensionMode AppState::extensionMode() const { return d->extensionMode; }
void AppState::setExtensionMode(ExtensionMode v)
{
    if (assign(d->extensionMode, v))
        touched(true);
}

VisibilityFilter AppState::visibilityFilter() const { return d->visibilityFilter; }
void AppState::setVisibilityFilter(VisibilityFilter v)
{
    if (assign(d->visibilityFilter, v))
        touched(true);
}

ScanDepth AppState::scanDepth() const { return d->scanDepth; }
void AppState::setScanDepth(ScanDepth v)
{
    if (!assign(d->scanDepth, v))
        return;
    Batch batch(*this);
    touched();
    scanCurrentDirectory();
}

SortOrder AppState::sortOrder() const { return d->sortOrder; }
void AppState::setSortOrder(SortOrder v)
{
    if (assign(d->sortOrder, v))
        touched(true);
}

const QList<ExclusionItem> &AppState::exclusions() const { return d->exclusions; }

QString AppState::customExclusionInput() const { return d->customExclusionInput; }
void AppState::setCustomExclusionInput(const QString &v)
{
    if (assign(d->customExclusionInput, v))
        touched();
}

PreviewMode AppState::previewMode() const { return d->previewMode; }
void AppState::setPreviewMode(PreviewMode v)
{
    if (assign(d->previewMode, v))
        touched();
}

QString AppState::searchQuery() const { return d->searchQuery; }
void AppState::setSearchQuery(const QString &v)
{
    if (assign(d->searchQuery, v))
        touched(true);
}

std::optional<QString> AppState::copyFeedback() const { return d->copyFeedback; }
std::optional<ExportFeedback> AppState::exportFeedback() const { return d->exportFeedback; }

bool AppState::isDropTargeted() const { return d->isDropTargeted; }
void AppState::setDropTargeted(bool v)
{
    if (assign(d->isDropTargeted, v))
        touched();
}

bool AppState::isExclusionsExpanded() const { return d->isExclusionsExpanded; }
void AppState::setExclusionsExpanded(bool v)
{
    if (assign(d->isExclusionsExpanded, v))
        touched();
}

// ---- derived values ----

const ListingView &AppState::listing() const { return d->shown(); }

qsizetype AppState::folderCount() const { return d->derivation->shownFolders(); }

qsizetype AppState::fileCount() const { return totalCount() - folderCount(); }

qsizetype AppState::totalCount() const { return d->shown().size(); }

const QString &AppState::plainTextOutput() const { return d->plainTextOutput(); }

bool AppState::isDerivingListing() const { return d->derivation->isDeriving(); }

QString AppState::csvOutput() const
{
    return FileScanner::listingCSV(d->shown(), d->extensionMode, d->language);
}

// ---- folder selection and scanning ----

void AppState::selectFolder(const QUrl &url)
{
    // The bytes as given, never a decoded text: a folder whose name is not
    // valid UTF-8 must be found, listed and scanned like any other.
    QByteArray given = url.isLocalFile() ? localPathBytes(url) : QByteArray();
    QByteArray resolved;
    // A NUL would cut the path short and name another folder.
    if (!given.isEmpty() && !given.contains('\0')) {
        if (!given.startsWith('/'))
            given = QFile::encodeName(paths::absolutePath(QString())) + '/' + given;
        resolved = paths::resolved(given);
    }
    // An empty path names nothing, not the process's current folder.
    if (resolved.isEmpty() || !paths::isFolder(resolved)) {
        setErrorMessage(messages::notAFolder(d->language, lastPathComponent(url)));
        return;
    }
    Batch batch(*this);
    if (assign(d->currentFolderURL, std::optional<QUrl>(folderLocation(resolved))))
        touched();
    setFolderPathInput(QFile::decodeName(resolved));
    setErrorMessage(std::nullopt);
    scanCurrentDirectory();
}

void AppState::applyPathInput()
{
    const std::optional<QString> typed = listing::readTypedPath(d->folderPathInput);
    if (!typed)
        return;
    selectFolder(QUrl::fromLocalFile(listing::absoluteLocation(*typed)));
}

void AppState::scanCurrentDirectory()
{
    if (!d->currentFolderURL)
        return;
    Batch batch(*this);
    // What was said about the last scan goes with the change to scanning.
    Private::ScanFeedback &feedback = d->feedback;
    feedback.progress = ScanProgress{0, QFile::decodeName(localPathBytes(*d->currentFolderURL))};
    feedback.incomplete = false;
    feedback.failure.reset();
    feedback.unreadable.clear();
    feedback.noticeShown = false;
    feedback.poll->start();
    Q_EMIT scanProgressChanged();
    d->isScanning = true;
    touched();
    setErrorMessage(std::nullopt);

    // A newer request makes the running walk pointless: stop it early.
    if (d->scanCancel)
        d->scanCancel->requestStop();
    auto cancel = std::make_shared<ScanControl>();
    d->scanCancel = cancel;
    const quint64 generation = ++d->scanGeneration;

    const QUrl folder = *d->currentFolderURL;
    const QByteArray folderBytes = localPathBytes(folder);

    const ScanDepth depth = d->scanDepth;
    const ScanFunction scan = d->scan;
    const ListingOptions options = d->listingOptions();

    // A watcher, not a continuation: its signal always comes through the
    // event loop, so even a scan that ends at once is applied after this
    // call has returned. It dies with the state object, and the worker then
    // finishes alone with its own copies.
    auto *watcher = new QFutureWatcher<Handover>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, folderBytes] {
        watcher->deleteLater();
        if (generation != d->scanGeneration)
            return; // superseded: a newer scan is running or has been applied
        d->scanCancel.reset();
        d->feedback.poll->stop();
        Handover handover = watcher->future().takeResult();
        const bool failed = handover.result.failed();
        {
            Batch told(*this);
            if (failed)
                setErrorMessage(messages::scanError(d->language, *handover.result.error));
            d->noteScanOutcome(handover.result, handover.listing.records().size(), folderBytes);
            // The old listing and its copies can be a million records: they
            // are freed on a worker, not here.
            auto old = std::make_shared<Private::Copies>(std::move(d->copies));
            d->copies = {};
            (void)QtConcurrent::run([old = std::move(old)]() mutable { old.reset(); });
            d->listingReplaced |= d->derivation->reset(failed ? DerivedListing() : std::move(handover.listing),
                                                       d->listingOptions());
            d->isScanning = false;
            touched();
        }
        for (const std::function<void()> &work : std::exchange(d->feedback.afterScan, {}))
            work();
        // The option was switched on while a scan without it ran.
        if (!failed && d->respectGitignore && !d->listing().hasGitignoreDecisions() && !d->isScanning)
            scanCurrentDirectory();
    });
    watcher->setFuture(QtConcurrent::run([scan, folder, folderBytes, depth, cancel, options] {
        Handover h;
        h.result = scan(folder, depth, *cancel);
        // A stopped scan's partial listing is shown too, so it gets its
        // decisions as well.
        std::optional<std::vector<bool>> ignored;
        if (options.gitignore && !h.result.failed())
            ignored = gitignore::Rules::load(folderBytes, h.result.items)->ignored(h.result.items);
        h.listing = DerivedListing(std::move(h.result.items), std::move(ignored));
        h.result.items = {};
        // What the window will show first, derived here rather than on the
        // main thread at hand-over.
        if (!h.result.failed() && !cancel->stopRequested())
            h.listing.view(options);
        return h;
    }));
}

// ---- exclusion management ----

void AppState::toggleExclusion(const QString &id)
{
    if (listing::toggleExclusion(d->exclusions, id))
        touched(true);
}

void AppState::setAllExclusions(bool enabled)
{
    Batch batch(*this);
    for (ExclusionItem &rule : d->exclusions) {
        if (assign(rule.isEnabled, enabled))
            touched(true);
    }
}

void AppState::addCustomExclusion()
{
    // One change however many parts the input has.
    Batch batch(*this);
    const QString input = d->customExclusionInput;
    if (listing::addCustomExclusions(d->exclusions, input, [this] { touched(true); }))
        setCustomExclusionInput(QString());
}

bool AppState::respectsGitignore() const { return d->respectGitignore; }
const std::vector<bool> &AppState::gitignoreDecisions() const { return d->leftOut(); }
void AppState::setRespectsGitignore(bool v)
{
    if (!assign(d->respectGitignore, v))
        return;
    Batch batch(*this);
    touched(true);
    // The decisions come from the ignore files, which only a scan reads.
    if (v && !d->listing().hasGitignoreDecisions() && d->currentFolderURL && !d->isScanning)
        scanCurrentDirectory();
}

void AppState::removeCustomExclusion(const QString &pattern)
{
    if (listing::removeCustomExclusion(d->exclusions, pattern))
        touched(true);
}

// ---- clipboard, export and save ----

QString AppState::exportFileName(ExportFormat format) const
{
    return exportFileNameWith(fileExtension(format));
}

QString AppState::exportFileName(ListingFormat format) const
{
    return exportFileNameWith(formats::fileExtension(format));
}

QString AppState::exportFileNameWith(const QString &extension) const
{
    QString base;
    if (d->currentFolderURL)
        base = lastPathComponent(*d->currentFolderURL);
    // The root has no name that can be part of a file name.
    if (base.isEmpty() || base == u"/"_s)
        base = u"Folder"_s;
    return base + u"_list_"_s + formatting::exportStamp(QDateTime::currentDateTime()) + extension;
}

void AppState::setFeedbackDelays(int copyMs, int exportMs)
{
    d->copyDelayMs = copyMs;
    d->exportDelayMs = exportMs;
}

void AppState::setScanFunction(ScanFunction scan)
{
    d->scan = std::move(scan);
}

void AppState::copyToClipboard()
{
    if (!canExport())
        return;
    settledListing();
    services().setClipboardText(plainTextOutput());
    const QString message = messages::copied(d->language, totalCount());
    // Each copy has its own delay; it clears only its own message.
    if (assign(d->copyFeedback, std::optional<QString>(message)))
        touched();
    services().runLater(d->copyDelayMs, this, [this, message] {
        if (d->copyFeedback == message) {
            d->copyFeedback.reset();
            touched();
        }
    });
}

void AppState::writeListing(ExportFormat format, const QString &path, const QString &successMessage)
{
    writeBytes(d->fileContents(format, settledListing()), path, successMessage);
}

void AppState::writeBytes(const QByteArray &contents, const QString &path, const QString &successMessage)
{
    const files::WriteResult written = services().writeFile(path, contents);
    if (!written.ok) {
        setErrorMessage(messages::saveFailed(d->language, written));
        return;
    }
    showExportFeedback(successMessage, QUrl::fromLocalFile(path));
}

void AppState::exportToDownloads(ExportFormat format)
{
    if (!canExport())
        return;
    const std::optional<QString> downloads = services().downloadsFolder();
    if (!downloads) {
        setErrorMessage(messages::noDownloadsFolder(d->language));
        return;
    }
    const QString name = exportFileName(format);
    const QString target = QDir(*downloads).filePath(name);
    writeListing(format, target, messages::savedToDownloads(d->language, name));
}

void AppState::saveAs(ExportFormat format)
{
    if (!canExport())
        return;
    const bool csv = format == ExportFormat::csv;
    const QString filter = csv ? pick(d->language, u"CSV files (*.csv)"_s, u"Файлы CSV (*.csv)"_s)
                               : pick(d->language, u"Text files (*.txt)"_s,
                                      u"Текстовые файлы (*.txt)"_s);
    const QString suffix = csv ? u"csv"_s : u"txt"_s;
    askAndSave(exportFileName(format), filter, suffix,
               [format](AppState &self) { return self.d->fileContents(format, self.settledListing()); });
}

void AppState::saveAs(ListingFormat format)
{
    if (!canExport())
        return;
    QString filter;
    switch (format) {
    case ListingFormat::txt:
        return saveAs(ExportFormat::txt);
    case ListingFormat::csv:
        return saveAs(ExportFormat::csv);
    case ListingFormat::tree:
        filter = pick(d->language, u"Text files (*.txt)"_s, u"Текстовые файлы (*.txt)"_s);
        break;
    case ListingFormat::json:
        filter = pick(d->language, u"JSON files (*.json)"_s, u"Файлы JSON (*.json)"_s);
        break;
    case ListingFormat::markdown:
        filter = pick(d->language, u"Markdown files (*.md)"_s, u"Файлы Markdown (*.md)"_s);
        break;
    case ListingFormat::html:
        filter = pick(d->language, u"Web pages (*.html)"_s, u"Веб-страницы (*.html)"_s);
        break;
    }
    askAndSave(exportFileName(format), filter, formats::fileExtension(format).sliced(1),
               [format](AppState &self) { return self.listingBytes(format); });
}

void AppState::askAndSave(const QString &name, const QString &filter, const QString &suffix,
                          std::function<QByteArray(AppState &)> contents)
{
    QPointer<AppState> self(this);
    services().askSavePath(name, filter, suffix, [self, contents = std::move(contents)](std::optional<QString> path) {
        if (!self || !path || path->isEmpty())
            return;
        // The state at the moment of the answer decides contents and language;
        // a scan started since then is waited for, so the file holds its listing.
        auto write = [self, contents, path = *path] {
            if (self)
                self->writeBytes(contents(*self), path,
                                 messages::savedAs(self->d->language, QFileInfo(path).fileName()));
        };
        if (self->isScanning())
            self->d->feedback.afterScan.append(std::move(write));
        else
            write();
    });
}

QByteArray AppState::listingBytes(ListingFormat format) const
{
    settledListing();
    const QList<ScannedItem> &listed = d->shownItems();
    formats::Options options;
    options.depth = d->scanDepth;
    options.itemType = d->itemTypeFilter;
    options.pathMode = d->pathMode;
    options.extensionMode = d->extensionMode;
    options.visibility = d->visibilityFilter;
    options.sortOrder = d->sortOrder;
    options.lang = d->language;
    options.exclusions = ListingOptions::enabledPatterns(d->exclusions);
    options.gitignore = d->gitignoreApplies();
    options.search = d->searchQuery;
    options.totals = format == ListingFormat::tree || format == ListingFormat::markdown;
    const bool counted = options.totals || format == ListingFormat::json || format == ListingFormat::html;
    const ScanTotals totals = counted ? ScanTotals::compute(d->listing().records(), d->visibilityFilter,
                                                            d->exclusions, d->leftOut())
                                      : ScanTotals();
    const QByteArray folder = d->currentFolderURL ? localPathBytes(*d->currentFolderURL) : QByteArray();
    return formats::generate(format, {folder, listed, d->listing().records(), totals}, options);
}

void AppState::showExportFeedback(const QString &message, const QUrl &fileURL)
{
    if (assign(d->exportFeedback, std::optional<ExportFeedback>(ExportFeedback{message, fileURL})))
        touched();
    // Only the message is compared: a later save of the same name (same
    // second, same folder) is cleared by the earlier delay.
    services().runLater(d->exportDelayMs, this, [this, message] {
        if (d->exportFeedback && d->exportFeedback->message == message) {
            d->exportFeedback.reset();
            touched();
        }
    });
}

void AppState::revealInFinder(const QUrl &url)
{
    services().revealFile(url.toLocalFile());
}

// ---- a scan's progress, end and what it could not read ----

ScanProgress AppState::scanProgress() const { return d->feedback.progress; }

void AppState::pollScanProgress()
{
    if (!d->scanCancel)
        return;
    ScanProgress now{d->scanCancel->entriesFound(), d->feedback.progress.folder};
    if (const QByteArray folder = d->scanCancel->currentFolder(); !folder.isEmpty())
        now.folder = QFile::decodeName(folder);
    if (now == d->feedback.progress)
        return;
    d->feedback.progress = std::move(now);
    Q_EMIT scanProgressChanged();
}

void AppState::setProgressInterval(int ms) { d->feedback.poll->setInterval(ms); }

void AppState::stopScan()
{
    // The walk notices within one entry; its outcome, marked stopped, is
    // applied like any other.
    if (d->isScanning && d->scanCancel)
        d->scanCancel->requestStop();
}

bool AppState::isListingIncomplete() const { return d->feedback.incomplete; }

bool AppState::scanFailed() const { return d->feedback.failure.has_value(); }

std::optional<QString> AppState::scanFailureReason() const { return d->feedback.failure; }

const QList<UnreadableEntry> &AppState::unreadableEntries() const { return d->feedback.unreadable; }

bool AppState::isUnreadableNoticeShown() const { return d->feedback.noticeShown; }

void AppState::dismissUnreadableNotice()
{
    if (assign(d->feedback.noticeShown, false))
        touched();
}

QString AppState::unreadableReport() const
{
    QStringList lines;
    lines.reserve(d->feedback.unreadable.size());
    for (const UnreadableEntry &entry : std::as_const(d->feedback.unreadable))
        lines << QFile::decodeName(entry.path) + u": "_s
                     + messages::readFailureReason(d->language, entry.error);
    return lines.join(u'\n');
}

void AppState::copyUnreadableReport() { services().setClipboardText(unreadableReport()); }

bool AppState::canExport() const { return !d->isScanning; }

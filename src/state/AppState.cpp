/*
 * Holds the window's state and turns setters, actions and scan results into signals. Setters
 * mostly store through assign() and report a kind of change to touched(), which gathers kinds as
 * bits while a Batch is open; flush() then has the listing derived and emits one signal per kind.
 * Selecting a folder starts a scan, whose outcome comes back in applyScan() and replaces the
 * pipeline the listing is derived from. While a comparison is on, the text outputs give its
 * differences once they are made.
 */
#include "AppState_p.h"

#include "Formats.h"
#include "Messages.h"
#include "PathInput.h"
#include "Paths.h"

#include <QFile>

namespace {

// The gate behind "an equal value emits nothing": true only when the field really changed. Both
// arguments must have the same type T, which is why selectFolder() wraps its folder in an optional
// before the call.
template <typename T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

AppState::AppState(std::shared_ptr<AppStateServices> services, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    // Set before the feedback messages, which are built from it. Progress and published listings
    // are connected straight to their signals, past touched(), so neither causes a changed().
    d->services = services ? std::move(services) : AppStateServices::system();
    d->feedback = new FeedbackMessages(*d->services, this);
    connect(d->feedback, &FeedbackMessages::changed, this, [this] { touched(FeedbackChange); });
    d->scans = new ScanRun(this);
    connect(d->scans, &ScanRun::progressChanged, this, &AppState::scanProgressChanged);
    d->derivation = new ListingDerivation(this);
    connect(d->derivation, &ListingDerivation::published, this, &AppState::listingChanged);
}

// Kinds are OR-ed, so repeats cost nothing: a new depth (4) that starts a scan (2) inside one
// Batch makes 6, told by a single flush.
void AppState::touched(unsigned changes)
{
    d->changes |= changes;
    if (d->batchDepth == 0)
        flush();
}

// The pending bits are taken and cleared before anything is emitted, so a slot that calls a setter
// gets a flush of its own and does not repeat this one. changed() comes last, after the kinds' own
// signals.
void AppState::flush()
{
    // Derived before any signal, so that all find the listing current when
    // it could be made at once; the listing told first, so that a view that
    // repaints it on listingChanged() has nothing left to do on the others
    // (at the end of a scan, several come).
    unsigned changes = std::exchange(d->changes, 0);
    // Set by applyScan(): a new scan can replace the listing though no option changed.
    bool listingNew = std::exchange(d->listingReplaced, false);
    if (changes & OptionsChange) {
        if (d->comparing) {
            // The comparison follows the options first (at once when small),
            // held back so that its changes are told with these.
            ++d->batchDepth;
            markComparison();
            --d->batchDepth;
            // Picks up what markComparison() reported while the depth was raised. If that was
            // ComparisonChange, 4 becomes 68 and both kinds go out below, with no nested flush.
            changes |= std::exchange(d->changes, 0);
            listingNew |= std::exchange(d->listingReplaced, false);
        }
        // A true answer makes listingChanged() part of this flush. A listing left to a worker is
        // told later, through ListingDerivation::published.
        listingNew |= d->derivation->request(shownOptions());
    }
    if (listingNew)
        Q_EMIT listingChanged();
    if (changes & LanguageChange)
        Q_EMIT languageChanged();
    if (changes & FolderChange)
        Q_EMIT folderChanged();
    if (changes & ScanChange)
        Q_EMIT scanChanged();
    if (changes & OptionsChange)
        Q_EMIT optionsChanged();
    if (changes & ExclusionInputChange)
        Q_EMIT exclusionInputChanged();
    if (changes & FeedbackChange)
        Q_EMIT feedbackChanged();
    if (changes & ComparisonChange)
        Q_EMIT comparisonChanged();
    if (changes)
        Q_EMIT changed();
}

// Emits directly, without touched(): no stored property changed, so changed() is not due.
void AppState::settleListing()
{
    if (d->derivation->settle())
        Q_EMIT listingChanged();
}

// Defined here, where Private is a complete type; the unique_ptr could not delete it from the
// header.
AppState::~AppState() = default;

AppStateServices &AppState::services() const { return *d->services; }

// ---- stored properties ----

AppLanguage AppState::language() const { return d->options.language; }
void AppState::setLanguage(AppLanguage v)
{
    // The table's words are the language's: same rows, other texts.
    if (assign(d->options.language, v)) {
        // The cached differences are in the old language. They are dropped before touched(), so
        // that a view reading them on the signals gets them made anew.
        if (d->comparing)
            d->comparing->text.reset();
        // OptionsChange is needed too, as flush() derives the listing again for that kind only.
        touched(LanguageChange | OptionsChange);
    }
}

std::optional<FolderPath> AppState::currentFolder() const { return d->currentFolder; }

std::optional<QUrl> AppState::currentFolderURL() const
{
    if (!d->currentFolder)
        return std::nullopt;
    return d->currentFolder->toUrl();
}

QString AppState::folderPathInput() const { return d->folderPathInput; }
void AppState::setFolderPathInput(const QString &v)
{
    if (assign(d->folderPathInput, v))
        touched(FolderChange);
}

bool AppState::isScanning() const { return d->isScanning; }

std::optional<QString> AppState::errorMessage() const { return d->errorMessage; }
void AppState::setErrorMessage(const std::optional<QString> &v)
{
    if (assign(d->errorMessage, v))
        touched(FeedbackChange);
}

const QList<ScannedItem> &AppState::allScannedItems() const { return d->scan().records(); }

ItemTypeFilter AppState::itemTypeFilter() const { return d->options.itemType; }
void AppState::setItemTypeFilter(ItemTypeFilter v)
{
    if (assign(d->options.itemType, v))
        touched(OptionsChange);
}

PathMode AppState::pathMode() const { return d->options.pathMode; }
void AppState::setPathMode(PathMode v)
{
    if (assign(d->options.pathMode, v))
        touched(OptionsChange);
}

ExtensionMode AppState::extensionMode() const { return d->options.extensionMode; }
void AppState::setExtensionMode(ExtensionMode v)
{
    if (assign(d->options.extensionMode, v))
        touched(OptionsChange);
}

VisibilityFilter AppState::visibilityFilter() const { return d->options.visibility; }
void AppState::setVisibilityFilter(VisibilityFilter v)
{
    if (assign(d->options.visibility, v))
        touched(OptionsChange);
}

ScanDepth AppState::scanDepth() const { return d->scanDepth; }
void AppState::setScanDepth(ScanDepth v)
{
    if (!assign(d->scanDepth, v))
        return;
    // The new depth and the scan it starts are told together. Without a folder the scan request
    // returns at once and only the options change is told.
    Batch batch(*this);
    touched(OptionsChange);
    scanCurrentDirectory();
}

SortOrder AppState::sortOrder() const { return d->options.sortOrder; }
void AppState::setSortOrder(SortOrder v)
{
    if (assign(d->options.sortOrder, v))
        touched(OptionsChange);
}

const QList<ExclusionItem> &AppState::exclusions() const { return d->exclusions; }

QString AppState::customExclusionInput() const { return d->customExclusionInput; }
void AppState::setCustomExclusionInput(const QString &v)
{
    if (assign(d->customExclusionInput, v))
        touched(ExclusionInputChange);
}

QString AppState::searchQuery() const { return d->options.query; }
void AppState::setSearchQuery(const QString &v)
{
    if (assign(d->options.query, v))
        touched(OptionsChange);
}

const ListingOptions &AppState::listingOptions() const { return d->options; }

std::optional<QString> AppState::copyFeedback() const { return d->feedback->copyMessage(); }
std::optional<ExportFeedback> AppState::exportFeedback() const { return d->feedback->exportMessage(); }

// ---- derived values ----

const ListingSnapshot &AppState::snapshot() const { return d->derivation->shown(); }

const ListingView &AppState::listing() const { return snapshot().view(); }

qsizetype AppState::folderCount() const { return snapshot().folderCount(); }

qsizetype AppState::fileCount() const { return snapshot().fileCount(); }

qsizetype AppState::totalCount() const { return snapshot().size(); }

// The differences' text is made on the first read and kept until reset. Until the marks are there,
// the plain listing's text is given. The result is a reference into state that later changes
// replace, so a caller that needs it longer must copy it.
const QString &AppState::plainTextOutput() const
{
    // While comparing, the differences as quarvo-list --compare writes them.
    if (d->comparing && d->comparing->marks) {
        std::optional<QString> &text = d->comparing->text;
        if (!text)
            text = QString::fromUtf8(comparison::bytes(ExportFormat::txt, d->comparing->marks->result(),
                                                       d->options.language));
        return *text;
    }
    return d->derivation->shownText();
}

bool AppState::isDerivingListing() const { return d->derivation->isDeriving(); }

// Built on each call, unlike the cached text above, so a caller should hold on to the result
// rather than ask repeatedly.
QString AppState::csvOutput() const
{
    if (d->comparing && d->comparing->marks)
        return QString::fromUtf8(comparison::bytes(ExportFormat::csv, d->comparing->marks->result(), d->options.language));
    return formats::csv(listing(), d->options.extensionMode, d->options.language);
}

// ---- folder selection and scanning ----

void AppState::selectFolder(const QUrl &url)
{
    if (const std::optional<FolderPath> folder = FolderPath::fromUrl(url)) {
        selectFolder(*folder);
        return;
    }
    setErrorMessage(messages::notAFolder(d->options.language, paths::lastComponent(url.path())));
}

void AppState::selectFolder(const FolderPath &folder)
{
    // The bytes as given, never a decoded text: a folder whose name is not
    // valid UTF-8 must be found, listed and scanned like any other.
    const pathinput::FolderCheck check = pathinput::checkFolder(folder.bytes(), folder.displayName(), d->options.language);
    // A bad path returns before anything is touched: the current folder, its listing and a running
    // scan stay, and only the error line changes.
    if (!check.isFolder) {
        setErrorMessage(check.errorMessage);
        return;
    }
    Batch batch(*this);
    const FolderPath resolved = FolderPath::fromBytes(check.resolvedPathBytes);
    // A saved listing is held against the folder it was read for.
    if (d->currentFolder != std::optional<FolderPath>(resolved))
        endComparison();
    // Choosing the current folder again reports no new folder here, but the code below still
    // restores the path field to the resolved path and scans again.
    if (assign(d->currentFolder, std::optional<FolderPath>(resolved)))
        touched(FolderChange);
    setFolderPathInput(resolved.displayText());
    setErrorMessage(std::nullopt);
    scanCurrentDirectory();
}

void AppState::applyPathInput()
{
    const std::optional<QString> typed = pathinput::readTypedPath(d->folderPathInput);
    if (!typed)
        return;
    // The field shows a name that is not UTF-8 with U+FFFD; read back, that
    // text still leads to the folder it shows.
    selectFolder(FolderPath::fromShownText(pathinput::absoluteLocation(*typed)));
}

void AppState::scanCurrentDirectory()
{
    if (!d->currentFolder)
        return;
    Batch batch(*this);
    // What was said about the last scan goes with the change to scanning.
    d->report = {};
    // From here canExport() is false and switching .gitignore on starts no scan of its own, until
    // applyScan() clears the flag.
    d->isScanning = true;
    touched(ScanChange);
    setErrorMessage(std::nullopt);
    d->scans->start(*d->currentFolder, d->scanDepth, d->options,
                    [this](ScanRun::Outcome outcome) { applyScan(std::move(outcome)); });
}

// Runs for a failed scan too, which sets the error line and still replaces the listing and the
// report. The rescan at the end leaves failures out: a folder that cannot be read yields no ignore
// decisions and could otherwise be scanned over and over.
void AppState::applyScan(ScanRun::Outcome outcome)
{
    const bool failed = outcome.scan->failed();
    {
        Batch batch(*this);
        if (failed)
            setErrorMessage(messages::scanError(d->options.language, *outcome.scan->error()));
        d->report = ScanReport::of(*outcome.scan, d->options.language);
        // Copied first, because the next statement moves the pipeline away and compareScan() still
        // needs it.
        const ListingPipeline plain = outcome.pipeline;
        // Options may have changed while the scan ran, so the current ones are passed, not those
        // given to start(). The answer is only noted; flush() emits the signal when the Batch
        // ends.
        d->listingReplaced |= d->derivation->reset(std::move(outcome.pipeline), d->options);
        // A comparison holds the saved listing against this scan now.
        if (d->comparing)
            compareScan(plain);
        d->isScanning = false;
        touched(ScanChange);
    }
    // Runs after the Batch has closed, so the work finds the scan ended and its signals sent. The
    // list is emptied first: work queued meanwhile waits for the next scan's end. If a piece of
    // work starts a scan, the check of isScanning below sees it.
    for (const std::function<void()> &work : std::exchange(d->afterScan, {}))
        work();
    // The option was switched on while a scan without it ran.
    if (!failed && d->options.gitignore && !d->scan().hasIgnoreDecisions() && !d->isScanning)
        scanCurrentDirectory();
}

// ---- exclusion management ----

void AppState::rulesEdited()
{
    // The listing knows the rules only through these patterns, so each edit of d->exclusions must
    // end here or the old patterns stay in force.
    d->options.patterns = ListingOptions::enabledPatterns(d->exclusions);
    touched(OptionsChange);
}

void AppState::toggleExclusion(const QString &id)
{
    if (exclusions::toggleExclusion(d->exclusions, id))
        rulesEdited();
}

void AppState::setAllExclusions(bool enabled)
{
    bool edited = false;
    // `|=` always calls assign(). A short-circuiting `||` would stop at the first change: of two
    // disabled rules, Enable all would switch on just one.
    for (ExclusionItem &rule : d->exclusions)
        edited |= assign(rule.isEnabled, enabled);
    if (edited)
        rulesEdited();
}

void AppState::addCustomExclusion()
{
    // One change however many parts the input has.
    Batch batch(*this);
    const QString input = d->customExclusionInput;
    // When nothing is added the input stays in its field. Otherwise the rules (4) and the emptied
    // field (16) go out as one change, 20.
    if (exclusions::addCustomExclusions(d->exclusions, input)) {
        rulesEdited();
        setCustomExclusionInput(QString());
    }
}

bool AppState::respectsGitignore() const { return d->options.gitignore; }
// The static empty vector gives the returned reference something lasting to point to when no
// decisions apply.
const std::vector<bool> &AppState::gitignoreDecisions() const
{
    static const std::vector<bool> none;
    return d->gitignoreApplies() ? d->scan().ignored() : none;
}

// Switching off never scans. Switching on during a scan does not either: applyScan() scans again
// at its end if the decisions are still missing.
void AppState::setRespectsGitignore(bool v)
{
    if (!assign(d->options.gitignore, v))
        return;
    Batch batch(*this);
    touched(OptionsChange);
    // The decisions come from the ignore files, which only a scan reads.
    if (v && !d->scan().hasIgnoreDecisions() && d->currentFolder && !d->isScanning)
        scanCurrentDirectory();
}

void AppState::removeCustomExclusion(const QString &pattern)
{
    if (exclusions::removeCustomExclusion(d->exclusions, pattern))
        rulesEdited();
}

// ---- test and tuning hooks ----

void AppState::setFeedbackDelays(int copyMs, int exportMs)
{
    d->feedback->setDelays(copyMs, exportMs);
}

void AppState::setScanFunction(ScanFunction scan) { d->scans->setScanFunction(std::move(scan)); }

// ---- a scan's progress, end and what it could not read ----

ScanProgress AppState::scanProgress() const { return d->scans->progress(); }

void AppState::setProgressInterval(int ms) { d->scans->setProgressInterval(ms); }

// Only asks the scan to end. isScanning is not cleared here but in applyScan(), which takes over
// what was found.
void AppState::stopScan()
{
    if (d->isScanning)
        d->scans->stop();
}

bool AppState::isListingIncomplete() const { return d->report.incomplete; }

bool AppState::scanFailed() const { return d->report.failure.has_value(); }

std::optional<QString> AppState::scanFailureReason() const { return d->report.failure; }

const QList<UnreadableEntry> &AppState::unreadableEntries() const { return d->report.unreadable; }

bool AppState::isUnreadableNoticeShown() const { return d->report.noticeShown; }

// Hides the notice only; the entries stay available to unreadableReport() until the next scan
// clears the report.
void AppState::dismissUnreadableNotice()
{
    if (assign(d->report.noticeShown, false))
        touched(ScanChange);
}

QString AppState::unreadableReport() const { return d->report.unreadableLines(d->options.language); }

QString AppState::unreadableNotice() const { return d->report.noticeText(d->options.language); }

void AppState::copyUnreadableReport() { services().setClipboardText(unreadableReport()); }

// Depends on the scan alone: an empty listing, or one still being derived for new options, does
// not make it false.
bool AppState::canExport() const { return !d->isScanning; }

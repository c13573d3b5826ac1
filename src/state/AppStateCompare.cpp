// Holding the folder against a listing saved earlier: reading the listing,
// taking over its options, the scan and the saved listing made one, the
// comparison marked anew for each set of options, and what the window says
// about it.

#include "AppState_p.h"

#include "Messages.h"
#include "PathInput.h"
#include "Text.h"
#include "Translations.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

// What make() hands to comparisonMade(), from a worker or from the state's own thread. The
// pipeline goes in and comes back out by value, so no state is shared with a worker.
struct ComparisonWork
{
    // Null when the scan and the saved listing could not be made one; the marks and the merged
    // pipeline are then empty too.
    std::shared_ptr<const ComparedScan> compared;
    std::shared_ptr<const ComparedMarks> marks;
    ListingPipeline plain;
    // Over a scan and saved listing made one here: its listing already
    // derived for `shown`, so that it is there at once, not empty until a
    // worker has it.
    std::optional<ListingPipeline> merged;
};

namespace {

// The context here must be the one given to QT_TRANSLATE_NOOP at the calls, or the lookup would
// not find the texts collected there.
QString say(AppLanguage lang, const char *source)
{
    return i18n::in(lang).translate("Comparing", source);
}

// The new side's options: the window's, listed in the saved listing's order
// (so that pairs are found in step), without a comparison's rows.
ListingOptions markingOptions(const ListingOptions &options, const Baseline &baseline)
{
    ListingOptions marking = options;
    marking.only.reset();
    marking.sortOrder = baseline.options().listing.sortOrder;
    return marking;
}

// Whether two sets of options list the same entries.
bool sameEntries(const ListingOptions &a, const ListingOptions &b)
{
    // Sort order and `only` are left out, so sorting or showing changes only needs no new marks.
    // Queries differing in outer blanks count as one, but the same patterns in another order count
    // as different and are marked again.
    return a.itemType == b.itemType && a.visibility == b.visibility && a.patterns == b.patterns
           && a.gitignore == b.gitignore && text::trimmed(a.query) == text::trimmed(b.query);
}

// The scan and the saved listing made one (unless they are already), and
// the comparison under `options`; runs on any thread.
ComparisonWork make(std::shared_ptr<const ComparedScan> compared, std::shared_ptr<const Baseline> baseline,
          ListingPipeline plain, const ListingOptions &options, ListingOptions shown, bool changesOnly)
{
    // With an earlier merge of the same scan at hand, only the marks are made anew and `baseline`
    // goes unused.
    const bool merging = !compared;
    if (merging)
        compared = ComparedScan::make(plain.scan(), std::move(baseline));
    ComparisonWork made;
    if (compared) {
        made.marks = ComparedMarks::mark(compared, plain.snapshot(options));
        if (merging) {
            // Must choose as shownOptions() does: comparisonMade() passes that function's options
            // along with this pipeline, and a listing derived for others would not be the one
            // asked for.
            shown.only = changesOnly ? made.marks->differing() : made.marks->rows();
            made.merged.emplace(compared->merged());
            made.merged->snapshot(shown);
        }
    }
    made.compared = std::move(compared);
    made.plain = std::move(plain);
    return made;
}

// What the reading worker brings back: a null baseline means the reading failed, and `problem` is
// then whatever the reader gave as the reason.
struct Read
{
    std::shared_ptr<const Baseline> baseline;
    std::optional<BaselineProblem> problem;
};

} // namespace

// ---- reading and beginning ----

void AppState::compareWithSavedListing()
{
    const AppLanguage lang = d->options.language;
    QPointer<AppState> self(this);
    services().askOpenPath(say(lang, QT_TRANSLATE_NOOP("Comparing", "Compare with Saved Listing")),
                           say(lang, QT_TRANSLATE_NOOP("Comparing", "JSON listings (*.json)")),
                           [self](std::optional<QString> path) {
                               // The answer may come after the state is gone, hence the guarded
                               // pointer; a cancelled dialog or an empty path changes nothing.
                               if (self && path && !path->isEmpty())
                                   self->compareWith(*path);
                           });
}

void AppState::compareWith(const QString &path)
{
    // Only the latest read counts. If read 1 finishes after read 2 has begun, it finds the counter
    // at 2 and is dropped, whatever order the files finish in.
    const quint64 read = ++d->baselineReads;
    // The records are placed below the folder they are compared with, which
    // a search over full paths looks at.
    const QByteArray base = d->currentFolder ? d->currentFolder->bytes() : QByteArray();
    auto *watcher = new QFutureWatcher<Read>(this);
    // Connected before setFuture() below, so that a read that finishes at once is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, read, path] {
        watcher->deleteLater();
        if (read != d->baselineReads)
            return;
        const Read done = watcher->future().takeResult();
        const AppLanguage lang = d->options.language;
        const QString fileName = QFileInfo(path).fileName();
        if (!done.baseline) {
            setErrorMessage(done.problem ? done.problem->message(lang, fileName) : QString());
            return;
        }
        const QByteArray &listed = done.baseline->folder();
        const QString listedText = QFile::decodeName(listed);
        if (!d->currentFolder) {
            // Nothing open yet: the folder the listing lists.
            const pathinput::FolderCheck check = pathinput::checkFolder(listed, listedText, lang);
            if (!check.isFolder) {
                setErrorMessage(say(lang, QT_TRANSLATE_NOOP("Comparing", "The saved listing %1 is of %2, which is "
                                                                         "not a folder now; open the folder to "
                                                                         "compare it with first"))
                                    .arg(fileName, listedText));
                return;
            }
            Batch batch(*this);
            // The folder is selected first, because beginComparison() ends by scanning the current
            // one.
            selectFolder(FolderPath::fromBytes(check.resolvedPathBytes));
            beginComparison(done.baseline, fileName);
            return;
        }
        if (pathinput::isSameFolder(listed, d->currentFolder->bytes())) {
            beginComparison(done.baseline, fileName);
            return;
        }
        // Another folder's listing compares what lies below both, which is
        // what a copy held against its original wants, and a mistake
        // otherwise: asked first.
        const FolderPath shown = *d->currentFolder;
        // The three texts go in with one arg() call: chained calls would also replace a "%2" that
        // happens to stand in a file name.
        const QString question =
            say(lang, QT_TRANSLATE_NOOP("Comparing",
                                        "The saved listing %1 is of %2, not of the folder shown, %3. Compare it "
                                        "with %3 anyway?"))
                .arg(fileName, listedText, shown.displayText());
        QPointer<AppState> self(this);
        services().askToProceed(question, say(lang, QT_TRANSLATE_NOOP("Comparing", "Compare Anyway")),
                                [self, baseline = done.baseline, fileName, shown](bool proceed) {
                                    // The question named one folder, so a yes counts only while
                                    // that folder is still the one shown.
                                    if (self && proceed && self->d->currentFolder == shown)
                                        self->beginComparison(baseline, fileName);
                                });
    });
    // Runs on another thread, so it holds copies of the path and folder bytes and touches nothing
    // of the state.
    watcher->setFuture(QtConcurrent::run([path, base] {
        BaselineReader::Source source;
        source.path = path;
        source.regularFileOnly = true;
        BaselineReader reader(source);
        Read done;
        // The records are read only after the head was accepted; a failure in either step leaves
        // the baseline null, and the reader is then asked for the problem.
        if (reader.readHead())
            done.baseline = reader.readAll(base);
        if (!done.baseline)
            done.problem = reader.problem();
        return done;
    }));
}

// Replaces a comparison already under way, takes over the saved options and starts a scan. No
// marks are made here: that is left to compareScan(), once it is given a finished scan.
void AppState::beginComparison(std::shared_ptr<const Baseline> baseline, const QString &fileName)
{
    Batch batch(*this);
    // Makes comparisonMade() drop what a worker of an earlier comparison still brings.
    ++d->comparisonGeneration;
    d->comparing = Private::Comparing();
    d->comparing->baseline = baseline;
    d->comparing->fileName = fileName;

    // The saved options, so that what differs is the folder, not them.
    const Baseline::Options &saved = baseline->options();
    ListingOptions &options = d->options;
    options.itemType = saved.listing.itemType;
    options.visibility = saved.listing.visibility;
    options.gitignore = saved.listing.gitignore;
    options.query = saved.listing.query;
    QStringList unmatched = saved.listing.patterns;
    for (ExclusionItem &rule : d->exclusions) {
        // A rule is on exactly when its pattern was still in the saved list, and matched patterns
        // leave that list. Saved ".git" and "*.tmp" against rules ".git" and "build": ".git" goes
        // on, "build" off, and "*.tmp" remains to be added as a custom rule below.
        rule.isEnabled = unmatched.removeAll(rule.pattern) > 0;
    }
    if (!unmatched.isEmpty())
        exclusions::addCustomExclusions(d->exclusions, unmatched.join(u'\n'));
    // Taken from the rules only now, after they were switched and added to, so that the list and
    // the options agree.
    options.patterns = ListingOptions::enabledPatterns(d->exclusions);
    // A saved depth limit becomes a full recursive scan: with a limit of 2, entries on level 3 are
    // scanned as well, and comparisonNotice() names the depth as differing.
    d->scanDepth = saved.depth == ScanDepth::recursive || saved.maxDepth > 0 ? ScanDepth::recursive
                                                                               : ScanDepth::shallow;
    touched(OptionsChange | ComparisonChange);
    // Compared with the folder as it is now.
    scanCurrentDirectory();
}

// ---- making it ----

ListingOptions AppState::shownOptions() const
{
    // Until marks exist the window's plain options stand; after that, the rows are confined to
    // those of the comparison, or to the differing ones.
    ListingOptions shown = d->options;
    if (d->comparing && d->comparing->marks)
        shown.only = d->comparing->changesOnly ? d->comparing->marks->differing() : d->comparing->marks->rows();
    return shown;
}

// Starts the comparison over for a new scan. What was made from the last one goes, while the saved
// listing, its file name and the changes-only choice stay.
void AppState::compareScan(const ListingPipeline &plain)
{
    if (!d->comparing)
        return;
    Private::Comparing &c = *d->comparing;
    ++d->comparisonGeneration;
    c.plain = plain;
    c.compared.reset();
    c.marks.reset();
    // The raised generation makes a running worker's result be dropped before it could clear this
    // flag; left set, it would have markComparison() wait for ever.
    c.working = false;
    c.again = false;
    c.text.reset();
    touched(ComparisonChange);
    if (!plain.scan()->failed())
        markComparison();
}

// Brings the marks in line with the options, and returns early if they already are. At most one
// worker's result is awaited at a time.
void AppState::markComparison()
{
    if (!d->comparing)
        return;
    Private::Comparing &c = *d->comparing;
    if (c.plain.scan() == Scan::none())
        return; // the scan it compares is still to come
    if (c.working) {
        // However many changes come while the worker runs, they lead to one more call, which reads
        // the options as they are by then.
        c.again = true;
        return;
    }
    const ListingOptions options = markingOptions(d->options, *c.baseline);
    // `marked` is set when the work starts, not when it ends, so it says nothing until there are
    // marks as well.
    if (c.marks && sameEntries(c.marked, options))
        return;
    c.marked = options;
    const quint64 generation = d->comparisonGeneration;
    // Both sides count, since both are gone through: 300 scanned and 200 saved entries are weighed
    // as 500.
    if (c.plain.scan()->size() + c.baseline->size() <= ListingDerivation::onTheSpot) {
        // Nothing may use `c` after this call: comparisonMade() can end the comparison and destroy
        // what it refers to.
        comparisonMade(generation, make(c.compared, c.baseline, c.plain, options, d->options, c.changesOnly));
        return;
    }
    c.working = true;
    auto *watcher = new QFutureWatcher<ComparisonWork>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        comparisonMade(generation, watcher->future().takeResult());
    });
    // run() copies its arguments, so the state may go on changing its own while the worker holds
    // these.
    watcher->setFuture(QtConcurrent::run(make, c.compared, c.baseline, c.plain, options, d->options, c.changesOnly));
}

// Takes in the result of both markComparison() and settleComparison(), made on the spot or by a
// worker.
void AppState::comparisonMade(quint64 generation, ComparisonWork made)
{
    // A stale result leaves before `working` is touched, as that flag may by now belong to a newer
    // worker.
    if (!d->comparing || generation != d->comparisonGeneration)
        return;
    Batch batch(*this);
    Private::Comparing &c = *d->comparing;
    c.working = false;
    if (!made.compared) {
        // Copied, because endComparison() destroys the comparison that holds it.
        const QString fileName = c.fileName;
        endComparison();
        setErrorMessage(say(d->options.language,
                            QT_TRANSLATE_NOOP("Comparing", "The saved listing %1 and the folder are too large to "
                                                           "compare together"))
                            .arg(fileName));
        return;
    }
    // Kept so that marking again for other options can skip the merge. The marks must be stored
    // before shownOptions() is called below, which reads them.
    c.compared = std::move(made.compared);
    c.marks = std::move(made.marks);
    c.plain = std::move(made.plain);
    c.text.reset();
    // Only the first marking after a scan brings a new pipeline; later ones ask the one already in
    // place for other rows.
    if (made.merged)
        d->listingReplaced |= d->derivation->reset(std::move(*made.merged), shownOptions());
    else
        d->listingReplaced |= d->derivation->request(shownOptions());
    touched(ComparisonChange);
    // If the options were changed and changed back meanwhile, markComparison() finds them already
    // marked and stops there.
    if (std::exchange(c.again, false))
        markComparison();
}

// Makes the marks fit the current options before returning, for exports that read them next. The
// comparison may have ended on return, when the two sides are too large, so callers must check for
// it again.
void AppState::settleComparison()
{
    if (!d->comparing)
        return;
    Private::Comparing &c = *d->comparing;
    if (c.plain.scan() == Scan::none())
        return;
    const ListingOptions options = markingOptions(d->options, *c.baseline);
    // While a worker runs, `marked` already names its options but the marks are still the older
    // ones, so equal options prove nothing.
    if (c.marks && !c.working && sameEntries(c.marked, options))
        return;
    // A worker's comparison would come too late: made here, the worker's
    // dropped.
    const quint64 generation = ++d->comparisonGeneration;
    c.working = false;
    c.again = false;
    c.marked = options;
    comparisonMade(generation, make(c.compared, c.baseline, c.plain, options, d->options, c.changesOnly));
}

// Goes back to the plain listing of the same scan without scanning again. The options taken from
// the saved listing stay in force.
void AppState::endComparison()
{
    if (!d->comparing)
        return;
    Batch batch(*this);
    // Asked before the comparison is destroyed. If the window's listing is not over the merged
    // scan, it is left as it is.
    const bool showsMerged = d->comparing->compared && &d->derivation->scan() == d->comparing->compared->merged().get();
    ListingPipeline plain = std::move(d->comparing->plain);
    d->comparing.reset();
    ++d->comparisonGeneration;
    if (showsMerged)
        d->listingReplaced |= d->derivation->reset(std::move(plain), d->options);
    touched(OptionsChange | ComparisonChange);
}

// ---- what is shown ----

bool AppState::isComparing() const { return d->comparing.has_value(); }

std::shared_ptr<const ComparedMarks> AppState::comparisonMarks() const
{
    // Null also during a comparison, as long as its first marks are not made.
    return d->comparing ? d->comparing->marks : nullptr;
}

comparison::Counts AppState::comparisonCounts() const
{
    return d->comparing && d->comparing->marks ? d->comparing->marks->result().counts() : comparison::Counts{};
}

QString AppState::comparisonFileName() const { return d->comparing ? d->comparing->fileName : QString(); }

QString AppState::comparisonFolder() const
{
    return d->comparing ? QFile::decodeName(d->comparing->baseline->folder()) : QString();
}

bool AppState::showsChangesOnly() const { return d->comparing && d->comparing->changesOnly; }

void AppState::setShowsChangesOnly(bool v)
{
    if (!d->comparing || d->comparing->changesOnly == v)
        return;
    d->comparing->changesOnly = v;
    // Only the choice of rows changes, which shownOptions() reads; the marks stay valid.
    touched(OptionsChange | ComparisonChange);
}

QString AppState::comparisonNotice() const
{
    if (!d->comparing)
        return {};
    const AppLanguage lang = d->options.language;
    const Baseline::Options &saved = d->comparing->baseline->options();
    const ListingOptions &now = d->options;
    QStringList differing;
    // The same reading of depth as in beginComparison().
    const bool savedRecursive = saved.depth == ScanDepth::recursive || saved.maxDepth > 0;
    // The window scans every level: a saved depth limit differs too.
    if (savedRecursive != (d->scanDepth == ScanDepth::recursive) || saved.maxDepth > 0)
        differing << say(lang, QT_TRANSLATE_NOOP("Comparing", "depth"));
    if (saved.listing.itemType != now.itemType)
        differing << say(lang, QT_TRANSLATE_NOOP("Comparing", "item type"));
    if (saved.listing.visibility != now.visibility)
        differing << say(lang, QT_TRANSLATE_NOOP("Comparing", "visibility"));
    QStringList savedPatterns = saved.listing.patterns;
    QStringList nowPatterns = now.patterns;
    // Sorted copies, so that order does not count as a difference, though a pattern listed twice
    // on one side only does.
    savedPatterns.sort();
    nowPatterns.sort();
    if (savedPatterns != nowPatterns)
        differing << say(lang, QT_TRANSLATE_NOOP("Comparing", "exclusions"));
    if (saved.listing.gitignore != now.gitignore)
        differing << say(lang, QT_TRANSLATE_NOOP("Comparing", ".gitignore"));
    if (text::trimmed(saved.listing.query) != text::trimmed(now.query))
        differing << say(lang, QT_TRANSLATE_NOOP("Comparing", "search"));
    if (differing.isEmpty())
        return {};
    return say(lang, QT_TRANSLATE_NOOP("Comparing", "Options differ from the saved listing's (%1): entries may "
                                                    "show as added or removed because of them, not because the "
                                                    "folder changed"))
        .arg(differing.join(u", "));
}

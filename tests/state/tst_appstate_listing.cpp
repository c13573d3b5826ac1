// The stored properties, their change signal, the derived list with its
// counts and texts, and the rule actions.

#include "AppState.h"
#include "Exclusions.h"
#include "FilterSort.h"
#include "StateTestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Keeps the order of the items, so a caller that compares with a fixed list sorts the result
// first.
QStringList relativePaths(const QList<ScannedItem> &items)
{
    QStringList out;
    for (const ScannedItem &item : items)
        out.append(item.relativePath());
    return out;
}

// Gives built-in and custom rows alike, in row order, so a comparison also checks where a row
// stands.
QStringList enabledPatterns(const AppState &state)
{
    QStringList out;
    for (const ExclusionItem &rule : state.exclusions()) {
        if (rule.isEnabled)
            out.append(rule.pattern);
    }
    return out;
}

// Gives custom rows whether they are enabled or not; a row that was only switched off still
// appears.
QStringList customPatterns(const AppState &state)
{
    QStringList out;
    for (const ExclusionItem &rule : state.exclusions()) {
        if (rule.isCustom)
            out.append(rule.pattern);
    }
    return out;
}


} // namespace

// Each test makes its own AppState, so options and rules do not carry over, but the files under
// m_root are shared. A test that changes them has to put them back, or work in a folder of its own
// as gitignoreOption does.
class TestAppStateListing : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QString m_root;

    std::unique_ptr<AppState> makeState()
    {
        return std::make_unique<AppState>(std::make_shared<ScriptedServices>());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // The search rows depend on this name: "listing root" has to match every item through its
        // path.
        m_root = QFileInfo(m_tmp.path()).canonicalFilePath() + u"/Listing Root"_s;
        // Nine files, which create six folders: src, src/util, node_modules, node_modules/pkg,
        // .git and build. The fixed counts in hiddenFolderCountsWithItsContents follow from this
        // list, so a new file here changes them.
        for (const QString &file : {u"README.md"_s, u"notes.txt"_s, u"Zeta.csv"_s, u".env"_s,
                                    u"src/main.cpp"_s, u"src/util/helper.cpp"_s,
                                    u"node_modules/pkg/index.js"_s, u".git/HEAD"_s,
                                    u"build/out.txt"_s})
            writeTestFile(m_root + u'/' + file, "x");
    }

    // Other tests build on these values without setting them. The counts rely on visibleOnly, for
    // example, and equalAssignmentSignalsNothing repeats the launch values in its table.
    void launchValues()
    {
        auto state = makeState();
        QCOMPARE(state->language(), AppLanguage::en);
        QCOMPARE(state->currentFolderURL(), std::nullopt);
        QCOMPARE(state->folderPathInput(), QString());
        QVERIFY(!state->isScanning());
        QCOMPARE(state->errorMessage(), std::nullopt);
        QVERIFY(state->allScannedItems().isEmpty());
        QCOMPARE(state->itemTypeFilter(), ItemTypeFilter::all);
        QCOMPARE(state->pathMode(), PathMode::nameOnly);
        QCOMPARE(state->extensionMode(), ExtensionMode::withExtension);
        QCOMPARE(state->visibilityFilter(), VisibilityFilter::visibleOnly);
        QCOMPARE(state->scanDepth(), ScanDepth::shallow);
        QCOMPARE(state->sortOrder(), SortOrder::foldersFirst);
        QCOMPARE(state->exclusions(), exclusions::defaultExclusions());
        QCOMPARE(state->customExclusionInput(), QString());
        QCOMPARE(state->searchQuery(), QString());
        QCOMPARE(state->copyFeedback(), std::nullopt);
        QVERIFY(!state->exportFeedback());
        QVERIFY(state->listing().isEmpty());
        QCOMPARE(state->totalCount(), 0);
        QCOMPARE(state->folderCount(), 0);
        QCOMPARE(state->fileCount(), 0);
        QCOMPARE(state->plainTextOutput(), QString());
    }

    void equalAssignmentSignalsNothing()
    {
        // Each setter with its launch value, then with another one, then
        // with that one again: only the real change is told, once by
        // changed() and once by the signal of its kind, and no other kind is.
        using Kind = void (AppState::*)();
        // One row of the table: the setter under test and the signals it must send besides
        // changed(). Signals of other kinds must stay silent.
        struct Setter
        {
            const char *name;
            std::function<void(AppState &, bool)> set; // false: launch value
            QList<Kind> kinds;
        };
        const Kind options = &AppState::optionsChanged;
        // The value for false has to equal the launch value, or the first check of the row fails.
        // Language lists two kinds because it counts as an option as well. No folder is selected
        // in this test, so even the scan depth and the ignore option are expected to leave
        // scanChanged silent.
        const QList<Setter> setters = {
            {"language", [](AppState &s, bool o) { s.setLanguage(o ? AppLanguage::ru : AppLanguage::en); },
             {&AppState::languageChanged, options}},
            {"folderPathInput", [](AppState &s, bool o) { s.setFolderPathInput(o ? u"x"_s : QString()); },
             {&AppState::folderChanged}},
            {"errorMessage", [](AppState &s, bool o) { s.setErrorMessage(o ? std::optional(u"e"_s) : std::nullopt); },
             {&AppState::feedbackChanged}},
            {"itemTypeFilter", [](AppState &s, bool o) { s.setItemTypeFilter(o ? ItemTypeFilter::filesOnly : ItemTypeFilter::all); }, {options}},
            {"pathMode", [](AppState &s, bool o) { s.setPathMode(o ? PathMode::fullPath : PathMode::nameOnly); }, {options}},
            {"extensionMode", [](AppState &s, bool o) { s.setExtensionMode(o ? ExtensionMode::withoutExtension : ExtensionMode::withExtension); }, {options}},
            {"visibilityFilter", [](AppState &s, bool o) { s.setVisibilityFilter(o ? VisibilityFilter::all : VisibilityFilter::visibleOnly); }, {options}},
            {"scanDepth", [](AppState &s, bool o) { s.setScanDepth(o ? ScanDepth::recursive : ScanDepth::shallow); }, {options}},
            {"sortOrder", [](AppState &s, bool o) { s.setSortOrder(o ? SortOrder::size : SortOrder::foldersFirst); }, {options}},
            {"customExclusionInput", [](AppState &s, bool o) { s.setCustomExclusionInput(o ? u"x"_s : QString()); },
             {&AppState::exclusionInputChanged}},
            {"searchQuery", [](AppState &s, bool o) { s.setSearchQuery(o ? u"x"_s : QString()); }, {options}},
            {"respectsGitignore", [](AppState &s, bool o) { s.setRespectsGitignore(o); }, {options}},
        };
        const QList<Kind> allKinds = {&AppState::folderChanged,    &AppState::scanChanged,
                                      &AppState::optionsChanged,   &AppState::languageChanged,
                                      &AppState::exclusionInputChanged, &AppState::feedbackChanged};
        auto state = makeState();
        QSignalSpy spy(state.get(), &AppState::changed);
        // QSignalSpy can be neither copied nor moved, so the vector holds pointers.
        std::vector<std::unique_ptr<QSignalSpy>> kindSpies;
        for (const Kind kind : allKinds)
            kindSpies.push_back(std::make_unique<QSignalSpy>(state.get(), kind));
        // All rows run on one state, and each leaves its setter at the other value. A row
        // therefore must not depend on another option still having its launch value.
        for (const Setter &setter : setters) {
            spy.clear();
            setter.set(*state, false);
            QVERIFY2(spy.count() == 0, setter.name);
            for (auto &kind : kindSpies)
                kind->clear();
            setter.set(*state, true);
            QVERIFY2(spy.count() == 1, setter.name);
            // The spies were created in the order of allKinds, so index k means the same signal in
            // both lists.
            for (qsizetype k = 0; k < allKinds.size(); ++k)
                QVERIFY2(kindSpies[std::size_t(k)]->count() == (setter.kinds.contains(allKinds[k]) ? 1 : 0), setter.name);
            // The spy is not cleared in between, so a count that is still 1 shows that the
            // repeated value sent nothing.
            setter.set(*state, true);
            QVERIFY2(spy.count() == 1, setter.name);
        }

        // Rule actions: one signal per action that changed a row, however
        // many; none when nothing changed.
        auto fresh = makeState();
        QSignalSpy rules(fresh.get(), &AppState::changed);
        // All rules are off at launch, so switching them all off changes no row.
        fresh->setAllExclusions(false);
        QCOMPARE(rules.count(), 0);
        fresh->setAllExclusions(true);
        QCOMPARE(rules.count(), 1);
        fresh->setAllExclusions(true);
        QCOMPARE(rules.count(), 1);
        rules.clear();
        // Neither call may find anything to do: toggling compares the pattern exactly, and .git in
        // its right spelling is a built-in row, which cannot be removed. The toggle with the exact
        // pattern below then gives the first signal.
        fresh->toggleExclusion(u".GIT"_s);
        fresh->removeCustomExclusion(u".git"_s);
        QCOMPARE(rules.count(), 0);
        fresh->toggleExclusion(u".git"_s);
        QCOMPARE(rules.count(), 1);
    }

    // The option leaves out what the ignore files name, together with the
    // rules; switching it on needs one scan, switching it off and on again
    // none.
    void gitignoreOption()
    {
        QTemporaryDir home;
        // An empty home folder and no system configuration keep the ignore settings of the
        // machine's user out of the result. The variables stay set for the tests that run after
        // this one.
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
        qputenv("GIT_CONFIG_NOSYSTEM", "1");
        // A folder beside m_root, because the ignore file and late.log would upset the counts and
        // lists of the other tests.
        const QString root = QFileInfo(m_tmp.path()).canonicalFilePath() + u"/Ignoring Root"_s;
        writeTestFile(root + u"/.gitignore"_s, "*.log\nbuild/\n");
        for (const QString &file : {u"a.log"_s, u"keep.txt"_s, u"other.txt"_s, u"build/out.txt"_s,
                                    u"src/deep.log"_s, u"src/main.cpp"_s})
            writeTestFile(root + u'/' + file, "x");

        auto state = makeState();
        QCOMPARE(state->respectsGitignore(), false);
        // Atomic, so that the count stays right if the scan runs on another thread.
        std::atomic<int> scans{0};
        // Wraps the real scanner only to count its runs; the results are the real ones.
        state->setScanFunction([&scans](const FolderPath &folder, ScanDepth depth, ScanControl &control) {
            ++scans;
            return FileScanner::scan(folder, depth, control);
        });
        state->setScanDepth(ScanDepth::recursive);
        // Hidden items are shown so that .gitignore itself is in the list; the ignore option must
        // not remove it.
        state->setVisibilityFilter(VisibilityFilter::all);
        QVERIFY(selectAndWait(*state, root));
        const QStringList everything{u".gitignore"_s, u"a.log"_s, u"build"_s, u"build/out.txt"_s, u"keep.txt"_s,
                                     u"other.txt"_s, u"src"_s, u"src/deep.log"_s, u"src/main.cpp"_s};
        // Sorted, so that the comparisons concern which items are listed and not the current sort
        // order.
        auto listed = [&state] {
            QStringList paths = relativePaths(state->listing().toList());
            paths.sort();
            return paths;
        };
        QCOMPARE(listed(), everything);

        QSignalSpy spy(state.get(), &AppState::changed);
        state->setRespectsGitignore(true);
        // At least one rather than exactly one, since the scan that this starts may bring further
        // signals.
        QVERIFY(spy.count() >= 1);
        QTRY_VERIFY(!state->isScanning());
        // One scan for selecting the folder and one for the option, which needs decisions that the
        // first scan was not asked for.
        QCOMPARE(scans.load(), 2);
        // Of the nine entries, *.log takes a.log and src/deep.log, and build/ takes the folder
        // with out.txt in it. Five remain; src stays because main.cpp is not ignored.
        const QStringList kept{u".gitignore"_s, u"keep.txt"_s, u"other.txt"_s, u"src"_s, u"src/main.cpp"_s};
        QCOMPARE(listed(), kept);
        QCOMPARE(state->totalCount(), kept.size());

        // A rule is added while the option is on, so both have to apply at once: other.txt goes as
        // well and four entries remain.
        state->setCustomExclusionInput(u"other.txt"_s);
        state->addCustomExclusion();
        QCOMPARE(listed(), (QStringList{u".gitignore"_s, u"keep.txt"_s, u"src"_s, u"src/main.cpp"_s}));
        state->removeCustomExclusion(u"other.txt"_s);

        // Off and on again must work from the decisions already made. The count below stays at 2
        // and no scan is running afterwards.
        state->setRespectsGitignore(false);
        QCOMPARE(listed(), everything);
        state->setRespectsGitignore(true);
        QCOMPARE(listed(), kept);
        QVERIFY(!state->isScanning());
        QCOMPARE(scans.load(), 2);

        // A new scan keeps the option and makes new decisions.
        writeTestFile(root + u"/late.log"_s, "x");
        // The new late.log matches *.log, so the list stays as it was only if the new scan decides
        // about the new file too.
        state->scanCurrentDirectory();
        QTRY_VERIFY(!state->isScanning());
        QCOMPARE(listed(), kept);
    }

    // The window's counts leave a hidden folder's contents out with it.
    void hiddenFolderCountsWithItsContents()
    {
        auto state = makeState();
        state->setScanDepth(ScanDepth::recursive);
        QVERIFY(selectAndWait(*state, m_root));
        // The visible folders are src, src/util, node_modules, node_modules/pkg and build, which
        // makes 5. The files are the nine written ones without .env and .git/HEAD, which makes 7.
        QCOMPARE(std::pair(state->folderCount(), state->fileCount()), std::pair(qsizetype(5), qsizetype(7)));
        QVERIFY(!relativePaths(state->listing().toList()).contains(u".git/HEAD"_s));
        state->setVisibilityFilter(VisibilityFilter::hiddenOnly);
        QStringList hidden = relativePaths(state->listing().toList());
        hidden.sort();
        // HEAD has no leading dot and counts as hidden through its folder .git. With .env that
        // gives 1 folder and 2 files, exactly what the visible counts of 5 and 7 leave of the 6
        // folders and 9 files.
        QCOMPARE(hidden, (QStringList{u".env"_s, u".git"_s, u".git/HEAD"_s}));
        QCOMPARE(std::pair(state->folderCount(), state->fileCount()), std::pair(qsizetype(1), qsizetype(2)));
    }

    void derivedValuesFollowEveryInput()
    {
        auto state = makeState();
        std::atomic<int> scans{0};
        // Counts the runs of the real scanner, so that the test can tell a fresh computation from
        // a fresh scan.
        state->setScanFunction([&scans](const FolderPath &folder, ScanDepth depth, const std::atomic<bool> *cancel) {
            ++scans;
            return FileScanner::scan(folder, depth, cancel);
        });
        state->setScanDepth(ScanDepth::recursive);
        QVERIFY(selectAndWait(*state, m_root));
        QCOMPARE(scans.load(), 1);
        QVERIFY(state->totalCount() > 0);

        // Each step changes one input; every read afterwards must match a
        // fresh computation, and none of it may need a new scan.
        const QList<std::pair<const char *, std::function<void(AppState &)>>> steps = {
            {"files only", [](AppState &s) { s.setItemTypeFilter(ItemTypeFilter::filesOnly); }},
            {"folders only", [](AppState &s) { s.setItemTypeFilter(ItemTypeFilter::foldersOnly); }},
            {"all types", [](AppState &s) { s.setItemTypeFilter(ItemTypeFilter::all); }},
            {"hidden too", [](AppState &s) { s.setVisibilityFilter(VisibilityFilter::all); }},
            {"hidden only", [](AppState &s) { s.setVisibilityFilter(VisibilityFilter::hiddenOnly); }},
            {"all visibility", [](AppState &s) { s.setVisibilityFilter(VisibilityFilter::all); }},
            {"rule on", [](AppState &s) { s.toggleExclusion(u"node_modules"_s); }},
            {"rule off", [](AppState &s) { s.toggleExclusion(u"node_modules"_s); }},
            {"all rules on", [](AppState &s) { s.setAllExclusions(true); }},
            {"all rules off", [](AppState &s) { s.setAllExclusions(false); }},
            {"custom rule", [](AppState &s) { s.setCustomExclusionInput(u"*.txt"_s); s.addCustomExclusion(); }},
            {"second custom rule", [](AppState &s) { s.setCustomExclusionInput(u"src"_s); s.addCustomExclusion(); }},
            {"custom rule removed", [](AppState &s) { s.removeCustomExclusion(u"*.txt"_s); }},
            {"custom rule toggled", [](AppState &s) { s.toggleExclusion(u"src"_s); }},
            {"alphabetical", [](AppState &s) { s.setSortOrder(SortOrder::alphabetical); }},
            {"by size", [](AppState &s) { s.setSortOrder(SortOrder::size); }},
            {"by date", [](AppState &s) { s.setSortOrder(SortOrder::date); }},
            {"search", [](AppState &s) { s.setSearchQuery(u"SRC"_s); }},
            {"search with spaces", [](AppState &s) { s.setSearchQuery(u"  src \n"_s); }},
            {"search other", [](AppState &s) { s.setSearchQuery(u"readme"_s); }},
            {"full path", [](AppState &s) { s.setPathMode(PathMode::fullPath); }},
            {"no extension", [](AppState &s) { s.setExtensionMode(ExtensionMode::withoutExtension); }},
            {"russian", [](AppState &s) { s.setLanguage(AppLanguage::ru); }},
            {"search cleared", [](AppState &s) { s.setSearchQuery(QString()); }},
            {"name only", [](AppState &s) { s.setPathMode(PathMode::nameOnly); }},
        };
        // The steps build on one another, so their order matters. Removing or toggling a custom
        // rule needs the step that added it, and the change to Russian happens while a search,
        // full paths and hidden extensions are in force.
        for (const auto &[name, step] : steps) {
            step(*state);
            // An empty text means that the values read from the state match. Otherwise the text
            // goes into the failure message with the name of the step, since the loop has one
            // check for all of them.
            const QString stale = staleness(*state);
            QVERIFY2(stale.isEmpty(), qPrintable(u"%1 after step \"%2\""_s.arg(stale, QLatin1StringView(name))));
        }
        QCOMPARE(scans.load(), 1);

        // A new scan with the same number of items but other names.
        const QString before = state->plainTextOutput();
        // A rename keeps the number of items, so a list that was refreshed only when the count
        // changed would still show the old name. The steps above have removed the *.txt rule
        // again, otherwise this file would be left out either way.
        QVERIFY(QFile::rename(m_root + u"/notes.txt"_s, m_root + u"/renamed.txt"_s));
        state->scanCurrentDirectory();
        QTRY_VERIFY(!state->isScanning());
        QVERIFY(state->plainTextOutput() != before);
        QVERIFY(state->plainTextOutput().contains(u"renamed"_s));
        QCOMPARE(staleness(*state), QString());
        // The tree is shared, so the old name is restored for the tests that follow.
        QVERIFY(QFile::rename(m_root + u"/renamed.txt"_s, m_root + u"/notes.txt"_s));
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected"); // relative paths; "*" for every item

        QTest::newRow("spaces only") << u"   "_s << QStringList{u"*"_s};
        QTest::newRow("trimmed, any case") << u" readme "_s << QStringList{u"README.md"_s};
        // The search looks at the path and not only at the name: helper.cpp is found because src
        // stands further up in its path.
        QTest::newRow("sub-folder name") << u"src"_s
                                         << QStringList{u"src"_s, u"src/main.cpp"_s, u"src/util"_s,
                                                        u"src/util/helper.cpp"_s};
        // The words occur only in the path of the scanned folder, which each item's full path
        // contains. A new query must therefore not occur in that path by chance, or it would match
        // everything.
        QTest::newRow("in the scanned folder's path") << u"listing root"_s << QStringList{u"*"_s};
        QTest::newRow("nothing") << u"no such thing"_s << QStringList();
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        auto state = makeState();
        state->setScanDepth(ScanDepth::recursive);
        QVERIFY(selectAndWait(*state, m_root));
        // Taken before the query is set, as the reference both for "every item" and for the order.
        const QStringList all = relativePaths(state->listing().toList());

        state->setSearchQuery(query);
        const QStringList found = relativePaths(state->listing().toList());
        if (expected == QStringList{u"*"_s}) {
            QCOMPARE(found, all);
        } else {
            // The expected paths are written in sorted order, so a sorted copy is compared and
            // found keeps its own order for the check below.
            QStringList sortedFound = found;
            sortedFound.sort();
            QCOMPARE(sortedFound, expected);
            // The order of the unsearched list is kept.
            QStringList inOrder;
            // Picks the found paths out of the full list in its order. The result equals found
            // only if the search dropped items without moving the others.
            for (const QString &path : all) {
                if (found.contains(path))
                    inOrder.append(path);
            }
            QCOMPARE(found, inOrder);
        }
        QCOMPARE(state->totalCount(), found.size());
        // Every listed item is either a folder or a file, so the two counts must add up under a
        // search as well.
        QCOMPARE(state->folderCount() + state->fileCount(), state->totalCount());
    }

    void addCustomExclusion_data()
    {
        QTest::addColumn<QStringList>("enabledFirst"); // built-in rules switched on beforehand
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("custom");       // custom rows afterwards, in order
        QTest::addColumn<QStringList>("enabled");      // enabled rows afterwards, in order
        QTest::addColumn<QString>("inputAfter");
        QTest::addColumn<int>("changeSignals"); // one for the whole action, if it changed anything

        QTest::newRow("four separators")
            << QStringList() << u"build, dist;cache\nlogs"_s
            << QStringList{u"build"_s, u"dist"_s, u"cache"_s, u"logs"_s}
            << QStringList{u"build"_s, u"dist"_s, u"cache"_s, u"logs"_s} << QString() << 1;
        // The line feed separates and the carriage return left at the end of each piece is
        // trimmed. The empty piece after the last line makes no row.
        QTest::newRow("CR LF lines") << QStringList() << u"a\r\nb\r\n"_s
                                     << QStringList{u"a"_s, u"b"_s} << QStringList{u"a"_s, u"b"_s}
                                     << QString() << 1;
        // Inside a piece the carriage return is not at an end, so trimming leaves it and one
        // pattern results.
        QTest::newRow("CR alone does not separate")
            << QStringList() << u"a\rb"_s << QStringList{u"a\rb"_s} << QStringList{u"a\rb"_s}
            << QString() << 1;
        // Patterns are compared without regard to case, and the spelling that came first is kept.
        QTest::newRow("same pattern twice in other case")
            << QStringList() << u"Foo, foo"_s << QStringList{u"Foo"_s} << QStringList{u"Foo"_s}
            << QString() << 1;
        // No pattern is left after splitting and trimming, so nothing changes and the typed text
        // stays in the input.
        QTest::newRow("separators and spaces only")
            << QStringList() << u" , ;\n ;"_s << QStringList() << QStringList() << u" , ;\n ;"_s << 0;
        // The built-in row is switched on instead of a custom row being added, and it keeps its
        // own spelling. That is a change, so the input is cleared.
        QTest::newRow("disabled built-in in other case")
            << QStringList() << u"NODE_MODULES"_s << QStringList() << QStringList{u"node_modules"_s}
            << QString() << 1;
        // The row is already on, so there is nothing to do: no signal, and the text stays in the
        // input.
        QTest::newRow("enabled built-in in other case")
            << QStringList{u"node_modules"_s} << u"Node_Modules"_s << QStringList()
            << QStringList{u"node_modules"_s} << u"Node_Modules"_s << 0;
        // One new pattern is enough for the whole input to count as used. The present .GIT adds no
        // second row, tmp becomes a custom row, and the input is cleared.
        QTest::newRow("one new among present ones")
            << QStringList{u".git"_s} << u".GIT; tmp"_s << QStringList{u"tmp"_s}
            << QStringList{u".git"_s, u"tmp"_s} << QString() << 1;
    }

    void addCustomExclusion()
    {
        QFETCH(QStringList, enabledFirst);
        QFETCH(QString, input);
        QFETCH(QStringList, custom);
        QFETCH(QStringList, enabled);
        QFETCH(QString, inputAfter);
        QFETCH(int, changeSignals);

        auto state = makeState();
        // The toggles and the new input text each send a signal of their own, so the spy is
        // created only after them and counts the action alone.
        for (const QString &pattern : enabledFirst)
            state->toggleExclusion(pattern);
        state->setCustomExclusionInput(input);
        QSignalSpy spy(state.get(), &AppState::changed);
        state->addCustomExclusion();
        QCOMPARE(customPatterns(*state), custom);
        QCOMPARE(enabledPatterns(*state), enabled);
        QCOMPARE(state->customExclusionInput(), inputAfter);
        QCOMPARE(spy.count(), changeSignals);
        // Built-in rows stay first, in their order.
        QCOMPARE(state->exclusions().mid(0, exclusions::defaultExclusions().size()).size(),
                 exclusions::defaultExclusions().size());
        // Only the patterns are compared, because a built-in row may rightly have been switched on
        // by now.
        for (qsizetype i = 0; i < exclusions::defaultExclusions().size(); ++i)
            QCOMPARE(state->exclusions()[i].pattern, exclusions::defaultExclusions()[i].pattern);
        for (const ExclusionItem &rule : state->exclusions()) {
            if (rule.isCustom) {
                QCOMPARE(rule.localizedDesc(AppLanguage::en), u"Custom: "_s + rule.pattern);
                QCOMPARE(rule.localizedDesc(AppLanguage::ru), u"Исключение: "_s + rule.pattern);
            }
        }
    }

    void toggleRemoveAndSetAll()
    {
        auto state = makeState();
        // The three new rows are enabled as soon as they are added, as the comparison with
        // enabledPatterns below shows.
        state->setCustomExclusionInput(u"one, two, three"_s);
        state->addCustomExclusion();

        // Exact ids and patterns only; built-in rows are never removed.
        state->toggleExclusion(u"TWO"_s);
        // Unlike adding a pattern, toggling and removing tell upper from lower case, so "TWO" and
        // "Two" do not reach the row "two".
        state->removeCustomExclusion(u"Two"_s);
        state->removeCustomExclusion(u".git"_s);
        QCOMPARE(customPatterns(*state), (QStringList{u"one"_s, u"two"_s, u"three"_s}));
        QCOMPARE(enabledPatterns(*state), (QStringList{u"one"_s, u"two"_s, u"three"_s}));
        state->toggleExclusion(u"two"_s);
        state->toggleExclusion(u".git"_s);
        // The rule .git comes first although it was switched on last, since the order is that of
        // the rows and built-in rows precede custom ones.
        QCOMPARE(enabledPatterns(*state), (QStringList{u".git"_s, u"one"_s, u"three"_s}));
        // The row is switched off at this point; removal does not depend on its being enabled.
        state->removeCustomExclusion(u"two"_s);
        QCOMPARE(customPatterns(*state), (QStringList{u"one"_s, u"three"_s}));
        QCOMPARE(state->exclusions().size(), exclusions::defaultExclusions().size() + 2);

        state->setAllExclusions(true);
        QCOMPARE(enabledPatterns(*state).size(), state->exclusions().size());

        // All off: only type and visibility filter the listing.
        state->setScanDepth(ScanDepth::recursive);
        QVERIFY(selectAndWait(*state, m_root));
        // The built-in rule for node_modules is on here and the folder is not hidden, so switching
        // the rules off must bring back at least its contents.
        const qsizetype withRules = state->totalCount();
        state->setAllExclusions(false);
        QVERIFY(enabledPatterns(*state).isEmpty());
        QVERIFY(state->totalCount() > withRules);
        // The expected list is computed with no rules at all, while the state still holds its
        // rows, switched off. Disabled rows must therefore act exactly like absent ones, in the
        // order of the items too.
        QCOMPARE(state->listing().toList(),
                 listing::filterAndSort(state->allScannedItems(), ItemTypeFilter::all,
                                        VisibilityFilter::visibleOnly, {}, SortOrder::foldersFirst));
    }
};

// The tests need an event loop for the waits on a scan but no windows, so a main function without
// a GUI application is enough.
QTEST_GUILESS_MAIN(TestAppStateListing)
#include "tst_appstate_listing.moc"

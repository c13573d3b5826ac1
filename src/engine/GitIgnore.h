#pragma once

// Which scanned records git would leave out as ignored: the .gitignore files
// of the scanned folder and every folder below it (and of the folders above
// it up to the work tree's top when it lies inside a work tree), the
// repository's info/exclude and the user's excludes file, with git's own
// order of precedence and its pattern language. Folders named ".git" are
// left out with everything in them.
//
// The decisions depend on the scan alone, never on the listing options, so
// they are made once per scan, where the ignore files are read; a filter pass
// then only looks a flag up per record.

#include "Glob.h"
#include "Messages.h"
#include "ScannedItem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace gitignore {

// Where git's settings come from. fromProcess() reads the variables git
// reads; tests set their own so that the user's configuration stays out.
struct Environment
{
    QByteArray home;            // $HOME
    QByteArray xdgConfigHome;   // $XDG_CONFIG_HOME, empty when unset
    QByteArray configGlobal;    // $GIT_CONFIG_GLOBAL, replaces the two global files
    QByteArray configSystem;    // $GIT_CONFIG_SYSTEM, replaces /etc/gitconfig
    bool noSystem = false;      // $GIT_CONFIG_NOSYSTEM set to a true value

    static Environment fromProcess();
};

// An ignore file that was not read, or a repository whose rules were not
// obeyed, and why; the rest of the decisions stand without it.
struct Warning
{
    messages::IgnoreSkip why;
    QByteArray path;
    int error = 0; // errno, for IgnoreSkip::unreadable
    friend bool operator==(const Warning &, const Warning &) = default;
};

// git's wildmatch (glob::GitPattern, linear in text x pattern): "*" and "?"
// never match "/" when `pathname` is set, "**" between slashes (or at either
// end) matches any number of folders, "[...]" with ranges, "!" or "^"
// negation and [:class:] names, and "\" takes the next character literally.
// Whole text against whole pattern.
bool wildmatch(QByteArrayView pattern, QByteArrayView text, bool pathname);

// One ignore file's patterns, read for the folder `base` (its path from the
// work tree's top with a trailing "/", empty for the top itself).
class PatternList
{
public:
    explicit PatternList(QByteArray base = {}) : m_base(std::move(base)) {}

    // The lines of an ignore file: blank lines and "#" comments skipped,
    // unescaped trailing spaces removed, CR before LF dropped.
    void parse(QByteArrayView content);
    void add(QByteArrayView line);
    bool isEmpty() const { return m_patterns.empty(); }
    // Whether a pattern looks at more than the last component: only then
    // does a decision need the whole path.
    bool needsPath() const { return m_needsPath; }
    const QByteArray &base() const { return m_base; }

    enum class Verdict { none, ignored, included };
    // The last pattern that matches decides. `path` is from the work tree's
    // top and lies below base(); `nameStart` is where its last component
    // starts.
    Verdict decide(QByteArrayView path, qsizetype nameStart, bool isDirectory) const;

private:
    struct Pattern
    {
        QByteArray text;        // without "!", trailing "/" and, when anchored, leading "/"
        qsizetype literalLength = 0; // bytes before the first special character
        // What the wildcard matcher runs: the whole text for a name, the
        // part after the literal bytes for a path. git compares those bytes
        // first and hands the matcher the rest as a pattern of its own, so
        // "a**/b" is "a" then "**/b", which also matches "ab".
        glob::GitPattern glob;
        bool negative = false;
        bool directoryOnly = false;
        bool nameOnly = false;  // no "/": matched against the last component
        bool endsWith = false;  // "*" followed by a literal: a suffix test
        // Literal bytes every match contains: most names fail on this
        // substring test without running the matcher.
        QByteArray required;
    };
    bool matches(const Pattern &p, QByteArrayView path, qsizetype nameStart) const;

    QByteArray m_base;
    std::vector<Pattern> m_patterns;
    bool m_needsPath = false;
};

class Reader;
class WalkRules;

// Everything git reads to decide about the records below one scanned folder.
class Rules
{
public:
    // Reads the ignore files for a scan of `root` (an absolute path, no
    // trailing "/") whose records are `items`: the .gitignore files among the
    // records, those above `root` inside the work tree, info/exclude and the
    // excludes file. Only regular files up to messages::ignoreFileSizeLimit
    // are read, never waiting on one (a FIFO or a device planted in the
    // tree would hold the scan forever); anything else counts as empty and
    // is named in warnings(). A repository whose .git belongs to neither the
    // caller nor root is not obeyed unless git's safe.directory names it, as
    // git refuses it: another user could otherwise hide any file from the
    // listing. Once `stop` is set, no further file is read.
    static std::shared_ptr<const Rules> load(const QByteArray &root, const QList<ScannedItem> &items,
                                             const Environment &environment = Environment::fromProcess(),
                                             const std::atomic<bool> *stop = nullptr);

    // What was left out while loading, in the order it was met.
    const std::vector<Warning> &warnings() const { return m_warnings; }

    // One flag per record, in the records' order: whether git leaves it out
    // (the record itself is ignored, or a folder it lies in is).
    std::vector<bool> ignored(const QList<ScannedItem> &items) const;

    // The work tree's top, or empty when `root` lies in no work tree.
    const QByteArray &workTreeTop() const { return m_top; }

private:
    friend class WalkRules;
    // What lies outside the records: the repository, the .gitignore files
    // above `root`, info/exclude and the excludes file.
    static std::shared_ptr<Rules> loadOuter(const QByteArray &root, const Environment &environment, Reader &reader);
    // A folder's .gitignore content, as the list of `folder` (its path from
    // the scanned folder given); null when it holds no pattern.
    const PatternList *addFolderList(const ItemTable *table, std::uint32_t folder, QByteArrayView relativeFolder,
                                     QByteArray content);
    void readFolderLists(const QList<ScannedItem> &items, Reader &reader,
                         const std::function<bool(const ScannedItem &)> &done);

    struct Folder;
    QByteArray m_top;
    QByteArray m_rootFromTop;   // the scanned folder from the top, with a trailing "/" unless empty
    bool m_rootIgnored = false; // the scanned folder or a folder above it is ignored
    // A folder's .gitignore, by the folder's place in the records' table (not
    // its path: a path per folder grows with the square of the depth).
    struct FolderList
    {
        const ItemTable *table;
        std::uint32_t folder;
        PatternList list;
    };
    std::deque<FolderList> m_folderLists; // grows while a walk decides; its lists never move
    // Lists that apply to every record, innermost first: the .gitignore files
    // above the scanned folder, then info/exclude, then the excludes file.
    std::vector<PatternList> m_outerLists;
    std::vector<Warning> m_warnings;
};

// What git ignores, decided while a walk goes, so that it may leave the
// folders git ignores unopened: quarvo-list walks none of them, as it walks
// none of the folders its exclusion rules leave out. A folder's .gitignore is
// read when the walk first asks about a folder in it, which may come before
// the walk reaches the file itself; what lies in an ignored folder is never
// read, so an ignore file or an unreadable folder in there is not named.
class WalkRules
{
public:
    explicit WalkRules(const QByteArray &root, const Environment &environment = Environment::fromProcess());
    ~WalkRules();
    WalkRules(const WalkRules &) = delete;
    WalkRules &operator=(const WalkRules &) = delete;

    // Asked of each folder the walk finds, in walk order (each folder before
    // what it holds), with its record and path: whether git ignores it, and
    // so everything in it.
    bool ignores(const ScannedItem &folder, QByteArrayView path);
    // Once the walk is done: the rules of the records it found, the other
    // ignore files among them read as load() reads them, the notes in
    // load()'s order.
    std::shared_ptr<const Rules> finish(const QList<ScannedItem> &items);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace gitignore

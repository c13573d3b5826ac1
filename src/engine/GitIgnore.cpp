#include "GitIgnore.h"

#include "Paths.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gitignore {

// Reads the files the decisions depend on, and keeps a note of each one it
// would not or could not read.
class Reader
{
public:
    explicit Reader(const std::atomic<bool> *stop) : m_stop(stop) {}

    bool stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }

    // The whole content of a regular file; empty when there is none or it is
    // not read. Ignore files inside the work tree are not followed when they
    // are symbolic links, as git does not follow them. Nothing here may wait:
    // O_NONBLOCK lets the open of a FIFO without a writer return, and only
    // regular files are read past the open.
    QByteArray read(const QByteArray &path, bool noFollow)
    {
        if (stopped())
            return {};
        const int fd = ::open(path.constData(),
                              O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (noFollow ? O_NOFOLLOW : 0));
        if (fd < 0) {
            const int error = errno;
            if (noFollow && error == ELOOP)
                warn(messages::IgnoreSkip::notRegularFile, path);
            else if (error != ENOENT && error != ENOTDIR)
                warn(messages::IgnoreSkip::unreadable, path, error);
            return {};
        }
        QByteArray out;
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            warn(messages::IgnoreSkip::unreadable, path, errno);
        } else if (!S_ISREG(st.st_mode)) {
            warn(messages::IgnoreSkip::notRegularFile, path);
        } else if (st.st_size > messages::ignoreFileSizeLimit) {
            warn(messages::IgnoreSkip::tooLarge, path);
        } else {
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    warn(messages::IgnoreSkip::unreadable, path, errno);
                    out.clear();
                    break;
                }
                if (n == 0)
                    break;
                // A file that grows while it is read is held to the same cap.
                if (out.size() + n > messages::ignoreFileSizeLimit) {
                    warn(messages::IgnoreSkip::tooLarge, path);
                    out.clear();
                    break;
                }
                out.append(buffer, qsizetype(n));
                // A short file is read in one call: no second read to find its end.
                if (st.st_size > 0 && out.size() >= st.st_size)
                    break;
            }
        }
        ::close(fd);
        return out;
    }

    void warn(messages::IgnoreSkip why, const QByteArray &path, int error = 0)
    {
        warnings.push_back(Warning{why, path, error});
    }

    std::vector<Warning> warnings;

private:
    const std::atomic<bool> *m_stop;
};

namespace {

bool isGlobSpecial(unsigned char c) { return c == '*' || c == '?' || c == '[' || c == '\\'; }

qsizetype literalLength(QByteArrayView p)
{
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (isGlobSpecial(static_cast<unsigned char>(p[i])))
            return i;
    }
    return p.size();
}

// The longest run of bytes that a text matching `p` must hold as it
// stands: literal bytes between wildcards, bracket expressions and slashes
// (a slash may belong to "**/", which can match nothing). Empty when there
// is none worth testing.
QByteArray requiredLiteral(QByteArrayView p)
{
    QByteArray best, run;
    auto endRun = [&] {
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    for (qsizetype i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '\\') {
            if (++i == p.size())
                return {};
            if (p[i] == '/')
                endRun();
            else
                run.append(p[i]);
        } else if (c == '[') {
            endRun();
            // Skip the expression: "]" right after "[", "[!" or "[^" is a
            // member; class names hold "]" of their own, so give up there.
            qsizetype j = i + 1;
            if (j < p.size() && (p[j] == '!' || p[j] == '^'))
                ++j;
            if (j < p.size() && p[j] == ']')
                ++j;
            for (; j < p.size() && p[j] != ']'; ++j) {
                if (p[j] == '\\')
                    ++j;
                else if (p[j] == '[' && j + 1 < p.size() && p[j + 1] == ':')
                    return best.size() > 1 ? best : QByteArray();
            }
            if (j >= p.size())
                return {}; // never closed: git's matcher fails it anyway
            i = j;
        } else if (c == '*' || c == '?' || c == '/') {
            endRun();
        } else {
            run.append(c);
        }
    }
    endRun();
    return best.size() > 1 ? best : QByteArray();
}

bool holds(QByteArrayView text, const QByteArray &literal)
{
    return std::string_view(text.data(), std::size_t(text.size()))
               .find(std::string_view(literal.constData(), std::size_t(literal.size())))
           != std::string_view::npos;
}

// Removes trailing spaces that no backslash protects.
QByteArrayView trimTrailingSpaces(QByteArrayView line)
{
    qsizetype lastSpace = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ') {
            if (lastSpace < 0)
                lastSpace = i;
        } else if (c == '\\') {
            if (++i == line.size())
                return line;
            lastSpace = -1;
        } else {
            lastSpace = -1;
        }
    }
    return lastSpace < 0 ? line : line.first(lastSpace);
}

// ---- files ----

bool lstatIs(const QByteArray &path, mode_t type)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

QByteArray joined(const QByteArray &folder, QByteArrayView name)
{
    QByteArray out = folder;
    if (!out.endsWith('/'))
        out.append('/');
    out.append(name);
    return out;
}

QByteArray parentOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0)
        return QByteArrayLiteral("/");
    return path.first(slash);
}

struct Repository
{
    QByteArray top;       // work tree
    QByteArray dotGit;    // the ".git" entry in it
    QByteArray gitDir;    // what it names
    QByteArray commonDir; // where info/exclude and config live
};

// The git folder named by a ".git" entry: the folder itself, or the target
// of a "gitdir: " file (linked work trees and submodules).
std::optional<QByteArray> gitDirOf(Reader &reader, const QByteArray &dotGit, const QByteArray &workTree)
{
    if (lstatIs(dotGit, S_IFDIR)) {
        if (::access(joined(dotGit, "HEAD").constData(), F_OK) == 0)
            return dotGit;
        return std::nullopt;
    }
    if (!lstatIs(dotGit, S_IFREG))
        return std::nullopt;
    QByteArray content = reader.read(dotGit, true).trimmed();
    if (!content.startsWith("gitdir: "))
        return std::nullopt;
    QByteArray dir = content.mid(8).trimmed();
    if (!dir.startsWith('/'))
        dir = joined(workTree, dir);
    return dir;
}

std::optional<Repository> findRepository(Reader &reader, const QByteArray &start)
{
    QByteArray folder = start;
    for (;;) {
        const QByteArray dotGit = joined(folder, ".git");
        if (const std::optional<QByteArray> gitDir = gitDirOf(reader, dotGit, folder))
            return Repository{folder, dotGit, *gitDir, *gitDir};
        if (folder == "/")
            return std::nullopt;
        folder = parentOf(folder);
    }
}

// ---- git config: only what decides the excludes file and which
// repositories are trusted ----

QByteArray expandUserPath(QByteArray value, const Environment &env)
{
    if (value == "~" || value.startsWith("~/"))
        return env.home + value.mid(1);
    if (value.startsWith('~')) {
        const qsizetype slash = value.indexOf('/');
        const QString user = QString::fromUtf8(value.mid(1, slash < 0 ? -1 : slash - 1));
        if (const std::optional<QString> home = paths::homeFolderOf(user))
            return QFile::encodeName(*home) + (slash < 0 ? QByteArray() : value.mid(slash));
    }
    return value;
}

// A config value after "=": quotes removed, escapes resolved, comments and
// unquoted trailing blanks dropped.
QByteArray configValue(QByteArrayView raw)
{
    QByteArray out;
    bool quoted = false;
    qsizetype keep = 0; // length of `out` up to the last byte not to trim
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (!quoted && (c == '#' || c == ';'))
            break;
        if (c == '"') {
            quoted = !quoted;
            keep = out.size();
            continue;
        }
        if (c == '\\' && i + 1 < raw.size()) {
            const char e = raw[++i];
            out.append(e == 'n' ? '\n' : e == 't' ? '\t' : e == 'b' ? '\b' : e);
            keep = out.size();
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t')) {
            if (out.isEmpty())
                continue;
            out.append(c);
            continue;
        }
        out.append(c);
        keep = out.size();
    }
    out.truncate(keep);
    return out;
}

// The settings of one config file that matter here, in the file's order.
struct ConfigSettings
{
    std::optional<QByteArray> excludesFile; // core.excludesFile, the last one
    // safe.directory values; an empty value clears the ones before it.
    QList<QByteArray> safeDirectories;
    bool safeCleared = false;
};

void readConfig(Reader &reader, const QByteArray &file, ConfigSettings &settings)
{
    const QByteArray content = reader.read(file, false);
    if (content.isEmpty())
        return;
    enum class Section { other, core, safe } section = Section::other;
    for (const QByteArray &rawLine : content.split('\n')) {
        QByteArrayView line = QByteArrayView(rawLine).trimmed();
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            QByteArrayView name = line.sliced(1, (close < 0 ? line.size() : close) - 1).trimmed();
            section = name.compare("core", Qt::CaseInsensitive) == 0   ? Section::core
                      : name.compare("safe", Qt::CaseInsensitive) == 0 ? Section::safe
                                                                        : Section::other;
            if (close < 0)
                continue;
            line = line.sliced(close + 1).trimmed();
            if (line.isEmpty())
                continue;
        }
        if (section == Section::other || line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        const qsizetype eq = line.indexOf('=');
        const QByteArrayView key = (eq < 0 ? line : line.first(eq)).trimmed();
        const QByteArray value = eq < 0 ? QByteArray() : configValue(line.sliced(eq + 1));
        if (section == Section::core && key.compare("excludesfile", Qt::CaseInsensitive) == 0) {
            settings.excludesFile = value;
        } else if (section == Section::safe && key.compare("directory", Qt::CaseInsensitive) == 0) {
            if (value.isEmpty()) {
                settings.safeDirectories.clear();
                settings.safeCleared = true;
            } else {
                settings.safeDirectories.append(value);
            }
        }
    }
}

// The system and global configuration, the only places git takes
// safe.directory from: a repository cannot vouch for itself.
ConfigSettings readUserConfig(Reader &reader, const Environment &env, QByteArray &xdg)
{
    ConfigSettings settings;
    if (!env.noSystem)
        readConfig(reader, env.configSystem.isEmpty() ? QByteArrayLiteral("/etc/gitconfig") : env.configSystem,
                   settings);
    xdg = !env.xdgConfigHome.isEmpty() ? env.xdgConfigHome
          : !env.home.isEmpty()       ? env.home + "/.config"
                                      : QByteArray();
    if (!env.configGlobal.isEmpty()) {
        readConfig(reader, env.configGlobal, settings);
    } else {
        if (!xdg.isEmpty())
            readConfig(reader, xdg + "/git/config", settings);
        if (!env.home.isEmpty())
            readConfig(reader, env.home + "/.gitconfig", settings);
    }
    return settings;
}

// git's ownership check: every part of the repository must belong to the
// caller. Root's own folders are trusted too, as root could change anything
// anyway.
bool ownedByCallerOrRoot(const QByteArray &path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return false;
    return st.st_uid == ::geteuid() || st.st_uid == 0;
}

bool trusted(const Repository &repo, const ConfigSettings &settings, const Environment &env)
{
    if (ownedByCallerOrRoot(repo.top) && ownedByCallerOrRoot(repo.dotGit)
        && (repo.gitDir == repo.dotGit || ownedByCallerOrRoot(repo.gitDir)))
        return true;
    const QByteArray top = paths::withoutTrailingSlashes(repo.top);
    for (const QByteArray &value : settings.safeDirectories) {
        if (value == "*")
            return true;
        QByteArray allowed = paths::withoutTrailingSlashes(expandUserPath(value, env));
        if (allowed.endsWith("/*")) {
            allowed.chop(1);
            if (top.startsWith(allowed) || top + '/' == allowed)
                return true;
        } else if (allowed == top) {
            return true;
        }
    }
    return false;
}

QByteArray excludesFile(Reader &reader, const Environment &env, const ConfigSettings &user, const QByteArray &xdg,
                        const std::optional<Repository> &repo, const QByteArray &cwd)
{
    std::optional<QByteArray> setting = user.excludesFile;
    if (repo) {
        ConfigSettings local;
        readConfig(reader, joined(repo->commonDir, "config"), local);
        if (local.excludesFile)
            setting = local.excludesFile;
    }
    if (setting) {
        if (setting->isEmpty())
            return {};
        QByteArray path = expandUserPath(*setting, env);
        return path.startsWith('/') ? path : joined(cwd, path);
    }
    return xdg.isEmpty() ? QByteArray() : xdg + "/git/ignore";
}

bool trueValue(const QByteArray &v)
{
    const QByteArray l = v.toLower();
    return l == "1" || l == "true" || l == "yes" || l == "on";
}

} // namespace

bool wildmatch(QByteArrayView pattern, QByteArrayView text, bool pathname)
{
    return glob::GitPattern(pattern, pathname).matches(text);
}

Environment Environment::fromProcess()
{
    Environment env;
    env.home = qgetenv("HOME");
    if (env.home.isEmpty())
        env.home = QFile::encodeName(paths::homeFolder());
    env.xdgConfigHome = qgetenv("XDG_CONFIG_HOME");
    env.configGlobal = qgetenv("GIT_CONFIG_GLOBAL");
    env.configSystem = qgetenv("GIT_CONFIG_SYSTEM");
    env.noSystem = trueValue(qgetenv("GIT_CONFIG_NOSYSTEM"));
    return env;
}

// ---- pattern lists ----

void PatternList::parse(QByteArrayView content)
{
    if (content.startsWith("\xEF\xBB\xBF"))
        content = content.sliced(3);
    while (!content.isEmpty()) {
        const qsizetype end = content.indexOf('\n');
        QByteArrayView line = end < 0 ? content : content.first(end);
        content = end < 0 ? QByteArrayView() : content.sliced(end + 1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.endsWith('\r'))
            line.chop(1);
        // git reads each line as a C string: a NUL ends it there.
        if (const qsizetype nul = line.indexOf('\0'); nul >= 0)
            line.truncate(nul);
        add(trimTrailingSpaces(line));
    }
}

void PatternList::add(QByteArrayView line)
{
    Pattern p;
    if (line.startsWith('!')) {
        p.negative = true;
        line = line.sliced(1);
    }
    if (line.endsWith('/')) {
        p.directoryOnly = true;
        line.chop(1);
    }
    // An empty pattern matches no name.
    if (line.isEmpty())
        return;
    p.nameOnly = !line.contains('/');
    if (!p.nameOnly && line.startsWith('/'))
        line = line.sliced(1);
    // "**/NAME" matches NAME in this folder and in any below it, which is
    // what a pattern without a slash does, with a test of the name alone.
    while (!p.nameOnly && line.startsWith("**/") && !line.sliced(3).contains('/'))
        p.nameOnly = true, line = line.sliced(3);
    if (line.isEmpty())
        return;
    p.text = line.toByteArray();
    p.literalLength = literalLength(line);
    p.endsWith = p.nameOnly && line.startsWith('*') && literalLength(line.sliced(1)) == line.size() - 1;
    if (p.literalLength < line.size()) {
        p.required = requiredLiteral(line);
        p.glob = p.nameOnly ? glob::GitPattern(line, false) : glob::GitPattern(line.sliced(p.literalLength), true);
    }
    m_needsPath = m_needsPath || !p.nameOnly;
    m_patterns.push_back(std::move(p));
}

bool PatternList::matches(const Pattern &p, QByteArrayView path, qsizetype nameStart) const
{
    if (p.nameOnly) {
        const QByteArrayView name = path.sliced(nameStart);
        if (p.literalLength == p.text.size())
            return name == QByteArrayView(p.text);
        if (p.endsWith)
            return name.endsWith(QByteArrayView(p.text).sliced(1));
        if (!p.required.isEmpty() && !holds(name, p.required))
            return false;
        return p.glob.matches(name);
    }
    const QByteArrayView below = path.sliced(m_base.size());
    if (p.literalLength > 0) {
        if (below.size() < p.literalLength || below.first(p.literalLength) != QByteArrayView(p.text).first(p.literalLength))
            return false;
        if (p.literalLength == p.text.size())
            return below.size() == p.literalLength;
    }
    if (!p.required.isEmpty() && !holds(below, p.required))
        return false;
    return p.glob.matches(below.sliced(p.literalLength));
}

PatternList::Verdict PatternList::decide(QByteArrayView path, qsizetype nameStart, bool isDirectory) const
{
    for (auto it = m_patterns.rbegin(); it != m_patterns.rend(); ++it) {
        if (it->directoryOnly && !isDirectory)
            continue;
        if (matches(*it, path, nameStart))
            return it->negative ? Verdict::included : Verdict::ignored;
    }
    return Verdict::none;
}

// ---- the rules of one scan ----

namespace {

// The lists that apply to one folder's entries, innermost first, as a chain
// shared between folders.
struct ChainNode
{
    const PatternList *list;
    int next;       // -1 at the end
    bool needsPath; // this list or one further down the chain
};

bool decideByChain(const std::vector<ChainNode> &nodes, int head, QByteArrayView path, qsizetype nameStart,
                   bool isDirectory)
{
    for (int n = head; n >= 0; n = nodes[std::size_t(n)].next) {
        switch (nodes[std::size_t(n)].list->decide(path, nameStart, isDirectory)) {
        case PatternList::Verdict::ignored: return true;
        case PatternList::Verdict::included: return false;
        case PatternList::Verdict::none: break;
        }
    }
    return false;
}

int pushNode(std::vector<ChainNode> &nodes, const PatternList *list, int next)
{
    const bool needsPath = list->needsPath() || (next >= 0 && nodes[std::size_t(next)].needsPath);
    nodes.push_back({list, next, needsPath});
    return int(nodes.size() - 1);
}

} // namespace

std::shared_ptr<Rules> Rules::loadOuter(const QByteArray &root, const Environment &environment, Reader &reader)
{
    auto rules = std::make_shared<Rules>();
    const QByteArray base = paths::withoutTrailingSlashes(root);
    QByteArray xdg;
    const ConfigSettings user = readUserConfig(reader, environment, xdg);
    std::optional<Repository> repo = findRepository(reader, base);
    if (repo && !trusted(*repo, user, environment)) {
        // Taken as no repository at all: its info/exclude, its config and
        // the .gitignore files above the scanned folder are not read.
        reader.warn(messages::IgnoreSkip::foreignRepository, repo->top);
        repo.reset();
    }
    if (repo) {
        const QByteArray common = reader.read(joined(repo->gitDir, "commondir"), false).trimmed();
        if (!common.isEmpty())
            repo->commonDir = common.startsWith('/') ? common : joined(repo->gitDir, common);
    }

    QByteArray top = base;
    if (repo) {
        rules->m_top = repo->top;
        top = repo->top;
        if (base != top) {
            rules->m_rootFromTop = base.mid(top == "/" ? 1 : top.size() + 1);
            rules->m_rootFromTop.append('/');
        }
    }

    // Folders between the top and the scanned folder: their .gitignore
    // files, innermost first, then info/exclude, then the excludes file.
    std::vector<PatternList> above;
    {
        QByteArray folder = top;
        QByteArray fromTop;
        const QList<QByteArray> steps = rules->m_rootFromTop.isEmpty()
                                            ? QList<QByteArray>()
                                            : rules->m_rootFromTop.chopped(1).split('/');
        for (const QByteArray &step : steps) {
            PatternList list(fromTop);
            list.parse(reader.read(joined(folder, ".gitignore"), true));
            above.push_back(std::move(list));
            folder = joined(folder, step);
            fromTop += step + '/';
        }
    }
    std::vector<PatternList> outer(above.rbegin(), above.rend());
    if (repo) {
        PatternList exclude;
        exclude.parse(reader.read(joined(repo->commonDir, "info/exclude"), false));
        outer.push_back(std::move(exclude));
    }
    const QByteArray excludes = excludesFile(reader, environment, user, xdg, repo, top);
    if (!excludes.isEmpty()) {
        PatternList global;
        global.parse(reader.read(excludes, false));
        outer.push_back(std::move(global));
    }

    // Is the scanned folder itself, or a folder on the way to it, ignored?
    // Each step is decided by the lists of the folders above it.
    if (!rules->m_rootFromTop.isEmpty()) {
        const QByteArray path = rules->m_rootFromTop.chopped(1);
        qsizetype start = 0;
        for (std::size_t level = 0; level < above.size() && !rules->m_rootIgnored; ++level) {
            const qsizetype slash = path.indexOf('/', start);
            const qsizetype end = slash < 0 ? path.size() : slash;
            const QByteArrayView step = QByteArrayView(path).sliced(start, end - start);
            std::vector<ChainNode> nodes;
            int head = -1;
            for (std::size_t i = outer.size(); i-- > 0;) {
                // The .gitignore lists deeper than this step do not apply yet.
                if (i < above.size() && above.size() - 1 - i > level)
                    continue;
                head = pushNode(nodes, &outer[i], head);
            }
            rules->m_rootIgnored = step == ".git" || decideByChain(nodes, head, QByteArrayView(path).first(end), start, true);
            start = end + 1;
        }
    }
    rules->m_outerLists = std::move(outer);
    return rules;
}

const PatternList *Rules::addFolderList(const ItemTable *table, std::uint32_t folder, QByteArrayView relativeFolder,
                                        QByteArray content)
{
    PatternList list(relativeFolder.isEmpty() ? m_rootFromTop : m_rootFromTop + relativeFolder.toByteArray() + '/');
    list.parse(content);
    if (list.isEmpty())
        return nullptr;
    m_folderLists.push_back(FolderList{table, folder, std::move(list)});
    return &m_folderLists.back().list;
}

// The .gitignore records among `items` read in their order, those of the
// folders `done` names apart.
void Rules::readFolderLists(const QList<ScannedItem> &items, Reader &reader,
                            const std::function<bool(const ScannedItem &)> &done)
{
    if (m_rootIgnored)
        return;
    for (const ScannedItem &item : items) {
        if (item.isDirectory() || item.nameBytes() != ".gitignore")
            continue;
        if (reader.stopped())
            break;
        if (done && done(item))
            continue;
        const QByteArray rel = item.relativePathBytes();
        const qsizetype slash = rel.lastIndexOf('/');
        addFolderList(item.table(), item.folder(), slash < 0 ? QByteArrayView() : QByteArrayView(rel).first(slash),
                      reader.read(item.rawPath(), true));
    }
}

std::shared_ptr<const Rules> Rules::load(const QByteArray &root, const QList<ScannedItem> &items,
                                         const Environment &environment, const std::atomic<bool> *stop)
{
    Reader reader(stop);
    std::shared_ptr<Rules> rules = loadOuter(root, environment, reader);
    rules->readFolderLists(items, reader, {});
    rules->m_warnings = std::move(reader.warnings);
    return rules;
}

// What is known of each folder of a records' table, found once per folder
// from its parent's: whether it is left out, and the lists that decide
// about its entries. Lists of folders may be added while deciding, as a
// walk finds them, before the first decision about the folder's entries.
class FolderDecider
{
public:
    explicit FolderDecider(const std::vector<PatternList> &outerLists, const QByteArray &rootFromTop)
        : m_prefix(rootFromTop.constData(), std::size_t(rootFromTop.size()))
    {
        for (std::size_t i = outerLists.size(); i-- > 0;)
            m_outerHead = pushNode(m_nodes, &outerLists[i], m_outerHead);
    }

    void addList(const ItemTable *table, std::uint32_t folder, const PatternList *list)
    {
        TableStates &states = m_tables[table];
        states.lists.emplace(folder, list);
        // A folder decided before its list was found gets it now; what is
        // in it is decided after.
        if (folder < states.folders.size() && states.folders[folder].known && !states.folders[folder].ignored)
            states.folders[folder].childChain = pushNode(m_nodes, list, states.folders[folder].childChain);
    }

    // Whether the folder `folder` of `table` is left out, itself or by a
    // folder it lies in.
    bool folderIgnored(const ItemTable *table, std::uint32_t folder) { return stateOf(table, folder).ignored; }

    // Whether git leaves the record out.
    bool decide(const ScannedItem &item)
    {
        const ItemTable *table = item.table();
        if (!table)
            return false;
        const FolderState &parent = stateOf(table, item.folder());
        const QByteArrayView name = item.nameBytes();
        if (parent.ignored || name == ".git")
            return true;
        if (parent.childChain < 0)
            return false;
        if (m_nodes[std::size_t(parent.childChain)].needsPath) {
            setFolderPath(table, item.folder());
            const std::size_t folderLength = m_folderPath.size();
            m_folderPath.append(name.data(), std::size_t(name.size()));
            const bool ignored = decideByChain(m_nodes, parent.childChain,
                                               QByteArrayView(m_folderPath.data(), qsizetype(m_folderPath.size())),
                                               qsizetype(folderLength), item.isDirectory());
            m_folderPath.resize(folderLength);
            return ignored;
        }
        return decideByChain(m_nodes, parent.childChain, name, 0, item.isDirectory());
    }

private:
    struct FolderState
    {
        bool known = false;
        bool ignored = false;
        int childChain = -1;
    };
    // Records normally share one table; a very large walk may hand over
    // records of their own table too.
    struct TableStates
    {
        std::vector<FolderState> folders;
        std::unordered_map<std::uint32_t, const PatternList *> lists;
    };

    // The path from the work tree's top of the folder met last, with a
    // trailing "/" (records come folder by folder, each folder before what
    // it holds, so the next folder usually extends it by one name).
    void setFolderPath(const ItemTable *table, std::uint32_t folder)
    {
        if (m_pathTable == table && m_pathFolder == folder)
            return;
        m_scratch.clear();
        table->appendFolderPrefix(m_scratch, folder);
        m_folderPath = m_prefix;
        m_folderPath.append(m_scratch.constData() + table->relativeStart(),
                            std::size_t(m_scratch.size() - table->relativeStart()));
        m_pathTable = table;
        m_pathFolder = folder;
    }

    // The state of `folder`, made from its parent's; the folders on the way
    // that are not known yet are worked out top down, without recursion.
    const FolderState &stateOf(const ItemTable *table, std::uint32_t folder)
    {
        TableStates &states = m_tables[table];
        if (states.folders.size() < table->folderCount())
            states.folders.resize(table->folderCount());
        const auto withList = [&](std::uint32_t f, FolderState &state) {
            if (auto it = states.lists.find(f); it != states.lists.end() && !state.ignored)
                state.childChain = pushNode(m_nodes, it->second, state.childChain);
        };
        FolderState &root = states.folders[ItemTable::rootFolder];
        if (!root.known) {
            root = FolderState{true, false, m_outerHead};
            withList(ItemTable::rootFolder, root);
        }
        m_pending.clear();
        for (std::uint32_t f = folder; !states.folders[f].known; f = table->parentOf(f))
            m_pending.push_back(f);
        for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it) {
            const std::uint32_t f = *it;
            const std::uint32_t parent = table->parentOf(f);
            const FolderState up = states.folders[parent];
            FolderState state{true, up.ignored, up.childChain};
            const QByteArrayView name = table->folderName(f);
            if (!state.ignored) {
                if (name == ".git") {
                    state.ignored = true;
                } else if (up.childChain >= 0 && m_nodes[std::size_t(up.childChain)].needsPath) {
                    setFolderPath(table, parent);
                    const qsizetype nameStart = qsizetype(m_folderPath.size());
                    m_folderPath.append(name.data(), std::size_t(name.size()));
                    state.ignored = decideByChain(
                        m_nodes, up.childChain, QByteArrayView(m_folderPath.data(), qsizetype(m_folderPath.size())),
                        nameStart, true);
                    m_folderPath.push_back('/');
                    m_pathFolder = f;
                } else {
                    state.ignored = decideByChain(m_nodes, up.childChain, name, 0, true);
                }
            }
            withList(f, state);
            states.folders[f] = state;
        }
        return states.folders[folder];
    }

    std::vector<ChainNode> m_nodes;
    int m_outerHead = -1;
    std::unordered_map<const ItemTable *, TableStates> m_tables;
    const std::string m_prefix;
    std::string m_folderPath;
    const ItemTable *m_pathTable = nullptr;
    std::uint32_t m_pathFolder = 0;
    QByteArray m_scratch;
    std::vector<std::uint32_t> m_pending;
};

std::vector<bool> Rules::ignored(const QList<ScannedItem> &items) const
{
    std::vector<bool> out(std::size_t(items.size()), m_rootIgnored);
    if (m_rootIgnored || items.isEmpty())
        return out;
    FolderDecider decider(m_outerLists, m_rootFromTop);
    for (const FolderList &entry : m_folderLists)
        decider.addList(entry.table, entry.folder, &entry.list);
    for (qsizetype i = 0; i < items.size(); ++i)
        out[std::size_t(i)] = decider.decide(items.at(i));
    return out;
}

// ---- decided while walking ----

struct WalkRules::State
{
    Reader reader{nullptr};
    std::shared_ptr<Rules> rules;
    std::optional<FolderDecider> decider;
    // The folders whose .gitignore was looked for already, by table; their
    // warnings, told where the file comes among the records.
    std::unordered_map<const ItemTable *, std::unordered_map<std::uint32_t, std::vector<Warning>>> looked;
};

WalkRules::WalkRules(const QByteArray &root, const Environment &environment) : d(std::make_unique<State>())
{
    d->rules = Rules::loadOuter(root, environment, d->reader);
    d->decider.emplace(d->rules->m_outerLists, d->rules->m_rootFromTop);
}

WalkRules::~WalkRules() = default;

bool WalkRules::ignores(const ScannedItem &folder, QByteArrayView path)
{
    const Rules &rules = *d->rules;
    if (rules.m_rootIgnored)
        return true;
    const ItemTable *table = folder.table();
    if (!table || folder.ownFolder() == ScannedItem::noFolder)
        return false;
    // The list of the folder it lies in decides about it: read now, before
    // the walk reaches that folder's .gitignore, if it has one.
    const std::uint32_t holder = folder.folder();
    auto &looked = d->looked[table];
    if (looked.find(holder) == looked.end()) {
        std::vector<Warning> warnings;
        const qsizetype cut = path.size() - folder.nameBytes().size() - 1;
        const QByteArray file = path.first(std::max<qsizetype>(cut, 0)).toByteArray() + "/.gitignore";
        struct stat st;
        const bool found = cut > 0 && ::lstat(file.constData(), &st) == 0;
        // A file that cannot be looked at (a path too long for one call)
        // is read after the walk, as load() reads it, with its note; the
        // walk decides without it, as load()'s decisions do.
        if (!found && cut > 0 && errno != ENOENT && errno != ENOTDIR)
            return d->decider->folderIgnored(table, folder.ownFolder());
        // A folder named .gitignore is no ignore file, and no note.
        if (found && !S_ISDIR(st.st_mode)) {
            const std::size_t before = d->reader.warnings.size();
            QByteArray content = d->reader.read(file, true);
            warnings.assign(d->reader.warnings.begin() + std::ptrdiff_t(before), d->reader.warnings.end());
            d->reader.warnings.resize(before);
            const QByteArray relative = folder.relativePathBytes();
            const qsizetype slash = relative.lastIndexOf('/');
            if (const PatternList *list =
                    d->rules->addFolderList(table, holder,
                                            slash < 0 ? QByteArrayView() : QByteArrayView(relative).first(slash),
                                            std::move(content)))
                d->decider->addList(table, holder, list);
        }
        looked.emplace(holder, std::move(warnings));
    }
    return d->decider->folderIgnored(table, folder.ownFolder());
}

std::shared_ptr<const Rules> WalkRules::finish(const QList<ScannedItem> &items)
{
    Rules &rules = *d->rules;
    // The files read during the walk tell their notes where load() would
    // have, in the order of the records.
    rules.readFolderLists(items, d->reader, [this](const ScannedItem &item) {
        const auto table = d->looked.find(item.table());
        if (table == d->looked.end())
            return false;
        const auto found = table->second.find(item.folder());
        if (found == table->second.end())
            return false;
        for (Warning &warning : found->second)
            d->reader.warnings.push_back(std::move(warning));
        found->second.clear();
        return true;
    });
    rules.m_warnings = std::move(d->reader.warnings);
    return d->rules;
}

} // namespace gitignore

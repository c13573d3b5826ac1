#include "GitIgnore.h"

#include "Paths.h"

#include <QFile>

#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gitignore {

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

std::shared_ptr<const Rules> Rules::load(const QByteArray &root, const QList<ScannedItem> &items,
                                         const Environment &environment, const std::atomic<bool> *stop)
{
    auto rules = std::make_shared<Rules>();
    Reader reader(stop);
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

    if (!rules->m_rootIgnored) {
        for (const ScannedItem &item : items) {
            if (item.isDirectory() || item.nameBytes() != ".gitignore")
                continue;
            if (reader.stopped())
                break;
            const QByteArray rel = item.relativePathBytes();
            const qsizetype slash = rel.lastIndexOf('/');
            const QByteArray folder = slash < 0 ? QByteArray() : rel.first(slash);
            PatternList list(folder.isEmpty() ? rules->m_rootFromTop : rules->m_rootFromTop + folder + '/');
            list.parse(reader.read(item.rawPath(), true));
            if (!list.isEmpty())
                rules->m_folderLists.push_back(FolderList{item.table(), item.folder(), std::move(list)});
        }
    }
    rules->m_warnings = std::move(reader.warnings);
    return rules;
}

std::vector<bool> Rules::ignored(const QList<ScannedItem> &items) const
{
    std::vector<bool> out(std::size_t(items.size()), m_rootIgnored);
    if (m_rootIgnored || items.isEmpty())
        return out;

    std::vector<ChainNode> nodes;
    int outerHead = -1;
    for (std::size_t i = m_outerLists.size(); i-- > 0;)
        outerHead = pushNode(nodes, &m_outerLists[i], outerHead);

    // What is known of each folder of the records' table, by its index:
    // whether it is left out, and the lists that decide about its entries.
    // Records normally share one table; a very large walk may hand over
    // records of their own table too.
    struct FolderState
    {
        bool known = false;
        bool ignored = false;
        int childChain = -1;
    };
    struct TableStates
    {
        std::vector<FolderState> folders;
        std::unordered_map<std::uint32_t, const PatternList *> lists;
    };
    std::unordered_map<const ItemTable *, TableStates> tables;
    for (const FolderList &entry : m_folderLists)
        tables[entry.table].lists.emplace(entry.folder, &entry.list);

    // The path from the work tree's top of the folder met last, with a
    // trailing "/" (records come folder by folder, each folder before what
    // it holds, so the next folder usually extends it by one name).
    const std::string prefix(m_rootFromTop.constData(), std::size_t(m_rootFromTop.size()));
    std::string folderPath;
    const ItemTable *pathTable = nullptr;
    std::uint32_t pathFolder = 0;
    QByteArray scratch;
    const auto setFolderPath = [&](const ItemTable *table, std::uint32_t folder) {
        if (pathTable == table && pathFolder == folder)
            return;
        scratch.clear();
        table->appendFolderPrefix(scratch, folder);
        folderPath = prefix;
        folderPath.append(scratch.constData() + table->relativeStart(),
                          std::size_t(scratch.size() - table->relativeStart()));
        pathTable = table;
        pathFolder = folder;
    };
    const auto nameOf = [](const ItemTable *table, std::uint32_t folder) {
        return table->folderName(folder);
    };

    // The state of `folder`, made from its parent's; the folders on the way
    // that are not known yet are worked out top down, without recursion.
    std::vector<std::uint32_t> pending;
    const auto stateOf = [&](const ItemTable *table, std::uint32_t folder) -> const FolderState & {
        TableStates &states = tables[table];
        if (states.folders.size() < table->folderCount())
            states.folders.resize(table->folderCount());
        const auto withList = [&](std::uint32_t f, FolderState &state) {
            if (auto it = states.lists.find(f); it != states.lists.end() && !state.ignored)
                state.childChain = pushNode(nodes, it->second, state.childChain);
        };
        FolderState &root = states.folders[ItemTable::rootFolder];
        if (!root.known) {
            root = FolderState{true, false, outerHead};
            withList(ItemTable::rootFolder, root);
        }
        pending.clear();
        for (std::uint32_t f = folder; !states.folders[f].known; f = table->parentOf(f))
            pending.push_back(f);
        for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
            const std::uint32_t f = *it;
            const std::uint32_t parent = table->parentOf(f);
            const FolderState up = states.folders[parent];
            FolderState state{true, up.ignored, up.childChain};
            const QByteArrayView name = nameOf(table, f);
            if (!state.ignored) {
                if (name == ".git") {
                    state.ignored = true;
                } else if (up.childChain >= 0 && nodes[std::size_t(up.childChain)].needsPath) {
                    setFolderPath(table, parent);
                    const qsizetype nameStart = qsizetype(folderPath.size());
                    folderPath.append(name.data(), std::size_t(name.size()));
                    state.ignored = decideByChain(nodes, up.childChain,
                                                  QByteArrayView(folderPath.data(), qsizetype(folderPath.size())),
                                                  nameStart, true);
                    folderPath.push_back('/');
                    pathFolder = f;
                } else {
                    state.ignored = decideByChain(nodes, up.childChain, name, 0, true);
                }
            }
            withList(f, state);
            states.folders[f] = state;
        }
        return states.folders[folder];
    };

    for (qsizetype i = 0; i < items.size(); ++i) {
        const ScannedItem &item = items.at(i);
        const ItemTable *table = item.table();
        if (!table)
            continue;
        const FolderState &parent = stateOf(table, item.folder());
        const QByteArrayView name = item.nameBytes();
        if (parent.ignored || name == ".git") {
            out[std::size_t(i)] = true;
            continue;
        }
        if (parent.childChain < 0)
            continue;
        if (nodes[std::size_t(parent.childChain)].needsPath) {
            setFolderPath(table, item.folder());
            const std::size_t folderLength = folderPath.size();
            folderPath.append(name.data(), std::size_t(name.size()));
            out[std::size_t(i)] = decideByChain(nodes, parent.childChain,
                                                QByteArrayView(folderPath.data(), qsizetype(folderPath.size())),
                                                qsizetype(folderLength), item.isDirectory());
            folderPath.resize(folderLength);
        } else {
            out[std::size_t(i)] = decideByChain(nodes, parent.childChain, name, 0, item.isDirectory());
        }
    }
    return out;
}

} // namespace gitignore

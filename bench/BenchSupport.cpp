/*
 * Makes repeatable fake scan results for benchmarks and turns the measured times into growth and
 * target tables. A seeded generator first lays out a folder tree as a vector of nodes linked by
 * index, then spends the remaining record budget on files, and only then walks the tree to emit
 * records. The layout has to be complete before the walk, because the file budget depends on how
 * many folders and fixed files exist. Command-line trees go into one process-wide map that is
 * filled by option parsing and read by lookup. The reporter gathers medians while benchmarks run
 * and judges them once at the end.
 */
#include "BenchSupport.h"
#include "Exclusions.h"

#include "FileScanner.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// The same vocabulary as bench/make-tree.
constexpr std::array kWords{
    "report", "Report", "photo", "IMG", "DSC", "invoice", "Budget", "notes", "draft",
    "README", "main", "index", "test", "data", "backup", "Archive", "summary", "final",
    "scan", "Screenshot", "meeting", "plan", "Contract", "letter", "chapter", "track",
    "sample", "export", "config", "utils", "helper", "module", "Component", "view",
    "model", "schema", "release", "todo", "Holiday", "family", "trip", "logo",
};
constexpr std::array kCyrillic{
    "отчёт", "Фото", "документ", "Проект", "заметки", "Бюджет", "архив", "счёт",
    "письмо", "Договор", "ёлка", "Съёмка", "черновик", "Итоги",
};
constexpr std::array kAccented{
    "café", "Résumé", "naïve", "Ångström", "façade", "Über", "señor", "crème brûlée",
    "Zoë", "déjà vu", "Piñata", "smörgåsbord", "Łódź", "Ærø",
};
constexpr std::array kOdd{
    "it's", "say \"hi\"", "a, b, c", "(copy)", "x & y", "#1", "100%", "[draft]",
    "semi;colon", "back\\slash", "  padded  ", "trailing ",
};
constexpr std::array kExts{
    ".txt", ".jpg", ".JPG", ".jpeg", ".png", ".pdf", ".docx", ".xlsx", ".csv", ".md",
    ".js", ".json", ".py", ".cpp", ".h", ".mov", ".mp3", ".heic", ".HEIC", ".zip",
    ".tar.gz", ".tmp", ".log", ".LOG", ".bak", ".html", ".svg", "",
};
// Matched to kExts by position, so both arrays must keep the same length and order. The weights
// add up to 94: ".jpg" with 12 gets about 13% of the files, and the empty extension with 4 about
// 4%.
constexpr std::array kExtWeights{
    8, 12, 5, 3, 8, 6, 4, 3, 3, 4,
    4, 3, 3, 3, 2, 2, 2, 3, 1, 1,
    1, 2, 2, 1, 1, 2, 1, 4,
};
constexpr std::array kDirWords{
    "src", "Docs", "photos", "2019", "2021", "2024", "Music", "assets", "lib", "tests",
    "Projects", "clients", "Archive", "drafts", "images", "raw", "export", "misc",
    "Фотографии", "Документы", "Überblick", "café", "old stuff", "v1.2", "Q3, Q4",
};
constexpr std::array kClutterDirs{"build", "Build", "__pycache__", ".vscode", ".idea", "node_modules"};

constexpr qint64 kT0 = 1104537600; // 2005-01-01
constexpr qint64 kT1 = 1782777600; // 2026-06-30
constexpr int kMaxDepth = 6;

// One engine feeds every draw, so the sequence of calls is part of the result: adding, removing or
// reordering a draw changes all names, sizes and times that follow it.
class NameGen
{
public:
    explicit NameGen(std::uint64_t seed)
        : m_rng(seed), m_ext(kExtWeights.begin(), kExtWeights.end())
    {
        // Runs in the body because time() needs m_rng already seeded. It uses up the first draws
        // of the sequence.
        for (auto &t : m_shared)
            t = time();
    }

    double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_rng); }
    // Half-open: lo can come out, hi cannot. hi must be greater than lo, so pick() needs a
    // non-empty array.
    long range(long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi - 1)(m_rng); }
    template <typename A> const char *pick(const A &a) { return a[size_t(range(0, long(a.size())))]; }

    FileTime time()
    {
        const qint64 seconds = range(kT0, kT1);
        return FileTime{seconds, std::int32_t(range(0, 1'000'000'000))};
    }
    // About one time in twenty is taken from the 64 shared ones, so that different files end up
    // with exactly equal times.
    FileTime mtime() { return uniform() < 0.05 ? m_shared[size_t(range(0, 64))] : time(); }

    qint64 size()
    {
        const double r = uniform();
        if (r < 0.04)
            return 0;
        // The exponent is drawn evenly, which spreads sizes over orders of magnitude: 66% fall
        // between 64 bytes and 1 MiB, 27% up to 256 MiB and 3% up to 4 GiB, after the 4% that are
        // empty. With r = 0.5 and a second draw of 0.5, e is 13 and the size 8192.
        const double e = r < 0.70 ? 6 + 14 * uniform() : r < 0.97 ? 20 + 8 * uniform() : 28 + 4 * uniform();
        return qint64(std::pow(2.0, e));
    }

    void number(QByteArray &out)
    {
        // 40% are plain numbers from 1 to 39, 30% are zero-padded to four digits such as 0042, and
        // the rest run from 1 to 99999.
        const double k = uniform();
        char buf[16];
        if (k < 0.4)
            std::snprintf(buf, sizeof buf, "%ld", range(1, 40));
        else if (k < 0.7)
            std::snprintf(buf, sizeof buf, "%04ld", range(0, 10000));
        else
            std::snprintf(buf, sizeof buf, "%ld", range(1, 100000));
        out.append(buf);
    }

    void word(QByteArray &out)
    {
        const double r = uniform();
        // The thresholds are cumulative: 78% plain words, 10% Cyrillic, 7% accented and 5% with
        // awkward punctuation or spaces.
        const char *w = r < 0.78 ? pick(kWords) : r < 0.88 ? pick(kCyrillic) : r < 0.95 ? pick(kAccented) : pick(kOdd);
        const double c = uniform();
        // out may already hold the start of a name, so the case change below must begin where this
        // word does.
        const qsizetype at = out.size();
        out.append(w);
        // Case changes touch ASCII letters only; enough to mix case.
        if (c < 0.12) {
            // Bytes of multi-byte UTF-8 characters lie outside 'a' to 'z', so they pass through
            // unchanged and the text stays valid.
            for (qsizetype i = at; i < out.size(); ++i)
                if (out[i] >= 'a' && out[i] <= 'z')
                    out[i] = char(out[i] - 32);
        } else if (c < 0.3 && out[at] >= 'a' && out[at] <= 'z') {
            out[at] = char(out[at] - 32);
        }
    }

    void stem(QByteArray &out)
    {
        // The leading dot makes hiddenName() report the entry as hidden.
        if (uniform() < 0.03)
            out.append('.');
        const double shape = uniform();
        static constexpr std::array seps{"_", "-", " ", ""};
        if (shape < 0.35) {
            // The comma operator runs its parts from left to right, which fixes the order of the
            // draws as well as that of the text.
            word(out), out.append(pick(seps)), number(out);
        } else if (shape < 0.6) {
            // pick() returns a pointer to a string literal, so the result outlives the temporary
            // array.
            word(out), out.append(pick(std::array{"_", "-", " "})), word(out);
        } else if (shape < 0.8) {
            word(out), number(out);
        } else if (shape < 0.9) {
            word(out);
        } else {
            word(out), out.append(" ("), number(out), out.append(')');
        }
    }

    void fileName(QByteArray &out)
    {
        stem(out);
        out.append(kExts[size_t(m_ext(m_rng))]);
    }

    void dirName(QByteArray &out)
    {
        // 45% use a folder word, with a number added in 60% of those cases, 3% are a dot and a
        // word, and the rest look like file stems without an extension.
        const double r = uniform();
        if (r < 0.45) {
            out.append(pick(kDirWords));
            if (uniform() < 0.6)
                out.append(pick(std::array{" ", "_", "-", ""})), number(out);
        } else if (r < 0.48) {
            out.append('.'), word(out);
        } else {
            stem(out);
        }
    }

    // Lets std::sample and the hexadecimal names draw from the same sequence, so they repeat from
    // run to run too.
    std::mt19937_64 &rng() { return m_rng; }

private:
    std::mt19937_64 m_rng;
    std::discrete_distribution<int> m_ext;
    std::array<FileTime, 64> m_shared{};
};

// Special folders get no random subfolders, no random clutter and no share of the general files.
// Their contents come from the fixed layout and the two quotas for .git and node_modules.
enum class Kind { Plain, Special };

// Links are indexes into the vector of folders, because references to its elements do not survive
// its growth.
struct Folder
{
    int parent;
    int depth;
    Kind kind;
    QByteArray name;
    std::vector<int> subfolders;
    std::vector<QByteArray> fixedFiles;
    // Only a count: the names are made up when the records are emitted, so they need not be stored
    // for the whole tree.
    long randomFiles = 0;
};

bool hiddenName(QByteArrayView name)
{
    return name.startsWith('.') || name == "Icon\r" || name == "Icon\r\n" || name == "Icon?";
}

QList<ScannedItem> build(long count)
{
    // The count is part of the seed, so a given count gives the same tree again while different
    // counts give unrelated ones.
    NameGen g(0x5eed0000ULL + std::uint64_t(count));
    const QByteArray base = "/bench/tree";
    std::vector<Folder> folders;
    // The root is index 0 at depth 0. It serves as a parent but gets no record of its own.
    folders.push_back({-1, 0, Kind::Plain, QByteArray(), {}, {}, 0});
    long fixedFiles = 0;

    auto addFolder = [&](int parent, QByteArray name, Kind kind) {
        folders.push_back({parent, folders[size_t(parent)].depth + 1, kind, std::move(name), {}, {}, 0});
        const int idx = int(folders.size() - 1);
        folders[size_t(parent)].subfolders.push_back(idx);
        return idx;
    };
    auto addFile = [&](int folder, QByteArray name) {
        folders[size_t(folder)].fixedFiles.push_back(std::move(name));
        ++fixedFiles;
    };

    // Folders that may receive random subfolders: plain ones above the depth limit.
    std::vector<int> eligible{0};
    std::vector<int> nmFolders, gitFolders;
    // The fixed layout alone takes more than 300 records, 256 of them .git object folders, so
    // small trees go without it.
    if (count >= 5000) {
        const int projects = addFolder(0, "Projects", Kind::Plain);
        const int webapp = addFolder(projects, "webapp", Kind::Plain);
        for (const char *n : {"package.json", "README.md", ".gitignore", ".env"})
            addFile(webapp, n);
        const int git = addFolder(webapp, ".git", Kind::Special);
        for (const char *n : {"HEAD", "config", "index", "packed-refs"})
            addFile(git, n);
        const int objects = addFolder(git, "objects", Kind::Special);
        // Two hexadecimal digits each, from "00" to "ff"; 10 becomes "0a".
        for (int i = 0; i < 256; ++i)
            gitFolders.push_back(addFolder(objects, QByteArray::number(i, 16).rightJustified(2, '0'), Kind::Special));
        const int nm = addFolder(webapp, "node_modules", Kind::Special);
        for (long i = 0, pkgs = std::max(8L, count / 250); i < pkgs; ++i) {
            const int pkg = addFolder(nm, "pkg-" + QByteArray::number(qulonglong(g.range(0, 1 << 24)), 16), Kind::Special);
            addFile(pkg, "package.json");
            addFile(pkg, "index.js");
            nmFolders.push_back(pkg);
            nmFolders.push_back(addFolder(pkg, "lib", Kind::Special));
        }
        const int tool = addFolder(projects, "tool", Kind::Plain);
        for (const char *d : {"__pycache__", ".vscode", ".idea", "build"}) {
            const int f = addFolder(tool, d, Kind::Special);
            addFile(f, "x.cpython-311.pyc");
            addFile(f, "settings.json");
        }
        const int notes = addFolder(0, "Notes", Kind::Plain);
        addFile(addFolder(notes, ".obsidian", Kind::Special), "app.json");
        addFile(addFolder(0, ".Trash", Kind::Special), "old.txt");
        for (const char *n : {".DS_Store", ".localized", "Icon\r", "file2.txt", "File10.txt", "file1.txt"})
            addFile(0, n);
        eligible = {0, projects, webapp, tool, notes};
    }

    // The fixed folders count towards this target. For 10,000 records it is 420, of which the
    // layout above supplies 349, leaving 71 for the loop.
    const long targetFolders = std::max(1L, std::lround(double(count) * 0.042));
    while (long(folders.size()) - 1 < targetFolders) {
        const int parent = eligible[size_t(g.range(0, long(eligible.size())))];
        QByteArray name;
        if (g.uniform() < 0.004)
            name = g.pick(kClutterDirs);
        else
            g.dirName(name);
        const int f = addFolder(parent, std::move(name), Kind::Plain);
        // A folder at depth 6 is kept but not offered as a parent, which caps the nesting.
        if (folders[size_t(f)].depth < kMaxDepth)
            eligible.push_back(f);
    }

    std::vector<int> plain;
    for (int i = 0; i < int(folders.size()); ++i)
        if (folders[size_t(i)].kind == Kind::Plain)
            plain.push_back(i);
    for (int i : plain) {
        // A single draw decides, so a folder gets at most one of these extras. They go through
        // addFile and so must be placed before the remaining budget is worked out.
        const double x = g.uniform();
        if (x < 0.04)
            addFile(i, ".DS_Store");
        else if (x < 0.05)
            addFile(i, ".localized");
        else if (x < 0.06)
            addFile(i, ".env");
        else if (x < 0.065)
            addFile(i, "Icon\r");
    }

    // What is left of count after the folders, without the root, and the fixed files. Each random
    // file below uses up one, so that the total comes out at count.
    long left = count - (long(folders.size()) - 1) - fixedFiles;
    if (!gitFolders.empty()) {
        // Up to 2% of all records go to .git objects and then up to 4% to packages, 200 and 400
        // for a count of 10,000. n is fixed before the loop starts, so lowering left does not
        // shorten it.
        for (long i = 0, n = std::min(left, count / 50); i < n; ++i, --left)
            ++folders[size_t(gitFolders[size_t(g.range(0, long(gitFolders.size())))])].randomFiles;
        for (long i = 0, n = std::min(left, count / 25); i < n; ++i, --left)
            ++folders[size_t(nmFolders[size_t(g.range(0, long(nmFolders.size())))])].randomFiles;
    }
    std::vector<int> hot;
    std::sample(plain.begin(), plain.end(), std::back_inserter(hot),
                std::max<size_t>(1, plain.size() / 5), g.rng());
    for (; left > 0; --left) {
        // The hot folders are a fifth of the plain ones and are also still in plain, so they
        // receive about 60% + 40% / 5 = 68% of these files. This gives a few large folders among
        // many small ones.
        const auto &from = g.uniform() < 0.6 ? hot : plain;
        ++folders[size_t(from[size_t(g.range(0, long(from.size())))])].randomFiles;
    }

    QList<ScannedItem> items;
    items.reserve(count);
    ScannedItem::Builder records(base);
    // Filled during the walk. A parent is visited before its subfolders, so its path is ready when
    // theirs are built.
    std::vector<QByteArray> paths(folders.size());
    paths[0] = base;
    // Pre-order: a folder's record, then its files, then each subfolder in turn.
    std::vector<int> stack{0};
    QByteArray name;
    while (!stack.empty()) {
        const int idx = stack.back();
        stack.pop_back();
        Folder &f = folders[size_t(idx)];
        if (idx != 0) {
            paths[size_t(idx)] = paths[size_t(f.parent)] + '/' + f.name;
            const QByteArray &path = paths[size_t(idx)];
            // The second argument is where the name starts in the path: 12 for
            // "/bench/tree/Notes". No generated name contains a slash, so the last one is always
            // the separator.
            items.append(records.add(path, path.lastIndexOf('/') + 1, true, hiddenName(f.name), 0, g.time()));
        }
        const QByteArray &dir = paths[size_t(idx)];
        auto emitFile = [&](QByteArrayView fileName) {
            QByteArray full;
            full.reserve(dir.size() + 1 + fileName.size());
            full.append(dir).append('/').append(fileName);
            // Drawn in its own statement because C++ does not fix the order in which arguments are
            // evaluated. Inside the call, size and time could swap draws between compilers.
            const qint64 size = g.size();
            items.append(records.add(full, dir.size() + 1, false, hiddenName(fileName), size, g.mtime()));
        };
        for (const QByteArray &fixed : f.fixedFiles)
            emitFile(fixed);
        // Picks out the 256 object folders: they sit at depth 5, and the other special folders at
        // that depth are named "lib". Their files get 22 hexadecimal digits and no extension.
        const bool hexNames = f.kind == Kind::Special && f.depth == 5 && f.name.size() == 2;
        for (long i = 0; i < f.randomFiles; ++i) {
            name.clear();
            if (hexNames)
                name = QByteArray::number(qulonglong(g.rng()()), 16).rightJustified(16, '0')
                       + QByteArray::number(qulonglong(g.rng()()), 16).rightJustified(16, '0').left(6);
            else
                g.fileName(name);
            emitFile(name);
        }
        // Pushed in reverse, since the stack hands back the last one first; the subfolders are
        // then visited in the order they were added.
        for (auto it = f.subfolders.rbegin(); it != f.subfolders.rend(); ++it)
            stack.push_back(*it);
    }
    return items;
}

std::map<long, QByteArray> &trees()
{
    static std::map<long, QByteArray> t;
    return t;
}

double statusMiB(const char *key)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray all = f.readAll();
    const qsizetype at = all.indexOf(key);
    if (at < 0)
        return 0;
    const qsizetype end = all.indexOf('\n', at);
    // Takes the text between the key and the end of the line. "VmHWM:   2048 kB" gives "2048 kB",
    // then "2048", and 2.0 is returned.
    QByteArray v = all.mid(at + qsizetype(std::strlen(key)), end - at - qsizetype(std::strlen(key))).trimmed();
    v.chop(3); // " kB"
    return v.trimmed().toDouble() / 1024.0;
}

// Left-aligned in `width` columns, counting characters rather than bytes.
std::string padded(const std::string &text, size_t width)
{
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "café" is 4 columns
    // although it has 5 bytes. Longer text is returned whole, not cut.
    size_t chars = 0;
    for (unsigned char c : text)
        chars += (c & 0xC0) != 0x80;
    return chars >= width ? text : text + std::string(width - chars, ' ');
}

} // namespace

// std::map does not move its elements on insertion, so a returned reference stays valid when other
// counts are added later.
const QList<ScannedItem> &syntheticRecords(long count)
{
    static std::map<long, QList<ScannedItem>> cache;
    auto it = cache.find(count);
    if (it == cache.end())
        it = cache.emplace(count, build(count)).first;
    return it->second;
}

QList<ExclusionItem> fifteenRules()
{
    QList<ExclusionItem> rules = exclusions::defaultExclusions();
    for (ExclusionItem &r : rules)
        r.isEnabled = true;
    for (const QString &p : {u"*.tmp"_s, u"build"_s, u".log"_s})
        rules.append(ExclusionItem(p, true, true));
    return rules;
}

void parseTreeOptions(int *argc, char **argv)
{
    int out = 1;
    for (int i = 1; i < *argc; ++i) {
        const std::string_view a(argv[i]);
        std::string_view value;
        if (a == "--tree" && i + 1 < *argc)
            value = argv[++i];
        else if (a.rfind("--tree=", 0) == 0)
            value = a.substr(7);
        else {
            // Arguments that are not ours are moved down over the removed ones. out never passes
            // i, so nothing unread is overwritten.
            argv[out++] = argv[i];
            continue;
        }
        // Splits at the first '=', so the path may contain more of them: "10000=/tmp/a=b" gives
        // the path "/tmp/a=b". A repeated count replaces the earlier path.
        const size_t eq = value.find('=');
        if (eq == std::string_view::npos) {
            std::fprintf(stderr, "--tree expects COUNT=PATH\n");
            std::exit(2);
        }
        trees()[std::stol(std::string(value.substr(0, eq)))] =
            QByteArray(value.data() + eq + 1, qsizetype(value.size() - eq - 1));
    }
    *argc = out;
    // Restores the null pointer that ends argv, now at its shorter length.
    argv[out] = nullptr;
}

std::optional<QByteArray> treeFor(long count)
{
    const auto it = trees().find(count);
    if (it == trees().end())
        return std::nullopt;
    return it->second;
}

int iterationsFor(long count)
{
    return count <= 10'000 ? 30 : count <= 100'000 ? 5 : 1;
}

int repetitions()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QUARVO_BENCH_REPETITIONS", &ok);
    return ok && n > 0 ? n : 3;
}

GrowthReporter::GrowthReporter(std::vector<Target> targets)
    : m_targets(std::move(targets))
{
}

void GrowthReporter::ReportRuns(const std::vector<Run> &report)
{
    ConsoleReporter::ReportRuns(report);
    for (const Run &r : report) {
        // A failed run leaves no figure, so it shows as "-" in the growth table and counts against
        // its target.
        if (r.error_occurred)
            continue;
        // With repetitions, keep the median; a single run stands for itself.
        if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")
            continue;
        const std::string family = r.run_name.function_name;
        const long n = std::stol(r.run_name.args.empty() ? std::string("0") : r.run_name.args);
        // Adjusted times come in the run's own unit. They are stored in seconds so that families
        // with different units can be compared: 250 ms becomes 0.25.
        double unit = 1;
        switch (r.time_unit) {
        case benchmark::kNanosecond: unit = 1e-9; break;
        case benchmark::kMicrosecond: unit = 1e-6; break;
        case benchmark::kMillisecond: unit = 1e-3; break;
        case benchmark::kSecond: break;
        }
        // Must come before the assignment below, which creates the entry. m_order is needed
        // because the maps sort families by name.
        if (!m_seconds.count(family))
            m_order.push_back(family);
        m_seconds[family][n] = r.GetAdjustedRealTime() * unit;
        m_cpu[family][n] = r.GetAdjustedCPUTime() * unit;
    }
}

void GrowthReporter::Finalize()
{
    ConsoleReporter::Finalize();
    // The base of the logarithm cancels out: from 10k to 100k it is 10 * 5/4 = 12.5, and from 100k
    // to 1M it is 10 * 6/5 = 12.0.
    auto nlogn = [](double a, double b) { return (b * std::log(b)) / (a * std::log(a)); };
    // Growth is read from CPU time (all threads of the process): on a shared
    // machine the wall clock also counts the time other programs ran.
    std::printf("\nGrowth (median CPU time of the process; time ratio between sizes, n log n ratio of the step in brackets)\n");
    std::printf("%s %12s %12s %12s %18s %18s\n", padded("benchmark", 44).c_str(), "10k ms", "100k ms", "1M ms",
                "100k/10k [12.5]", "1M/100k [12.0]");
    for (const std::string &family : m_order) {
        const auto &by = m_cpu[family];
        // -1 stands for a size that was not measured; ms() and ratio() turn it into "-".
        auto at = [&](long n) { const auto it = by.find(n); return it == by.end() ? -1.0 : it->second; };
        const double a = at(10'000), b = at(100'000), c = at(1'000'000);
        auto ms = [](double s) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.1f", s * 1e3);
            return s < 0 ? std::string("-") : std::string(buf);
        };
        auto ratio = [&](double x, double y, double lim) {
            if (x <= 0 || y <= 0)
                return std::string("-");
            char buf[32];
            // The 15% margin absorbs noise. For the first step the mark appears above 14.375, so
            // 40 ms growing to 600 ms prints "15.0 WORSE".
            std::snprintf(buf, sizeof buf, "%.1f%s", y / x, y / x > lim * 1.15 ? " WORSE" : "");
            return std::string(buf);
        };
        std::printf("%s %12s %12s %12s %18s %18s\n", padded(family, 44).c_str(), ms(a).c_str(), ms(b).c_str(),
                    ms(c).c_str(), ratio(a, b, nlogn(1e4, 1e5)).c_str(), ratio(b, c, nlogn(1e5, 1e6)).c_str());
    }
    // Without targets m_allMet keeps its initial true, and the memory line is not printed either.
    if (m_targets.empty())
        return;
    auto atSize = [](const std::map<std::string, std::map<long, double>> &m, const Target &t) {
        const auto fit = m.find(t.family);
        if (fit == m.end())
            return -1.0;
        const auto it = fit->second.find(t.size);
        return it == fit->second.end() ? -1.0 : it->second;
    };
    std::printf("\nTargets at 1M records, or at the size named (median wall-clock time; CPU time of the process beside it)\n");
    std::printf("%s %12s %12s %12s %8s\n", padded("benchmark", 44).c_str(), "real s", "CPU s", "target s", "");
    for (const Target &t : m_targets) {
        const double s = atSize(m_seconds, t);
        const double cpu = atSize(m_cpu, t);
        const bool met = s >= 0 && s <= t.seconds;
        // One missed or missing target makes this false for good. allTargetsMet() therefore tells
        // the outcome only after Finalize() has run.
        m_allMet = m_allMet && met;
        const std::string name = t.size == 1'000'000 ? t.family : t.family + "/" + std::to_string(t.size);
        if (s < 0)
            std::printf("%s %12s %12s %12.3f %8s\n", padded(name, 44).c_str(), "-", "-", t.seconds, "no data");
        else
            std::printf("%s %12.3f %12.3f %12.3f %8s\n", padded(name, 44).c_str(), s, cpu, t.seconds,
                        met ? "met" : "MISSED");
    }
    std::printf("\nPeak resident memory of this process: %.0f MiB\n", peakRssMiB());
    std::fflush(stdout);
}

double peakRssMiB() { return statusMiB("VmHWM:"); }
double currentRssMiB() { return statusMiB("VmRSS:"); }

} // namespace bench

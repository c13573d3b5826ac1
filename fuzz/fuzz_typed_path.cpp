// Reading a typed or pasted path: whatever the text, no crash, and the
// result is what the steps promise (trim, one pair of quotes, the home
// folder for a leading "~"), then an absolute location and a clean path.
//
// Input: the typed text as UTF-8.

#include "FuzzInput.h"
#include "PathInput.h"
#include "Paths.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

const QString home = u"/home/fuzz"_s;

void checkClean(const QByteArray &path, const QString &from)
{
    const QByteArray clean = paths::cleanLexically(path);
    if (clean.isEmpty())
        fuzzinput::fail("clean path is empty", from);
    if (paths::cleanLexically(clean) != clean)
        fuzzinput::fail("cleaning a clean path changed it", from);
    if (path.startsWith('/') != clean.startsWith('/'))
        fuzzinput::fail("cleaning changed whether the path is absolute", from);
    if (clean != "/" && clean != "." && (clean.contains("//") || clean.endsWith('/')))
        fuzzinput::fail("clean path has an empty component", from);
    for (const QByteArray &part : clean.split('/')) {
        if (part == "." && clean != ".")
            fuzzinput::fail("clean path keeps a \".\"", from);
    }
    if (clean.startsWith('/') && (clean == "/.." || clean.startsWith("/../")))
        fuzzinput::fail("clean absolute path climbs above the root", from);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A fixed home, so that "~" has a known meaning.
    setenv("HOME", "/home/fuzz", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString input = fuzzinput::textOf(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const std::optional<QString> path = pathinput::readTypedPath(input);

    QString inner = text::trimmed(input);
    if (inner.size() >= 1 && (inner.front() == u'"' || inner.front() == u'\'') && inner.back() == inner.front())
        inner = inner.size() >= 2 ? inner.sliced(1, inner.size() - 2) : QString();

    if (path && path->isEmpty())
        fuzzinput::fail("an empty path was accepted", input);
    if (!inner.startsWith(u'~')) {
        if (path.value_or(QString()) != inner)
            fuzzinput::fail("path differs from the trimmed, unquoted text", input);
    } else if (inner == u"~"_s || inner.startsWith(u"~/"_s)) {
        if (!path || *path != home + inner.sliced(1))
            fuzzinput::fail("\"~\" did not become the home folder", input);
    } else if (!path || (*path != inner && !path->startsWith(u'/'))) {
        fuzzinput::fail("\"~user\" became neither itself nor an absolute path", input);
    }
    if (!path)
        return 0;

    const QString absolute = pathinput::absoluteLocation(*path);
    if (!absolute.startsWith(u'/') || !absolute.endsWith(*path))
        fuzzinput::fail("absolute location does not end in the path", input);
    checkClean(QFile::encodeName(absolute), input);
    checkClean(QFile::encodeName(*path), input);
    return 0;
}

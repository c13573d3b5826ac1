#include "DesktopServices.h"

#include <QProcess>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace desktop {

void revealInFileManager(const QString &path)
{
    if (path.isEmpty())
        return;
    // No shell: the path is one argument whatever it contains.
    QProcess::startDetached(u"/usr/bin/open"_s, {u"-R"_s, path});
}

} // namespace desktop

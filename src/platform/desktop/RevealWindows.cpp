#include "DesktopServices.h"

#include <QDir>
#include <QProcess>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace desktop {

void revealInFileManager(const QString &path)
{
    if (path.isEmpty())
        return;
    // No shell: the path is one argument whatever it contains.
    QProcess::startDetached(u"explorer.exe"_s,
                            {u"/select,"_s, QDir::toNativeSeparators(path)});
}

} // namespace desktop

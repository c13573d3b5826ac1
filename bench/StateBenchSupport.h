#pragma once

// What the benchmarks of the state object and the window share: desktop
// services that do nothing, and the process's memory figures.

#include "AppStateServices.h"

#include <QFile>
#include <QString>

#include <cstring>

namespace bench {

// Only the listing is measured: no clipboard, no files, no dialogs.
class QuietServices : public AppStateServices
{
public:
    void setClipboardText(const QString &) override {}
    std::optional<QString> downloadsFolder() override { return std::nullopt; }
    files::WriteResult writeFile(const QString &, const QByteArray &) override { return {}; }
    void revealFile(const QString &) override {}
    void askSavePath(const QString &, const QString &, const QString &,
                     std::function<void(std::optional<QString>)> done) override
    {
        done(std::nullopt);
    }
};

// A "VmRSS:"-style line of /proc/self/status in KiB; 0 when not there.
inline double procStatusKiB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key)) {
            QByteArray v = line.mid(qsizetype(std::strlen(key))).trimmed();
            v.chop(3); // " kB", which are KiB
            return v.trimmed().toDouble();
        }
    }
    return 0;
}

} // namespace bench

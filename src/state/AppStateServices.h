#pragma once

// The desktop services an AppState uses, behind small interfaces so that
// state tests run headless with scripted ones and the window supplies the
// real ones.

#include "Files.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

class AppStateServices
{
public:
    virtual ~AppStateServices() = default;

    virtual void setClipboardText(const QString &text) = 0;

    // The Downloads folder (created when missing), or nothing.
    virtual std::optional<QString> downloadsFolder() = 0;

    // Atomic whole-file write (files::writeFileAtomically).
    virtual files::WriteResult writeFile(const QString &path, const QByteArray &bytes) = 0;

    // Shows the file selected in the host's file manager.
    virtual void revealFile(const QString &path) = 0;

    // Opens a save dialog without blocking and returns at once. `done` runs
    // later on the main thread with the chosen path, or nothing when the
    // dialog was cancelled. `filter` is a name filter such as
    // "CSV (*.csv)"; `suffix` the default suffix without a dot.
    virtual void askSavePath(const QString &proposedName, const QString &filter,
                             const QString &suffix,
                             std::function<void(std::optional<QString>)> done) = 0;

    // Runs `done` once, `ms` milliseconds from now, on `context`'s thread,
    // unless `context` is gone by then. A precise timer: a coarse one may end
    // a twentieth early. Tests replace it with a clock they move themselves.
    virtual void runLater(int ms, QObject *context, std::function<void()> done);

    // The services of this desktop: clipboard, file manager, QStandardPaths;
    // askSavePath calls `saveDialog` when set, otherwise answers "cancelled".
    static std::shared_ptr<AppStateServices> system(
        std::function<void(const QString &, const QString &, const QString &,
                           std::function<void(std::optional<QString>)>)> saveDialog = {});
};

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

    // Opens a dialog for a file to read (a saved listing) without blocking;
    // `done` runs later on the main thread with the chosen path, or nothing
    // when cancelled. `filter` is a name filter such as "JSON (*.json)".
    // Without a dialog: cancelled.
    virtual void askOpenPath(const QString &title, const QString &filter,
                             std::function<void(std::optional<QString>)> done);
    // Asks whether to go on, without blocking: `done(true)` when the answer
    // is `proceed`, false when it is no. Without a dialog: no.
    virtual void askToProceed(const QString &question, const QString &proceed, std::function<void(bool)> done);

    // Runs `done` once, `ms` milliseconds from now, on `context`'s thread,
    // unless `context` is gone by then. A precise timer: a coarse one may end
    // a twentieth early. Tests replace it with a clock they move themselves.
    virtual void runLater(int ms, QObject *context, std::function<void()> done);

    // The dialogs a window shows for them.
    struct Dialogs
    {
        std::function<void(const QString &, const QString &, const QString &,
                           std::function<void(std::optional<QString>)>)>
            save;
        std::function<void(const QString &, const QString &, std::function<void(std::optional<QString>)>)> open;
        std::function<void(const QString &, const QString &, std::function<void(bool)>)> question;
    };

    // The services of this desktop: clipboard, file manager, QStandardPaths;
    // the asks call the dialogs that are set, and otherwise answer
    // "cancelled".
    static std::shared_ptr<AppStateServices> system(
        std::function<void(const QString &, const QString &, const QString &,
                           std::function<void(std::optional<QString>)>)> saveDialog = {});
    static std::shared_ptr<AppStateServices> system(Dialogs dialogs);
};

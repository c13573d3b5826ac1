/*
 * Answers the state's requests to the desktop. The base class holds the timer and the answers
 * given without a dialog: cancelled for a path, no for a question. SystemServices passes
 * clipboard, file and file manager requests straight on, and hands each ask to its dialog if one
 * was set. Both system() overloads end in one such object, which keeps the dialogs for its
 * lifetime.
 */
#include "AppStateServices.h"

#include "DesktopServices.h"
#include "Files.h"

#include <QTimer>

void AppStateServices::runLater(int ms, QObject *context, std::function<void()> done)
{
    QTimer::singleShot(ms, Qt::PreciseTimer, context, std::move(done));
}

void AppStateServices::askOpenPath(const QString &, const QString &, std::function<void(std::optional<QString>)> done)
{
    // Runs before this call returns, so a caller must be ready for the answer at once; an empty
    // callback is allowed.
    if (done)
        done(std::nullopt);
}

void AppStateServices::askToProceed(const QString &, const QString &, std::function<void(bool)> done)
{
    if (done)
        done(false);
}

namespace {

class SystemServices final : public AppStateServices
{
public:
    explicit SystemServices(Dialogs dialogs) : m_dialogs(std::move(dialogs)) {}

    void setClipboardText(const QString &text) override { desktop::setClipboardText(text); }

    std::optional<QString> downloadsFolder() override { return files::downloadsFolder(); }

    files::WriteResult writeFile(const QString &path, const QByteArray &bytes) override
    {
        return files::writeFileAtomically(path, bytes);
    }

    void revealFile(const QString &path) override { desktop::revealInFileManager(path); }

    void askSavePath(const QString &proposedName, const QString &filter, const QString &suffix,
                     std::function<void(std::optional<QString>)> done) override
    {
        // The callback is moved into the dialog or answered here, never both.
        if (m_dialogs.save)
            m_dialogs.save(proposedName, filter, suffix, std::move(done));
        else if (done)
            done(std::nullopt);
    }

    void askOpenPath(const QString &title, const QString &filter,
                     std::function<void(std::optional<QString>)> done) override
    {
        if (m_dialogs.open)
            m_dialogs.open(title, filter, std::move(done));
        else
            AppStateServices::askOpenPath(title, filter, std::move(done));
    }

    void askToProceed(const QString &question, const QString &proceed, std::function<void(bool)> done) override
    {
        if (m_dialogs.question)
            m_dialogs.question(question, proceed, std::move(done));
        else
            AppStateServices::askToProceed(question, proceed, std::move(done));
    }

private:
    Dialogs m_dialogs;
};

} // namespace

std::shared_ptr<AppStateServices> AppStateServices::system(
    std::function<void(const QString &, const QString &, const QString &,
                       std::function<void(std::optional<QString>)>)> saveDialog)
{
    // Only the save dialog is set, so opening answers cancelled and questions answer no.
    Dialogs dialogs;
    dialogs.save = std::move(saveDialog);
    return system(std::move(dialogs));
}

std::shared_ptr<AppStateServices> AppStateServices::system(Dialogs dialogs)
{
    return std::make_shared<SystemServices>(std::move(dialogs));
}

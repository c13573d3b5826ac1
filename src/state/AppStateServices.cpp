/*
 * Connects the AppStateServices interface to the real desktop. Clipboard, Downloads, file writing
 * and revealing are passed straight to the desktop and files functions, while the save dialog is a
 * callback handed in through system(). Delays have a default here in the base class, so an
 * implementation overrides them only to control time.
 */
#include "AppStateServices.h"

#include "DesktopServices.h"
#include "Files.h"

#include <QTimer>

void AppStateServices::runLater(int ms, QObject *context, std::function<void()> done)
{
    QTimer::singleShot(ms, Qt::PreciseTimer, context, std::move(done));
}

namespace {

class SystemServices final : public AppStateServices
{
public:
    using SaveDialog = std::function<void(const QString &, const QString &, const QString &,
                                          std::function<void(std::optional<QString>)>)>;

    explicit SystemServices(SaveDialog saveDialog) : m_saveDialog(std::move(saveDialog)) {}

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
        // Calling an empty std::function throws, hence both tests. With no dialog set, the caller
        // still gets an answer, the one a cancel gives, and gets it before this call returns.
        if (m_saveDialog)
            m_saveDialog(proposedName, filter, suffix, std::move(done));
        else if (done)
            done(std::nullopt);
    }

private:
    SaveDialog m_saveDialog;
};

} // namespace

std::shared_ptr<AppStateServices> AppStateServices::system(
    std::function<void(const QString &, const QString &, const QString &,
                       std::function<void(std::optional<QString>)>)> saveDialog)
{
    return std::make_shared<SystemServices>(std::move(saveDialog));
}

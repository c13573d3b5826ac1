#include "SaveDialog.h"

#include "FolderDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>

namespace {

// Where the last Save As of this run went: the next one starts there. Kept
// in memory only, like everything else.
QString &lastSaveFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString saveDialogStartFolder(QWidget *parent)
{
    const QString last = lastSaveFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return dialogStartFolder(parent);
}

SaveDialogFunction modelessSaveDialog(QWidget *parent)
{
    QPointer<QWidget> owner(parent);
    return [owner](const QString &proposedName, const QString &filter, const QString &suffix,
                   std::function<void(std::optional<QString>)> done) {
        auto *dialog = new QFileDialog(owner.data());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setNameFilter(filter);
        dialog->setDefaultSuffix(suffix);
        dialog->setDirectory(saveDialogStartFolder(owner.data()));
        dialog->selectFile(proposedName);
        // QDialog::open() would make it window-modal and freeze the window;
        // the window stays usable while the dialog is up.
        dialog->setWindowModality(Qt::NonModal);

        auto answer = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
            if (!*answer)
                return;
            const auto reply = std::exchange(*answer, nullptr);
            const QStringList chosen = dialog->selectedFiles();
            if (result == QDialog::Accepted && !chosen.isEmpty() && !chosen.first().isEmpty()) {
                lastSaveFolder() = QFileInfo(chosen.first()).absolutePath();
                reply(chosen.first());
            } else
                reply(std::nullopt);
        });
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    };
}

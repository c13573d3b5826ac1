#include "FolderDialog.h"

#include "AppState.h"
#include "ContentView.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

FolderDialogFunction &current()
{
    static FolderDialogFunction dialog = systemFolderDialog;
    return dialog;
}

} // namespace

const FolderDialogFunction &folderDialog()
{
    return current();
}

void setFolderDialog(FolderDialogFunction dialog)
{
    current() = dialog ? std::move(dialog) : FolderDialogFunction(systemFolderDialog);
}

std::optional<QUrl> systemFolderDialog(QWidget *parent, const QString &acceptLabel, const QString &message)
{
    QFileDialog dialog(parent, message);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, acceptLabel);
    dialog.setDirectory(dialogStartFolder(parent));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QList<QUrl> urls = dialog.selectedUrls();
    if (urls.isEmpty() || !urls.first().isValid() || urls.first().isEmpty())
        return std::nullopt;
    return urls.first();
}

QString dialogStartFolder(QWidget *parent)
{
    QWidget *top = parent ? parent->window() : nullptr;
    auto *view = qobject_cast<ContentView *>(top);
    if (!view && top)
        view = top->findChild<ContentView *>();
    if (view) {
        if (const std::optional<QUrl> folder = view->state()->currentFolderURL()) {
            const QString path = folder->toLocalFile();
            if (QFileInfo(path).isDir())
                return path;
        }
    }
    return QDir::homePath();
}

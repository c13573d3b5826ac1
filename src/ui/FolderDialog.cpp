#include "FolderDialog.h"

#include <QFileDialog>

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
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QList<QUrl> urls = dialog.selectedUrls();
    if (urls.isEmpty() || !urls.first().isValid() || urls.first().isEmpty())
        return std::nullopt;
    return urls.first();
}

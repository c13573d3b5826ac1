#include "FolderDialog.h"

#include "AppState.h"
#include "ContentView.h"
#include "FolderPath.h"
#include "Paths.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

FolderDialogFunction &current()
{
    static FolderDialogFunction dialog = systemFolderDialog;
    return dialog;
}

// Qt's own dialog lists folders through QDir, which leaves out names that
// are not valid UTF-8, and refuses a typed name it cannot find. Such a name,
// typed or pasted as the window shows it (U+FFFD for what is not UTF-8),
// is looked up among the real names before the dialog says no.
class FolderChooser : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    std::optional<FolderPath> shownFolder;

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && chosen.first().contains(QChar::ReplacementCharacter)) {
            const FolderPath folder = FolderPath::fromShownText(chosen.first());
            if (folder != FolderPath::fromText(chosen.first()) && paths::isFolder(folder.bytes())) {
                shownFolder = folder;
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }
};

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
    FolderChooser dialog(parent, message);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, acceptLabel);
    dialog.setDirectory(dialogStartFolder(parent));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    if (dialog.shownFolder)
        return dialog.shownFolder->toUrl();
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
        if (const std::optional<FolderPath> folder = view->state()->currentFolder()) {
            // Qt's dialogs take a path text: a folder whose name is not UTF-8
            // cannot be opened in one, so it starts at the nearest folder
            // above that can, where that name is at least close at hand.
            QByteArray path = folder->bytes();
            while (!path.isEmpty()) {
                const QString text = FolderPath::fromBytes(path).displayText();
                if (FolderPath::fromText(text).bytes() == path && QFileInfo(text).isDir())
                    return text;
                const qsizetype slash = path.lastIndexOf('/');
                path = slash > 0 ? path.first(slash) : slash == 0 && path.size() > 1 ? QByteArray("/") : QByteArray();
            }
        }
    }
    return QDir::homePath();
}

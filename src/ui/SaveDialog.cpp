/*
 * Builds modeless file dialogs and a modeless question box, handed out as function objects that
 * report through a callback instead of a return value. Each factory keeps a guarded pointer to the
 * parent, and each call creates a new dialog that deletes itself when closed. Both file dialogs go
 * through one helper that shows them and answers once. An accepted save stores its folder in a
 * string shared by the whole process, and both kinds of file dialog read it to decide where to
 * start.
 */
#include "SaveDialog.h"

#include "FolderDialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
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

// Shows a file dialog and answers once, when it closes, with the file
// chosen or nothing; a save's folder is where the next dialog starts.
void showAndAnswer(QFileDialog *dialog, std::function<void(std::optional<QString>)> done, bool saving)
{
    // The callback sits behind a shared pointer so that the handler can empty it: the lambda's own
    // captures are const when it runs, but the function they point to is not.
    auto answer = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer, saving](int result) {
        if (!*answer)
            return;
        // Taken out before it is called, so a second finished signal, even one raised from inside
        // the reply, finds nothing left to call.
        const auto reply = std::exchange(*answer, nullptr);
        const QStringList chosen = dialog->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty() && !chosen.first().isEmpty()) {
            // Only a save moves the start folder: accepting /a/b/list.txt stores /a/b, while
            // picking a file to open leaves it unchanged.
            if (saving)
                lastSaveFolder() = QFileInfo(chosen.first()).absolutePath();
            reply(chosen.first());
        } else {
            reply(std::nullopt);
        }
    });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace

QString saveDialogStartFolder(QWidget *parent)
{
    // The remembered folder may have gone since the save, so it is checked on each call.
    const QString last = lastSaveFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return dialogStartFolder(parent);
}

SaveDialogFunction modelessSaveDialog(QWidget *parent)
{
    // Turns null when the parent is destroyed, so a later call makes a dialog without a parent
    // rather than using a dangling pointer.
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
        // Comes after setDirectory(), as a bare name is looked up in the dialog's current folder.
        dialog->selectFile(proposedName);
        // QDialog::open() would make it window-modal and freeze the window;
        // the window stays usable while the dialog is up.
        dialog->setWindowModality(Qt::NonModal);

        showAndAnswer(dialog, std::move(done), true);
    };
}

OpenDialogFunction modelessOpenDialog(QWidget *parent)
{
    QPointer<QWidget> owner(parent);
    return [owner](const QString &title, const QString &filter, std::function<void(std::optional<QString>)> done) {
        auto *dialog = new QFileDialog(owner.data(), title);
        dialog->setObjectName(QStringLiteral("openListingDialog"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(filter);
        dialog->setDirectory(saveDialogStartFolder(owner.data()));
        dialog->setWindowModality(Qt::NonModal);
        showAndAnswer(dialog, std::move(done), false);
    };
}

QuestionFunction modelessQuestion(QWidget *parent)
{
    QPointer<QWidget> owner(parent);
    return [owner](const QString &question, const QString &proceed, std::function<void(bool)> done) {
        auto *box = new QMessageBox(QMessageBox::Question, QString(), question, QMessageBox::Cancel, owner.data());
        box->setObjectName(QStringLiteral("proceedQuestion"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        QPushButton *go = box->addButton(proceed, QMessageBox::AcceptRole);
        go->setObjectName(QStringLiteral("proceedButton"));
        box->setDefaultButton(go);
        // In the window's language, whatever Qt's own catalogue holds.
        box->button(QMessageBox::Cancel)->setText(QCoreApplication::translate("ProceedQuestion", "Cancel"));
        auto answer = std::make_shared<std::function<void(bool)>>(std::move(done));
        // The result number is ignored because it is not meaningful for a custom button. Comparing
        // the clicked button makes Cancel, Escape and closing the box all answer false.
        QObject::connect(box, &QMessageBox::finished, box, [box, go, answer](int) {
            if (const auto reply = std::exchange(*answer, nullptr))
                reply(box->clickedButton() == go);
        });
        box->show();
        box->raise();
        box->activateWindow();
    };
}

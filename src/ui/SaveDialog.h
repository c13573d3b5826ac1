#pragma once

// The modeless dialogs that AppState asks through its services: the save
// dialog of Save As (proposes a name, accepts one file type, may create
// folders), the file dialog that picks a saved listing, and a question with
// a button to go on. Each answers later on the main thread.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

using SaveDialogFunction = std::function<void(const QString &proposedName, const QString &filter,
                                              const QString &suffix,
                                              std::function<void(std::optional<QString>)> done)>;

// A dialog function whose dialogs are children of `parent` (window-modal
// sheets would block; these do not).
SaveDialogFunction modelessSaveDialog(QWidget *parent);

using OpenDialogFunction = std::function<void(const QString &title, const QString &filter,
                                              std::function<void(std::optional<QString>)> done)>;
OpenDialogFunction modelessOpenDialog(QWidget *parent);

using QuestionFunction =
    std::function<void(const QString &question, const QString &proceed, std::function<void(bool)> done)>;
QuestionFunction modelessQuestion(QWidget *parent);

// Where such a dialog opens: the folder the last one of this run saved into,
// else the folder being listed.
QString saveDialogStartFolder(QWidget *parent);

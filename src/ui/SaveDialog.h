#pragma once

// The modeless save dialog that AppState's Save As asks through its
// services: proposes a name, accepts one file type, may create folders, and
// answers later on the main thread.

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

// Where such a dialog opens: the folder the last one of this run saved into,
// else the folder being listed.
QString saveDialogStartFolder(QWidget *parent);

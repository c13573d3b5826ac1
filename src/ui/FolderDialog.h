#pragma once

// The modal folder chooser behind Browse... and the menu's Open Folder...:
// folders only, one at a time. Held in a replaceable function so tests can
// answer it without a dialog ever opening.

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

// Shows the chooser over `parent` with `acceptLabel` on the accept button
// and `message` as its prompt; answers the chosen folder, or nothing when
// cancelled.
using FolderDialogFunction =
    std::function<std::optional<QUrl>(QWidget *parent, const QString &acceptLabel, const QString &message)>;

// The chooser every window uses; starts as the desktop's folder dialog.
const FolderDialogFunction &folderDialog();

// Replaces the chooser (tests); an empty function restores the default.
void setFolderDialog(FolderDialogFunction dialog);

// The desktop's folder dialog itself.
std::optional<QUrl> systemFolderDialog(QWidget *parent, const QString &acceptLabel, const QString &message);

// Where a file or folder dialog over `parent` starts: the folder its window
// lists, or the home folder when it lists none (never the process's
// working folder, which means nothing to the user of a desktop program).
QString dialogStartFolder(QWidget *parent);

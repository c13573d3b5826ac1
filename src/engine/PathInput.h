#pragma once

// A folder as the user types or pastes it, and the test that a chosen
// location is a folder, shared by the window's path field and quarvo-list's
// FOLDER.

#include "Enums.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pathinput {

// The typed-path steps before a location is made: trim; strip one pair of
// surrounding double quotes or apostrophes; expand a leading "~" (alone,
// "~/...", or "~user/..."). Returns nothing when the result is empty.
std::optional<QString> readTypedPath(const QString &input);

// A typed path as an absolute location (relative texts are taken against
// the process's current folder).
QString absoluteLocation(const QString &path);

struct FolderCheck
{
    bool isFolder = false;
    QString resolvedPath;   // symbolic links, "." and ".." resolved; valid when isFolder
    QString errorMessage;   // "Specified path is not a folder: NAME" when !isFolder
    QByteArray resolvedPathBytes; // resolvedPath as the file system's bytes (scan these)
};

// The folder test of a chosen location: resolve links, test that a folder
// exists there. The message names the last component of `path` as given.
FolderCheck checkFolder(const QString &path, AppLanguage lang);
// The same for a path as the file system's bytes (relative ones taken
// against the current folder), named `shownName` in the message. Bytes that
// are not UTF-8 reach the file system unchanged.
FolderCheck checkFolder(const QByteArray &path, const QString &shownName, AppLanguage lang);

// Whether `listed` (a saved listing's folder) names the folder resolved as
// `resolved`: the same bytes, or a path that reaches it through a link.
bool isSameFolder(const QByteArray &listed, const QByteArray &resolved);

} // namespace pathinput

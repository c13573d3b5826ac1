#pragma once

// Path texts and path bytes. File-system calls always get the raw bytes
// (QFile::encodeName of a text, or bytes kept from the disk), so names that
// are not valid UTF-8 survive every step.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace paths {

// The last component of a path text, ignoring trailing slashes:
// "/a/b/" -> "b", "/" -> "/", "" -> "".
QString lastComponent(QStringView path);

// The same path without trailing slashes; "/" (and "//...") stays "/".
QByteArray withoutTrailingSlashes(QByteArrayView path);

// The user's home folder ($HOME, else the password database).
QString homeFolder();
// The home folder of the named user; nothing for an unknown user.
std::optional<QString> homeFolderOf(const QString &user);

// Expands a leading "~": "~" and "~/..." stand for the home folder,
// "~user" and "~user/..." for that user's home folder. A text without a
// leading tilde, or naming an unknown user, is returned unchanged.
QString expandTilde(const QString &path);

// `path` as an absolute path text: a relative text is taken against the
// process's current folder. Nothing is resolved.
QString absolutePath(const QString &path);

// "." and ".." and repeated slashes removed from a path, by text only.
QByteArray cleanLexically(QByteArrayView path);

// An absolute path with every symbolic link followed and "." and ".."
// removed. When the whole path exists this is realpath(3); otherwise the
// longest existing prefix is resolved and the rest is cleaned by text.
// `path` must be absolute.
QByteArray resolved(const QByteArray &path);

// Whether a folder exists at `path` (symbolic links followed).
bool isFolder(const QByteArray &path);

} // namespace paths

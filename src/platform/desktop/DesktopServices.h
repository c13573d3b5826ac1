#pragma once

// The desktop shell: clipboard and file manager. Differences between hosts
// stay inside this library; callers make the same calls everywhere.

#include <QString>

namespace desktop {

// Replaces the clipboard's contents with a plain text.
void setClipboardText(const QString &text);

// Brings the file manager forward with the file at `path` selected; where
// the host cannot select a file, opens the folder that contains it. Returns
// at once; nothing is reported. An empty path does nothing.
void revealInFileManager(const QString &path);

// Opens a folder in the file manager. An empty path does nothing.
void openFolder(const QString &path);

} // namespace desktop

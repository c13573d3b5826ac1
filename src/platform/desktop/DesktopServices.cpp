/*
 * Puts text on the clipboard and opens folders through Qt's own desktop calls, the part of the
 * interface that needs no host-specific code.
 */
#include "DesktopServices.h"

#include "FolderPath.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace desktop {

void setClipboardText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

void openFolder(const QString &path)
{
    if (path.isEmpty())
        return;
    QDesktopServices::openUrl(FolderPath::fromText(path).toUrl());
}

} // namespace desktop

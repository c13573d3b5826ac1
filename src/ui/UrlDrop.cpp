/*
 * Carries a dragged file location from the drag events to the application state. Only the first
 * URL counts: while dragged it decides whether the drop box lights up, and once dropped it becomes
 * the folder to select in a queued call.
 */
#include "UrlDrop.h"

#include "AppState.h"
#include "DropZoneView.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

namespace urldrop {

bool carriesFileLocation(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return false;
    const QList<QUrl> urls = mime->urls();
    return !urls.isEmpty() && FolderPath::fromUrl(urls.first());
}

void enter(DropZoneView *dropZone, QDragMoveEvent *event)
{
    if (!carriesFileLocation(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    dropZone->setDropTargeted(true);
}

void leave(DropZoneView *dropZone)
{
    dropZone->setDropTargeted(false);
}

void drop(AppState *state, DropZoneView *dropZone, QDropEvent *event, QObject *context)
{
    // A drop ends the drag without a drag-leave event, so the highlight has to be cleared here.
    leave(dropZone);
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    event->acceptProposedAction();
    // A file manager drops a name that is not UTF-8 as %XX in the URL.
    const std::optional<FolderPath> folder = urls.isEmpty() ? std::nullopt : FolderPath::fromUrl(urls.first());
    if (!folder)
        return;
    // The context guards only against its own end; the state may be destroyed before the queued
    // call runs, and the pointer is then null.
    QPointer<AppState> target(state);
    QMetaObject::invokeMethod(
        context,
        [target, folder = *folder] {
            if (target)
                target->selectFolder(folder);
        },
        Qt::QueuedConnection);
}

} // namespace urldrop

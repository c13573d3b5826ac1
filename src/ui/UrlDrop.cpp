#include "UrlDrop.h"

#include "AppState.h"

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
    return !urls.isEmpty() && urls.first().isLocalFile();
}

void enter(AppState *state, QDragMoveEvent *event)
{
    if (!carriesFileLocation(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (!state->isDropTargeted())
        state->setDropTargeted(true);
}

void leave(AppState *state)
{
    if (state->isDropTargeted())
        state->setDropTargeted(false);
}

void drop(AppState *state, QDropEvent *event, QObject *context)
{
    leave(state);
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    event->acceptProposedAction();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    const QUrl url = urls.first();
    QPointer<AppState> target(state);
    QMetaObject::invokeMethod(
        context,
        [target, url] {
            if (target)
                target->selectFolder(url);
        },
        Qt::QueuedConnection);
}

} // namespace urldrop

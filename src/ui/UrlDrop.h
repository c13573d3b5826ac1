#pragma once

// Drops of file locations, shared by the window-wide drop target and the
// drop box: the same acceptance test, the same highlight of the drop box and
// the same hand-over to the state.

class AppState;
class DropZoneView;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QObject;

namespace urldrop {

// A drag carries a file location when its first URL is a local file.
bool carriesFileLocation(const QMimeData *mime);

// Drag-enter/-move: accept and highlight the drop box while a file location
// is carried.
void enter(DropZoneView *dropZone, QDragMoveEvent *event);
void leave(DropZoneView *dropZone);

// Accepts the drop at once and selects its first location on the next turn
// of the event loop; further locations are ignored. `context` guards the
// queued call (a window closed meanwhile selects nothing).
void drop(AppState *state, DropZoneView *dropZone, QDropEvent *event, QObject *context);

} // namespace urldrop

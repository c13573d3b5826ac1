#pragma once

// Drops of file locations, shared by the window-wide drop target and the
// drop box: the same acceptance test and the same hand-over to the state.

class AppState;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QObject;

namespace urldrop {

// A drag carries a file location when its first URL is a local file.
bool carriesFileLocation(const QMimeData *mime);

// Drag-enter/-move: accept and highlight while a file location is carried.
void enter(AppState *state, QDragMoveEvent *event);
void leave(AppState *state);

// Accepts the drop at once and selects its first location on the next turn
// of the event loop; further locations are ignored. `context` guards the
// queued call (a window closed meanwhile selects nothing).
void drop(AppState *state, QDropEvent *event, QObject *context);

} // namespace urldrop

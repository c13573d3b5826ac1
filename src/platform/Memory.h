#pragma once

// How the process hands memory back.

namespace memory {

// A window keeps its listing for hours and remakes large parts of it (a
// million positions per keystroke or sort change) on worker threads. Left
// to itself, the C library gives each of those threads a heap of its own,
// and each heap keeps the largest blocks its thread ever held, so that the
// window's memory grows with every thread that once made a large listing.
// Called once at start, before any thread: the threads share two heaps.
void shareHeapsBetweenThreads();

} // namespace memory

#pragma once

// A hint to start reading memory the next steps will need. The records of a
// sorted listing lie scattered across the heap, so a loop over a million of
// them in that order waits on a cache miss at almost every step; asking a
// few steps ahead hides most of that wait. Does nothing where the compiler
// has no such hint.

#if defined(__GNUC__) || defined(__clang__)
#define QUARVO_PREFETCH(address) __builtin_prefetch(address)
#else
#define QUARVO_PREFETCH(address) ((void)(address))
#endif

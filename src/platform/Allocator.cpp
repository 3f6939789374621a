#include "platform/Allocator.h"

#include <malloc.h>

namespace allocator {

namespace {

// Larger blocks (big pictures) still come from the system and go back to it
// at once. 32 MB is the most glibc takes.
constexpr int kHeapBlockLimit = 32 * 1024 * 1024;
// Free memory at the heap's top that is kept for the next page: more than
// the largest block above, or the top is trimmed after every page again.
constexpr int kKeptAtTop = 64 * 1024 * 1024;

} // namespace

void keepWorkingMemory()
{
#ifdef __GLIBC__
    // Setting either value also stops glibc from moving them by itself.
    mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
    mallopt(M_TRIM_THRESHOLD, kKeptAtTop);
#endif
}

} // namespace allocator

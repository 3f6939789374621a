#pragma once
// Settings of the C library's allocator for the whole process.

namespace allocator {

// Keeps the working memory of printing in the heap: page by page, a print
// job (and Qt's PDF writer under it, which reads each page back in blocks of
// many megabytes to compress it) frees and takes back large blocks. With the
// allocator's own settings these went back to the system after every page and
// came back as fresh pages (trimmed or unmapped, then faulted in again),
// which cost about as much as drawing the page. Blocks below 32 MB stay in
// the heap, and free memory at its top goes back to the system once there is
// more than 64 MB of it. Call once, first thing in main.
void keepWorkingMemory();

} // namespace allocator

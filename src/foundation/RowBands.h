#pragma once
// Splitting a picture's rows into bands that idle threads of the global
// pool work on beside the calling thread. Only threads free at the moment
// are taken (never queued), so a busy pool costs nothing but the calling
// thread doing every band itself, and a call from a pool thread cannot
// wait on work that is queued behind it.

#include <functional>

namespace rowbands {

// Calls body(from, to) for consecutive bands covering [0, rows) and returns
// once every band is done. Bands run at the same time: body must only
// write what belongs to its own rows. Small jobs (fewer than minRowsPerBand
// rows per helper) stay on the calling thread.
void ForEach(int rows, int minRowsPerBand, const std::function<void(int from, int to)> &body);

} // namespace rowbands

#pragma once
// Marks a function that is nothing but a loop over pixels or samples. The
// fuzzing build leaves its branches out of the coverage that steers the
// fuzzer: every input takes them alike, and tracing each comparison of such
// a loop costs more than all the rest of a run. The sanitizers still check
// every access.
#if defined(__clang__)
#define VESK_PIXEL_KERNEL __attribute__((no_sanitize("coverage")))
#else
#define VESK_PIXEL_KERNEL
#endif

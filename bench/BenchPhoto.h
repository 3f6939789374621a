#pragma once
// The photo the picture benchmarks work on: smooth gradients with some
// grain, so that histograms, edges and the quadrant filter see something
// like a photo.

#include "image/DibAdjust.h"
#include "image/PixelKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bench {

inline void FillPhoto(const PixelRows &rows)
{
    uint32_t grain = 12345;
    for (int y = 0; y < rows.height; ++y) {
        uint8_t *p = rows.row(y);
        for (int x = 0; x < rows.width; ++x, p += 3) {
            grain = grain * 1103515245u + 12345u;
            const int n = int((grain >> 16) & 15) - 8;
            const double fx = x / double(rows.width), fy = y / double(rows.height);
            p[0] = uint8_t(std::clamp(int(128 + 100 * std::sin(6 * fx + 2 * fy)) + n, 0, 255));
            p[1] = uint8_t(std::clamp(int(255 * fy) + n, 0, 255));
            p[2] = uint8_t(std::clamp(int(200 * fx * fy + 40) + n, 0, 255));
        }
    }
}

// A new 24-bit photo of that size.
inline CDIB *NewPhoto(int width, int height)
{
    auto *dib = new CDIB;
    MemBlock bits = CreateBlank24BitBits(width, height);
    dib->Attach(bits);
    PixelRows rows;
    GetPixelRows24(*dib, rows);
    FillPhoto(rows);
    return dib;
}

} // namespace bench

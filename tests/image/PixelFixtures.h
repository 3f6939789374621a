#pragma once
// Small 24-bit pictures for the pixel tests, rows in stored order with a
// padded stride (as in a packed DIB) so that kernels that overrun a row show.

#include "image/PixelKernels.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct TestPicture {
    int width = 0, height = 0;
    ptrdiff_t stride = 0;
    std::vector<uint8_t> bytes;

    TestPicture(int w, int h, std::array<uint8_t, 3> bgr = {0, 0, 0})
        : width(w), height(h), stride(((3 * w + 3) & ~3) + 4), bytes(size_t(stride) * h, 0xEE)
    {
        fill([&](int, int) { return bgr; });
    }
    PixelRows rows() { return {bytes.data(), stride, width, height}; }
    uint8_t *at(int x, int y) { return bytes.data() + y * stride + 3 * x; }
    std::array<uint8_t, 3> px(int x, int y)
    {
        uint8_t *p = at(x, y);
        return {p[0], p[1], p[2]};
    }
    void set(int x, int y, std::array<uint8_t, 3> bgr)
    {
        uint8_t *p = at(x, y);
        p[0] = bgr[0];
        p[1] = bgr[1];
        p[2] = bgr[2];
    }
    void fill(const std::function<std::array<uint8_t, 3>(int, int)> &f)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                set(x, y, f(x, y));
    }
    // The padding bytes after each row are untouched.
    bool paddingIntact() const
    {
        for (int y = 0; y < height; ++y)
            for (ptrdiff_t i = 3 * width; i < stride; ++i)
                if (bytes[size_t(y * stride + i)] != 0xEE)
                    return false;
        return true;
    }
};

inline std::array<uint8_t, 3> Grey(uint8_t v)
{
    return {v, v, v};
}

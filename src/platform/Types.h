/*
 * Plain value types for points, sizes, rectangles and packed colours, usable in constant
 * expressions. The rectangle's methods work on its edges as they stand, so Width and Height can be
 * negative.
 */
#pragma once
// Integer device geometry with the semantics callers of a device context
// expect: a rectangle is left/top inclusive, right/bottom exclusive, and is
// never normalised unless asked.

#include <algorithm>
#include <cstdint>

using COLORREF = uint32_t; // 0x00BBGGRR

constexpr COLORREF RGB(int r, int g, int b)
{
    // The casts keep the low 8 bits, so 256 becomes 0. RGB(255, 128, 0) gives 0x000080FF.
    return COLORREF(uint8_t(r)) | (COLORREF(uint8_t(g)) << 8) | (COLORREF(uint8_t(b)) << 16);
}
constexpr int GetRValue(COLORREF c)
{
    return int(c & 0xFF);
}
constexpr int GetGValue(COLORREF c)
{
    return int((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c)
{
    return int((c >> 16) & 0xFF);
}

struct IntPoint {
    int x = 0;
    int y = 0;
    constexpr bool operator==(const IntPoint &o) const = default;
};

struct IntSize {
    int cx = 0;
    int cy = 0;
    constexpr bool operator==(const IntSize &o) const = default;
};

struct IntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    // True for crossed edges too, not just for equal ones.
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // With left 0 and right 10, x from 0 to 9 is inside.
    constexpr bool PtInRect(IntPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    constexpr void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    constexpr void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Moves each edge, so the width grows by 2 * dx; negative values shrink and can cross the
    // edges.
    constexpr void InflateRect(int dx, int dy)
    {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    constexpr bool operator==(const IntRect &o) const = default;
};

#pragma once
// The outline of one character as cubic Bezier contours: what every shaped
// drawing of text (outlined, filled, shadowed, gradient and art text, seals)
// starts from.
//
// The point block is a sequence of contours with no overall header:
//   offset 0  uint32  n, the number of points of the contour
//   offset 4  uint32  0
//   offset 8  n points, each double x then double y
// A contour of s cubic segments has n = 3s + 1 points: for each segment its
// start point and its two control points; the last point repeats the first
// (every contour is closed). Coordinates are the font's units (y up, origin at
// the character origin on the baseline), as the native outline gives them.

#include "foundation/Geometry.h"
#include "platform/Dc.h"
#include "platform/Font.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The header of one contour in the point block.
struct TTCONTOUR {
    uint32_t count; // points that follow
    uint32_t zero;
};
static_assert(sizeof(TTCONTOUR) == 8);

// The ratio by which device units become logical ones, as a device context's
// window extent over its viewport extent (origins play no part).
struct DeviceToLogical {
    int windowExtX = 1;
    int viewportExtX = 1;
    int windowExtY = 1;
    int viewportExtY = 1;
};

// The ratio of a device context as it stands.
inline DeviceToLogical DeviceToLogicalOf(const Dc &dc)
{
    return DeviceToLogical{dc.GetWindowExt().cx, dc.GetViewportExt().cx, dc.GetWindowExt().cy, dc.GetViewportExt().cy};
}

class CTTBezier
{
public:
    CTTBezier() = default;
    ~CTTBezier() = default;
    CTTBezier(CTTBezier &&) = default;
    CTTBezier &operator=(CTTBezier &&) = default;
    CTTBezier(const CTTBezier &) = delete;
    CTTBezier &operator=(const CTTBezier &) = delete;

    // Loads the outline of one character of the font (a code page 932 code:
    // the byte, or lead * 256 + trail) and converts it. Answers the number of
    // contours, 0 when the character has no outline (the space) or the font is
    // null; then the point block is empty, while metrics may be filled.
    // points, when given, receives the block's address (null with 0).
    uint16_t LoadGlyph(const Font &font, uint32_t code, const TTCONTOUR **points = nullptr);
    // The same for a Unicode character.
    uint16_t LoadGlyphW(const Font &font, char32_t ch, const TTCONTOUR **points = nullptr);
    // The conversion alone, of a native outline (contours that convert to no
    // segment are left out).
    uint16_t Convert(const NativeOutline &outline);

    // Frees the point block (the destructor does too).
    void Free();

    // The point block and its size; null and 0 before a load or after Free.
    const TTCONTOUR *Points() const { return m_size ? reinterpret_cast<const TTCONTOUR *>(m_block.get()) : nullptr; }
    size_t BlockSize() const { return m_size; }
    uint16_t ContourCount() const { return m_contours; }

    // Walking the block: the points of a contour, and the contour after it
    // (null after the last).
    static const double *ContourPoints(const TTCONTOUR *contour)
    {
        return reinterpret_cast<const double *>(contour + 1);
    }
    const TTCONTOUR *NextContour(const TTCONTOUR *contour) const;

    GLYPHMETRICS metrics;
    CPointD boundsMin; // smallest x and y of all points (controls included)
    CPointD boundsMax; // largest x and y

private:
    // Empties the block but keeps its memory for the next glyph.
    void clear();
    template <typename Fetch> uint16_t load(Fetch fetch, const TTCONTOUR **points);

    std::unique_ptr<double[]> m_block; // doubles keep the points aligned
    size_t m_capacity = 0;             // doubles
    size_t m_size = 0;                 // bytes in use
    uint16_t m_contours = 0;
};

// The n points of one contour as integer logical points: each coordinate
// rounded half away from zero, y negated (y down), scaled from device to
// logical units as a size, then the offset (the logical position of the
// character origin) added.
void GlyphPointsToLogical(const TTCONTOUR *contour, IntPoint *out, const DeviceToLogical &dc, int offsetX, int offsetY);
// The same, with double offsets and double results (the integer size
// conversion plus the offset).
void GlyphPointsToLogicalDouble(const DeviceToLogical &dc, const TTCONTOUR *contour, double offsetX, double offsetY,
                                CPointD *out);

#pragma once
// Render-cache keys of the line-type parts, and the key of their shadow
// renderings. Besides the part's geometry they hold the records that shape
// the rendering: line, arrow, fill and outline rings (the rings are drawn in
// the cached body), the figure's shape and kind, the closed and free-hand
// flags.

#include "parts/StockParamParts.h"
#include "parts/VectorLook.h"

#include <array>
#include <memory>

// The records of a VectorLook as their raw images, compared byte for byte.
struct LookSnapshot {
    std::array<uint8_t, kPenParamRawSize> pen{};
    std::array<uint8_t, kArrowParamRawSize> arrow{};
    std::array<uint8_t, kFillParamRawSize> fill{};
    std::array<uint8_t, kOutlineParamRawSize> rings{};
    int closed = 0;
    void Take(const VectorLook &look, int closedFlag);
    bool operator==(const LookSnapshot &) const = default;
};

class CStockParamLineParts : public CStockParamRectParts
{
public:
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;
    LookSnapshot look;
};

class CStockParamFigParts : public CStockParamRectParts
{
public:
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;
    LookSnapshot look;
    std::array<uint8_t, kShapeParamRawSize> shape{};
    int kind = 0;
};

// Polylines, polygons and Bezier curves.
class CStockParamPolyParts : public CStockParamParts
{
public:
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;
    LookSnapshot look;
    int freehand = 0;
};

// A shadow rendering: the part's own key and the shadow settings.
class CStockParamShadow : public CStockParamParts
{
public:
    explicit CStockParamShadow(const VectorLook &look) : m_look(look) {}
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;

    std::unique_ptr<CStockParamParts> body;
    int kind = 0, x = 0, y = 0, vignette = 0;
    std::array<uint8_t, kFillParamRawSize> shadowFill{};

private:
    const VectorLook &m_look;
};

#pragma once
// Vector parts with a soft shadow, as the shadow tests and the shadow gallery
// draw them: a figure in a box, a straight line, and a polyline or curve
// through points, each in a look of its own with a shadow of the first kind
// at an offset and a blur (the ぼかし slider gives four a step).
#include "foundation/AttributeRecords.h"
#include "foundation/Geometry.h"
#include "parts/LbFigParts.h"
#include "parts/LbLineParts.h"
#include "parts/VectorLook.h"

#include <initializer_list>
#include <memory>

namespace shadowed {

struct Look {
    double pen = 3; // layout units
    COLORREF penColour = RGB(0, 0, 0);
    bool filled = false;
    COLORREF face = RGB(255, 255, 255);
    COLORREF shadow = RGB(128, 128, 128);
};

// The offset is the part's own (VectorLook::SetShadow's x and y).
struct Shadow {
    int x = 10, y = 10;
    int blur = 0;
};

inline void Dress(VectorLook &v, const Look &look)
{
    v.pen = {1, look.pen, look.penColour};
    v.fill.nFillMode = look.filled ? 1 : 0;
    v.fill.crFace = look.face;
    v.shadowFill.nFillMode = 1;
    v.shadowFill.crFace = look.shadow;
}

// A figure of the kind in the box (layout units). A pie or a chord is cut
// by the line through the arc ends (-1000, 200) and (1000, 200); with star
// set a polygon is a five-pointed star.
inline std::unique_ptr<CLbFigParts> Figure(int kind, const CRectD &box, const Look &look, const Shadow &shadow,
                                           bool star = false)
{
    auto fig = std::make_unique<CLbFigParts>();
    fig->AddPoint({box.left, box.top});
    fig->MoveHandle(nullptr, 4, box.Width(), box.Height());
    fig->SetKind(kind);
    SHAPEPARAM shape = fig->GetShape();
    shape.ptArc1 = {-1000, 200};
    shape.ptArc2 = {1000, 200};
    if (star) {
        shape.nVertexCount = 5;
        shape.nStar = 1;
        shape.dStarRatio = 45;
    }
    fig->SetShape(shape);
    Dress(fig->Look(), look);
    fig->SetShadow(1, shadow.x, shadow.y, shadow.blur, 0);
    return fig;
}

inline std::unique_ptr<CLbLineParts> Line(CPointD from, CPointD to, const Look &look, const Shadow &shadow)
{
    auto line = std::make_unique<CLbLineParts>();
    line->AddPoint(from);
    line->MoveHandle(nullptr, 1, to.x - from.x, to.y - from.y);
    Dress(line->Look(), look);
    line->SetShadow(1, shadow.x, shadow.y, shadow.blur, 0);
    return line;
}

// A polyline or curve (CLbPolyParts, CLbBezierParts) through the points.
template <class Part>
std::unique_ptr<Part> Drawing(std::initializer_list<CPointD> points, bool closed, const Look &look,
                              const Shadow &shadow)
{
    auto part = std::make_unique<Part>();
    part->SetClosed(closed);
    for (CPointD p : points)
        part->AddPoint(p);
    Dress(part->Look(), look);
    part->SetShadow(1, shadow.x, shadow.y, shadow.blur, 0);
    return part;
}

} // namespace shadowed

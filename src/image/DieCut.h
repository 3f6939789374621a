#pragma once
// Die-cut shapes: the outline a picture is cut to (circle, polygons, stars,
// curved shapes of our own and the user's drawn outline), as a polygon over
// the picture's rectangle with its crop window, flips and rotation, and the
// 1-bit mask of that outline.

#include "platform/MemBlock.h"
#include "platform/Types.h"

#include <vector>

class IMAGEEFFECT;

// Shape numbers of the record: 0 none, 1..254 the table, 255 the user's own.
constexpr int kDieCutShapeCount = 58;

// The outline of the record's die-cut shape over rect with the flip flags
// (DIB_MIRROR, DIB_FLIP) and angle (degrees, counter-clockwise on screen).
// Number 0 gives the rectangle's corners (turned, never shrunk or shifted).
// Empty when a curved outline needs more points than a polygon may have.
std::vector<IntPoint> BuildDieCutPolygon(const IntRect &rect, int flags, double angle, const IMAGEEFFECT &effect);

// The control points of a curved table shape (closed chain of 3n + 1 points
// in the 256-unit square, y down), or none for the other numbers.
const std::vector<IntPoint> &DieCutCurve(int number);

// Flattens a closed cubic chain (3n + 1 control points) into at most
// kMaxFlattenedPoints points; empty when it cannot be made to fit.
constexpr int kMaxFlattenedPoints = 8096;
std::vector<IntPoint> FlattenDieCutChain(const IntPoint *control, int segments);

// A 1-bit packed DIB of width x height, white with the die-cut polygon over
// (0, 0, width, height) filled black; all white without a shape. Empty when
// the size is not positive or memory runs out.
MemBlock CreateDieCutMaskBits(const IMAGEEFFECT *effect, int width, int height);

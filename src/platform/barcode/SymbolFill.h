#pragma once
// Drawing of barcode and QR symbols: dark rectangles given in the symbol's
// own units, placed by a transform into the device context's logical space.
// Where the whole mapping keeps rectangles upright (any multiple of 90
// degrees), every edge is rounded to a whole device pixel on its own, so bars
// and modules sit on the pixel grid while the symbol keeps its exact extent
// (no rounding error adds up across the symbol); on a PDF or printer device
// the pixels are the device's own, so the rectangles stay exact there. At any
// other angle the rectangles are drawn as turned polygons.

#include "platform/Types.h"

#include <QPainterPath>
#include <QRectF>
#include <QTransform>

#include <vector>

class Dc;

// Fills the rectangles (symbol units) in one region fill.
void FillSymbolRects(Dc &dc, const QTransform &symbolToLogical, const std::vector<QRectF> &rects,
                     COLORREF color = 0);

// Fills a path (symbol units, winding rule): the human-readable text.
void FillSymbolPath(Dc &dc, const QTransform &symbolToLogical, const QPainterPath &path, COLORREF color = 0);

// The transform of a symbol of extent (w, h) whose top-left corner is at (x,
// y) in logical units: mirrored (flipH, flipV) and then turned by the angle
// (degrees, counter-clockwise on the screen) about its centre.
QTransform SymbolPlacement(double x, double y, double w, double h, bool flipH, bool flipV, double degrees);

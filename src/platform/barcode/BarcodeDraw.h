#pragma once
// Drawing of linear barcodes and the postal customer barcode from a
// BARCODEPARAM, at the extent the parts compute for the same values (the
// parts size their frames from it): bars, quiet-zone margins, the
// human-readable line and the ITF bearer frame, in layout units (0.1 mm).

#include "platform/Font.h"
#include "platform/barcode/BarcodeEncode.h"
#include "platform/barcode/BarcodeParam.h"

#include <QPainterPath>
#include <QRectF>

#include <vector>

class Dc;

namespace barcode {

// Round to the nearest layout unit of a length in tenths of its unit: v x 10
// formatted "%.0f" and read back (millimetres in, 0.1 mm out).
int MmToLayoutUnits(double v);

// The narrow and wide element widths in millimetres: the wide one is the
// narrow one times the ratio for CODE39, NW-7 and ITF (else the same). With
// snap (direct printing), both become whole device pixels of the horizontal
// resolution, the wide one between 2.5 and 3 narrow ones; JAN and UPC never
// snap.
struct ModuleWidths {
    double narrow = 0;
    double wide = 0;
};
ModuleWidths BarModuleWidths(int type, double narrowMm, double ratio, bool snap, int dpiX);

// The font of the human-readable line: the face at the size in tenths of a
// point, made in layout units (em height 254 x size / 720).
Font TextLineFont(const std::string &faceCp932, int sizeTenthsPt);

// The extent of a symbol in layout units (the bars with their margins and
// text line, minus one unit, as frames are measured), worked out from the
// block's sizes and the data's length alone, so that it is known for data
// that cannot be encoded too. tm: the text line font's metrics when the
// caller has them (else the font is made here).
struct Extent {
    int width = 0;
    int height = 0;
};
Extent SymbolExtent(const BARCODEPARAM &param, bool snap, int dpiX, const TEXTMETRIC *tm = nullptr);

// Where everything of a symbol goes, in layout units from its top-left
// corner.
struct Layout {
    double width = 0;  // the extent, as the parts compute it
    double height = 0;
    std::vector<QRectF> bars;
    QPainterPath text; // the human-readable line's glyphs
    std::string decoded;
};

// Lays out the symbol that the block describes. dpiX and snap are those of
// BarModuleWidths.
Result LayoutBarcode(const BARCODEPARAM &param, bool snap, int dpiX, Layout &out);

// Draws the symbol with its top-left corner at (x, y) (logical units),
// mirrored by the flips (non-zero) and turned by the angle (tenths of a
// degree) about its centre. directPrint snaps element widths to the device's
// pixels. Draws nothing and answers why when the symbol cannot be made.
Result DrawBarcode(Dc *dc, int directPrint, const BARCODEPARAM *param, int x, int y, int flipH, int flipV,
                   int angleTenths);

} // namespace barcode

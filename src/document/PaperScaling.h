#pragma once
// Scaling a design to another label size. A barcode or a QR code scaled as
// far as the rest of the design can become too small to draw: its modules
// would be finer than a printer prints and a reader reads, and the program
// shows a crossed box and prints nothing for it. Such a part is scaled only
// as far as its symbol still draws with modules of a printable size, it
// stays centred where the scaled design puts it, and it is moved inside the
// label where it would stick out.

#include "foundation/Geometry.h"

#include <vector>

class CLbParts;

// The smallest module a shrinking design leaves a symbol, millimetres: the
// smallest cell the QR code page takes, and a narrow bar that common
// scanners still read. A symbol made finer than that by its user keeps its
// own.
constexpr double kPrintableQrCell = 0.35;
constexpr double kPrintableNarrowBar = 0.20;

// Scales part by sx, sy about the label's centre (the origin), as the paper
// change does; a barcode, customer barcode or QR code part as above.
// labelSize is the new label's width and height. True when the part was
// scaled less than the rest of the design to stay drawable.
bool ScaleKeepingCodesDrawable(CLbParts &part, double sx, double sy, CPointD labelSize);

// Scales a label's parts as above. A code kept larger than the design (or
// scaled evenly where the design was stretched) can come to cover another
// code it stood clear of, a barcode above a QR code, and neither reads: it
// is moved the least way clear of the others inside the label, by the quiet
// zone a reader needs where there is room for it. Returns the codes no place
// in the label keeps clear; those stay where the scaling put them.
std::vector<CLbParts *> ScalePartsKeepingCodesReadable(const std::vector<CLbParts *> &parts, double sx, double sy,
                                                       CPointD labelSize);

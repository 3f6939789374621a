#pragma once
// Carrying a design's codes onto another label. A barcode or a QR code
// scaled as far as the rest of the design can become too small to draw: its
// modules would be finer than a printer prints and a reader reads, and the
// program shows a crossed box and prints nothing for it (a merge frame
// prints the value's digits instead). Such a code is scaled only as far as
// its symbol still draws with modules of a printable size, for every record
// a merge frame may show. A code must also lie inside the label's shape, as
// the print clips it (a round label cuts the corners of its bounding
// rectangle), and clear of the other codes: it is moved the least way there.
// Whatever no place on the label keeps readable is named to the user.

#include "foundation/Geometry.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class CLbEventDefine;
class CLbParts;
struct FORMDATA_LABEL;

// The smallest module a shrinking design leaves a symbol, millimetres: the
// smallest cell the QR code page takes, and a narrow bar that common
// scanners still read. A symbol made finer than that by its user keeps its
// own.
constexpr double kPrintableQrCell = 0.35;
constexpr double kPrintableNarrowBar = 0.20;

// The outline a label prints inside, in label units about its centre: its
// shape as the print clips it.
struct LabelOutline {
    int shape = 0;
    double width = 0, height = 0;
    double hole = 0;   // a disc's centre hole, diameter
    double radius = 0; // a rounded rectangle's corner size

    // A label of the given size and shape; a plain rectangle without one.
    static LabelOutline Of(const FORMDATA_LABEL *label, CPointD size);
    // Whether the polygon (a part's turned corners) lies inside.
    bool Holds(const CPointD *corners, int count) const;
    bool Holds(const CRectD &r) const;
    bool Holds(const std::array<CPointD, 4> &corners) const { return Holds(corners.data(), 4); }
    // Where a code centred at p goes when it must come inside: the centre,
    // or on a disc the middle of the printable ring.
    CPointD Anchor(CPointD p) const;
};

// The merge records the labels print, for the codes merge frames draw from
// them.
class MergeRecordHosts
{
public:
    virtual ~MergeRecordHosts() = default;
    virtual int Count() const = 0;
    // A host whose merge values are those of the record.
    virtual CLbEventDefine *Host(int record) = 0;

    // The record with the longest code of a merge frame's kind: its symbol
    // needs the most room. Kept by the frame's binding, so that every label
    // of a sheet asks once. -1 when no record holds a code for it.
    std::map<std::string, int> longest;
};

// Whether the part draws a code: a barcode, customer barcode or QR code, or
// a merge frame that draws its records as one.
bool IsCodePart(CLbParts &part);
// Whether the part's last drawing drew a code (a merge frame a value).
bool ShowsCode(CLbParts &part);

// Scales part by sx, sy about the label's centre (the origin), as the paper
// change does; a code as above, brought inside the label's outline where
// the scaling leaves it outside. records: the merge data merge frames draw,
// or null. kKept: the code was scaled or placed otherwise than the rest of
// the design; kTooLarge: no size at which it draws fits the label, and it
// went with the design.
enum class CodeScaling { kAsDesign, kKept, kTooLarge };
CodeScaling ScaleKeepingCodesDrawable(CLbParts &part, double sx, double sy, const LabelOutline &label,
                                      MergeRecordHosts *records = nullptr);

// A code the change leaves unreadable: covering another code, or too large
// for the label's shape wherever it goes.
struct CodeTrouble {
    enum Reason { kCovers, kOutside };
    CLbParts *part = nullptr;
    Reason reason = kCovers;
};

// Scales a label's parts as above (sx = sy = 1: the sizes are kept and only
// the codes are placed). Codes that lay inside the old label (before; null:
// all of them) are kept inside the new one and the least way clear of the
// codes they stood clear of in the design, by the quiet zone a reader needs
// where there is room for it. Returns the codes no place on the label keeps
// readable; those stay where the scaling put them.
std::vector<CodeTrouble> FitPartsKeepingCodesReadable(const std::vector<CLbParts *> &parts, double sx, double sy,
                                                      const LabelOutline &label, const LabelOutline *before,
                                                      MergeRecordHosts *records);

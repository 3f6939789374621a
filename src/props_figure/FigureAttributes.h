#pragma once
// Moving line, arrow, fill, shadow, ring and shape attributes between the
// graphic parts of a selection and the figure settings sheet.
//
// The mask has two meanings: after gathering, a flag of 1 says that every
// gathered part carrying the attribute has the same value (the sheet's
// record holds it) and 0 that they differ; after the sheet's OK, 1 says
// "apply this value" and 0 "leave each part as it is".

#include "foundation/AttributeRecords.h"

#include <cstdint>

class CLbEventDefine;
class CLbPage;
class CLbParts;

// The nine flags of a fill record (the fill and the shadow fill).
struct FillFlags {
    int32_t mode = 1;
    int32_t hatch = 1;
    int32_t face = 1;
    int32_t back = 1;
    int32_t gradType = 1;
    int32_t gradAngle = 1;
    int32_t gradX = 1;
    int32_t gradY = 1;
    int32_t gradStops = 1;

    void Set(int32_t v) { mode = hatch = face = back = gradType = gradAngle = gradX = gradY = gradStops = v; }
};

struct FigAttrMask {
    int32_t lineType = 1, lineWidth = 1, lineColor = 1;
    int32_t arrowPos = 1, arrowShape = 1, arrowAngleMode = 1, arrowAngle = 1, arrowLengthMode = 1, arrowLength = 1;
    FillFlags fill;
    int32_t roundX = 1, roundY = 1, star = 1, vertexCount = 1, starRatio = 1;
    FillFlags shadowFill;
    int16_t outlineOn = 1, outlineRings = 1, outlineJoin = 1, outlineLink = 1;
    int32_t closed = 1, fanKind = 1;
    int32_t shadowOn = 1;
    // Fill modes among the gathered fills: 1 solid, 2 hatch, 4 gradient.
    int16_t fillModes = 0;
    int32_t shadowX = 1, shadowY = 1, shadowBlur = 1, shadowLink = 1;
};

// Every flag 1, the fill-modes set left as it is.
void InitFigAttrMask(FigAttrMask &mask);

// The sheet's values: its records and the loose values beside them.
struct FigureValues {
    PENPARAM pen;
    ARROWPARAM arrow;
    FILLPARAM fill;
    SHAPEPARAM shape;
    FILLPARAM shadowFill;
    OUTLINEPARAM outline;
    int32_t closed = 0;   // polylines and curves: 0 open, 1 closed
    int32_t fanKind = -1; // 0 sector, 1 segment, 2 arc, -1 none or mixed
    int32_t shadowOn = 0;
    int32_t shadowX = 0; // percent of the part's size, -50 to 50
    int32_t shadowY = 0;
    int32_t shadowBlur = 0; // 0 to 40 in steps of 4; -1 not available
    int32_t shadowLink = 0;
};

// Kind bits of the graphic parts and page bits of the sheet.
enum FigureKindBit : int32_t {
    FK_LINE = 1,
    FK_RECT = 2,
    FK_ROUNDRECT = 4,
    FK_POLYGON = 8,
    FK_ELLIPSE = 16,
    FK_SECTOR = 32,
    FK_SEGMENT = 64,
    FK_ARC = 128,
    FK_FREEHAND = 256,
    FK_POLYLINE = 512,
    FK_BEZIER = 1024,
    FK_LIBRARY = 2048,
};
constexpr int32_t FK_FANS = FK_SECTOR | FK_SEGMENT | FK_ARC;
constexpr int32_t FK_CURVES = FK_FREEHAND | FK_POLYLINE | FK_BEZIER | FK_LIBRARY;
enum FigurePageBit : int32_t { FP_LINE = 1, FP_ARROW = 2, FP_FILL = 4, FP_SHAPE = 8 };

// What gathering and applying work on.
struct FigTransferContext {
    FigAttrMask mask;
    int32_t kindUnion = 0;
    CLbPage *page = nullptr;
    CLbEventDefine *host = nullptr; // null: no redraw
};

// The kind and page bits of a part; false when it is no graphic part.
bool GetFigureAttrKind(CLbParts *part, int32_t &pages, int32_t &kind);

// Gathers the selected, unlocked graphic parts of the context's page into
// values and the context's mask; answers the union of their kind bits.
int32_t GatherFigureAttributes(FigureValues &values, FigTransferContext &context);

// Sets every flagged value on the selected, unlocked parts that accept it;
// true when a part was changed.
bool ApplyFigureAttributes(const FigureValues &values, FigTransferContext &context);

// The sheet's caption for a kind union: the kind's own name, or "図形の設定"
// for mixed kinds.
const char *FigureCaption(int32_t kindUnion);

// Which pages the sheet shows for a union (the figure settings command and
// a part's properties agree on these).
bool FigureSheetHasFill(int32_t kindUnion);
bool FigureSheetHasShape(int32_t kindUnion);
bool FigureSheetHasArrow(int32_t kindUnion);

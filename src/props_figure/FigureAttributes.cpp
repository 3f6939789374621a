/*
 * Reads drawing attributes from a page's selected parts into one set of values and writes such a
 * set back. Both passes go through PartRecords, which finds a part's look record and refuses null,
 * locked and non-graphic parts. Gathering takes reference values from the first part that has an
 * attribute and clears a mask flag when a later one differs; FillCompare keeps that state
 * separately for fills and shadow fills. Applying writes the values whose flags are set, using the
 * mask and kind union held in the same context. The kind bits also pick the sheet's caption and
 * pages.
 */
#include "props_figure/FigureAttributes.h"

#include "parts/LbBezierParts.h"
#include "parts/LbFigParts.h"
#include "parts/LbLineParts.h"
#include "parts/LbPage.h"
#include "parts/LbPolyParts.h"

#include <algorithm>

namespace {

// The records of one graphic part, wherever its class keeps them.
struct PartRecords {
    CLbParts *part = nullptr;
    // Points at the part's own record, so ApplyFigureAttributes changes the part by writing
    // through it. It must not be used after Read has returned false.
    VectorLook *look = nullptr;
    // Set for figure parts only; null for lines and curves, so test it before asking for a shape
    // or fan kind.
    CLbFigParts *figure = nullptr;
    CLbPointShapeParts *curve = nullptr;
    int32_t pages = 0;
    int32_t kind = 0;

    // Fills pages and kind through GetFigureAttrKind, then looks for the class that holds the
    // look. The null test comes first because IsLocked is called on the part. A locked part is
    // refused here, which keeps it out of both gathering and applying.
    bool Read(CLbParts *p)
    {
        part = p;
        if (!p || p->IsLocked(0) || !GetFigureAttrKind(p, pages, kind))
            return false;
        figure = dynamic_cast<CLbFigParts *>(p);
        curve = dynamic_cast<CLbPointShapeParts *>(p);
        if (figure)
            look = &figure->Look();
        else if (curve)
            look = &curve->Look();
        else if (auto *line = dynamic_cast<CLbLineParts *>(p))
            look = &line->Look();
        return look != nullptr;
    }
    int32_t Closed() const { return curve ? curve->ClosedFlag() : 0; }
    // Arrow heads are drawn by lines, arcs and open polylines and curves.
    bool TakesArrows() const
    {
        // Library shapes are missing from this list whatever their closed flag, in line with
        // GetFigureAttrKind, which gives them no FP_ARROW.
        return kind == FK_LINE || kind == FK_ARC ||
               ((kind == FK_FREEHAND || kind == FK_POLYLINE || kind == FK_BEZIER) && Closed() == 0);
    }
    // A fill is drawn by figures other than arcs and by closed curves.
    bool TakesFill() const
    {
        // FP_FILL alone is too wide a test: GetFigureAttrKind grants it to arcs and to open curves
        // as well. Those are filtered out here, so their stored fills do not take part in the
        // comparison.
        if (!(pages & FP_FILL) || kind == FK_LINE || kind == FK_ARC)
            return false;
        return !curve || Closed() != 0;
    }
    int32_t FanKind() const
    {
        if (!figure)
            return -1;
        const int k = figure->GetKind();
        // Relies on PIE, CHORD and ARC being consecutive: PIE gives 0, CHORD 1, ARC 2, and another
        // figure kind -1. ApplyFigureAttributes reverses this by adding PIE again, so the order of
        // the three constants must stay.
        return k >= CLbFigParts::PIE && k <= CLbFigParts::ARC ? k - CLbFigParts::PIE : -1;
    }
};

// Colour of the first stop at a position, -1 when there is none.
COLORREF StopColor(const GRADPARAM &g, int position)
{
    // The clamp keeps the loop inside the stop arrays even when the record holds a negative or too
    // large count.
    const int n = std::clamp(g.nColorCount, 0, kGradMaxStops);
    for (int i = 0; i < n; ++i)
        if (g.nPositions[i] == position)
            return g.crColors[i];
    // All bits set, which no ordinary 0x00BBGGRR colour equals, so callers can tell a missing stop
    // from black.
    return COLORREF(-1);
}

// Counterpart of StopColor: it recolours the same stop that StopColor would find. With stops at 0,
// 100 and 100, position 100 changes the second stop and leaves the third. Without a match nothing
// happens; no stop is added.
void SetFirstStopColor(GRADPARAM &g, int position, COLORREF color)
{
    const int n = std::clamp(g.nColorCount, 0, kGradMaxStops);
    for (int i = 0; i < n; ++i)
        if (g.nPositions[i] == position) {
            g.crColors[i] = color;
            return;
        }
}

// Working state of comparing the fills of a selection.
struct FillCompare {
    // Each flag says that a reference value has been taken. They are separate because a fill may
    // lack some attributes: with the modes none, solid, solid, the mode reference comes from the
    // first part, but the face reference comes from the second.
    bool modeSeen = false, hatchSeen = false, gradSeen = false, faceSeen = false, backSeen = false;
    // Own copy of the reference gradient, since SameStops is not handed the output record.
    GRADPARAM firstGrad;

    void Compare(const FILLPARAM &in, FILLPARAM &out, FillFlags &flags)
    {
        // The first fill sets the reference in out and leaves the flag at 1. Later fills are
        // compared with that reference, not with their neighbour, and a flag once cleared is not
        // raised again.
        if (!modeSeen) {
            modeSeen = true;
            out.nFillMode = in.nFillMode;
        } else if (in.nFillMode != out.nFillMode) {
            flags.mode = 0;
        }
        // A hatch number counts only in mode 2; one left over in a solid or gradient fill must not
        // make the selection look mixed.
        if (in.nFillMode == 2) {
            if (!hatchSeen) {
                hatchSeen = true;
                out.nHatch = in.nHatch;
            } else if (in.nHatch != out.nHatch) {
                flags.hatch = 0;
            }
        }
        if (in.nFillMode == 3) {
            const GRADPARAM &g = in.grad;
            if (!gradSeen) {
                gradSeen = true;
                firstGrad = g;
                out.grad = g;
            } else {
                if (g.nShape != firstGrad.nShape)
                    flags.gradType = 0;
                // Angles are compared exactly, without a tolerance, so the smallest difference
                // counts as mixed.
                if (g.dAngle != firstGrad.dAngle)
                    flags.gradAngle = 0;
                if (g.ptOffset.x != firstGrad.ptOffset.x)
                    flags.gradX = 0;
                if (g.ptOffset.y != firstGrad.ptOffset.y)
                    flags.gradY = 0;
                if (!SameStops(g))
                    flags.gradStops = 0;
            }
        }
        if (in.nFillMode >= 1) {
            // The stop at 0 stands in for a gradient's face colour. A solid red fill and a
            // gradient starting in red therefore agree on the face. A gradient without a stop at 0
            // contributes COLORREF(-1).
            const COLORREF face = in.nFillMode == 3 ? StopColor(in.grad, 0) : in.crFace;
            if (!faceSeen) {
                faceSeen = true;
                out.crFace = face;
            } else if (face != out.crFace) {
                flags.face = 0;
            }
        }
        // A solid fill has no visible back colour, so only hatches and gradients are compared
        // here; for a gradient the stop at 100 is the back.
        if (in.nFillMode == 2 || in.nFillMode == 3) {
            const COLORREF back = in.nFillMode == 3 ? StopColor(in.grad, 100) : in.crBack;
            if (!backSeen) {
                backSeen = true;
                out.crBack = back;
            } else if (back != out.crBack) {
                flags.back = 0;
            }
        }
    }

    // The same stops in any order: the same count and every stop of the
    // first gradient found with its colour.
    bool SameStops(const GRADPARAM &g) const
    {
        if (g.nColorCount != firstGrad.nColorCount)
            return false;
        const int n = std::clamp(g.nColorCount, 0, kGradMaxStops);
        for (int i = 0; i < n; ++i) {
            bool found = false;
            // Searches all of g for each reference stop, so order does not matter: red at 0, blue
            // at 100 matches blue at 100, red at 0, the first stop being found at j = 1 and the
            // second at j = 0.
            for (int j = 0; j < n && !found; ++j)
                found = g.nPositions[j] == firstGrad.nPositions[i] && g.crColors[j] == firstGrad.crColors[i];
            if (!found)
                return false;
        }
        return true;
    }
};

// Writes the flagged values of a fill record into a part's fill. The shadow
// fill takes its back colour whatever its mode.
void ApplyFill(const FILLPARAM &in, const FillFlags &flags, FILLPARAM &out, bool backInAnyMode)
{
    // The mode must be written first, because the tests below look at the part's resulting mode.
    // If the mode is not flagged and the part is solid, a flagged hatch is skipped; if mode 2 has
    // just been written, the hatch goes in.
    if (flags.mode)
        out.nFillMode = in.nFillMode;
    if (out.nFillMode == 2 && flags.hatch)
        out.nHatch = in.nHatch;
    if (out.nFillMode == 3) {
        GRADPARAM &g = out.grad;
        if (flags.gradType) {
            g.nShape = in.grad.nShape;
            // The trailing words belong to the type they were set for.
            g.wFlags = in.grad.wFlags;
            g.wParam1 = in.grad.wParam1;
            g.wParam2 = in.grad.wParam2;
            g.wReserved1 = in.grad.wReserved1;
            g.wReserved2 = in.grad.wReserved2;
        }
        if (flags.gradAngle)
            g.dAngle = in.grad.dAngle;
        if (flags.gradX)
            g.ptOffset.x = in.grad.ptOffset.x;
        if (flags.gradY)
            g.ptOffset.y = in.grad.ptOffset.y;
        if (flags.gradStops) {
            // Both end colours must be read before the loop overwrites the part's stops.
            const COLORREF oldStart = StopColor(g, 0);
            const COLORREF oldEnd = StopColor(g, 100);
            const int n = std::clamp(in.grad.nColorCount, 0, kGradMaxStops);
            g.nColorCount = n;
            for (int i = 0; i < n; ++i) {
                g.nPositions[i] = in.grad.nPositions[i];
                g.crColors[i] = in.grad.crColors[i];
                // New stops with an unflagged face keep the part's own start colour. For a part
                // running from red to blue that receives stops green at 0 and white at 100, with
                // face unflagged and back flagged, red stays at 0. If the part had no stop at 0,
                // the incoming colour is used.
                if (g.nPositions[i] == 0 && !flags.face && oldStart != COLORREF(-1))
                    g.crColors[i] = oldStart;
                if (g.nPositions[i] == 100 && !flags.back && oldEnd != COLORREF(-1))
                    g.crColors[i] = oldEnd;
            }
        }
    }
    // Runs after the stops are copied, so a flagged face colour wins over the colour the copied
    // stop at 0 brought along. A part without a fill keeps its stored face colour.
    if (flags.face && out.nFillMode != 0) {
        out.crFace = in.crFace;
        if (out.nFillMode == 3)
            SetFirstStopColor(out.grad, 0, in.crFace);
    }
    // For an ordinary fill the back colour is left alone in modes 0 and 1, which do not use it;
    // backInAnyMode lifts that limit.
    if (flags.back && (backInAnyMode || out.nFillMode == 2 || out.nFillMode == 3)) {
        out.crBack = in.crBack;
        if (out.nFillMode == 3)
            SetFirstStopColor(out.grad, 100, in.crBack);
    }
}

} // namespace

void InitFigAttrMask(FigAttrMask &mask)
{
    // Assigning a fresh mask raises the flags through their default initialisers but would also
    // reset fillModes to 0, hence the saved copy.
    const int16_t modes = mask.fillModes;
    mask = FigAttrMask{};
    mask.fillModes = modes;
}

bool GetFigureAttrKind(CLbParts *part, int32_t &pages, int32_t &kind)
{
    // Cleared before any test, so a false result leaves both at 0. A null part also ends up there,
    // because dynamic_cast of null gives null.
    pages = 0;
    kind = 0;
    if (auto *curve = dynamic_cast<CLbPointShapeParts *>(part)) {
        const bool poly = dynamic_cast<CLbPolyParts *>(part) != nullptr;
        if (!poly && !dynamic_cast<CLbBezierParts *>(part))
            return false;
        // Tested before the polyline and Bezier kinds, so a library shape is reported as
        // FK_LIBRARY whichever of the two classes carries it.
        if (curve->GetLibraryShape()) {
            kind = FK_LIBRARY;
            pages = FP_LINE | FP_FILL | FP_SHAPE;
        } else {
            kind = poly ? (part->IsFreehand() ? FK_FREEHAND : FK_POLYLINE) : FK_BEZIER;
            pages = FP_LINE | FP_ARROW | FP_FILL | FP_SHAPE;
        }
        return true;
    }
    if (dynamic_cast<CLbLineParts *>(part)) {
        kind = FK_LINE;
        pages = FP_LINE | FP_ARROW;
        return true;
    }
    if (auto *fig = dynamic_cast<CLbFigParts *>(part)) {
        switch (fig->GetKind()) {
        case CLbFigParts::RECTANGLE: kind = FK_RECT; pages = FP_LINE | FP_FILL; break;
        case CLbFigParts::ROUND_RECT: kind = FK_ROUNDRECT; pages = FP_LINE | FP_FILL | FP_SHAPE; break;
        case CLbFigParts::POLYGON: kind = FK_POLYGON; pages = FP_LINE | FP_FILL | FP_SHAPE; break;
        case CLbFigParts::ELLIPSE: kind = FK_ELLIPSE; pages = FP_LINE | FP_FILL | FP_SHAPE; break;
        case CLbFigParts::PIE: kind = FK_SECTOR; pages = FP_LINE | FP_FILL | FP_SHAPE; break;
        case CLbFigParts::CHORD: kind = FK_SEGMENT; pages = FP_LINE | FP_FILL | FP_SHAPE; break;
        case CLbFigParts::ARC: kind = FK_ARC; pages = FP_LINE | FP_ARROW | FP_FILL | FP_SHAPE; break;
        // A figure kind not listed still returns true, with kind and pages 0, so none of the
        // page-dependent attributes are read or written for it.
        default: break;
        }
        return true;
    }
    return false;
}

int32_t GatherFigureAttributes(FigureValues &out, FigTransferContext &context)
{
    context.kindUnion = 0;
    FigAttrMask &mask = context.mask;
    // InitFigAttrMask keeps fillModes, so the bits of an earlier gathering have to be cleared
    // here.
    mask.fillModes = 0;
    InitFigAttrMask(mask);
    out.closed = 0;
    out.fanKind = -1;
    // Without a page the result is 0, with the mask reset, closed 0 and fanKind -1; the other
    // values stay as the caller passed them.
    if (!context.page)
        return 0;

    // These flags are raised at the end of a part's handling, after its comparisons. The first
    // part carrying an attribute thus supplies the reference and is not compared with itself.
    bool lineSeen = false, colorSeen = false, arrowSeen = false, fillSeen = false, roundSeen = false;
    bool polygonSeen = false, starRatioSeen = false, anySeen = false, curveSeen = false;
    bool customAngleSeen = false, customLengthSeen = false;
    FillCompare fills, shadowFills;

    for (CLbParts *p : context.page->GetSelection()) {
        PartRecords r;
        if (!r.Read(p))
            continue;
        const VectorLook &look = *r.look;
        const bool takesArrows = r.TakesArrows();
        const bool takesFill = r.TakesFill();

        // Values of the first part that has each.
        if ((r.pages & FP_LINE) && !lineSeen) {
            out.pen = look.pen;
            out.shadowFill = look.shadowFill;
            out.outline = look.rings;
            out.shadowOn = look.shadowKind;
            out.shadowX = look.shadowX;
            out.shadowY = look.shadowY;
            out.shadowBlur = look.shadowVignette;
            out.shadowLink = look.shadowLink;
        }
        if (takesArrows && !arrowSeen)
            out.arrow = look.arrow;
        if (takesFill && !fillSeen) {
            out.fill = look.fill;
            out.shadowFill = look.shadowFill;
            out.shadowOn = look.shadowKind;
            out.shadowX = look.shadowX;
            out.shadowY = look.shadowY;
            out.shadowLink = look.shadowLink;
        }
        if (r.kind == FK_ROUNDRECT && !roundSeen) {
            out.shape.ptRound = r.figure->GetShape().ptRound;
        }
        if (r.kind == FK_POLYGON && !polygonSeen) {
            out.shape.nVertexCount = r.figure->GetShape().nVertexCount;
            out.shape.nStar = r.figure->GetShape().nStar;
            out.shape.dStarRatio = r.figure->GetShape().dStarRatio;
        }
        // Starts from the first part of the selection, fan or not.
        if (!anySeen)
            out.fanKind = r.FanKind();
        if (r.curve && !curveSeen)
            out.closed = r.Closed();

        // Comparisons.
        if (r.pages & FP_LINE) {
            if (lineSeen) {
                if (look.pen.nLineType != out.pen.nLineType)
                    mask.lineType = 0;
                if (look.pen.dWidth != out.pen.dWidth)
                    mask.lineWidth = 0;
                if (look.shadowKind != out.shadowOn)
                    mask.shadowOn = 0;
            }
            // Parts with line type 0 are left out of the colour comparison. The first part with
            // another type replaces the colour that was copied along with the first pen.
            if (look.pen.nLineType != 0) {
                if (!colorSeen) {
                    colorSeen = true;
                    out.pen.crColor = look.pen.crColor;
                } else if (look.pen.crColor != out.pen.crColor) {
                    mask.lineColor = 0;
                }
            }
            if (!fillSeen && look.shadowKind != 0)
                shadowFills.Compare(look.shadowFill, out.shadowFill, mask.shadowFill);
        }
        if (takesArrows) {
            const ARROWPARAM &a = look.arrow;
            if (arrowSeen && a.nEnds != out.arrow.nEnds)
                mask.arrowPos = 0;
            if (a.nEnds != 0 && arrowSeen) {
                if (a.nShape != out.arrow.nShape)
                    mask.arrowShape = 0;
                if (a.nAngleIndex != out.arrow.nAngleIndex)
                    mask.arrowAngleMode = 0;
                if (a.nLengthMode != out.arrow.nLengthMode)
                    mask.arrowLengthMode = 0;
            }
            // Angles and lengths count only where they are typed.
            if (a.nEnds != 0 && a.nAngleIndex > 3) {
                // The first part with a typed angle replaces the angle copied from the first
                // arrow. Typed angles of 30 and 45 clear the flag; a part using an angle index of
                // 3 or less has no say. Lengths work the same way with modes above 2.
                if (!customAngleSeen) {
                    customAngleSeen = true;
                    out.arrow.nAngle = a.nAngle;
                } else if (a.nAngle != out.arrow.nAngle) {
                    mask.arrowAngle = 0;
                }
            }
            if (a.nEnds != 0 && a.nLengthMode > 2) {
                if (!customLengthSeen) {
                    customLengthSeen = true;
                    out.arrow.dLength = a.dLength;
                } else if (a.dLength != out.arrow.dLength) {
                    mask.arrowLength = 0;
                }
            }
            arrowSeen = true;
        }
        if (takesFill) {
            static const int16_t modeBits[] = {0, 1, 2, 4, 0};
            // The range test also guards the array index. Mode 0 adds no bit; a solid and a
            // gradient fill together give 1 | 4 = 5.
            if (look.fill.nFillMode >= 0 && look.fill.nFillMode <= 3)
                mask.fillModes = int16_t(mask.fillModes | modeBits[look.fill.nFillMode]);
            fills.Compare(look.fill, out.fill, mask.fill);
            shadowFills.Compare(look.shadowFill, out.shadowFill, mask.shadowFill);
            fillSeen = true;
        }
        if (r.kind == FK_ROUNDRECT) {
            const SHAPEPARAM &s = r.figure->GetShape();
            if (roundSeen) {
                if (s.ptRound.x != out.shape.ptRound.x)
                    mask.roundX = 0;
                if (s.ptRound.y != out.shape.ptRound.y)
                    mask.roundY = 0;
            }
            roundSeen = true;
        }
        if (r.kind == FK_POLYGON) {
            const SHAPEPARAM &s = r.figure->GetShape();
            if (polygonSeen) {
                if (s.nStar != out.shape.nStar)
                    mask.star = 0;
                if (s.nVertexCount != out.shape.nVertexCount)
                    mask.vertexCount = 0;
            }
            // The ratio matters only for stars, so the first star's ratio replaces the one copied
            // from the first polygon, and plain polygons are not compared.
            if (s.nStar) {
                if (!starRatioSeen) {
                    starRatioSeen = true;
                    out.shape.dStarRatio = s.dStarRatio;
                } else if (s.dStarRatio != out.shape.dStarRatio) {
                    mask.starRatio = 0;
                }
            }
            polygonSeen = true;
        }
        // Two different fan kinds give -1: a sector (0) followed by an arc (2), for example. Parts
        // that are no fans do not disturb a kind already found, and once the value is -1 it stays
        // so.
        if (anySeen && out.fanKind != -1 && r.FanKind() != -1 && r.FanKind() != out.fanKind)
            out.fanKind = -1;
        if (r.curve) {
            if (curveSeen && r.Closed() != out.closed)
                mask.closed = 0;
            curveSeen = true;
        }
        if (r.pages & FP_LINE)
            lineSeen = true;
        anySeen = true;
        context.kindUnion |= r.kind;
    }
    return context.kindUnion;
}

bool ApplyFigureAttributes(const FigureValues &in, FigTransferContext &context)
{
    if (!context.page)
        return false;
    const FigAttrMask &m = context.mask;
    // A union of 0 counts as no particular kind: the shape values below are then written under
    // their flags alone, while the closed state is not touched.
    const int32_t u = context.kindUnion;
    bool changed = false;
    for (CLbParts *p : context.page->GetSelection()) {
        PartRecords r;
        if (!r.Read(p))
            continue;
        // Called with the old look still in place and again after the changes, because width,
        // arrows and shadow can alter the area a part covers.
        if (context.host)
            p->Invalidate(context.host, 1);
        VectorLook &look = *r.look;

        if (r.pages & FP_LINE) {
            if (m.lineType)
                look.pen.nLineType = in.pen.nLineType;
            if (m.lineWidth)
                look.pen.dWidth = in.pen.dWidth;
            if (m.lineColor)
                look.pen.crColor = in.pen.crColor;
        }
        // Tests the page bit rather than TakesArrows, so a closed polyline or Bezier curve also
        // stores the arrow values, though gathering ignores them while it is closed.
        if (r.pages & FP_ARROW) {
            ARROWPARAM &a = look.arrow;
            if (m.arrowPos)
                a.nEnds = in.arrow.nEnds;
            if (m.arrowShape)
                a.nShape = in.arrow.nShape;
            if (m.arrowAngleMode)
                a.nAngleIndex = in.arrow.nAngleIndex;
            if (m.arrowAngle)
                a.nAngle = in.arrow.nAngle;
            if (m.arrowLengthMode)
                a.nLengthMode = in.arrow.nLengthMode;
            // Checked after the length mode has been written: a typed length reaches only parts
            // whose resulting mode is above 2.
            if (m.arrowLength && a.nLengthMode > 2)
                a.dLength = in.arrow.dLength;
        }
        if (r.pages & FP_FILL)
            ApplyFill(in.fill, m.fill, look.fill, false);
        if ((r.pages & FP_SHAPE) && r.figure) {
            // Works on a copy and hands it back through SetShape, so fields that are not flagged
            // return with the part's own values.
            SHAPEPARAM s = r.figure->GetShape();
            if (u == 0 || (u & FK_ROUNDRECT)) {
                if (m.roundX)
                    s.ptRound.x = in.shape.ptRound.x;
                if (m.roundY)
                    s.ptRound.y = in.shape.ptRound.y;
            }
            if (u == 0 || (u & FK_POLYGON)) {
                if (m.star)
                    s.nStar = in.shape.nStar;
                if (m.vertexCount)
                    s.nVertexCount = in.shape.nVertexCount;
                // Must follow the star assignment: a polygon just turned into a star receives the
                // ratio, and one just turned back keeps its old ratio.
                if (m.starRatio && s.nStar)
                    s.dStarRatio = in.shape.dStarRatio;
            }
            r.figure->SetShape(s);
        }
        if (r.pages & FP_LINE) {
            ApplyFill(in.shadowFill, m.shadowFill, look.shadowFill, true);
            // Only the shadow values the user changed: a multi-selection
            // keeps each part's own shadow otherwise.
            if (m.shadowOn)
                look.shadowKind = in.shadowOn;
            if (m.shadowX)
                look.shadowX = in.shadowX;
            if (m.shadowY)
                look.shadowY = in.shadowY;
            if (m.shadowBlur)
                look.shadowVignette = in.shadowBlur;
            if (m.shadowLink)
                look.shadowLink = in.shadowLink;
            OUTLINEPARAM &o = look.rings;
            if (m.outlineOn)
                o.wOn = in.outline.wOn;
            if (m.outlineJoin)
                o.wJoin = in.outline.wJoin;
            if (m.outlineLink)
                o.wSetting2 = in.outline.wSetting2;
            if (m.outlineRings) {
                // The count is held between 1 and the array size, so an incoming 0 becomes 1 and
                // the loop cannot run past the end. Rings beyond the new count keep their old
                // contents.
                o.wRingCount = uint16_t(std::clamp<int>(in.outline.wRingCount, 1, OUTLINEPARAM::kMaxRings));
                for (int i = 0; i < o.wRingCount; ++i)
                    o.rings[i] = in.outline.rings[i];
            }
        }
        // ToggleClosed flips the state, so it may be called only when the wanted state differs. An
        // open curve (0) with closed 1 wanted is toggled; one already closed is left alone.
        if (r.curve && (u & FK_CURVES) && m.closed && r.Closed() != (in.closed != 0 ? 1 : 0))
            p->ToggleClosed();
        // No mask flag is consulted: a fanKind of -1, as gathered from mixed fans, is what leaves
        // the parts unchanged. Otherwise each fan takes the new kind, 2 giving PIE + 2, the arc.
        if (r.figure && r.FanKind() != -1 && in.fanKind >= 0 && in.fanKind <= 2)
            r.figure->SetKind(CLbFigParts::PIE + in.fanKind);
        if (context.host)
            p->Invalidate(context.host, 1);
        // Set for each part that Read accepts, even if no flag was raised or the values were
        // already equal.
        changed = true;
    }
    return changed;
}

const char *FigureCaption(int32_t u)
{
    // Matches the whole union, so a name appears only for a single kind bit. Rectangle with
    // rounded rectangle is 2 | 4 = 6 and gets the general caption, as does 0.
    switch (u) {
    case FK_LINE: return "直線";
    case FK_RECT:
    case FK_ROUNDRECT: return "四角形";
    case FK_POLYGON: return "正多角形";
    case FK_ELLIPSE: return "円";
    case FK_SECTOR:
    case FK_SEGMENT:
    case FK_ARC: return "扇形";
    case FK_FREEHAND: return "自由線";
    case FK_POLYLINE: return "連続直線";
    case FK_BEZIER: return "ﾍﾞｼﾞｪ曲線";
    case FK_LIBRARY: return "図形部品";
    default: return "図形の設定";
    }
}

bool FigureSheetHasFill(int32_t u)
{
    // One line in the selection is enough to drop the fill page; a union of 0 keeps it.
    return !(u & FK_LINE);
}

bool FigureSheetHasShape(int32_t u)
{
    if (u == 0)
        return true;
    // Plain rectangles and ellipses do not bring up the page by themselves: an ellipse alone (16)
    // gives false, an ellipse with a polygon (24) true. A library shape in the selection
    // suppresses the page even beside a polygon.
    const int32_t withShape = FK_ROUNDRECT | FK_POLYGON | FK_FANS | FK_FREEHAND | FK_POLYLINE | FK_BEZIER;
    return (u & withShape) && !(u & FK_LIBRARY);
}

bool FigureSheetHasArrow(int32_t u)
{
    // Lines, arcs and curves that can be open; editing defaults shows all.
    return u == 0 || (u & (FK_LINE | FK_ARC | FK_FREEHAND | FK_POLYLINE | FK_BEZIER));
}

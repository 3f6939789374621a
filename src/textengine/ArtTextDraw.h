#pragma once
// What the envelope and path text drawings share: the fill record of a
// block, the pen, brush and background a pass selects (and puts back), the
// gradient painted inside the glyphs with its turn and mirror corrections,
// and the fill-and-stroke pass over an extruded front face.
//
// Outlines are handed to the device context as paths at full precision, so
// printers and PDF files receive vector outlines.

#include "foundation/AttributeRecords.h"
#include "foundation/Geometry.h"
#include "platform/Dc.h"
#include "textengine/ArtTextParam.h"

#include <QPainterPath>
#include <QRectF>

#include <vector>

class ArtOutlineBuffer;

// The block's fill as the drawing context takes it, the gradient angle
// counted the other way round.
FILLPARAM ArtFillParam(const ARTTEXTPARAM &p);

// Saves brush, pen, background colour and mode, selects the null pen and
// brush; the destructor puts them back.
class ArtDcScope
{
public:
    explicit ArtDcScope(Dc &dc);
    ~ArtDcScope();
    ArtDcScope(const ArtDcScope &) = delete;
    ArtDcScope &operator=(const ArtDcScope &) = delete;

    // The outline pen (or none) and the fill brush of the block (none for
    // gradients, which their own pass paints).
    void SelectPenAndBrush(const ARTTEXTPARAM &p);

private:
    Dc &m_dc;
    Pen m_pen;
    Brush m_brush;
    COLORREF m_bk;
    int m_bkMode;
};

// Adjusts a gradient for the part's turn A (degrees) and mirror bits: its
// centre follows the turn about `centre` from the reference box R into the
// region box G, and its angle and offsets turn and mirror with the part.
void AdjustArtGradient(GRADPARAM &g, const CRectD &R, const CRectD &G, double A, const CPointD &centre,
                       uint16_t flip, bool preview);

// Paints the block's gradient inside the device path (the clip is put back
// afterwards); R is the reference box before the turn.
void PaintArtGradient(Dc &dc, const QPainterPath &devicePath, const ARTTEXTPARAM &p, const CRectD &R, double A,
                      const CPointD &centre, uint16_t flip, bool preview, int drawOption);

// The flattened, projected front face: one path per character of its
// contours, stroked and filled with the selected pen and brush. inkBoxes,
// when given, receives each character's device bounds (empty for none).
void FillAndStrokeOutline(Dc &dc, const ArtOutlineBuffer &outline, std::vector<QRectF> *inkBoxes = nullptr);
// The block's characters as text for devices that keep text as text (PDF
// files, printers): their glyphs, unseen, as one line in reading order across
// the device box the ink covers (inkBoxes, one per character of the text),
// so that the text searches and copies as typed whatever shape bends it.
void DrawArtUnseenText(Dc &dc, const ARTTEXTPARAM &p, double scale, const std::vector<QRectF> &inkBoxes);
// The same contours as one device path (the gradient's clip).
QPainterPath OutlineDevicePath(const Dc &dc, const ArtOutlineBuffer &outline);
// Adds a closed cubic contour (3s + 1 logical points) to a device path.
void AddBezierContour(QPainterPath &path, const QTransform &toDevice, const CPointD *pts, int count);

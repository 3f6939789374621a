/*
 * Paints the front faces of art text on a device context and lays unseen, searchable text under
 * them. A pass holds an ArtDcScope, which puts pen, brush and background back when it ends, and
 * selects the block's own through it. Solid and hatched faces go out one path per character, while
 * a gradient is painted as a rectangle clipped to all the contours at once. The boxes gathered
 * while filling pair by index with the characters of the text, and the unseen line is stretched
 * over their union. Paths are built in device coordinates, but the gradient is drawn in logical
 * ones.
 */
#include "textengine/ArtTextDraw.h"

#include "foundation/LbFDC.h"
#include "platform/DcRegion.h"
#include "textengine/Text3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

FILLPARAM ArtFillParam(const ARTTEXTPARAM &p)
{
    FILLPARAM f;
    f.nFillMode = p.FillKind();
    f.nHatch = p.get<uint16_t>(art::Hatch);
    f.crFace = p.get<uint32_t>(art::FillColor);
    f.crBack = p.get<uint32_t>(art::HatchColor);
    f.grad = p.Gradient();
    // The stored angle runs the other way from the drawing context's, so a stored 30 goes out as
    // -30 brought into the normal range.
    f.grad.dAngle = NormalizeDegrees(-f.grad.dAngle);
    return f;
}

// Selecting the null objects hands back the previous ones, which are kept for the destructor. The
// scope holds a reference, so the context must outlive it.
ArtDcScope::ArtDcScope(Dc &dc) : m_dc(dc)
{
    m_brush = dc.SelectBrush(Brush::Null());
    m_pen = dc.SelectPen(Pen::Null());
    m_bk = dc.GetBkColor();
    m_bkMode = dc.GetBkMode();
}

ArtDcScope::~ArtDcScope()
{
    m_dc.SetBkMode(m_bkMode);
    m_dc.SetBkColor(m_bk);
    m_dc.SelectPen(m_pen);
    m_dc.SelectBrush(m_brush);
}

void ArtDcScope::SelectPenAndBrush(const ARTTEXTPARAM &p)
{
    m_dc.SelectPen(p.OutlineOn() ? Pen::Create(PS_SOLID, p.get<uint16_t>(art::OutlineWidth),
                                               p.get<uint32_t>(art::OutlineColor))
                                 : Pen::Null());
    // CreateFillBrush leaves the brush alone when it fails, so no fill, a gradient or a hatch
    // style above 5 all end with the null brush.
    Brush brush = Brush::Null();
    CArtShared::CreateFillBrush(p, brush);
    m_dc.SelectBrush(brush);
    if (p.FillKind() == 1) {
        m_dc.SetBkMode(TRANSPARENT);
    } else if (p.FillKind() == 2) {
        // The brush draws the hatch lines in HatchColor; the opaque background fills the gaps
        // between them with FillColor.
        m_dc.SetBkColor(p.get<uint32_t>(art::FillColor));
        m_dc.SetBkMode(OPAQUE);
    }
}

void AdjustArtGradient(GRADPARAM &g, const CRectD &R, const CRectD &G, double A, const CPointD &centre,
                       uint16_t flip, bool preview)
{
    // The offset is a percentage of the box. It becomes a point in R, turns with the part and is
    // expressed again as a percentage of G, held to 0..100. A box without width or height is left
    // out because it would divide by zero.
    if (!preview && A != 0 && g.nShape != 0 && G.Width() != 0 && G.Height() != 0) {
        CPointD pt{R.left + R.Width() * g.ptOffset.x / 100, R.top + R.Height() * g.ptOffset.y / 100};
        RotatePoint(A * std::numbers::pi / 180, centre.x, centre.y, pt);
        g.ptOffset.x = std::clamp((pt.x - G.left) / G.Width() * 100, 0.0, 100.0);
        g.ptOffset.y = std::clamp((pt.y - G.top) / G.Height() * 100, 0.0, 100.0);
    }
    // Apart from whole turns this adds A: an angle of 10 with a turn of 30 gives 40.
    if (A != 0)
        g.dAngle = -NormalizeDegrees(-A - g.dAngle);
    // Bit 0 mirrors left to right, bit 1 top to bottom. Mirroring comes after the turn; swapping
    // the two would give another angle.
    const bool h = flip & 1, v = flip & 2;
    if (g.nShape == 0 || g.nShape == 3) {
        // An angle of 30 becomes 150 here, and 210 when the vertical mirror follows, which is the
        // half turn that two mirrors make.
        if (h)
            g.dAngle = NormalizeDegrees(180 - g.dAngle);
        if (v)
            g.dAngle = NormalizeDegrees(360 - g.dAngle);
    }
    if (g.nShape >= 1 && g.nShape <= 3) {
        if (h)
            g.ptOffset.x = 100 - g.ptOffset.x;
        if (v)
            g.ptOffset.y = 100 - g.ptOffset.y;
    }
}

void PaintArtGradient(Dc &dc, const QPainterPath &devicePath, const ARTTEXTPARAM &p, const CRectD &R, double A,
                      const CPointD &centre, uint16_t flip, bool preview, int drawOption)
{
    if (devicePath.isEmpty())
        return;
    // The box has to go back to logical units for DrawRect, which a transform without an inverse
    // cannot do, so nothing is painted then.
    bool invertible = false;
    const QTransform toLogical = dc.LogicalToDevice().inverted(&invertible);
    if (!invertible)
        return;
    const Region region = Region::FromPath(devicePath);
    if (region.IsEmpty())
        return;
    const QRectF b = toLogical.mapRect(devicePath.boundingRect());
    const CRectD G{b.left(), b.top(), b.right(), b.bottom()};
    FILLPARAM fill = ArtFillParam(p);
    if (dc.IsPrinting())
        fill.grad.nBitmapSize = 512;
    AdjustArtGradient(fill.grad, R, G, A, centre, flip, preview);
    const int saved = dc.SaveDC();
    // The glyph region is intersected with the clip already set, so painting stays inside both.
    // SaveDC must come before it, since RestoreDC is what removes the glyph clip again.
    dc.ExtSelectClipRgn(&region, RGN_AND);
    CLbFDC fdc(&dc);
    SetFdcDrawParams(nullptr, &fill, nullptr, &fdc, nullptr, 0);
    fdc.m_bXorClip = drawOption;
    fdc.DrawRect(G.left, G.top, G.right, G.bottom, 0, G.CenterPoint().x, G.CenterPoint().y);
    dc.RestoreDC(saved);
}

namespace {

void AddPolygon(QPainterPath &path, const QTransform &toDevice, const CPointD *pts, int n)
{
    // A contour of fewer than two points adds nothing, but callers still step past its points.
    if (n < 2)
        return;
    path.moveTo(toDevice.map(QPointF(pts[0].x, pts[0].y)));
    for (int i = 1; i < n; ++i)
        path.lineTo(toDevice.map(QPointF(pts[i].x, pts[i].y)));
    path.closeSubpath();
}

} // namespace

void FillAndStrokeOutline(Dc &dc, const ArtOutlineBuffer &o, std::vector<QRectF> *inkBoxes)
{
    const QTransform toDevice = dc.LogicalToDevice();
    // Both indexes run on across characters, as contours and points lie end to end. With counts 4,
    // 3, 5 and perChar 2, 1, the first character uses points 0 to 6 and the second starts at 7.
    int contour = 0, at = 0;
    for (int c = 0; c < o.chars; ++c) {
        QPainterPath path;
        for (int k = 0; k < o.perChar[c] && contour < o.contours; ++k, ++contour) {
            AddPolygon(path, toDevice, o.points.data() + at, o.counts[contour]);
            at += o.counts[contour];
        }
        // A box is added even for a character without contours; otherwise later boxes would pair
        // with the wrong characters in DrawArtUnseenText.
        if (inkBoxes)
            inkBoxes->push_back(path.boundingRect());
        if (!path.isEmpty())
            dc.DrawDeviceTextPath(path, true, true);
    }
}

void DrawArtUnseenText(Dc &dc, const ARTTEXTPARAM &p, double scale, const std::vector<QRectF> &inkBoxes)
{
    if (!dc.DrawsGlyphs())
        return;
    Font full, half;
    const bool haveFull = CArtShared::CreateArtFont(scale, full, true, 0, p);
    const bool haveHalf = CArtShared::CreateArtFont(scale, half, false, 0, p);
    const std::string_view text = p.TextBytes();
    // Each character's glyph with its advance along a line (font units); a
    // character without ink (a blank) only moves the pen.
    struct Placed {
        QtGlyph glyph;
        bool inked = false;
        double advance = 0;
    };
    std::vector<Placed> line;
    QRectF covered;
    size_t at = 0;
    for (size_t i = 0; i < inkBoxes.size() && at < text.size(); ++i) {
        int len = 0;
        const uint32_t code = ArtCharCode(text, at, len);
        // The position moves on before any skip below, so box i stays with character i even when a
        // glyph is left out.
        at += size_t(len);
        const bool fullWidth = IsFullWidthArtChar(code);
        const Font &font = fullWidth ? full : half;
        GLYPHMETRICS gm;
        if (!(fullWidth ? haveFull : haveHalf) || !font.GetGlyphMetrics(code, gm))
            continue;
        Placed placed;
        placed.advance = std::max<double>(0, gm.gmCellIncX);
        placed.inked = !inkBoxes[i].isEmpty() && gm.gmBlackBoxX != 0 && gm.gmBlackBoxY != 0 &&
                       font.qtGlyph(code, placed.glyph);
        if (placed.inked)
            covered |= inkBoxes[i];
        line.push_back(std::move(placed));
    }
    double length = 0;
    for (const Placed &g : line)
        length += g.advance;
    // Also covers the case that neither font could be made: the line is then empty, and the
    // metrics and the division by length below are not reached.
    if (covered.isEmpty() || length <= 0)
        return;
    // The characters go as one line of text in their reading order across
    // the box the whole text's ink covers, whatever path or envelope bends
    // the ink: a search or a copy of the page finds the word as typed,
    // which glyphs each placed by its own bent box did not give (read in
    // the order of their places, round a curve).
    // The line's ascent and descent centred on the box.
    const TEXTMETRIC tm = (haveFull ? full : half).GetTextMetrics();
    // One factor serves both directions: a box 300 wide over advances totalling 150 gives 2. With
    // ascent 80 and descent 20 the baseline then lies 60 below the centre, so the line reaches 100
    // above and 100 below it.
    const double k = covered.width() / length;
    const double baseline = covered.center().y() + k * (tm.tmAscent - tm.tmDescent) / 2.0;
    std::vector<QtGlyph> glyphs;
    double pen = covered.left();
    for (Placed &g : line) {
        if (g.inked) {
            // The glyph's own placement applies first, then this scaling and move. The negative
            // vertical factor turns upward font units into downward device ones.
            g.glyph.place *= QTransform(k, 0, 0, -k, pen, baseline);
            glyphs.push_back(std::move(g.glyph));
        }
        pen += g.advance * k;
    }
    dc.DrawUnseenGlyphs(std::move(glyphs));
}

QPainterPath OutlineDevicePath(const Dc &dc, const ArtOutlineBuffer &o)
{
    const QTransform toDevice = dc.LogicalToDevice();
    QPainterPath path;
    int at = 0;
    for (int k = 0; k < o.contours; ++k) {
        AddPolygon(path, toDevice, o.points.data() + at, o.counts[k]);
        at += o.counts[k];
    }
    // Overlapping contours and counters must come out as the context's polygon mode has them, so
    // the path takes over that mode.
    path.setFillRule(dc.GetPolyFillMode() == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    return path;
}

void AddBezierContour(QPainterPath &path, const QTransform &toDevice, const CPointD *pts, int count)
{
    if (count < 4)
        return;
    auto m = [&](const CPointD &p) { return toDevice.map(QPointF(p.x, p.y)); };
    path.moveTo(m(pts[0]));
    // Each step takes two control points and an end point: 7 points make two curves, and an eighth
    // would be ignored.
    for (int i = 1; i + 2 < count; i += 3)
        path.cubicTo(m(pts[i]), m(pts[i + 1]), m(pts[i + 2]));
    path.closeSubpath();
}

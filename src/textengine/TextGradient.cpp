// Gradient fills of text: one gradient over the box of the whole text, seen
// through the glyphs, so that the colours flow from character to character.
#include "foundation/LbFDC.h"
#include "textengine/TextRender.h"
#include "textengine/TextWalker.h"

#include <algorithm>
#include <numbers>

// Joins the characters' outlines into one path in device coordinates. A negative onlyByte takes
// the whole text, otherwise just the character at that byte. A styles table passed in is indexed
// by the buffer's style numbers, so it needs an entry for each number in use.
QPainterPath CTextRenderer::CollectGlyphs(Dc &dc, const TEXTSTYLE *styles, const TEXTFRAMEGEOM &geom,
                                          bool shadowOffsets, int onlyByte)
{
    QPainterPath all;
    // With winding fill, overlapping glyphs of the same direction stay solid; the odd-even rule
    // would leave holes where they cross.
    all.setFillRule(Qt::WindingFill);
    const TEXTBUFF *bp = m_engine.Buff();
    if (!bp)
        return all;
    const TEXTBUFF &b = *bp;
    if (!styles)
        styles = b.styles.data();
    const bool horizontal = !m_engine.IsVertical();
    const int alignBase = m_engine.m_layout.AlignBase();
    int curStyle = -1;
    bool curJp = false;
    const Font *font = nullptr;
    TEXTMETRIC tm;
    double size = 0;
    for (int line = 0; line < b.nLines; ++line) {
        const TEXTLINE &l = b.lines[size_t(line)];
        const std::pair<double, double> start = LineStart(line);
        const double x0 = start.first, y0 = start.second;
        Walker(b).Line(line, [&](const CharPlace &c) {
            if (onlyByte >= 0 && c.byte != onlyByte)
                return true;
            const TEXTSTYLE &s = styles[c.style];
            // Font, metrics and height are fetched again only when the style or the script
            // changes, since Japanese and Latin characters of one style have different fonts.
            if (c.style != curStyle || c.japanese != curJp || !font) {
                curStyle = c.style;
                curJp = c.japanese;
                font = &StyleFont(s, c.japanese, geom.angle);
                tm = font->GetTextMetrics();
                size = m_engine.GetStyleCharHeight(s);
            }
            double x = x0, y = y0;
            // Offsets are percentages of the character height and are added before the rotation
            // below, so the shadow turns with the text.
            if (shadowOffsets && (s.get<uint16_t>(ts::Shadow) || m_shadowGrad.On())) {
                x += s.get<int16_t>(ts::ShadHorzOffset) * size / 100.0;
                y += s.get<int16_t>(ts::ShadVertOffset) * size / 100.0;
            }
            (horizontal ? x : y) += b.position[size_t(c.byte)];
            PlaceInLine(true, horizontal, alignBase, l.thickness, size, y, x, tm);
            CPointD p(x, y);
            // Only the character's origin is turned here; the angle has already gone into the
            // font.
            if (geom.angle != 0)
                RotatePoint(geom.angle, geom.halfWidth, geom.halfHeight, p);
            all.addPath(GlyphDevicePath(dc, *font, c.code, s, p.x, p.y, geom));
            return true;
        });
    }
    return all;
}

// The box surrounds the glyph outlines, not the frame, and is mapped back from device to logical
// coordinates. It is empty when there are no outlines or the transform cannot be inverted.
CRectD CTextRenderer::GetGradientBoundsOfText(Dc &dc, const TEXTSTYLE *styles, const TEXTFRAMEGEOM &geom,
                                              bool shadow)
{
    const QPainterPath all = CollectGlyphs(dc, styles, geom, shadow);
    if (all.isEmpty())
        return {};
    const QRectF device = all.boundingRect();
    bool invertible = false;
    const QTransform toLogical = dc.LogicalToDevice().inverted(&invertible);
    if (!invertible)
        return {};
    const QRectF r = toLogical.mapRect(device);
    return {r.left(), r.top(), r.right(), r.bottom()};
}

FILLPARAM CTextRenderer::MakeGradientFill(const TEXTGRAD &g, double angle, const CPointD &start)
{
    FILLPARAM f;
    f.nFillMode = 3;
    f.nHatch = 0;
    f.crFace = 0;
    f.crBack = RGB(255, 255, 255);
    f.grad.nShape = g.Shape();
    f.grad.nBitmapSize = 512;
    // The fill counts its angle the other way round: 30 becomes -30.
    f.grad.dAngle = -angle;
    f.grad.ptOffset = start;
    f.grad.nColorCount = g.ColorCount();
    // Copies every stop, including those beyond ColorCount.
    for (int i = 0; i < kGradMaxStops; ++i) {
        f.grad.nPositions[i] = g.ColorPos(i);
        f.grad.crColors[i] = g.Color(i);
    }
    f.grad.wFlags = g.ExParam(0);
    f.grad.wParam1 = g.ExParam(1);
    f.grad.wParam2 = g.ExParam(2);
    f.grad.wReserved1 = g.ExParam(3);
    f.grad.wReserved2 = g.ExParam(4);
    return f;
}

void CTextRenderer::PaintGradientBox(Dc &dc, const TEXTGRAD &grad, const CRectD &box, const TEXTFRAMEGEOM &geom)
{
    const double bw = box.right - box.left, bh = box.bottom - box.top;
    // Written this way round, the test also turns away NaN; both sizes are divisors further down.
    if (!(bw > 0) || !(bh > 0))
        return;
    double angle = grad.Angle();
    CPointD start(grad.StartX(), grad.StartY());
    const double partDegrees = geom.angle * 180.0 / std::numbers::pi;
    if (partDegrees != 0) {
        // Shape 0 keeps its start point as it is and has only its angle adjusted.
        if (grad.Shape() != 0) {
            // The start point stays on the same place of the text.
            const auto [w, h] = TextBlockSize();
            const CPointD c = box.CenterPoint();
            // The start point is a percentage of the unrotated text block, centred on the box.
            // With the centre at 300, w = 200 and start.x = 25, p.x is 300 - 100 + 50 = 250 before
            // the rotation.
            CPointD p(c.x - w / 2 + start.x * w / 100.0, c.y - h / 2 + start.y * h / 100.0);
            RotatePoint(geom.angle, c.x, c.y, p);
            // The turned point becomes a percentage of the box being painted: p.x = 240 with
            // box.left = 180 and bw = 240 gives 25. Clamping keeps a point that falls outside on
            // the edge.
            start = {std::clamp((p.x - box.left) / bw * 100.0, 0.0, 100.0),
                     std::clamp((p.y - box.top) / bh * 100.0, 0.0, 100.0)};
        }
        // The rectangle is drawn unrotated, so the part's rotation has to go into the gradient's
        // angle: 30 on a part turned by 90 gives -60 before normalising.
        angle = NormalizeDegrees(angle - partDegrees);
    }
    FILLPARAM fill = MakeGradientFill(grad, angle, start);
    // The two flip bits replace bits 0x300 of the flags and cross over: flip 1 sets 0x200, flip 2
    // sets 0x100. The other bits from ExParam(0) stay.
    fill.grad.wFlags = uint16_t((fill.grad.wFlags & ~0x300u) | ((geom.flip & 1) ? 0x200u : 0u) |
                                ((geom.flip & 2) ? 0x100u : 0u));
    CLbFDC fdc(&dc);
    SetFdcDrawParams(nullptr, &fill, nullptr, &fdc, nullptr, 0);
    const CPointD c = box.CenterPoint();
    fdc.DrawRect(box.left, box.top, box.right, box.bottom, 0, c.x, c.y);
}

void CTextRenderer::PaintGradientInClip(Dc &dc, const TEXTGRAD &grad, const QPainterPath &clip, const CRectD &box,
                                        const TEXTFRAMEGEOM &geom)
{
    // The clip is device-based and the box logical. RGN_AND keeps a clip already set in force, and
    // without the restore later drawing would stay confined to these glyphs.
    const int saved = dc.SaveDC();
    const Region glyphs = Region::FromPath(clip);
    dc.ExtSelectClipRgn(&glyphs, RGN_AND);
    PaintGradientBox(dc, grad, box, geom);
    dc.RestoreDC(saved);
}

// Paints the whole text through one clip. A text without a visible character returns true, as
// there is nothing to paint; false means that characters exist but no gradient was drawn, for want
// of outlines or of an invertible transform.
bool CTextRenderer::FillTextGradient(Dc &dc, bool shadow, const TEXTSTYLE *styles, const TEXTFRAMEGEOM &geom)
{
    int first = 0;
    bool jp = false;
    if (!FindFirstVisibleStyle(first, jp))
        return true;
    const QPainterPath all = CollectGlyphs(dc, styles, geom, shadow);
    if (all.isEmpty())
        return false;
    bool invertible = false;
    const QTransform toLogical = dc.LogicalToDevice().inverted(&invertible);
    if (!invertible)
        return false;
    const QRectF r = toLogical.mapRect(all.boundingRect());
    // A shadow without a gradation of its own takes the characters' gradation.
    const TEXTGRAD &grad = shadow && m_shadowGrad.On() ? m_shadowGrad : m_fillGrad;
    PaintGradientInClip(dc, grad, all, {r.left(), r.top(), r.right(), r.bottom()}, geom);
    return true;
}

// Paints one character, but over the box of the whole text: with the glyph's own box the colours
// would start afresh at each character. A character without an outline, such as a space, paints
// nothing.
void CTextRenderer::FillCharGradient(Dc &dc, const Font &font, uint32_t code, const TEXTSTYLE &style, double x,
                                     double y, const TEXTFRAMEGEOM &geom, const CRectD &textBox)
{
    const QPainterPath glyph = GlyphDevicePath(dc, font, code, style, x, y, geom);
    if (!glyph.isEmpty())
        PaintGradientInClip(dc, m_fillGrad, glyph, textBox, geom);
}

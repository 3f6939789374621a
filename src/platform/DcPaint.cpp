/*
 * Turns a device-context op into painter calls and supplies the geometry and bit arithmetic that
 * the backends build raster operations from. Paint picks the drawing by op kind and gets its
 * colours, pens and brushes from the helpers above it; it never looks at the op's binary raster
 * operation and never sets the clip, so a caller applies the clip first and combines the result
 * itself. Bounds and Intersect size the layers for that combining, and the truth-table functions
 * evaluate it bit by bit. Nothing is kept between calls except what stays set on the caller's
 * painter.
 */
#include "platform/DcPaint.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace dcpaint {

// COLORREF holds red in its lowest byte while QRgb holds blue there, so the channels are passed
// one by one.
QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QPen MakePen(const DcOp &op, bool solid)
{
    if (op.pen.IsNull())
        return QPen(Qt::NoPen);
    QColor color = ToQColor(op.pen.color);
    int kind = op.pen.Kind();
    // A geometric pen narrower than 1.5 keeps its true width only when the op is smooth: 0.8 stays
    // 0.8 with smoothing and becomes the hairline below without it.
    if (op.pen.IsGeometric() && (op.penWidth >= 1.5 || (op.smooth && op.penWidth > 0))) {
        int cap = op.pen.style & PS_ENDCAP_MASK, join = op.pen.style & PS_JOIN_MASK;
        QPen pen(color, op.penWidth, Qt::SolidLine,
                 cap == PS_ENDCAP_FLAT     ? Qt::FlatCap
                 : cap == PS_ENDCAP_SQUARE ? Qt::SquareCap
                                           : Qt::RoundCap,
                 join == PS_JOIN_MITER   ? Qt::MiterJoin
                 : join == PS_JOIN_BEVEL ? Qt::BevelJoin
                                         : Qt::RoundJoin);
        // Our limit is the miter length over the line width; the painter's is
        // counted from the middle of the line.
        pen.setMiterLimit(std::max(op.miterLimit / 2, 0.5));
        // The painter counts dash lengths in pen widths, so these patterns grow with the line:
        // PS_DASH at width 4 is 12 units on and 4 off, before caps are added.
        if (!solid) {
            switch (kind) {
            case PS_DASH:
                pen.setDashPattern({3, 1});
                break;
            case PS_DOT:
                pen.setDashPattern({1, 1});
                break;
            case PS_DASHDOT:
                pen.setDashPattern({3, 1, 1, 1});
                break;
            case PS_DASHDOTDOT:
                pen.setDashPattern({3, 1, 1, 1, 1, 1});
                break;
            default:
                break;
            }
        }
        return pen;
    }
    // Width 0 and cosmetic give a one-pixel line whatever transform the painter carries.
    QPen pen(color, 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    if (!solid) {
        QList<qreal> dashes;
        switch (kind) {
        case PS_DASH:
            dashes = {18, 6};
            break;
        case PS_DOT:
            dashes = {3, 3};
            break;
        case PS_DASHDOT:
            dashes = {9, 6, 3, 6};
            break;
        case PS_DASHDOTDOT:
            dashes = {9, 3, 3, 3, 3, 3};
            break;
        default:
            break;
        }
        // An empty list means a solid line, including a style without a pattern here. On a
        // hairline the lengths count in pixels, so dashUnit scales them: with a dashUnit of 2,
        // PS_DOT becomes 6 on and 6 off.
        if (!dashes.isEmpty()) {
            for (qreal &d : dashes)
                d *= op.dashUnit;
            pen.setDashPattern(dashes);
        }
    }
    return pen;
}

namespace {

// One 8 by 8 cell that repeats without a seam: the diagonal x == y leaves at (7, 7) and enters the
// next cell at its (0, 0). An unlisted hatch value gets the horizontal line of row 0.
QImage HatchImage(int hatch, QRgb ink, QRgb back)
{
    QImage img(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (hatch) {
            case HS_VERTICAL:
                on = x == 0;
                break;
            case HS_FDIAGONAL:
                on = x == y;
                break;
            case HS_BDIAGONAL:
                on = x + y == 7;
                break;
            case HS_CROSS:
                on = x == 0 || y == 0;
                break;
            case HS_DIAGCROSS:
                on = x == y || x + y == 7;
                break;
            default:
                on = y == 0;
                break;
            }
            img.setPixel(x, y, on ? ink : back);
        }
    }
    return img;
}

} // namespace

QBrush MakeBrush(const DcOp &op)
{
    const Brush &b = op.brush;
    QBrush brush;
    switch (b.style) {
    case BS_NULL:
        return QBrush(Qt::NoBrush);
    case BS_HATCHED: {
        // Zero is fully transparent, so outside OPAQUE mode the destination shows between the
        // hatch lines, and a raster operation's layer stays uncovered there.
        QRgb back = op.bkMode == OPAQUE ? ToQColor(op.bkColor).rgba() : 0;
        brush = QBrush(HatchImage(b.hatch, ToQColor(b.color).rgba(), back));
        break;
    }
    case BS_PATTERN: {
        if (b.pattern.isNull())
            return QBrush(ToQColor(op.bkColor));
        QImage pat = b.pattern;
        // A one-bit pattern takes its colours from the op, not from its own table: 0 bits become
        // the text colour and 1 bits the background colour. Only the local copy is recoloured.
        if (pat.depth() == 1) {
            pat = pat.convertToFormat(QImage::Format_Mono);
            pat.setColor(0, ToQColor(op.textColor).rgba());
            pat.setColor(1, ToQColor(op.bkColor).rgba());
        }
        brush = QBrush(pat.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        break;
    }
    default:
        return QBrush(ToQColor(b.color));
    }
    // Anchors the cell at the brush origin, not at the shape, so neighbouring shapes continue one
    // pattern: an origin x of 3 puts vertical hatch lines at 3, 11, 19.
    brush.setTransform(QTransform::fromTranslate(op.brushOrg.x, op.brushOrg.y));
    return brush;
}

// The path is read in the painter's current transform, so a painter on a layer must be translated
// before this call. It replaces the former clip.
void ApplyClip(QPainter &p, const DcOp &op)
{
    if (op.clipped)
        p.setClipPath(op.clip);
    else
        p.setClipping(false);
}

namespace {

// A polyline whose points all coincide.
bool IsDot(const DcOp &op)
{
    if (op.kind != DcOp::Polyline || op.points.size() < 2)
        return false;
    for (const IntPoint &pt : op.points)
        if (!(pt == op.points[0]))
            return false;
    return true;
}

// The op's pen for this painter. The painter's own stroker counts the miter
// limit from the middle of the line (MakePen halves ours for it), but PDF
// and SVG files keep the limit as the ratio of the miter's length
// to the line's width, which is ours: a halved one would cut the tips of
// mitred outlines flat in print that are sharp on the screen.
QPen PenFor(const QPainter &p, const DcOp &op, bool solid = false)
{
    QPen pen = MakePen(op, solid);
    const QPaintEngine *engine = p.paintEngine();
    const bool keepsPen = engine && (engine->type() == QPaintEngine::Pdf || engine->type() == QPaintEngine::SVG);
    // With a miterLimit of 10, MakePen sets 5 and this puts 10 back. The floor is 1 because a
    // miter is never shorter than the line is wide.
    if (keepsPen && pen.style() != Qt::NoPen && !pen.isCosmetic() && pen.joinStyle() == Qt::MiterJoin)
        pen.setMiterLimit(std::max(op.miterLimit, 1.0));
    return pen;
}

} // namespace

void Paint(QPainter &p, const DcOp &op)
{
    // Set for each op, because a painter kept from op to op still has the previous op's hint.
    p.setRenderHint(QPainter::Antialiasing, op.smooth);
    switch (op.kind) {
    case DcOp::Blit: {
        if (!op.image.isNull()) {
            p.save();
            // Combined with the existing transform, not replacing it, so a layer's translation
            // still holds. The image is then drawn onto its own source rectangle and the transform
            // alone places it.
            p.setTransform(op.imageToDevice, true);
            p.setRenderHint(QPainter::SmoothPixmapTransform, op.stretchMode == HALFTONE);
            QRectF src(op.srcRect.left, op.srcRect.top, op.srcRect.Width(), op.srcRect.Height());
            p.drawImage(src, op.image, src);
            p.restore();
        } else {
            QRect r(op.rect.left, op.rect.top, op.rect.Width(), op.rect.Height());
            // Without an image, only the operation's table byte matters: 0x00 is black and 0xFF
            // white whatever the operands, and the rest show the brush.
            uint32_t t = (op.rop3 >> 16) & 0xFF;
            if (t == 0x00)
                p.fillRect(r, Qt::black);
            else if (t == 0xFF)
                p.fillRect(r, Qt::white);
            else
                p.fillRect(r, MakeBrush(op));
        }
        break;
    }
    case DcOp::SetPixel:
        p.fillRect(QRect(op.rect.left, op.rect.top, 1, 1), ToQColor(op.pen.color));
        break;
    case DcOp::InvertRgn:
        // White has every colour bit set, so a caller that combines it by XOR inverts the
        // destination.
        p.fillPath(op.fillArea, Qt::white);
        break;
    default:
        if (op.fill)
            p.fillPath(op.fillArea, MakeBrush(op));
        if (op.stroke && IsDot(op)) {
            // A line of no length from a wide pen is its cap alone: a round
            // or square dot, the way dotted wide lines are drawn. The painter
            // drops such a line.
            QPen pen = PenFor(p, op);
            // Hairlines and flat caps leave no dot. A round cap at width 6 gives a circle of
            // radius 3.
            if (pen.widthF() > 1 && pen.capStyle() != Qt::FlatCap) {
                const double r = pen.widthF() / 2;
                const QPointF c(op.points[0].x, op.points[0].y);
                QPainterPath dot;
                if (pen.capStyle() == Qt::RoundCap)
                    dot.addEllipse(c, r, r);
                else
                    dot.addRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
                p.fillPath(dot, pen.color());
            }
        } else if (op.stroke && !op.strokeLine.isEmpty()) {
            int kind = op.pen.Kind();
            bool dashed = kind >= PS_DASH && kind <= PS_DASHDOTDOT;
            // In OPAQUE mode the gaps of a thin dashed line show the background colour: a solid
            // line goes down first and the dashes over it. The reverse order would hide the
            // dashes.
            if (dashed && op.bkMode == OPAQUE && !(op.pen.IsGeometric() && op.penWidth >= 1.5)) {
                QPen gaps = PenFor(p, op, true);
                gaps.setColor(ToQColor(op.bkColor));
                p.strokePath(op.strokeLine, gaps);
            }
            p.strokePath(op.strokeLine, PenFor(p, op));
        }
        break;
    }
}

// Disjoint rectangles give the all-zero rectangle, not one with its right edge before its left, so
// callers need only test for empty.
IntRect Intersect(const IntRect &a, const IntRect &b)
{
    IntRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    if (r.IsRectEmpty())
        return {};
    return r;
}

IntRect Bounds(const DcOp &op)
{
    switch (op.kind) {
    case DcOp::Blit:
    case DcOp::SetPixel:
        return op.rect;
    default:
        break;
    }
    QRectF b;
    if (op.fill || op.kind == DcOp::InvertRgn)
        b = op.fillArea.controlPointRect();
    if (op.stroke) {
        double grow = std::max(op.penWidth, 1.0) * std::max(1.0, op.miterLimit / 2) / 2 + 2;
        QRectF s = op.strokeLine.controlPointRect().adjusted(-grow, -grow, grow, grow);
        b = b.isNull() ? s : b.united(s);
    }
    if (b.isNull() && b.isEmpty())
        return {};
    // Converting an out-of-range double to int is undefined; a limit of 1e9 also leaves room for
    // the margins added below.
    auto clampInt = [](double v) { return int(std::clamp(v, -1.0e9, 1.0e9)); };
    // Rounded outwards with a margin, right and bottom exclusive: 2.3 to 5.1 becomes 1 to 8.
    // Layers are cut to this rectangle, so narrowing it can lose edge pixels.
    return {clampInt(std::floor(b.left())) - 1, clampInt(std::floor(b.top())) - 1, clampInt(std::ceil(b.right())) + 2,
            clampInt(std::ceil(b.bottom())) + 2};
}

// The byte is a truth table indexed by pattern (4), source (2) and destination (1). Shifting by 2
// pairs the entries that differ only in the source; any difference means it matters. 0xF0 gives 0,
// 0xCC gives 0x33.
bool UsesSource(uint32_t rop3)
{
    uint32_t t = (rop3 >> 16) & 0xFF;
    return ((t >> 2) ^ t) & 0x33;
}

// The same test with pairs four entries apart: 0xCC gives 0, 0xF0 gives 0x0F.
bool UsesPattern(uint32_t rop3)
{
    uint32_t t = (rop3 >> 16) & 0xFF;
    return ((t >> 4) ^ t) & 0x0F;
}

// rop2 - 1 is a four-entry truth table indexed by pen (2) and destination (1). R2_XORPEN is 7, so
// the table is 6: entries 1 and 2, where exactly one of the two bits is set.
uint32_t Rop2(int rop2, uint32_t pen, uint32_t dst)
{
    uint32_t table = uint32_t(rop2 - 1) & 15;
    uint32_t r = 0;
    for (int i = 0; i < 4; ++i) {
        if (table & (1u << i))
            r |= ((i & 2) ? pen : ~pen) & ((i & 1) ? dst : ~dst);
    }
    // The complements also set the top byte, which must not reach the colour.
    return r & 0xFFFFFF;
}

// Each set entry adds the bits where all three operands match its index. For 0x5A these are
// entries 1, 3, 4 and 6, which is pattern XOR destination; an operand that the table ignores may
// be passed as 0.
uint32_t Rop3(uint32_t rop3, uint32_t pat, uint32_t src, uint32_t dst)
{
    uint32_t table = (rop3 >> 16) & 0xFF;
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (table & (1u << i))
            r |= ((i & 4) ? pat : ~pat) & ((i & 2) ? src : ~src) & ((i & 1) ? dst : ~dst);
    }
    return r & 0xFFFFFF;
}

} // namespace dcpaint

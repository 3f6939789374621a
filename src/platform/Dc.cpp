/*
 * Turns GDI-style drawing calls in logical coordinates into DcOp records in device units, and also
 * decodes packed bitmaps and hashes lists of such records. The attributes in m_s and the matrix
 * m_xform derived from them feed MakeOp, which copies them into a record; the drawing method adds
 * the geometry, and Emit or Out passes the record to Render or to the list in m_capture. While a
 * path is open, figures gather in m_path instead, and BeginPath, EndPath and a call that uses the
 * path must follow in that order.
 */
#include "platform/Dc.h"

#include "platform/Codepage.h"

#include "platform/DcPaint.h"

#include <QPainterPathStroker>
#include <QPolygonF>

#include "platform/MulDiv.h"
#include <algorithm>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <type_traits>

namespace {

// Keeps a double within what device integers can hold.
double ClampDevice(double v)
{
    // NaN is the one value not equal to itself. It has to be caught first, since std::clamp would
    // not stop it and a cast of NaN to int is undefined.
    if (!(v == v))
        return 0;
    // The limit fits in an int, and so does the difference of two limited values (2,000,000,000
    // against 2,147,483,647), so the width of a saturated rectangle cannot overflow.
    return std::clamp(v, -1.0e9, 1.0e9);
}

// The device rectangle that covers r (a picture far outside the device
// saturates instead of overflowing).
IntRect DeviceBounds(const QRectF &r)
{
    // Left and top round down, right and bottom round up, so partly covered pixels count as
    // inside: 1.2 to 3.1 becomes 1 to 4.
    return {int(std::floor(ClampDevice(r.left()))), int(std::floor(ClampDevice(r.top()))),
            int(std::ceil(ClampDevice(r.right()))), int(std::ceil(ClampDevice(r.bottom())))};
}

// True while the mapping just scales, mirrors and shifts, so that two opposite corners are enough
// to describe a mapped rectangle. The comparison is exact: the slightest rotation, and also a
// quarter turn, sends the callers down their general route.
bool AxisAligned(const QTransform &t)
{
    return t.m12() == 0 && t.m21() == 0;
}

// Little-endian read, byte by byte, so p needs no alignment. The cast before the shift by 24 keeps
// a high byte from being shifted into the sign of an int. The caller must have checked that four
// bytes are there.
uint32_t Read32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Read16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

// Rounds halves upward rather than away from zero: 2.5 gives 3 and -2.5 gives -2. Shapes therefore
// round the same way on both sides of the device origin, and neighbours that share a logical edge
// share the device edge.
int DcRound(double v)
{
    return int(std::floor(ClampDevice(v) + 0.5));
}

// Styles beyond PS_INSIDEFRAME and PS_INSIDEFRAME itself become solid. The caller's cap and join
// bits are masked off here; Geometric is the way to keep them.
Pen Pen::Create(int style, int width, COLORREF color)
{
    int kind = style & PS_STYLE_MASK;
    if (kind > PS_INSIDEFRAME)
        kind = PS_SOLID;
    if (kind == PS_INSIDEFRAME)
        kind = PS_SOLID;
    // Thin pens, including zero and negative widths, are stored with width 0 and without
    // PS_GEOMETRIC. DevicePenWidth answers 0 for them, so they do not grow with the mapping, and
    // they keep their dash style.
    if (width <= 1)
        return Pen{kind, 0, color};
    // Wide pens draw solid: dashes of wide lines are stepped by the caller.
    return Pen{PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND | (kind == PS_NULL ? PS_NULL : PS_SOLID), width, color};
}

// Keeps the dash, cap and join bits of style and forces the geometric flag on, so the width counts
// in logical units; a negative width becomes 0.
Pen Pen::Geometric(int style, int width, COLORREF color)
{
    return Pen{(style & ~PS_GEOMETRIC) | PS_GEOMETRIC, std::max(width, 0), color};
}

Dc::Dc() = default;
Dc::~Dc() = default;

// --- Device -------------------------------------------------------------

int Dc::GetDeviceCaps(int index) const
{
    IntSize sz = DeviceSize();
    IntPoint off = PhysicalOffset();
    // A resolution below 1 is raised to 1 because the size calculations below divide by it.
    int dx = std::max(DpiX(), 1), dy = std::max(DpiY(), 1);
    switch (index) {
    case TECHNOLOGY:
        return m_printing ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE:
        // Millimetres from pixels: 960 pixels at 96 dots per inch are 10 inches, which gives 254.
        return DcRound(sz.cx * 25.4 / dx);
    case VERTSIZE:
        return DcRound(sz.cy * 25.4 / dy);
    case HORZRES:
        return sz.cx;
    case VERTRES:
        return sz.cy;
    case BITSPIXEL:
        return BitsPerPixel();
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT | RC_STRETCHDIB | RC_DIBTODEV;
    case LOGPIXELSX:
        return dx;
    case LOGPIXELSY:
        return dy;
    case PHYSICALWIDTH:
        // The unprintable margin is counted twice, once for each side, so the sheet is taken to
        // have equal margins left and right, and likewise top and bottom below.
        return sz.cx + 2 * off.x;
    case PHYSICALHEIGHT:
        return sz.cy + 2 * off.y;
    case PHYSICALOFFSETX:
        return off.x;
    case PHYSICALOFFSETY:
        return off.y;
    default:
        return 0;
    }
}

// --- State stack ----------------------------------------------------------

int Dc::SaveDC()
{
    // The level returned is the new depth of the stack, so the first save answers 1. The path, the
    // capture list and the system clip are not part of m_s and are not saved.
    m_stack.push_back(m_s);
    return int(m_stack.size());
}

bool Dc::RestoreDC(int level)
{
    int size = int(m_stack.size());
    // A negative level counts back from the latest save: with 3 saved states, -1 gives 3 and -3
    // gives 1. A positive one names the level SaveDC returned. Level 0 and levels outside the
    // stack are refused with the state untouched.
    int target = level < 0 ? size + 1 + level : level;
    if (level == 0 || target < 1 || target > size)
        return false;
    m_s = m_stack[target - 1];
    // The restored level goes too, together with those saved after it, so the same level cannot be
    // restored twice.
    m_stack.resize(target - 1);
    // m_xform lives outside m_s, so it would still hold the mapping from before the restore.
    UpdateTransform();
    return true;
}

// --- Mapping ----------------------------------------------------------------

void Dc::UpdateTransform()
{
    // Page mapping: device = (logical - windowOrg) * scale + viewportOrg. In MM_TWIPS at 96 dots
    // per inch the scale is 96 / 1440, so x = 1440 lands 96 pixels right of the viewport origin.
    // The setters refuse zero extents, which keeps the division defined. A method that changes an
    // origin, an extent, the mode or the world matrix must call this afterwards.
    double sx = double(m_s.viewportExt.cx) / m_s.windowExt.cx;
    double sy = double(m_s.viewportExt.cy) / m_s.windowExt.cy;
    QTransform page(sx, 0, 0, sy, m_s.viewportOrg.x - m_s.windowOrg.x * sx, m_s.viewportOrg.y - m_s.windowOrg.y * sy);
    if (m_s.graphicsMode == GM_ADVANCED) {
        const XFORM &w = m_s.world;
        // Qt multiplies row vectors, so the left factor works first: the world transform and then
        // the page mapping. In GM_COMPATIBLE the stored world matrix is left out but kept for a
        // later switch back.
        m_xform = QTransform(w.eM11, w.eM12, w.eM21, w.eM22, w.eDx, w.eDy) * page;
    } else {
        m_xform = page;
    }
}

// Shrinks the viewport extent on the axis whose logical unit is physically longer until both units
// have the same length. With equal resolutions, a window of 100 by 100 and a viewport of 200 by
// 100, the x unit is twice as long, so the viewport becomes 100 by 100.
void Dc::FixIsotropic()
{
    if (m_s.mapMode != MM_ISOTROPIC)
        return;
    double xdim = std::fabs(double(m_s.viewportExt.cx) / (double(std::max(DpiX(), 1)) * m_s.windowExt.cx));
    double ydim = std::fabs(double(m_s.viewportExt.cy) / (double(std::max(DpiY(), 1)) * m_s.windowExt.cy));
    if (xdim > ydim) {
        int sign = m_s.viewportExt.cx >= 0 ? 1 : -1;
        m_s.viewportExt.cx = DcRound(m_s.viewportExt.cx * ydim / xdim);
        // An extent rounded down to 0 would make the matrix singular, so one pixel is kept, with
        // the sign that says which way the axis runs.
        if (m_s.viewportExt.cx == 0)
            m_s.viewportExt.cx = sign;
    } else if (ydim > xdim) {
        int sign = m_s.viewportExt.cy >= 0 ? 1 : -1;
        m_s.viewportExt.cy = DcRound(m_s.viewportExt.cy * xdim / ydim);
        if (m_s.viewportExt.cy == 0)
            m_s.viewportExt.cy = sign;
    }
}

int Dc::SetMapMode(int mode)
{
    // An unknown mode changes nothing and answers 0, which no valid old mode equals.
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    int old = m_s.mapMode;
    int dx = std::max(DpiX(), 1), dy = std::max(DpiY(), 1);
    auto fixed = [&](int perInch) {
        m_s.windowExt = {perInch, perInch};
        // The negative y extent makes logical y grow upward in the metric, English and twips
        // modes. perInch units cover one inch: 254 tenths of a millimetre in MM_LOMETRIC.
        m_s.viewportExt = {dx, -dy};
    };
    m_s.mapMode = mode;
    switch (mode) {
    case MM_TEXT:
        m_s.windowExt = {1, 1};
        m_s.viewportExt = {1, 1};
        break;
    case MM_LOMETRIC:
    // MM_ISOTROPIC starts from the same extents as MM_LOMETRIC, but unlike there SetWindowExt and
    // SetViewportExt may change them afterwards.
    case MM_ISOTROPIC:
        fixed(254);
        break;
    case MM_HIMETRIC:
        fixed(2540);
        break;
    case MM_LOENGLISH:
        fixed(100);
        break;
    case MM_HIENGLISH:
        fixed(1000);
        break;
    case MM_TWIPS:
        fixed(1440);
        break;
    // MM_ANISOTROPIC takes over the extents of the previous mode as its start. The origins stay as
    // they are in every mode.
    case MM_ANISOTROPIC:
        break;
    }
    UpdateTransform();
    return old;
}

IntPoint Dc::SetWindowOrg(int x, int y)
{
    IntPoint old = m_s.windowOrg;
    m_s.windowOrg = {x, y};
    UpdateTransform();
    return old;
}

IntPoint Dc::OffsetWindowOrg(int dx, int dy)
{
    return SetWindowOrg(m_s.windowOrg.x + dx, m_s.windowOrg.y + dy);
}

IntPoint Dc::SetViewportOrg(int x, int y)
{
    IntPoint old = m_s.viewportOrg;
    m_s.viewportOrg = {x, y};
    UpdateTransform();
    return old;
}

IntPoint Dc::OffsetViewportOrg(int dx, int dy)
{
    return SetViewportOrg(m_s.viewportOrg.x + dx, m_s.viewportOrg.y + dy);
}

IntSize Dc::SetWindowExt(int cx, int cy)
{
    IntSize old = m_s.windowExt;
    // Extents can be set in the two free modes alone; elsewhere, and for a zero extent, the call
    // answers the current extent and changes nothing. A caller cannot tell a refusal from the
    // return value.
    if ((m_s.mapMode != MM_ISOTROPIC && m_s.mapMode != MM_ANISOTROPIC) || cx == 0 || cy == 0)
        return old;
    m_s.windowExt = {cx, cy};
    // The isotropic correction reads the new window extent and may change the viewport extent, so
    // it has to come before the matrix is built.
    FixIsotropic();
    UpdateTransform();
    return old;
}

IntSize Dc::SetViewportExt(int cx, int cy)
{
    IntSize old = m_s.viewportExt;
    if ((m_s.mapMode != MM_ISOTROPIC && m_s.mapMode != MM_ANISOTROPIC) || cx == 0 || cy == 0)
        return old;
    m_s.viewportExt = {cx, cy};
    FixIsotropic();
    UpdateTransform();
    return old;
}

IntSize Dc::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    IntSize e = m_s.viewportExt;
    // The fractions are applied with MulDiv, so 200 scaled by 1/2 gives 100. A result of 0 is
    // turned down by the setter called below, and the old extent remains.
    if (xDenom == 0 || yDenom == 0)
        return e;
    return SetViewportExt(MulDiv(e.cx, xNum, xDenom), MulDiv(e.cy, yNum, yDenom));
}

IntSize Dc::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
{
    IntSize e = m_s.windowExt;
    if (xDenom == 0 || yDenom == 0)
        return e;
    return SetWindowExt(MulDiv(e.cx, xNum, xDenom), MulDiv(e.cy, yNum, yDenom));
}

int Dc::SetGraphicsMode(int mode)
{
    if (mode != GM_COMPATIBLE && mode != GM_ADVANCED)
        return 0;
    int old = m_s.graphicsMode;
    m_s.graphicsMode = mode;
    UpdateTransform();
    return old;
}

bool Dc::SetWorldTransform(const XFORM &x)
{
    if (m_s.graphicsMode != GM_ADVANCED)
        return false;
    double det = x.eM11 * x.eM22 - x.eM12 * x.eM21;
    // A singular or non-finite matrix is refused, as DPtoLP and GetClipBox need an inverse. The
    // condition is written as the negation of what is wanted, so NaN fails it as well.
    if (!(std::isfinite(det) && det != 0 && std::isfinite(x.eDx) && std::isfinite(x.eDy)))
        return false;
    m_s.world = x;
    UpdateTransform();
    return true;
}

bool Dc::ModifyWorldTransform(const XFORM &x, int mode)
{
    if (m_s.graphicsMode != GM_ADVANCED)
        return false;
    QTransform cur(m_s.world.eM11, m_s.world.eM12, m_s.world.eM21, m_s.world.eM22, m_s.world.eDx, m_s.world.eDy);
    QTransform add(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
    QTransform res;
    switch (mode) {
    case MWT_IDENTITY:
        res = QTransform();
        break;
    case MWT_LEFTMULTIPLY:
        // The left factor works first. With a current scale of 2 and a new shift of 10, the point
        // 5 goes to (5 + 10) * 2 = 30 here and to 5 * 2 + 10 = 20 in the right multiplication.
        res = add * cur;
        break;
    case MWT_RIGHTMULTIPLY:
        res = cur * add;
        break;
    default:
        return false;
    }
    // Storing through SetWorldTransform applies its checks to the product: if that is singular,
    // the call fails and the current matrix stays.
    return SetWorldTransform({res.m11(), res.m12(), res.m21(), res.m22(), res.dx(), res.dy()});
}

IntPoint Dc::ToDevice(int x, int y) const
{
    // Rounds to whole device pixels. Shapes built from these points keep their corners on the
    // pixel grid; LPtoDPF is the way to get the position unrounded.
    QPointF p = m_xform.map(QPointF(x, y));
    return {DcRound(p.x()), DcRound(p.y())};
}

void Dc::LPtoDP(IntPoint *pts, int n) const
{
    for (int i = 0; i < n; ++i)
        pts[i] = ToDevice(pts[i].x, pts[i].y);
}

bool Dc::DPtoLP(IntPoint *pts, int n) const
{
    bool ok = false;
    // Without an inverse the points are left as they were. The result is rounded to whole logical
    // units, so a trip to device units and back can lose detail when one pixel covers several
    // units.
    QTransform inv = m_xform.inverted(&ok);
    if (!ok)
        return false;
    for (int i = 0; i < n; ++i) {
        QPointF p = inv.map(QPointF(pts[i].x, pts[i].y));
        pts[i] = {DcRound(p.x()), DcRound(p.y())};
    }
    return true;
}

void Dc::LPtoDP(IntRect &r) const
{
    // The two corners are mapped but not put in order: where y grows upward the result has top
    // below bottom, and callers that need an ordered rectangle call NormalizeRect.
    IntPoint p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    LPtoDP(p, 2);
    r = {p[0].x, p[0].y, p[1].x, p[1].y};
}

bool Dc::DPtoLP(IntRect &r) const
{
    IntPoint p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    if (!DPtoLP(p, 2))
        return false;
    r = {p[0].x, p[0].y, p[1].x, p[1].y};
    return true;
}

// Sizes use the absolute extents alone: origins, mirroring and the world transform have no part.
// 100 units with a window extent of 254 and a viewport extent of -254 stay 100. OffsetClipRgn puts
// the direction back itself.
void Dc::LPtoDP(IntSize &s) const
{
    s.cx = MulDiv(s.cx, std::abs(m_s.viewportExt.cx), std::abs(m_s.windowExt.cx));
    s.cy = MulDiv(s.cy, std::abs(m_s.viewportExt.cy), std::abs(m_s.windowExt.cy));
}

void Dc::DPtoLP(IntSize &s) const
{
    s.cx = MulDiv(s.cx, std::abs(m_s.windowExt.cx), std::abs(m_s.viewportExt.cx));
    s.cy = MulDiv(s.cy, std::abs(m_s.windowExt.cy), std::abs(m_s.viewportExt.cy));
}

QTransform Dc::LogicalToDevice() const
{
    return m_xform;
}

QPointF Dc::LPtoDPF(double x, double y) const
{
    return m_xform.map(QPointF(x, y));
}

// --- Attributes -------------------------------------------------------------

Pen Dc::SelectPen(const Pen &pen)
{
    Pen old = m_s.pen;
    m_s.pen = pen;
    return old;
}

Brush Dc::SelectBrush(const Brush &brush)
{
    Brush old = m_s.brush;
    m_s.brush = brush;
    return old;
}

Font Dc::SelectFont(const Font &font)
{
    Font old = m_s.font;
    m_s.font = font;
    return old;
}

int Dc::SetROP2(int rop)
{
    int old = m_s.rop2;
    // A value out of range is ignored and the current mode is answered, as the other mode setters
    // below do too.
    if (rop >= R2_BLACK && rop <= R2_WHITE)
        m_s.rop2 = rop;
    return old;
}

int Dc::SetBkMode(int mode)
{
    int old = m_s.bkMode;
    if (mode == TRANSPARENT || mode == OPAQUE)
        m_s.bkMode = mode;
    return old;
}

COLORREF Dc::SetBkColor(COLORREF c)
{
    COLORREF old = m_s.bkColor;
    // The top byte of a COLORREF is cleared, so the stored colour holds just its red, green and
    // blue.
    m_s.bkColor = c & 0xFFFFFF;
    return old;
}

COLORREF Dc::SetTextColor(COLORREF c)
{
    COLORREF old = m_s.textColor;
    m_s.textColor = c & 0xFFFFFF;
    return old;
}

int Dc::SetTextAlign(int align)
{
    int old = m_s.textAlign;
    m_s.textAlign = align;
    return old;
}

int Dc::SetPolyFillMode(int mode)
{
    int old = m_s.polyFillMode;
    if (mode == ALTERNATE || mode == WINDING)
        m_s.polyFillMode = mode;
    return old;
}

int Dc::SetStretchBltMode(int mode)
{
    int old = m_s.stretchMode;
    if (mode >= BLACKONWHITE && mode <= HALFTONE)
        m_s.stretchMode = mode;
    return old;
}

bool Dc::SetMiterLimit(double limit, double *old)
{
    // The old limit is handed out even when the new one is then refused. The test below is negated
    // so that NaN fails it along with values under 1.
    if (old)
        *old = m_s.miterLimit;
    if (!(limit >= 1.0) || !std::isfinite(limit))
        return false;
    m_s.miterLimit = limit;
    return true;
}

IntPoint Dc::SetBrushOrg(int x, int y)
{
    IntPoint old = m_s.brushOrg;
    m_s.brushOrg = {x, y};
    return old;
}

int Dc::SetArcDirection(int dir)
{
    int old = m_s.arcDirection;
    if (dir == AD_COUNTERCLOCKWISE || dir == AD_CLOCKWISE)
        m_s.arcDirection = dir;
    return old;
}

// --- Drawing --------------------------------------------------------------------

double Dc::DevicePenWidth() const
{
    const Pen &p = m_s.pen;
    // A width of 0 stands for a cosmetic or absent pen, whatever the mapping.
    if (p.IsNull() || !p.IsGeometric())
        return 0;
    // The determinant is the factor by which areas grow, and its root is the mean scale of a
    // length. A pen of width 3 under scales of 2 and 8 gets 3 * sqrt(16) = 12 pixels in both
    // directions.
    double scale = std::sqrt(std::fabs(m_xform.determinant()));
    return ClampDevice(p.width * scale);
}

// Takes a snapshot of the attributes, so a captured record can be rendered after the Dc has moved
// on. The arguments say whether this kind of figure strokes or fills at all; a null pen or brush
// switches that part off. Geometry is left for the caller, and callers with their own brush, mode
// or colour overwrite those members after this call.
DcOp Dc::MakeOp(DcOp::Kind kind, bool stroke, bool fill) const
{
    DcOp op;
    op.kind = kind;
    op.stroke = stroke && !m_s.pen.IsNull();
    op.fill = fill && !m_s.brush.IsNull();
    op.pen = m_s.pen;
    op.penWidth = DevicePenWidth();
    op.brush = m_s.brush;
    op.rop2 = m_s.rop2;
    op.bkMode = m_s.bkMode;
    op.bkColor = m_s.bkColor;
    op.textColor = m_s.textColor;
    op.fillMode = m_s.polyFillMode;
    op.miterLimit = m_s.miterLimit;
    op.stretchMode = m_s.stretchMode;
    op.brushOrg = m_s.brushOrg;
    if (m_s.clip) {
        op.clipped = true;
        // The clip is copied as a path in device units, so later changes to the clip do not reach
        // the record. clipId goes along as a cheap way to see that two records share a clip.
        op.clip = m_s.clip->Path();
    }
    op.clipId = m_s.clipId;
    op.smooth = kind == DcOp::Text && m_s.rop2 == R2_COPYPEN && SmoothText();
    // Cosmetic dashes are counted in screen pixels; finer devices (printers)
    // stretch them so that they stay visible.
    op.dashUnit = std::max(1.0, DpiX() / 96.0);
    return op;
}

void Dc::Out(const DcOp &op)
{
    // Capturing replaces rendering: while a list is attached, the record is stored and Render is
    // not called.
    if (m_capture)
        m_capture->push_back(op);
    else
        Render(op);
}

bool Dc::Emit(DcOp &op, const QPainterPath &pathFigure)
{
    // In an open path the figure joins m_path and nothing is drawn, so pen, brush and raster mode
    // count when the path is finally used. The method answers true in each case, including when
    // the record is dropped below.
    if (m_pathState == PathState::Open) {
        m_path.addPath(pathFigure);
        return true;
    }
    // Blits, pixels and region inversions draw without the stroke and fill flags, so these kinds
    // must pass; other records without either flag have nothing to show.
    if (!op.stroke && !op.fill && op.kind != DcOp::Blit && op.kind != DcOp::SetPixel && op.kind != DcOp::InvertRgn)
        return true;
    // R2_NOP leaves the target unchanged. A blit is let through because its effect is set by rop3.
    if (op.rop2 == R2_NOP && op.kind != DcOp::Blit)
        return true;
    Out(op);
    return true;
}

IntPoint Dc::MoveTo(int x, int y)
{
    IntPoint old = m_s.curPos;
    // The current position is kept in logical units. A change of mapping before the next LineTo
    // therefore moves the point where that line starts.
    m_s.curPos = {x, y};
    return old;
}

bool Dc::LineTo(int x, int y)
{
    IntPoint a = ToDevice(m_s.curPos.x, m_s.curPos.y);
    IntPoint b = ToDevice(x, y);
    m_s.curPos = {x, y};
    if (m_pathState == PathState::Open) {
        QPointF pa(a.x, a.y);
        // A line that starts where the path stands continues the same subpath, so the two are
        // joined at the corner; a moveTo here would split them and leave two capped ends. This is
        // why LineTo writes to m_path itself instead of leaving it to Emit.
        if (m_path.elementCount() == 0 || m_path.currentPosition() != pa)
            m_path.moveTo(pa);
        m_path.lineTo(b.x, b.y);
        return true;
    }
    DcOp op = MakeOp(DcOp::Polyline, true, false);
    op.points = {a, b};
    op.strokeLine.moveTo(a.x, a.y);
    op.strokeLine.lineTo(b.x, b.y);
    return Emit(op, op.strokeLine);
}

bool Dc::Polyline(const IntPoint *pts, int n)
{
    if (!pts || n < 2)
        return false;
    DcOp op = MakeOp(DcOp::Polyline, true, false);
    op.points.resize(n);
    for (int i = 0; i < n; ++i)
        op.points[i] = ToDevice(pts[i].x, pts[i].y);
    op.strokeLine.moveTo(op.points[0].x, op.points[0].y);
    for (int i = 1; i < n; ++i)
        op.strokeLine.lineTo(op.points[i].x, op.points[i].y);
    return Emit(op, op.strokeLine);
}

bool Dc::PolylineTo(const IntPoint *pts, int n)
{
    if (!pts || n < 1)
        return false;
    std::vector<IntPoint> all;
    all.reserve(n + 1);
    // The current position goes in front of the given points, so a single point is enough for one
    // line. The position then moves to the last point even if Polyline reports a failure.
    all.push_back(m_s.curPos);
    all.insert(all.end(), pts, pts + n);
    bool ok = Polyline(all.data(), int(all.size()));
    m_s.curPos = pts[n - 1];
    return ok;
}

bool Dc::PolyPolyline(const IntPoint *pts, const int *counts, int polys)
{
    if (!pts || !counts || polys < 1)
        return false;
    DcOp op = MakeOp(DcOp::PolyPolyline, true, false);
    int at = 0;
    for (int i = 0; i < polys; ++i) {
        // A part with fewer than two points refuses the whole call. The record has not been
        // emitted yet, so nothing of the earlier parts is drawn.
        if (counts[i] < 2)
            return false;
        op.counts.push_back(counts[i]);
        for (int j = 0; j < counts[i]; ++j) {
            IntPoint d = ToDevice(pts[at + j].x, pts[at + j].y);
            op.points.push_back(d);
            if (j == 0)
                op.strokeLine.moveTo(d.x, d.y);
            else
                op.strokeLine.lineTo(d.x, d.y);
        }
        at += counts[i];
    }
    return Emit(op, op.strokeLine);
}

bool Dc::Polygon(const IntPoint *pts, int n)
{
    if (!pts || n < 2)
        return false;
    // One polygon is the special case of a list with a single count, which also makes PolyPolygon
    // choose the Polygon kind.
    int counts[1] = {n};
    return PolyPolygon(pts, counts, 1);
}

bool Dc::PolyPolygon(const IntPoint *pts, const int *counts, int polys)
{
    if (!pts || !counts || polys < 1)
        return false;
    DcOp op = MakeOp(polys == 1 ? DcOp::Polygon : DcOp::PolyPolygon, true, true);
    int at = 0;
    for (int i = 0; i < polys; ++i) {
        if (counts[i] < 2)
            return false;
        op.counts.push_back(counts[i]);
        QPolygonF poly;
        poly.reserve(counts[i]);
        for (int j = 0; j < counts[i]; ++j) {
            IntPoint d = ToDevice(pts[at + j].x, pts[at + j].y);
            op.points.push_back(d);
            poly << QPointF(d.x, d.y);
        }
        op.fillArea.addPolygon(poly);
        // The polygon comes in without its first point repeated, and closing the subpath adds the
        // last side. The outline is a copy of this area and so gets a proper join at the first
        // corner.
        op.fillArea.closeSubpath();
        at += counts[i];
    }
    // With ALTERNATE an inner polygon becomes a hole in the outer one; with WINDING it depends on
    // the direction the two run.
    op.fillArea.setFillRule(m_s.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    op.strokeLine = op.fillArea;
    return Emit(op, op.fillArea);
}

// The route for rotated or sheared mappings: the figure is built in logical space and mapped as a
// path. op.rect holds just the two mapped corners in order, so under a rotation it is not the
// bounding box of the figure. For an open outline the fill is switched off and the line is what
// joins an open path.
bool Dc::ShapeOp(DcOp::Kind kind, int l, int t, int r, int b, const QPainterPath &logicalArea,
                 const QPainterPath &logicalOutline, bool closedOutline)
{
    DcOp op = MakeOp(kind, true, closedOutline);
    IntPoint p0 = ToDevice(l, t), p1 = ToDevice(r, b);
    op.rect = {p0.x, p0.y, p1.x, p1.y};
    op.rect.NormalizeRect();
    op.fillArea = m_xform.map(logicalArea);
    op.strokeLine = m_xform.map(logicalOutline);
    op.fillArea.setFillRule(Qt::WindingFill);
    return Emit(op, closedOutline ? op.fillArea : op.strokeLine);
}

namespace {

// A device rectangle as the area of a shape, and the outline a one-pixel
// pen follows so that it paints the pixels left..right-1.
QRectF AreaRect(const IntRect &r)
{
    return QRectF(r.left, r.top, r.Width(), r.Height());
}
QRectF OutlineRect(const IntRect &r, bool thin)
{
    // A rectangle from 0 to 10 covers pixels 0 to 9, so a thin pen follows an outline 9 wide and
    // touches the last pixel instead of the one after it. Wider pens are centred on the true edge.
    // An empty rectangle stays at 0 rather than going negative.
    return thin ? QRectF(r.left, r.top, std::max(r.Width() - 1, 0), std::max(r.Height() - 1, 0)) : AreaRect(r);
}

} // namespace

bool Dc::Rectangle(int l, int t, int r, int b)
{
    // With an axis-aligned mapping the corners are rounded to pixels before the path is built,
    // which keeps the edges on the grid. The limit of 1.5 below decides which pens count as one
    // pixel wide.
    if (AxisAligned(m_xform)) {
        DcOp op = MakeOp(DcOp::Rectangle, true, true);
        IntPoint p0 = ToDevice(l, t), p1 = ToDevice(r, b);
        op.rect = {p0.x, p0.y, p1.x, p1.y};
        op.rect.NormalizeRect();
        op.fillArea.addRect(AreaRect(op.rect));
        op.strokeLine.addRect(OutlineRect(op.rect, op.penWidth < 1.5));
        return Emit(op, op.fillArea);
    }
    QPainterPath area;
    area.addRect(QRectF(QPointF(l, t), QPointF(r, b)).normalized());
    return ShapeOp(DcOp::Rectangle, l, t, r, b, area, area, true);
}

bool Dc::RoundRect(int l, int t, int r, int b, int w, int h)
{
    if (AxisAligned(m_xform)) {
        DcOp op = MakeOp(DcOp::RoundRect, true, true);
        IntPoint p0 = ToDevice(l, t), p1 = ToDevice(r, b);
        op.rect = {p0.x, p0.y, p1.x, p1.y};
        op.rect.NormalizeRect();
        // w and h are the full width and height of the corner ellipse, hence the halving into
        // radii below. The absolute value drops the sign that a mirrored axis or a negative
        // argument brings.
        double cx = std::fabs(w * m_xform.m11()), cy = std::fabs(h * m_xform.m22());
        op.corner = {DcRound(cx), DcRound(cy)};
        auto rounded = [&](const QRectF &rc) {
            QPainterPath p;
            // The radii cannot exceed half the rectangle: a corner width of 40 in a box 20 wide
            // gives min(20, 10) = 10. If either radius is 0 the corners are square.
            double rx = std::min(cx / 2, rc.width() / 2), ry = std::min(cy / 2, rc.height() / 2);
            if (rx > 0 && ry > 0)
                p.addRoundedRect(rc, rx, ry);
            else
                p.addRect(rc);
            return p;
        };
        op.fillArea = rounded(AreaRect(op.rect));
        op.strokeLine = rounded(OutlineRect(op.rect, op.penWidth < 1.5));
        return Emit(op, op.fillArea);
    }
    QPainterPath area;
    QRectF rc = QRectF(QPointF(l, t), QPointF(r, b)).normalized();
    area.addRoundedRect(rc, std::min(std::abs(w) / 2.0, rc.width() / 2), std::min(std::abs(h) / 2.0, rc.height() / 2));
    return ShapeOp(DcOp::RoundRect, l, t, r, b, area, area, true);
}

bool Dc::Ellipse(int l, int t, int r, int b)
{
    if (AxisAligned(m_xform)) {
        DcOp op = MakeOp(DcOp::Ellipse, true, true);
        IntPoint p0 = ToDevice(l, t), p1 = ToDevice(r, b);
        op.rect = {p0.x, p0.y, p1.x, p1.y};
        op.rect.NormalizeRect();
        op.fillArea.addEllipse(AreaRect(op.rect));
        op.strokeLine.addEllipse(OutlineRect(op.rect, op.penWidth < 1.5));
        return Emit(op, op.fillArea);
    }
    QPainterPath area;
    area.addEllipse(QRectF(QPointF(l, t), QPointF(r, b)).normalized());
    return ShapeOp(DcOp::Ellipse, l, t, r, b, area, area, true);
}

// Shared by Arc, Pie and Chord through closeKind: 0 leaves the curve open, 1 closes it through the
// centre, 2 closes it with a straight line. The points s and e need not lie on the ellipse; they
// give the directions in which the arc starts and ends.
QPainterPath Dc::ArcPath(int l, int t, int r, int b, int xs, int ys, int xe, int ye, int closeKind) const
{
    // Built in device space for plain mappings, else in logical space and
    // mapped (the caller maps it then).
    QRectF rc;
    QPointF ps, pe;
    bool axis = AxisAligned(m_xform);
    if (axis) {
        IntPoint p0 = ToDevice(l, t), p1 = ToDevice(r, b), s = ToDevice(xs, ys), e = ToDevice(xe, ye);
        IntRect ir{p0.x, p0.y, p1.x, p1.y};
        ir.NormalizeRect();
        rc = OutlineRect(ir, DevicePenWidth() < 1.5);
        ps = QPointF(s.x, s.y);
        pe = QPointF(e.x, e.y);
    } else {
        rc = QRectF(QPointF(l, t), QPointF(r, b)).normalized();
        ps = QPointF(xs, ys);
        pe = QPointF(xe, ye);
    }
    QPointF c = rc.center();
    double a = rc.width() / 2, bb = rc.height() / 2;
    // Qt wants the angle of the ellipse's parameter, not the angle seen on the page, so the
    // offsets are first divided by the half axes. In a box of 200 by 100 the corner (200, 0) is
    // offset by (100, -50) from the centre, which becomes (1, -1) and gives 45 degrees. dy is
    // negated because Qt's angles turn counter-clockwise with y upward.
    auto paramAngle = [&](QPointF p) {
        double dx = p.x() - c.x(), dy = p.y() - c.y();
        if (a > 0 && bb > 0) {
            dx /= a;
            dy /= bb;
        }
        // A point on the centre has no direction and is taken as 0 degrees, that is, to the right.
        if (dx == 0 && dy == 0)
            return 0.0;
        return std::atan2(-dy, dx) * 180.0 / std::numbers::pi;
    };
    double ts = paramAngle(ps), te = paramAngle(pe);
    double sweep = te - ts;
    // Which way is counter-clockwise on the device depends on whether the
    // mapping mirrors.
    bool ccw = m_s.arcDirection == AD_COUNTERCLOCKWISE;
    if (m_xform.determinant() < 0)
        ccw = !ccw;
    if (ccw) {
        // Brings the sweep into the range above 0 up to 360. From 90 to 0 degrees the difference
        // -90 becomes 270, and equal start and end points give a full turn rather than nothing.
        // The other branch does the same with the sign reversed.
        while (sweep <= 0)
            sweep += 360;
        while (sweep > 360)
            sweep -= 360;
    } else {
        while (sweep >= 0)
            sweep -= 360;
        while (sweep < -360)
            sweep += 360;
    }
    QPainterPath p;
    // For a pie the path starts in the centre, and arcTo adds the straight line to the start of
    // the curve itself; closeSubpath then draws the second side back to the centre.
    if (closeKind == 1)
        p.moveTo(c);
    else
        p.arcMoveTo(rc, ts);
    p.arcTo(rc, ts, sweep);
    if (closeKind != 0)
        p.closeSubpath();
    return axis ? p : m_xform.map(p);
}

bool Dc::Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    DcOp op = MakeOp(DcOp::Arc, true, false);
    IntPoint p0 = ToDevice(l, t), p1 = ToDevice(r, b);
    op.rect = {p0.x, p0.y, p1.x, p1.y};
    op.rect.NormalizeRect();
    // The two direction points are kept in the record as mapped, while the curve itself is already
    // worked out in strokeLine.
    op.points = {ToDevice(xs, ys), ToDevice(xe, ye)};
    op.strokeLine = ArcPath(l, t, r, b, xs, ys, xe, ye, 0);
    return Emit(op, op.strokeLine);
}

bool Dc::Pie(int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    DcOp op = MakeOp(DcOp::Pie, true, true);
    IntPoint p0 = ToDevice(l, t), p1 = ToDevice(r, b);
    op.rect = {p0.x, p0.y, p1.x, p1.y};
    op.rect.NormalizeRect();
    op.points = {ToDevice(xs, ys), ToDevice(xe, ye)};
    op.strokeLine = op.fillArea = ArcPath(l, t, r, b, xs, ys, xe, ye, 1);
    return Emit(op, op.fillArea);
}

bool Dc::Chord(int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    DcOp op = MakeOp(DcOp::Chord, true, true);
    IntPoint p0 = ToDevice(l, t), p1 = ToDevice(r, b);
    op.rect = {p0.x, p0.y, p1.x, p1.y};
    op.rect.NormalizeRect();
    op.points = {ToDevice(xs, ys), ToDevice(xe, ye)};
    op.strokeLine = op.fillArea = ArcPath(l, t, r, b, xs, ys, xe, ye, 2);
    return Emit(op, op.fillArea);
}

bool Dc::PolyBezier(const IntPoint *pts, int n)
{
    // A chain of curves has a start point and three more for each curve, so 4, 7 or 10 points are
    // right: 7 give two curves.
    if (!pts || n < 4 || (n - 1) % 3 != 0)
        return false;
    DcOp op = MakeOp(DcOp::PolyBezier, true, false);
    op.points.resize(n);
    for (int i = 0; i < n; ++i)
        op.points[i] = ToDevice(pts[i].x, pts[i].y);
    if (m_pathState == PathState::Open) {
        QPointF start(op.points[0].x, op.points[0].y);
        // As in LineTo, a curve that begins where the open path ends continues that subpath, so
        // the join between them is kept. The curves then go straight into m_path, and Emit must
        // not be called or they would be added a second time.
        if (m_path.elementCount() == 0 || m_path.currentPosition() != start)
            m_path.moveTo(start);
    } else {
        op.strokeLine.moveTo(op.points[0].x, op.points[0].y);
    }
    QPainterPath &target = m_pathState == PathState::Open ? m_path : op.strokeLine;
    for (int i = 1; i + 2 < n; i += 3)
        target.cubicTo(op.points[i].x, op.points[i].y, op.points[i + 1].x, op.points[i + 1].y, op.points[i + 2].x,
                       op.points[i + 2].y);
    if (m_pathState == PathState::Open)
        return true;
    return Emit(op, op.strokeLine);
}

bool Dc::PolyBezierTo(const IntPoint *pts, int n)
{
    if (!pts || n < 3 || n % 3 != 0)
        return false;
    // The current position serves as the start of the first curve, which is why a multiple of
    // three points is required here. It then moves to the last end point.
    std::vector<IntPoint> all;
    all.reserve(n + 1);
    all.push_back(m_s.curPos);
    all.insert(all.end(), pts, pts + n);
    bool ok = PolyBezier(all.data(), int(all.size()));
    m_s.curPos = pts[n - 1];
    return ok;
}

bool Dc::FillRect(const IntRect &r, const Brush &brush)
{
    DcOp op = MakeOp(DcOp::FillRect, false, true);
    // The brush given replaces the selected one, so the fill flag that MakeOp derived from the
    // selected brush has to be set again. The raster mode is plain copy whatever SetROP2 chose.
    op.fill = !brush.IsNull();
    op.brush = brush;
    op.rop2 = R2_COPYPEN;
    if (AxisAligned(m_xform)) {
        IntPoint p0 = ToDevice(r.left, r.top), p1 = ToDevice(r.right, r.bottom);
        op.rect = {p0.x, p0.y, p1.x, p1.y};
        op.rect.NormalizeRect();
        op.fillArea.addRect(AreaRect(op.rect));
    } else {
        QPainterPath area;
        area.addRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)).normalized());
        op.fillArea = m_xform.map(area);
        op.rect = DeviceBounds(op.fillArea.boundingRect());
    }
    // A filled rectangle does not become part of a path: the call fails instead of reaching Emit,
    // which would add it.
    if (m_pathState == PathState::Open)
        return false;
    return Emit(op, op.fillArea);
}

bool Dc::FrameRect(const IntRect &r, const Brush &brush)
{
    IntPoint p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    // The frame is worked out after mapping, so it is one device pixel wide whatever the scale:
    // the region of the rectangle less the region shrunk by one pixel on each side.
    LPtoDP(p, 2);
    IntRect d{p[0].x, p[0].y, p[1].x, p[1].y};
    d.NormalizeRect();
    Region outer = Region::FromRect(d);
    IntRect in = d;
    in.InflateRect(-1, -1);
    Region frame;
    frame.Combine(outer, Region::FromRect(in), RGN_DIFF);
    return FillRgn(frame, brush);
}

bool Dc::InvertRect(const IntRect &r)
{
    return PatBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT);
}

bool Dc::DrawFocusRect(const IntRect &r)
{
    IntPoint p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    LPtoDP(p, 2);
    IntRect d{p[0].x, p[0].y, p[1].x, p[1].y};
    d.NormalizeRect();
    if (d.IsRectEmpty())
        return false;
    IntRect in = d;
    in.InflateRect(-1, -1);
    Region frame;
    frame.Combine(Region::FromRect(d), Region::FromRect(in), RGN_DIFF);
    // Every other pixel turned over: white in a checker, xor-ed.
    QImage checker(2, 2, QImage::Format_RGB32);
    checker.setPixel(0, 0, 0xFFFFFFFF);
    checker.setPixel(1, 1, 0xFFFFFFFF);
    checker.setPixel(1, 0, 0xFF000000);
    checker.setPixel(0, 1, 0xFF000000);
    DcOp op = MakeOp(DcOp::FillRgn, false, true);
    op.fill = true;
    op.brush = Brush::Pattern(checker);
    // Xor with white turns a pixel over and with black leaves it, so a second call with the same
    // rectangle takes the frame away again.
    op.rop2 = R2_XORPEN;
    op.fillArea = frame.Path();
    op.rect = d;
    // The checker is anchored to the frame's own corner. Drawing and erasing thus hit the same
    // pixels even if SetBrushOrg was called in between.
    op.brushOrg = {d.left, d.top};
    return Emit(op, op.fillArea);
}

COLORREF Dc::SetPixel(int x, int y, COLORREF c)
{
    DcOp op = MakeOp(DcOp::SetPixel, false, false);
    IntPoint d = ToDevice(x, y);
    op.points = {d};
    op.rect = {d.x, d.y, d.x + 1, d.y + 1};
    // The colour travels in the pen, while neither the stroke nor the fill flag is set. The area
    // is the one device pixel, whatever the scale.
    op.pen = Pen{PS_SOLID, 0, c & 0xFFFFFF};
    op.rop2 = R2_COPYPEN;
    op.fillArea.addRect(d.x, d.y, 1, 1);
    if (m_pathState == PathState::Open)
        return CLR_INVALID;
    // A clipped pixel is reported to the caller as CLR_INVALID, so the test is made here and the
    // record goes to Out directly.
    if (m_s.clip && !m_s.clip->Contains(d.x, d.y))
        return CLR_INVALID;
    Out(op);
    return c & 0xFFFFFF;
}

COLORREF Dc::GetPixel(int x, int y) const
{
    // Works where the device offers an image to read back. Elsewhere, and for points outside the
    // image or the clip, the answer is CLR_INVALID.
    const QImage *img = ReadBackImage();
    if (!img)
        return CLR_INVALID;
    IntPoint d = ToDevice(x, y);
    if (d.x < 0 || d.y < 0 || d.x >= img->width() || d.y >= img->height())
        return CLR_INVALID;
    if (m_s.clip && !m_s.clip->Contains(d.x, d.y))
        return CLR_INVALID;
    QRgb p = img->pixel(d.x, d.y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

bool Dc::TextOut(int x, int y, std::string_view cp932)
{
    return TextOutW(x, y, codepage::toUnicode(cp932));
}

bool Dc::TextOutW(int x, int y, const QString &text)
{
    return TextOutAt(x, y, text);
}

bool Dc::TextOutAt(double x, double y, const QString &text)
{
    // Empty text counts as drawn, even without a font; with text, a missing font is a failure.
    if (text.isEmpty())
        return true;
    if (m_s.font.isNull())
        return false;
    const TEXTMETRIC tm = m_s.font.GetTextMetrics();
    // The reference point moves along and across the escapement.
    const double esc = m_s.font.logFont().lfEscapement * std::numbers::pi / 1800.0;
    // The escapement is in tenths of a degree, so 900 is a quarter turn: cosine 0, sine 1, and
    // moving 10 along the text goes from (x, y) to (x, y - 10), which is up the screen.
    const double ca = std::cos(esc), sa = std::sin(esc);
    double along = 0, down = 0;
    // The masks take the horizontal and the vertical part of the alignment. down is the way from
    // the reference point to the baseline: the ascent for top alignment, minus the descent for
    // bottom alignment, 0 for the baseline.
    int ha = m_s.textAlign & 6, va = m_s.textAlign & 24;
    if (va == TA_BOTTOM)
        down = -tm.tmDescent;
    else if (va != TA_BASELINE)
        down = tm.tmAscent;
    // y grows downward: "along" turns counter-clockwise on the screen.
    auto at = [&](double a, double d) { return QPointF(x + a * ca + d * sa, y - a * sa + d * ca); };
    // Devices that keep text as text get the glyphs, and the text's box
    // stands in for the outlines nobody fills. Text aligned on its left
    // starts where it is, so one pass over the glyphs also gives the width.
    const bool keepsGlyphs = DrawsGlyphs() && m_pathState != PathState::Open;
    std::shared_ptr<std::vector<QtGlyph>> run;
    double w = 0;
    if (keepsGlyphs && ha == TA_LEFT) {
        run = std::make_shared<std::vector<QtGlyph>>();
        const QPointF origin = at(0, down);
        int extent = 0;
        if (m_s.font.qtGlyphs(text, origin.x(), origin.y(), *run, &extent))
            w = extent;
        else
            w = m_s.font.GetTextExtentW(text).cx;
        if (run->empty())
            run.reset();
    } else {
        // Centred and right-aligned text needs its width before the glyphs can be placed, so it is
        // measured first and the start moved back by half or all of it.
        w = m_s.font.GetTextExtentW(text).cx;
        if (ha == TA_CENTER)
            along = -w / 2;
        else if (ha == TA_RIGHT)
            along = -w;
        if (keepsGlyphs) {
            run = std::make_shared<std::vector<QtGlyph>>();
            const QPointF origin = at(along, down);
            if (!m_s.font.qtGlyphs(text, origin.x(), origin.y(), *run) || run->empty())
                run.reset();
        }
    }
    const QPointF base = at(along, down);
    const QPolygonF box{at(along, down - tm.tmAscent), at(along + w, down - tm.tmAscent),
                        at(along + w, down + tm.tmDescent), at(along, down + tm.tmDescent)};
    QPainterPath glyphs;
    // Unseen glyphs carry the text of what only the outline draws.
    const bool hidden = run && std::any_of(run->begin(), run->end(), [](const QtGlyph &g) { return g.hidden; });
    if (run) {
        if (hidden) {
            // With a hidden glyph in the run the real outline is needed, since the glyph itself
            // shows nothing. Otherwise the box is enough, as the visible glyphs draw themselves.
            glyphs = m_s.font.textPath(text, base.x(), base.y());
        } else {
            glyphs.addPolygon(box);
            glyphs.closeSubpath();
        }
        // The glyphs were placed in logical units. Multiplying from the right adds the
        // logical-to-device mapping after their own placement.
        for (QtGlyph &g : *run)
            g.place *= m_xform;
    } else {
        glyphs = m_s.font.textPath(text, base.x(), base.y());
    }
    // In OPAQUE mode the background box is sent first as a record of its own, so that the text
    // lands on top. It is left out of an open path, which collects the letters alone.
    if (m_s.bkMode == OPAQUE && m_pathState != PathState::Open) {
        QPainterPath boxPath;
        boxPath.addPolygon(box);
        boxPath.closeSubpath();
        DcOp bg = MakeOp(DcOp::FillRect, false, true);
        bg.fill = true;
        bg.brush = Brush::Solid(m_s.bkColor);
        bg.rop2 = R2_COPYPEN;
        bg.fillArea = m_xform.map(boxPath);
        bg.rect = DeviceBounds(bg.fillArea.boundingRect());
        Out(bg);
    }
    DcOp op = MakeOp(DcOp::Text, false, true);
    op.fill = true;
    // Text is filled with the text colour, not the selected brush, and the fill flag is forced on
    // because a null brush would have cleared it.
    op.brush = Brush::Solid(m_s.textColor);
    op.text = text;
    op.points = {ToDevice(int(std::lround(x)), int(std::lround(y)))};
    op.fillArea = m_xform.map(glyphs);
    // Letter outlines can overlap, and the winding rule keeps such overlaps from turning into
    // holes.
    op.fillArea.setFillRule(Qt::WindingFill);
    op.glyphs = std::move(run);
    op.rect = DeviceBounds(op.fillArea.boundingRect());
    return Emit(op, op.fillArea);
}

bool Dc::PolyTextOut(const std::vector<TextPiece> &pieces)
{
    // The pieces go as one drawing only where that draws exactly what one
    // TextOut a piece draws: glyphs kept as text, no background box, the
    // pieces placed by their left ends, the plain copy mode.
    const bool together = DrawsGlyphs() && m_pathState != PathState::Open && m_s.bkMode != OPAQUE &&
                          (m_s.textAlign & 6) == TA_LEFT && m_s.rop2 == R2_COPYPEN && !m_s.font.isNull();
    if (!together) {
        // The pieces are drawn one at a time, and the result is true if all succeeded. TextOutAt
        // stands left of the && so that a failure does not stop the pieces after it.
        bool ok = true;
        for (const TextPiece &p : pieces)
            ok = TextOutAt(p.x, p.y, codepage::toUnicode(p.cp932)) && ok;
        return ok;
    }
    const TEXTMETRIC tm = m_s.font.GetTextMetrics();
    const double esc = m_s.font.logFont().lfEscapement * std::numbers::pi / 1800.0;
    const double ca = std::cos(esc), sa = std::sin(esc);
    const int va = m_s.textAlign & 24;
    const double down = va == TA_BOTTOM ? -tm.tmDescent : va != TA_BASELINE ? tm.tmAscent : 0;

    auto run = std::make_shared<std::vector<QtGlyph>>();
    QRectF boxes; // in device units: the glyphs are kept, so their boxes stand in for them only as bounds
    QString text;
    IntPoint first;
    std::vector<QtGlyph> glyphs;
    // Sends the glyphs gathered so far as one Text record and starts afresh. The vector has been
    // moved into the record, so a new one is made before more glyphs are added. With nothing
    // gathered it does nothing, which lets the loop call it freely.
    auto send = [&] {
        if (run->empty())
            return;
        DcOp op = MakeOp(DcOp::Text, false, true);
        op.fill = true;
        op.brush = Brush::Solid(m_s.textColor);
        op.text = text;
        op.points = {first};
        op.fillArea.addRect(boxes);
        op.fillArea.setFillRule(Qt::WindingFill);
        op.glyphs = std::move(run);
        op.rect = DeviceBounds(boxes);
        Emit(op, op.fillArea);
        run = std::make_shared<std::vector<QtGlyph>>();
        boxes = QRectF();
        text.clear();
    };
    for (const TextPiece &p : pieces) {
        const QString piece = codepage::toUnicode(p.cp932);
        if (piece.isEmpty())
            continue;
        auto at = [&](double a, double d) { return QPointF(p.x + a * ca + d * sa, p.y - a * sa + d * ca); };
        const QPointF origin = at(0, down);
        int w = 0;
        // Pieces that need their outline leave the batch. Flushing first keeps the drawing order,
        // so a later piece still covers an earlier one where they overlap.
        if (!m_s.font.qtGlyphs(piece, origin.x(), origin.y(), glyphs, &w)) {
            // Drawn as an outline: as TextOut draws it, after what came before.
            send();
            TextOutAt(p.x, p.y, piece);
            continue;
        }
        if (glyphs.empty())
            continue; // blanks: no ink, and no box in transparent mode
        if (std::any_of(glyphs.begin(), glyphs.end(), [](const QtGlyph &g) { return g.hidden; })) {
            // Its ink is its outline: as TextOut draws it.
            send();
            TextOutAt(p.x, p.y, piece);
            continue;
        }

        // The record has room for one reference point, and the first piece of the batch that has
        // glyphs supplies it.
        if (run->empty())
            first = ToDevice(int(std::lround(p.x)), int(std::lround(p.y)));
        for (QtGlyph &g : glyphs) {
            g.place *= m_xform;
            run->push_back(std::move(g));
        }
        // The piece's box on the device, its corners mapped one by one (a
        // polygon a piece cost two allocations a character).
        const QPointF corners[4] = {m_xform.map(at(0, down - tm.tmAscent)), m_xform.map(at(w, down - tm.tmAscent)),
                                    m_xform.map(at(w, down + tm.tmDescent)), m_xform.map(at(0, down + tm.tmDescent))};
        // Under a rotation no fixed corner is the leftmost or the topmost, so the extremes of the
        // four are taken. Unlike in TextOutAt, the box recorded is upright on the device.
        double left = corners[0].x(), right = left, top = corners[0].y(), bottom = top;
        for (const QPointF &c : corners) {
            left = std::min(left, c.x());
            right = std::max(right, c.x());
            top = std::min(top, c.y());
            bottom = std::max(bottom, c.y());
        }
        boxes |= QRectF(QPointF(left, top), QPointF(right, bottom));
        text += piece;
    }
    // The last batch is still waiting when the loop ends.
    send();
    return true;
}

bool Dc::DrawDevicePath(const QPainterPath &devicePath, bool stroke, bool fill)
{
    return DevicePathOp(devicePath, stroke, fill, false);
}

bool Dc::DrawDeviceTextPath(const QPainterPath &devicePath, bool stroke, bool fill)
{
    // Same as DrawDevicePath except for smoothing, which follows the rule MakeOp has for text:
    // plain copy mode and a device that wants smooth text.
    return DevicePathOp(devicePath, stroke, fill, m_s.rop2 == R2_COPYPEN && SmoothText());
}

bool Dc::DevicePathOp(const QPainterPath &devicePath, bool stroke, bool fill, bool smooth)
{
    DcOp op = MakeOp(DcOp::StrokeAndFillPath, stroke, fill);
    op.smooth = smooth;
    // The path is taken as it comes: its coordinates are already device units, and m_xform is not
    // applied.
    op.fillArea = devicePath;
    op.fillArea.setFillRule(m_s.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    op.strokeLine = devicePath;
    op.rect = DeviceBounds(devicePath.boundingRect());
    // A path of straight sides (a curve flattened at full precision) keeps
    // its corners as device points, as a polygon's are kept; a glyph's
    // curves have none.
    const int n = devicePath.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element &e = devicePath.elementAt(i);
        // A curve, or a second subpath, cannot be told by a plain list of corners, so the points
        // gathered so far are dropped and the loop ends. An empty list therefore means that the
        // path has to be read.
        if (e.isCurveTo() || (e.isMoveTo() && i > 0)) {
            op.points.clear();
            break;
        }
        op.points.push_back({DcRound(e.x), DcRound(e.y)});
    }
    return Emit(op, op.fillArea);
}

bool Dc::DrawDeviceGlyph(const QPainterPath &devicePath, QtGlyph glyph)
{
    // Stroke and fill follow the selected pen and brush here, unlike in TextOutAt, where the text
    // colour fills the letters. The outline and the glyph travel in the same record.
    DcOp op = MakeOp(DcOp::Text, true, true);
    op.fillArea = devicePath;
    op.fillArea.setFillRule(Qt::WindingFill);
    op.strokeLine = devicePath;
    op.glyphs = std::make_shared<std::vector<QtGlyph>>(1, std::move(glyph));
    op.rect = DeviceBounds(devicePath.boundingRect());
    return Emit(op, op.fillArea);
}

bool Dc::DrawUnseenGlyphs(std::vector<QtGlyph> glyphs)
{
    // Having nowhere to keep glyphs is not a failure: unseen glyphs change nothing visible, so
    // they can be dropped.
    if (!DrawsGlyphs() || m_pathState == PathState::Open || glyphs.empty())
        return true;
    QRectF where;
    for (QtGlyph &g : glyphs) {
        g.hidden = true;
        where |= QRectF(g.place.map(QPointF(0, 0)), QSizeF(1, 1));
    }
    DcOp op = MakeOp(DcOp::Text, false, false);
    // Kept as glyphs (a solid fill in the copy mode), with no outline to ink.
    op.fill = true;
    // The fill flag must be on although there is nothing to ink, because Emit drops a Text record
    // that neither strokes nor fills. The colour does not matter, as fillArea stays empty.
    op.brush = Brush::Solid(0);
    op.rop2 = R2_COPYPEN;
    op.glyphs = std::make_shared<std::vector<QtGlyph>>(std::move(glyphs));
    op.rect = DeviceBounds(where);
    return Emit(op, op.fillArea);
}

bool Dc::StrokeDevicePathSmooth(const QPainterPath &devicePath, double width, COLORREF color, int join,
                                double miterLimit)
{
    // Written as a negation so that NaN is refused together with zero and negative widths.
    if (!(width > 0) || !std::isfinite(width))
        return false;
    DcOp op = MakeOp(DcOp::StrokePath, true, false);
    op.stroke = true;
    // The width given is in device units and goes into penWidth directly, past the scaling in
    // DevicePenWidth; the pen itself carries width 0. The stroke flag is set by hand because the
    // selected pen, which is not used, may be null.
    op.pen = Pen::Geometric(PS_SOLID | PS_ENDCAP_ROUND | (join & PS_JOIN_MASK), 0, color);
    op.penWidth = width;
    op.miterLimit = miterLimit;
    op.rop2 = R2_COPYPEN;
    op.smooth = true;
    op.strokeLine = devicePath;
    op.rect = DeviceBounds(devicePath.boundingRect());
    return Emit(op, op.strokeLine);
}

bool Dc::FillDevicePathSmooth(const QPainterPath &devicePath, COLORREF color, int fillMode)
{
    DcOp op = MakeOp(DcOp::FillPath, false, true);
    op.fill = true;
    // Colour, fill mode and copy mode come from the arguments and constants here, so the selected
    // brush, SetROP2 and SetPolyFillMode have no influence.
    op.brush = Brush::Solid(color);
    op.rop2 = R2_COPYPEN;
    op.smooth = true;
    op.fillArea = devicePath;
    op.fillArea.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    op.rect = DeviceBounds(devicePath.boundingRect());
    return Emit(op, op.fillArea);
}

// --- Regions and clipping ------------------------------------------------------

bool Dc::FillRgn(const Region &rgn, const Brush &brush)
{
    DcOp op = MakeOp(DcOp::FillRgn, false, true);
    op.fill = !brush.IsNull();
    op.brush = brush;
    op.rop2 = R2_COPYPEN;
    // Regions are in device units and are not mapped. An empty one counts as painted and sends no
    // record.
    op.fillArea = rgn.Path();
    op.rect = rgn.Box();
    if (rgn.IsEmpty())
        return true;
    return Emit(op, op.fillArea);
}

bool Dc::PaintRgn(const Region &rgn)
{
    // Unlike FillRgn this paints with the selected brush and the current raster mode, just as
    // MakeOp put them in the record.
    DcOp op = MakeOp(DcOp::FillRgn, false, true);
    op.fillArea = rgn.Path();
    op.rect = rgn.Box();
    if (rgn.IsEmpty())
        return true;
    return Emit(op, op.fillArea);
}

bool Dc::FrameRgn(const Region &rgn, const Brush &brush, int w, int h)
{
    w = std::abs(w);
    h = std::abs(h);
    // A pixel belongs to the inside if the region still covers it after being shifted both ways on
    // each axis. For a span from 0 to 10 and w = 2 the shifted copies are 2 to 12 and -2 to 8, the
    // common part is 2 to 8, and the frame is 0 to 2 and 8 to 10.
    Region inner = rgn, moved;
    const int shifts[4][2] = {{w, 0}, {-w, 0}, {0, h}, {0, -h}};
    for (const auto &s : shifts) {
        moved = rgn;
        moved.Offset(s[0], s[1]);
        inner.Combine(inner, moved, RGN_AND);
    }
    Region frame;
    frame.Combine(rgn, inner, RGN_DIFF);
    return FillRgn(frame, brush);
}

bool Dc::InvertRgn(const Region &rgn)
{
    DcOp op = MakeOp(DcOp::InvertRgn, false, false);
    op.rop2 = R2_NOT;
    op.fillArea = rgn.Path();
    op.rect = rgn.Box();
    if (rgn.IsEmpty())
        return true;
    return Emit(op, op.fillArea);
}

int Dc::ClipKind() const
{
    if (!m_s.clip)
        return SIMPLEREGION;
    return m_s.clip->Kind();
}

int Dc::SetClip(std::optional<Region> clip)
{
    // Changes of the clip come through here, so the system clip holds whatever the caller selects:
    // a given region is cut down to it, and removing the clip leaves the system area in force.
    if (m_systemClip) {
        if (clip)
            clip->Combine(*clip, *m_systemClip, RGN_AND);
        else
            clip = m_systemClip;
    }
    m_s.clip = std::move(clip);
    // The counter is not part of m_s and keeps counting across RestoreDC. A restored clip gets its
    // old number back, and a new clip gets one not used before in this Dc.
    m_s.clipId = ++m_clipCounter;
    return ClipKind();
}

void Dc::SetSystemClip(std::optional<Region> area)
{
    m_systemClip = std::move(area);
    // Setting the current clip again cuts it to the new area at once, instead of at the next clip
    // call.
    SetClip(m_s.clip);
}

int Dc::SelectClipRgn(const Region *rgn)
{
    return ExtSelectClipRgn(rgn, RGN_COPY);
}

int Dc::ExtSelectClipRgn(const Region *rgn, int mode)
{
    if (mode < RGN_AND || mode > RGN_COPY)
        return RGN_ERROR;
    if (!rgn) {
        // A null region means no clip, which makes sense for RGN_COPY alone; it cannot be
        // combined.
        if (mode != RGN_COPY)
            return RGN_ERROR;
        return SetClip(std::nullopt);
    }
    if (mode == RGN_COPY)
        return SetClip(*rgn);
    IntSize sz = DeviceSize();
    // With no clip set, combining starts from the whole device surface, so excluding a rectangle
    // leaves the rest of the page visible.
    Region cur = m_s.clip ? *m_s.clip : Region::FromRect({0, 0, sz.cx, sz.cy});
    Region out;
    if (out.Combine(cur, *rgn, mode) == RGN_ERROR)
        return RGN_ERROR;
    return SetClip(out);
}

int Dc::IntersectClipRect(int l, int t, int r, int b)
{
    if (AxisAligned(m_xform)) {
        IntPoint p0 = ToDevice(l, t), p1 = ToDevice(r, b);
        Region rgn = Region::FromRect({p0.x, p0.y, p1.x, p1.y});
        return ExtSelectClipRgn(&rgn, RGN_AND);
    }
    // A rotated rectangle is no longer upright, so its four corners are mapped in order around the
    // edge and clipped as a polygon.
    IntPoint c[4] = {ToDevice(l, t), ToDevice(r, t), ToDevice(r, b), ToDevice(l, b)};
    Region rgn = Region::FromPolygon(c, 4, ALTERNATE);
    return ExtSelectClipRgn(&rgn, RGN_AND);
}

int Dc::ExcludeClipRect(int l, int t, int r, int b)
{
    IntPoint c[4] = {ToDevice(l, t), ToDevice(r, t), ToDevice(r, b), ToDevice(l, b)};
    Region rgn = AxisAligned(m_xform) ? Region::FromRect({c[0].x, c[0].y, c[2].x, c[2].y})
                                      : Region::FromPolygon(c, 4, ALTERNATE);
    return ExtSelectClipRgn(&rgn, RGN_DIFF);
}

int Dc::OffsetClipRgn(int dx, int dy)
{
    if (!m_s.clip)
        return SIMPLEREGION;
    IntSize s{dx, dy};
    LPtoDP(s);
    // LPtoDP for sizes drops the signs, so an axis that runs against the device is turned back
    // here. In MM_LOMETRIC at 254 dots per inch an offset of dy = 10 first gives 10 and then -10,
    // which moves the clip up.
    if (m_s.viewportExt.cx * m_s.windowExt.cx < 0)
        s.cx = -s.cx;
    if (m_s.viewportExt.cy * m_s.windowExt.cy < 0)
        s.cy = -s.cy;
    Region moved = *m_s.clip;
    moved.Offset(s.cx, s.cy);
    return SetClip(std::move(moved));
}

int Dc::GetClipBox(IntRect &r) const
{
    IntSize sz = DeviceSize();
    IntRect dev{0, 0, sz.cx, sz.cy};
    if (m_s.clip) {
        IntRect b = m_s.clip->Box();
        // The clip may reach beyond the device, so the box is cut to the surface before it is
        // mapped back. If nothing is left, the caller gets an empty rectangle and NULLREGION.
        dev = {std::max(b.left, 0), std::max(b.top, 0), std::min(b.right, sz.cx), std::min(b.bottom, sz.cy)};
        if (dev.IsRectEmpty()) {
            r = {};
            return NULLREGION;
        }
    }
    bool ok = false;
    QTransform inv = m_xform.inverted(&ok);
    if (!ok)
        return RGN_ERROR;
    QRectF lr = inv.mapRect(QRectF(dev.left, dev.top, dev.Width(), dev.Height()));
    r = {DcRound(lr.left()), DcRound(lr.top()), DcRound(lr.right()), DcRound(lr.bottom())};
    return ClipKind();
}

int Dc::GetClipRgn(Region &out) const
{
    // Answers 0 without touching out when no clip is set, 1 when out has received a copy.
    if (!m_s.clip)
        return 0;
    out = *m_s.clip;
    return 1;
}

bool Dc::PtVisible(int x, int y) const
{
    IntPoint d = ToDevice(x, y);
    IntSize sz = DeviceSize();
    if (d.x < 0 || d.y < 0 || d.x >= sz.cx || d.y >= sz.cy)
        return false;
    return !m_s.clip || m_s.clip->Contains(d.x, d.y);
}

bool Dc::RectVisible(const IntRect &r) const
{
    IntRect d = r;
    LPtoDP(d);
    d.NormalizeRect();
    IntSize sz = DeviceSize();
    // Cut to the surface first, so a rectangle that meets the clip just outside the device does
    // not count as visible.
    IntRect vis{std::max(d.left, 0), std::max(d.top, 0), std::min(d.right, sz.cx), std::min(d.bottom, sz.cy)};
    if (vis.IsRectEmpty())
        return false;
    return !m_s.clip || m_s.clip->IntersectsRect(vis);
}

// --- Paths ----------------------------------------------------------------------

bool Dc::BeginPath()
{
    // Starting again throws away an earlier path, open or closed. The states run from None to Open
    // here, to Closed in EndPath, and back to None when the path is used or aborted.
    m_path = QPainterPath();
    m_pathState = PathState::Open;
    return true;
}

bool Dc::EndPath()
{
    if (m_pathState != PathState::Open)
        return false;
    m_pathState = PathState::Closed;
    return true;
}

bool Dc::AbortPath()
{
    m_path = QPainterPath();
    m_pathState = PathState::None;
    return true;
}

bool Dc::CloseFigure()
{
    if (m_pathState != PathState::Open)
        return false;
    m_path.closeSubpath();
    return true;
}

bool Dc::StrokePath()
{
    if (m_pathState != PathState::Closed)
        return false;
    DcOp op = MakeOp(DcOp::StrokePath, true, false);
    op.strokeLine = m_path;
    op.rect = DeviceBounds(m_path.boundingRect());
    // Using a path consumes it, so the record takes its copy before AbortPath clears m_path. A
    // second StrokePath without a new path fails.
    AbortPath();
    return Emit(op, op.strokeLine);
}

bool Dc::FillPath()
{
    if (m_pathState != PathState::Closed)
        return false;
    DcOp op = MakeOp(DcOp::FillPath, false, true);
    op.fillArea = m_path;
    op.fillArea.setFillRule(m_s.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    op.rect = DeviceBounds(m_path.boundingRect());
    AbortPath();
    return Emit(op, op.fillArea);
}

bool Dc::StrokeAndFillPath()
{
    if (m_pathState != PathState::Closed)
        return false;
    DcOp op = MakeOp(DcOp::StrokeAndFillPath, true, true);
    op.fillArea = m_path;
    op.fillArea.setFillRule(m_s.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    op.strokeLine = m_path;
    op.rect = DeviceBounds(m_path.boundingRect());
    AbortPath();
    return Emit(op, op.fillArea);
}

bool Dc::WidenPath()
{
    if (m_pathState != PathState::Closed)
        return false;
    const Pen &p = m_s.pen;
    QPainterPathStroker st;
    // A stroke of width 0 has no area, so cosmetic pens are widened as if they were one pixel
    // wide.
    st.setWidth(std::max(DevicePenWidth(), 1.0));
    int cap = p.style & PS_ENDCAP_MASK, join = p.style & PS_JOIN_MASK;
    st.setCapStyle(cap == PS_ENDCAP_FLAT ? Qt::FlatCap : cap == PS_ENDCAP_SQUARE ? Qt::SquareCap : Qt::RoundCap);
    st.setJoinStyle(join == PS_JOIN_MITER ? Qt::MiterJoin : join == PS_JOIN_BEVEL ? Qt::BevelJoin : Qt::RoundJoin);
    // The GDI limit measures the whole miter, from the inner to the outer corner, while Qt
    // measures from the join point, which is half as far: 10 becomes 5.
    st.setMiterLimit(m_s.miterLimit / 2);
    m_path = st.createStroke(m_path);
    // The outline of a stroke can cross itself, and under the winding rule the crossings stay
    // filled. PathToRegion looks for this rule and keeps it.
    m_path.setFillRule(Qt::WindingFill);
    return true;
}

bool Dc::FlattenPath()
{
    if (m_pathState != PathState::Closed)
        return false;
    QPainterPath flat;
    // toSubpathPolygons replaces curves by short straight lines and gives one polygon for each
    // subpath. A closed one is closed again, since otherwise a later stroke would draw two caps
    // there instead of a join.
    for (const QPolygonF &poly : m_path.toSubpathPolygons()) {
        flat.addPolygon(poly);
        if (poly.size() > 2 && poly.isClosed())
            flat.closeSubpath();
    }
    m_path = flat;
    return true;
}

Region Dc::PathToRegion()
{
    if (m_pathState != PathState::Closed)
        return Region();
    QPainterPath p = m_path;
    // A path from WidenPath keeps its winding rule; other paths take the rule from the polygon
    // fill mode that is set now, not the one in force while they were built.
    if (p.fillRule() != Qt::WindingFill)
        p.setFillRule(m_s.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    AbortPath();
    return Region::FromPath(p);
}

bool Dc::SelectClipPath(int mode)
{
    if (m_pathState != PathState::Closed)
        return false;
    // PathToRegion consumes the path, so it is gone even when combining the clip then fails.
    Region rgn = PathToRegion();
    return ExtSelectClipRgn(&rgn, mode) != RGN_ERROR;
}

QPainterPath Dc::GetPath() const
{
    return m_pathState == PathState::Closed ? m_path : QPainterPath();
}

// --- Blits ------------------------------------------------------------------------

bool Dc::BlitOp(const QTransform &srcToDevice, const IntRect &destDevice, const QImage &img, const IntRect &src,
                uint32_t rop)
{
    if (m_pathState == PathState::Open)
        return false;
    DcOp op = MakeOp(DcOp::Blit, false, false);
    op.rop3 = rop;
    op.rop2 = R2_COPYPEN;
    op.rect = destDevice;
    op.rect.NormalizeRect();
    op.image = img;
    op.srcRect = src;
    op.imageToDevice = srcToDevice;
    // The brush matters to a blit just when the raster operation reads a pattern, so the fill flag
    // tells the renderer whether to use it.
    op.fill = dcpaint::UsesPattern(rop) && !m_s.brush.IsNull();
    if (op.rect.IsRectEmpty())
        return true;
    return Emit(op, QPainterPath());
}

bool Dc::PatBlt(int x, int y, int w, int h, uint32_t rop)
{
    // Operations that need a source picture are refused here, as PatBlt has none to give;
    // StretchBlt and StretchDIBits send the opposite case to this method.
    if (dcpaint::UsesSource(rop))
        return false;
    IntPoint p0 = ToDevice(x, y), p1 = ToDevice(x + w, y + h);
    return BlitOp(QTransform(), {p0.x, p0.y, p1.x, p1.y}, QImage(), {}, rop);
}

bool Dc::BitBlt(int x, int y, int w, int h, const Dc *src, int xs, int ys, uint32_t rop)
{
    return StretchBlt(x, y, w, h, src, xs, ys, w, h, rop);
}

bool Dc::StretchBlt(int x, int y, int w, int h, const Dc *src, int xs, int ys, int ws, int hs, uint32_t rop)
{
    if (!dcpaint::UsesSource(rop))
        return PatBlt(x, y, w, h, rop);
    if (!src || !src->ReadBackImage())
        return false;
    IntPoint s[2] = {{xs, ys}, {xs + ws, ys + hs}};
    // The source rectangle goes through the mapping of the source Dc, so both sides may use
    // different units. The differences below can come out negative, which StretchImage treats as
    // mirroring.
    src->LPtoDP(s, 2);
    return StretchDIBits(x, y, w, h, s[0].x, s[0].y, s[1].x - s[0].x, s[1].y - s[0].y, *src->ReadBackImage(), rop);
}

bool Dc::StretchDIBits(int x, int y, int w, int h, int xs, int ys, int ws, int hs, const QImage &img, uint32_t rop)
{
    if (!dcpaint::UsesSource(rop))
        return PatBlt(x, y, w, h, rop);
    return StretchImage(x, y, w, h, xs, ys, ws, hs, img, rop, false);
}

bool Dc::AlphaBlend(int x, int y, int w, int h, int xs, int ys, int ws, int hs, const QImage &img)
{
    return StretchImage(x, y, w, h, xs, ys, ws, hs, img, SRCCOPY, true);
}

bool Dc::StretchImage(int x, int y, int w, int h, int xs, int ys, int ws, int hs, const QImage &img, uint32_t rop,
                      bool blend)
{
    if (img.isNull() || ws == 0 || hs == 0 || w == 0 || h == 0)
        return false;
    // Edges beyond the integer range (from damaged pictures) are refused.
    int edge;
    if (__builtin_add_overflow(x, w, &edge) || __builtin_add_overflow(y, h, &edge) ||
        __builtin_add_overflow(xs, ws, &edge) || __builtin_add_overflow(ys, hs, &edge))
        return false;
    // A device that cannot be read back blends a picture with alpha itself
    // (how off-screen renderings with a mask reach printers and PDF files);
    // elsewhere pictures are copied as they are.
    const bool keepAlpha = img.hasAlphaChannel() && (blend || !ReadBackImage());
    // Pictures reach the record in one of two formats: plain RGB32, or premultiplied ARGB where
    // the alpha is to be blended. A picture already in RGB32 is passed on without conversion.
    QImage pic = img.format() == QImage::Format_RGB32 ? img
                 : keepAlpha                          ? img.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                                      : img.convertToFormat(QImage::Format_RGB32);
    // Device corners of the destination: top-left, top-right, bottom-left.
    QPointF d0, d1, d2;
    IntRect dev;
    if (AxisAligned(m_xform)) {
        // Both edges are rounded separately instead of rounding the width, so pictures placed edge
        // to edge meet at the same pixel without a gap.
        IntPoint a = ToDevice(x, y), b = ToDevice(x + w, y + h);
        d0 = QPointF(a.x, a.y);
        d1 = QPointF(b.x, a.y);
        d2 = QPointF(a.x, b.y);
        dev = {a.x, a.y, b.x, b.y};
    } else {
        d0 = m_xform.map(QPointF(x, y));
        d1 = m_xform.map(QPointF(x + w, y));
        d2 = m_xform.map(QPointF(x, y + h));
        QPointF d3 = m_xform.map(QPointF(x + w, y + h));
        dev = DeviceBounds(QPolygonF({d0, d1, d3, d2}).boundingRect());
    }
    double sx0 = xs, sy0 = ys, sx1 = double(xs) + ws, sy1 = double(ys) + hs;
    // Solves for the matrix that takes the source corners to d0, d1 and d2. Drawing source columns
    // 0 to 10 at x = 10 with width 20 gives m11 = 2 and a shift of 10, so column 5 lands at 20. A
    // negative width or height gives negative factors, which mirror the picture.
    double m11 = (d1.x() - d0.x()) / (sx1 - sx0), m12 = (d1.y() - d0.y()) / (sx1 - sx0);
    double m21 = (d2.x() - d0.x()) / (sy1 - sy0), m22 = (d2.y() - d0.y()) / (sy1 - sy0);
    // The destination has shrunk to a line or a point after rounding, and the matrix could not be
    // inverted.
    if (m11 * m22 - m12 * m21 == 0)
        return true; // nothing visible
    QTransform t(m11, m12, m21, m22, d0.x() - m11 * sx0 - m21 * sy0, d0.y() - m12 * sx0 - m22 * sy0);
    IntRect src{std::min(xs, xs + ws), std::min(ys, ys + hs), std::max(xs, xs + ws), std::max(ys, ys + hs)};
    // The part read is cut to the picture, while the matrix still belongs to the full request.
    // Asking for columns -5 to 15 of a picture 10 wide reads 0 to 10 and puts them where they
    // belong, not stretched over the whole target.
    src = {std::max(src.left, 0), std::max(src.top, 0), std::min(src.right, pic.width()),
           std::min(src.bottom, pic.height())};
    if (src.IsRectEmpty())
        return true;
    return BlitOp(t, dev, pic, src, rop);
}

bool Dc::StretchPackedDib(int x, int y, int w, int h, int xs, int ys, int ws, int hs,
                          std::span<const uint8_t> packedDib, uint32_t rop)
{
    QImage img = DecodePackedDib(packedDib);
    if (img.isNull())
        return false;
    return StretchDIBits(x, y, w, h, xs, ys, ws, hs, img, rop);
}

// --- Packed bitmaps ----------------------------------------------------------------

QImage DecodePackedDib(std::span<const uint8_t> dib, bool withAlpha)
{
    // The fixed header fields are read below without further checks, so 40 bytes must be there. An
    // empty image is the answer to input that cannot be decoded.
    if (dib.size() < 40)
        return {};
    const uint8_t *p = dib.data();
    uint32_t hdr = Read32(p);
    if (hdr < 40 || hdr > dib.size())
        return {};
    int32_t w = int32_t(Read32(p + 4)), h = int32_t(Read32(p + 8));
    int bpp = Read16(p + 14);
    uint32_t compression = Read32(p + 16);
    uint32_t used = Read32(p + 32);
    bool topDown = h < 0;
    // A negative height marks rows stored from the top down. Negating in 64 bits keeps the
    // smallest 32-bit value from overflowing, and the range check below then refuses it.
    int64_t ah = topDown ? -int64_t(h) : h;
    // These bounds are checked before sizes are calculated, so stride times height stays far
    // inside 64 bits. The last test limits the picture to 268,435,456 pixels.
    if (w <= 0 || ah <= 0 || w > 65535 || ah > 65535 || int64_t(w) * ah > (int64_t(1) << 28))
        return {};
    if (compression != 0 && !(compression == 3 && (bpp == 16 || bpp == 32)))
        return {};
    // A count of 0 in the header means a full table: 16 colours at 4 bits, 256 at 8 bits.
    uint32_t colors = used;
    if (colors == 0 && bpp <= 8)
        colors = 1u << bpp;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return {};
    if (bpp <= 8 && colors > (1u << bpp))
        colors = 1u << bpp;
    // Default layout for 16 bits, five bits for each channel with the top bit unused; 32-bit
    // pixels use one byte for each channel.
    uint32_t rmask = 0x7C00, gmask = 0x03E0, bmask = 0x001F;
    if (bpp == 32) {
        rmask = 0xFF0000;
        gmask = 0xFF00;
        bmask = 0xFF;
    }
    size_t tableOffset = hdr;
    if (compression == 3) {
        if (hdr == 40) {
            if (dib.size() < 52)
                return {};
            // After a 40-byte header the three masks take another 12 bytes, so the pixel data or
            // table starts at 52.
            tableOffset = 52;
        }
        rmask = Read32(p + 40);
        gmask = Read32(p + 44);
        bmask = Read32(p + 48);
    }
    // Pictures of more than 8 bits can still carry a colour table as a hint. It is not used, but
    // its length of 4 bytes an entry has to be skipped.
    size_t bitsOffset = tableOffset + size_t(bpp <= 8 ? colors : used) * 4;
    // Rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, which need 4
    // groups, so 16 bytes.
    int64_t stride = ((int64_t(w) * bpp + 31) / 32) * 4;
    // This one check covers the colour table and every row read below, as both lie before
    // bitsOffset + stride * ah.
    if (bitsOffset > dib.size() || int64_t(dib.size() - bitsOffset) < stride * ah)
        return {};
    // The table has an entry for each index the pixels can hold, black where the file gives none,
    // so a pixel value beyond the stored colours is still a valid index.
    std::vector<QRgb> table(bpp <= 8 ? (1u << bpp) : 0, qRgb(0, 0, 0));
    for (uint32_t i = 0; i < colors && i < table.size(); ++i) {
        const uint8_t *c = p + tableOffset + i * 4;
        table[i] = qRgb(c[2], c[1], c[0]);
    }
    // Takes one channel out of a pixel and stretches it to 0 to 255. With mask 0x7C00 the shift is
    // 10 and m is 31, so a value of 16 gives 16 * 255 / 31 = 131, and 31 gives 255. An empty mask
    // gives 0; without that test the search for the lowest bit would not end.
    auto channel = [](uint32_t v, uint32_t mask) -> int {
        if (!mask)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        uint32_t m = mask >> shift;
        uint32_t c = (v >> shift) & m;
        return int(c * 255 / m);
    };
    // Only plain 32-bit rows have a fourth byte to be the alpha channel.
    const bool alpha = withAlpha && bpp == 32 && compression == 0;
    QImage img(w, int(ah), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (img.isNull())
        return {};
    for (int64_t row = 0; row < ah; ++row) {
        // Bottom-up pictures hold their last row first, so image row 0 is read from stored row ah
        // - 1.
        const uint8_t *src = p + bitsOffset + stride * (topDown ? row : ah - 1 - row);
        QRgb *dst = reinterpret_cast<QRgb *>(img.scanLine(int(row)));
        for (int x = 0; x < w; ++x) {
            switch (bpp) {
            case 1:
                // The leftmost pixel is the highest bit of its byte: pixel 10 is in byte 1 at
                // shift 7 - 2 = 5.
                dst[x] = table[(src[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                // Two pixels share a byte, and the even one is in the upper four bits.
                dst[x] = table[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
                break;
            case 8:
                dst[x] = table[src[x]];
                break;
            case 16: {
                uint32_t v = Read16(src + 2 * x);
                dst[x] = qRgb(channel(v, rmask), channel(v, gmask), channel(v, bmask));
                break;
            }
            case 24:
                // The bytes are stored blue, green, red.
                dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
                break;
            case 32: {
                uint32_t v = Read32(src + 4 * x);
                if (alpha) {
                    // Premultiplied already; a colour above its alpha is
                    // not one, and is held to it.
                    const int a = int(v >> 24);
                    dst[x] = qRgba(std::min(channel(v, rmask), a), std::min(channel(v, gmask), a),
                                   std::min(channel(v, bmask), a), a);
                } else {
                    dst[x] = qRgb(channel(v, rmask), channel(v, gmask), channel(v, bmask));
                }
                break;
            }
            }
        }
    }
    return img;
}

// --- Fingerprints ------------------------------------------------------------------

namespace {

// A 64-bit hash of the bytes fed in, eight at a time (the pictures of
// blits are fed whole).
class Fingerprint
{
public:
    void Bytes(const void *data, size_t n)
    {
        const auto *p = static_cast<const uint8_t *>(data);
        for (; n >= 8; p += 8, n -= 8) {
            uint64_t w;
            // memcpy reads the word without needing alignment. Its value follows the byte order of
            // the machine, so results compare between runs on the same kind of machine.
            std::memcpy(&w, p, 8);
            Mix(w);
        }
        // The remainder carries its length above its bytes, and seven bytes plus the length just
        // fill the word. One zero byte gives 0x100 and two give 0x20000, so trailing zeros are
        // told apart. With nothing left over, a 0 is mixed in.
        uint64_t tail = n;
        for (size_t i = 0; i < n; ++i)
            tail = (tail << 8) | p[i];
        Mix(tail);
    }
    template <typename T>
    void Value(const T &v)
    {
        // The bytes of the object are hashed as they lie in memory, so 0.0 and -0.0 differ
        // although they compare equal. Types that hold pointers would hash the address, which is
        // why images, paths and strings have methods of their own.
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&v, sizeof v);
    }
    void Path(const QPainterPath &path)
    {
        Value(int(path.fillRule()));
        const int n = path.elementCount();
        Value(n);
        for (int i = 0; i < n; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            Value(int(e.type));
            Value(e.x);
            Value(e.y);
        }
    }
    void Image(const QImage &img)
    {
        Value(int(img.format()));
        Value(img.width());
        Value(img.height());
        if (img.isNull())
            return;
        // Just the bytes that hold pixels are read, since the padding at the end of a scan line
        // has no defined content: 10 pixels of 1 bit take 2 bytes, whatever the line length.
        const size_t row = (size_t(img.width()) * size_t(img.depth()) + 7) / 8;
        for (int y = 0; y < img.height(); ++y)
            Bytes(img.constScanLine(y), row);
        const QList<QRgb> table = img.colorTable();
        for (QRgb c : table)
            Value(c);
    }
    void Transform(const QTransform &t)
    {
        for (double v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
            Value(v);
    }
    void Text(const QString &s)
    {
        // The length goes in first so that the border between two strings fed in one after the
        // other counts: "ab" and "c" differ from "a" and "bc".
        Value(s.size());
        Bytes(s.constData(), size_t(s.size()) * sizeof(QChar));
    }
    uint64_t Result() const { return m_h ^ (m_h >> 29); }

private:
    // The multiplications spread each input bit upward, and the rotations bring high bits back
    // down where the next multiplication can use them. The state is changed after each word, so
    // the order of the words matters.
    void Mix(uint64_t w)
    {
        w *= 0x87C37B91114253D5ull;
        w = (w << 31) | (w >> 33);
        m_h ^= w * 0x4CF5AD432745937Full;
        m_h = ((m_h << 27) | (m_h >> 37)) * 5 + 0x52DCE729;
    }
    uint64_t m_h = 0xCBF29CE484222325ull;
};

} // namespace

// Gives one number for a list of records, so two drawings can be compared without keeping both.
// Order counts, and list lengths are fed before their items. A new member of DcOp that affects the
// drawing has to be added here, or a change in it goes unnoticed.
uint64_t DcOpsFingerprint(const std::vector<DcOp> &ops)
{
    Fingerprint f;
    // Most ops of a drawing share a few clip regions: each is read once.
    uint64_t lastClipId = ~uint64_t(0), lastClip = 0;
    for (const DcOp &op : ops) {
        f.Value(int(op.kind));
        f.Value(op.points.size());
        for (const IntPoint &p : op.points)
            f.Value(p);
        f.Value(op.counts.size());
        for (int c : op.counts)
            f.Value(c);
        f.Value(op.rect);
        f.Value(op.corner);
        f.Value(op.stroke);
        f.Value(op.fill);
        f.Path(op.fillArea);
        f.Path(op.strokeLine);
        f.Value(op.pen);
        f.Value(op.penWidth);
        f.Value(op.brush.style);
        f.Value(op.brush.color);
        f.Value(op.brush.hatch);
        f.Image(op.brush.pattern);
        f.Value(op.rop2);
        f.Value(op.rop3);
        f.Value(op.bkMode);
        f.Value(op.bkColor);
        f.Value(op.textColor);
        f.Value(op.fillMode);
        f.Value(op.miterLimit);
        f.Value(op.stretchMode);
        f.Value(op.brushOrg);
        f.Value(op.clipped);
        if (op.clipped) {
            // The id serves to reuse the last hash but is not hashed itself: it depends on how
            // many clips were set before, and equal drawings could differ in it. The start value
            // of all ones stands for no clip read yet.
            if (op.clipId != lastClipId) {
                Fingerprint c;
                c.Path(op.clip);
                lastClipId = op.clipId;
                lastClip = c.Result();
            }
            f.Value(lastClip);
        }
        f.Value(op.dashUnit);
        f.Image(op.image);
        f.Value(op.srcRect);
        f.Transform(op.imageToDevice);
        f.Text(op.text);
        f.Value(op.smooth);
        // A missing glyph list and an empty one count the same.
        f.Value(op.glyphs ? op.glyphs->size() : size_t(0));
        if (op.glyphs)
            for (const QtGlyph &g : *op.glyphs) {
                // The font goes in by its names, size, weight and style rather than as an object,
                // so equal fonts loaded separately give the same result.
                f.Text(g.font.familyName());
                f.Text(g.font.styleName());
                f.Value(g.font.pixelSize());
                f.Value(int(g.font.weight()));
                f.Value(int(g.font.style()));
                f.Value(g.index);
                f.Value(g.hidden);
                f.Transform(g.place);
            }
    }
    return f.Result();
}

/*
 * Holds each area as a QPainterPath and, when it was made as a plain rectangle, also as integer
 * edges in m_rect. The factories order the edges of their rectangles and answer an empty region
 * for areas without extent. Combine takes the shortest route the two operands allow and falls back
 * on the path operations of Qt, whose results are no longer marked as a rectangle or as convex
 * figures. While m_isRect is set, m_path and m_rect must describe the same rectangle, since some
 * methods read one and some the other.
 */
#include "platform/DcRegion.h"

#include <QPolygonF>

#include <cmath>
#include <limits>

namespace {

IntRect Normalized(IntRect r)
{
    r.NormalizeRect();
    return r;
}

QPolygonF ToPolygon(const IntPoint *pts, int n)
{
    QPolygonF poly;
    poly.reserve(n);
    for (int i = 0; i < n; ++i)
        poly << QPointF(pts[i].x, pts[i].y);
    return poly;
}

} // namespace

// An empty rectangle leaves m_isRect unset and the path without elements, which Kind reports as
// NULLREGION.
Region Region::FromRect(const IntRect &r)
{
    Region rgn;
    IntRect n = Normalized(r);
    if (n.IsRectEmpty())
        return rgn;
    rgn.m_path.addRect(n.left, n.top, n.Width(), n.Height());
    rgn.m_isRect = true;
    rgn.m_rect = n;
    return rgn;
}

Region Region::FromEllipse(const IntRect &r)
{
    Region rgn;
    IntRect n = Normalized(r);
    if (n.IsRectEmpty())
        return rgn;
    rgn.m_path.addEllipse(QRectF(n.left, n.top, n.Width(), n.Height()));
    return rgn;
}

Region Region::FromRoundRect(const IntRect &r, int w, int h)
{
    Region rgn;
    IntRect n = Normalized(r);
    if (n.IsRectEmpty())
        return rgn;
    // w and h are whole diameters, so they are halved, and capped at half the side: on a rectangle
    // 20 wide, w = 30 gives a radius of 10 and w = 5 gives 2.5.
    double rx = std::min(std::abs(w) / 2.0, n.Width() / 2.0);
    double ry = std::min(std::abs(h) / 2.0, n.Height() / 2.0);
    // Without a radius the corners are square, and going through FromRect keeps the integer
    // shortcuts available.
    if (rx <= 0 || ry <= 0)
        return FromRect(n);
    rgn.m_path.addRoundedRect(QRectF(n.left, n.top, n.Width(), n.Height()), rx, ry);
    return rgn;
}

Region Region::FromPolygon(const IntPoint *pts, int n, int fillMode)
{
    int counts[1] = {n};
    return FromPolyPolygon(pts, counts, 1, fillMode);
}

Region Region::FromPolyPolygon(const IntPoint *pts, const int *counts, int polys, int fillMode)
{
    Region rgn;
    if (!pts || !counts)
        return rgn;
    int at = 0;
    for (int i = 0; i < polys; ++i) {
        // Fewer than three points enclose nothing, but they still have to be stepped over: with
        // counts 4, 2, 3 the figures start at points 0 and 6.
        if (counts[i] < 3) {
            at += std::max(counts[i], 0);
            continue;
        }
        rgn.m_path.addPolygon(ToPolygon(pts + at, counts[i]));
        rgn.m_path.closeSubpath();
        at += counts[i];
    }
    rgn.m_path.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    return rgn;
}

Region Region::FromPath(const QPainterPath &devicePath)
{
    Region rgn;
    // A path used as an area is closed figure by figure, under its own
    // fill rule.
    rgn.m_path = devicePath.simplified();
    // The rule is set on the result only, because simplified() has by then used the one the path
    // came with.
    rgn.m_path.setFillRule(Qt::WindingFill);
    return rgn;
}

Region Region::FromFigures(const QPainterPath &closedFigures)
{
    Region rgn;
    rgn.m_path = closedFigures;
    rgn.m_path.setFillRule(Qt::WindingFill);
    // Nothing here checks that the figures are convex; FiguresWithin relies on the caller for it.
    rgn.m_convexFigures = true;
    return rgn;
}

Region Region::FiguresWithin(const IntRect &r) const
{
    // The union of the figures cut by r is the union of each figure cut by
    // r; a convex figure cut by a rectangle is a convex polygon that turns
    // the same way. The general path intersection took time and memory
    // growing with the square of the number of figures (seconds and
    // hundreds of megabytes for a picture cut into runs).
    Region out;
    // The cut figures are still convex and turn the same way, so another cut by a rectangle can
    // take this route again.
    out.m_convexFigures = true;
    out.m_path.setFillRule(Qt::WindingFill);
    const QRectF limit(r.left, r.top, r.Width(), r.Height());
    QPolygonF figure, cut;
    // One edge of the rectangle at a time (Sutherland-Hodgman).
    auto clipEdge = [&](auto inside, auto crossing) {
        // Each edge p to q adds p if it is inside, and the crossing if the edge changes sides. The
        // square 0 to 10 cut at x >= 4 becomes (4,0), (10,0), (10,10), (4,10).
        cut.clear();
        for (qsizetype i = 0; i < figure.size(); ++i) {
            const QPointF &p = figure[i], &q = figure[(i + 1) % figure.size()];
            const bool pin = inside(p), qin = inside(q);
            if (pin)
                cut << p;
            if (pin != qin)
                cut << crossing(p, q);
        }
        std::swap(figure, cut);
    };
    // The division is sound because a crossing is asked for only when p and q lie on different
    // sides, so their x differs; the same goes for y in atY.
    auto atX = [](const QPointF &p, const QPointF &q, double x) {
        return QPointF(x, p.y() + (q.y() - p.y()) * (x - p.x()) / (q.x() - p.x()));
    };
    auto atY = [](const QPointF &p, const QPointF &q, double y) {
        return QPointF(p.x() + (q.x() - p.x()) * (y - p.y()) / (q.y() - p.y()), y);
    };
    // Finishes the figure gathered so far: one outside the limit or merely touching it is dropped,
    // one wholly inside is kept as it is, and only the rest are cut.
    auto flush = [&] {
        // A closing point that repeats the first adds nothing.
        if (figure.size() > 1 && figure.back() == figure.front())
            figure.removeLast();
        if (figure.size() >= 3) {
            const QRectF box = figure.boundingRect();
            if (box.intersects(limit)) {
                if (!limit.contains(box)) {
                    clipEdge([&](const QPointF &p) { return p.x() >= limit.left(); },
                             [&](const QPointF &p, const QPointF &q) { return atX(p, q, limit.left()); });
                    clipEdge([&](const QPointF &p) { return p.x() <= limit.right(); },
                             [&](const QPointF &p, const QPointF &q) { return atX(p, q, limit.right()); });
                    clipEdge([&](const QPointF &p) { return p.y() >= limit.top(); },
                             [&](const QPointF &p, const QPointF &q) { return atY(p, q, limit.top()); });
                    clipEdge([&](const QPointF &p) { return p.y() <= limit.bottom(); },
                             [&](const QPointF &p, const QPointF &q) { return atY(p, q, limit.bottom()); });
                }
                // Cutting can leave too few points for an area, so the count is tested again.
                if (figure.size() >= 3) {
                    out.m_path.addPolygon(figure);
                    out.m_path.closeSubpath();
                }
            }
        }
        figure.clear();
    };
    for (int i = 0; i < m_path.elementCount(); ++i) {
        const QPainterPath::Element e = m_path.elementAt(i);
        if (e.isMoveTo())
            flush();
        // Each element is taken as a corner, which holds because the figures consist of straight
        // lines.
        const QPointF p(e.x, e.y);
        if (figure.isEmpty() || p != figure.back())
            figure << p;
    }
    // No move follows the last figure, so it has to be finished here.
    flush();
    return out;
}

// The result is built in a separate region because a or b may be *this. An unknown mode returns
// before the assignment and leaves the region as it was.
int Region::Combine(const Region &a, const Region &b, int mode)
{
    Region out;
    switch (mode) {
    case RGN_COPY:
        out = a;
        break;
    case RGN_AND:
        // Integer edges give an exact result that stays a rectangle: (0,0,10,10) and (5,5,20,20)
        // give (5,5,10,10).
        if (a.m_isRect && b.m_isRect) {
            IntRect r{std::max(a.m_rect.left, b.m_rect.left), std::max(a.m_rect.top, b.m_rect.top),
                      std::min(a.m_rect.right, b.m_rect.right), std::min(a.m_rect.bottom, b.m_rect.bottom)};
            out = r.IsRectEmpty() ? Region() : FromRect(r);
        } else if (a.IsEmpty() || b.IsEmpty()) {
            // The tests on bounds below may assume that both areas hold something.
            out = Region();
        } else if (b.m_isRect && b.m_path.controlPointRect().contains(a.m_path.controlPointRect())) {
            // The control point rectangle encloses the whole outline, curves included, so
            // containment here proves that the cut changes nothing. Copying the operand also keeps
            // its flags.
            out = a;
        } else if (a.m_isRect && a.m_path.controlPointRect().contains(b.m_path.controlPointRect())) {
            out = b;
        } else if (a.m_isRect && b.m_convexFigures) {
            out = b.FiguresWithin(a.m_rect);
        } else if (b.m_isRect && a.m_convexFigures) {
            out = a.FiguresWithin(b.m_rect);
        } else {
            out.m_path = a.m_path.intersected(b.m_path);
        }
        break;
    case RGN_OR:
        if (a.IsEmpty())
            out = b;
        else if (b.IsEmpty())
            out = a;
        else
            out.m_path = a.m_path.united(b.m_path);
        break;
    case RGN_DIFF:
        // With nothing to take away, a is copied and can remain a rectangle.
        if (a.IsEmpty() || b.IsEmpty() || !a.m_path.intersects(b.m_path))
            out = a;
        else
            out.m_path = a.m_path.subtracted(b.m_path);
        break;
    case RGN_XOR:
        if (a.IsEmpty())
            out = b;
        else if (b.IsEmpty())
            out = a;
        else
            out.m_path = a.m_path.united(b.m_path).subtracted(a.m_path.intersected(b.m_path));
        break;
    default:
        return RGN_ERROR;
    }
    *this = out;
    return Kind();
}

void Region::Offset(int dx, int dy)
{
    m_path.translate(dx, dy);
    if (m_isRect)
        m_rect.OffsetRect(dx, dy);
}

bool Region::IsEmpty() const
{
    // A path may have elements and yet hold no pixel: a sliver from x = 3.1 to 3.4 rounds to 3 on
    // both sides, and its box is empty.
    if (m_isRect)
        return m_rect.IsRectEmpty();
    return m_path.isEmpty() || Box().IsRectEmpty();
}

int Region::Kind() const
{
    if (IsEmpty())
        return NULLREGION;
    // This goes by how the region was made, not by its shape: two rectangles united into a larger
    // one are still COMPLEXREGION.
    return m_isRect ? SIMPLEREGION : COMPLEXREGION;
}

IntRect Region::Box() const
{
    if (m_isRect)
        return m_rect;
    if (m_path.isEmpty())
        return {};
    QRectF b = m_path.boundingRect();
    // The pixels whose centres can lie inside.
    auto clampInt = [](double v) {
        // Only NaN differs from itself, and it cannot be converted to int. The limit of 1e9 keeps
        // the edges, and a width of up to 2e9 between them, within int.
        if (!(v == v))
            return 0;
        return int(std::clamp(v, -1e9, 1e9));
    };
    // Rounding finds the pixel centres: a left edge at 2.4 starts at pixel 2 and one at 2.6 at
    // pixel 3, while a right edge at 7.4 ends with pixel 6.
    IntRect r{clampInt(std::round(b.left())), clampInt(std::round(b.top())), clampInt(std::round(b.right())),
              clampInt(std::round(b.bottom()))};
    if (r.IsRectEmpty())
        return {};
    return r;
}

bool Region::Contains(int x, int y) const
{
    if (m_isRect)
        return m_rect.PtInRect({x, y});
    return m_path.contains(QPointF(x + 0.5, y + 0.5));
}

bool Region::IntersectsRect(const IntRect &r) const
{
    IntRect n = Normalized(r);
    if (n.IsRectEmpty() || IsEmpty())
        return false;
    // Strict comparisons leave out rectangles that only share an edge, such as 0 to 10 and 10 to
    // 20.
    if (m_isRect)
        return n.left < m_rect.right && m_rect.left < n.right && n.top < m_rect.bottom && m_rect.top < n.bottom;
    return m_path.intersects(QRectF(n.left, n.top, n.Width(), n.Height()));
}

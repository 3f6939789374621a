/*
 * Works out where the target shape and the crop window lie over a previewed picture, and turns
 * mouse drags into the percentages the record keeps. The outline is a list of elements about the
 * label's centre, with the shape itself ahead of its hole and decorations. RecalcLayout() has to
 * run before the window is placed, hit or dragged, because those steps read the picture and crop
 * rectangles it sets. During a drag only the crop rectangle changes; UpdateCropPercent() then
 * writes it back as the inverse of the layout.
 */
#include "props_image/CropGeometry.h"

#include "document/VeskDoc.h"
#include "platform/MulDiv.h"
#include "props_image/ImageAdjustRules.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Takes exclusive right and bottom edges, the convention of RightEdge() and BottomEdge(); QRect's
// two-point constructor would give a rectangle one pixel larger each way.
QRect FromEdges(int l, int t, int r, int b)
{
    return QRect(l, t, r - l, b - t);
}
} // namespace

int CropGeometry::ElementKindOfShape(int shapeKind)
{
    switch (shapeKind) {
    case 0:
        return 5;
    case 1:
    case 3:
        return 0;
    case 4:
        return 4;
    case 2:
        return 2;
    case 5:
        return 1;
    default:
        return 3;
    }
}

void CropGeometry::AddTargetOutline(int shapeKind, double width, double height)
{
    // Only the left and top edges are halved and truncated; the right and bottom add the full
    // size, so an odd size stays whole: a width of 101 runs from -50 to 51.
    const int left = int(std::trunc(-width / 2));
    const int top = int(std::trunc(-height / 2));
    AddDecoration(shapeKind, FromEdges(left, top, left + int(std::trunc(width)), top + int(std::trunc(height))));
}

void CropGeometry::AddDecoration(int shapeKind, const QRect &rect)
{
    Element e;
    e.kind = ElementKindOfShape(shapeKind);
    e.rect = rect;
    // The other kinds keep their corners as given, which for a line preserves its direction.
    // GetOutlineBounds() and MapOutlineElement() normalise for themselves.
    if (e.kind == 0 || e.kind == 4 || e.kind == 5)
        e.rect = rect.normalized();
    m_elements.push_back(e);
}

void CropGeometry::AddHoleElement(double diameter)
{
    // The radius is truncated, so a diameter of 15 gives a circle 14 across, still centred on the
    // origin.
    const int r = int(std::trunc(diameter / 2));
    Element e;
    e.kind = 0;
    e.rect = FromEdges(-r, -r, r, r);
    e.hole = true;
    m_elements.push_back(e);
}

void CropGeometry::SetTargetShape(const CVeskDoc &doc, const CLbPage *page)
{
    ClearOutline();
    const FORMDATA_LABEL *label = doc.GetLabelShape(page);
    CPointD size = doc.GetLabelSize(page);
    const int shape = label ? label->shape : SHAPE_RECT;
    // The shape goes in first because BuildTargetRegion() takes the first element that is not a
    // line as the shape. Without a label it is a plain rectangle with no hole or decorations.
    AddTargetOutline(shape, size.x, size.y);
    if (label && label->cdCaliber > 0)
        AddHoleElement(label->cdCaliber);
    // Guide shapes of a grid label repeat on every label and stay out of
    // the outline; a free label's or a plain sheet's belong to it.
    if (label && doc.Sheet.layoutKind != 1)
        for (const FORMDATA_DECO &d : label->decos)
            AddDecoration(d.kind, FromEdges(int(d.x1 - size.x / 2), int(d.y1 - size.y / 2), int(d.x2 - size.x / 2),
                                            int(d.y2 - size.y / 2)));
}

QRect CropGeometry::GetOutlineBounds() const
{
    QRect bounds;
    for (const Element &e : m_elements)
        if (e.kind != 2)
            bounds = bounds.isNull() ? e.rect.normalized() : bounds.united(e.rect.normalized());
    return bounds;
}

QRect CropGeometry::GetImageRect(const QRect &frame) const
{
    const QRect area = frame.adjusted(1, 1, -1, -1);
    // Without a picture a frame of 200 x 100 gives 178 x 78: 1 pixel and then 10 more come off
    // each side.
    if (image.isEmpty())
        return area.adjusted(10, 10, -10, -10);
    return imageadjust::PreviewImageRect(image, area);
}

QSize CropGeometry::FitTargetToImage(const QRect &bounds, const QRect &imageRect) const
{
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return {0, 0};
    // Fitting one side may let the other run past the picture. Bounds of 400 x 300 over a picture
    // of 200 x 100 give 200 x 150 here and 133 x 100 for the vertical fit.
    if (fitMode == FIT_HORIZONTAL)
        return {imageRect.width(), int(double(imageRect.width()) * bounds.height() / bounds.width() + 0.5)};
    if (fitMode == FIT_VERTICAL)
        return {int(double(imageRect.height()) * bounds.width() / bounds.height() + 0.5), imageRect.height()};
    return imageadjust::FitSizeIntoBox(bounds.size(), imageRect.size());
}

QSize CropGeometry::GetCropWindowSize(QSize target) const
{
    if (!record)
        return target;
    // The window's size is a percentage of the target, so 150 makes a target width of 200 into
    // 300.
    return {MulDiv(target.width(), record->WindowWidth(), 100), MulDiv(target.height(), record->WindowHeight(), 100)};
}

QRect CropGeometry::PlaceCropWindow(QSize size) const
{
    // Offsets count from the picture's centre in percent of the picture's size, not the target's:
    // an offset of 10 on a picture 200 wide moves the window 20 pixels right.
    QPoint c = EdgeCentre(m_imageRect);
    if (record)
        c += QPoint(MulDiv(m_imageRect.width(), record->WindowOffsetX(), 100),
                    MulDiv(m_imageRect.height(), record->WindowOffsetY(), 100));
    return QRect(c.x() - size.width() / 2, c.y() - size.height() / 2, size.width(), size.height());
}

void CropGeometry::RecalcLayout(const QRect &frame)
{
    // Must come first, since PlaceCropWindow() centres on m_imageRect.
    m_imageRect = GetImageRect(frame);
    const QSize target = imageadjust::FitSizeIntoBox(GetOutlineBounds().size(), m_imageRect.size());
    // The target at 100 percent, which UpdateCropPercent() later divides by; it ignores fitMode.
    m_targetRect = PlaceCropWindow(target);
    m_crop = PlaceCropWindow(GetCropWindowSize(target));
    // Keeps CancelDrag() from bringing back a window of the previous layout.
    m_dragStart = m_crop;
}

QRect CropGeometry::MapOutlineElement(const Element &e, const QRect &screen, const QRect &bounds)
{
    if (e.kind == 2 || bounds.width() <= 0 || bounds.height() <= 0)
        return {};
    // Each axis at its own scale: the crop window's percentages round each
    // side on its own, and the shape must fill the frame drawn round it, not
    // stand a pixel or more past its top and bottom.
    const double sx = double(screen.width()) / bounds.width(), sy = double(screen.height()) / bounds.height();
    const QRect r = e.rect.normalized();
    // Maps edges, not sizes. With bounds from -500 to 500 on a screen 200 wide, a hole from -75 to
    // 75 becomes 85 to 115.
    auto map = [&](int v, int origin, int to, double scale) { return to + int(std::lround((v - origin) * scale)); };
    return FromEdges(map(r.x(), bounds.x(), screen.x(), sx), map(r.y(), bounds.y(), screen.y(), sy),
                     map(RightEdge(r), bounds.x(), screen.x(), sx), map(BottomEdge(r), bounds.y(), screen.y(), sy));
}

QRegion CropGeometry::BuildTargetRegion(QSize window, const QRect &bounds) const
{
    const QRect screen(QPoint(0, 0), window);
    // Takes only the mapped size and centres it on the crop window's place, so it suits the shape
    // and its centre hole but would lose the position of an off-centre decoration.
    auto placed = [&](const Element &e) {
        const QRect m = MapOutlineElement(e, screen, bounds);
        return PlaceCropWindow(m.size());
    };
    size_t first = 0;
    while (first < m_elements.size() && m_elements[first].kind == 2)
        ++first;
    if (first == m_elements.size())
        return {};
    const Element &shape = m_elements[first];
    const QRect r = placed(shape);
    QRegion region;
    switch (shape.kind) {
    case 0:
        region = QRegion(r, QRegion::Ellipse);
        break;
    case 1: {
        QPainterPath path;
        path.addRoundedRect(r, r.width() / 10.0, r.height() / 10.0);
        region = QRegion(path.toFillPolygon().toPolygon());
        break;
    }
    case 4: {
        // The circle's diameter is the longer side: a 300 x 200 rectangle keeps its full width and
        // height and loses only its corners.
        const int side = std::max(r.width(), r.height());
        const QPoint c = EdgeCentre(r);
        region = QRegion(r).intersected(QRegion(QRect(c.x() - side / 2, c.y() - side / 2, side, side), QRegion::Ellipse));
        break;
    }
    default:
        region = QRegion(r);
        break;
    }
    // Only a centre hole is cut out: a guide shape drawn on the label is no
    // part of the printable area's outline.
    if (shape.kind == 0 || shape.kind == 4 || shape.kind == 5)
        for (size_t i = first + 1; i < m_elements.size(); ++i)
            if (m_elements[i].hole)
                region = region.xored(QRegion(placed(m_elements[i]), QRegion::Ellipse));
    return region;
}

QRect CropGeometry::HandleRect(const QRect &w, int handle)
{
    const int l = w.x(), t = w.y(), r = RightEdge(w), b = BottomEdge(w);
    const int cx = (l + r) / 2, cy = (t + b) / 2;
    // Handles run clockwise from the top left: even numbers are corners, odd ones the middles of
    // the sides. The tables pick the near, middle or far coordinate, and the mask with 7 keeps the
    // index within them.
    static const int xs[8] = {0, 1, 2, 2, 2, 1, 0, 0};
    static const int ys[8] = {0, 0, 0, 1, 2, 2, 2, 1};
    const int px[3] = {l, cx, r}, py[3] = {t, cy, b};
    const QPoint p(px[xs[handle & 7]], py[ys[handle & 7]]);
    return FromEdges(p.x() - 3, p.y() - 3, p.x() + 3, p.y() + 3);
}

int CropGeometry::HitTestHandle(QPoint p) const
{
    // Where handles overlap on a small window the lowest number wins. The result -1 means no
    // handle, which DragTo() treats as moving the window.
    for (int h = 0; h < 8; ++h) {
        const QRect r = HandleRect(m_crop, h);
        if (p.x() >= r.x() && p.x() < RightEdge(r) && p.y() >= r.y() && p.y() < BottomEdge(r))
            return h;
    }
    return -1;
}

void CropGeometry::BeginDrag(int handle, QPoint at)
{
    m_handle = handle;
    m_dragFrom = at;
    m_dragStart = m_crop;
}

bool CropGeometry::DragTo(QPoint p, const QRect &frame)
{
    const QRect old = m_crop;
    // Works from the window at the start of the drag, not the last one, so rounding does not build
    // up over many mouse moves.
    const QRect s = m_dragStart;
    int l = s.x(), t = s.y(), r = RightEdge(s), b = BottomEdge(s);
    if (m_handle < 0) {
        const QPoint d = p - m_dragFrom;
        l += d.x(), r += d.x(), t += d.y(), b += d.y();
        const QRect &im = m_imageRect;
        int dx = 0, dy = 0;
        // Both edges shift by the same amount, so the size holds. With the picture's right edge at
        // 300, a left edge dragged to 310 goes back to 290.
        if (r < im.x() + 10)
            dx = im.x() + 10 - r;
        else if (l > RightEdge(im) - 10)
            dx = RightEdge(im) - 10 - l;
        if (b < im.y() + 10)
            dy = im.y() + 10 - b;
        else if (t > BottomEdge(im) - 10)
            dy = BottomEdge(im) - 10 - t;
        l += dx, r += dx, t += dy, b += dy;
    } else {
        const QRect area = frame.adjusted(1, 1, -1, -1);
        const int x = std::clamp(p.x(), area.x(), RightEdge(area));
        const int y = std::clamp(p.y(), area.y(), BottomEdge(area));
        // At least 1, as both are divisors below.
        const double w0 = std::max(1, s.width()), h0 = std::max(1, s.height());
        auto rnd = [](double v) { return int(std::lround(v)); };
        switch (m_handle) {
        // In the corner cases the opposite corner stays put and the smaller of the two scales
        // wins. From 100 x 50, a pointer at 150 x 60 gives scales 1.5 and 1.2, so the window
        // becomes 120 x 60.
        case 0: {
            l = x, t = y;
            const double su = (r - x) / w0, sv = (b - y) / h0;
            if (su < sv)
                t = b - rnd(su * h0);
            else if (su > sv)
                l = r - rnd(sv * w0);
            break;
        }
        case 2: {
            r = x, t = y;
            const double sv = (b - y) / h0, su = (x - l) / w0;
            if (sv > su)
                t = b - rnd(su * h0);
            else if (sv < su)
                r = l + rnd(sv * w0);
            break;
        }
        case 4: {
            r = x, b = y;
            const double su = (x - l) / w0, sv = (y - t) / h0;
            if (su < sv)
                b = t + rnd(su * h0);
            else if (su > sv)
                r = l + rnd(sv * w0);
            break;
        }
        case 6: {
            l = x, b = y;
            const double sv = (y - t) / h0, su = (r - x) / w0;
            if (sv > su)
                b = t + rnd(su * h0);
            else if (sv < su)
                l = r - rnd(sv * w0);
            break;
        }
        case 1:
        case 5:
            (m_handle == 1 ? t : b) = y;
            // A side handle sets one dimension and the other follows in proportion, growing from
            // the left edge here and from the top edge for handles 3 and 7. Pulling 100 x 50 down
            // to a height of 75 makes it 150 wide.
            r = l + rnd(w0 * (b - t) / h0);
            break;
        default:
            (m_handle == 3 ? r : l) = x;
            b = t + rnd(h0 * (r - l) / w0);
            break;
        }
    }
    m_crop = FromEdges(l, t, r, b);
    return m_crop != old;
}

void CropGeometry::UpdateCropPercent()
{
    // These sizes are divisors below; without them the record keeps its values.
    if (!record || m_targetRect.width() <= 0 || m_targetRect.height() <= 0 || m_imageRect.width() <= 0 ||
        m_imageRect.height() <= 0)
        return;
    // Reverses GetCropWindowSize(): 300 over a target of 200 stores 150. The floor of 1 keeps a
    // tiny window from being stored as zero percent.
    record->SetWindowWidth(std::max(1, MulDiv(100, m_crop.width(), m_targetRect.width())));
    record->SetWindowHeight(std::max(1, MulDiv(100, m_crop.height(), m_targetRect.height())));
    const QPoint c = EdgeCentre(m_crop), ic = EdgeCentre(m_imageRect);
    record->SetWindowOffsetX(MulDiv(100, c.x() - ic.x(), m_imageRect.width()));
    record->SetWindowOffsetY(MulDiv(100, c.y() - ic.y(), m_imageRect.height()));
}

/*
 * Holds a closed outline as its anchors alone and works out the curve through them on request.
 * Points() derives the control points from neighbouring anchors, StoreToRecord() writes the whole
 * chain into the effect record, and LoadFromRecord() takes back the anchors only, scaled to the
 * picture's present size.
 */
#include "props_image/BezierOutline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int BezierOutline::PointCount() const
{
    const int n = AnchorCount();
    return n <= 1 ? n : 3 * n + 1;
}

std::vector<QPoint> BezierOutline::Points() const
{
    const int n = AnchorCount();
    std::vector<QPoint> out;
    if (n == 0)
        return out;
    if (n == 1)
        return {m_anchors[0]};
    out.reserve(size_t(3 * n + 1));
    // Wraps any index round the closed chain. With 2 anchors, at(-1) and at(1) are the same point,
    // so the control points fall on the anchors and the curve is a straight line there and back.
    auto at = [&](int i) { return QPointF(m_anchors[size_t(((i % n) + n) % n)]); };
    // Smooth through every anchor: each tangent follows its two neighbours.
    for (int i = 0; i < n; ++i) {
        const QPointF a = at(i), b = at(i + 1);
        const QPointF c1 = a + (b - at(i - 1)) / 6.0;
        const QPointF c2 = b - (at(i + 2) - a) / 6.0;
        out.push_back(a.toPoint());
        out.push_back(c1.toPoint());
        out.push_back(c2.toPoint());
    }
    out.push_back(m_anchors[0]);
    return out;
}

bool BezierOutline::AddAnchor(QPoint p, int imageLeft)
{
    // PointCount() goes from 1 straight to 7, so this holds from two anchors on, which also keeps
    // back() off an empty vector.
    if (PointCount() >= 4 && p == m_anchors.back())
        p.rx() += p.x() > imageLeft ? -1 : 1;
    m_anchors.push_back(p);
    // The anchor stays stored even when this is false: 998 anchors give 2995 points and true, the
    // 999th gives 2998 and false.
    return PointCount() <= kPointLimit;
}

void BezierOutline::RemoveLastAnchor()
{
    if (PointCount() < 7)
        m_anchors.clear();
    else
        m_anchors.pop_back();
}

void BezierOutline::Offset(QPoint d)
{
    for (QPoint &a : m_anchors)
        a += d;
}

void BezierOutline::MoveAnchor(int index, QPoint to)
{
    if (index >= 0 && index < AnchorCount())
        m_anchors[size_t(index)] = to;
}

namespace {
int32_t Raw32(const IMAGEEFFECT &r, size_t offset)
{
    int32_t v;
    std::memcpy(&v, r.data() + offset, 4);
    return v;
}
} // namespace

bool BezierOutline::RecordOutlineIsValid(const IMAGEEFFECT &record)
{
    // The getters clamp for drawing; here the stored numbers themselves
    // decide whether there is an outline to rebuild.
    const int32_t w = Raw32(record, 176), h = Raw32(record, 180), count = Raw32(record, 184);
    return w > 0 && h > 0 && count >= 0 && count <= IMAGEEFFECT::kMaxOutlinePoints;
}

bool BezierOutline::LoadFromRecord(const IMAGEEFFECT &record, const QRect &imageRect)
{
    Clear();
    if (!RecordOutlineIsValid(record))
        return false;
    // Stored at a width of 200 and loaded into 400, sx is 2 and an x of 50 lands 100 pixels from
    // the left edge.
    const double sx = double(imageRect.width()) / record.OutlineRefWidth();
    const double sy = double(imageRect.height()) / record.OutlineRefHeight();
    const int count = record.OutlinePointCount();
    // Stopping before the last point leaves out the repeated first anchor: a count of 7 reads
    // points 0 and 3.
    for (int i = 0; i < count - 1; i += 3) {
        const OutlinePoint p = record.OutlinePointAt(i);
        m_anchors.emplace_back(imageRect.x() + int(std::lround(p.x * sx)), imageRect.y() + int(std::lround(p.y * sy)));
    }
    // A single stored anchor is no curve.
    if (count == 1)
        m_anchors.emplace_back(imageRect.x() + int(std::lround(record.OutlinePointAt(0).x * sx)),
                               imageRect.y() + int(std::lround(record.OutlinePointAt(0).y * sy)));
    return !m_anchors.empty();
}

void BezierOutline::StoreToRecord(IMAGEEFFECT &record, const QRect &imageRect) const
{
    const std::vector<QPoint> pts = Points();
    record.SetDieCutShape(kDieCutUserOutline);
    record.SetOutlineHeader(0);
    record.SetOutlineRefWidth(imageRect.width());
    record.SetOutlineRefHeight(imageRect.height());
    // Clears the whole area, 4 bytes a point, so that a shorter outline leaves no points of a
    // longer one behind.
    std::memset(record.data() + IMAGEEFFECT::kOffsetOutlinePoints, 0, size_t(IMAGEEFFECT::kMaxOutlinePoints) * 4);
    const int count = std::min<int>(int(pts.size()), IMAGEEFFECT::kMaxOutlinePoints);
    record.SetOutlinePointCount(count);
    for (int i = 0; i < count; ++i)
        record.SetOutlinePointAt(i, OutlinePoint{int16_t(pts[size_t(i)].x() - imageRect.x()),
                                                 int16_t(pts[size_t(i)].y() - imageRect.y())});
}

#pragma once
// The user's own cut outline: a closed chain of cubic segments through the
// anchors the user clicks, as the die-cut drawing reads it from the record
// (3n + 1 points for n anchors: the anchors with two control points between
// neighbours and the first anchor again at the end).
//
// The record's outline comes from documents, so a stored count beyond the
// point area or a reference size that is not positive is no outline at all.

#include "image/ImageEffect.h"

#include <QPoint>
#include <QRect>

#include <vector>

class BezierOutline
{
public:
    // The point area of the record holds 3,000 points; the curve stops
    // growing once it holds more than this.
    static constexpr int kPointLimit = 2996;

    bool IsEmpty() const { return m_anchors.empty(); }
    int AnchorCount() const { return int(m_anchors.size()); }
    const std::vector<QPoint> &Anchors() const { return m_anchors; }
    // 0, 1, or 3n + 1 for n of 2 or more anchors.
    int PointCount() const;
    // The chain: anchors and control points, closed.
    std::vector<QPoint> Points() const;

    void Clear() { m_anchors.clear(); }
    // Adds an anchor; one that would fall on the last anchor moves a pixel
    // along x (to the left unless that leaves the picture at imageLeft).
    // False when the curve now holds more than kPointLimit points: it is
    // then full and ends there.
    bool AddAnchor(QPoint p, int imageLeft);
    // Takes the last anchor away; a curve of fewer than 7 points empties.
    void RemoveLastAnchor();
    // Moves every anchor.
    void Offset(QPoint d);
    // Moves one anchor.
    void MoveAnchor(int index, QPoint to);

    // Whether the record holds an outline that can be drawn again: a count
    // within the point area and a positive reference size.
    static bool RecordOutlineIsValid(const IMAGEEFFECT &record);
    // The record's outline scaled into imageRect (every third point is an
    // anchor); empty and false when the record holds no valid outline.
    bool LoadFromRecord(const IMAGEEFFECT &record, const QRect &imageRect);
    // Shape 255 with this outline, relative to imageRect's top-left and
    // scaled to its size.
    void StoreToRecord(IMAGEEFFECT &record, const QRect &imageRect) const;

private:
    std::vector<QPoint> m_anchors;
};

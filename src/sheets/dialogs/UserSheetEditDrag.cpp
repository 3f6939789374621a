// The user-sheet editor's picture: the sheet with the current free label's
// handles, and moving and resizing that label with the mouse.
#include "sheets/dialogs/UserSheetEdit.h"

#include "platform/DcRecording.h"

#include <QPainter>

#include <algorithm>

namespace {
// Smallest width and height a resize leaves, so an edge can't be dragged past its opposite one.
constexpr double kMinLabel = 3; // millimetres
// Painting and hit testing both use this reach, so the visible 7 by 7 square is exactly the part
// that can be grabbed.
constexpr int kHandleReach = 3; // pixels beyond the handle's point
} // namespace

IntRect CUserSheetEdit::PictureRect() const
{
    const QRect r = m_picture->rect();
    // QRect::right() and bottom() name the last pixel inside, so 1 is added to get the exclusive
    // edge an IntRect holds. A frame 200 pixels wide gives 5 to 195.
    return IntRect{r.left() + 5, r.top() + 5, r.right() + 1 - 5, r.bottom() + 1 - 5};
}

void CUserSheetEdit::SetPictureMapping(Dc &dc) const
{
    // Painting, hit testing and dragging all take their mapping from here; a different one in any
    // of them would put the handles away from where they are drawn.
    m_edit.SetPreviewMapping(dc, nullptr, true, PictureRect());
    m_edit.OffsetPreviewOrigin(dc);
}

IntPoint CUserSheetEdit::ToDevice(double x, double y) const
{
    RecordingDc dc;
    SetPictureMapping(dc);
    // The mapping works on whole units, so fractions of a millimetre are cut off: 12.7 is placed
    // as 12.
    IntPoint p{int(x), int(y)};
    dc.LPtoDP(&p, 1);
    return p;
}

IntPoint CUserSheetEdit::GetHandlePoint(const IntRect &r, int handle)
{
    // Handles are numbered clockwise from the top left, corners even and edge middles odd.
    // ResizeLabelRect picks the edges to move by these same numbers.
    const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    switch (handle) {
    case 0:
        return {r.left, r.top};
    case 1:
        return {mx, r.top};
    case 2:
        return {r.right, r.top};
    case 3:
        return {r.right, my};
    case 4:
        return {r.right, r.bottom};
    case 5:
        return {mx, r.bottom};
    case 6:
        return {r.left, r.bottom};
    default:
        return {r.left, my};
    }
}

namespace {
IntRect truncated(const CRectD &r)
{
    return r.ToCRect();
}
} // namespace

int CUserSheetEdit::HitTestHandle(const IntPoint &point) const
{
    CRectD label;
    if (m_nLayout != 2 || m_nCurrent < 0 || !m_edit.GetLabelRect(label, true, m_nCurrent))
        return -1;
    RecordingDc dc;
    SetPictureMapping(dc);
    const IntRect r = truncated(label);
    // On a small label the squares can overlap; the lowest number then wins.
    for (int h = 0; h < 8; ++h) {
        IntPoint p = GetHandlePoint(r, h);
        dc.LPtoDP(&p, 1);
        if (point.x >= p.x - kHandleReach && point.x <= p.x + kHandleReach && point.y >= p.y - kHandleReach &&
            point.y <= p.y + kHandleReach)
            return h;
    }
    return -1;
}

void CUserSheetEdit::paintPicture(QPainter &painter, const QRect &rect)
{
    const bool free = m_nLayout == 2 && m_nCurrent >= 0;
    PaintSheetPicture(painter, rect, &m_edit, 2, 3, false, true, false, free ? m_nCurrent : -1);
    RecordingDc dc;
    SetPictureMapping(dc);
    painter.save();
    painter.setClipRect(rect.adjusted(2, 2, -2, -2));
    CRectD label;
    if (free && m_edit.GetLabelRect(label, true, m_nCurrent)) {
        const IntRect r = truncated(label);
        for (int h = 0; h < 8; ++h) {
            IntPoint p = GetHandlePoint(r, h);
            dc.LPtoDP(&p, 1);
            painter.fillRect(QRect(p.x - kHandleReach, p.y - kHandleReach, 2 * kHandleReach + 1, 2 * kHandleReach + 1),
                             Qt::black);
        }
    }
    if (m_feedback) {
        IntRect r = truncated(*m_feedback);
        dc.LPtoDP(r);
        painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // A QRect made from two points includes both, hence the 1 taken off the exclusive right
        // and bottom.
        painter.drawRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    }
    painter.restore();
}

void CUserSheetEdit::MoveLabelRect(CRectD &r, double dx, double dy, double paperWidth, double paperHeight)
{
    // The size is taken before the move, so a label stopped at the paper's edge keeps it. On paper
    // 100 wide, a label from 60 to 90 moved by 20 reaches 110 and is set back to 70 to 100.
    const double w = r.right - r.left, h = r.bottom - r.top;
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    if (r.left < 0) {
        r.left = 0;
        r.right = w;
    }
    if (r.top < 0) {
        r.top = 0;
        r.bottom = h;
    }
    if (r.right > paperWidth) {
        r.right = paperWidth;
        r.left = paperWidth - w;
    }
    if (r.bottom > paperHeight) {
        r.bottom = paperHeight;
        r.top = paperHeight - h;
    }
}

void CUserSheetEdit::ResizeLabelRect(CRectD &r, int handle, double dx, double dy, double paperWidth,
                                     double paperHeight)
{
    if (handle < 0 || handle > 7)
        return;
    // A corner handle belongs to two sides and moves both; an edge handle moves one.
    const bool left = handle == 0 || handle == 6 || handle == 7;
    const bool right = handle == 2 || handle == 3 || handle == 4;
    const bool top = handle == 0 || handle == 1 || handle == 2;
    const bool bottom = handle == 4 || handle == 5 || handle == 6;
    if (left) {
        r.left = std::max(0.0, r.left + dx);
        // The opposite edge stays put and this one stops short of it: left 40, right 50 and dx 9
        // give 47, not 49.
        if (r.left > r.right - kMinLabel)
            r.left = r.right - kMinLabel;
    }
    if (top) {
        r.top = std::max(0.0, r.top + dy);
        if (r.top > r.bottom - kMinLabel)
            r.top = r.bottom - kMinLabel;
    }
    if (right) {
        // The minimum is applied before the paper's limit, so the paper has the last word.
        r.right = std::max(r.right + dx, r.left + kMinLabel);
        r.right = std::min(r.right, paperWidth);
    }
    if (bottom) {
        r.bottom = std::max(r.bottom + dy, r.top + kMinLabel);
        r.bottom = std::min(r.bottom, paperHeight);
    }
}

void CUserSheetEdit::DrawDragFeedback(double dx, double dy, bool copyValues, bool commit)
{
    if (m_nCurrent < 0 || size_t(m_nCurrent) >= m_edit.front.free.size())
        return;
    // Works on a copy taken from the unchanged label, so the offset must be the whole way since
    // the press. Adding up single mouse steps would go wrong here, since m_edit doesn't change
    // until commit.
    FORMDATA scratch = m_edit;
    FORMDATA_FREE &label = scratch.front.free[size_t(m_nCurrent)];
    CRectD r(label.x, label.y, label.x + label.labelWidth, label.y + label.labelHeight);
    // A grabbed handle goes before moving, as OnMouseMove sets m_bMoving in both cases.
    if (m_nHandle >= 0)
        ResizeLabelRect(r, m_nHandle, dx, dy, scratch.width, scratch.height);
    else if (m_bMoving)
        MoveLabelRect(r, dx, dy, scratch.width, scratch.height);
    label.x = r.left;
    label.y = r.top;
    label.labelWidth = r.right - r.left;
    label.labelHeight = r.bottom - r.top;
    if (copyValues) {
        m_dLeft = label.x;
        m_dTop = label.y;
        m_dLabelWidth = label.labelWidth;
        m_dLabelHeight = label.labelHeight;
    }
    // paintPicture draws this outline until OnLButtonUp clears it.
    m_feedback = r;
    m_picture->update();
    if (commit)
        m_edit = scratch;
}

void CUserSheetEdit::OnLButtonDown(const IntPoint &point)
{
    if (m_nLayout != 2 || m_nCurrent < 0)
        return;
    const QRect inside = m_picture->rect().adjusted(2, 2, -2, -2);
    if (!inside.contains(point.x, point.y))
        return;
    // The current label's handles are tried first, so they can be grabbed even where they lie over
    // another label.
    m_nHandle = HitTestHandle(point);
    if (m_nHandle < 0) {
        RecordingDc dc;
        SetPictureMapping(dc);
        int found = -1;
        // Runs from the end of the list, so where labels overlap the later one is taken.
        for (int n = int(m_edit.front.free.size()) - 1; n >= 0 && found < 0; --n) {
            CRectD label;
            if (!m_edit.GetLabelRect(label, true, n))
                continue;
            IntRect r = truncated(label);
            dc.LPtoDP(r);
            if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
                found = n;
        }
        // A press on empty paper returns before the capture is set, so the moves after it do
        // nothing.
        if (found < 0)
            return;
        // The index must change first, because the values are then loaded for the new current
        // label.
        m_nCurrent = found;
        LoadLabelValues();
        UpdateData(false);
        m_picture->update();
        // A press alone only selects; OnMouseMove turns it into a move.
        m_bMoving = 0;
    }
    m_nPressX = point.x;
    m_nPressY = point.y;
    m_dDragX = m_dDragY = 0;
    m_bCapture = true;
}

namespace {
// The offset between two device points in whole sheet units.
void logicalOffset(const Dc &dc, const IntPoint &from, const IntPoint &to, double &dx, double &dy)
{
    // Both points are mapped back and subtracted, so the origin drops out and whole units remain.
    // A label at 12.5 dragged by 3 lands on 15.5 and keeps its fraction.
    IntPoint pts[2] = {from, to};
    dc.DPtoLP(pts, 2);
    dx = pts[1].x - pts[0].x;
    dy = pts[1].y - pts[0].y;
}
} // namespace

void CUserSheetEdit::OnMouseMove(const IntPoint &point)
{
    if (!m_bCapture || m_nLayout != 2 || m_nCurrent < 0)
        return;
    // Must be set before DrawDragFeedback, which otherwise leaves a label without a grabbed handle
    // where it is.
    m_bMoving = 1;
    RecordingDc dc;
    SetPictureMapping(dc);
    logicalOffset(dc, {m_nPressX, m_nPressY}, point, m_dDragX, m_dDragY);
    DrawDragFeedback(m_dDragX, m_dDragY, true, false);
    FormatValues(true, false, false, true);
    UpdateData(false);
}

void CUserSheetEdit::OnLButtonUp(const IntPoint &point)
{
    if (m_bCapture && m_nLayout == 2 && m_nCurrent >= 0) {
        m_bCapture = false;
        RecordingDc dc;
        SetPictureMapping(dc);
        // Measured again to the release point, which may differ from the last move seen.
        logicalOffset(dc, {m_nPressX, m_nPressY}, point, m_dDragX, m_dDragY);
        // The commit puts the new rectangle into m_edit before the label's values are stored and
        // the controls updated.
        DrawDragFeedback(m_dDragX, m_dDragY, true, true);
        FormatValues(true, false, false, true);
        StoreLabelValues(false);
        UpdateControls();
        UpdateData(false);
    }
    // The drag state is cleared on every release, also when no drag was running, so nothing
    // carries over into the next press.
    m_bCapture = false;
    m_feedback.reset();
    m_picture->update();
    m_dDragX = m_dDragY = 0;
    m_nPressX = m_nPressY = -1000;
    m_bMoving = 0;
    m_nHandle = -1;
}

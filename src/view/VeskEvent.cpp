// The design view's host object: snapping, auto-scrolling, the tool after a
// creation, click modes, guide-line drags and merge values.
#include "view/VeskEvent.h"

#include <QFileInfo>

#include "codeparts/LbNumberingParts.h"
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "parts/LbWmfParts.h"
#include "textparts/LbTextParts.h"
#include "platform/Dc.h"
#include "platform/Profile.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Capture distances in device pixels.
constexpr double kPartCapture = 4.0;
constexpr double kGuideCapture = 6.0;
// Grabbing a guide needs a closer hit than snapping to it: 4 pixels away, a dragged point is
// captured but a press does not pick the guide up.
constexpr double kGuideGrab = 3.0;

// Bounds of a part's points.
CRectD PointBounds(CLbParts *part)
{
    // A part without points gives the rectangle as constructed. The snapping loops skip such parts
    // before they ask for bounds.
    CRectD r;
    if (part->GetPointCount() > 0)
        GetBoundingRectD(int(part->GetPointCount()), part->PointArray(), r);
    return r;
}

// Merge column titles with a meaning (code page 932).
constexpr const char *kRoleTitles[] = {
    "\x97\x58\x95\xd6\x94\xd4\x8d\x86", // 郵便番号
    "\x96\xbc\x91\x4f",                 // 名前
    "\x8f\x5a\x8f\x8a" "1",             // 住所1
    "\x8f\x5a\x8f\x8a" "2",             // 住所2
};

} // namespace

// Both pointers must name the same view: m_pView is what this class works with, m_pWindow belongs
// to the base class.
void CVeskEvent::AttachView(CVeskView *view)
{
    m_pView = view;
    m_pWindow = view;
}

bool CVeskEvent::IsFineSelect(CLbParts *part)
{
    if (!m_pView || dynamic_cast<CLbWmfParts *>(part))
        return false;
    const int tool = m_pView->CurrentToolKind();
    // While a tool of any kind but 0 and 3 holds the mouse, the answer stays no, even with point
    // editing switched on.
    if (tool != 0 && tool != 3 && m_pView->HasCapture())
        return false;
    return m_pView->PointEditMode != 0;
}

CSizeD &CVeskEvent::GetHandleHalfSize(CSizeD &out, CLbParts *)
{
    // Four device pixels each way, turned into layout units, so that the handles keep their size
    // on the screen at every zoom.
    out = {4.0, 4.0};
    DPtoLPSize(out);
    return out;
}

// --- snapping ---

double CVeskEvent::SnapToGrid(double c, double o, int pitch)
{
    // Without a pitch there is no grid: the coordinate comes back unchanged and the division below
    // is avoided.
    if (pitch <= 0)
        return c;
    // With o = -500 and pitch 50, c = -430 gives 1.4 + 0.5, cut to 1, so -450. The cut goes toward
    // zero: anything less than one and a half pitches before the origin lands on the origin
    // itself. GetGridOrigin returns the first grid line on the label, so the narrow strip before
    // that line snaps onto the label, not off it.
    const double n = std::trunc((c - o) / pitch + 0.5);
    return o + pitch * n;
}

// The label is centred on 0,0. Whatever corner the rulers count from, the result is the leftmost
// and topmost grid line that still lies on the label, which is where SnapToGrid has to start.
CPointD CVeskEvent::GetGridOrigin(double w, double h, int P, int origin)
{
    const int x0 = TruncToInt(-w / 2), y0 = TruncToInt(-h / 2), x1 = TruncToInt(w / 2), y1 = TruncToInt(h / 2);
    if (P <= 0)
        return {double(x0), double(y0)};
    // Whole pitches are counted back from the far edge. A label 1030 wide with P = 100 runs from
    // -515 to 515; ten pitches fit, so the first line is at -485 and the right edge itself is a
    // grid line.
    const int right = x1 - P * ((x1 - x0) / P);
    const int bottom = y1 - P * ((y1 - y0) / P);
    // Here the middle must be a grid line: of the same label's half width, 515, five pitches fit,
    // which puts the first line at -500.
    const int cx = (x0 + x1) / 2 - P * (TruncToInt((x1 - x0) * 0.5) / P);
    const int cy = (y0 + y1) / 2 - P * (TruncToInt((y1 - y0) * 0.5) / P);
    switch (origin) {
    case 1:
        return {double(right), double(y0)};
    case 2:
        return {double(cx), double(cy)};
    case 3:
        return {double(x0), double(bottom)};
    case 4:
        return {double(right), double(bottom)};
    default:
        return {double(x0), double(y0)};
    }
}

bool CVeskEvent::SnapPointToParts(CPointD &point)
{
    if (!m_pView || !m_pView->CurPage)
        return false;
    // The distances are measured in device pixels from the point as it came in. This copy is
    // needed because point is overwritten during the loop, and later edges must not be compared
    // with an already snapped position.
    const CPointD p = m_pView->LPtoDPExact(point);
    double bestX = kPartCapture, bestY = kPartCapture;
    bool snapped = false;
    CLbPage *page = m_pView->CurPage;
    for (CLbParts *part : page->GetParts()) {
        // Selected parts are left out, or a part being dragged would catch on its own edges.
        if (page->IsSelected(part) || !part->GetPointCount())
            continue;
        const CRectD b = PointBounds(part);
        const CPointD lt = m_pView->LPtoDPExact({b.left, b.top});
        const CPointD rb = m_pView->LPtoDPExact({b.right, b.bottom});
        const double xs[2][2] = {{lt.x, b.left}, {rb.x, b.right}};
        // The two axes are settled separately, so x may come from one part and y from another. The
        // nearest edge wins, and of two equally near ones the first. The layout value of the edge
        // is taken over, not a pixel converted back, so the point meets the edge exactly.
        for (const auto &e : xs)
            if (std::fabs(e[0] - p.x) < bestX) {
                bestX = std::fabs(e[0] - p.x);
                point.x = e[1];
                snapped = true;
            }
        const double ys[2][2] = {{lt.y, b.top}, {rb.y, b.bottom}};
        for (const auto &e : ys)
            if (std::fabs(e[0] - p.y) < bestY) {
                bestY = std::fabs(e[0] - p.y);
                point.y = e[1];
                snapped = true;
            }
    }
    return snapped;
}

bool CVeskEvent::SnapPointToGuides(CPointD &point)
{
    if (!m_pView || !m_pView->GuideSnap)
        return false;
    const CPointD p = m_pView->LPtoDPExact(point);
    bool snapped = false;
    // The first guide in the list within reach is taken, not the nearest: with guides 5 and 1
    // pixels away, in that order, the point goes to the one 5 away.
    for (double g : m_pView->HorzGuides)
        if (std::fabs(m_pView->LPtoDPExact({0, g}).y - p.y) < kGuideCapture) {
            point.y = g;
            snapped = true;
            break;
        }
    for (double g : m_pView->VertGuides)
        if (std::fabs(m_pView->LPtoDPExact({g, 0}).x - p.x) < kGuideCapture) {
            point.x = g;
            snapped = true;
            break;
        }
    return snapped;
}

bool CVeskEvent::SnapPointToGrid(CPointD &point)
{
    // A hidden grid does not pull: it has to be both shown and switched on for snapping.
    if (!m_pView || !m_pView->GridShow || !m_pView->GridSnap || m_pView->GridPitch <= 0)
        return false;
    CVeskDoc *doc = m_pView->GetDocument();
    if (!doc)
        return false;
    const CPointD size = doc->GetLabelSize(m_pView->CurPage);
    const CPointD o = GetGridOrigin(size.x, size.y, m_pView->GridPitch, ViewServices::Get().RulerOrigin());
    point.x = SnapToGrid(point.x, o.x, m_pView->GridPitch);
    point.y = SnapToGrid(point.y, o.y, m_pView->GridPitch);
    // The answer is true even when the point already lay on the grid.
    return true;
}

void CVeskEvent::ClampPoint(CPointD &point)
{
    // A snap on one axis ends the search for both: a point caught by a part's left edge keeps its
    // free y, even with a guide or grid line close by. The base class has the last word on the
    // result.
    if (!SnapPointToParts(point))
        if (!SnapPointToGuides(point))
            SnapPointToGrid(point);
    CLbEventDefine::ClampPoint(point);
}

bool CVeskEvent::SnapRectToParts(CPointD &offset, const CRectD &rect)
{
    if (!m_pView || !m_pView->CurPage)
        return false;
    // The rectangle is tested where the offset would put it. It is not updated while the parts are
    // compared, so every distance refers to the same position.
    CRectD moved = rect;
    moved.OffsetRect(offset.x, offset.y);
    const CPointD mlt = m_pView->LPtoDPExact({moved.left, moved.top});
    const CPointD mrb = m_pView->LPtoDPExact({moved.right, moved.bottom});
    double bestX = kPartCapture, bestY = kPartCapture, corrX = 0, corrY = 0;
    CLbPage *page = m_pView->CurPage;
    for (CLbParts *part : page->GetParts()) {
        if (page->IsSelected(part) || !part->GetPointCount())
            continue;
        const CRectD b = PointBounds(part);
        const CPointD lt = m_pView->LPtoDPExact({b.left, b.top});
        const CPointD rb = m_pView->LPtoDPExact({b.right, b.bottom});
        // part edge (device, layout) against rectangle edge (device, layout)
        const double xs[4][4] = {{lt.x, b.left, mlt.x, moved.left},
                                 {rb.x, b.right, mlt.x, moved.left},
                                 {lt.x, b.left, mrb.x, moved.right},
                                 {rb.x, b.right, mrb.x, moved.right}};
        // Either side may meet either side of another part, hence four pairs on each axis. With a
        // part edge at 100 and the moved left edge at 103, the correction is -3 and an offset of
        // 20 becomes 17.
        for (const auto &e : xs)
            if (std::fabs(e[0] - e[2]) < bestX) {
                bestX = std::fabs(e[0] - e[2]);
                corrX = e[1] - e[3];
            }
        const double ys[4][4] = {{lt.y, b.top, mlt.y, moved.top},
                                 {rb.y, b.bottom, mlt.y, moved.top},
                                 {lt.y, b.top, mrb.y, moved.bottom},
                                 {rb.y, b.bottom, mrb.y, moved.bottom}};
        for (const auto &e : ys)
            if (std::fabs(e[0] - e[2]) < bestY) {
                bestY = std::fabs(e[0] - e[2]);
                corrY = e[1] - e[3];
            }
    }
    if (corrX == 0 && corrY == 0)
        return false;
    // An axis on which nothing was in reach keeps a correction of 0 and so its offset.
    offset.x += corrX;
    offset.y += corrY;
    return true;
}

bool CVeskEvent::SnapRectToGuides(CPointD &offset, const CRectD &rect)
{
    if (!m_pView || !m_pView->GuideSnap)
        return false;
    CRectD moved = rect;
    moved.OffsetRect(offset.x, offset.y);
    const CPointD lt = m_pView->LPtoDPExact({moved.left, moved.top});
    const CPointD rb = m_pView->LPtoDPExact({moved.right, moved.bottom});
    // The first guide that the near edge, or else the far edge, lies within
    // reach of corrects the offset on that axis.
    auto axis = [this](const std::vector<double> &guides, bool vertical, double nearDev, double nearEdge,
                       double farDev, double farEdge, double &offsetAxis) {
        for (double g : guides) {
            // The guide's value is put into both coordinates, as only the one for its orientation
            // is read afterwards.
            const CPointD gd = m_pView->LPtoDPExact({g, g});
            const double at = vertical ? gd.x : gd.y;
            if (std::fabs(nearDev - at) < kGuideCapture) {
                // With the edge at 98 and the guide at 100, the offset grows by 2, which sets the
                // edge on the guide.
                offsetAxis -= nearEdge - g;
                return true;
            }
            if (std::fabs(farDev - at) < kGuideCapture) {
                offsetAxis -= farEdge - g;
                return true;
            }
        }
        return false;
    };
    // The results are stored first and joined afterwards. Joined directly, a hit on the horizontal
    // guides would keep the vertical ones from being tried.
    const bool h = axis(m_pView->HorzGuides, false, lt.y, moved.top, rb.y, moved.bottom, offset.y);
    const bool v = axis(m_pView->VertGuides, true, lt.x, moved.left, rb.x, moved.right, offset.x);
    return h || v;
}

bool CVeskEvent::SnapRectToGrid(CPointD &offset, const CRectD &rect)
{
    if (!m_pView || !m_pView->GridShow || !m_pView->GridSnap || m_pView->GridPitch <= 0)
        return false;
    CVeskDoc *doc = m_pView->GetDocument();
    if (!doc)
        return false;
    const int P = m_pView->GridPitch;
    const CPointD size = doc->GetLabelSize(m_pView->CurPage);
    const CPointD o = GetGridOrigin(size.x, size.y, P, ViewServices::Get().RulerOrigin());
    CRectD moved = rect;
    moved.OffsetRect(offset.x, offset.y);
    // The edge that moves less decides; the far edge on a tie.
    auto pick = [P](double nearEdge, double farEdge, double origin) {
        // The result is how far the chosen edge lies past its grid line, to be taken off the
        // offset. With P = 50 and the origin at 0, edges at 60 and 145 would move by 10 and 5; the
        // far edge decides, the result is -5 and the offset grows by 5.
        const double n = SnapToGrid(nearEdge, origin, P), f = SnapToGrid(farEdge, origin, P);
        return std::fabs(n - nearEdge) < std::fabs(f - farEdge) ? nearEdge - n : farEdge - f;
    };
    offset.y -= pick(moved.top, moved.bottom, o.y);
    offset.x -= pick(moved.left, moved.right, o.x);
    return true;
}

void CVeskEvent::ClampMoveOffset(CPointD &offset, const CRectD &rect)
{
    // The order is that of ClampPoint, and here too a hit on one axis leaves the other axis to the
    // same source.
    if (!SnapRectToParts(offset, rect))
        if (!SnapRectToGuides(offset, rect))
            SnapRectToGrid(offset, rect);
    CLbEventDefine::ClampMoveOffset(offset, rect);
}

void CVeskEvent::KeepOnLabel(CPointD &offset, const CRectD &rect)
{
    CVeskDoc *doc = m_pView ? m_pView->GetDocument() : nullptr;
    if (!doc || !m_pView->CurPage)
        return;
    const CPointD size = doc->GetLabelSize(m_pView->CurPage);
    auto keep = [](double &d, double lo, double hi, double half) {
        // The far edge is pulled in first and the near edge second, so the near edge wins when
        // both can't fit. With half = 50 and a rectangle from -40 to 80, d becomes -30 and then
        // -10: it ends at -50 to 70.
        if (hi + d > half)
            d = half - hi;
        if (lo + d < -half)
            d = -half - lo;
    };
    keep(offset.x, rect.left, rect.right, size.x / 2);
    keep(offset.y, rect.top, rect.bottom, size.y / 2);
}

void CVeskEvent::SnapMoveOffset(CPointD &offset, const CRectD &rect)
{
    // Unlike ClampMoveOffset this passes over the edges of other parts; the closing call is still
    // the base class's ClampMoveOffset.
    if (!SnapRectToGuides(offset, rect))
        SnapRectToGrid(offset, rect);
    CLbEventDefine::ClampMoveOffset(offset, rect);
}

// --- scrolling ---

void CVeskEvent::AutoScroll(CLbToolContext *tool, int, double x, double y)
{
    if (!m_pView)
        return;
    const CPointD p = m_pView->LPtoDPExact({x, y});
    IntRect c = m_pView->GetClientRect();
    // The area is a pixel smaller on each side, so scrolling can begin while the pointer is still
    // on the window's border pixels.
    c.InflateRect(-1, -1);
    if (p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom) {
        SetAutoScrollTimer(0);
        return;
    }
    const IntPoint before = m_pView->GetScrollPosition();
    IntPoint to = before;
    if (p.x <= c.left)
        to.x -= kAutoScrollStep;
    else if (p.x > c.right)
        to.x += kAutoScrollStep;
    if (p.y < c.top)
        to.y -= kAutoScrollStep;
    else if (p.y > c.bottom)
        to.y += kAutoScrollStep;
    if (to.x != before.x || to.y != before.y) {
        m_pView->ScrollToPosition(to);
        // The position is read back because the view may stop short at the end of its range. Only
        // the distance really scrolled may move the tool's point.
        const IntPoint after = m_pView->GetScrollPosition();
        if ((after.x != before.x || after.y != before.y) && tool) {
            // The feedback drawn at the last point moved with the picture.
            const CPointD a = m_pView->DPtoLPExact({0, 0});
            const CPointD b = m_pView->DPtoLPExact({double(after.x - before.x), double(after.y - before.y)});
            // The difference of two converted points is used, so the scroll position cancels out
            // and only the distance remains. Without this shift, feedback erased by drawing it
            // again would miss its old place.
            tool->currentPoint.x += b.x - a.x;
            tool->currentPoint.y += b.y - a.y;
        }
    }
    // The timer stays on as long as the pointer is outside, so scrolling goes on while the mouse
    // is held still.
    SetAutoScrollTimer(1);
}

void CVeskEvent::SetAutoScrollTimer(int on)
{
    if (m_pView)
        m_pView->SetScrollTimer(on != 0);
}

void CVeskEvent::DragScroll(CPointD &anchor, double x, double y)
{
    // The anchor is in device pixels: the picture follows the mouse.
    if (!m_pView)
        return;
    // Converted before any scrolling, since the same layout point has another device position
    // afterwards.
    const CPointD p = m_pView->LPtoDPExact({x, y});
    const int dx = RoundToInt(anchor.x - p.x), dy = RoundToInt(anchor.y - p.y);
    IntPoint pos = m_pView->GetScrollPosition();
    // The anchor follows on an axis only when that axis scrolls by at least a pixel. Smaller
    // movements leave it in place and add up: 0.4 pixels does nothing, 0.8 from the same anchor
    // scrolls by one.
    if (dx != 0) {
        pos.x += dx;
        m_pView->ScrollToPosition(pos);
        anchor.x = p.x;
    }
    if (dy != 0) {
        pos.y += dy;
        m_pView->ScrollToPosition(pos);
        anchor.y = p.y;
    }
}

// --- tools ---

int CVeskEvent::GetToolAfterGesture(CLbToolContext *)
{
    // The select tool follows every gesture, whatever tool made it.
    return 0;
}

int CVeskEvent::GetToolAfterCreate(CLbToolContext *tool, CLbPage *page, CLbParts *part)
{
    // A missing tool counts as kind 0, so the select tool follows. Other kinds keep their tool
    // only while continuous creation is on.
    const int kind = tool ? tool->toolKind : 0;
    const int continuous = m_pView ? m_pView->ContinuousCreate : 0;
    switch (kind) {
    case 0:
    case 3:
    case 4:
        return 0;
    case 2:
        // A placed part is finished: the select tool follows every placement
        // (the point tool's part is emptied and would make a dot next).
        if (m_pView && m_pView->ToolSet.m_bPlacing)
            return 0;
        return continuous ? 2 : 0;
    default:
        // The frame is settled before editing begins. Only a text that really went into editing is
        // remembered as fresh, together with the history count that later tells whether its undo
        // step is still the newest.
        if (part && page && part->IsText()) {
            if (auto *text = dynamic_cast<CLbTextParts *>(part))
                FrameClickedText(*text, page);
            // The tool took the label's copy for this text just before.
            if (part->BeginInPlaceEdit(page, this))
                m_freshText = {part, m_nHistoryChanges, m_bModifiedBeforeStep};
        }
        return continuous ? kind : 0;
    }
}

void CVeskEvent::FrameClickedText(CLbTextParts &text, CLbPage *page)
{
    // A dragged frame is the user's; a click leaves a dot, which the text
    // takes as where it starts: it runs from there to the label's edge
    // (right in horizontal, down in vertical writing) and then on in a new
    // line or column, and fits its text when the first editing ends.
    const CRectD box = text.GetTextFrame();
    const double tenth = GetUnitsPerInch() / 10;
    CVeskDoc *doc = m_pView ? m_pView->GetDocument() : nullptr;
    // Both sides must be under a tenth of an inch for a click: a long, thin frame counts as
    // dragged and is left alone.
    if (!doc || text.GetPointCount() == 0 || box.Width() >= tenth || box.Height() >= tenth)
        return;
    const CPointD size = doc->GetLabelSize(page);
    const int w = int(size.x), h = int(size.y);
    // The text takes the rectangle's length from the click on.
    const CPointD at = text.PointArray()[0];
    // The label's far edge is at w - w / 2, which gives an odd width its extra unit: 101 ends at
    // 51. The maximum keeps the rectangle from turning inside out when the click lies beyond that
    // edge.
    const CRectD rest(at.x, at.y, std::max<double>(at.x, w - w / 2), std::max<double>(at.y, h - h / 2));
    // Layout, gradients and insert style are handed back as they are; the rectangle alone is new.
    TEXTCONTENT content{rest, text.m_layout, text.m_fillGrad,
                        text.m_insertStyle, text.m_shadowGrad};
    text.SetContent(this, &content);
    if (text.m_bSnug) {
        if (text.m_dGrowFloor > 0) {
            // Its lines break where the label ends: clicked within a few
            // characters of that edge, they would break after every
            // character and run off the label across them. It starts where
            // a few characters fit instead (the whole label's length on a
            // shorter one).
            constexpr double kFewCharacters = 6;
            const bool vertical = text.IsVertical();
            const CRectD f = text.GetTextFrame();
            // The frame's extent across the writing direction serves as the size of one character.
            const double em = vertical ? f.Width() : f.Height();
            const double few = std::min(kFewCharacters * em, vertical ? size.y : size.x);
            // A reference, so that the assignment below changes the text's own room in its writing
            // direction.
            double &room = vertical ? text.m_growRoom.cy : text.m_growRoom.cx;
            if (room < few) {
                // With em = 40, six characters need 240. If 100 are left, the room becomes 240 and
                // the text starts 140 earlier; on a label 200 long it would get 200.
                const double back = few - room;
                room = few;
                text.Move(vertical ? 0.0 : -back, vertical ? -back : 0.0);
            }
        }
        // A snug frame keeps the size it is given: clicked near an edge, it
        // is moved onto the label rather than left hanging past it.
        const CRectD f = text.GetTextFrame();
        auto into = [](double lo, double hi, double min, double max) {
            // A frame past the far edge moves back, but never so far that its start leaves the
            // label. Between -50 and 50, a frame from 30 to 60 moves by -10, while one from -40 to
            // 80 moves by -10 as well, not by -30, and keeps its end outside.
            if (hi > max)
                return std::max(max - hi, min - lo);
            return lo < min ? min - lo : 0.0;
        };
        const double dx = into(f.left, f.right, -size.x / 2, size.x / 2);
        const double dy = into(f.top, f.bottom, -size.y / 2, size.y / 2);
        if (dx != 0 || dy != 0)
            text.Move(dx, dy);
    }
}

bool CVeskEvent::HandleSpecialClick(CLbToolContext *tool, CLbPage *, int, double x, double y)
{
    // Click modes apply to the tool of kind 2 alone.
    if (!m_pView || !tool || tool->toolKind != 2 || m_pView->ClickMode == 0)
        return false;
    int next = 0;
    const int mode = m_pView->ClickMode;
    if (mode == 1 || mode == 2) {
        const CPointD at(x, y);
        const bool zoomed = mode == 1 ? m_pView->ZoomIn(&at) : m_pView->ZoomOut(&at);
        // Zooming goes on only after a zoom that took effect and with continuous creation on. At
        // the end of the zoom range the mode is dropped and the select tool comes back.
        if (zoomed && m_pView->ContinuousCreate)
            next = 2;
        else
            m_pView->ClickMode = 0;
    } else if (mode >= 3 && mode <= 5) {
        // A click that does not count (beside every selected part, or away
        // from the label's edges) leaves the mode on for another try.
        if (!m_pView->RunAlignClick({x, y}))
            return false;
        m_pView->ClickMode = 0;
    } else {
        m_pView->ClickMode = 0;
    }
    // Reached by every click that was used up; a missed alignment click has returned before, so
    // its tool stays as well as its mode.
    m_pView->ToolSet.SetTool(nullptr, next);
    return false;
}

// --- guide lines ---

bool CVeskEvent::HitTestGuide(const CPointD &point, int &horizontal, double &value)
{
    if (!m_pView)
        return false;
    const CPointD p = m_pView->LPtoDPExact(point);
    // Horizontal guides are tried first, so where two guides cross the horizontal one is picked.
    // Without a hit, the caller's variables stay unwritten.
    for (double g : m_pView->HorzGuides)
        if (std::fabs(m_pView->LPtoDPExact({0, g}).y - p.y) < kGuideGrab) {
            horizontal = 1;
            value = g;
            return true;
        }
    for (double g : m_pView->VertGuides)
        if (std::fabs(m_pView->LPtoDPExact({g, 0}).x - p.x) < kGuideGrab) {
            horizontal = 0;
            value = g;
            return true;
        }
    return false;
}

void CVeskEvent::DrawGuideXor(int horizontal, double value)
{
    if (!m_pView)
        return;
    auto dc = GetTrackingDC();
    if (!dc)
        return;
    const IntRect c = m_pView->GetClientRect();
    IntRect area = c;
    dc->DPtoLP(area);
    // Exclusive-or drawing erases a line only when it is repeated on the same pixels, so the value
    // has to be cut to a whole number the same way each time.
    const int v = TruncToInt(value);
    if (horizontal) {
        dc->MoveTo(area.left, v);
        dc->LineTo(area.right, v);
    } else {
        dc->MoveTo(v, area.top);
        dc->LineTo(v, area.bottom);
    }
}

void *CVeskEvent::BeginGuideDrag(CLbToolContext *tool, CLbPage *, int, double x, double y)
{
    if (!m_pView)
        return nullptr;
    // The record lives in the view and is only lent to the tool as its handle: the tool must not
    // free it, and there is room for one drag at a time.
    GuideDragRecord &rec = m_pView->GuideDrag;
    if (!HitTestGuide({x, y}, rec.horizontal, rec.value))
        return nullptr;
    rec.cursor = rec.horizontal ? 1 : 2;
    // The first line is drawn at the tool's current point, because that is where MoveGuideDrag
    // will erase it.
    if (tool)
        DrawGuideXor(rec.horizontal, rec.horizontal ? tool->currentPoint.y : tool->currentPoint.x);
    return &rec;
}

void CVeskEvent::MoveGuideDrag(CLbToolContext *tool, void *guide, int, double x, double y)
{
    auto *rec = static_cast<GuideDragRecord *>(guide);
    if (!m_pView || !rec)
        return;
    SetCursor(QCursor(rec->horizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor));
    // Drawn again at the last point, the old line disappears; the next call shows the new one.
    // This works only while currentPoint still holds the last position, so the tool may advance it
    // only after this call.
    if (tool)
        DrawGuideXor(rec->horizontal, rec->horizontal ? tool->currentPoint.y : tool->currentPoint.x);
    DrawGuideXor(rec->horizontal, rec->horizontal ? y : x);
}

void CVeskEvent::EndGuideDrag(CLbToolContext *, void *guide, int, double x, double y)
{
    auto *rec = static_cast<GuideDragRecord *>(guide);
    if (!m_pView || !rec)
        return;
    // rec->value is still the position at the start of the drag, by which MoveGuide finds the
    // guide in the list.
    MoveGuide({x, y}, rec->horizontal, rec->value);
    // The line drawn last is not erased singly; repainting the whole view removes it and shows the
    // guide in its new place.
    m_pView->InvalidateRect(nullptr, true);
}

void CVeskEvent::MoveGuide(const CPointD &point, int horizontal, double value)
{
    if (!m_pView)
        return;
    std::vector<double> &list = horizontal ? m_pView->HorzGuides : m_pView->VertGuides;
    // Comparing doubles exactly works because the value was copied from this same list by
    // HitTestGuide. If the guide has gone meanwhile, nothing is changed or saved.
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end())
        return;
    const IntRect c = m_pView->GetClientRect();
    const CPointD lt = m_pView->DPtoLPExact({double(c.left), double(c.top)});
    const CPointD rb = m_pView->DPtoLPExact({double(c.right), double(c.bottom)});
    const double v = horizontal ? point.y : point.x;
    // Only the guide's own axis counts: a horizontal guide is deleted when dropped above or below
    // the window, but not when the mouse leaves sideways.
    const bool inside = horizontal ? (v >= lt.y && v <= rb.y) : (v >= lt.x && v <= rb.x);
    if (inside)
        *it = v;
    else
        list.erase(it);
    m_pView->SaveGuides();
}

// --- merge data ---

const std::string *CVeskEvent::GetFieldValue(const void *field, int &type, int &extra)
{
    if (!m_pView || !field)
        return nullptr;
    CVeskDoc *doc = m_pView->GetDocument();
    if (!doc)
        return nullptr;
    // The request is read as 32-bit numbers: the second is the column, the third tells whether it
    // is for printing.
    const auto *request = static_cast<const int32_t *>(field);
    const int column = request[1];
    const bool print = request[2] != 0;
    // A column outside the table is refused before anything is read.
    if (column < 0 || column >= merge::kColumns)
        return nullptr;
    int page = 0, slot = 0;
    // The design view's label view shows the current label alone; every
    // picture of the whole sheet (the print preview, the print options'
    // sheet) counts its labels as the printer does, whatever the view shows.
    const bool wholeSheet =
        print || m_pView->SheetView || m_bPreviewRunning || ViewServices::Get().IsLabelPreviewDrawing();
    if (!wholeSheet) {
        page = m_pView->ScreenCounters.PageIndex;
        slot = m_pView->CurLabel;
    } else {
        const LabelCounters &c = print ? m_pView->PrintCounters : m_pView->ScreenCounters;
        page = c.PageIndex;
        slot = c.LabelCount;
    }
    if (ViewServices::Get().IsLabelPreviewDrawing()) {
        // The print options' picture shows the first sheet, so the slot wraps round: with 24
        // labels to a sheet, slot 30 reads as slot 6. At least one label is assumed, to keep the
        // division valid.
        const int perSheet = std::max(1, doc->LabelCount());
        page = 0;
        slot %= perSheet;
    }
    // Type and extra are filled in before the record is looked up, so the caller has them even
    // when the label has no record and the answer is null.
    type = int(doc->ColumnTypes[size_t(column)]);
    extra = doc->AddressData;
    const int record = m_pView->RecordIndexOfSlot(page, slot);
    if (record < 0 || size_t(record) >= doc->Records.size() || !doc->Records[size_t(record)])
        return nullptr;
    const MERGERECORD &rec = *doc->Records[size_t(record)];
    if (size_t(column) >= rec.CellCount())
        return nullptr;
    // An empty cell gives a pointer to an empty text, which differs from the null for a missing
    // record or cell.
    m_fieldValue = rec.Cell(size_t(column));
    return &m_fieldValue;
}

int CVeskEvent::GetFieldRole(int column)
{
    if (!m_pView || column < 0 || column >= merge::kColumns)
        return 0;
    CVeskDoc *doc = m_pView->GetDocument();
    if (!doc || size_t(column) >= doc->ColumnTitles.size())
        return 0;
    const std::string &title = doc->ColumnTitles[size_t(column)];
    // The answer is the title's place in kRoleTitles counted from 1, as 0 means no role: 住所1 gives
    // 3. The comparison is byte by byte, so a title with an added space has no role.
    for (int i = 0; i < 4; ++i)
        if (title == kRoleTitles[i])
            return i + 1;
    return 0;
}

int CVeskEvent::GetFieldMaxLength(int column)
{
    // -1 means that there is nothing to measure; a table without records gives 0.
    if (!m_pView || column < 0 || column >= merge::kColumns)
        return -1;
    CVeskDoc *doc = m_pView->GetDocument();
    if (!doc)
        return -1;
    size_t longest = 0;
    for (const auto &record : doc->Records)
        if (record)
            longest = std::max(longest, record->Cell(size_t(column)).size());
    // The cap keeps the conversion to int from overflowing into a negative number, which would
    // look like the -1 above.
    return int(std::min<size_t>(longest, size_t(INT32_MAX)));
}

std::string CVeskEvent::GetDocumentFolder()
{
    CVeskDoc *doc = m_pView ? m_pView->GetDocument() : nullptr;
    // A document that was never saved has no folder; the remembered one is left as it is.
    if (!doc || doc->GetPathName().isEmpty())
        return {};
    // Every merge frame of every label asks while a sheet prints: the folder
    // is worked out again only when the document's path has changed.
    if (doc->GetPathName() != m_folderOfPath) {
        m_folderOfPath = doc->GetPathName();
        m_documentFolder = QFileInfo(m_folderOfPath).absolutePath().toStdString();
    }
    return m_documentFolder;
}

bool CVeskEvent::GetNumberingValue(int printing, const std::string &start, const std::string &step,
                                   std::string &out)
{
    if (!m_pView)
        return false;
    const LabelCounters &c = printing ? m_pView->PrintCounters : m_pView->ScreenCounters;
    // Each label's number follows from the counters alone, so drawing a label twice gives the same
    // text.
    int64_t n = c.NumberBase;
    // The print options' preview shows one sheet: its labels number as the
    // first sheet's do.
    if (ViewServices::Get().IsLabelPreviewDrawing() && m_pView->SheetView) {
        CVeskDoc *doc = m_pView->GetDocument();
        // With 24 labels to a sheet, a base of 30 becomes 6. One stands in for a missing document
        // or a count of 0, so the remainder can always be taken.
        n %= std::max(1, doc ? doc->LabelCount() : 1);
    }
    out = CLbNumberingParts::NumberingValueText(start, step, n);
    return true;
}

uint16_t CVeskEvent::GetDocumentWord(int flag)
{
    // Flag 0 is the only one with an answer here; for the rest, and without a view or document, it
    // is 0.
    if (flag != 0 || !m_pView)
        return 0;
    CVeskDoc *doc = m_pView->GetDocument();
    return doc ? uint16_t(doc->SkipPostalFrames) : 0;
}

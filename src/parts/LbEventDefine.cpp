/*
 * Supplies the default host behaviour that parts and tools fall back on when a derived host
 * overrides nothing. Coordinates pass through the window's integer conversions, and handle sizes,
 * invalidation and the focus rectangle are built on those. Drag feedback runs through
 * GetTrackingDC and TrackOutline, which invert the outline on the window, so a caller removes an
 * outline by drawing it again with the same offset. Without a window, conversions leave whole
 * coordinates as they are and drawing does nothing. Many of the remaining operations are empty or
 * give a neutral answer.
 */
#include "parts/LbEventDefine.h"

#include "parts/HostWindow.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "parts/PartGeometry.h"
#include "platform/Dc.h"

#include <algorithm>

#include <cmath>

bool CLbEventDefine::CanDrag()
{
    return true;
}

bool CLbEventDefine::AllowsGesture()
{
    return true;
}

HostWindow *CLbEventDefine::SetCapture()
{
    if (m_pWindow)
        m_pWindow->SetCapture();
    return m_pWindow;
}

void CLbEventDefine::ReleaseCapture()
{
    if (m_pWindow)
        m_pWindow->ReleaseCapture();
}

bool CLbEventDefine::IsFineSelect(CLbParts *)
{
    return true;
}

CSizeD &CLbEventDefine::GetHandleHalfSize(CSizeD &out, CLbParts *part)
{
    // The size is set in pixels and then converted to layout units, so a handle keeps about the
    // same size on the screen at any zoom. It is half a side: 3 gives a handle 6 pixels wide.
    double pixels = (part && IsFineSelect(part)) ? 3.0 : 4.0;
    out = {pixels, pixels};
    DPtoLPSize(out);
    return out;
}

CRectD &CLbEventDefine::GetHandleRect(CRectD &out, CLbParts *part, int index)
{
    CPointD p;
    if (part)
        part->GetHandlePoint(p, this, index);
    CSizeD half;
    GetHandleHalfSize(half, part);
    out = {p.x - half.cx, p.y - half.cy, p.x + half.cx, p.y + half.cy};
    return out;
}

// The workspace is centred on the origin, so with the default size of 16000 a coordinate is held
// between -8000 and 8000.
void CLbEventDefine::ClampPoint(CPointD &point)
{
    CSizeD ws;
    GetWorkspaceSize(ws);
    double hw = ws.cx / 2, hh = ws.cy / 2;
    if (point.y < -hh)
        point.y = -hh;
    else if (point.y > hh)
        point.y = hh;
    if (point.x < -hw)
        point.x = -hw;
    else if (point.x > hw)
        point.x = hw;
}

// The deltas count outward on all four sides, so left and top are subtracted from the rectangle.
// With hw = 8000, a right edge at 7900 and a growth of 300, the growth is cut to 100. A side
// already outside gets a negative delta that brings it back to the edge.
void CLbEventDefine::ClampRectGrowth(double deltas[4], const CRectD &r)
{
    CSizeD ws;
    GetWorkspaceSize(ws);
    double hw = TruncCoord(ws.cx) / 2;
    double hh = TruncCoord(ws.cy) / 2;
    if (r.top - deltas[1] < -hh)
        deltas[1] = r.top + hh;
    if (r.bottom + deltas[3] > hh)
        deltas[3] = hh - r.bottom;
    if (r.right + deltas[2] > hw)
        deltas[2] = hw - r.right;
    if (r.left - deltas[0] < -hw)
        deltas[0] = r.left + hw;
}

// Shortens the offset so that the moved rectangle stops at the workspace edge: with hw = 8000, a
// right edge at 7900 and d.x = 250 give d.x = 100. One edge is corrected per axis, so for a
// rectangle larger than the workspace the edge tested first decides, the top or the right.
void CLbEventDefine::ClampMoveOffset(CPointD &d, const CRectD &r)
{
    CSizeD ws;
    GetWorkspaceSize(ws);
    double hw = ws.cx / 2, hh = ws.cy / 2;
    if (-hh > r.top + d.y)
        d.y = -hh - r.top;
    else if (r.bottom + d.y > hh)
        d.y = hh - r.bottom;
    if (r.right + d.x > hw)
        d.x = hw - r.right;
    else if (r.left + d.x < -hw)
        d.x = -hw - r.left;
}

void CLbEventDefine::SnapMoveOffset(CPointD &, const CRectD &) {}

void CLbEventDefine::AutoScroll(CLbToolContext *, int, double, double) {}

// Returning the current kind keeps the same tool selected after a gesture.
int CLbEventDefine::GetToolAfterGesture(CLbToolContext *tool)
{
    return tool ? tool->toolKind : 0;
}

int CLbEventDefine::GetToolAfterCreate(CLbToolContext *tool, CLbPage *, CLbParts *)
{
    return tool ? tool->toolKind : 0;
}

void CLbEventDefine::OnDoubleClick(CLbPage *page, int)
{
    // In-place editing needs one definite target, so a double click on an empty or multiple
    // selection does nothing.
    if (page && page->GetSelection().size() == 1)
        page->GetSelection().front()->BeginInPlaceEdit(page, this);
}

const RuntimeClass *CLbEventDefine::GetTextViewClass()
{
    return nullptr;
}

void *CLbEventDefine::BeginGuideDrag(CLbToolContext *, CLbPage *, int, double, double)
{
    return nullptr;
}

void CLbEventDefine::MoveGuideDrag(CLbToolContext *, void *, int, double, double) {}
void CLbEventDefine::EndGuideDrag(CLbToolContext *, void *, int, double, double) {}

bool CLbEventDefine::HandleSpecialClick(CLbToolContext *, CLbPage *, int, double, double)
{
    return false;
}

void CLbEventDefine::OnToolMove(CLbToolContext *, CLbPage *, int, double, double) {}
void CLbEventDefine::OnToolClick(CLbToolContext *, CLbPage *, int, double, double) {}
void CLbEventDefine::OnToolEnd(CLbToolContext *, double, double, double, double) {}
void CLbEventDefine::OnToolStart(CLbToolContext *, double, double) {}

void CLbEventDefine::DrawFocusRect(CLbToolContext *tool)
{
    if (!tool || !m_pWindow)
        return;
    std::unique_ptr<Dc> dc = m_pWindow->GetClientDC();
    if (!dc)
        return;
    CRectD r(tool->startPoint.x, tool->startPoint.y, tool->currentPoint.x, tool->currentPoint.y);
    LPtoDPRect(r);
    // The current point may lie left of or above the start point, so the corners are put in order
    // before drawing.
    IntRect ir = r.ToCRect();
    ir.NormalizeRect();
    // The rectangle is in device units: draw it without the view's mapping.
    dc->SetMapMode(MM_TEXT);
    dc->SetWindowOrg(0, 0);
    dc->SetViewportOrg(0, 0);
    dc->DrawFocusRect(ir);
}

std::unique_ptr<Dc> CLbEventDefine::GetTrackingDC()
{
    if (!m_pWindow)
        return nullptr;
    std::unique_ptr<Dc> dc = m_pWindow->GetClientDC();
    if (!dc)
        return nullptr;
    dc->SelectPen(Pen::Create(PS_DOT, 0, RGB(0, 0, 0)));
    dc->SelectBrush(Brush::Null());
    dc->SetROP2(R2_NOTXORPEN);
    return dc;
}

void CLbEventDefine::TrackSelection(CLbPage *page, double dx, double dy)
{
    if (!page)
        return;
    // Locked parts are left out of the outline that follows the drag.
    std::vector<CLbParts *> unlocked;
    for (CLbParts *p : page->GetSelection())
        if (!p->IsLocked(1))
            unlocked.push_back(p);
    TrackOutline(unlocked.data(), int(unlocked.size()), CPointD(dx, dy));
}

void CLbEventDefine::TrackPolylineTo(CLbParts *part, const CPointD *extra)
{
    if (!part)
        return;
    if (auto dc = GetTrackingDC())
        part->DrawTrackPolyline(dc.get(), extra);
}

void CLbEventDefine::TrackPartOffset(CLbParts *part, const CPointD &offset)
{
    if (part)
        TrackOutline(&part, 1, offset);
}

void CLbEventDefine::TrackOutline(CLbParts *const *parts, int count, const CPointD &offset)
{
    if (count <= 0)
        return;
    auto dc = GetTrackingDC();
    if (!dc)
        return;
    // Moving the window origin back by the offset shifts the drawing forward, so the parts' own
    // points stay untouched: with an offset of 50, a point at x = 100 appears where 150 would be.
    dc->OffsetWindowOrg(-RoundToInt(offset.x), -RoundToInt(offset.y));
    for (int i = 0; i < count; ++i)
        parts[i]->DrawTrackPolyline(dc.get(), nullptr);
}

void CLbEventDefine::DrawHandles(Dc *dc, CLbParts *part, int, int)
{
    if (!dc || !part)
        return;
    // Runs from the last handle to the first, so that where handles overlap the red handle 0 ends
    // up on top.
    for (int i = part->GetHandleCount(this) - 1; i >= 0; --i) {
        CRectD r;
        GetHandleRect(r, part, i);
        COLORREF colour = i == 0 ? RGB(255, 0, 0) : i == 6 ? RGB(0, 0, 255) : RGB(0, 0, 0);
        IntRect ir{RoundToInt(r.left), RoundToInt(r.top), RoundToInt(r.right), RoundToInt(r.bottom)};
        dc->FillRect(ir, Brush::Solid(colour));
    }
}

void CLbEventDefine::InvalidateRect(const CRectD *rect, int erase)
{
    if (!m_pWindow)
        return;
    if (!rect) {
        m_pWindow->InvalidateRect(nullptr, erase != 0);
        return;
    }
    CRectD r = *rect;
    LPtoDPRect(r);
    IntRect ir{RoundToInt(r.left), RoundToInt(r.top), RoundToInt(r.right), RoundToInt(r.bottom)};
    m_pWindow->InvalidateRect(&ir, erase != 0);
}

void CLbEventDefine::DrawFeedback(CLbParts *part, CPointD *value)
{
    if (!part || !m_pWindow)
        return;
    if (std::unique_ptr<Dc> dc = m_pWindow->GetClientDC())
        part->DrawFeedbackAt(dc.get(), value);
}

void CLbEventDefine::SetToolCursor(CLbToolContext *, CLbPage *, int, double, double) {}
void CLbEventDefine::SetToolCursorAlt(CLbToolContext *, CLbPage *, int, double, double) {}
void CLbEventDefine::PushUndo() {}
void CLbEventDefine::CommitUndo(int) {}

int CLbEventDefine::LPtoDPSize(CSizeD &size)
{
    // The size is converted as a rectangle from the origin and measured again, so the shift of the
    // origin cancels out and only the scale remains.
    CRectD r(0, 0, size.cx, size.cy);
    int result = LPtoDPRect(r);
    size = {r.Width(), r.Height()};
    return result;
}

int CLbEventDefine::LPtoDPRect(CRectD &rect)
{
    CPointD a(rect.left, rect.top), b(rect.right, rect.bottom);
    LPtoDPPoint(a);
    LPtoDPPoint(b);
    rect = {a.x, a.y, b.x, b.y};
    return 1;
}

void CLbEventDefine::LPtoDPPoint(CPointD &point)
{
    // The window converts integer points, so the fraction of a coordinate is lost here; a caller
    // that needs it must keep its own copy.
    IntPoint p{TruncCoord(point.x), TruncCoord(point.y)};
    if (m_pWindow)
        p = m_pWindow->LPtoDP(p);
    point = {double(p.x), double(p.y)};
}

int CLbEventDefine::DPtoLPSize(CSizeD &size)
{
    CRectD r(0, 0, size.cx, size.cy);
    int result = DPtoLPRect(r);
    size = {r.Width(), r.Height()};
    return result;
}

int CLbEventDefine::DPtoLPRect(CRectD &rect)
{
    CPointD a(rect.left, rect.top), b(rect.right, rect.bottom);
    DPtoLPPoint(a);
    DPtoLPPoint(b);
    rect = {a.x, a.y, b.x, b.y};
    return 1;
}

void CLbEventDefine::DPtoLPPoint(CPointD &point)
{
    IntPoint p{TruncCoord(point.x), TruncCoord(point.y)};
    if (m_pWindow)
        p = m_pWindow->DPtoLP(p);
    point = {double(p.x), double(p.y)};
}

double CLbEventDefine::GetUnitsPerInch()
{
    // One layout unit is therefore a tenth of a millimetre.
    return 254.0;
}

CSizeD &CLbEventDefine::GetWorkspaceSize(CSizeD &out)
{
    // In tenths of a millimetre this is a square of 1600 mm; ClampPoint, ClampRectGrowth and
    // ClampMoveOffset take their limits from it.
    out = {16000.0, 16000.0};
    return out;
}

const std::string *CLbEventDefine::GetFieldValue(const void *, int &, int &)
{
    return nullptr;
}

int CLbEventDefine::GetFieldRole(int)
{
    return 0;
}

int CLbEventDefine::GetFieldMaxLength(int)
{
    // Tells a host without merge data apart from a column whose cells are all empty, which would
    // give 0.
    return -1;
}

std::string CLbEventDefine::GetDocumentFolder()
{
    return {};
}

bool CLbEventDefine::GetNumberingValue(int, const std::string &, const std::string &, std::string &)
{
    return false;
}

void CLbEventDefine::SetAutoScrollTimer(int) {}
void CLbEventDefine::DragScroll(CPointD &, double, double) {}

uint16_t CLbEventDefine::GetDocumentWord(int)
{
    return 0;
}

bool CLbEventDefine::ShowsPrintedPage()
{
    return false;
}

void CLbEventDefine::SetPair(int a, int b)
{
    m_pair[0] = a;
    m_pair[1] = b;
}

// Both values are written in either case; the result tells whether the pair counts as set, which
// takes two non-zero values.
bool CLbEventDefine::GetPair(int &a, int &b)
{
    a = m_pair[0];
    b = m_pair[1];
    return a != 0 && b != 0;
}

// The design view's mapping: layout units of 0.1 mm (254 to the inch) with
// the origin at the label's centre inside a workspace of 16,000 units each
// way; the zoom (steps, fit modes, 25 to 400 %), scroll sizes and centring.
#include "view/VeskView.h"

#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "platform/Dc.h"
#include "platform/Messages.h"
#include "textparts/LbTextParts.h"
#include "view/VeskTextView.h"
#include "view/ViewServices.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kMinZoom = 25.0;
constexpr double kMaxZoom = 400.0;
constexpr uint32_t IDS_ZOOM_IN_LIMIT = 42044;
constexpr uint32_t IDS_ZOOM_OUT_LIMIT = 42045;

} // namespace

CPointD CVeskView::ShownSize() const
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return {2100, 2970};
    if (SheetView)
        return doc->GetSheetSize();
    return doc->GetLabelSize(CurPage);
}

CRectD CVeskView::CurrentLabelRect() const
{
    const CPointD s = ShownSize();
    const int w = int(s.x), h = int(s.y);
    return CRectD(-(w / 2), -(h / 2), w - w / 2, h - h / 2);
}

double CVeskView::ZoomForMode(int mode, double percent, double w, double h, int cw, int ch, int dpi)
{
    cw = std::max(cw, 16);
    ch = std::max(ch, 16);
    double z = percent;
    if (mode != 0 && w > 0 && h > 0) {
        const double fitW = cw * 254.0 / dpi * 100.0 / w;
        const double fitH = ch * 254.0 / dpi * 100.0 / h;
        z = mode == 1 ? fitW * 0.95 : mode == 2 ? fitH * 0.95 : std::min(fitW, fitH) * 0.95;
    }
    if (!(z >= kMinZoom)) // NaN too
        z = kMinZoom;
    if (z > kMaxZoom)
        z = kMaxZoom;
    return z;
}

double CVeskView::CurrentZoomPercent() const
{
    const CPointD s = ShownSize();
    const IntRect c = GetClientRect();
    const int bar = ScrollBarExtent();
    return ZoomForMode(ZoomMode, ZoomPercent, s.x, s.y, c.Width() - bar, c.Height() - bar, kScreenDpi);
}

double CVeskView::NextZoomStep(double z, bool up)
{
    if (up) {
        for (double step : kZoomSteps)
            if (step > z)
                return step;
    } else {
        for (int i = 7; i >= 0; --i)
            if (kZoomSteps[i] < z)
                return kZoomSteps[i];
    }
    return z;
}

void CVeskView::OnPrepareDC(Dc &dc)
{
    ui::ScrollView::OnPrepareDC(dc);
    CSizeD ws;
    Host.GetWorkspaceSize(ws);
    if (dc.IsPrinting()) {
        // Printing: the paper's centre at the centre of the printable area,
        // moved by the physical offset and the document's print offset.
        CVeskDoc *doc = GetDocument();
        const int W = doc ? int(doc->Sheet.width) : 0, H = doc ? int(doc->Sheet.height) : 0;
        const int dpiX = dc.GetDeviceCaps(LOGPIXELSX), dpiY = dc.GetDeviceCaps(LOGPIXELSY);
        const int hres = dc.GetDeviceCaps(HORZRES), vres = dc.GetDeviceCaps(VERTRES);
        auto muldiv = [](int a, int b, int c) { return c ? int(std::lround(double(a) * b / c)) : -1; };
        const int PW = muldiv(254, hres, dpiX), PH = muldiv(254, vres, dpiY);
        const int OX = muldiv(254, dc.GetDeviceCaps(PHYSICALOFFSETX), dpiX);
        const int OY = muldiv(254, dc.GetDeviceCaps(PHYSICALOFFSETY), dpiY);
        int dx = (PW - W) / 2 + OX, dy = (PH - H) / 2 + OY;
        if (ViewServices::Get().IsBrotherDriver()) {
            if (PW > W)
                dx = 0;
            if (PH > H)
                dy = 0;
        }
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(254, 254);
        dc.SetViewportExt(dpiX, dpiY);
        dc.SetViewportOrg(hres / 2, vres / 2);
        dc.SetWindowOrg(0, 0);
        dc.OffsetWindowOrg(dx, dy);
        if (doc)
            dc.OffsetWindowOrg(-doc->PrintOffsetX, -doc->PrintOffsetY);
        Host.m_bDrawCutLines = PrintCutLines;
        return;
    }
    const double f = CurrentZoomPercent() / 100.0;
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(RoundToInt(dc.GetDeviceCaps(LOGPIXELSX) * f), RoundToInt(dc.GetDeviceCaps(LOGPIXELSY) * f));
    dc.SetWindowOrg(0, 0);
    dc.OffsetWindowOrg(RoundToInt(-ws.cx / 2), RoundToInt(-ws.cy / 2));
}

void CVeskView::UpdateScrollForZoom(const CPointD *point)
{
    CSizeD ws;
    Host.GetWorkspaceSize(ws);
    const double zoom = CurrentZoomPercent();
    // Pixels per layout unit as the mapping has them: its viewport extent is
    // a whole number of pixels per inch, so the scroll area and the centring
    // use the same rounded scale, or the label would land up to a dozen
    // pixels beside the window's centre.
    const double k = RoundToInt(kScreenDpi * zoom / 100.0) / 254.0;
    const IntSize total{int(ws.cx * k), int(ws.cy * k)};
    SetScrollSizes(total, {256, 256}, {16, 16});
    const CPointD p = point ? *point : CPointD(0, 0);
    const double x = (RoundToInt(ws.cx / 2) + p.x) * k;
    const double y = (RoundToInt(ws.cy / 2) + p.y) * k;
    const IntRect c = GetClientRect();
    ScrollToPosition({std::max(0, RoundToInt(x - c.Width() / 2)), std::max(0, RoundToInt(y - c.Height() / 2))});
    if (Active)
        ViewServices::Get().ShowZoom(zoom);
    if (onViewChanged)
        onViewChanged();
}

CPointD CVeskView::LPtoDPExact(const CPointD &p) const
{
    CSizeD ws;
    const_cast<CVeskEvent &>(Host).GetWorkspaceSize(ws);
    const double k = RoundToInt(kScreenDpi * CurrentZoomPercent() / 100.0) / 254.0;
    const IntPoint pos = GetScrollPosition();
    return {(p.x + RoundToInt(ws.cx / 2)) * k - pos.x, (p.y + RoundToInt(ws.cy / 2)) * k - pos.y};
}

CPointD CVeskView::DPtoLPExact(const CPointD &p) const
{
    CSizeD ws;
    const_cast<CVeskEvent &>(Host).GetWorkspaceSize(ws);
    const double k = RoundToInt(kScreenDpi * CurrentZoomPercent() / 100.0) / 254.0;
    const IntPoint pos = GetScrollPosition();
    return {(p.x + pos.x) / k - RoundToInt(ws.cx / 2), (p.y + pos.y) / k - RoundToInt(ws.cy / 2)};
}

CPointD CVeskView::ClientCenter() const
{
    // Without rounding to whole units: a pixel at 25 % is ten units, and a
    // rounded centre would wander by that much at every zoom step.
    const IntRect c = GetClientRect();
    const CPointD lt = DPtoLPExact({double(c.left), double(c.top)});
    const CPointD rb = DPtoLPExact({double(c.right), double(c.bottom)});
    return {(lt.x + rb.x) / 2, (lt.y + rb.y) / 2};
}

bool CVeskView::ZoomIn(const CPointD *centre)
{
    return ZoomStep(centre, true);
}

bool CVeskView::ZoomOut(const CPointD *centre)
{
    return ZoomStep(centre, false);
}

bool CVeskView::ZoomStep(const CPointD *centre, bool in)
{
    const double z = ZoomMode != 0 ? CurrentZoomPercent() : ZoomPercent;
    if (in ? z >= kMaxZoom : z <= kMinZoom) {
        messageBox(in ? IDS_ZOOM_IN_LIMIT : IDS_ZOOM_OUT_LIMIT, MB_OK, this);
        ClickMode = 0;
        return false;
    }
    ZoomPercent = NextZoomStep(z, in);
    ZoomMode = 0;
    UpdateScrollForZoom(centre);
    ui::View::InvalidateRect(nullptr, true);
    RepositionInPlaceWindow();
    return true;
}

void CVeskView::SetFixedZoom(int index)
{
    if (index < 0 || index > 7)
        return;
    const CPointD c = ClientCenter();
    ZoomPercent = kZoomSteps[index];
    ZoomMode = 0;
    UpdateScrollForZoom(&c);
    ui::View::InvalidateRect(nullptr, true);
    RepositionInPlaceWindow();
}

void CVeskView::SetFitMode(int mode)
{
    if (ZoomMode != mode) {
        ZoomMode = mode;
    }
    UpdateScrollForZoom(nullptr);
    RepositionInPlaceWindow();
    if (mode == 3) {
        // The label's centre at the window's centre, whatever rounding the
        // scroll range made of it.
        const CPointD c = ClientCenter();
        const CPointD back(-c.x, -c.y);
        UpdateScrollForZoom(&back);
    }
    ui::View::InvalidateRect(nullptr, true);
}

void CVeskView::CentreSheet()
{
    UpdateScrollForZoom(nullptr);
    ui::View::InvalidateRect(nullptr, true);
    RepositionInPlaceWindow();
}

void CVeskView::ToggleSheetView()
{
    CVeskDoc *doc = GetDocument();
    if (!doc || doc->Sheet.layoutKind == 0)
        return;
    // The text being typed ends on its own label: its pane would stay over
    // another label of the sheet and take the keys.
    if (CurPage && CurPage->m_pInPlaceEditPart)
        EndTextEditing();
    LabelJustPicked = 0;
    SheetView = !SheetView;
    if (SheetView && CurPage)
        CurPage->Deselect(nullptr);
    HandTool = 0;
    ToolSet.SetTool(nullptr, CLbToolSet::Select);
    Host.ClearUndoHistory();
    ZoomPercent = 100;
    ClickMode = 0;
    ZoomMode = 3;
    UpdateScrollForZoom(nullptr);
    if (!SheetView) {
        const CPointD c = ClientCenter();
        const CPointD back(-c.x, -c.y);
        UpdateScrollForZoom(&back);
    }
    ui::View::InvalidateRect(nullptr, true);
    if (SheetView) {
        PasteAtPoint = 0;
        PasteOffset = CPointD(30, -30);
    }
    PointEditMode = 0;
}

void CVeskView::RepositionInPlaceWindow()
{
    if (!CurPage || !CurPage->m_pInPlaceEditPart)
        return;
    CurPage->m_pInPlaceEditPart->RepositionInPlaceEdit(&Host, nullptr);
    // The caret follows its text to the pane's new place and scale.
    if (TextPane && TextPane->Part() == CurPage->m_pInPlaceEditPart && TextPane->Part()->m_bEditing)
        TextPane->Part()->UpdateCaret(TextPane);
}

// The cutting menu of the design view: cut frames made around the selected
// parts (a circle, a rectangle or the traced outline), the crop marks shown
// or not, and their settings.
#include "view/VeskView.h"

#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbCustomerBarParts.h"
#include "codeparts/LbFrameQRcodeParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "document/VeskDoc.h"
#include "parts/AppServices.h"
#include "parts/LbBezierParts.h"
#include "parts/LbFigParts.h"
#include "parts/LbOLEParts.h"
#include "parts/LbPage.h"
#include "parts/TraceOutline.h"
#include "platform/Profile.h"
#include "platform/ui/CmdTarget.h"
#include "textparts/table/LbHyouParts.h"
#include "view/TomboSettingDlg.h"
#include "view/ViewServices.h"

#include <QGuiApplication>

#include <cmath>
#include <list>

namespace {
// The three cut ids must stay consecutive and in this order, because RegisterCuttingCommands
// subtracts the first one to get the kind: 0 circle, 1 rectangle, 2 outline.
constexpr unsigned ID_CUT_CIRCLE = 32980;
constexpr unsigned ID_CUT_RECTANGLE = 32981;
constexpr unsigned ID_CUT_OUTLINE = 32982;
constexpr unsigned ID_TOMBO_SETTINGS = 32985;
constexpr unsigned ID_TOMBO_TOGGLE = 33020;
// A cut frame keeps this far from the part it surrounds (2 mm).
constexpr double kCutFrameMargin = 20;

// The attribute records of a cut frame: the layout's figure defaults with a
// black hairline cut line and no fill.
void ApplyCutFrameAttributes(CLbParts &part, const DocDefaultAttributes &d)
{
    // Pen and fill are changed in local copies, so the document's own defaults keep their values
    // for other figures.
    PENPARAM pen = d.pen;
    pen.nLineType = 6;
    pen.dWidth = 0.0;
    pen.crColor = 0;
    FILLPARAM fill = d.fill;
    fill.nFillMode = 0;
    part.SetProperty(20, &pen, nullptr);
    part.SetProperty(30, &d.arrow, nullptr);
    part.SetProperty(10, &fill, nullptr);
    part.SetProperty(40, &d.shape, nullptr);
    part.SetProperty(65, &d.shadowFill, nullptr);
    part.SetProperty(64, &d.outline, nullptr);
}

// Tables, bar codes, QR codes and OLE objects get no outline. CanMakeCutFrames asks this for kind
// 2 only; circles and rectangles can still surround such parts.
bool Untraceable(CLbParts *part)
{
    return dynamic_cast<CLbHyouParts *>(part) || dynamic_cast<CLbBarcodeParts *>(part) ||
           dynamic_cast<CLbQRcodeParts *>(part) || dynamic_cast<CLbCustomerBarParts *>(part) ||
           dynamic_cast<CLbOLEParts *>(part) || dynamic_cast<CLbFrameQRcodeParts *>(part);
}
} // namespace

// Takes the upright box around the part's four corner points and widens it by the margin on each
// side. For a circle the result is a square whose side is the diagonal of that box, so the circle
// passes through the box's corners. A part from (0, 0) to (260, 360) gives a box from (-20, -20)
// to (280, 380), 300 by 400; the diagonal is 500 and the square runs from (-120, -70) to (380,
// 430).
CRectD CVeskView::CutFrameBox(CLbParts *part, bool circle)
{
    CPointD c[4];
    part->GetBoundPolygon(c, 0);
    CRectD r;
    GetBoundingRectD(4, c, r);
    r = CRectD(r.left - kCutFrameMargin, r.top - kCutFrameMargin, r.right + kCutFrameMargin, r.bottom + kCutFrameMargin);
    if (!circle)
        return r;
    const double d = std::sqrt(r.Width() * r.Width() + r.Height() * r.Height());
    const double cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    return CRectD(cx - d / 2, cy - d / 2, cx + d / 2, cy + d / 2);
}

bool CVeskView::CanMakeCutFrames(int kind) const
{
    if (SheetView || !CurPage || CurPage->GetSelection().empty() || SelectionLocked())
        return false;
    // One unlocked part that can't be traced disables the outline command for the whole selection.
    if (kind == 2)
        for (CLbParts *p : CurPage->GetSelection())
            if (!p->IsLocked(0) && Untraceable(p))
                return false;
    return true;
}

void CVeskView::MakeCutFrames(int kind, bool fine)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || SheetView || !CurPage)
        return;
    // The undo step has to come before the loop, which adds frames to the page and changes the
    // selection.
    Host.PushUndo();
    // Most recently selected first; the list changes as frames are selected.
    const std::vector<CLbParts *> sources(CurPage->GetSelection().begin(), CurPage->GetSelection().end());
    if (!sources.empty())
        doc->SetModifiedFlag();
    const DocDefaultAttributes &d = doc->DefaultAttributes;
    for (CLbParts *source : sources) {
        if (kind == 2) {
            AppServices::Get().BeginWaitCursor();
            std::list<CLbParts *> traced;
            // Tracing may yield several frames for one part, or none. The source is deselected
            // only once there is a frame to take its place in the selection.
            TraceOutline(source, traced, fine ? 1 : 0);
            AppServices::Get().EndWaitCursor();
            if (traced.empty())
                continue; // stays selected
            CurPage->Deselect(source);
            for (CLbParts *frame : traced) {
                ApplyCutFrameAttributes(*frame, d);
                CurPage->AddPart(frame);
                CurPage->Select(frame, 0);
                frame->Invalidate(&Host, 1);
            }
            continue;
        }
        // Kinds 0 and 1 make exactly one figure per source. The ellipse comes out as a circle
        // because CutFrameBox returns a square for it.
        const CRectD box = CutFrameBox(source, kind == 0);
        auto *frame = new CLbFigParts;
        ApplyCutFrameAttributes(*frame, d);
        frame->SetKind(kind == 0 ? CLbFigParts::ELLIPSE : CLbFigParts::ROUND_RECT);
        // The figure starts as a single point at the top left; moving handle 4 by the box's width
        // and height then opens it to full size.
        frame->AddPoint(CPointD(box.left, box.top));
        frame->MoveHandle(&Host, 4, box.Width(), box.Height());
        frame->Invalidate(&Host, 1);
        CurPage->AddPart(frame);
        CurPage->Deselect(source);
        CurPage->Select(frame, 0);
        AppServices::Get().AddPartToObjectList(frame);
    }
    ViewServices::Get().RefreshFormatBars();
    ViewServices::Get().RefreshFigureBar();
    // Traced frames are left selected with point editing on, so their points can be adjusted
    // straight away.
    if (kind == 2)
        PointEditMode = 1;
    AppServices::Get().RefreshObjectList();
    ui::View::InvalidateRect(nullptr, true);
}

// The dialog works on copies of the current settings, and nothing is stored unless it returns 1.
// The orientation is only passed in, never read back.
void CVeskView::OnCropMarkSettings()
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    ViewServices &app = ViewServices::Get();
    const CropMargins before = app.GetCropMargins(true);
    CTomboSettingDlg dlg(this);
    dlg.m_bShow = PrintTonbo;
    dlg.m_dLeft = before.left;
    dlg.m_dTop = before.top;
    dlg.m_dRight = before.right;
    dlg.m_dBottom = before.bottom;
    dlg.m_bPortrait = doc->Portrait;
    dlg.m_nLength = TomboLength;
    if (dlg.DoModal() != 1)
        return;
    Profile &p = Profile::app();
    // The show flag and the margins are written only when they differ from the values the dialog
    // started with; the mark length is written on every confirmation.
    if (dlg.m_bShow != PrintTonbo) {
        PrintTonbo = dlg.m_bShow;
        p.WriteProfileInt("Config", "PrintTonbo", PrintTonbo);
    }
    if (dlg.m_dLeft != before.left || dlg.m_dTop != before.top || dlg.m_dRight != before.right ||
        dlg.m_dBottom != before.bottom)
        app.SetCropMargins({dlg.m_dLeft, dlg.m_dTop, dlg.m_dRight, dlg.m_dBottom});
    TomboLength = dlg.m_nLength;
    p.WriteProfileInt("Settings", "TomboLength", TomboLength);
    ui::View::InvalidateRect(nullptr, true);
}

void CVeskView::RegisterCuttingCommands()
{
    for (unsigned id : {ID_CUT_CIRCLE, ID_CUT_RECTANGLE, ID_CUT_OUTLINE}) {
        const int kind = int(id - ID_CUT_CIRCLE);
        // Shift is read when the command runs, not when it is registered, and asks for the fine
        // trace. It has no effect on circles and rectangles.
        OnCommand(id, [this, kind](unsigned) { MakeCutFrames(kind, kind == 2 && (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)); });
        CmdTarget::OnUpdate(id, [this, kind](ui::CmdUI &ui) { ui.Enable(CanMakeCutFrames(kind)); });
    }
    // A function rather than a stored value, so each menu update asks for the feature's present
    // state.
    auto plotter = [] { return ViewServices::Get().CropMarkFeature(); };
    OnCommand(ID_TOMBO_SETTINGS, [this](unsigned) { OnCropMarkSettings(); });
    CmdTarget::OnUpdate(ID_TOMBO_SETTINGS, [plotter](ui::CmdUI &ui) { ui.Enable(plotter()); });
    // The toggle saves at once, under the same key the settings dialog uses, so both share one
    // stored state.
    OnCommand(ID_TOMBO_TOGGLE, [this](unsigned) {
        PrintTonbo = PrintTonbo ? 0 : 1;
        Profile::app().WriteProfileInt("Config", "PrintTonbo", PrintTonbo);
        ui::View::InvalidateRect(nullptr, true);
    });
    CmdTarget::OnUpdate(ID_TOMBO_TOGGLE, [this, plotter](ui::CmdUI &ui) {
        ui.Enable(plotter());
        // Without the feature the item shows unchecked even when PrintTonbo is 1; the setting
        // itself is kept.
        ui.SetCheck(plotter() && PrintTonbo ? 1 : 0);
    });
}

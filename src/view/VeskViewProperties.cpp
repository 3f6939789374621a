// The design view: a part's property sheet, chosen by the part's class, and
// how its position page goes back into the part.
#include "view/VeskView.h"
#include "foundation/Geometry.h"

#include "document/VeskDoc.h"
#include "parts/LbBezierParts.h"
#include "parts/LbLineParts.h"
#include "parts/LbOLEParts.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "parts/LbPolyParts.h"
#include "parts/PartGeometry.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/PropertySheet.h"
#include "view/PartSheetRegistry.h"
#include "view/PositionPage.h"
#include "view/ViewServices.h"

#include <cmath>

namespace {

constexpr unsigned ID_PROPERTIES = 32870;
using geom::kDegToRad;
// Below this a side has no size to scale from.
constexpr double kTinySide = 1e-11;

bool IsLine(CLbParts *part)
{
    return dynamic_cast<CLbLineParts *>(part) != nullptr;
}

// Lines, polylines and curves keep no angle of their own: their points are
// turned, and the page shows them unturned.
bool TurnsItsPoints(CLbParts *part)
{
    return IsLine(part) || dynamic_cast<CLbPolyParts *>(part) || dynamic_cast<CLbBezierParts *>(part);
}

CRectD UnturnedBox(CLbParts *part)
{
    CRectD box;
    if (part->GetPointCount() > 0)
        GetBoundingRectD(int(part->GetPointCount()), part->PointArray(), box);
    return box;
}

CRectD TurnedBox(const CRectD &box, double degrees)
{
    CPointD c[4];
    BoxCorners(box, c);
    if (degrees != 0)
        RotatePoints(degrees * kDegToRad, box.CenterPoint().x, box.CenterPoint().y, 4, c);
    CRectD out;
    GetBoundingRectD(4, c, out);
    return out;
}

} // namespace

void CVeskView::RegisterPropertyCommands()
{
    OnCommand(ID_PROPERTIES, [this](unsigned) {
        if (SheetView || !CurPage || CurPage->GetSelection().size() != 1)
            return;
        ShowPartProperties(CurPage->GetSelection().front());
    });
    CmdTarget::OnUpdate(ID_PROPERTIES, [this](ui::CmdUI &ui) {
        bool enable = !SheetView && CurPage && CurPage->GetSelection().size() == 1;
        if (enable)
            for (CLbParts *p : CurPage->GetSelection())
                enable = enable && !p->IsLocked(0);
        ui.Enable(enable);
    });
}

void CVeskView::FillPositionPage(CPositionPage &page, CLbParts *part)
{
    const CRectD box = UnturnedBox(part);
    const double angle = IsLine(part) ? 0.0 : part->GetAngle();
    const CRectD turned = TurnedBox(box, angle);
    CVeskDoc *doc = GetDocument();
    const CPointD size = doc && CurPage ? doc->GetLabelSize(CurPage) : CPointD{};
    const double ox = std::trunc(-0.5 * size.x);
    const double oy = std::trunc(-0.5 * size.y);
    page.m_strX = CPositionPage::Format((turned.left - ox) / 10);
    page.m_strY = CPositionPage::Format((turned.top - oy) / 10);
    page.m_strWidth = CPositionPage::Format((box.right - box.left) / 10);
    page.m_strHeight = CPositionPage::Format((box.bottom - box.top) / 10);
    page.m_strAngle = CPositionPage::Format(CPositionPage::CountedTheOtherWay(angle));
    // A turned part keeps its proportions while the size is typed, unless
    // its points are edited one by one.
    if (angle != 0)
        page.m_bKeepRatio = PointEditMode == 0;
    page.m_bNoPrint = part->IsNotPrinted();
}

void CVeskView::ShowPartProperties(CLbParts *part)
{
    if (!part || !CurPage)
        return;
    ViewServices &services = ViewServices::Get();
    const PartSheetKind *kind = services.PartSheets().Find(part->GetRuntimeClass());
    if (!kind || (kind->editInstead && kind->editInstead(*this, *part)))
        return;

    CPositionPage position;
    FillPositionPage(position, part);
    PartSheetContext context{*this, *part, position, services.Palette()};
    std::unique_ptr<PartSheetPages> pages;

    CVeskDoc *doc = GetDocument();
    const bool wasModified = doc && doc->IsModified();
    bool applied = false;
    auto apply = [&] {
        // One undo step for the whole sheet, however often Apply was pressed.
        if (!applied)
            Host.PushUndo();
        applied = true;
        part->Invalidate(&Host, 1);
        part->SetNotPrinted(position.m_bNoPrint ? 1 : 0);
        if (pages)
            pages->Store(*part);
        ApplyPositionPage(position, part, !pages || pages->AppliesSize());
        part->Invalidate(&Host, 1);
        Host.SetModified();
    };
    std::unique_ptr<ui::PropertySheet> made = kind->makeSheet ? kind->makeSheet(context, kind->caption, apply, this)
                                                              : std::make_unique<ui::AppliedSheet>(kind->caption, apply, this);
    ui::PropertySheet &sheet = *made;
    // The kind's pages are made once the sheet stands, and go before it:
    // pages held as members are children of the sheet while it runs.
    if (kind->makePages)
        pages = kind->makePages(context);
    if (pages)
        pages->AddPages(sheet);
    sheet.AddPage(&position);
    sheet.SetApplyButtonVisible(kind->applyButton);
    const int result = services.RunPropertySheet(sheet);
    // The pages go while the sheet stands: out of it first, so that no
    // other page is brought to the front over a half-destroyed one.
    sheet.DetachPages();
    pages.reset();
    position.setParent(nullptr);
    if (result == 1 || !applied)
        return;
    // Called off after Apply: the label goes back to how it was.
    Host.TakeBackLastStep();
    if (doc)
        doc->SetModifiedFlag(wasModified);
    ui::View::InvalidateRect(nullptr, true);
    if (doc)
        doc->UpdateAllViews(nullptr, 3, nullptr);
}

void CVeskView::ApplyPositionPage(const CPositionPage &page, CLbParts *part, bool applySize)
{
    const CRectD box = UnturnedBox(part);
    const bool turnsPoints = TurnsItsPoints(part);
    const double angle = IsLine(part) ? 0.0 : part->GetAngle();

    const double oldW = box.right - box.left;
    const double oldH = box.bottom - box.top;
    const double newW = CPositionPage::KeptSide(page.m_strWidth, oldW);
    const double newH = CPositionPage::KeptSide(page.m_strHeight, oldH);
    if (applySize && page.m_bSizeEditable && (newW != oldW || newH != oldH)) {
        const double dw = newW - oldW;
        const double dh = newH - oldH;
        const bool tiny = oldW < kTinySide || oldH < kTinySide;
        if (IsLine(part) && part->GetPointCount() >= 2) {
            // The end lower on the label moves; the other stays.
            const CPointD *pts = part->PointArray();
            const int moving = pts[1].y > pts[0].y ? 1 : 0;
            const double sx = pts[moving].x < pts[1 - moving].x ? -dw : dw;
            part->MoveHandle(&Host, moving, sx, dh);
        } else if (angle == 0 && turnsPoints) {
            if (!tiny)
                part->Scale(&Host, newW / oldW, newH / oldH, CPointD{box.left, box.top});
        } else if (angle == 0) {
            part->MoveHandle(&Host, 4, dw, dh);
        } else if (PointEditMode) {
            // The bottom-right handle moves to where the grown box's corner
            // lies, both turned about the old centre.
            CPointD oldCorner{box.right, box.bottom};
            CPointD newCorner{box.right + dw, box.bottom + dh};
            const CPointD c = box.CenterPoint();
            RotatePoint(angle * kDegToRad, c.x, c.y, oldCorner);
            RotatePoint(angle * kDegToRad, c.x, c.y, newCorner);
            part->MoveHandle(&Host, 4, newCorner.x - oldCorner.x, newCorner.y - oldCorner.y);
        } else {
            const CRectD turned = TurnedBox(box, angle);
            const CPointD pivot{turned.left, turned.top};
            if (tiny)
                part->SetSize(&Host, newW, newH, pivot);
            else
                part->Scale(&Host, newW / oldW, newH / oldH, pivot);
        }
    }

    const double typed = CPositionPage::PartAngle(page.m_strAngle);
    if (turnsPoints) {
        if (typed != 0) {
            const CRectD now = UnturnedBox(part);
            const CPointD c = now.CenterPoint();
            part->Rotate(typed, &c);
        }
    } else if (typed != part->GetAngle()) {
        part->SetAngle(typed);
    }

    MovePartToText(page.m_strX, page.m_strY, nullptr, part);
}

void CVeskView::MovePartToText(const QString &x, const QString &y, const CRectD *rect, CLbParts *part)
{
    if (!part)
        return;
    CRectD box;
    if (rect) {
        box = *rect;
    } else {
        const bool unturned = TurnsItsPoints(part) || dynamic_cast<CLbOLEParts *>(part);
        box = TurnedBox(UnturnedBox(part), unturned ? 0.0 : part->GetAngle());
    }
    const double left = double(std::lround(box.left));
    const double top = double(std::lround(box.top));
    CVeskDoc *doc = GetDocument();
    const CPointD size = doc && CurPage ? doc->GetLabelSize(CurPage) : CPointD{};
    const double tx = std::round(CPositionPage::ToNumber(x) * 10) + std::trunc(-0.5 * size.x);
    const double ty = std::round(CPositionPage::ToNumber(y) * 10) + std::trunc(-0.5 * size.y);
    if (tx == left && ty == top)
        return;
    part->Move(tx - left, ty - top);
}

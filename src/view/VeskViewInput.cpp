// The design view's mouse and keyboard: in label view the gestures go to the
// current tool, in sheet view a click picks a label, a drag copies or moves
// a whole label onto another and the arrow keys walk through the labels.
// Undo and redo of the label and the Esc command live here too.
#include "view/VeskView.h"
#include "view/ViewCommandIds.h"

#include "document/VeskDoc.h"
#include "parts/AppServices.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "platform/Dc.h"
#include "platform/Messages.h"
#include "platform/ui/Frames.h"
#include "textparts/LbTextParts.h"
#include "textparts/table/LbHyouParts.h"
#include "view/ScreenMerge.h"
#include "view/ViewServices.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {
constexpr unsigned ID_ESCAPE = 32768;
constexpr unsigned ID_EDIT_UNDO = 57643;
constexpr unsigned ID_EDIT_REDO = 57644;

// Cursors of a label drag in sheet view and of the zoom clicks.
constexpr int kCursorLabelCopy = 324;
constexpr int kCursorLabelMove = 325;
constexpr int kCursorZoomIn = 327;
constexpr int kCursorZoomOut = 328;

int FlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    int flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= mk::LButton;
    if (buttons & Qt::RightButton)
        flags |= mk::RButton;
    if (modifiers & Qt::ShiftModifier)
        flags |= mk::Shift;
    if (modifiers & Qt::ControlModifier)
        flags |= mk::Control;
    return flags;
}

int KeyCodeOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
        return vk::Shift;
    case Qt::Key_Control:
        return vk::Control;
    case Qt::Key_Escape:
        return vk::Escape;
    case Qt::Key_Space:
        return vk::Space;
    case Qt::Key_PageUp:
        return vk::Prior;
    case Qt::Key_PageDown:
        return vk::Next;
    case Qt::Key_Left:
        return vk::Left;
    case Qt::Key_Up:
        return vk::Up;
    case Qt::Key_Right:
        return vk::Right;
    case Qt::Key_Down:
        return vk::Down;
    default:
        return qtKey >= 0x20 && qtKey < 0x7f ? qtKey : 0;
    }
}

// The first text part under a point, front to back.
CLbParts *TextPartAt(CLbPage *page, const CPointD &p, CLbEventDefine *host)
{
    for (CLbParts *part : page->GetParts())
        if (part->IsText() && part->HitTest(p.x, p.y, host))
            return part;
    return nullptr;
}
} // namespace

// --- commands ---

void CVeskView::RegisterEditCommands()
{
    using ui::CmdUI;
    OnCommand(ID_ESCAPE, [this](unsigned) { OnEscape(); });
    // Undo and redo put copies in place of the label's parts: never while a
    // part is edited in place or a tool still holds one in a gesture. A step
    // of several labels (a label copied over the sheet) goes back to its own
    // pages, so it is the one step that sheet view undoes.
    auto editable = [this](bool labels) {
        if (!labels && (SheetView || !CurPage))
            return false;
        return !(CurPage && CurPage->m_pInPlaceEditPart) && !ToolSet.GestureUnderWay();
    };
    auto afterRestore = [this] {
        ui::View::InvalidateRect(nullptr, true);
        if (CVeskDoc *doc = GetDocument())
            doc->UpdateAllViews(nullptr, 3, nullptr);
        ViewServices::Get().RefreshFormatBars();
        ViewServices::Get().RefreshFigureBar();
    };
    OnCommand(ID_EDIT_UNDO, [this, editable, afterRestore](unsigned) {
        if (!Host.CanUndo() || !editable(Host.UndoCoversLabels()))
            return;
        Host.Undo();
        afterRestore();
    });
    OnCommand(ID_EDIT_REDO, [this, editable, afterRestore](unsigned) {
        if (!Host.CanRedo() || !editable(Host.RedoCoversLabels()))
            return;
        Host.Redo();
        afterRestore();
    });
    CmdTarget::OnUpdate(
        ID_EDIT_UNDO, [this, editable](CmdUI &ui) { ui.Enable(Host.CanUndo() && editable(Host.UndoCoversLabels())); });
    CmdTarget::OnUpdate(
        ID_EDIT_REDO, [this, editable](CmdUI &ui) { ui.Enable(Host.CanRedo() && editable(Host.RedoCoversLabels())); });
}

// --- helpers ---

CPointD CVeskView::ToLayout(CPointD client)
{
    Host.DPtoLPPoint(client);
    return client;
}

void CVeskView::RefreshModifiers()
{
    // Drag feedback follows Shift and Ctrl at once, without a mouse move.
    if (!m_bLButtonHeld)
        return;
    const CPointD at = m_lastClient;
    const int flags = m_nHeldFlags | mk::LButton;
    QMetaObject::invokeMethod(
        this, [this, at, flags] { OnMouseMove(flags, at); }, Qt::QueuedConnection);
}

void CVeskView::RedrawHandles()
{
    if (!CurPage)
        return;
    const std::vector<CLbParts *> sel(CurPage->GetSelection().begin(), CurPage->GetSelection().end());
    for (CLbParts *part : sel)
        Host.DrawHandles(nullptr, part, 0, 1);
    for (auto it = sel.rbegin(); it != sel.rend(); ++it)
        Host.DrawHandles(nullptr, *it, 0, 0);
}

IntPoint CVeskView::StatusCoordinates(const CPointD &p) const
{
    const CPointD size = ShownSize();
    const double w = size.x, h = size.y;
    const double left = -w / 2, top = -h / 2, right = w - w / 2, bottom = h - h / 2;
    double x = p.x - left, y = p.y - top;
    switch (ViewServices::Get().RulerOrigin()) {
    case 1:
        x = p.x - right;
        break;
    case 2:
        x = p.x - (left + right) / 2;
        y = p.y - (top + bottom) / 2;
        break;
    case 3:
        y = p.y - bottom;
        break;
    case 4:
        x = p.x - right;
        y = p.y - bottom;
        break;
    default:
        break;
    }
    return {int(std::trunc(x / 10)), int(std::trunc(y / 10))};
}

void CVeskView::TrackStatus(const CPointD &point, CPointD client)
{
    if (onStatusText) {
        const IntPoint mm = StatusCoordinates(point);
        char text[40];
        std::snprintf(text, sizeof text, "%4d , %4d ", mm.x, mm.y);
        onStatusText(QString::fromLatin1(text));
    }
    LastMouseX = int(client.x);
    LastMouseY = int(client.y);
    if (onMouseTracked)
        onMouseTracked(LastMouseX, LastMouseY);
}

bool CVeskView::EveryLabelHasItsPage() const
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return false;
    return (doc->Sheet.layoutKind == 1 && !doc->SameLayout) || doc->Sheet.layoutKind == 2;
}

void CVeskView::DrawHoverOutline()
{
    CVeskDoc *doc = GetDocument();
    if (!doc || !HoverPage)
        return;
    std::unique_ptr<Dc> dc = GetClientDC();
    if (!dc)
        return;
    dc->SetROP2(R2_NOTXORPEN);
    dc->SelectPen(Pen::Create(PS_SOLID, 0, RGB(0, 0, 0)));
    dc->SelectBrush(Brush::Hatch(HS_BDIAGONAL, RGB(0, 0, 0)));
    doc->Sheet.DrawLabelOutline(*dc, HoverLabel);
    dc->SelectBrush(Brush::Null());
    doc->Sheet.DrawLabelOutline(*dc, HoverLabel);
}

// --- the mouse ---

void CVeskView::OnLButtonDown(int flags, CPointD client)
{
    const CPointD p = ToLayout(client);
    m_lastClient = client;
    LabelJustPicked = 0;
    CVeskDoc *doc = GetDocument();
    if (SheetView) {
        if (ClickMode == 1 || ClickMode == 2) {
            setCursor(CVeskEvent::ProgramCursor(ClickMode == 1 ? kCursorZoomIn : kCursorZoomOut));
            ClickMode == 1 ? ZoomIn(&p) : ZoomOut(&p);
            if (!ContinuousCreate) {
                ClickMode = 0;
                setCursor(Qt::ArrowCursor);
            }
            return;
        }
        if (!doc)
            return;
        int label = 0;
        CLbPage *page = nullptr;
        {
            const ScreenMerge screen(*doc);
            page = doc->FindLabelAtPoint(&p, &label);
            if (page && label != CurLabel) {
                if (!LabelSwitched)
                    PrevLabel = CurLabel;
                CurLabel = label;
                CurPage = page;
                LabelSwitched = 1;
                SyncDataViewRecord(false);
                // The label that was current loses its thick frame: the
                // frame reaches past the label, where only a whole paint
                // (desk and paper first) takes it away.
                ui::View::InvalidateRect(nullptr, true);
                AppServices::Get().RefreshBlockEffectDlg();
            }
        }
        if (page && EveryLabelHasItsPage()) {
            HoverPage = nullptr;
            SetCapture();
        }
        return;
    }
    m_pressPoint = p;
    CLbPage *page = CurPage;
    bool consumed = false;
    if (page && CurrentToolKind() == CLbToolSet::Rect && ToolSet.m_rect.m_pPart && ToolSet.m_rect.m_pPart->IsText()) {
        // The text tool over a text part edits that text.
        if (CLbParts *text = TextPartAt(page, p, &Host)) {
            CLbParts *editing = page->m_pInPlaceEditPart;
            if (editing) {
                Host.EndInPlaceEditing(page, true);
                Host.ActivateView();
            }
            if (text != editing) {
                Host.TakePendingSnapshot(text);
                if (text->BeginInPlaceEdit(page, &Host))
                    consumed = true;
                else
                    Host.DiscardPendingSnapshot();
                if (consumed && !ContinuousCreate)
                    SetCapture();
            }
        }
    }
    LastClickTime = uint32_t(QDateTime::currentMSecsSinceEpoch());
    if (!consumed) {
        ToolSet.OnLButtonDown(page, flags, p);
        PasteOffset = p;
        PasteAtPoint = 1;
    }
}

void CVeskView::OnMouseMove(int flags, CPointD client)
{
    const CPointD p = ToLayout(client);
    m_lastClient = client;
    TrackStatus(p, client);
    CVeskDoc *doc = GetDocument();
    if (SheetView) {
        if (HasCapture()) {
            setCursor(CVeskEvent::ProgramCursor((flags & mk::Control) ? kCursorLabelCopy : kCursorLabelMove));
            DrawHoverOutline();
            HoverPage = nullptr;
            int label = 0;
            CLbPage *page = doc ? doc->FindLabelAtPoint(&p, &label) : nullptr;
            if (page && label != CurLabel) {
                HoverPage = page;
                HoverLabel = label;
                DrawHoverOutline();
            }
        } else if (ClickMode == 1 || ClickMode == 2) {
            setCursor(CVeskEvent::ProgramCursor(ClickMode == 1 ? kCursorZoomIn : kCursorZoomOut));
        } else {
            setCursor(Qt::ArrowCursor);
        }
        return;
    }
    if (ToolSet.m_pHost && ToolSet.Current())
        ToolSet.Current()->OnMouseMove(CurPage, flags, p);
}

void CVeskView::SheetLabelDrop(int flags, const CPointD &p)
{
    CVeskDoc *doc = GetDocument();
    ReleaseCapture();
    DrawHoverOutline();
    HoverPage = nullptr;
    int label = 0;
    CLbPage *target = doc ? doc->FindLabelAtPoint(&p, &label) : nullptr;
    CLbPage *source = doc ? doc->GetLabelPage(CurLabel) : nullptr;
    if (!target || !source || label == CurLabel || target == source || !EveryLabelHasItsPage())
        return;
    const bool copy = (flags & mk::Control) != 0;
    // ﾗﾍﾞﾙをｺﾋﾟｰします。よろしいですか？ / ﾗﾍﾞﾙを移動します。よろしいですか？
    const QString ask = copy ? QString::fromUtf8("ﾗﾍﾞﾙをｺﾋﾟｰします。よろしいですか？")
                             : QString::fromUtf8("ﾗﾍﾞﾙを移動します。よろしいですか？");
    if (messageBox(ask, MB_YESNO | MB_ICONQUESTION, this) != IDYES)
        return;
    if (source->GetParts().empty() && !target->GetParts().empty()) {
        const QString clear = copy ? QString::fromUtf8("ｺﾋﾟｰ先のﾗﾍﾞﾙはｸﾘｱされます。よろしいですか？")
                                   : QString::fromUtf8("移動先のﾗﾍﾞﾙはｸﾘｱされます。よろしいですか？");
        if (messageBox(clear, MB_YESNO | MB_ICONQUESTION, this) != IDYES)
            return;
    }
    // Both labels go back with one undo.
    if (copy)
        Host.PushLabelsUndo({target});
    else
        Host.PushLabelsUndo({target, source});
    doc->CopyLabelPage(target, source, !copy);
    if (!copy)
        source->RemoveAll();
    doc->SetModifiedFlag(true);
    ui::View::InvalidateRect(nullptr, true);
    doc->FitBackgroundsToLabels(doc->ActiveSide);
}

void CVeskView::OnLButtonUp(int flags, CPointD client)
{
    const CPointD p = ToLayout(client);
    m_lastClient = client;
    if (SheetView) {
        if (HasCapture())
            SheetLabelDrop(flags, p);
        return;
    }
    if (CurrentToolKind() == CLbToolSet::Rect && ToolSet.m_rect.m_pPart && ToolSet.m_rect.m_pPart->IsText()) {
        if (!CurPage || !CurPage->m_pInPlaceEditPart) {
            // A click places a text as well as a drag.
            ToolSet.m_rect.m_bFresh = 0;
        } else if (!ContinuousCreate) {
            // The press began editing a text instead of drawing one.
            ToolSet.m_rect.Cancel(1, nullptr, 0);
            ToolSet.SetTool(nullptr, CLbToolSet::Select);
            ReleaseCapture();
            return;
        }
    }
    // A snug frame is drawn by a drag; a click or a drag shorter than a
    // tenth of an inch each way ends the tool instead, as a right click
    // does, and goes back to selecting (block editing): the way out of the
    // snug frames, which keep continuous creation on while they are drawn.
    constexpr double kShortDrag = 25.4;
    if (SnugToolCurrent() && ToolSet.m_rect.m_nState == 1 && std::abs(p.x - m_pressPoint.x) < kShortDrag &&
        std::abs(p.y - m_pressPoint.y) < kShortDrag) {
        OnRButtonDown(flags, client);
        // No right button was pressed: no context menu is waiting to be
        // kept away.
        Host.ContextMenuFlag() = 1;
        OnCmdMsg(ID_BLOCK_EDIT, nullptr);
        return;
    }
    ToolSet.OnLButtonUp(CurPage, flags, p);
}

bool CVeskView::SnugToolCurrent() const
{
    if (CurrentToolKind() != CLbToolSet::Rect)
        return false;
    const auto *text = dynamic_cast<const CLbTextParts *>(ToolSet.m_rect.m_pPart);
    return text && text->m_bSnug;
}

void CVeskView::OnLButtonDblClk(int flags, CPointD client)
{
    const CPointD p = ToLayout(client);
    m_lastClient = client;
    CVeskDoc *doc = GetDocument();
    if (SheetView) {
        if (ClickMode != 0 || !doc)
            return;
        int label = 0;
        if (doc->FindLabelAtPoint(&p, &label)) {
            SetCurrentLabel(label);
            {
                const ScreenMerge screen(*doc);
                SyncDataViewRecord(false);
            }
            OnCmdMsg(ID_SHEET_VIEW, nullptr);
            AppServices::Get().RefreshBlockEffectDlg();
        }
        return;
    }
    if (CurrentToolKind() != CLbToolSet::Select) {
        ToolSet.OnLButtonDblClk(CurPage, flags, p);
        return;
    }
    CLbPage *page = CurPage;
    if (!page)
        return;
    CLbParts *part = page->PartFromPoint(p.x, p.y, &Host);
    if (!part)
        return;
    if (page->IsSelected(part)) {
        ToolSet.OnLButtonDblClk(page, flags, p);
    } else if (part->IsText() && !page->GetSelection().empty()) {
        const std::vector<CLbParts *> old(page->GetSelection().begin(), page->GetSelection().end());
        for (CLbParts *sel : old) {
            page->Deselect(sel);
            Host.DrawHandles(nullptr, sel, 0, 1);
        }
        page->Select(part, 0);
        Host.DrawHandles(nullptr, part, 0, 0);
        ToolSet.OnLButtonDblClk(page, flags, p);
        AppServices::Get().AddPartToObjectList(part);
    }
}

void CVeskView::OnRButtonDown(int flags, CPointD client)
{
    const CPointD p = ToLayout(client);
    if (HandTool) {
        if (ToolSet.Current())
            ToolSet.Current()->Cancel(1, nullptr, 0);
        ToolSet.SetTool(nullptr, CLbToolSet::Select);
        HandTool = 0;
        ClickMode = 0;
    }
    if (SheetView) {
        ClickMode = 0;
        return;
    }
    CLbPage *page = CurPage;
    if (page && page->m_pInPlaceEditPart) {
        EndTextEditing();
        return;
    }
    if (page && page->GetSelection().size() == 1) {
        // The context menu acts on the selected cells: keep them.
        auto *table = dynamic_cast<CLbHyouParts *>(page->GetSelection().front());
        if (table && table->IsTableModeOn() && table->HitsTable(p, &Host))
            return;
    }
    if (CurrentToolKind() == CLbToolSet::Rect && ToolSet.m_rect.m_nState == 0)
        EndSnugTextFrame();
    ClickMode = 0;
    ToolSet.OnRButtonDown(page, flags, p);
}

void CVeskView::EndTextEditing(bool select)
{
    CLbPage *page = CurPage;
    if (page && page->m_pInPlaceEditPart) {
        Host.EndInPlaceEditing(page, true, select);
        EndSnugTextFrame();
        Host.ActivateView();
    }
    ToolSet.SetTool(nullptr, CLbToolSet::Select);
}

// --- the keyboard ---

void CVeskView::OnKeyDown(int key, int repeat, int flags)
{
    CVeskDoc *doc = GetDocument();
    if (!SheetView) {
        if (key == vk::Shift) {
            RefreshModifiers();
            const bool was = ShiftHeld != 0;
            ShiftHeld = 1;
            if (!was && CurPage && !CurPage->GetSelection().empty())
                RedrawHandles();
        } else if (key == vk::Control) {
            RefreshModifiers();
        }
        if (ToolSet.m_pHost && ToolSet.Current()) {
            ToolSet.Current()->OnKeyDown(CurPage, key, repeat, flags);
            if (key == vk::Escape && ToolSet.m_bSwitchPending) {
                ToolSet.SwitchTool();
                ToolSet.m_bSwitchPending = 0;
            }
        }
        return;
    }
    if (HasCapture() && (key == vk::Shift || key == vk::Control))
        RefreshModifiers();
    if (!doc || (key != vk::Up && key != vk::Down))
        return;
    int count = 0;
    if (doc->Sheet.layoutKind == 1 && doc->SameLayout) {
        for (const FORMDATA_FIXED &b : doc->Sheet.GetBlockList(doc->ActiveSide != 0).fixed)
            count += int(b.columns.size() * b.rows.size());
    } else {
        count = int(doc->FrontPages.size());
    }
    if (count <= 0)
        return;
    int label = CurLabel + (key == vk::Up ? -1 : 1);
    if (label < 0)
        label = count - 1;
    else if (label >= count)
        label = 0;
    SetCurrentLabel(label);
    {
        const ScreenMerge screen(*doc);
        SyncDataViewRecord(false);
    }
    ui::View::InvalidateRect(nullptr, true);
    AppServices::Get().RefreshBlockEffectDlg();
}

void CVeskView::OnKeyUp(int key, int)
{
    if (key == vk::Shift) {
        RefreshModifiers();
        const bool was = ShiftHeld != 0;
        ShiftHeld = 0;
        if (was && !SheetView && CurPage && !CurPage->GetSelection().empty())
            RedrawHandles();
    } else if (key == vk::Control) {
        RefreshModifiers();
    }
}

void CVeskView::OnEscape()
{
    if (HandTool) {
        if (ToolSet.Current())
            ToolSet.Current()->Cancel(1, nullptr, 0);
        ToolSet.SetTool(nullptr, CLbToolSet::Select);
        HandTool = 0;
        return;
    }
    if (CurPage && CurPage->m_pInPlaceEditPart) {
        // Escape out of a snug frame before a word was typed in it takes
        // the frame back, as an empty text goes however it is left.
        Host.EndInPlaceEditing(CurPage, true, true, true);
        // The pane that had the keys is gone: the view takes them.
        Host.ActivateView();
        return;
    }
    if (!SheetView) {
        if (CurrentToolKind() == CLbToolSet::Rect && ToolSet.m_rect.m_nState == 0)
            EndSnugTextFrame();
        EscapeTool();
    }
    ClickMode = 0;
}

void CVeskView::EscapeTool()
{
    if (!ToolSet.m_pHost || !ToolSet.Current())
        return;
    ToolSet.Current()->OnKeyDown(CurPage, vk::Escape, 1, m_nHeldFlags);
    if (ToolSet.m_bSwitchPending) {
        ToolSet.SwitchTool();
        ToolSet.m_bSwitchPending = 0;
    }
}

void CVeskView::EndGestureForCommand()
{
    // A tool in the middle of a gesture holds parts of the label (the part
    // under a dragged handle, the selection being moved) and has drawn its
    // outline for the picture as it stands. A command may delete, replace
    // or reorder those parts, or change the picture, and the release would
    // then work on parts that are gone: the gesture ends first.
    if (!ToolGestureOrLabelDrag())
        return;
    if (SheetView) {
        DrawHoverOutline();
        HoverPage = nullptr;
        ReleaseCapture();
        return;
    }
    EscapeTool();
}

// --- Qt's events ---

void CVeskView::mousePressEvent(QMouseEvent *event)
{
    m_nHeldFlags = FlagsOf(Qt::NoButton, event->modifiers());
    const CPointD at(event->position().x(), event->position().y());
    if (event->button() == Qt::LeftButton) {
        m_bLButtonHeld = true;
        OnLButtonDown(FlagsOf(event->buttons(), event->modifiers()), at);
    } else if (event->button() == Qt::RightButton) {
        OnRButtonDown(FlagsOf(event->buttons(), event->modifiers()), at);
    }
    event->accept();
}

void CVeskView::mouseMoveEvent(QMouseEvent *event)
{
    m_nHeldFlags = FlagsOf(Qt::NoButton, event->modifiers());
    OnMouseMove(FlagsOf(event->buttons(), event->modifiers()), CPointD(event->position().x(), event->position().y()));
    event->accept();
}

void CVeskView::mouseReleaseEvent(QMouseEvent *event)
{
    m_nHeldFlags = FlagsOf(Qt::NoButton, event->modifiers());
    if (event->button() == Qt::LeftButton) {
        m_bLButtonHeld = false;
        OnLButtonUp(FlagsOf(event->buttons(), event->modifiers()),
                    CPointD(event->position().x(), event->position().y()));
    }
    event->accept();
}

void CVeskView::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_nHeldFlags = FlagsOf(Qt::NoButton, event->modifiers());
    const CPointD at(event->position().x(), event->position().y());
    if (event->button() == Qt::LeftButton) {
        m_bLButtonHeld = true;
        OnLButtonDblClk(FlagsOf(event->buttons(), event->modifiers()), at);
    } else if (event->button() == Qt::RightButton) {
        // The second click of a right double click shows no menu.
        Host.ContextMenuFlag() = 0;
    }
    event->accept();
}

bool CVeskView::AsksForContextMenu(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
           (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

void CVeskView::keyPressEvent(QKeyEvent *event)
{
    if (AsksForContextMenu(event)) {
        OnContextMenu(QPoint(-1, -1));
        event->accept();
        return;
    }
    const int key = KeyCodeOf(event->key());
    int flags = FlagsOf(Qt::NoButton, event->modifiers());
    if (key == vk::Shift)
        flags |= mk::Shift;
    else if (key == vk::Control)
        flags |= mk::Control;
    m_nHeldFlags = flags;
    if (key == vk::Escape) {
        OnCmdMsg(ID_ESCAPE, nullptr);
    } else if (key != 0) {
        OnKeyDown(key, event->isAutoRepeat() ? 2 : 1, flags);
    } else {
        ui::ScrollView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CVeskView::keyReleaseEvent(QKeyEvent *event)
{
    const int key = KeyCodeOf(event->key());
    int flags = FlagsOf(Qt::NoButton, event->modifiers());
    if (key == vk::Shift)
        flags &= ~mk::Shift;
    else if (key == vk::Control)
        flags &= ~mk::Control;
    m_nHeldFlags = flags;
    if (key == vk::Shift || key == vk::Control)
        OnKeyUp(key, flags);
    ui::ScrollView::keyReleaseEvent(event);
}

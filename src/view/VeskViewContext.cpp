// The design view's context menu, built for the selection under the mouse
// from the menu resources, and the zoom bar's pop-up of percentages.
#include "view/VeskView.h"
#include "view/ViewCommandIds.h"

#include "codeparts/LbFrameParts.h"
#include "document/VeskDoc.h"
#include "parts/LbGroupParts.h"
#include "parts/LbOLEParts.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "parts/VectorLook.h"
#include "platform/ui/Frames.h"
#include "platform/ui/MenuResource.h"
#include "textparts/LbDateParts.h"
#include "textparts/LbTextParts.h"
#include "textparts/calendar/LbCalendarParts.h"
#include "textparts/table/LbHyouParts.h"
#include "view/PartSheetRegistry.h"
#include "view/VeskTextView.h"
#include "view/ViewRatioDlg.h"
#include "view/ViewServices.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QRectF>

namespace {

constexpr unsigned ID_ZOOM_POPUP = 33034;
constexpr unsigned ID_FIGURE_SETTINGS = 32867;

ui::MenuItem Item(const char *text, unsigned id)
{
    ui::MenuItem m;
    m.text = QString::fromUtf8(text);
    m.id = id;
    return m;
}

ui::MenuItem Separator()
{
    ui::MenuItem m;
    m.kind = ui::MenuItem::Separator;
    return m;
}

// The first sub-menu of a menu resource: its items for a context menu, or
// the sub-menu itself as a pop-up of it.
ui::MenuItem SubMenu(unsigned id)
{
    std::optional<ui::MenuItem> root = ui::LoadMenu(id);
    if (!root || root->children.empty())
        return {};
    return root->children.front();
}

} // namespace

bool CVeskView::SelectionHasTextPart() const
{
    if (!CurPage)
        return false;
    for (CLbParts *p : CurPage->GetSelection())
        if (dynamic_cast<CLbTextParts *>(p))
            return true;
    return false;
}

ui::MenuItem CVeskView::BuildContextMenu(bool textPane) const
{
    ui::MenuItem menu;
    menu.kind = ui::MenuItem::Popup;
    auto append = [&menu](const ui::MenuItem &m) { menu.children.push_back(m); };
    if (textPane) {
        menu = SubMenu(106);
        append(Separator());
        append(Item("ﾃｷｽﾄﾌｧｲﾙ(&T)...", 32827));
        append(Separator());
        append(Item("編集終了", 32802));
        return menu;
    }
    CVeskDoc *doc = GetDocument();
    if (SheetView) {
        menu = SubMenu(132);
        if (!doc)
            return menu;
        const FORMDATA &sheet = doc->Sheet;
        const FormDataSide &side = doc->ActiveSide ? sheet.front : sheet.back;
        if (sheet.layoutKind == 1 && doc->SameLayout == 0) {
            if (side.fixed.size() > 1) {
                append(Item("同一ﾗﾍﾞﾙにｺﾋﾟｰ", 32794));
                append(Item("指定ﾗﾍﾞﾙにｺﾋﾟｰ", 32798));
            } else {
                append(Item("水平ｺﾋﾟｰ", 32787));
                append(Item("垂直ｺﾋﾟｰ", 32803));
            }
        } else if (sheet.layoutKind == 2) {
            append(Item("同一ﾗﾍﾞﾙにｺﾋﾟｰ", 32794));
            append(Item("指定ﾗﾍﾞﾙにｺﾋﾟｰ", 32798));
        }
        return menu;
    }
    const std::list<CLbParts *> none;
    const std::list<CLbParts *> &selection = CurPage ? CurPage->GetSelection() : none;
    CLbParts *only = selection.size() == 1 ? selection.front() : nullptr;
    const bool tableInCellEdit = only && only == TableInCellEdit();
    menu = SubMenu(tableInCellEdit ? 599 : 106);
    if (selection.empty() || tableInCellEdit)
        return menu;
    const bool hasText = SelectionHasTextPart();
    append(Separator());
    append(Item("回転の解除(&N)", 32843));
    append(Separator());
    append(Item("一番前へ", 32841));
    append(Item("前へ", 32840));
    append(Item("後ろへ", 32838));
    append(Item("一番後ろへ", 32839));
    append(Separator());
    append(SubMenu(598));
    append(Separator());
    append(SubMenu(600));
    append(Separator());
    append(Item("標準の比率に戻す(&D)\tCtrl+D", 32832));
    if (hasText)
        append(Item("文字にフィットさせる(&M)", 33025));
    if (only) {
        append(Separator());
        if (dynamic_cast<CLbTextParts *>(only)) {
            append(SubMenu(602));
            append(Separator());
            append(Item("ﾃｷｽﾄ編集", ID_EDIT_IN_PLACE));
        } else if (dynamic_cast<CLbOLEParts *>(only)) {
            append(Item("ｵﾌﾞｼﾞｪｸﾄ編集", ID_EDIT_IN_PLACE));
        } else if (dynamic_cast<CLbGroupParts *>(only)) {
            append(Item("ｸﾞﾙｰﾌﾟ解除", 32846));
        } else if (dynamic_cast<CLbHyouParts *>(only)) {
            // Rules are edited on an upright table only.
            if (only->GetAngle() == 0)
                append(Item("罫線編集", 33000));
        } else if (dynamic_cast<CLbFrameParts *>(only)) {
            append(SubMenu(601));
            append(Separator());
        }
        append(Item("ﾌﾟﾛﾊﾟﾃｨ...", 32870));
        if (only->CanFineSelect() && !dynamic_cast<CLbHyouParts *>(only) &&
            !dynamic_cast<CLbCalendarParts *>(only))
            append(Item("詳細編集", 32934));
    } else {
        if (hasText) {
            append(Separator());
            append(SubMenu(602));
        }
        append(Separator());
        append(Item("ｸﾞﾙｰﾌﾟ化", 32833));
    }
    return menu;
}

void CVeskView::OnContextMenu(QPoint screen)
{
    // While text is typed the pane keeps the focus and the right click
    // offers the pane's own commands, the text staying open.
    const bool pane = TextPane && QApplication::focusWidget() == TextPane;
    if (!pane) {
        // A tool that used this right click (or a click mode it ended)
        // keeps the menu away once.
        if (Host.ContextMenuFlag() == 0) {
            Host.ContextMenuFlag() = 1;
            return;
        }
        if (CurPage && CurPage->m_pInPlaceEditPart)
            EndTextEditing();
    }
    if (screen == QPoint(-1, -1))
        screen = mapToGlobal(KeyboardMenuPoint(pane));
    const ui::MenuItem menu = BuildContextMenu(pane);
    if (showContextMenu) {
        showContextMenu(menu, screen);
        return;
    }
    ui::MainFrame *frame = GetParentFrame() ? GetParentFrame()->GetMainFrame() : nullptr;
    if (!frame)
        return;
    QMenu popup(window());
    frame->FillPopupMenu(&popup, menu);
    frame->UpdateMenu(&popup);
    popup.exec(screen);
}

QPoint CVeskView::KeyboardMenuPoint(bool pane) const
{
    // From the keyboard the menu opens on what it acts on: the middle of the
    // shown part of the selection, else near the corner of the view.
    const QPoint corner(5, 5);
    if (pane)
        return TextPane ? TextPane->geometry().topLeft() + corner : corner;
    if (SheetView || !CurPage || CurPage->GetSelection().empty())
        return corner;
    CRectD box;
    CurPage->GetSelectionBounds(box);
    const CPointD a = LPtoDPExact({box.left, box.top}), b = LPtoDPExact({box.right, box.bottom});
    const QRect shown = QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y)).normalized().toAlignedRect().intersected(rect());
    return shown.isEmpty() ? corner : shown.center();
}

void CVeskView::contextMenuEvent(QContextMenuEvent *event)
{
    OnContextMenu(event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : event->globalPos());
    event->accept();
}

void CVeskView::OnZoomRatioPopup()
{
    if (!CurPage)
        return;
    // A fitted zoom is no entry of the list, whatever its value.
    const int chosen = CViewRatioDlg::ChooseZoom(this, kZoomSteps, int(std::size(kZoomSteps)),
                                                 ZoomMode == 0 ? ZoomPercent : -1.0, runRatioPopup);
    if (chosen >= 0)
        OnCmdMsg(ID_ZOOM_FIRST + unsigned(chosen), nullptr);
}

void CVeskView::RegisterContextCommands()
{
    OnCommand(ID_ZOOM_POPUP, [this](unsigned) { OnZoomRatioPopup(); });
    CmdTarget::OnUpdate(ID_ZOOM_POPUP, [this](ui::CmdUI &ui) { ui.Enable(CurPage != nullptr); });

    // The text and figure settings: the property libraries' editors of the
    // whole selection (or of the defaults) where the program has them, else
    // the sheet of the first selected part of their kind (the most recently
    // selected one).
    auto firstOf = [this](bool text) -> CLbParts * {
        if (SheetView || !CurPage)
            return nullptr;
        for (CLbParts *p : CurPage->GetSelection())
            if (!p->IsLocked(1) && (text ? dynamic_cast<CLbTextParts *>(p) != nullptr
                                         : dynamic_cast<VectorPart *>(p) != nullptr))
                return p;
        return nullptr;
    };
    for (const auto &[id, text] : {std::pair{ID_TEXT_SETTINGS, true}, std::pair{ID_FIGURE_SETTINGS, false}}) {
        const bool t = text;
        OnCommand(id, [this, firstOf, t](unsigned) {
            const PartSheetRegistry &registry = ViewServices::Get().PartSheets();
            if (t && registry.editTextSettings && !SheetView && CurPage)
                registry.editTextSettings(*this);
            else if (!t && registry.editFigureSettings && !SheetView && CurPage)
                registry.editFigureSettings(*this);
            else if (CLbParts *part = firstOf(t))
                ShowPartProperties(part);
            ViewServices::Get().RefreshFormatBars();
            ViewServices::Get().RefreshFigureBar();
        });
        // Without an editor of the defaults, a selection with nothing of
        // the kind leaves the command nothing to edit.
        CmdTarget::OnUpdate(id, [this, firstOf, t](ui::CmdUI &ui) {
            const PartSheetRegistry &registry = ViewServices::Get().PartSheets();
            const bool defaults = t ? bool(registry.editTextSettings) : bool(registry.editFigureSettings);
            ui.Enable(!SheetView && CurPage && !SelectionLocked() && (defaults || firstOf(t)));
        });
    }

    // "ﾃｷｽﾄ編集" / "ｵﾌﾞｼﾞｪｸﾄ編集": the one selected, unlocked text or
    // embedded object is edited in place, as a double click on it does.
    auto editable = [this]() -> CLbParts * {
        CLbParts *part = SheetView ? nullptr : OnlySelectedPart();
        if (!part || part->IsLocked(0) || (!dynamic_cast<CLbTextParts *>(part) && !dynamic_cast<CLbOLEParts *>(part)))
            return nullptr;
        return part;
    };
    OnCommand(ID_EDIT_IN_PLACE, [this, editable](unsigned) {
        CLbParts *part = editable();
        // A date's text comes from its settings: its sheet, as on a double click.
        if (dynamic_cast<CLbDateParts *>(part))
            ShowPartProperties(part);
        else if (part)
            Host.BeginPartEditing(CurPage, part);
    });
    CmdTarget::OnUpdate(ID_EDIT_IN_PLACE, [editable](ui::CmdUI &ui) {
        CLbParts *part = editable();
        ui.Enable(part != nullptr);
        if (part)
            ui.SetText(dynamic_cast<CLbOLEParts *>(part) ? QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ編集") : QStringLiteral("ﾃｷｽﾄ編集"));
    });

    // Block editing: the select tool, ending the hand tool, a pending click
    // mode, the fitted frame's hold on continuous creation and the typing of
    // a text (its pane would stay over a label the select tool works on).
    OnCommand(ID_BLOCK_EDIT, [this](unsigned) {
        if (CurPage && CurPage->m_pInPlaceEditPart)
            EndTextEditing();
        HandTool = 0;
        // Continuous creation goes back to the user's setting, off as well
        // as on, when a snug frame had turned it on.
        EndSnugTextFrame();
        ToolSet.SetTool(nullptr, CLbToolSet::Select);
        ClickMode = 0;
    });
    CmdTarget::OnUpdate(ID_BLOCK_EDIT, [this](ui::CmdUI &ui) {
        ui.Enable(!SheetView);
        ui.SetCheck(CurrentToolKind() == CLbToolSet::Select && !(CurPage && CurPage->m_pInPlaceEditPart));
    });
}

// The design view: settings, lifecycle, commands and the window services the
// host object reaches the window through.
#include "view/VeskView.h"
#include "view/ViewCommandIds.h"

#include "document/VeskDoc.h"
#include "parts/AppServices.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "platform/DcClient.h"
#include "platform/DcRegion.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "view/RecordFollower.h"
#include "view/ViewServices.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimerEvent>
#include <QWheelEvent>

#include <cmath>
#include <cstdio>

namespace {
// Command numbers of the view.
constexpr unsigned ID_FIT_WHOLE = 32910;
constexpr unsigned ID_FIT_HEIGHT = 32911;
constexpr unsigned ID_FIT_WIDTH = 32912;
constexpr unsigned ID_GRID_SHOW = 32913;
constexpr unsigned ID_GRID_SNAP = 32914;
constexpr unsigned ID_GUIDE_SNAP = 32919;
constexpr unsigned ID_ZOOM_LAST = 32931;
constexpr unsigned ID_ZOOM_100 = 32927;
constexpr unsigned ID_REDRAW = 32932;
constexpr unsigned ID_CENTRE_SHEET = 32937;
constexpr unsigned ID_ZOOM_IN = 32906;
constexpr unsigned ID_ZOOM_OUT = 32940;

Profile &profile()
{
    return Profile::app();
}

// Grid pitches the settings can hold: 1 to 100 mm.
constexpr int kMinPitch = 10;
// Both limits are in tenths of a millimetre. A stored pitch of 0 loads as 10 (1 mm), 5000 loads as
// 1000 (100 mm), and the default of 100 is 10 mm.
constexpr int kMaxPitch = 1000;
} // namespace

// The settings are loaded first, and some go straight into Host, which as a member is already
// constructed here. The tool set then gets the address of that same Host. The register calls only
// store handlers that capture this, so they need no document or page yet.
CVeskView::CVeskView()
{
    setMinimumSize(120, 90);
    setMouseTracking(true);
    LoadViewSettings();
    Host.AttachView(this);
    ToolSet.Attach(&Host);
    RegisterCommands();
    RegisterContextCommands();
    RegisterTextToggleCommands();
    RegisterTextFitCommands();
    RegisterTextAttrCopyCommands();
    RegisterEditCommands();
    RegisterPropertyCommands();
    RegisterInsertCommands();
    RegisterCopyCommands();
    RegisterModeCommands();
    RegisterClipboardCommands();
    RegisterArrangeCommands();
    RegisterGuideCommands();
    RegisterCuttingCommands();
}

CVeskView::~CVeskView()
{
    // A text being edited when the window closes is dropped, not kept.
    if (CurPage && CurPage->m_pInPlaceEditPart)
        CurPage->m_pInPlaceEditPart->CancelInPlaceEdit(&Host);
    // The in-place edit above is cancelled before this point because it still works through Host,
    // which must know its view and window until then. Once the two pointers below are null,
    // nothing that runs while the members are destroyed can reach the half-destroyed view through
    // Host.
    SetScrollTimer(false);
    Host.m_pView = nullptr;
    Host.m_pWindow = nullptr;
}

CVeskDoc *CVeskView::GetDocument() const
{
    // The cast gives null both for a view without a document and for a document of another class,
    // so callers test the result before using it.
    return dynamic_cast<CVeskDoc *>(ui::View::GetDocument());
}

CVeskView *CVeskView::Of(const ui::Document *doc)
{
    if (!doc)
        return nullptr;
    for (ui::View *v : doc->GetViews())
        if (auto *design = dynamic_cast<CVeskView *>(v))
            return design;
    return nullptr;
}

// Each key that is missing from the profile falls back to the default given here. Colours are
// stored as COLORREF numbers with red in the lowest byte: 255 is pure red, 12632256 (0xC0C0C0) a
// light grey and 33280 (0x8200) a green of 130. The method can run again at any time and simply
// overwrites the members, but it does not repaint.
void CVeskView::LoadViewSettings()
{
    Profile &p = profile();
    ContinuousCreate = p.GetProfileInt("Config", "ContinueParts", 0);
    GuideSnap = p.GetProfileInt("Config", "GuidelineUse", 0);
    GuideColor = COLORREF(p.GetProfileInt("Config", "GuidelineColor", 33280));
    GuideType = p.GetProfileInt("Config", "GuidelineType", 0);
    GridShow = p.GetProfileInt("Config", "GridUse", 0);
    GridSnap = p.GetProfileInt("Config", "GridFit", 0);
    // The grid is stepped through by its pitch: a stored pitch outside what
    // the grid settings accept would never end the loop (or divide by zero).
    GridPitch = std::clamp(p.GetProfileInt("Config", "GridPitch", 100), kMinPitch, kMaxPitch);
    GridType = p.GetProfileInt("Config", "GridType", 0);
    GridColor = COLORREF(p.GetProfileInt("Config", "GridColor", 12632256));
    GridSkip = p.GetProfileInt("Config", "GridSkip", 0);
    GridFront = p.GetProfileInt("Config", "GridFront", 0);
    BlockFrameView = p.GetProfileInt("Config", "BlockFrameView", 2);
    FrameViewMode = p.GetProfileInt("Config", "FrameViewMode", 0);
    // Host holds its own copies of the two frame modes, and the cut line colour is kept only
    // there. Code that changes a frame mode in the view has to change Host's copy as well, or the
    // two disagree.
    Host.m_nBlockFrameView = BlockFrameView;
    Host.m_nWord9 = FrameViewMode;
    Host.m_crCutLine = COLORREF(p.GetProfileInt("Config", "CutlineColor", 12632256));
    PrintFrame = p.GetProfileInt("Config", "PrintFrame", 0);
    PrintDeco = p.GetProfileInt("Config", "PrintDeco", 0);
    PrintOverlap = p.GetProfileInt("Config", "PrintOverlap", 0);
    PrintTonbo = p.GetProfileInt("Config", "PrintTonbo", 1);
    PrintFramePlot = p.GetProfileInt("Config", "PrintFramePlot", 0);
    UndoDepth = p.GetProfileInt("Config", "Undo", 4);
    MarginColor = COLORREF(p.GetProfileInt("Config", "MarginColor", 255));
    TomboLength = p.GetProfileInt("Settings", "TomboLength", 200);
}

// Starts on the first active page, or on none when the document has no pages. The data window is
// opened through a queued call bound to this view, so it runs from the event loop after this
// method has returned, and Qt drops it if the view is destroyed first.
void CVeskView::OnInitialUpdate()
{
    CVeskDoc *doc = GetDocument();
    CurPage = nullptr;
    CurLabel = 0;
    if (doc) {
        auto &pages = doc->ActivePages();
        CurPage = pages.empty() ? nullptr : pages.front().get();
        if (doc->Sheet.layoutKind == 0)
            SheetView = 0;
    }
    // resizeEvent leaves the zoom alone until this flag is set, so the first fit is calculated by
    // the call below, when CurPage and SheetView are already settled.
    m_bInitialised = true;
    UpdateScrollForZoom(nullptr);
    if (profile().GetProfileInt("Config", "GuidelineData", 0) != 0)
        LoadGuides();
    ui::View::InvalidateRect(nullptr, true);
    // A layout that holds records opens with its data window beside it, as
    // does every layout when the settings ask for both windows. The window
    // of this view is shown only after its initial update: the data window
    // opens once it stands.
    if (doc && (!doc->Records.empty() || !doc->AllRecords.empty() ||
                profile().GetProfileInt("Config", "OpenType", 1) == 0))
        QMetaObject::invokeMethod(
            this, [this] { ViewServices::Get().OpenDataWindow(*this); }, Qt::QueuedConnection);
}

// The hint selects how much is redone: 2 redraws one part, 3 follows a changed selection, and
// other values up to 3 look the page up again and repaint everything. The replaced-pages hint is
// tested first so that the filter for values above 3 cannot swallow it, whatever its number.
void CVeskView::OnUpdate(ui::View *, long hint, void *hintObject)
{
    if (hint == CVeskDoc::kHintPagesReplaced) {
        ForgetPages();
        return;
    }
    if (hint > 3)
        return;
    // The object arrives as a void pointer and is cast back unchecked, so the sender must pass a
    // pointer already converted to CLbParts. A null one redraws nothing.
    if (hint == 2) {
        if (auto *part = static_cast<CLbParts *>(hintObject))
            part->Invalidate(&Host, 1);
        return;
    }
    if (hint == 3) {
        if (!CurPage)
            return;
        // The old state is noted before the mode may be switched off below, because the repaint at
        // the end depends on the mode having ended during this very call.
        const bool wasOn = PointEditMode != 0;
        const auto &sel = CurPage->GetSelection();
        // Point editing survives only while exactly one part is selected and that part supports
        // it. Selecting a second part, or emptying the selection, ends it.
        if (PointEditMode && !(sel.size() == 1 && sel.front()->CanFineSelect()))
            PointEditMode = 0;
        Host.RefreshHandleFrames(CurPage);
        AppServices::Get().SyncObjectListSelection(CurPage);
        if (hintObject && wasOn && !PointEditMode && sel.size() >= 2)
            ui::View::InvalidateRect(nullptr, true);
        return;
    }
    // The page list may have been rebuilt (new paper, a file read in).
    if (CVeskDoc *doc = GetDocument()) {
        // The old CurPage pointer is not reused, only the label number. If the number no longer
        // has a page, for example label 11 after a change to paper with 10 labels, the view falls
        // back to label 0.
        CurPage = doc->GetLabelPage(CurLabel);
        if (!CurPage) {
            CurLabel = 0;
            CurPage = doc->GetLabelPage(0);
        }
        if (doc->Sheet.layoutKind == 0)
            SheetView = 0;
    }
    UpdateScrollForZoom(nullptr);
    ui::View::InvalidateRect(nullptr, true);
}

void CVeskView::OnActivateView(bool activate, ui::View *, ui::View *)
{
    // Active follows the current state, while Activated is set on the first call and is not reset
    // here when the view is deactivated.
    Active = activate ? 1 : 0;
    if (activate && CurPage)
        ViewServices::Get().ShowZoom(CurrentZoomPercent());
    Activated = 1;
}

void CVeskView::ForgetPages()
{
    // Still on the old pages: editing and a gesture end while their parts
    // are there. The copies of the old labels mean nothing on the new ones.
    ToolSet.SetTool(CurPage, CLbToolSet::Select);
    Host.ClearUndoHistory();
    // From here CurPage stays null until one of the methods that look a page up sets it again, so
    // code running in between must test it. HoverPage is cleared too, since it would otherwise
    // point to a page that is about to go.
    CurPage = nullptr;
    CurLabel = 0;
    PrevLabel = 0;
    LabelSwitched = 0;
    LabelJustPicked = 0;
    HoverPage = nullptr;
    PointEditMode = 0;
    ui::View::InvalidateRect(nullptr, true);
}

// Unlike the general refresh in OnUpdate, which tries to stay on the same label number, this
// returns to the first page and drops the undo history through ForgetPages.
void CVeskView::OnPaperChanged()
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    ForgetPages();
    const auto &pages = doc->ActivePages();
    CurPage = pages.empty() ? nullptr : pages.front().get();
    if (doc->Sheet.layoutKind == 0)
        SheetView = 0;
    UpdateScrollForZoom(nullptr);
    ui::View::InvalidateRect(nullptr, true);
}

// A label number without a page changes nothing. Choosing the label already shown keeps its undo
// history and any text being typed, but still refits and repaints.
void CVeskView::SetCurrentLabel(int label)
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    CLbPage *page = doc->GetLabelPage(label);
    if (!page)
        return;
    // Another label: a text being typed ends on its own, and the copies of
    // the old one mean nothing there.
    if (page != CurPage) {
        // Editing has to end before CurPage is replaced below, because EndTextEditing works on the
        // part of the current label.
        if (CurPage && CurPage->m_pInPlaceEditPart)
            EndTextEditing();
        Host.ClearUndoHistory();
    }
    CurLabel = label;
    CurPage = page;
    UpdateScrollForZoom(nullptr);
    ui::View::InvalidateRect(nullptr, true);
}

// The tool is reset while CurPage is still the old page, so a gesture under way ends on the page
// it began on. The data window is synchronised last because it derives the record from the new
// CurLabel.
void CVeskView::SwitchToLabel(int label)
{
    ToolSet.SetTool(CurPage, CLbToolSet::Select);
    SetCurrentLabel(label);
    // SetCurrentLabel clears the history only when the page differs; this call clears it also when
    // the user picks the same label again.
    Host.ClearUndoHistory();
    SetFitMode(3);
    SyncDataViewRecord(true);
}

// Looks for the first view of the document that can follow records and moves it to the record of
// the current label. Without such a view nothing happens.
void CVeskView::SyncDataViewRecord(bool keep)
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    RecordFollower *follower = nullptr;
    for (ui::View *v : doc->GetViews())
        if ((follower = dynamic_cast<RecordFollower *>(v)))
            break;
    if (!follower)
        return;
    // Without keep, the record is calculated as if choice and order were both 0. The document's
    // own values are saved here and put back before the follower is called, so it does not see the
    // temporary zeros.
    const uint16_t choice = doc->MergeRecordChoice, order = doc->MergeOrder;
    if (!keep)
        doc->MergeRecordChoice = doc->MergeOrder = 0;
    const int record = RecordIndexOfSlot(ScreenCounters.PageIndex, CurLabel);
    doc->MergeRecordChoice = choice;
    doc->MergeOrder = order;
    // A negative index is not passed on, and the follower then stays on the record it has.
    if (record >= 0)
        follower->FollowRecord(record);
}

void CVeskView::RegisterCommands()
{
    using ui::CmdUI;
    OnCommand(ID_REDRAW, [this](unsigned) { ui::View::InvalidateRect(nullptr, true); });
    OnCommand(ID_POINT_EDIT, [this](unsigned) {
        PointEditMode = !PointEditMode;
        profile().WriteProfileInt("Config", "FineSelect", PointEditMode);
        ui::View::InvalidateRect(nullptr, true);
    });
    // The qualified name is needed because this class declares its own OnUpdate for document
    // hints, which hides the registration function of the same name.
    CmdTarget::OnUpdate(ID_POINT_EDIT, [this](CmdUI &ui) {
        // The mode is checked against the selection first, so the menu does not show a tick for a
        // mode that the present selection no longer allows.
        RecheckPointEditMode();
        ui.SetCheck(PointEditMode ? 1 : 0);
        ui.Enable(CurrentToolKind() == 0);
    });
    // The offset of the command number is the index into kZoomSteps, so the range may not hold
    // more numbers than the table's eight entries. Offset 3, for example, selects 100 %.
    OnCommandRange(ID_ZOOM_FIRST, ID_ZOOM_LAST, [this](unsigned id) { SetFixedZoom(int(id - ID_ZOOM_FIRST)); });
    CmdTarget::OnUpdateRange(ID_ZOOM_FIRST, ID_ZOOM_LAST, [this](CmdUI &ui) {
        ui.Enable(CurPage != nullptr);
        // A tick needs a fixed zoom (mode 0): a fit mode that happens to come out at exactly 100 %
        // ticks its own item instead.
        ui.SetCheck(ZoomMode == 0 && ZoomPercent == kZoomSteps[ui.m_nID - ID_ZOOM_FIRST] ? 1 : 0);
    });
    OnCommand(ID_FIT_WHOLE, [this](unsigned) { SetFitMode(3); });
    OnCommand(ID_FIT_HEIGHT, [this](unsigned) { SetFitMode(2); });
    OnCommand(ID_FIT_WIDTH, [this](unsigned) { SetFitMode(1); });
    CmdTarget::OnUpdate(ID_FIT_WHOLE, [this](CmdUI &ui) { ui.Enable(CurPage != nullptr), ui.SetCheck(ZoomMode == 3); });
    CmdTarget::OnUpdate(ID_FIT_HEIGHT, [this](CmdUI &ui) { ui.Enable(CurPage != nullptr), ui.SetCheck(ZoomMode == 2); });
    CmdTarget::OnUpdate(ID_FIT_WIDTH, [this](CmdUI &ui) { ui.Enable(CurPage != nullptr), ui.SetCheck(ZoomMode == 1); });
    OnCommand(ID_CENTRE_SHEET, [this](unsigned) { CentreSheet(); });
    OnCommand(ID_ZOOM_IN, [this](unsigned) {
        const CPointD c = ClientCenter();
        ZoomIn(&c);
    });
    OnCommand(ID_ZOOM_OUT, [this](unsigned) {
        const CPointD c = ClientCenter();
        ZoomOut(&c);
    });
    OnCommand(ID_SHEET_VIEW, [this](unsigned) { ToggleSheetView(); });
    CmdTarget::OnUpdate(ID_SHEET_VIEW, [this](CmdUI &ui) {
        CVeskDoc *doc = GetDocument();
        ui.Enable(doc && doc->Sheet.layoutKind != 0);
        ui.SetCheck(SheetView ? 1 : 0);
        ui.SetText(strings::text(SheetView ? 42108 : 42109));
    });
    // The flag is a reference to a member of the view, so the stored handlers change that member
    // itself long after this lambda is gone. The key is kept as a bare pointer and must therefore
    // be a string literal or live as long as the view.
    auto toggle = [this](unsigned id, int &flag, const char *key, bool repaint) {
        OnCommand(id, [this, &flag, key, repaint](unsigned) {
            // The same condition greys the item in the update handler below. Testing it here as
            // well means that a command arriving by another route changes neither the flag nor the
            // profile.
            if (SheetView || !CurPage)
                return;
            flag = !flag;
            profile().WriteProfileInt("Config", key, flag);
            if (repaint)
                ui::View::InvalidateRect(nullptr, true);
        });
        CmdTarget::OnUpdate(id, [this, &flag](CmdUI &ui) {
            ui.Enable(!SheetView && CurPage);
            ui.SetCheck(flag ? 1 : 0);
        });
    };
    // Only showing the grid changes the picture at once; the two snap settings affect later
    // dragging, so they skip the repaint.
    toggle(ID_GRID_SHOW, GridShow, "GridUse", true);
    toggle(ID_GRID_SNAP, GridSnap, "GridFit", false);
    toggle(ID_GUIDE_SNAP, GuideSnap, "GuidelineUse", false);
}

// --- the window services ---

const Dc &CVeskView::MappingDc() const
{
    // Preparing is a handful of assignments: do it every time, so that no
    // change of zoom, label or scrolling can leave a stale mapping behind.
    auto *self = const_cast<CVeskView *>(this);
    // Returns the one shared device, not a copy, so the reference shows whatever mapping was
    // prepared last. The const_cast is there because OnPrepareDC is not const while the coordinate
    // conversions that use it are.
    self->OnPrepareDC(m_mapDc);
    return m_mapDc;
}

IntPoint CVeskView::LPtoDP(IntPoint p) const
{
    MappingDc().LPtoDP(&p, 1);
    return p;
}

IntPoint CVeskView::DPtoLP(IntPoint p) const
{
    MappingDc().DPtoLP(&p, 1);
    return p;
}

void CVeskView::InvalidateRect(const IntRect *rect, bool erase)
{
    // The qualified call reaches the window's own function; an unqualified one would call this
    // override again without end.
    ui::View::InvalidateRect(rect, erase);
}

void CVeskView::InvalidateRegion(const Region &region, bool)
{
    // Each separate outline is replaced by its bounding box, so outlines far apart do not cause
    // the space between them to be repainted. The box grows by one pixel because the points are
    // rounded: x from 10.4 to 20.6 becomes 10 to 21, then 9 to 22.
    QRegion r;
    for (const QPolygonF &poly : region.Path().toSubpathPolygons())
        r += QRegion(poly.toPolygon().boundingRect().adjusted(-1, -1, 1, 1));
    ui::View::InvalidateRegion(r);
}

void CVeskView::SetCapture()
{
    grabMouse();
    m_bCapture = true;
}

void CVeskView::ReleaseCapture()
{
    // The grab is released only if SetCapture took it, so calling this without a capture, or
    // twice, does no harm.
    if (m_bCapture)
        releaseMouse();
    m_bCapture = false;
}

std::unique_ptr<Dc> CVeskView::GetClientDC()
{
    return ui::View::GetClientDC();
}

void CVeskView::SetScrollTimer(bool on)
{
    // An id of 0 means that no timer runs. Switching on twice keeps the first timer; starting
    // another would lose the first id, and that timer could no longer be stopped from here.
    if (on && !m_nScrollTimer)
        m_nScrollTimer = startTimer(50);
    else if (!on && m_nScrollTimer) {
        killTimer(m_nScrollTimer);
        m_nScrollTimer = 0;
    }
}

bool CVeskView::ScrollTimerRunning() const
{
    return m_nScrollTimer != 0;
}

void CVeskView::timerEvent(QTimerEvent *event)
{
    // Other timers of the widget arrive here too and must go on to the base class.
    if (event->timerId() != m_nScrollTimer)
        return ui::ScrollView::timerEvent(event);
    // While the left button is held the drag goes on as if the mouse moved.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        // The timer also ends itself when the button is found released, so it does not run on if
        // the release never reached this view.
        SetScrollTimer(false);
        return;
    }
    // The pointer may be resting outside the window, where no further move events are due. A move
    // at its present position is therefore built and handled directly, with the left button
    // reported as held so that it counts as dragging.
    const QPoint at = mapFromGlobal(QCursor::pos());
    QMouseEvent move(QEvent::MouseMove, QPointF(at), mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                     QGuiApplication::keyboardModifiers());
    mouseMoveEvent(&move);
}

void CVeskView::OnScrolled()
{
    if (onViewChanged)
        onViewChanged();
}

void CVeskView::resizeEvent(QResizeEvent *event)
{
    ui::ScrollView::resizeEvent(event);
    // The fit modes depend on the window's size and are recalculated; a fixed zoom (mode 0) keeps
    // its percentage. The typing pane is placed afterwards, so it follows the new zoom.
    if (m_bInitialised && ZoomMode != 0)
        UpdateScrollForZoom(nullptr);
    RepositionInPlaceWindow();
    if (onViewChanged)
        onViewChanged();
}

void CVeskView::focusInEvent(QFocusEvent *event)
{
    if (CurLabel >= 0)
        if (CVeskDoc *doc = GetDocument())
            if (CLbPage *page = doc->GetLabelPage(CurLabel))
                CurPage = page;
    // A text being typed has the focus without passing here: its pane is
    // the view's focus proxy (CVeskTextView::CreateEditWindow).
    ui::ScrollView::focusInEvent(event);
}

void CVeskView::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    event->accept();
    // Parts of a notch add up until a whole one is there; what is left waits
    // for the next turn the same way.
    const int kind = ctrl && !SheetView ? 2 : shift ? 1 : 0;
    // A change of purpose or direction discards the remainder, so half a notch of scrolling cannot
    // complete a zoom step, nor half a notch up count against a turn down.
    if (kind != m_nWheelKind || (m_nWheelRest != 0 && (m_nWheelRest > 0) != (delta > 0)))
        m_nWheelRest = 0;
    m_nWheelKind = kind;
    m_nWheelRest += delta;
    // Qt reports 120 units for a full notch. Three events of 50 give nothing, nothing, then one
    // step at 150 with 30 left over. Division truncates towards zero, so -150 gives -1 and leaves
    // -30.
    const int n = m_nWheelRest / 120;
    m_nWheelRest -= n * 120;
    // In sheet view Ctrl does not zoom, and the event falls through to scrolling.
    if (ctrl && !SheetView) {
        const CPointD c = ClientCenter();
        // The loop stops at the first step that fails, so a fast turn against the zoom limit does
        // not repeat the failed attempt for every remaining notch.
        for (int i = 0; i < std::abs(n); ++i)
            if (!(n > 0 ? ZoomIn(&c) : ZoomOut(&c)))
                break;
        return;
    }
    QScrollBar *bar = ScrollBar(shift ? 0 : 1);
    const int lines = 3;
    for (int i = 0; i < std::abs(n); ++i)
        for (int k = 0; k < lines; ++k) {
            // A positive turn moves towards the minimum. Two notches ask for up to six single
            // steps, and the whole loop ends as soon as the bar reaches its end.
            if (n > 0 ? bar->value() <= bar->minimum() : bar->value() >= bar->maximum())
                return;
            bar->triggerAction(n > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
        }
}

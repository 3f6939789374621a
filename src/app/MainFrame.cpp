#include "app/MainFrame.h"
#include "platform/ui/Dialog.h"

#include "app/PartsDlgBar.h"
#include "app/SplashWnd.h"
#include "app/ToolBarDlg.h"
#include "app/VeskPrintApp.h"
#include "platform/Messages.h"
#include "platform/MulDiv.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "view/SelectLblDlg.h"
#include "view/VeskView.h"
#include "platform/ui/View.h"
#include "platform/ui/WindowPlacement.h"
#include "document/VeskDoc.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDockWidget>
#include <QGuiApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>
#include <QStatusBar>
#include <QStatusTipEvent>

namespace {
constexpr unsigned ID_OBJECT_LIST = 33010;
constexpr unsigned ID_TOOLBAR_SETTINGS = 32942;
constexpr unsigned ID_OPEN_DATA_WINDOW = 32946;
constexpr unsigned ID_RULER_ORIGIN_FIRST = 33015; // 左上, 右上, 中央, 左下, 右下
constexpr unsigned ID_RULER_ORIGIN_LAST = 33019;
constexpr unsigned IDS_COMMAND_FAILED = 61705;

// The placement, or the same place with the window left hidden.
ui::WindowPlacement Shown(ui::WindowPlacement wp, bool shown)
{
    if (!shown)
        wp.showCmd = ui::SW_HIDE;
    return wp;
}
} // namespace

CMainFrame::CMainFrame(CVeskPrintApp &app)
    : m_wndEditBar(this), m_wndStdBar(this), m_wndZoomBar(this), m_wndLayoutBar(this), m_wndBasicBar(this),
      m_wndFontBar(this), m_wndTextAlignBar(this), m_wndFigureEditBar(this), m_app(app)
{
    SetBaseTitle(strings::text(strings::kAppTitle));
    setWindowIcon(QIcon(QStringLiteral(":/icons/vesk.svg")));
    Profile &profile = app.GetProfile();
    m_bUseSmallImage = profile.GetProfileInt("Config", "UseSmallImage", 0);
    m_nRulerOrigin = profile.GetProfileInt("Settings", "DisplayRulerPos", 0);

    OnCommand(ID_OBJECT_LIST, [this](unsigned) { OnObjectList(); });
    OnUpdate(ID_OBJECT_LIST, [this](ui::CmdUI &ui) {
        ui.Enable(MDIGetActive() != nullptr);
        ui.SetCheck(m_wndPartsDlgBar && m_wndPartsDlgBar->isVisible());
    });
    OnCommand(ID_TOOLBAR_SETTINGS, [this](unsigned) { OnToolBarSettings(); });
    OnCommand(ID_OPEN_DATA_WINDOW, [this](unsigned) { OpenDataWindow(true); });
    OnUpdate(ID_OPEN_DATA_WINDOW, [this](ui::CmdUI &ui) {
        ui::ChildFrame *frame = MDIGetActive();
        ui::Document *doc = frame ? frame->GetDocument() : nullptr;
        bool open = false;
        if (doc)
            for (ui::View *v : doc->GetViews())
                open |= v->GetParentFrame() && v->GetParentFrame()->objectName() == QLatin1String("CDataFrame");
        ui.Enable(doc && m_app.dataTemplate && !open);
    });
    // The page pane follows the active document: its design view's merge
    // page, nothing once no document (or one without records) is active.
    OnUpdate(kStatusIndicators[CVeskView::kPagePane], [this](ui::CmdUI &ui) {
        ui::ChildFrame *frame = MDIGetActive();
        ui::Document *doc = frame ? frame->GetDocument() : nullptr;
        const CVeskView *design = nullptr;
        if (doc)
            for (ui::View *v : doc->GetViews())
                if ((design = dynamic_cast<CVeskView *>(v)))
                    break;
        ui.Enable();
        ui.SetText(design ? design->PageNumberText() : QString());
    });
    OnCommandRange(ID_RULER_ORIGIN_FIRST, ID_RULER_ORIGIN_LAST,
                   [this](unsigned id) { SetRulerOrigin(int(id - ID_RULER_ORIGIN_FIRST)); });
    OnUpdateRange(ID_RULER_ORIGIN_FIRST, ID_RULER_ORIGIN_LAST, [this](ui::CmdUI &ui) {
        ui.Enable();
        ui.SetRadio(int(ui.m_nID - ID_RULER_ORIGIN_FIRST) == m_nRulerOrigin);
    });
    RegisterShellCommands();
}

CMainFrame::~CMainFrame() = default;

std::vector<CToolButtonBar *> CMainFrame::Bars() const
{
    auto *self = const_cast<CMainFrame *>(this);
    return {&self->m_wndEditBar,   &self->m_wndStdBar,  &self->m_wndZoomBar,      &self->m_wndLayoutBar,
            &self->m_wndBasicBar,  &self->m_wndFontBar, &self->m_wndTextAlignBar, &self->m_wndFigureEditBar};
}

ui::WindowPlacement CMainFrame::DefaultPlacement(int screenWidth, int screenHeight)
{
    ui::WindowPlacement wp;
    wp.showCmd = ui::SW_SHOWNORMAL;
    const int w = MulDiv(screenWidth, 85, 100);
    const int h = MulDiv(screenHeight, 85, 100);
    const int left = (screenWidth - w) / 2;
    const int top = (screenHeight - h) / 2;
    wp.normalPosition = IntRect{left, top, left + w, top + h};
    return wp;
}

bool CMainFrame::Create()
{
    if (!LoadFrame(128))
        return false;

    // Where the window stood last time. A window left minimised comes back
    // shown normally at its rectangle: a program that starts minimised
    // without a task bar to restore it from is out of the user's reach.
    m_bPlacementPending = false;
    // The print verbs print and end without showing a window: shown, the
    // window would only be made for nothing (and the offscreen platform
    // of a print without a display complains of its size hints).
    const bool shown = !m_app.CommandLine().IsPrintVerb();
    ui::WindowPlacement wp;
    if (LoadWindowPlacement(wp, 0)) {
        if (wp.showCmd == ui::SW_HIDE || wp.showCmd == ui::SW_SHOWMINIMIZED || wp.showCmd == ui::SW_SHOWMINNOACTIVE)
            wp.showCmd = ui::SW_SHOWNORMAL;
        wp.flags = 0;
        ui::SetWindowPlacement(this, Shown(wp, shown));
    } else {
        QRect screen(0, 0, 1024, 768);
        if (QScreen *s = QGuiApplication::primaryScreen())
            screen = s->availableGeometry();
        wp = DefaultPlacement(screen.width(), screen.height() + menuBar()->sizeHint().height());
        wp.normalPosition.left += screen.left();
        wp.normalPosition.right += screen.left();
        wp.normalPosition.top += screen.top();
        wp.normalPosition.bottom += screen.top();
        ui::SetWindowPlacement(this, Shown(wp, shown));
    }
    m_bPlacementPending = true;
    m_app.m_wpMainWindow = wp;
    if (QWindow *window = windowHandle()) {
        if (window->isExposed())
            m_bPlacementPending = false;
        else
            window->installEventFilter(this);
    }

    m_app.m_fontList.EnumTrueTypeFonts();

    // The bars, docked at their first sides in this order.
    struct BarRow {
        CToolButtonBar *bar;
        unsigned controlId;
        Qt::ToolBarArea first;
        Qt::ToolBarAreas allowed;
    };
    const Qt::ToolBarAreas topBottom = Qt::TopToolBarArea | Qt::BottomToolBarArea;
    const BarRow rows[] = {
        {&m_wndEditBar, 133, Qt::LeftToolBarArea, Qt::LeftToolBarArea | Qt::RightToolBarArea},
        {&m_wndStdBar, 150, Qt::TopToolBarArea, topBottom},
        {&m_wndZoomBar, 151, Qt::TopToolBarArea, topBottom},
        {&m_wndLayoutBar, 145, Qt::TopToolBarArea, topBottom},
        {&m_wndBasicBar, 153, Qt::TopToolBarArea, topBottom},
        {&m_wndFontBar, 159, Qt::TopToolBarArea, topBottom},
        {&m_wndTextAlignBar, 156, Qt::TopToolBarArea, topBottom},
        {&m_wndFigureEditBar, 157, Qt::TopToolBarArea, topBottom},
    };
    for (const BarRow &r : rows) {
        if (!r.bar->Create(r.controlId))
            return false;
        r.bar->setAllowedAreas(r.allowed);
        addToolBar(r.first, r.bar);
    }
    // Two rows of bars at the top: the standard, zoom, layout and view bars,
    // then the format bars.
    insertToolBarBreak(&m_wndFontBar);
    RegisterFormatBarCommands();
    RegisterBlockEffectCommand();

    m_partsList = new CPartsDlgBar;
    m_partsList->activeView = [this] { return ActiveDesignView(); };
    m_partsList->runCommand = [this](unsigned id) { ExecuteCommand(id); };
    m_wndPartsDlgBar = CreateDockBar(QStringLiteral("オブジェクトリスト"), QStringLiteral("bar762"), m_partsList,
                                     Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_bShowPartsDlgbar = m_app.GetProfileInt("Settings", "ShowPartsDlgbar", 1);
    m_wndPartsDlgBar->setVisible(m_bShowPartsDlgbar != 0);

    CreateStatusBar(std::vector<unsigned>(std::begin(kStatusIndicators), std::end(kStatusIndicators)));

    LoadBarState(m_app.GetProfile(), "ToolbarInfo");

    if (m_app.m_bStartingUp)
        CSplashWnd::ShowSplashScreen(this, [this]() { m_app.PostStartCommand(); });
    return true;
}

void CMainFrame::resizeEvent(QResizeEvent *event)
{
    ui::MainFrame::resizeEvent(event);
    RefitToNewMinimum();
    if (!m_bPlacementPending || !isVisible())
        return;
    // Showing the window may have sized it again: the placement read at
    // creation wins once.
    const ui::WindowPlacement now = ui::GetWindowPlacement(this);
    if (!(now.normalPosition == m_app.m_wpMainWindow.normalPosition) && !isMaximized())
        ui::SetWindowPlacement(this, m_app.m_wpMainWindow);
    m_bPlacementPending = false;
}

bool CMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Once the window is on the screen any size the window manager gave it
    // on showing has come: a later one is the user's (a border drag, a
    // tiling key) and stays.
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
        m_bPlacementPending = false;
        watched->removeEventFilter(this);
        // Only now are the window manager's frame and the bars' least size
        // known: the placement read at creation is fitted to the screen
        // with them, so that the title bar and the borders show.
        if (!isMaximized() && !isMinimized()) {
            const QRect placed = ui::PlacedRect(this, m_app.m_wpMainWindow);
            if (!placed.isEmpty() && placed != geometry())
                setGeometry(placed);
            m_rcFitted = geometry();
        }
    }
    return ui::MainFrame::eventFilter(watched, event);
}

void CMainFrame::RefitToNewMinimum()
{
    if (m_rcFitted.isEmpty() || !isVisible() || isMaximized() || isMinimized() || isFullScreen())
        return;
    // A window smaller than its new least size has grown from its top left
    // corner, and may now reach past the screen's foot or right edge. It is
    // fitted again only while it stands where the last fit put it, grown no
    // more than that: one the user has moved or sized keeps the user's
    // place.
    const QRect now = geometry();
    if (now.size() == m_rcFitted.size() || now.topLeft() != m_rcFitted.topLeft() ||
        now.size() != m_rcFitted.size().expandedTo(minimumSize()))
        return;
    const QRect placed = ui::PlacedRect(this, m_app.m_wpMainWindow);
    m_rcFitted = now;
    if (!placed.isEmpty() && placed != now) {
        m_rcFitted = placed;
        setGeometry(placed);
        m_rcFitted = geometry();
    }
}

void CMainFrame::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    ui::ChildFrame *child = MDIGetActive();
    auto *view = child ? dynamic_cast<CVeskView *>(child->GetActiveView()) : nullptr;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (view && view->DropImageFiles(paths, this, event->position().toPoint(), shift)) {
        event->acceptProposedAction();
        return;
    }
    ui::MainFrame::dropEvent(event);
}

bool CMainFrame::event(QEvent *event)
{
    // Prompts of tool buttons and menu items go to the message pane.
    if (event->type() == QEvent::StatusTip) {
        SetMessageText(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    const bool handled = ui::MainFrame::event(event);
    // The layout has just been done again (the layout acts on the request
    // before the window sees it): the bars' least size may have grown.
    if (event->type() == QEvent::LayoutRequest)
        RefitToNewMinimum();
    return handled;
}

const char *CMainFrame::PlacementValueName(int kind)
{
    switch (kind) {
    case 0:
        return "WindowsPosition";
    case 1:
        return "WndChildPosition";
    default:
        return "WndDataPosition";
    }
}

bool CMainFrame::LoadWindowPlacement(ui::WindowPlacement &out, int kind) const
{
    const std::string text = m_app.GetProfileString("Settings", PlacementValueName(kind));
    if (text.empty())
        return false;
    auto wp = ui::WindowPlacement::FromProfileText(text);
    // A window never shown normally has no rectangle to return to: that
    // is no placement (applied, it would leave the window out of sight).
    if (!wp || wp->normalPosition.IsRectEmpty())
        return false;
    out = *wp;
    out.length = 44;
    return true;
}

namespace {
void Unminimise(ui::WindowPlacement &wp)
{
    if (wp.showCmd == ui::SW_HIDE || wp.showCmd == ui::SW_SHOWMINIMIZED || wp.showCmd == ui::SW_SHOWMINNOACTIVE)
        wp.showCmd = ui::SW_SHOWNORMAL;
}
} // namespace

void CMainFrame::SaveWindowPlacements(const ui::WindowPlacement &main)
{
    Profile &profile = m_app.GetProfile();
    profile.WriteProfileString("Settings", PlacementValueName(0), main.ToProfileText());
    if (!MDIGetActive())
        return;
    // The places of the first layout window and the first data window, from
    // the active one on; a kind without a window is emptied, so that the
    // next data window tiles beside the layout instead.
    std::string child, data;
    for (ui::ChildFrame *f : ChildFrames()) {
        const bool isData = f->objectName() == QLatin1String("CDataFrame");
        std::string &text = isData ? data : child;
        if (!text.empty())
            continue;
        f->KeepPlacement();
        Unminimise(f->m_wpRemembered);
        text = f->m_wpRemembered.ToProfileText();
        if (!child.empty() && !data.empty())
            break;
    }
    profile.WriteProfileString("Settings", PlacementValueName(1), child);
    profile.WriteProfileString("Settings", PlacementValueName(2), data);
}

bool CMainFrame::OnClose()
{
    // Closed while a dialog holds the user's input: the quit goes the way
    // of every quit request, which asks about the dialog before it closes
    // anything, and comes back here once the dialogs are gone.
    if (!ui::ModalWindowsHoldingInput().empty()) {
        m_app.OnQuitRequest();
        return false;
    }
    // Stored before the documents are asked about, so that a cell being
    // typed makes its document one to ask about.
    if (!m_app.SettleEditing())
        return false;
    return m_app.SaveAllModifiedOnClose();
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // The bars and the placements are saved before the documents are asked
    // about, as the window still stands as the user left it.
    SaveBarState(m_app.GetProfile(), "ToolbarInfo");
    ui::WindowPlacement wp = ui::GetWindowPlacement(this);
    Unminimise(wp);
    SaveWindowPlacements(wp);
    SaveObjectListVisibility();
    if (m_app.m_pLayoutTemplate)
        for (ui::Document *doc : m_app.m_pLayoutTemplate->GetDocuments())
            for (ui::View *v : doc->GetViews())
                if (auto *view = dynamic_cast<CVeskView *>(v))
                    view->OnMainWindowClosing();
    ui::MainFrame::closeEvent(event);
    // The program ends: the label switch dialog goes with the window and
    // remembers it was open. Left standing, it would be closed with the
    // other windows as the program quits, as if the user had closed it.
    if (event->isAccepted())
        delete LabelChangeDlg();
}

void CMainFrame::OnIdleUpdateCmdUI()
{
    ui::MainFrame::OnIdleUpdateCmdUI();
    RefreshBarsOnSelectionChange();
    for (CToolButtonBar *bar : Bars())
        bar->OnUpdateCmdUI();
    RefreshLabelChangeDlg();
    // Whatever changed the label or its selection, the list shows it.
    if (m_partsList && !m_partsList->Refresh())
        if (CVeskView *view = ActiveDesignView(); view && !view->SheetView && view->CurPage)
            m_partsList->SyncSelection(view->CurPage);
}

void CMainFrame::OnObjectList()
{
    if (!m_wndPartsDlgBar)
        return;
    const bool show = !m_wndPartsDlgBar->isVisible();
    m_wndPartsDlgBar->setVisible(show);
    m_bShowPartsDlgbar = show;
}

void CMainFrame::SaveObjectListVisibility()
{
    if (!m_wndPartsDlgBar)
        return;
    m_bShowPartsDlgbar = m_wndPartsDlgBar->isVisible();
    m_app.WriteProfileInt("Settings", "ShowPartsDlgbar", m_bShowPartsDlgbar);
}

void CMainFrame::ShowContinuousCreateState(bool on)
{
    m_wndEditBar.SetContinuousButtonImage(on ? 0 : 1);
}

void CMainFrame::SetRulerOrigin(int origin)
{
    m_nRulerOrigin = origin;
    m_app.WriteProfileInt("Settings", "DisplayRulerPos", origin);
    ui::ChildFrame *child = MDIGetActive();
    if (!child || !child->GetActiveDocument()) {
        messageBox(IDS_COMMAND_FAILED, MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    child->GetActiveDocument()->UpdateAllViews(nullptr);
}

void CMainFrame::OnToolBarSettings()
{
    CToolBarDlg dlg(this);
    const std::vector<CToolButtonBar *> bars = Bars();
    for (size_t i = 0; i < bars.size(); ++i)
        dlg.m_visible[i] = bars[i]->isVisible();
    if (dlg.DoModal() != IDOK)
        return;
    for (size_t i = 0; i < bars.size(); ++i)
        bars[i]->setVisible(dlg.m_visible[i]);
}

void CMainFrame::OpenDataWindow(bool activate)
{
    ui::ChildFrame *active = MDIGetActive();
    auto *doc = active ? dynamic_cast<CVeskDoc *>(active->GetDocument()) : nullptr;
    if (!doc || !m_app.dataTemplate) {
        messageBox(QStringLiteral("コマンドの実行に失敗しました。"), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    ui::ChildFrame *design = nullptr;
    for (ui::View *v : doc->GetViews()) {
        ui::ChildFrame *f = v->GetParentFrame();
        if (f && f->objectName() == QLatin1String("CDataFrame")) {
            MdiClient()->setActiveSubWindow(f);
            return;
        }
        if (f)
            design = f;
    }
    ui::ChildFrame *frame = m_app.dataTemplate->CreateNewFrame(doc);
    if (!frame)
        return;
    m_app.dataTemplate->InitialUpdateFrame(frame, doc, true);
    ui::WindowPlacement layout, data;
    if (design && LoadWindowPlacement(layout, 1) && LoadWindowPlacement(data, 2)) {
        ui::SetWindowPlacement(design, layout);
        ui::SetWindowPlacement(frame, data);
    } else {
        if (design)
            MdiClient()->setActiveSubWindow(design);
        MdiClient()->tileSubWindows();
    }
    if (activate)
        MdiClient()->setActiveSubWindow(frame);
}

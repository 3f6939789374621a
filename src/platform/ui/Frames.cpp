#include "platform/ui/Frames.h"
#include "platform/LockKeys.h"

#include "platform/Profile.h"
#include "platform/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/MenuResource.h"
#include "platform/ui/View.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>
#include <QStatusBar>
#include <QUrl>

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

namespace ui {

namespace {

// A command's line on the status bar: its prompt up to the tool tip.
QString StatusTipOf(const QString &prompt)
{
    const qsizetype nl = prompt.indexOf(QLatin1Char('\n'));
    return nl >= 0 ? prompt.left(nl) : prompt;
}

// A menu closed with Esc leaves the menu bar waiting for keys. A click
// elsewhere in the window ends that wait as a second Esc would, which gives
// the keys back to the widget that had them before the menu opened: typing
// after a click on a bar button goes on in the text.
class MenuKeyWaitEnder : public QObject
{
public:
    explicit MenuKeyWaitEnder(QMainWindow *frame) : QObject(frame), m_frame(frame) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
            return false;
        auto *bar = qobject_cast<QMenuBar *>(m_frame->menuWidget());
        auto *clicked = static_cast<QWidget *>(watched);
        if (bar && QApplication::focusWidget() == bar && !QApplication::activePopupWidget() && clicked != bar &&
            !bar->isAncestorOf(clicked) && clicked->window() == m_frame) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &esc);
        }
        return false;
    }

private:
    QMainWindow *m_frame;
};

} // namespace

// ---------------------------------------------------------------- FrameWnd

void FrameWnd::SetActiveView(View *view, bool notify)
{
    View *old = m_pActiveView;
    if (old == view)
        return;
    m_pActiveView = view;
    if (!notify)
        return;
    if (old)
        old->OnActivateView(false, view, old);
    if (view)
        view->OnActivateView(true, view, old);
}

Document *FrameWnd::GetActiveDocument() const
{
    return m_pActiveView ? m_pActiveView->GetDocument() : nullptr;
}

// -------------------------------------------------------------- ChildFrame

ChildFrame::ChildFrame()
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A document window closes by its menu item and its close box only:
    // the window system's Ctrl+W would take the key from the programs'
    // own accelerators (the layout window's sheet view) and close a window
    // unasked.
    const QList<QAction *> own = actions() + (systemMenu() ? systemMenu()->actions() : QList<QAction *>());
    for (QAction *a : own) {
        QList<QKeySequence> keys = a->shortcuts();
        if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_W)) > 0)
            a->setShortcuts(keys);
    }
}

ChildFrame::~ChildFrame()
{
    // The views go while the frame is still whole: a view leaving its
    // document looks for its frame, and may close the document.
    m_pActiveView = nullptr;
    if (MainFrame *main = GetMainFrame())
        main->OnChildFrameDestroyed(this);
    delete widget();
}

void ChildFrame::SetView(View *view, QWidget *content)
{
    setWidget(content ? content : view);
    SetActiveView(view, false);
}

MainFrame *ChildFrame::GetMainFrame() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *m = dynamic_cast<MainFrame *>(w))
            return m;
    return m_pOwner.data();
}

void ChildFrame::setVisible(bool visible)
{
    if (visible && !parentWidget() && m_pOwner)
        m_pOwner->MdiClient()->addSubWindow(this);
    QMdiSubWindow::setVisible(visible);
}

bool ChildFrame::OnCmdMsg(unsigned id, CmdUI *ui)
{
    if (m_pActiveView && m_pActiveView->OnCmdMsg(id, ui))
        return true;
    return HandleHere(id, ui);
}

void ChildFrame::OnUpdateFrameTitle()
{
    Document *doc = m_pDocument ? m_pDocument : GetActiveDocument();
    if (doc)
        setWindowTitle(doc->GetTitle());
    if (MainFrame *main = GetMainFrame())
        main->UpdateFrameTitle();
}

void ChildFrame::KeepPlacement()
{
    if (!isVisible())
        return;
    if (isMinimized())
        m_wpRemembered.showCmd = SW_SHOWMINIMIZED;
    else if (isMaximized())
        m_wpRemembered.showCmd = SW_SHOWMAXIMIZED;
    else
        m_wpRemembered = GetWindowPlacement(this);
}

void ChildFrame::moveEvent(QMoveEvent *event)
{
    QMdiSubWindow::moveEvent(event);
    KeepPlacement();
}

void ChildFrame::resizeEvent(QResizeEvent *event)
{
    QMdiSubWindow::resizeEvent(event);
    KeepPlacement();
}

void ChildFrame::closeEvent(QCloseEvent *event)
{
    Document *doc = m_pDocument ? m_pDocument : GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this)) {
        event->ignore();
        return;
    }
    KeepPlacement();
    event->accept();
    // WA_DeleteOnClose deletes the frame, its views go with it and the last
    // view of a document closes the document.
}

// ----------------------------------------------------------------- ToolBar

ToolBar::ToolBar(MainFrame *frame, const QString &title, const QString &objectName, const std::vector<unsigned> &ids)
    : QToolBar(title, frame), m_pFrame(frame), m_ids(ids)
{
    setObjectName(objectName);
    for (unsigned id : ids) {
        if (id == 0)
            addSeparator();
        else
            addAction(frame->CommandAction(id));
    }
}

QAction *ToolBar::ButtonAction(unsigned id) const
{
    for (unsigned i : m_ids)
        if (i == id && id != 0)
            return m_pFrame->CommandAction(id);
    return nullptr;
}

void ToolBar::UpdateCmdUI()
{
    for (unsigned id : m_ids)
        if (id != 0)
            m_pFrame->QueryCommand(id).Apply(m_pFrame->CommandAction(id));
}

// --------------------------------------------------------------- MainFrame

MainFrame::MainFrame(QWidget *parent) : QMainWindow(parent), m_pMdiArea(new QMdiArea(this))
{
    setCentralWidget(m_pMdiArea);
    setAcceptDrops(true);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(new MenuKeyWaitEnder(this));
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    QObject::connect(m_pMdiArea, &QMdiArea::subWindowActivated, this,
                     [this](QMdiSubWindow *w) { OnSubWindowActivated(w); });
    OnCommand(ID_WINDOW_CASCADE, [this](unsigned) { m_pMdiArea->cascadeSubWindows(); });
    OnCommand(ID_WINDOW_TILE_HORZ, [this](unsigned) { m_pMdiArea->tileSubWindows(); });
    OnCommand(ID_WINDOW_TILE_VERT, [this](unsigned) { m_pMdiArea->tileSubWindows(); });
    OnCommand(ID_WINDOW_ARRANGE, [this](unsigned) { m_pMdiArea->tileSubWindows(); });
    OnCommand(ID_VIEW_STATUS_BAR, [this](unsigned) { statusBar()->setVisible(!statusBar()->isVisible()); });
    OnUpdate(ID_VIEW_STATUS_BAR, [this](CmdUI &ui) {
        ui.Enable();
        ui.SetCheck(statusBar()->isVisible());
    });
    // CAP and NUM light with their lock keys where the display server tells
    // their state; elsewhere they stay blank instead of showing a guess.
    OnUpdateRange(ID_INDICATOR_EXT, ID_INDICATOR_KANA, [](CmdUI &ui) {
        if (ui.m_nID != ID_INDICATOR_CAPS && ui.m_nID != ID_INDICATOR_NUM) {
            ui.Enable(false);
            return;
        }
        const std::optional<lockkeys::State> keys = lockkeys::current();
        ui.Enable(keys && (ui.m_nID == ID_INDICATOR_CAPS ? keys->capsLock : keys->numLock));
    });
}

MainFrame::~MainFrame()
{
    // Child frames go before the frame's own members: they look for it.
    for (ChildFrame *c : std::vector<ChildFrame *>(m_children))
        delete c;
    if (Application *app = Application::Get(); app && app->GetMainWnd() == this)
        app->SetMainWnd(nullptr);
}

QAction *MainFrame::CommandAction(unsigned id)
{
    auto it = m_actions.find(id);
    if (it != m_actions.end())
        return it->second;
    auto *action = new QAction(this);
    action->setData(id);
    const QString prompt = strings::text(id);
    const qsizetype nl = prompt.indexOf(QLatin1Char('\n'));
    const QString status = StatusTipOf(prompt);
    const QString tip = nl >= 0 ? prompt.mid(nl + 1) : QString();
    action->setStatusTip(status);
    action->setToolTip(tip.isEmpty() ? status : tip);
    action->setText(tip.isEmpty() ? (status.isEmpty() ? QString::number(id) : status) : tip);
    for (const char *ext : {"svg", "png"}) {
        const QString icon = QStringLiteral(":/icons/%1.%2").arg(id).arg(QLatin1String(ext));
        if (QFile::exists(icon)) {
            action->setIcon(QIcon(icon));
            break;
        }
    }
    // Without a handler a command is disabled until an update says otherwise.
    action->setEnabled(false);
    QObject::connect(action, &QAction::triggered, this, [this, id]() { ExecuteCommand(id); });
    m_actions[id] = action;
    return action;
}

bool MainFrame::OnCmdMsg(unsigned id, CmdUI *ui)
{
    if (ChildFrame *child = MDIGetActive(); child && child->OnCmdMsg(id, ui))
        return true;
    if (Application *app = Application::Get(); app && app->OnCmdMsg(id, ui))
        return true;
    return HandleHere(id, ui);
}

CmdUI MainFrame::QueryCommand(unsigned id)
{
    CmdUI ui(id);
    if (!OnCmdMsg(id, &ui))
        ui.Enable(false);
    else if (!ui.m_enableSet)
        ui.Enable(true);
    return ui;
}

bool MainFrame::ExecuteCommand(unsigned id)
{
    // What is being typed is stored before the command looks at the
    // document, and before its state is asked: a command kept from the
    // document while a cell is edited is then open to it.
    if (Application *app = Application::Get(); app && !app->SettleEditing(id))
        return false;
    if (!QueryCommand(id).m_enabled)
        return false;
    return OnCmdMsg(id, nullptr);
}

void MainFrame::UpdateMenu(QMenu *menu)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || a->menu())
            continue;
        bool ok = false;
        unsigned id = a->data().toUInt(&ok);
        if (ok && id != 0)
            QueryCommand(id).Apply(a);
    }
}

void MainFrame::OnIdleUpdateCmdUI()
{
    for (ToolBar *bar : m_toolBars)
        bar->UpdateCmdUI();
    for (size_t i = 0; i < m_indicators.size(); ++i) {
        unsigned id = m_indicators[i];
        if (id == ID_SEPARATOR)
            continue;
        // A pane that no command answers shows what was written into it
        // (the mouse position, the page shown).
        CmdUI ui(id);
        if (!OnCmdMsg(id, &ui))
            continue;
        if (!ui.m_enableSet)
            ui.Enable(true);
        m_panes[i]->setEnabled(ui.m_enabled);
        // A disabled indicator shows nothing, as a lock key that is off.
        const QString text = ui.m_textSet ? ui.m_text : strings::text(id);
        m_panes[i]->setText(ui.m_enabled ? text : QString());
    }
}

bool MainFrame::LoadFrame(unsigned resourceId)
{
    m_nIDResource = resourceId;
    auto menu = LoadMenu(resourceId);
    if (!menu)
        return false;
    BuildMenuBar(resourceId);
    InstallAccelerators(resourceId);
    return true;
}

void MainFrame::FillMenu(QMenu *menu, const MenuItem &item)
{
    for (const MenuItem &child : item.children) {
        switch (child.kind) {
        case MenuItem::Separator:
            menu->addSeparator();
            break;
        case MenuItem::Popup: {
            QMenu *sub = menu->addMenu(child.text);
            FillMenu(sub, child);
            break;
        }
        case MenuItem::Item: {
            // One action per menu item (its text is the item's own); the
            // state comes from the same routing as the shared actions. The
            // status line is read from the strings: making the shared action
            // for it would read and parse its icon file for nothing, for every
            // item of every menu, each time a menu bar is built.
            auto *a = new QAction(child.text, menu);
            a->setData(child.id);
            a->setStatusTip(StatusTipOf(strings::text(child.id)));
            const unsigned id = child.id;
            QObject::connect(a, &QAction::triggered, this, [this, id]() { ExecuteCommand(id); });
            menu->addAction(a);
            break;
        }
        }
    }
    QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu]() {
        UpdateRecentFileMenu(menu);
        UpdateMenu(menu);
    });
    QObject::connect(menu, &QMenu::hovered, this, [this](QAction *a) { SetMessageText(a->statusTip()); });
    QObject::connect(menu, &QMenu::aboutToHide, this, [this]() { SetMessageText(QString()); });
}

void MainFrame::BuildMenuBar(unsigned resourceId)
{
    auto menu = LoadMenu(resourceId);
    if (!menu)
        return;
    // One menu bar for the frame's life, filled anew: a maximised document
    // window keeps its buttons in the bar's corner, and a new bar would lose
    // them (the window then shows an empty title strip of its own).
    auto *bar = qobject_cast<QMenuBar *>(menuWidget());
    if (bar) {
        bar->clear();
        for (QMenu *old : bar->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
            old->deleteLater();
    } else {
        bar = new QMenuBar(this);
        setMenuBar(bar);
    }
    for (const MenuItem &top : menu->children) {
        if (top.kind == MenuItem::Popup) {
            QMenu *m = bar->addMenu(top.text);
            FillMenu(m, top);
        } else if (top.kind == MenuItem::Item) {
            auto *a = bar->addAction(top.text);
            a->setData(top.id);
            const unsigned id = top.id;
            QObject::connect(a, &QAction::triggered, this, [this, id]() { ExecuteCommand(id); });
        }
    }
    m_nShownMenu = resourceId;
}

void MainFrame::UpdateRecentFileMenu(QMenu *menu)
{
    Application *app = Application::Get();
    if (!app)
        return;
    // The first recent-file item stands for the whole list: drop the entries
    // shown last time and put the current ones in its place.
    QList<QAction *> actions = menu->actions();
    QAction *first = nullptr;
    for (QAction *a : actions) {
        bool ok = false;
        unsigned id = a->data().toUInt(&ok);
        if (!ok || id < ID_FILE_MRU_FILE1 || id > ID_FILE_MRU_LAST)
            continue;
        if (id == ID_FILE_MRU_FILE1 && !first)
            first = a;
        else
            menu->removeAction(a), a->deleteLater();
    }
    if (!first)
        return;
    if (!first->property("vesk_placeholder").isValid())
        first->setProperty("vesk_placeholder", first->text());
    const RecentFileList &list = app->GetRecentFileList();
    if (list.GetCount() == 0) {
        first->setText(first->property("vesk_placeholder").toString());
        return;
    }
    first->setText(list.GetDisplayName(0));
    QAction *before = nullptr;
    const QList<QAction *> after = menu->actions();
    const qsizetype at = after.indexOf(first);
    if (at + 1 < after.size())
        before = after[at + 1];
    for (int i = 1; i < list.GetCount(); ++i) {
        const unsigned id = ID_FILE_MRU_FILE1 + unsigned(i);
        auto *a = new QAction(list.GetDisplayName(i), menu);
        a->setData(id);
        QObject::connect(a, &QAction::triggered, this, [this, id]() { ExecuteCommand(id); });
        menu->insertAction(before, a);
    }
}

void MainFrame::InstallAccelerators(unsigned resourceId)
{
    for (QShortcut *s : m_shortcuts)
        delete s;
    m_shortcuts.clear();
    for (const Accelerator &acc : LoadAccelerators(resourceId)) {
        QKeySequence keys = QKeySequence::fromString(acc.keys, QKeySequence::PortableText);
        if (keys.isEmpty())
            continue;
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        s->setObjectName(QStringLiteral("id%1").arg(acc.id));
        const unsigned id = acc.id;
        QObject::connect(s, &QShortcut::activated, this, [this, id]() { ExecuteCommand(id); });
        m_shortcuts.push_back(s);
    }
}

void MainFrame::OnUpdateFrameMenu()
{
    unsigned want = m_nIDResource;
    if (ChildFrame *child = MDIGetActive()) {
        if (child->GetMenuResource() && LoadMenu(child->GetMenuResource()))
            want = child->GetMenuResource();
        else if (Document *doc = child->GetDocument() ? child->GetDocument() : child->GetActiveDocument())
            if (DocTemplate *t = doc->GetDocTemplate(); t && LoadMenu(t->GetResourceId()))
                want = t->GetResourceId();
    }
    if (want == m_nShownMenu || want == 0)
        return;
    BuildMenuBar(want);
    InstallAccelerators(want);
}

ToolBar *MainFrame::CreateToolBar(const QString &title, const QString &objectName, const std::vector<unsigned> &ids,
                                  Qt::ToolBarArea area)
{
    auto *bar = new ToolBar(this, title, objectName, ids);
    addToolBar(area, bar);
    m_toolBars.push_back(bar);
    return bar;
}

QDockWidget *MainFrame::CreateDockBar(const QString &title, const QString &objectName, QWidget *content,
                                      Qt::DockWidgetArea area, Qt::DockWidgetAreas allowed)
{
    auto *dock = new QDockWidget(title, this);
    dock->setObjectName(objectName);
    dock->setAllowedAreas(allowed);
    dock->setWidget(content);
    addDockWidget(area, dock);
    return dock;
}

void MainFrame::CreateStatusBar(const std::vector<unsigned> &indicators)
{
    QStatusBar *bar = statusBar();
    m_indicators = indicators;
    for (QLabel *l : m_panes)
        delete l;
    m_panes.clear();
    for (unsigned id : indicators) {
        auto *pane = new QLabel(bar);
        if (id == ID_SEPARATOR) {
            pane->setText(strings::text(AFX_IDS_IDLEMESSAGE));
            bar->addWidget(pane, 1);
        } else {
            // A pane is as wide as its string, whatever it shows later.
            const QString text = strings::text(id);
            pane->setMinimumWidth(QFontMetrics(pane->font()).horizontalAdvance(text) + 8);
            pane->setAlignment(Qt::AlignCenter);
            pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            bar->addPermanentWidget(pane);
        }
        m_panes.push_back(pane);
    }
    QObject::connect(bar, &QStatusBar::messageChanged, this, [this](const QString &msg) {
        if (msg.isEmpty())
            SetMessageText(QString());
    });
}

int MainFrame::CommandToIndex(unsigned id) const
{
    for (size_t i = 0; i < m_indicators.size(); ++i)
        if (m_indicators[i] == id)
            return int(i);
    return -1;
}

void MainFrame::SetMessageText(const QString &text)
{
    int i = CommandToIndex(ID_SEPARATOR);
    if (i >= 0)
        m_panes[size_t(i)]->setText(text.isEmpty() ? strings::text(AFX_IDS_IDLEMESSAGE) : text);
}

QString MainFrame::GetPaneText(int index) const
{
    return index >= 0 && size_t(index) < m_panes.size() ? m_panes[size_t(index)]->text() : QString();
}

void MainFrame::SetPaneText(int index, const QString &text)
{
    if (index >= 0 && size_t(index) < m_panes.size())
        m_panes[size_t(index)]->setText(text);
}

void MainFrame::SaveBarState(Profile &profile, const std::string &section) const
{
    const QByteArray state = saveState();
    profile.WriteProfileBinary(section, "BarState", reinterpret_cast<const uint8_t *>(state.constData()),
                               size_t(state.size()));
}

bool MainFrame::LoadBarState(Profile &profile, const std::string &section)
{
    std::vector<uint8_t> data;
    if (!profile.GetProfileBinary(section, "BarState", data))
        return false;
    // restoreState checks what it reads and ignores a damaged state.
    return restoreState(QByteArray(reinterpret_cast<const char *>(data.data()), qsizetype(data.size())));
}

ChildFrame *MainFrame::FindChild(const QMdiSubWindow *w) const
{
    // Only frames that are still whole: a frame being destroyed has already
    // left the list, and its sub-window part must not be taken for it.
    for (ChildFrame *c : m_children)
        if (static_cast<const QMdiSubWindow *>(c) == w)
            return c;
    return nullptr;
}

ChildFrame *MainFrame::MDIGetActive() const
{
    QMdiSubWindow *w = m_pMdiArea->activeSubWindow();
    if (!w)
        w = m_pMdiArea->currentSubWindow();
    return FindChild(w);
}

void MainFrame::AddChildFrame(ChildFrame *frame)
{
    m_children.push_back(frame);
    frame->m_pOwner = this;
    // A new window takes most of the client area, cascaded from the last one,
    // until a remembered placement says otherwise.
    const QSize area = m_pMdiArea->viewport()->size();
    if (area.width() > 100 && area.height() > 100) {
        const int offset = int(m_children.size() - 1) % 8 * 24;
        frame->setGeometry(offset, offset, area.width() * 3 / 4, area.height() * 3 / 4);
    }
}

void MainFrame::OnChildFrameDestroyed(ChildFrame *frame)
{
    m_children.erase(std::remove(m_children.begin(), m_children.end(), frame), m_children.end());
    if (m_pLastActive == frame)
        m_pLastActive = nullptr;
    UpdateFrameTitle();
}

std::vector<ChildFrame *> MainFrame::ChildFrames() const
{
    std::vector<ChildFrame *> out;
    for (QMdiSubWindow *w : m_pMdiArea->subWindowList(QMdiArea::ActivationHistoryOrder))
        if (ChildFrame *c = FindChild(w))
            out.insert(out.begin(), c);
    return out;
}

void MainFrame::SetBaseTitle(const QString &title)
{
    m_strBaseTitle = title;
    UpdateFrameTitle();
}

QString MainFrame::FrameTitle() const
{
    const ChildFrame *child = m_pLastActive;
    if (!child)
        child = MDIGetActive();
    Document *doc = child ? child->GetActiveDocument() : nullptr;
    if (!doc || doc->GetTitle().isEmpty())
        return m_strBaseTitle;
    return m_strBaseTitle + QStringLiteral(" - ") + doc->GetTitle();
}

void MainFrame::UpdateFrameTitle()
{
    if (!m_strBaseTitle.isEmpty() && windowTitle() != FrameTitle())
        setWindowTitle(FrameTitle());
}

bool MainFrame::event(QEvent *event)
{
    const bool done = QMainWindow::event(event);
    // A maximised document window writes its own name into the main
    // window's title, and puts back what it found when restored: the title
    // follows the active document instead.
    if (event->type() == QEvent::WindowTitleChange)
        UpdateFrameTitle();
    return done;
}

void MainFrame::OnSubWindowActivated(QMdiSubWindow *window)
{
    ChildFrame *child = FindChild(window);
    if (m_pLastActive && m_pLastActive != child)
        if (View *v = m_pLastActive->GetActiveView())
            v->OnActivateView(false, child ? child->GetActiveView() : nullptr, v);
    if (child && child != m_pLastActive)
        if (View *v = child->GetActiveView())
            v->OnActivateView(true, v, m_pLastActive ? m_pLastActive->GetActiveView() : nullptr);
    m_pLastActive = child;
    OnUpdateFrameMenu();
    UpdateFrameTitle();
}

void MainFrame::OnDropFiles(const QStringList &paths)
{
    Application *app = Application::Get();
    if (!app)
        return;
    for (const QString &p : paths)
        app->OpenDocumentFile(p);
}

void MainFrame::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainFrame::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    OnDropFiles(paths);
}

bool MainFrame::OnClose()
{
    Application *app = Application::Get();
    return !app || app->SaveAllModified();
}

void MainFrame::closeEvent(QCloseEvent *event)
{
    if (!OnClose()) {
        event->ignore();
        return;
    }
    if (Application *app = Application::Get())
        app->CloseAllDocuments(false);
    event->accept();
}

} // namespace ui

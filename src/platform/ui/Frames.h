#pragma once
// Frames: the main window (a multiple-document frame with menus, tool bars,
// dockable bars and the status bar) and the child frames inside it, each
// holding the views of one document.
//
// The main frame turns every menu item, tool button and accelerator into a
// command number and routes it (CmdTarget.h). Menu states are asked when a
// menu opens; tool-bar button and status pane states at idle time
// (Application::OnIdle).

#include "platform/ui/CmdTarget.h"
#include "platform/ui/WindowPlacement.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolBar>

#include <map>
#include <vector>

class QDockWidget;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QShortcut;
class Profile;

namespace ui {

class Document;
class MainFrame;
struct MenuItem;
class View;

// What both kinds of frame share: the active view and the routing through it.
class FrameWnd : public CmdTarget
{
public:
    View *GetActiveView() const { return m_pActiveView; }
    virtual void SetActiveView(View *view, bool notify = true);
    // The active view's document, or null.
    Document *GetActiveDocument() const;

protected:
    View *m_pActiveView = nullptr;
};

// A document window inside the main frame. Its content is the view, or a
// widget that holds the view (rulers around a design view).
class ChildFrame : public QMdiSubWindow, public FrameWnd
{
public:
    ChildFrame();
    ~ChildFrame() override;

    // The view (owned by the frame from now on) and, when the view sits in a
    // larger widget, that widget; the view becomes the active view.
    virtual void SetView(View *view, QWidget *content = nullptr);
    Document *GetDocument() const { return m_pDocument; }
    void SetDocument(Document *doc) { m_pDocument = doc; }
    // The menu and accelerators shown while the frame is active: those of
    // the template that made it (a second window of one document, such as
    // the data window, has its own), 0 for those of the document's template.
    unsigned GetMenuResource() const { return m_nIDMenu; }
    void SetMenuResource(unsigned id) { m_nIDMenu = id; }
    // The main frame that holds this frame, or null.
    MainFrame *GetMainFrame() const;

    // Routing: the active view (its document and template), then the frame.
    bool OnCmdMsg(unsigned id, CmdUI *ui) override;

    // The placement as the frame last remembered it (the last one applied or
    // taken while the frame was shown normally).
    WindowPlacement m_wpRemembered;
    // Takes the frame's placement into m_wpRemembered. Minimised or
    // maximised, the frame's geometry is not the one it returns to: only
    // the show state changes then, and the normal rectangle stays.
    void KeepPlacement();

    // The title shown: the document's title.
    virtual void OnUpdateFrameTitle();

    // Showing the frame the first time puts it into its main window's MDI
    // area.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    // Every move and size keeps the frame's placement, which the main
    // window stores when it closes.
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class MainFrame;
    Document *m_pDocument = nullptr;
    unsigned m_nIDMenu = 0;
    // The main window that made the frame one of its own, before and after
    // it enters the MDI area.
    QPointer<MainFrame> m_pOwner;
};

// One button bar whose buttons are commands. Buttons are actions of the main
// frame, so a menu item and a button of one command share their state.
class ToolBar : public QToolBar
{
public:
    // ids: the buttons in order, 0 for a separator.
    ToolBar(MainFrame *frame, const QString &title, const QString &objectName, const std::vector<unsigned> &ids);
    const std::vector<unsigned> &GetButtonIds() const { return m_ids; }
    // The button of a command, or null.
    QAction *ButtonAction(unsigned id) const;
    // Asks the state of every button (idle time).
    void UpdateCmdUI();

private:
    MainFrame *m_pFrame;
    std::vector<unsigned> m_ids;
};

class MainFrame : public QMainWindow, public FrameWnd
{
public:
    explicit MainFrame(QWidget *parent = nullptr);
    ~MainFrame() override;

    // The menu bar from resources/menus/<id>.txt and the shortcuts from
    // resources/accelerators/<id>.txt (when there is one). The frame's own
    // menu is the one shown while no document window is active.
    bool LoadFrame(unsigned resourceId);
    // Shows the menu of the template of the active child frame, or the
    // frame's own menu.
    void OnUpdateFrameMenu();

    // The action of a command number, made on first use with its text from
    // the string table (the part before "\n" as status text, after it as
    // tool tip).
    QAction *CommandAction(unsigned id);

    // Runs a command as a menu item would: asks its state first and runs it
    // only when enabled. False when it was disabled or nobody took it.
    bool ExecuteCommand(unsigned id);
    // Asks the state of a command through the whole routing; a command that
    // no target answers is disabled.
    CmdUI QueryCommand(unsigned id);
    // Runs the update handlers of every item of the menu (before it opens).
    void UpdateMenu(QMenu *menu);
    // Fills a pop-up menu from a menu tree; its items run their commands
    // through the frame and take their states as they open.
    void FillPopupMenu(QMenu *menu, const MenuItem &item) { FillMenu(menu, item); }
    // Idle time: the states of every tool-bar button and status pane.
    virtual void OnIdleUpdateCmdUI();

    // Bars.
    ToolBar *CreateToolBar(const QString &title, const QString &objectName, const std::vector<unsigned> &ids,
                           Qt::ToolBarArea area = Qt::TopToolBarArea);
    const std::vector<ToolBar *> &GetToolBars() const { return m_toolBars; }
    // A dockable bar around a widget of its own (the object list), docked
    // first at area and allowed at the given sides; it keeps its place in
    // the saved bar state by its object name.
    QDockWidget *CreateDockBar(const QString &title, const QString &objectName, QWidget *content,
                               Qt::DockWidgetArea area, Qt::DockWidgetAreas allowed = Qt::AllDockWidgetAreas);
    // The status bar with its panes: ID_SEPARATOR is the message pane, any
    // other number a pane sized by the width of its string and shown while
    // its update handler enables it.
    void CreateStatusBar(const std::vector<unsigned> &indicators);
    void SetMessageText(const QString &text);
    QString GetPaneText(int index) const;
    void SetPaneText(int index, const QString &text);
    int CommandToIndex(unsigned id) const;
    // Positions, docking and visibility of every bar and dock widget, kept
    // in the profile section as one binary value.
    void SaveBarState(Profile &profile, const std::string &section) const;
    bool LoadBarState(Profile &profile, const std::string &section);

    // Child frames.
    QMdiArea *MdiClient() const { return m_pMdiArea; }
    ChildFrame *MDIGetActive() const;
    // A new frame is the main window's from now on, but enters the MDI area
    // only when it first shows: while a document is still being read into
    // it (and the user asked whether to save the one it replaces), the
    // area must not make it the active window in place of the one the user
    // sees, nor maximise it and restore that one.
    void AddChildFrame(ChildFrame *frame);
    // Child frames, most recently activated first.
    std::vector<ChildFrame *> ChildFrames() const;
    // Called by a child frame as it goes.
    void OnChildFrameDestroyed(ChildFrame *frame);

    // Routing: the active child frame (view, document, template, frame), the
    // application, then this frame.
    bool OnCmdMsg(unsigned id, CmdUI *ui) override;

    // Files dropped on the window; the default opens each one.
    virtual void OnDropFiles(const QStringList &paths);

    // The window's title: the program's name, and the name of the active
    // document after it ("Vesk - 名称未設定1"), whether its window is
    // maximised or not.
    void SetBaseTitle(const QString &title);
    void UpdateFrameTitle();
    QString FrameTitle() const;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Closing: asks to save every document; false keeps the window open.
    virtual bool OnClose();

private:
    void BuildMenuBar(unsigned resourceId);
    void FillMenu(QMenu *menu, const MenuItem &item);
    void UpdateRecentFileMenu(QMenu *menu);
    void InstallAccelerators(unsigned resourceId);
    void OnSubWindowActivated(QMdiSubWindow *window);
    ChildFrame *FindChild(const QMdiSubWindow *w) const;

    QMdiArea *m_pMdiArea;
    unsigned m_nIDResource = 0;
    unsigned m_nShownMenu = ~0u;
    std::map<unsigned, QAction *> m_actions;
    std::vector<ToolBar *> m_toolBars;
    std::vector<unsigned> m_indicators;
    std::vector<QLabel *> m_panes;
    std::vector<QShortcut *> m_shortcuts;
    ChildFrame *m_pLastActive = nullptr;
    std::vector<ChildFrame *> m_children;
    QString m_strBaseTitle;
};

} // namespace ui

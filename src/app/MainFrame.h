#pragma once
// The program's main window: menus, the eight tool bars, the object list bar
// and the status bar, the placements of the main and document windows kept
// between runs, and the services the views call on it.

#include "app/ToolBars.h"
#include "platform/ui/Frames.h"
#include "platform/ui/WindowPlacement.h"

#include <functional>
#include <optional>

class QDockWidget;
class CPartsDlgBar;
class CVeskPrintApp;
class CVeskView;

// Status bar panes: the message, two blank panes, kana and the lock keys.
inline constexpr unsigned kStatusIndicators[] = {0, 32771, 32852, 59142, 59137, 59138, 59139};

class CMainFrame : public ui::MainFrame
{
public:
    explicit CMainFrame(CVeskPrintApp &app);
    ~CMainFrame() override;

    // The window's creation; false when a bar or the status bar cannot be
    // made (the program then ends).
    bool Create();

    // Placements: kind 0 the main window, 1 the layout window, 2 the data
    // window ("WindowsPosition", "WndChildPosition", "WndDataPosition" of
    // section "Settings").
    static const char *PlacementValueName(int kind);
    bool LoadWindowPlacement(ui::WindowPlacement &out, int kind) const;
    void SaveWindowPlacements(const ui::WindowPlacement &main);
    // The first placement of a main window without a saved one: 85 % of the
    // screen each way, centred, the menu's height counted in the height.
    static ui::WindowPlacement DefaultPlacement(int screenWidth, int screenHeight);

    // Shows or hides the object list bar (command 33010).
    void OnObjectList();
    void SaveObjectListVisibility();
    // Continuous creation on: the edit bar's button shows its first set.
    void ShowContinuousCreateState(bool on);
    void SetRulerOrigin(int origin);
    // Brings the active document's data window to the front, or opens one
    // beside the layout window (command 32946).
    void OpenDataWindow(bool activate);

    // The tool-bar visibility dialog (command 32942).
    void OnToolBarSettings();

    std::vector<CToolButtonBar *> Bars() const;

    // Further commands (MainFrameCommands.cpp): the environment settings
    // (32861), the end of text editing (32802), the start menu's state and
    // the postcard address program (33047).
    void OnEnvironmentSettings();
    // Runs the environment settings sheet; tests set this to drive it.
    std::function<int(class CEnvSheet &sheet)> runEnvSheet;
    void OnEndTextEdit();
    void OnAddressTool();
    // The design view of the active layout window, or null.
    CVeskView *ActiveDesignView() const;
    // A text is being edited in place in the active design view.
    bool TextPaneActive() const;

    int m_nRulerOrigin = 0;
    bool m_bPlacementPending = false;
    CEditBar m_wndEditBar;
    CStdBar m_wndStdBar;
    CZoomBar m_wndZoomBar;
    CLayoutBar m_wndLayoutBar;
    CBasicBar m_wndBasicBar;
    CFontBar m_wndFontBar;
    CTextAlignBar m_wndTextAlignBar;
    CFigureEditBar m_wndFigureEditBar;
    int m_bUseSmallImage = 0;
    bool m_bFirstActivation = true;
    int m_bShowPartsDlgbar = 1;
    QDockWidget *m_wndPartsDlgBar = nullptr;
    CPartsDlgBar *m_partsList = nullptr;

    void OnIdleUpdateCmdUI() override;

protected:
    bool OnClose() override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    // Pictures dropped on the design view go onto its label; other drops
    // open the files.
    void dropEvent(QDropEvent *event) override;

private:
    void RegisterShellCommands();
    CVeskPrintApp &m_app;
};

#pragma once
#include <QPointer>
// The program's main window: menus, the eight tool bars, the object list bar
// and the status bar, the placements of the main and document windows kept
// between runs, and the services the views call on it.

#include "app/FigureDefaults.h"
#include "app/ToolBars.h"
#include "textengine/TextRecords.h"
#include "platform/ui/Frames.h"
#include "platform/ui/WindowPlacement.h"

#include <functional>
#include <optional>

class QDockWidget;
class CPartsDlgBar;
class CVeskPrintApp;
class CLbParts;
class CVeskTextView;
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
    // A command runs held open in the active design view (its own commands
    // and those of the document, the application and this window alike).
    bool OnCmdMsg(unsigned id, ui::CmdUI *ui) override;
    // A text is being edited in place in the active design view.
    bool TextPaneActive() const;
    // The pane of the text typed in the active design view, or null.
    CVeskTextView *TypingPane() const;

    // The block-effect dialog (MainFrameBlockEffect.cpp), one at a time,
    // following the active design view's current label; command 33014
    // opens and closes it.
    class CBlockEffectDlg *m_pBlockEffectDlg = nullptr;
    void ShowBlockEffectDlg(bool show);
    void RefreshBlockEffectDlg();
    void RegisterBlockEffectCommand();

    // --- the format bars (MainFrameFormatBars.cpp) ---
    // Choices in the font and figure bars go to the selection of the active
    // design view, or, with nothing suitable selected, to its document's
    // defaults for new parts.
    void OnJpnFontSelected();
    void OnLatinFontSelected();
    // The size box's text (points, fractions allowed) as tenths: outside 1.0
    // to 999.0 points it is refused and the box shows the current size.
    void OnFontSizeSelected();
    void OnFontSizeDropDown();
    void OnTextColor();
    void OnLineStyleSelected();
    void OnLineWidthSelected();
    void OnLineColor();
    void OnFillColor();
    void OnUpdateFormatControls(ui::CmdUI &ui);
    // The bars show the common values of the selection (or the defaults).
    void RefreshFormatBars();
    void RefreshFigureBar();
    // A button's check on the bar that holds it (zoom bar: 32910, 32927,
    // 33023; text bars: the style and alignment buttons); other ids nothing.
    void CheckBarButton(bool on, unsigned id);
    void CheckTextBarButton(bool on, unsigned id);
    // The widths of the line-width box, in item order (0.1 mm).
    static constexpr int LineWidthTable[9] = {0, 1, 2, 3, 4, 5, 10, 20, 30};
    // Runs the palette pop-up of a bar's colour button; tests answer it.
    std::function<int(class CPaletteDialog &)> runPalette;

    // --- default attributes of new parts (MainFrameDefaults.cpp) ---
    // Each replaces defaults and writes every default to the settings at
    // once, so that a run that ends abnormally keeps them.
    void SetDefaultLineParam(const PENPARAM &pen);
    void SetDefaultFillParam(const FILLPARAM &fill);
    void SetDefaultShadowParam(const FILLPARAM &fill);
    void SetDefaultFigureAttributes(const FigureDefaults &figure);
    void StoreDefaultTextStyle(const TEXTSTYLE &style, const TEXTLAYOUT &layout);
    void StoreDefaultTextGradient(const TEXTGRAD &gradation);
    void StoreDefaultTextShadowGradient(const TEXTGRAD &gradation);
    void StoreDefaultTextBackFill(const FILLPARAM &fill);
    // Reads (at start-up) or writes every default.
    void LoadSaveDefaults(bool store);
    // The active layout's document takes the defaults as they are now.
    void CopyDefaultsToActiveDoc();
    // A text or date part's text attributes, or a line's or figure's line,
    // arrow, fill and shape (and a polygon's or curve's closing) become the
    // defaults; other kinds change nothing.
    void SetPartAsDefault(CLbParts &part);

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

    // "ﾗﾍﾞﾙ切り換え" (32957): the one label switch dialog, opened beside the
    // active design view or brought to the front; it follows the active
    // view, its label and its side (MainFrameLabelDlg.cpp).
    void ShowLabelChangeDlg();
    class CLabelChangeDlg *LabelChangeDlg() const;
    void RefreshLabelChangeDlg();

protected:
    bool OnClose() override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    // The placement read at start-up is held only until the window first
    // appears on the screen.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Pictures dropped on the design view go onto its label; other drops
    // open the files.
    void dropEvent(QDropEvent *event) override;

private:
    void RegisterShellCommands();
    // Fits the window again to the placement read at start-up when a larger
    // least size has made it grow where the last fit put it (the bars may
    // take their full size only after the window has appeared).
    void RefitToNewMinimum();
    // Where the last fit put the window; empty before the first.
    QRect m_rcFitted;
    // The design view the label switch dialog shows: the active one, or
    // the layout's own while its data window is active.
    CVeskView *LabelDlgView() const;
    // Deletes itself when closed.
    QPointer<QObject> m_pLabelChangeDlg;
    bool m_bLabelDlgAsked = false;
    // What the label switch dialog showed last.
    struct LabelDlgState {
        const void *doc = nullptr;
        const void *view = nullptr;
        int label = -1, side = -1;
        bool operator==(const LabelDlgState &) const = default;
    } m_labelDlgState;
    void RegisterFormatBarCommands();
    void OnFaceSelected(bool latin);
    bool PickBarColor(CColorToolButton *button, COLORREF &color);
    // What the bars showed last: they are shown again when it changes.
    std::vector<const void *> m_barState;
    void RefreshBarsOnSelectionChange();
    CVeskPrintApp &m_app;
};

#pragma once
// The gradient section of a fill page: the shape grid, the stop editor,
// "詳細設定", "登録(&R)", "読み込み(&L)" and, on fill pages, the colour
// samples. It keeps the page gradient (angle and offsets as whole numbers,
// as the page shows them) and tells the page after every change, which then
// stores the gradient into its record and redraws its preview. The figure
// sheet's fill page can embed it the same way as the background pages.

#include "foundation/AttributeRecords.h"
#include "props_figure/GradPresetGrid.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class CGradColorDlg;
class CGradDetailDlg;
class CLoadGradDialog;
class CPaletteDialog;
class CRegistGradDialog;
class QLabel;
class QPushButton;
class QWidget;
struct PaletteColors;

// Angle and offsets as the page keeps them: whole numbers.
GRADPARAM WholeNumberShape(GRADPARAM g);

class CGradientTools
{
public:
    struct Places {
        QRect grid;    // frame 1173 (its scroll bar goes right of it)
        QRect editor;  // anchor 1648 of the stop editor
        QPoint buttons; // "詳細設定", "登録(&R)", "読み込み(&L)" in a row
        QRect samples; // the sample strip; empty: none
    };
    CGradientTools(QWidget *page, CGradPresetGrid::Layout layout, const Places &places, PaletteColors *palette,
                   QString libraryFolder);
    ~CGradientTools();

    GRADPARAM m_grad;
    // The page gradient changed (shape, stops or both): store and redraw.
    std::function<void()> onChanged;
    // "登録(&R)" asks whether the page's kind is the gradient kind.
    std::function<bool()> isGradientKind;
    // Stand-ins for the modal runs in tests.
    std::function<int(CGradDetailDlg &)> runDetail;
    std::function<int(CRegistGradDialog &)> runRegister;
    std::function<int(CLoadGradDialog &)> runLoad;

    // Takes the record's gradient and selects the matching shape and sample.
    void Load(const GRADPARAM &g);
    // Shows or hides the section; the stop editor exists only while shown.
    void Show(bool on);
    bool IsShown() const { return m_shown; }
    // The page's two colour buttons changed: stops at 0 and 100 follow.
    void SetEndColours(COLORREF first, COLORREF last);
    // The colours of the stops at 0 and at 100 (the last such stop).
    COLORREF FirstColour() const;
    COLORREF LastColour() const;

    void PickPreset(int cell);
    void PickSample(const GRADPARAM &sample);
    void EditorChanged();
    void Detail();
    void Register();
    void LoadSaved();

    CGradPresetGrid *Grid() const { return m_grid; }
    CGradSampleStrip *Samples() const { return m_strip; }
    CGradColorDlg *Editor() const { return m_editor.get(); }
    std::function<int(CPaletteDialog &)> paletteRun;

private:
    void MakeEditor();
    void Refresh();
    void Changed();

    QWidget *m_page;
    PaletteColors *m_palette;
    QString m_folder;
    bool m_shown = false;
    CGradPresetGrid *m_grid;
    CGradSampleStrip *m_strip = nullptr;
    QWidget *m_anchor;
    std::unique_ptr<CGradColorDlg> m_editor;
    std::vector<QWidget *> m_controls;
};

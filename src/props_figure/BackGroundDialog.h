#pragma once
// The one-page background editor of the layout wizard: no background, a
// plain colour, a hatch pattern, a gradient or a picture file, shown on a
// preview shaped like the wizard's label (a disc with its centre hole for
// CD and DVD labels). It edits a working copy its opener owns; on IDOK with
// the kind "背景なし" the opener removes the background.

#include "foundation/AttributeRecords.h"
#include "platform/Types.h"
#include "platform/ui/Dialog.h"
#include "props_figure/BackGroundPreview.h"

#include <functional>
#include <memory>

class CBackGroundPreview;
class CColorButton;
class CFillModeComboBox;
class CGradColorDlg;
class CGradDetailDlg;
class CGradPresetGrid;
class CLbBackGround;
class CPaletteDialog;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
struct PaletteColors;

class CBackGroundDialog : public ui::Dialog
{
public:
    explicit CBackGroundDialog(PaletteColors *palette, QWidget *parent = nullptr);
    ~CBackGroundDialog() override;

    // Set by the opener before the dialog runs.
    CLbBackGround *m_pBackGround = nullptr;
    int m_nShapeKind = 0;            // the wizard label's shape; 3 and 4 are discs
    COLORREF m_crPreview = 0xC0C0C0; // around the preview
    int m_bNoBackGround = 1;         // the opener has no background yet

    // Stand-ins for the modal runs in tests.
    std::function<QString(const QString &folder)> chooseImageFile;
    std::function<int(CGradDetailDlg &)> runDetail;
    std::function<int(CPaletteDialog &)> paletteRun;

    bool OnInitDialog() override;
    void OnOK() override;

    // Kind index: 0 none, 1 colour, 2 pattern, 3 gradient, 4 picture.
    int KindIndex() const { return m_nKind; }
    void ChooseKind(int index);
    void PickColour(int button);
    void ChoosePicture();
    void ChooseFit(int fit);
    void PickPreset(int cell);
    void Detail();
    CGradColorDlg *Editor() const { return m_editor.get(); }
    CGradPresetGrid *Grid() const { return m_grid; }

private:
    void UpdateVisibility();
    void MakeEditor();
    void EditorChanged();
    void Redraw();
    void SyncCells();

    PaletteColors *m_palette;
    GRADPARAM m_cells;
    int m_nKind = 0;
    BackgroundLabel m_label;
    QComboBox *m_kind;
    QLabel *m_faceLabel, *m_patternColourLabel, *m_patternLabel, *m_gradLabel;
    CColorButton *m_button1, *m_button2;
    CFillModeComboBox *m_pattern;
    QCheckBox *m_noPrint;
    QPushButton *m_picture, *m_detail;
    QWidget *m_fitGroup;
    QRadioButton *m_fit[4];
    CGradPresetGrid *m_grid;
    QWidget *m_anchor;
    std::unique_ptr<CGradColorDlg> m_editor;
    CBackGroundPreview *m_preview;
    CLbBackGround *m_previewBg = nullptr;
};

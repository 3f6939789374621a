#pragma once
// The "塗りつぶし" page of the figure sheet: no fill, a solid colour, a hatch
// in two colours, or a gradient. The gradient's own controls (shape presets,
// colour samples, the stop editor, the detail dialog and the saved-gradient
// library) come in through FigGradientSeam; without them the page keeps a
// gradient's shape as loaded and edits its start and end colours.

#include "foundation/AttributeRecords.h"
#include "props_figure/FigFillState.h"
#include "platform/ui/PropertySheet.h"

#include <functional>

class CColorButton;
class CFillModeComboBox;
class CPaletteDialog;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
struct FigAttrMask;
struct FigureValues;
struct PaletteColors;

// What the gradient controls of the fill page are made of. Each member may
// be empty: the page then hides or disables what needs it.
struct FigGradientSeam {
    // The panel of presets, samples and stop editor, shown in gradient mode.
    // It reads the page's gradient through get and hands changes to set.
    std::function<QWidget *(QWidget *parent, std::function<GRADPARAM()> get,
                            std::function<void(const GRADPARAM &)> set)>
        makePanel;
    // "詳細設定(&S)": edits the gradient in place; true on OK.
    std::function<bool(QWidget *parent, GRADPARAM &grad)> editDetail;
    // "登録(&R)": stores a complete gradient in the user's library.
    std::function<void(QWidget *parent, const GRADPARAM &grad)> registerGradient;
    // "読み込み(&L)": picks a saved gradient; true when one was chosen.
    std::function<bool(QWidget *parent, GRADPARAM &grad)> loadGradient;
    // Whether the library holds any gradient (enables "読み込み(&L)").
    std::function<bool()> libraryHasGradients;
};

class CFigPaintPage : public ui::PropertyPage
{
public:
    CFigPaintPage(PaletteColors &palette, FigGradientSeam seam = {}, QWidget *parent = nullptr);

    // --- state ---
    FigFillState m_fill;
    int m_nLineType = 1; // the line page's choice, for the preview
    QString m_strLineWidth = QStringLiteral("1.0");
    COLORREF m_lineColor = 0;
    std::function<int(CPaletteDialog &)> m_runPalette;

    void Load(const FigureValues &values, const FigAttrMask &mask);
    void Save(FigureValues &values, FigAttrMask &mask) const;
    // The line page's choice, shown in the preview.
    void SetPreviewLine(int type, const QString &width, COLORREF color);

    bool OnInitDialog() override;

    void SetMode(int index);
    // The gradient the page holds (stops from the face, intermediate and
    // back colours).
    GRADPARAM BuildGradient() const;
    void TakeGradient(const GRADPARAM &grad);
    // Whether a gradient can be registered: every part of it determined.
    bool GradientComplete() const;
    void RegisterGradient();

private:
    void ShowForMode();
    void PutControls();
    void PickColor(CColorButton *button, COLORREF &colour);
    bool IsPattern() const;
    bool IsGradient() const;

    PaletteColors &m_palette;
    FigGradientSeam m_seam;
    QComboBox *m_mode;
    QLabel *m_faceLabel;
    CColorButton *m_faceButton;
    QLabel *m_patternLabel;
    CFillModeComboBox *m_pattern;
    QLabel *m_backLabel;
    CColorButton *m_backButton;
    QGroupBox *m_gradGroup;
    QWidget *m_gradPanel = nullptr;
    QPushButton *m_detail, *m_register, *m_load;
    QWidget *m_preview;
    bool m_pushing = false;

};

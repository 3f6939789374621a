#pragma once
// "修飾": how the characters of the art text are filled (solid, transparent,
// gradient or a hatch in two colours) and their outline. The gradient is
// edited with the fill pages' gradient tools, straight in the block's
// gradient.

#include "platform/ui/PropertySheet.h"
#include "textengine/ArtTextParam.h"

#include <functional>
#include <memory>

class CArtTextSheet;
class CColorButton;
class CFillModeComboBox;
class CGradientTools;
class CPaletteDialog;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CArtDecoPage : public ui::PropertyPage
{
public:
    explicit CArtDecoPage(CArtTextSheet &sheet);
    ~CArtDecoPage() override;

    ARTTEXTPARAM m_param;
    std::function<int(CPaletteDialog &)> m_runPalette;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    // Fill index 0 単色, 1 透明, 2 グラデーション, 3 パターン.
    void ChooseFill(int index);
    void ChoosePattern(int index);
    void PickColour(CColorButton *button, size_t field);
    void OutlineClicked(bool on);
    void WidthChosen(int index);
    void WidthTyped(const QString &text);
    // The change step: the block's decoration into the sheet.
    void UpdateSheetPreview();

    static int FillIndexOf(int kind);
    static int KindOfIndex(int index);

    CGradientTools &Gradient() const { return *m_tools; }
    QComboBox *FillCombo() const { return m_fill; }
    QComboBox *WidthCombo() const { return m_width; }
    QLineEdit *WidthEdit() const { return m_widthEdit; }
    QCheckBox *OutlineCheck() const { return m_outline; }
    CColorButton *TextColour() const { return m_textColour; }
    CColorButton *PatternColour() const { return m_patternColour; }

private:
    void ArrangeFillControls();
    void EnableOutlineControls();
    void TakeBlock();

    CArtTextSheet &m_sheet;
    QComboBox *m_fill;
    QLabel *m_textCaption, *m_patternCaption, *m_patternLabel;
    CColorButton *m_textColour, *m_patternColour, *m_outlineColour;
    CFillModeComboBox *m_pattern;
    QCheckBox *m_outline;
    QComboBox *m_width;
    QLineEdit *m_widthEdit;
    QLabel *m_widthUnit;
    std::unique_ptr<CGradientTools> m_tools;
    bool m_loading = false;
};

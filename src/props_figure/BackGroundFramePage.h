#pragma once
// The frame page of the background sheet: a ring along the label's edge,
// 0.1 to 30.0 mm wide, filled with a colour, a hatch pattern, a gradient or
// a picture.

#include "platform/Types.h"
#include "platform/ui/PropertySheet.h"
#include "props_figure/GradientTools.h"
#include "props_figure/PageControls.h"

#include <optional>

class CBackGroundPreview;
class CColorButton;
class CFillModeComboBox;
class CLbBackGround;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
struct BackgroundSheetContext;

// A width text in millimetres as tenths of a millimetre (truncated); empty
// when the text is no number.
std::optional<int> FrameWidthTenths(const QString &text);

class CBackGroundFramePage : public ui::PropertyPage
{
public:
    CBackGroundFramePage(CLbBackGround *&bg, const BackgroundSheetContext &context);
    ~CBackGroundFramePage() override;

    bool OnInitDialog() override;
    bool OnKillActive() override;

    void SetFrameOn(bool on);
    // Kind radios 0 colour, 1 pattern, 2 gradient, 3 image.
    void ChooseKind(int kind);
    void PickColour(int button);
    void ChoosePicture();
    void MoveSlider(int width);
    void EditChanged(const QString &text);
    // One up-down step (+1 up, -1 down) from the width the edit shows.
    void StepWidth(int delta);

    QLineEdit *WidthEdit() const { return m_edit; }
    QSlider *WidthSlider() const { return m_slider; }
    CColorButton *Button(int i) const { return i == 1 ? m_c.button1 : m_c.button2; }
    CGradientTools &Gradient() { return m_tools; }

private:
    void LoadColours(int kind);
    void WriteControls();
    void UpdateControls();
    void ShowWidth(int width, bool edit);

    CLbBackGround *&m_bg;
    const BackgroundSheetContext &m_context;
    int m_nKind = 0;
    COLORREF m_color1 = 0, m_color2 = 0;
    bool m_loading = false;

    QCheckBox *m_on;
    std::vector<QWidget *> m_frameControls;
    QRadioButton *m_kind[4];
    FillKindControls m_c;
    QSlider *m_slider;
    QLineEdit *m_edit;
    QWidget *m_updown;
    CBackGroundPreview *m_preview;
    CGradientTools m_tools;
};

#pragma once
// The fill page of the background sheet: a colour, a hatch pattern, a
// gradient, a picture or the first page of a PDF; tiling, the blur towards
// the disc's edges, and whether the background prints. The page writes into
// the working background as the user works and completes it when left.

#include "platform/Types.h"
#include "platform/ui/PropertySheet.h"
#include "props_figure/GradientTools.h"
#include "props_figure/PageControls.h"

class CBackGroundPreview;
class CColorButton;
class CLbBackGround;
class CFillModeComboBox;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
struct BackgroundSheetContext;

class CBackGroundColorPage : public ui::PropertyPage
{
public:
    CBackGroundColorPage(CLbBackGround *&bg, const BackgroundSheetContext &context);
    ~CBackGroundColorPage() override;

    bool OnInitDialog() override;
    bool OnKillActive() override;

    // Kind radios 0 colour, 1 pattern, 2 gradient, 3 image, 4 PDF.
    void ChooseKind(int kind);
    int Kind() const { return m_nKind; }
    void PickColour(int button); // 1 or 2
    void ChoosePicture();
    // "イメージ調整" / "PDF調整": the image adjustment sheet over the picture.
    void AdjustPicture();
    // Blur radio 0 none, 1 inner, 2 outer, 3 both; slider 0..100.
    void ChooseBlur(int radio);
    void MoveBlurSlider(int value);

    CGradientTools &Gradient() { return m_tools; }
    QRadioButton *KindRadio(int kind) const { return m_kind[kind]; }

private:
    void LoadColours(int kind);
    void WriteControls();
    void UpdateControls();
    void Redraw();

    CLbBackGround *&m_bg;
    const BackgroundSheetContext &m_context;
    int m_nKind = 0;
    COLORREF m_color1 = 0, m_color2 = 0;
    int m_nBlurRadio = 0;
    bool m_loading = false;

    QRadioButton *m_kind[5];
    FillKindControls m_c;
    QPushButton *m_adjust;
    QWidget *m_displayGroup;
    QCheckBox *m_tile, *m_alternate, *m_noPrint;
    QRadioButton *m_tileSize[3];
    QRadioButton *m_blur[4];
    QSlider *m_blurSlider;
    CBackGroundPreview *m_preview;
    CGradientTools m_tools;
};

#pragma once
// "３Ｄ描画": the extrusion of the art text: on or off, depth, side colour and
// the two viewing angles, typed or set by dragging over a picture of a
// sample text ("ABC") extruded as the art text would be.

#include "platform/ui/PropertySheet.h"
#include "textengine/ArtTextParam.h"

#include <QPoint>

#include <functional>

class CArtTextSheet;
class CColorButton;
class CPaletteDialog;
class QCheckBox;
class QLineEdit;
class QSpinBox;

class CArt3DPage : public ui::PropertyPage
{
public:
    static constexpr double kMinDepth = 10, kMaxDepth = 200, kMaxAngle = 70;

    explicit CArt3DPage(CArtTextSheet &sheet);

    // The picture's own block: the sample text with the art text's 3D,
    // outline and fill.
    ARTTEXTPARAM m_param;
    bool m_dragging = false;
    QPoint m_last;
    std::function<int(CPaletteDialog &)> m_runPalette;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    void On3DClicked();
    void DepthTyped();
    void AngleTyped(bool xAxis);
    void PickSideColour();
    // Mouse over the picture, in picture coordinates.
    void ButtonDown(QPoint p);
    void MouseMove(QPoint p);
    void ButtonUp();
    void ApplyDrag(QPoint p);
    // The picture was drawn without a drag: the sheet takes the 3D settings.
    void PictureDrawn();

    double Scale() const;
    QWidget *Picture() const { return m_picture; }
    QCheckBox *Check() const { return m_check; }
    QLineEdit *DepthEdit() const { return m_depth; }
    QLineEdit *XEdit() const { return m_x; }
    QLineEdit *YEdit() const { return m_y; }

private:
    void EnableControls();
    void WriteAngles();

    CArtTextSheet &m_sheet;
    QCheckBox *m_check;
    QLineEdit *m_depth, *m_x, *m_y;
    QSpinBox *m_depthSpin, *m_xSpin, *m_ySpin;
    CColorButton *m_side;
    QWidget *m_picture;
    std::vector<QWidget *> m_settings;
    bool m_loading = false;
};

#pragma once
// The " 切り抜き " page: how the picture is laid into the shape of the label
// (or paper) of the design view's document. Four fits, or a free crop in
// which a window over the picture is moved and sized by the mouse and the
// picture turned by any angle, typed or levelled along a scanned paper's
// edge.

#include "props_image/CropGeometry.h"
#include "props_image/DibPage.h"

#include <functional>

class CBackRotate;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

class CDibKirinuki : public CDibPage
{
public:
    explicit CDibKirinuki(DibSheetData &data, QWidget *parent = nullptr);

    bool OnInitDialog() override;
    bool OnKillActive() override;

    void FitChosen(int mode);
    void SliderMoved(int degrees);
    void AngleEdited();
    void AngleStep(int step);
    void ResetClicked();
    // "水平補正" (mode 0) and "位置補正" (mode 1).
    void LevelClicked(int mode);

    void PressAt(QPoint p);
    void MoveTo(QPoint p);
    void ReleaseAt(QPoint p);
    void RightClick();

    CropGeometry &Geometry() { return m_geo; }
    // Runs the level-correction dialog; tests answer it.
    std::function<int(CBackRotate &)> runLevel;

    QRadioButton *m_fits[5];
    QSlider *m_slider;
    QLineEdit *m_angle;
    QPushButton *m_level, *m_position, *m_reset;

private:
    // The record's window and turn back to the whole picture.
    void ResetWindow();
    void EnableRotationControls();
    void ShowAngle(double degrees);
    void SwitchToCrop();
    void PaintPicture(class RasterDc &dc, const QRect &area);

    CropGeometry m_geo;
    bool m_dragging = false;
    bool m_pushing = false;
};

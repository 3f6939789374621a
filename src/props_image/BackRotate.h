#pragma once
// Levelling a scanned paper's picture: in rotation mode ("用紙イメージの水平
// 補正") the user draws a line along an edge that should be horizontal and
// gets the turn that levels it; in position mode ("用紙イメージの位置ズレ補正")
// the user marks a point and types where it really lies on the paper, and
// gets the shift of the crop window that puts it there.

#include "platform/ui/Dialog.h"
#include "props_image/CropGeometry.h"

class CDIB;
class CVeskView;
class DibPreview;
class QLineEdit;
class QRadioButton;

class CBackRotate : public ui::Dialog
{
public:
    CBackRotate(CDIB *source, CDIB *preview, QWidget *parent = nullptr);

    IMAGEEFFECT *m_pRecord = nullptr;
    CVeskView *m_pView = nullptr;
    int m_nMode = 0; // 0 rotation, 1 position

    // Results after IDOK.
    double m_dAngle = 0;
    QPoint m_offsetPercent;
    QPoint m_pixelShift;

    bool OnInitDialog() override;
    void OnOK() override;
    // Why a position of the axis is refused: the range it must lie in
    // (0.1 mm).
    static QString RangeMessage(const char *axis, const QRect &range);

    // A button release in the preview (its area's pixels).
    void ClickAt(QPoint p);
    void MoveTo(QPoint p);
    // Arrow keys: dx, dy of one pixel.
    bool Nudge(int dx, int dy);

    // Paper position (0.1 mm from the label's top-left) of a preview point.
    QPoint PaperPosition(QPoint p) const;

    DibPreview *m_canvas;
    QRadioButton *m_startRadio, *m_endRadio;
    QLineEdit *m_x, *m_y;
    int m_state = 0;
    QPoint m_start, m_end, m_moving;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ShowPaperPosition();

    CDIB *m_source, *m_preview;
    CropGeometry m_geo;
    QRect m_rangeX, m_rangeY;
    QWidget *m_positionGroup;
};

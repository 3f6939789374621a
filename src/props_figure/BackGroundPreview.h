#pragma once
// The background as it will cover the label: the label's outline fitted
// into a frame with its proportions kept and centred, the background drawn
// into it clipped to the label's shape, on a colour around it. The pages of
// the background sheet and the simple background dialog show it.

#include "foundation/Geometry.h"
#include "platform/Types.h"

#include <QWidget>

class CLbBackGround;

struct BackgroundLabel {
    int shape = 0;      // the label's outline (sheets' shape codes)
    CPointD size{1, 1}; // the label's size, 0.1 mm
    double hole = 0;    // the diameter of a disc's centre hole, 0.1 mm; 0: none
};

// Draws bg into frame of the painter's device: the frame filled with
// `around`, the label fitted into the frame shrunk by a tenth on each side.
// A label with a hole shows its centre hole at its size, in `around` with a
// black outline; `hole` asks for one of about a quarter of the disc where the
// label gives none. Answers the rectangle the label took.
QRect PaintBackgroundPreview(QPainter &p, const QRect &frame, CLbBackGround &bg, const BackgroundLabel &label,
                             COLORREF around, bool hole = false);

class CBackGroundPreview : public QWidget
{
public:
    CBackGroundPreview(QWidget *parent, CLbBackGround *&bg, const BackgroundLabel &label, COLORREF around);
    bool m_bHole = false;
    // Drawn before the background on each paint (the preset grid of a page
    // follows its preview).
    COLORREF m_around;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CLbBackGround *&m_bg;
    const BackgroundLabel &m_label;
};

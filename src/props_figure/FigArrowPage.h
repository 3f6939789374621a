#pragma once
// The "矢印" page of the figure sheet: at which ends arrow heads are drawn,
// their shape, opening angle and length, with a preview line.

#include "platform/ui/PropertySheet.h"

#include <functional>

class CArrowShapeComboBox;
class QComboBox;
class QLineEdit;
class QWidget;
struct FigAttrMask;
struct FigureValues;

class CFigArrowPage : public ui::PropertyPage
{
public:
    explicit CFigArrowPage(QWidget *parent = nullptr);

    // --- state (-1 or an empty text: undetermined) ---
    int m_nPos = -1;       // 0 none, 1 start, 2 end, 3 both
    int m_nAngleMode = -1; // 0 to 3: 15, 30, 45, 60 degrees; 4 custom
    QString m_strAngle;
    int m_nLengthMode = -1; // 0 short, 1 standard, 2 long, 3 custom
    QString m_strLength;
    int m_nShape = -1; // 0 open, 1 triangle, 2 notched, 3 dot
    // Leaving the page hands the line page's values to the fill preview.
    std::function<void()> onLeave;

    void Load(const FigureValues &values, const FigAttrMask &mask);
    bool Check();
    void Save(FigureValues &values, FigAttrMask &mask) const;

    bool OnInitDialog() override;
    bool OnApply() override { return Check(); }
    bool OnKillActive() override;

private:
    void TakeControls();
    void PutControls();
    void UpdateEnabled();

    CArrowShapeComboBox *m_shape;
    QComboBox *m_position, *m_angleMode, *m_lengthMode;
    QLineEdit *m_angle, *m_length;
    QWidget *m_angleSpin, *m_lengthSpin;
    QWidget *m_preview;
    bool m_pushing = false;
};

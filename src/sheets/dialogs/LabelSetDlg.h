#pragma once
// The inner diameter (centre hole) and outer diameter of a disc label, by
// value, by slider or by spin, in tenths of a millimetre.

#include "sheets/dialogs/DialogSupport.h"

#include <string>

class QLineEdit;
class QRadioButton;
class QSlider;

class CLabelSetDlg : public SheetDialog
{
public:
    static constexpr int kInnerMin = 150, kInnerMax = 500;
    static constexpr int kOuterMin = 700, kOuterMax = 1200;

    explicit CLabelSetDlg(QWidget *parent = nullptr);

    int m_nPreset = 1; // 0 " 8cm CD-R", 1 "12cm CD-R", 2 "任意"
    QString m_strInner, m_strOuter;
    int m_nInner = 430, m_nOuter = 1160;

    void OnInitDialog() override;
    void OnOK() override;
    void ApplyPreset(int preset);
    // Typing in either edit; leaving it limits the values (not the texts).
    void OnChangeDiameter();
    void OnKillFocusDiameter();
    void OnHScroll(bool outer);
    void OnSpin(bool outer, int step);

    QSlider *m_pOuterSlider;
    QSlider *m_pInnerSlider;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateData(bool save);
    void readTexts();
    // Reads both texts and limits the values to their ranges, as leaving an
    // edit does; false when a number was refused.
    bool takeTexts();
    // True when the edit's number can be a diameter at all; else the range
    // message, and the edit shows the diameter's value again.
    bool refuseHugeDiameter(bool outer);
    QLineEdit *m_innerEdit, *m_outerEdit;
    QRadioButton *m_presets[3];
};

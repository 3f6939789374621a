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
    // Typing in either edit; a value out of its range stays until OK
    // refuses it.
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
    // Reads both texts, as leaving an edit does; false when a text was
    // refused as no diameter at all.
    bool takeTexts();
    // True when the diameter lies in its range; else the range message, and
    // the focus on the edit with the typing selected.
    bool refuseOutOfRange(bool outer);
    // True when the edit's number can be a diameter at all; else a message,
    // and the focus on the edit with what was typed selected.
    bool refuseNoDiameter(bool outer);
    QLineEdit *m_innerEdit, *m_outerEdit;
    QRadioButton *m_presets[3];
};

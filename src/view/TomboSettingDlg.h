#pragma once
// "トンボの設定": where the crop marks are printed, measured from the paper
// edges in millimetres, how long they are, and whether they are shown and
// printed. The margins are kept for an upright sheet; for a sheet across
// they are shown (and read back) turned a quarter.

#include "sheets/dialogs/DialogSupport.h"

class CSpinEdit;
class QCheckBox;

class CTomboSettingDlg : public SheetDialog
{
public:
    explicit CTomboSettingDlg(QWidget *parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

    CSpinEdit *m_length = nullptr;
    CSpinEdit *m_right = nullptr;
    CSpinEdit *m_left = nullptr;
    CSpinEdit *m_bottom = nullptr;
    CSpinEdit *m_top = nullptr;
    double m_dLeft = 10.0, m_dTop = 25.0, m_dRight = 10.0, m_dBottom = 10.0; // mm, upright sheet
    int m_bPortrait = 1;
    int m_nLength = 200; // 0.1 mm
    int m_bShow = 0;
    QCheckBox *m_show = nullptr;

private:
    // The edits that show the top, left, right and bottom margins of the
    // upright sheet.
    void MarginEdits(CSpinEdit *&top, CSpinEdit *&left, CSpinEdit *&right, CSpinEdit *&bottom) const;
};

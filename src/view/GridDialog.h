#pragma once
// "ｸﾞﾘｯﾄﾞの設定": the grid's pitch in whole millimetres (1 to 100), its
// pattern (mesh, crosses, dots), its colour and whether it is drawn in front
// of the parts. The caller fills the members, runs the dialog and reads
// them after OK; a pitch outside the range keeps the dialog open with a
// message.

#include "view/ColorSettingsDialog.h"

class CSpinEdit;
class QCheckBox;
class QComboBox;

class CGridDialog : public CColorSettingsDialog
{
public:
    explicit CGridDialog(PaletteColors &palette, QWidget *parent = nullptr);

    int m_nType = -1;
    int m_bFront = 0;
    int m_nPitch = 25; // mm

    void OnInitDialog() override;
    void OnOK() override;

    CSpinEdit *m_pitch = nullptr;
    QComboBox *m_type = nullptr;
    QCheckBox *m_front = nullptr;
};

#pragma once
// "ｸﾞﾘｯﾄﾞの設定": the grid's pitch in whole millimetres (1 to 100), its
// pattern (mesh, crosses, dots), its colour and whether it is drawn in front
// of the parts. The caller fills the members, runs the dialog and reads
// them after OK; a pitch outside the range keeps the dialog open with a
// message.

#include "platform/Types.h"
#include "sheets/dialogs/DialogSupport.h"

class CColorButton;
class CSpinEdit;
class QCheckBox;
class QComboBox;
struct PaletteColors;

class CGridDialog : public SheetDialog
{
public:
    explicit CGridDialog(PaletteColors &palette, QWidget *parent = nullptr);

    int m_nType = -1;
    int m_bFront = 0;
    int m_nPitch = 25; // mm
    COLORREF m_color = 0;

    void OnInitDialog() override;
    void OnOK() override;
    void OnColor();

    CSpinEdit *m_pitch = nullptr;
    QComboBox *m_type = nullptr;
    CColorButton *m_colorButton = nullptr;
    QCheckBox *m_front = nullptr;

private:
    PaletteColors &m_palette;
};

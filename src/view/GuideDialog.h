#pragma once
// "ｶﾞｲﾄﾞﾗｲﾝの設定": the line style the guide lines are drawn with (the seven
// styles of the line-style list, index 0 solid) and their colour.

#include "platform/Types.h"
#include "sheets/dialogs/DialogSupport.h"

class CColorButton;
class CPenStyleComboBox;
struct PaletteColors;

class CGuideDialog : public SheetDialog
{
public:
    explicit CGuideDialog(PaletteColors &palette, QWidget *parent = nullptr);

    int m_nType = -1;
    COLORREF m_color = 0;

    void OnInitDialog() override;
    void OnOK() override;
    void OnColor();

    CPenStyleComboBox *m_pattern = nullptr;
    CColorButton *m_colorButton = nullptr;

private:
    PaletteColors &m_palette;
};

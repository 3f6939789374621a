#pragma once
// "ｶﾞｲﾄﾞﾗｲﾝの設定": the line style the guide lines are drawn with (the seven
// styles of the line-style list, index 0 solid) and their colour.

#include "view/ColorSettingsDialog.h"

class CPenStyleComboBox;

class CGuideDialog : public CColorSettingsDialog
{
public:
    explicit CGuideDialog(PaletteColors &palette, QWidget *parent = nullptr);

    int m_nType = -1;

    void OnInitDialog() override;
    void OnOK() override;

    CPenStyleComboBox *m_pattern = nullptr;
};

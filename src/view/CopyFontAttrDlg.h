#pragma once
// "文字属性コピー": which groups of text attributes the selected texts take
// from the text selected last (font, size, decoration). OK needs at least
// one group ticked.

#include "sheets/dialogs/DialogSupport.h"

class QCheckBox;

class CCopyFontAttrDlg : public SheetDialog
{
public:
    explicit CCopyFontAttrDlg(QWidget *parent = nullptr);

    int m_bFont = 1;
    int m_bSize = 1;
    int m_bDecoration = 1;

    void OnInitDialog() override;
    void OnOK() override;
    // A click on one of the boxes.
    void OnCheck();

    QCheckBox *m_font = nullptr;
    QCheckBox *m_size = nullptr;
    QCheckBox *m_decoration = nullptr;

private:
    void ReadBoxes();
};

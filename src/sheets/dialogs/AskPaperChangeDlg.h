#pragma once
// Asked before the paper of a design that holds parts is changed: go on or
// not, and whether the design is scaled to the new paper.

#include "sheets/dialogs/DialogSupport.h"

class QRadioButton;

class CAskPaperChangeDlg : public SheetDialog
{
public:
    explicit CAskPaperChangeDlg(QWidget *parent = nullptr);

    // 0: scale the design to the new paper; 1: keep the design's size.
    int m_nScale = 0;

    void OnInitDialog() override;
    void OnOK() override;

private:
    QRadioButton *m_choices[2];
};

// What the paper command asks before it changes the paper: this dialog when
// the design holds parts, else the plain question 42084. True to go on;
// scale then tells whether to scale the design.
bool AskPaperChange(bool designHasParts, bool &scale, QWidget *parent = nullptr);

#pragma once
// Asked when a picture comes from the material browser while pictures of its
// kind are selected: replace their pictures ("はい", with a fit choice) or
// add the picture as a new part ("いいえ").
#include "platform/ui/Dialog.h"

class QRadioButton;

class CImageReplaceDialog : public ui::Dialog
{
public:
    explicit CImageReplaceDialog(QWidget *parent = nullptr);
    // 0 keep the height, 1 keep the width, 2 keep the frame.
    int m_nFitMode = 2;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QRadioButton *m_pModes[3] = {};
};

#pragma once
// "PhotoCDの読み込み": the size and colours to read a Photo CD picture in.

#include "platform/ui/Dialog.h"

class QButtonGroup;

class CSelPcd : public ui::Dialog
{
public:
    explicit CSelPcd(QWidget *parent = nullptr);

    // 0 128 x 192, 1 256 x 384, 2 512 x 768, 3 1024 x 1536.
    int m_nSize = 1;
    // 0 256 colours, 1 full colour, 2 grey.
    int m_nColor = 0;

    bool OnInitDialog() override;
    void OnOK() override;

private:
    QButtonGroup *m_sizes;
    QButtonGroup *m_colours;
};

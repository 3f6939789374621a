#pragma once
// The "透明" page: up to four colours of the picture made transparent,
// picked by clicking into the preview; the first may follow the picture's
// top-left pixel, and a tolerance widens each colour to its neighbours.

#include "props_image/DibPage.h"

class QCheckBox;
class QLineEdit;

class CDibTrans : public CDibPage
{
public:
    explicit CDibTrans(DibSheetData &data, QWidget *parent = nullptr);

    bool OnInitDialog() override;
    bool OnKillActive() override;

    void TransparencyClicked(bool on);
    void TopLeftClicked(bool on);
    void ClearClicked();
    void SelectBox(int box);
    // A click into the preview, in its area's pixels.
    void PreviewClicked(QPoint p);

    int m_nCurrent = 0;
    QCheckBox *m_check, *m_topLeft;
    QLineEdit *m_tolerance;
    DibPreview *m_boxes[4];

private:
    void ShowControls();
    QRect m_imageRect;
    std::vector<QWidget *> m_keyControls;
};

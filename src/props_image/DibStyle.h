#pragma once
// The "枠" page: a border of a chosen colour and width (0 to 20 points)
// round the picture.

#include "props_image/DibPage.h"

class CColorButton;
class QCheckBox;
class QLineEdit;

class CDibStyle : public CDibPage
{
public:
    explicit CDibStyle(DibSheetData &data, QWidget *parent = nullptr);

    bool OnInitDialog() override;
    bool OnKillActive() override;

    void BorderClicked(bool on);
    void WidthEdited();
    void ColorClicked();

    QCheckBox *m_check;
    QLineEdit *m_width;
    CColorButton *m_color;

private:
    void ShowControls();
    std::vector<QWidget *> m_borderControls;
};

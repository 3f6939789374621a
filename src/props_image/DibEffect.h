#pragma once
// The "影" page: the image part's drop shadow on or off, its colour, offset
// (percent of the part's size, both offsets optionally together) and
// softness. The two words older files used are carried through untouched.

#include "props_image/DibPage.h"

class CColorButton;
class QCheckBox;
class QLineEdit;
class QSlider;

class CDibEffect : public CDibPage
{
public:
    explicit CDibEffect(DibSheetData &data, QWidget *parent = nullptr);

    bool OnInitDialog() override;
    bool OnKillActive() override;

    void ShadowClicked();
    void ColorClicked();
    void SoftnessMoved(int position);
    void OffsetSliderMoved(bool horizontal, int position);
    void OffsetEdited(bool horizontal);
    void LinkClicked(bool on);

    QCheckBox *m_check, *m_link;
    QLineEdit *m_x, *m_y;
    QSlider *m_sliderX, *m_sliderY, *m_softness;
    CColorButton *m_color;

private:
    void Enable();
    void StoreOffsets();
    std::vector<QWidget *> m_controls;
    bool m_pushing = false;
};

#pragma once
// The "特殊効果" page: one of sixteen special effects with its size, colour
// and transparency, previewed alone on a copy of the picture no larger than
// the preview. The effect is computed once per change and kept between
// paints.

#include "props_image/DibPage.h"

class CColorButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;

class CDibFilter : public CDibPage
{
public:
    explicit CDibFilter(DibSheetData &data, QWidget *parent = nullptr);

    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnReset() override;

    void EffectChosen(int index);
    void SizeEdited();
    void PercentEdited();
    void ColorClicked();

    // The picture with the effect, computed when stale.
    const CDIB *EffectPreview();
    int m_nBuilds = 0;

    QListWidget *m_list;
    QLineEdit *m_size, *m_percent;
    QSlider *m_sizeSlider, *m_percentSlider;
    QLabel *m_sizeLabel, *m_sizeRange;
    CColorButton *m_color;
    QPushButton *m_reset;

    // Drops the picture kept for the preview (any change does).
    void Stale();

private:
    void LoadParameters();
    void ShowParameters();
    QRect ImageRect() const;

    std::unique_ptr<CDIB> m_reduced, m_work;
    std::vector<QWidget *> m_sizeControls, m_colourControls, m_percentControls;
    QWidget *m_group;
    bool m_pushing = false;
};

#pragma once
// The "画質調整 " page: brightness, contrast and gamma, a blur strength, a
// monotone or tint, and a mosaic, previewed on the reduced picture. The
// processed preview is kept until a change drops it, not rebuilt at every
// paint.

#include "props_image/DibPage.h"

class CColorButton;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSlider;

class CDibBright : public CDibPage
{
public:
    explicit CDibBright(DibSheetData &data, QWidget *parent = nullptr);

    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnReset() override;

    void ToneSliderMoved(int which, int position); // 0 brightness, 1 contrast
    void ToneEdited(int which);
    void GammaSliderMoved(int position);
    void GammaEdited();
    void BlurChosen(int choice);
    void MonotoneChosen(int choice);
    void MosaicChecked(bool on);
    void MosaicSizeChosen(int choice);
    void ColorClicked();

    // The processed preview (built when stale); how often it was built.
    const CDIB *ProcessedPreview();
    int m_nBuilds = 0;

    QLineEdit *m_edits[3]; // brightness, contrast, gamma
    QSlider *m_sliders[3];
    QRadioButton *m_blur[4], *m_mono[4], *m_mosaicSizes[5];
    QCheckBox *m_mosaic;
    CColorButton *m_color;

    // Drops the picture kept for the preview (any change does).
    void Stale();

private:
    void PutControls();
    std::unique_ptr<CDIB> m_cache;
    bool m_pushing = false;
};

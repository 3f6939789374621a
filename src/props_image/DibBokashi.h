#pragma once
// The "パターンぼかし" page: the picture's edges faded into transparency
// along one of 30 patterns, with the share that stays visible and the share
// that disappears; and CBokashiButton, the button that draws its pattern.

#include "image/DibMask.h"
#include "props_image/DibPage.h"

#include <QPushButton>

class QCheckBox;
class QLineEdit;
class QSlider;

class CBokashiButton : public QPushButton
{
public:
    explicit CBokashiButton(QWidget *parent = nullptr);
    const FADEMASKPARAM *m_pParam = nullptr;
    bool m_bSelected = false;
    int m_nMargin = 1;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class CDibBokashi : public CDibPage
{
public:
    explicit CDibBokashi(DibSheetData &data, QWidget *parent = nullptr);

    bool OnInitDialog() override;
    bool OnKillActive() override;

    void FadeClicked(bool on);
    void PresetClicked(int index);
    void InvertClicked(bool on);
    void ResetClicked();
    void VisibleEdited();
    void TransparentEdited();

    // The faded preview, built when stale; how often it was built.
    const QImage &FadedPreview();
    int m_nBuilds = 0;

    int m_nSelected = -1;
    QCheckBox *m_fade, *m_invert;
    QLineEdit *m_visible, *m_transparent;
    QSlider *m_visibleSlider, *m_transparentSlider;
    CBokashiButton *m_buttons[30];

    // Drops the picture kept for the preview (any change does).
    void Stale();

private:
    void EnableControls();
    void PutParts();
    FADEMASKPARAM m_presets[30];
    std::vector<QWidget *> m_parameterControls;
    QImage m_cache;
    bool m_initialised = false;
    bool m_pushing = false;
};

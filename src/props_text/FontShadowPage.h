#pragma once
// "影" of the text sheet: the shadow on or off, its offsets (moving
// together when linked), its fill, its blur and whether it widens with the
// characters' outline.

#include "props_text/TextFillPage.h"
#include "textengine/TextRecords.h"

class QCheckBox;
class QLineEdit;
class QSlider;
class QSpinBox;
struct TEXTATTRSET;

class CFontShadowPage : public CTextFillPage
{
public:
    static constexpr TextFillBlock::Ids kIds{44, 45, 46, 47};
    static constexpr TextGradState::Ids kGradIds{301, 302, 303, 304, 305, 306, 600, 601};
    static constexpr int kMaxOffset = 50;

    CFontShadowPage(PaletteColors *palette, QString gradientFolder = {});

    // 0 off, 1 on, 2 not known.
    int m_nShadow = 2;
    QString m_strHorz, m_strVert;
    int m_nBlur = -1; // 0 to 40 in steps of 4
    int m_nLink = 0;
    int m_nFit = 1;

    void Load(const TEXTSTYLE &style, const TEXTGRAD &grad, const TEXTATTRSET *set);
    bool OnInitDialog() override;
    bool OnSetActive() override;

    int ReadShadow(TEXTSTYLE &style, TEXTGRAD &grad) const;
    int CollectShadow(TEXTSTYLE &style, TEXTATTRSET &set, TEXTGRAD &grad);

    void ShadowClicked();
    void OffsetTyped(bool horizontal);
    void OffsetSlid(bool horizontal, int position);
    void BlurSlid(int position);
    void LinkClicked();
    void FitClicked();

    QCheckBox *ShadowCheck() const { return m_on; }
    QLineEdit *OffsetEdit(bool horizontal) const { return horizontal ? m_h : m_v; }
    QSlider *OffsetSlider(bool horizontal) const { return horizontal ? m_hSlider : m_vSlider; }
    QSlider *BlurSlider() const { return m_blur; }
    QCheckBox *LinkCheck() const { return m_link; }
    QCheckBox *FitCheck() const { return m_fit; }

protected:
    void LaidOut(const TextFillBlock::Shown &s) override;

private:
    void EnableControls();
    void PutControls();

    QCheckBox *m_on, *m_link, *m_fit;
    QLineEdit *m_h, *m_v;
    QSlider *m_hSlider, *m_vSlider, *m_blur;
    QSpinBox *m_hSpin, *m_vSpin;
    bool m_loading = false;
    // An offset that opened empty is one the edited parts disagree on: left
    // empty, it stays as each part has it. One that opened with a number
    // must be given one.
    bool m_bHorzOpenedEmpty = false, m_bVertOpenedEmpty = false;
};

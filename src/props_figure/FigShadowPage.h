#pragma once
// The "影" page of the figure sheet: the drop shadow switched on or off, its
// offset (percent of the part's size), colour and blur, and whether both
// offsets move together. The shadow is drawn from a second fill record;
// the page edits its colour and passes its other settings through.
//
// The switch, offsets, blur and link are marked for transfer only when the
// user changed them, so that OK on a selection leaves each part's own
// shadow alone unless it was edited here.

#include "foundation/AttributeRecords.h"
#include "props_figure/FigFillState.h"
#include "platform/ui/PropertySheet.h"

#include <functional>

class CColorButton;
class CPaletteDialog;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
struct FigAttrMask;
struct FigureValues;
struct PaletteColors;

class CFigShadowPage : public ui::PropertyPage
{
public:
    explicit CFigShadowPage(PaletteColors &palette, QWidget *parent = nullptr);

    // --- state ---
    int m_nSwitch = 2; // 0 off, 1 on, 2 undetermined
    QString m_strOffsetX = QStringLiteral("10");
    QString m_strOffsetY = QStringLiteral("10");
    FigFillState m_fill; // the shadow's fill
    int m_bLink = 0;
    int m_nBlur = -1; // 0 to 40 in steps of 4; -1 not available
    std::function<int(CPaletteDialog &)> m_runPalette;

    void Load(const FigureValues &values, const FigAttrMask &mask);
    void Save(FigureValues &values, FigAttrMask &mask) const;

    bool OnInitDialog() override;
    bool OnKillActive() override;

    // The handlers, as the controls call them.
    void ToggleSwitch();
    void OffsetEdited(bool horizontal);
    void SliderMoved(bool horizontal, int value);
    void BlurMoved(int position);
    void LinkClicked(bool on);
    void ColorClicked();

private:
    void UpdateEnabled();
    void PutControls();

    PaletteColors &m_palette;
    // What was loaded, to tell what the user changed.
    int m_loadedSwitch = 2, m_loadedX = 10, m_loadedY = 10, m_loadedBlur = -1, m_loadedLink = 0;
    bool m_pushing = false;

    QCheckBox *m_switch;
    QLineEdit *m_editX, *m_editY;
    QWidget *m_spinX, *m_spinY;
    QSlider *m_sliderX, *m_sliderY, *m_blur;
    QCheckBox *m_link;
    CColorButton *m_colorButton;
    QLabel *m_blurLabels[3];
};

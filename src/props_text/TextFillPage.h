#pragma once
// What the characters, box and shadow pages of the text sheet share: the
// fill kind list, the hatch list, the two colour buttons with the colours
// remembered across kinds, and the gradient tools (shape presets, stop
// editor, detail dialog, saved gradients and, where the page has them,
// colour samples), shown while the kind is a gradient.

#include "platform/ui/PropertySheet.h"
#include "props_text/TextFillBlock.h"
#include "props_text/TextGradState.h"
#include "textengine/TextRecords.h"

#include <QString>

#include <functional>
#include <memory>

class CColorButton;
class CFillModeComboBox;
class CGradientTools;
class CPaletteDialog;
class QComboBox;
class QLabel;
struct PaletteColors;
struct TEXTATTRSET;

class CTextFillPage : public ui::PropertyPage
{
public:
    struct Setup {
        QString caption;
        QString ownCaption;        // beside 1032
        unsigned ownCaptionId, patternCaptionId;
        bool samples;              // the gradient's colour samples
        int top;                   // where the fill controls start
    };
    CTextFillPage(const Setup &setup, PaletteColors *palette, QString gradientFolder);
    ~CTextFillPage() override;

    TextFillBlock m_fill;
    TextGradState m_grad;
    int m_bSeveralParts = 0;
    bool m_bInitialized = false;
    // The sheet refreshes its previews.
    std::function<void()> m_onChange;
    std::function<int(CPaletteDialog &)> m_runPalette;

    // A kind, hatch or colour chosen as the user would.
    void ChooseKind(int index);
    void ChoosePattern(int index);
    void PickColour(bool own);

    CGradientTools &Gradient() const { return *m_tools; }
    QComboBox *KindList() const { return m_kind; }
    CColorButton *OwnButton() const { return m_own; }
    CColorButton *PatternButton() const { return m_pattern; }
    QLabel *OwnCaption() const { return m_ownCaption; }
    QWidget *PatternList() const;

protected:
    // The first part of every page's set-up: lists filled, the kind laid
    // out and the gradient tools loaded.
    void InitFill();
    // The page's own controls of a layout (the shadow page's fit check).
    virtual void LaidOut(const TextFillBlock::Shown &) {}
    // The page's changes end here: previews refreshed, page modified.
    void ChangeStep();
    void ShowLayout(const TextFillBlock::Shown &s);
    void PutColours();
    // A collected fill into the style's kind, hatch, face and back fields
    // (at their offsets), its ids into the set.
    static void StoreFill(const TextFillBlock::Collected &c, TEXTSTYLE &s, const size_t (&at)[4], TEXTATTRSET &set);
    // The gradient's known values into the record, their ids into the set;
    // false after a range message.
    bool CollectGradient(TEXTATTRSET &set, TEXTGRAD &grad, const TextGradState::Ids &gradIds);

    PaletteColors *m_palette;
    QComboBox *m_kind;
    CFillModeComboBox *m_hatch;
    QLabel *m_hatchCaption, *m_ownCaption, *m_patternCaption;
    CColorButton *m_own, *m_pattern;
    std::unique_ptr<CGradientTools> m_tools;
};

#pragma once
// "文字色" of the text sheet: how the characters are filled (solid,
// transparent, gradient with colour samples, or a hatch in two colours).

#include "props_text/TextFillPage.h"
#include "textengine/TextRecords.h"

struct TEXTATTRSET;

class CFontDecoPage : public CTextFillPage
{
public:
    static constexpr TextFillBlock::Ids kIds{21, 22, 23, 24};
    static constexpr TextGradState::Ids kGradIds{201, 202, 203, 204, 205, 206, 500, 501};

    CFontDecoPage(PaletteColors *palette, QString gradientFolder = {});

    // The sheet's loader: the marked attributes of the edited texts.
    void Load(const TEXTSTYLE &style, const TEXTGRAD &grad, const TEXTATTRSET *set);
    bool OnInitDialog() override;
    bool OnKillActive() override;

    // The preview's values: 0 while the kind or its colours are unknown.
    int ReadFill(TEXTSTYLE &style, TEXTGRAD &grad) const;
    // The known values with their ids; 0 after a range message.
    int CollectFill(TEXTSTYLE &style, TEXTATTRSET &set, TEXTGRAD &grad);
};

// Loads a fill block from a style's fill fields, each known where the set
// marks its id.
void LoadFillBlock(TextFillBlock &fill, int kind, int pattern, COLORREF face, COLORREF back,
                   const TextFillBlock::Ids &ids, const TEXTATTRSET *set, int hint);

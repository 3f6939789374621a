#pragma once
// The fill choice the text pages share (characters, box, shadow): the fill
// kind, the hatch, the two colour buttons and the three colours the page
// remembers across kind changes (the solid colour, the hatch colour and the
// hatch background), also when the edited texts disagree on the kind.
//
// Button 1032 holds the fill's own colour (text, face or shadow colour) and
// button 1135 the hatch colour. Plain values, so that tests drive them
// without a window.

#include "platform/DcTypes.h"

#include <vector>

struct TextFillBlock {
    static constexpr COLORREF kNone = 0xFFFFFFFF;
    // Record fill kinds.
    enum Kind { Transparent = 0, Solid = 1, Pattern = 2, Gradient = 3 };
    // Bits of the fill hint: some of the texts have a fill / a hatch.
    enum Hint { FillBit = 1, PatternBit = 2 };

    // The item of the kind list, -1 when the texts disagree.
    int fillIndex = -1;
    int initialIndex = -1;
    int patternIndex = -1;
    int fillHint = 0;
    bool gradients = true;
    COLORREF patternButton = kNone; // 1135
    COLORREF ownButton = kNone;     // 1032
    COLORREF solid = kNone, patternColour = kNone, patternBack = kNone;

    // What a layout shows.
    struct Shown {
        bool ownButton = false, ownCaption = false;
        bool patternButton = false, patternCaption = false, patternList = false;
        bool gradient = false;
    };

    // The kind list's index of a record kind and back (-1: none).
    int IndexOfKind(int kind) const;
    int KindOfIndex(int index) const;
    bool IsSolid() const { return fillIndex == 0; }
    bool IsPattern() const { return fillIndex == 3 || (fillIndex == 2 && !gradients); }
    bool IsGradient() const { return fillIndex == 2 && gradients; }

    // The loader: the kind (or -1 for disagreeing texts) and the record's
    // two colours.
    void Load(int kind, COLORREF face, COLORREF back);
    // The controls of the current kind; the buttons take their colours.
    Shown Layout();
    // A kind chosen in the list: the colours of the kind left are kept.
    Shown ChangeKind(int index);
    // A colour picked in a button is remembered for its kind.
    void SaveButtonColours();
    // The values for a preview: false while the kind or its colours are not
    // known.
    bool Read(int &kind, COLORREF &face, COLORREF &back) const;

    // The values the page knows, each with its attribute id.
    struct Ids {
        int kind, pattern, face, back;
    };
    struct Collected {
        std::vector<int> ids;
        int kind = -1, pattern = -1;
        COLORREF face = kNone, back = kNone;
    };
    Collected Collect(const Ids &ids) const;
};

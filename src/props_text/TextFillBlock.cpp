/*
 * Maps the fill list's entries to record kinds and moves colours between the two buttons and the
 * three remembered colours, so that a colour survives a change of kind. Load spreads a record's
 * pair over them, Layout puts the current kind's colours into the buttons, and ChangeKind saves
 * the buttons before it lays out the new kind. Read gives a whole fill or nothing, while Collect
 * gathers the known values one by one with their ids.
 */
#include "props_text/TextFillBlock.h"

#include <utility>

// Without gradients the list has three entries and Pattern moves from 3 to 2. Gradient gives 2 in
// either case, so in the short list it shares Pattern's index and the caller has to tell them
// apart.
int TextFillBlock::IndexOfKind(int kind) const
{
    switch (kind) {
    case Transparent: return 1;
    case Solid: return 0;
    case Pattern: return gradients ? 3 : 2;
    case Gradient: return 2;
    default: return -1;
    }
}

int TextFillBlock::KindOfIndex(int index) const
{
    switch (index) {
    case 0: return Solid;
    case 1: return Transparent;
    case 2: return gradients ? Gradient : Pattern;
    case 3: return Pattern;
    default: return -1;
    }
}

void TextFillBlock::Load(int kind, COLORREF face, COLORREF back)
{
    initialIndex = fillIndex = IndexOfKind(kind);
    solid = face;
    if (kind == Pattern) {
        patternColour = face;
        patternBack = back;
    } else {
        // Outside Pattern the pair is stored crosswise: the record's back colour waits as the
        // hatch colour. That is why Read and Collect hand out patternColour as the back of a solid
        // fill.
        patternColour = back;
        patternBack = face;
    }
    ownButton = kind == Solid ? face : back;
    patternButton = kind == Solid ? back : face;
}

TextFillBlock::Shown TextFillBlock::Layout()
{
    Shown s;
    if (IsSolid()) {
        s.ownCaption = s.ownButton = true;
        ownButton = solid;
    } else if (IsPattern()) {
        s.ownCaption = s.ownButton = s.patternCaption = s.patternButton = s.patternList = true;
        patternButton = patternColour;
        ownButton = patternBack;
    } else if (IsGradient()) {
        s.gradient = true;
    } else if (fillIndex == -1) {
        // For kind -1 Load put the face into patternButton and the back into ownButton. The swap
        // below turns them round, and a second call in this state would turn them back, so Layout
        // may run only once after such a Load.
        if (fillHint & PatternBit) {
            s.ownCaption = s.ownButton = s.patternCaption = s.patternButton = s.patternList = true;
        } else {
            // The texts' own colour was loaded into the hatch button.
            std::swap(ownButton, patternButton);
            s.ownCaption = s.ownButton = true;
            s.patternButton = !(fillHint & FillBit);
        }
    }
    return s;
}

TextFillBlock::Shown TextFillBlock::ChangeKind(int index)
{
    // Taken before fillIndex changes, because these tests read it.
    const bool leftNone = fillIndex == -1, leftSolid = IsSolid(), leftPattern = IsPattern();
    fillIndex = index;
    const bool toSolid = IsSolid();
    const bool toPlain = toSolid || fillIndex == 1 || IsGradient();
    if (leftNone) {
        patternColour = patternButton;
        patternBack = ownButton;
        if (toPlain)
            solid = ownButton;
    } else if (leftSolid) {
        solid = ownButton;
    } else if (leftPattern) {
        // Leaving a red hatch on white for solid, ownButton holds the white background, so the
        // solid fill starts out white.
        patternColour = patternButton;
        patternBack = ownButton;
        if (toSolid)
            solid = ownButton;
    }
    return Layout();
}

void TextFillBlock::SaveButtonColours()
{
    if (IsSolid()) {
        solid = ownButton;
    } else if (IsPattern()) {
        patternColour = patternButton;
        patternBack = ownButton;
    }
}

bool TextFillBlock::Read(int &kind, COLORREF &face, COLORREF &back) const
{
    if (fillIndex == -1)
        return false;
    kind = KindOfIndex(fillIndex);
    if (IsSolid()) {
        if (ownButton == kNone)
            return false;
        face = solid;
        back = patternColour;
    } else if (IsPattern()) {
        if (ownButton == kNone || patternButton == kNone)
            return false;
        face = patternColour;
        back = patternBack;
    } else {
        // Transparent and gradient fills pass without a colour check, so either colour can come
        // out as kNone.
        face = solid;
        back = patternColour;
    }
    return true;
}

TextFillBlock::Collected TextFillBlock::Collect(const Ids &id) const
{
    Collected c;
    if (fillIndex != -1) {
        c.kind = KindOfIndex(fillIndex);
        c.ids.push_back(id.kind);
    }
    auto face = [&](COLORREF v) {
        if (v == kNone)
            return;
        c.face = v;
        c.ids.push_back(id.face);
    };
    auto back = [&](COLORREF v) {
        if (v == kNone)
            return;
        c.back = v;
        c.ids.push_back(id.back);
    };
    const bool noneWithFill = fillIndex == -1 && (fillHint & FillBit);
    const bool noneWithPattern = fillIndex == -1 && (fillHint & PatternBit);
    // When the kind is undecided and both hint bits are set, this branch wins: the hatch index is
    // not collected, and no kind id was added above.
    if (IsSolid() || noneWithFill) {
        face(solid);
        back(patternColour);
    } else if (IsPattern() || noneWithPattern) {
        face(patternColour);
        back(patternBack);
        if (patternIndex >= 0) {
            c.pattern = patternIndex;
            c.ids.push_back(id.pattern);
        }
    }
    // For a gradient neither branch above ran, so both colours are added here. With noneWithFill
    // they are already in, and the tests against kNone keep an id from being listed twice.
    if ((IsGradient() || noneWithFill) && patternColour != kNone) {
        // A gradient keeps the texts' own colour as its face colour: the
        // hatch button's colour is no face colour.
        if (solid != kNone && c.face == kNone)
            face(solid);
        if (c.back == kNone)
            back(patternColour);
    }
    return c;
}

#pragma once
// Text attributes travelling between text parts and the text settings
// sheet. An attribute is named by a numeric id; the set says which ids hold
// one definite value. Gathering reads the selected text parts into the
// sheet's records and leaves an id marked only where every part agrees;
// applying writes the marked ids of the records back into parts.
//
// The set has two forms. Gather form: every id at its fixed position, -1
// where it is no longer marked, and a same flag per position once a value
// was stored. Apply form: the marked ids packed from the front and ended by
// -1.

#include "textengine/TextRecords.h"

#include <array>

class CLbEventDefine;
class CLbPage;
class CLbTextParts;
class TextMetricsProvider;

struct TEXTATTRSET {
    static constexpr int kCapacity = 100;
    int count = 0;
    std::array<int, kCapacity> ids{};
    std::array<int, kCapacity> same{};
    // [1] some gathered part is condensed, [2] some is flattened, [5] fill
    // hint, [6] shadow hint (bit 1: a fill is in use, bit 2: a pattern).
    std::array<int, 7> extra{};
    int last = -1;

    enum Extra { CondensedSeen = 1, FlattenedSeen = 2, FillHint = 5, ShadowHint = 6 };

    // Whether the id is marked, in either form.
    bool Has(int id) const;
    // Apply form: appends the id after the last one unless it is there.
    void Add(int id);
    // Gather form: unmarks the id.
    void Unmark(int id);
};

// The number of ids the sheet knows (82).
int CountTextAttributeIds();
// Gather form, every id marked, no same flag.
void InitTextAttributeSetAll(TEXTATTRSET &set);
// Apply form, nothing marked.
void InitTextAttributeSetNone(TEXTATTRSET &set);

// The sheet's records.
struct TextAttrRecords {
    TEXTSTYLE style;
    TEXTLAYOUT layout;
    TEXTGRAD fillGrad;
    TEXTGRAD shadowGrad;
};

struct TextAttrContext {
    CLbPage *page = nullptr;
    // Gives the redraws; may be null.
    CLbEventDefine *host = nullptr;
    TEXTATTRSET *set = nullptr;
    // Measures the fitted sizes; null: each part's own measurer.
    TextMetricsProvider *metrics = nullptr;
    // 1 when more than one part was gathered.
    int severalParts = 0;
};

// Gathers every selected, unlocked text part of the page; answers how many
// were gathered. With none the set stays all marked and the records as
// they were.
int GatherTextAttributesOfSelection(TextAttrContext &context, TextAttrRecords &records);
void GatherTextAttributesOfPart(TextAttrContext &context, TextAttrRecords &records, CLbTextParts &part);

// The set in apply form. Returns how many parts were changed.
int ApplyTextAttributesToSelection(TextAttrContext &context, const TextAttrRecords &records);
// True when the part changed.
bool ApplyTextAttributesToPart(CLbTextParts &part, TextAttrContext &context, const TextAttrRecords &records);

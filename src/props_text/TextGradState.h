#pragma once
// The gradient of a text page (characters, box or shadow) as the page holds
// it: each part may be unknown (the edited texts disagree on it), the angle
// and start point as the whole numbers the page shows. The page's gradient
// tools edit a complete gradient; what they change becomes known here.

#include "foundation/AttributeRecords.h"
#include "textengine/TextRecords.h"

#include <QString>

#include <array>
#include <vector>

class QWidget;
struct TEXTATTRSET;

struct TextGradState {
    static constexpr COLORREF kNone = 0xFFFFFFFF;
    static constexpr int kMaxInner = 6;

    int shape = -1;
    QString angle, startX, startY; // empty: not known
    std::array<uint16_t, 5> ex{0xFFFF, 0, 0, 0, 0};
    int inner = -1; // intermediate stops; -1 not known
    COLORREF first = kNone, last = kNone;
    std::array<int, kMaxInner> positions{};
    std::array<COLORREF, kMaxInner> colours{};
    bool shown = false;

    // The ids of a page's gradient values.
    struct Ids {
        int on, shape, angle, startX, startY, stops, firstAlone, lastAlone;
    };

    // The gradient the tools start from: unknown parts as -1.
    GRADPARAM Current() const;
    // The same, complete enough to edit: unknown stops as white ends.
    GRADPARAM ForTools() const;
    // The tools changed the gradient: every part is known now.
    void Take(const GRADPARAM &g);
    // A text record, each part known only where the set marks its id (no
    // set: all known).
    void Load(const TEXTGRAD &g, const TEXTATTRSET *set, const Ids &ids);
    // The complete record for a preview; false while a part is missing or
    // out of range (no message).
    bool ToRecord(TEXTGRAD &out) const;
    // The known parts with their ids, for OK, Apply and leaving the page;
    // false after telling the user of an angle or start point out of range.
    bool Collect(std::vector<int> &ids, GRADPARAM &out, bool withOn, uint16_t &on, const Ids &gradIds,
                 QWidget *parent) const;
};

// A text gradient record and the fill gradient it stands for.
GRADPARAM GradOfText(const TEXTGRAD &g);
void StoreGradInText(TEXTGRAD &t, const GRADPARAM &g);

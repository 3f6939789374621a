/*
 * Copies gradient settings between a background record and GRADPARAM. Both directions are
 * templates, so any record type with these accessors will do, and both must keep the same order of
 * the five extra words.
 */
#pragma once
// The gradient block of the background's fill and frame records as the
// editors' gradient record, and back.

#include "foundation/AttributeRecords.h"
#include "parts/LbBackGround.h"

#include <algorithm>

template <class R>
GRADPARAM GradOfRecord(const R &r)
{
    GRADPARAM g;
    g.nShape = r.GradShape();
    g.dAngle = r.GradAngle();
    g.ptOffset = CPointD(r.GradOffsetX(), r.GradOffsetY());
    // The count is forced into the valid range, but every stop slot is copied, used or not.
    g.nColorCount = std::clamp<int>(r.ColorCount(), 2, kGradMaxStops);
    for (int i = 0; i < kGradMaxStops; ++i) {
        g.nPositions[i] = r.StopPosition(i);
        g.crColors[i] = r.StopColor(i);
    }
    g.wFlags = r.GradWord(0);
    g.wParam1 = r.GradWord(1);
    g.wParam2 = r.GradWord(2);
    g.wReserved1 = r.GradWord(3);
    g.wReserved2 = r.GradWord(4);
    return g;
}

// Only stops the editors accept reach the record.
template <class R>
void StoreGradInto(R &r, const GRADPARAM &g)
{
    r.SetGradShape(g.nShape);
    r.SetGradAngle(g.dAngle);
    r.SetGradOffset(g.ptOffset.x, g.ptOffset.y);
    // With a count out of range the record keeps its old count and stops, while shape, angle,
    // offset and words are still written. Positions are limited to percent, so 120 becomes 100.
    if (g.nColorCount >= 2 && g.nColorCount <= kGradMaxStops) {
        r.SetColorCount(uint16_t(g.nColorCount));
        for (int i = 0; i < g.nColorCount; ++i) {
            r.SetStopPosition(i, uint16_t(std::clamp(g.nPositions[i], 0, 100)));
            r.SetStopColor(i, g.crColors[i]);
        }
    }
    const uint16_t words[5] = {g.wFlags, g.wParam1, g.wParam2, g.wReserved1, g.wReserved2};
    for (int i = 0; i < 5; ++i)
        r.SetGradWord(i, words[i]);
}

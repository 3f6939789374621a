#pragma once
// What a page knows of a fill record, value by value (-1 or an empty text:
// undetermined): the fill page edits the figure's fill with it, the shadow
// page the shadow's fill.

#include "foundation/AttributeRecords.h"

#include <QString>

struct FillFlags;

struct FigFillState {
    static constexpr int kMaxInter = 6;

    int mode = -1; // page index: 0 solid, 1 none, 2 gradient, 3 pattern
    int hatch = -1;
    COLORREF face = COLORREF(-1);
    COLORREF back = COLORREF(-1);
    int gradType = -1;
    QString angle, offsetX, offsetY;
    uint16_t trailing[5] = {0, 0, 0, 0, 0};
    int inter = -1; // intermediate stops; -1 undetermined
    int interPos[kMaxInter] = {};
    COLORREF interColor[kMaxInter] = {};
    // Fill modes among the gathered fills (1 solid, 2 hatch, 4 gradient);
    // an undetermined mode is treated as each mode present.
    int16_t fillModes = 0;

    // Record fill modes and page indices map onto each other.
    static int IndexOfMode(int mode);
    static int ModeOfIndex(int index) { return IndexOfMode(index); }

    // Takes each value whose flag is set; a gradient's face and back colours
    // are its end stops.
    void Load(const FILLPARAM &fill, const FillFlags &flags, int16_t modesPresent);
    // Writes the determined values and their flags. looseEnds: the end
    // colours of a gradient whose middle is unknown are written unflagged.
    void Save(FILLPARAM &fill, FillFlags &flags, bool looseEnds) const;

    bool IsPattern() const { return mode == 3 || (mode == -1 && (fillModes & 2)); }
    bool IsGradient() const { return mode == 2 || (mode == -1 && (fillModes & 4)); }
    // The gradient held: position 0 the face, the intermediate stops,
    // position 100 the back colour.
    GRADPARAM BuildGradient() const;
};

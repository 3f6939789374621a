#pragma once
// The attributes new lines, figures and curves start with, as the user's
// settings keep them between runs (section "Settings", the "Fig..." values).

#include "foundation/AttributeRecords.h"

#include <array>
#include <cstdint>

class Profile;

struct FigureDefaults {
    FigureDefaults();

    PENPARAM pen;
    ARROWPARAM arrow;
    FILLPARAM fill;
    SHAPEPARAM shape;
    FILLPARAM shadowFill;
    OUTLINEPARAM outline;
    int32_t closed = 0;    // polygons and curves start closed
    int32_t shapeKind = 4; // the sector command's figure kind
    // Shadow on, horizontal and vertical offset, blur, synchronisation.
    std::array<int32_t, 5> shadow{0, 10, 10, 0, 0};
};

// Reads (store false) or writes (store true) every figure default. A value
// missing from the profile reads as its built-in default.
void LoadSaveFigureDefaults(Profile &profile, FigureDefaults &defaults, bool store);

#pragma once
// The box round a part as it stands on the page (turned parts included), in
// layout units.
#include "parts/LbParts.h"
#include "parts/PartGeometry.h"

inline CRectD PartBox(CLbParts *part)
{
    CPointD corners[4];
    part->GetBoundPolygon(corners, 0);
    return BoxOf(4, corners);
}

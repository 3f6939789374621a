#pragma once
// The surface the part harnesses draw on: a small raster that shows the
// layout zoomed out to a pixel for 2.5 mm, centred on the label, as the
// design view does at its smallest zooms. Every drawing path still runs,
// but a part covers a few pixels rather than tens of thousands, so its
// render cache, blur, shadows and gradient fills cost next to nothing and
// a run takes a fraction of the time.
#include "platform/DcRaster.h"

class SmallScreen : public RasterDc
{
public:
    SmallScreen() : RasterDc(48, 48)
    {
        SetMapMode(MM_ANISOTROPIC);
        SetWindowExt(100, 100);
        SetViewportExt(4, 4);
        SetViewportOrg(24, 24);
    }
};

#pragma once
// Off-screen rendering with a coverage mask: some geometry is drawn twice into
// bands of an off-screen picture, over white and over black; pixels that
// agree belong to the drawing and get the mask value of the transparency,
// the mask is softened for blur, and the result is blended over what the
// device already shows. The render cache of parts and the shadows of
// line-type parts go through it.

#include "foundation/Geometry.h"
#include "platform/Types.h"

#include <functional>

class CScreen;
class Dc;
class RasterDc;

struct EffectRender {
    // The logical area rendered (its sides are truncated to whole units).
    CRectD extent;
    // 0 to 99 percent.
    int transparency = 0;
    // Mask softening: amount 0 leaves the mask as it is.
    int erodeAmount = 0;
    int erodePasses = 50;
    // Pixels a logical unit of a rendering made the same for every device
    // (a softening then comes out alike on the screen and on any printer),
    // resampled to the device to be shown; 0 renders at the device's own
    // resolution.
    double fixedScale = 0;
    // With a fixed scale: pixels a logical unit at which the softening runs
    // (0: the rendering's own). The rendering is reduced to it by area, so
    // that a wide blur works on few pixels whatever the device, and the
    // result is enlarged smoothly where it is shown.
    double softenScale = 0;
    // With a fixed scale: pixels a logical unit that a device keeping
    // pictures (a PDF) needs at least to show the softened rendering without
    // visible steps, even where a viewer enlarges it pixel by pixel (0: a
    // quarter of the device's resolution, which viewers enlarge smoothly).
    double placeScale = 0;
    // Renders one band (the band's logical extent given) into out with its
    // mask; empty: the drawing is rendered over white and over black.
    std::function<bool(RasterDc &band, const IntRect &extent, CScreen &out)> renderBand;
    // Softens the whole mask in place of the erosion above (may be empty).
    std::function<void(CScreen &)> soften;
    // Whether that softening clears the whole mask of a rendering of the
    // size given, leaving nothing to show (may be empty).
    std::function<bool(const IntSize &)> softenLeavesNothing;
    // A cached rendering for the device size, or null (may be empty).
    std::function<CScreen *(const IntSize &)> findCached;
    // Keeps a fresh rendering, taking its picture over, and answers the
    // kept one (null when it is not kept: the rendering is then as it was);
    // called when the device is a printer or no print job is running, so
    // that screen renderings made during a print job never replace what was
    // made for the printer (may be empty).
    std::function<CScreen *(CScreen &, const IntSize &)> keep;
};

// Renders `draw` (called with a band device context, in the device's own
// logical coordinates) and composites it onto dc.
void RenderThroughScreen(Dc *dc, const EffectRender &render, const std::function<void(Dc *)> &draw);

#pragma once
// Masks of images: fade masks that let a picture blur out towards its edges,
// and transparency masks made from what a file format says is transparent.

#include "image/DIB.h"

#include <cstdint>

// Fade-mask parameters (six 32-bit values as stored in the image record).
struct FADEMASKPARAM {
    int32_t kind = 1;        // 2 elliptic, 3 rectangular, anything else linear
    int32_t centred = 8;     // 9: from the centre (linear: mirrored about the middle)
    int32_t direction = 0;   // 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left
    int32_t start = 0;       // percent of the fade length that stays opaque
    int32_t transparent = 0; // percent at the far end that is fully transparent
    int32_t flags = 0;       // bit 0: invert
};

// Kinds of the transparency block a loader hands back: uint32 kind, then data.
enum TransparencyKind : uint32_t {
    TRANSPARENCY_KEY_COLOR = 0, // uint32 colour (blue low) of 24-bit pictures
    TRANSPARENCY_KEY_INDEX = 1, // uint32 palette index of 8-bit pictures
    TRANSPARENCY_PER_INDEX = 2, // one opacity byte per palette index
    TRANSPARENCY_ALPHA = 3,     // width x height opacity bytes, bottom row first
};

// A grey mask of width x height with the fade, or an empty block.
MemBlock CreateFadeMaskBits(const FADEMASKPARAM &param, int width, int height);
// The square fade mask that is stretched over a picture covering width x
// height device pixels: 512 pixels a side, or twice the picture's longer
// side where that is less (more pixels than the picture covers are lost in
// the stretch, and a picture a few pixels wide on the screen should not
// cost a full-size mask).
MemBlock CreateFadeMaskFor(const FADEMASKPARAM &param, int width, int height);
// The mask of a picture from a transparency block (may be empty) or a key
// colour index (below 0: none). out is left empty when there is no mask.
void CreateTransparencyMask(DIBMASK &out, const MemBlock &bits, const MemBlock &transparencyInfo, int keyIndex);
// Applies a transparency block to an opaque mask of the picture's size;
// false for an unknown kind, a picture of the wrong depth or a short block.
bool ApplyTransparencyInfo(const MemBlock &info, const MemBlock &bits, MemBlock &maskBits);

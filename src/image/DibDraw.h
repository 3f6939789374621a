#pragma once
// Putting pictures on a device context: the border of a drawn picture and
// the key-colour bitmaps that make chosen colours transparent. The drawing
// itself is CDIB::Draw and CDIB::DrawWithEffect.

#include "image/DIB.h"

#include <optional>

class Dc;
class IMAGEEFFECT;
class Region;

// The border of a picture drawn with the same flags, angle and die-cut
// shape: a pen of the record's border width and colour round the die-cut
// polygon of dest (the turned rectangle without a shape), no fill.
void DrawImageBorder(Dc &dc, const IMAGEEFFECT &effect, int flags, IntRect dest, double angle);

// The device region DrawWithEffect keeps an opaque picture to (no key
// colours): the die-cut shape of dest, else the turned frame; none when the
// picture is not cut at all.
std::optional<Region> PictureClipRegion(const Dc &dc, const IMAGEEFFECT *effect, int flags, const IntRect &dest,
                                        double angle);

// A 1-bit picture of the size of bits (colour table black, white) whose
// pixels are 1 where the pixel matches one of the record's key colours
// within its tolerance; empty when bits is not a picture.
MemBlock CreateKeyColorBits(const MemBlock &bits, const IMAGEEFFECT &effect);
// A copy of bits in which every matching pixel (24 bits) or colour-table
// entry (1, 4 and 8 bits) is black.
MemBlock CreateKeyCutOutBits(const MemBlock &bits, const IMAGEEFFECT &effect);

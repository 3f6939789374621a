#pragma once
// Composing an off-screen rendering (picture and mask) over what a device
// context already shows.

#include "platform/Types.h"

class CScreen;
class Dc;

// The rendering covers the device rectangle `device`; it is held at 1/factor
// of that size and magnified when composed. Only the part inside the clip is
// drawn: blended over the device's own pixels where they can be read back,
// else drawn with the mask as alpha.
void ComposeOffscreen(Dc &dc, const CScreen &image, const IntRect &device, int factor);

// The pixels (of a w x h rendering of the device rectangle, each covering
// factor device pixels a side) that the device shows inside its clip; empty
// when it shows none.
IntRect ShownPiece(Dc &dc, const IntRect &device, int factor, int w, int h);
// The device rectangle that the piece of such a rendering covers: a piece
// that reaches the rendering's far side covers the device rectangle's rest,
// as the whole does.
IntRect PieceDevice(const IntRect &device, const IntRect &piece, int factor, int w, int h);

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

#pragma once
// Composing an off-screen rendering (picture and mask) over what a device
// context already shows.

#include "platform/Types.h"

#include <vector>

class CScreen;
class Dc;
class RasterDc;

// The rendering covers the device rectangle `device`; it is held at 1/factor
// of that size and magnified when composed. Only the part inside the clip is
// drawn: blended over the device's own pixels where they can be read back,
// else drawn with the mask as alpha.
void ComposeOffscreen(Dc &dc, const CScreen &image, const IntRect &device, int factor);
// The same for a rendering of any size, enlarged smoothly to w x h (the
// device rectangle at 1/factor) where the device shows it; a device that
// keeps pictures (a PDF) takes it at its own size instead, or at the least
// size placed.
void ComposeResampled(Dc &dc, const CScreen &image, const IntRect &device, int factor, int w, int h,
                      IntSize placed);

// The pixels of a w x h rendering of the device rectangle (each covering
// factor device pixels a side) worth rendering: a large rendering that
// reaches far beyond what the device shows inside its clip (zoomed in, or
// off the page) needs only the shown piece and what lies within reach of it
// (the pixels a blur of the rendering reaches); otherwise the whole.
IntRect RenderedPiece(Dc &dc, const IntRect &device, int factor, int w, int h, int reach);
// The device rectangle that the piece of such a rendering covers: a piece
// that reaches the rendering's far side covers the device rectangle's rest,
// as the whole does.
IntRect PieceDevice(const IntRect &device, const IntRect &piece, int factor, int w, int h);

// A band of a piece of a rendering: its rows from top (on the rendering's
// grid), and how many rows above top the band of the whole rendering that
// holds them starts.
struct PieceBand {
    int top = 0, rows = 0, intoBand = 0;
};
// The bands a piece of a w x h rendering is drawn in: those of the whole
// rendering cut to the piece, so that the piece shows what the whole shows,
// the phase of hatches included.
std::vector<PieceBand> PieceBands(const IntRect &piece, int w, int h, int bytesPerPixel);
// Maps a band device context (the size of the band) so that the logical
// rectangle covers the w x h rendering, of which it shows the band of the
// piece; printing and the hatch origin follow.
void MapPieceBand(RasterDc &band, const Dc &dc, const IntRect &piece, const PieceBand &b, int w, int h,
                  const IntRect &logical);

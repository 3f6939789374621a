#pragma once
// The screen copy of one tile of a picture seen through its crop window:
// the picture cut to the tile, turned and scaled to the device pixels the
// tile covers, made once per zoom and kept while the picture (by its
// version), its record, the placement in the tile and the mapping stay the
// same. A small window shows a few of the picture's pixels many times
// enlarged, and a turned one needs the whole picture turned: drawing that
// from the full picture on every paint took seconds with tiles.
//
// Only opaque pictures are kept this way (no key colours): the copy is then
// the tile's pixels inside the picture's clip, and every tile shows it
// through the same clip the full drawing would use.

#include "image/ImageEffect.h"
#include "platform/Types.h"

#include <QImage>

class CDIB;
class Dc;

class TileScreenCopy
{
public:
    // Makes (or keeps) the copy of picture placed at `placed` (logical units
    // relative to the tile's top left) and turned by angle, for tiles of
    // tileSize. False when the drawing cannot go through a copy (a printer,
    // key colours, a mirrored or transformed mapping, no memory): the caller
    // then draws the picture itself.
    bool Prepare(Dc &dc, CDIB &picture, const IMAGEEFFECT &record, IntSize tileSize, const IntRect &placed,
                 double angle);
    // Draws the prepared copy into the tile whose top left is at origin,
    // inside the tile and the picture's clip.
    void DrawTile(Dc &dc, IntPoint origin) const;
    void Clear();

private:
    struct Key {
        uint64_t picture = 0;
        IMAGEEFFECT record;
        IntSize tile;
        IntRect placed;
        double angle = 0;
        double scaleX = 0, scaleY = 0; // logical units to device pixels
        bool operator==(const Key &) const = default;
    };
    Key m_key;
    QImage m_copy;
};

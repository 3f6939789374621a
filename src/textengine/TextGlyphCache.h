#pragma once
// Converted glyph outlines kept between drawings. A text draws every shaped
// character from its outline, rings draw it up to ten times more, and a
// sheet of labels draws the same characters again and again: converting the
// outline once per font and character saves all but the first conversion.
// The cache is bounded and shared by every drawing; it answers the same
// contours a fresh conversion would.

#include "foundation/Geometry.h"
#include "platform/Font.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The cubic contours of one glyph (each closed, 3s + 1 points) in the
// font's units, y up, origin at the character origin on the baseline.
struct GlyphContours {
    std::vector<std::vector<CPointD>> contours;
};

// The outline of a character (code page 932 code) of the font; null for a
// null font. A character without outline gives no contours.
std::shared_ptr<const GlyphContours> CachedGlyph(const Font &font, uint32_t code);
// Entries held, and emptying the cache (it only costs time).
size_t GlyphOutlineCacheSize();
void ClearGlyphOutlineCache();

#pragma once
// Typesetting of seals: every character gets a cell of its own inside the
// frame, rows (horizontal writing) or columns (vertical writing, right to
// left) share the text area evenly, and the characters are drawn from their
// glyph outlines so that they turn and mirror with the part.
//
// Results are in layout units relative to the top-left corner of the seal's
// bounding box. A seal without characters (empty text, or line breaks only)
// lays out and draws nothing.

#include "foundation/Geometry.h"
#include "platform/Font.h"

#include <optional>
#include <string>
#include <vector>

class CLbStampParts;
class Dc;
class StampRecord;

// One character of the seal's text: its code page 932 bytes and code, and
// the line it stands on.
struct StampChar {
    std::string bytes;
    uint32_t code = 0;
    int line = 0;
};
// The characters in text order (CR LF breaks the line and is no character).
std::vector<StampChar> StampCharacters(const std::string &text);

// Full-width text and an installed Shift-JIS face (else the default seal
// face), then optionally the natural size (the rectangle follows) and the
// font size that fits it, then the layout in the frame.
void PrepareStampLayout(Dc *dc, CLbStampParts &seal, const std::optional<CPointD> &size, bool automatic);
// The seal's font at angle radians (vertical writing takes the "@" form of a
// Shift-JIS face, turned by -90 degrees); a null font when the face is not
// installed.
Font CreateStampFont(const StampRecord &r, double angle);
// Characters per line; a final empty line is not counted.
std::vector<int> SplitStampLines(const StampRecord &r);
// Measured extents into the character rectangles; answers the font's largest
// character width and its height (0, 0 without a font).
CPointD MeasureStampCharacters(StampRecord &r);
void LayoutStampCharacters(CLbStampParts &seal, const std::vector<int> &lines, bool fromText, double a, double b);
void FitCharacterRect(CRectD &rect, const CRectD &cell, bool vertical);
void AutoSizeStamp(Dc *dc, CLbStampParts &seal);
void LayoutStampInFrame(CLbStampParts &seal, Dc *dc);
void ScaleStampFont(CLbStampParts &seal, Dc *dc, double factor);
int CalcStampFontSize(Dc *dc, const StampRecord &r, double a, double b);
double GetStampFrameWidth(const StampRecord &r, double a, double b);
// The text area of a frame a by b (shrunk to three quarters for a round one).
CRectD StampTextArea(const StampRecord &r, double a, double b);
// Draws every character filled in the seal's colour (white when inverted),
// or cuts every character out of the clip region.
void DrawStampGlyphs(const StampRecord &r, Dc *dc, double cx, double cy, double angle, int flips);
void ClipStampGlyphs(const StampRecord &r, Dc *dc, double cx, double cy, double angle, int flips);

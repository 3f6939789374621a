#pragma once
// The merge frame draws its content in the frame's own coordinates: origin at
// the top-left corner of the unturned frame, x to the right, y down, one unit
// a layout unit. This sets the device context's world transform that puts
// those coordinates where the frame stands (turned with the part, and
// mirrored about the frame's centre lines when exactly one flip is asked),
// and puts the context back when it goes.

#include "parts/LbRectParts.h"
#include "platform/Dc.h"

class FrameTransform
{
public:
    // mirror: honour exactly one flip flag as a reflection of the content.
    FrameTransform(Dc &dc, CLbRectParts &part, bool mirror);
    ~FrameTransform();
    FrameTransform(const FrameTransform &) = delete;
    FrameTransform &operator=(const FrameTransform &) = delete;

    // Width and height of the unturned frame.
    double Width() const { return m_w; }
    double Height() const { return m_h; }
    // False when the frame has no area (nothing should be drawn).
    bool Valid() const { return m_valid; }

private:
    Dc &m_dc;
    int m_saved = 0;
    double m_w = 0, m_h = 0;
    bool m_valid = false;
};

// Code page 932 helpers of the frame layouts.
namespace frametext {
// The font record completed from the installed-font list: the installed
// face's name, character set and pitch with the record's own height, width,
// weight, italic and underline; a leading "@" is dropped.
LOGFONT Completed(const LOGFONT &record);
// Turns run coordinates (along, across) into the frame's own for vertical
// writing: the first line at the right edge, runs going down.
void ApplyVertical(Dc &dc, double frameWidth);
// Byte length of the character at s[i] (1 or 2).
int CharLen(const std::string &s, size_t i);
// A character is Western when it is one byte that is neither a lead byte nor
// a half-width katakana.
bool IsWestern(const std::string &s, size_t i);
// The characters of a text, double-byte characters as one.
std::vector<std::string> Chars(const std::string &s);
} // namespace frametext

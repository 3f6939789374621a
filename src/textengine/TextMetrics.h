#pragma once
// What the text engine needs of a measuring device: the installed-font list,
// fonts made from a logical description, glyph advances and text metrics, all
// in the units the font was made in. The engine makes its fonts with heights
// in layout units, so every answer is in layout units. The real provider sits
// on the platform font service; tests use an exact fake.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A logical font as the engine asks for it.
struct TextFontSpec {
    int height = 0;      // negative: em height; positive: cell height
    int width = 0;       // average character width, 0 for the face's own
    int escapement = 0;  // tenths of a degree
    int orientation = 0; // tenths of a degree
    int weight = 400;    // 700 bold
    bool italic = false;
    uint8_t charSet = 0; // 128 Shift-JIS
    uint8_t pitchAndFamily = 0;
    std::string faceName; // code page 932; "@" in front for the vertical form

    bool operator==(const TextFontSpec &) const = default;
};

// One entry of the installed-font list.
struct TextFaceInfo {
    std::string faceName; // code page 932
    uint8_t charSet = 0;
    uint8_t pitchAndFamily = 0;
};

struct TextFontMetrics {
    int height = 0; // cell height (ascent + descent)
    int ascent = 0;
    int descent = 0;
    int aveCharWidth = 0;
};

// A font made by a provider; only that provider looks inside.
class TextMeasureFont
{
public:
    virtual ~TextMeasureFont() = default;
};

class TextMetricsProvider
{
public:
    virtual ~TextMetricsProvider() = default;

    // The installed face of that name (exact name as documents carry it), or
    // nothing when it is not in the font list.
    virtual std::optional<TextFaceInfo> FindFace(const std::string &faceName) const = 0;

    // A font from its logical description; nullptr when it cannot be made.
    virtual std::unique_ptr<TextMeasureFont> CreateFont(const TextFontSpec &spec) = 0;

    // The cell increment of one character (a 16-bit code for a double-byte
    // character: lead byte high) along the writing direction: x for
    // horizontal, y for vertical writing; 0 on failure. A null font stands
    // for the device's current font.
    virtual double GlyphAdvance(TextMeasureFont *font, uint16_t code, bool vertical) = 0;

    // Text metrics of a font (null: the device's current font).
    virtual TextFontMetrics GetTextMetrics(TextMeasureFont *font) = 0;
};

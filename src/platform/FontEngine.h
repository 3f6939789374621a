#pragma once
// Inside of the font layer (not for callers outside src/platform/Font*.cpp):
// the loaded faces, face-name resolution and the glyph cache. One engine per
// process, like the system font mapper it stands in for; every entry point
// takes its lock, so fonts may be used from any thread.

#include "platform/Font.h"

#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace fonts::detail {

// Point tags of an unscaled outline.
enum : uint8_t { OnCurve = 0, Conic = 1, Cubic = 2 };

// One glyph of a face in the face's design units, as the face defines it (no
// hinting), after the synthetic bold when asked for.
struct UnscaledGlyph {
    std::vector<double> xs;
    std::vector<double> ys;
    std::vector<uint8_t> tags;
    std::vector<uint32_t> contourEnds; // index of each contour's last point
    double advance = 0;                // horizontal advance
    double vertAdvance = 0;            // advance in vertical writing
};

// Fixed facts of one face, read once when it is opened.
struct FaceInfo {
    std::string family; // the family fontconfig reports first (UTF-8)
    std::string style;  // the face's style name (UTF-8)
    std::string file;
    int index = 0;
    int unitsPerEm = 1000;
    double winAscent = 0;
    double winDescent = 0;
    double hheaAscender = 0;
    double hheaDescender = 0; // negative below the baseline
    double hheaLineGap = 0;
    double xAvgCharWidth = 0;
    double maxAdvance = 0;
    double underlinePosition = 0;
    double underlineThickness = 0;
    double strikeoutPosition = 0;
    double strikeoutSize = 0;
    int weightClass = 400;
    bool italic = false;
    bool japanese = false; // the face covers the Japanese code page
    bool fixedPitch = false;
    bool hasVerticalMetrics = false;
    uint8_t pitchAndFamily = 0; // LOGFONT form: pitch | family
    // What tells this face from another of the same name: the checksum
    // adjustment of its "head" table and its glyph count.
    uint32_t headChecksum = 0;
    uint32_t glyphCount = 0;
};

class FontFace;

// Opens and caches faces. All functions lock the engine.
class Engine
{
public:
    static Engine &instance();

    // The face a face name (UTF-8, without "@") resolves to. exact tells
    // whether the face really carries that name (or its alias); a name that is
    // not installed still gets the closest face fontconfig offers.
    FontFace *resolve(const std::string &utf8Name, bool japaneseHint, bool *exact = nullptr);
    // The face in a font file.
    FontFace *open(const std::string &file, int index);
    // The facts of the face in a font file without keeping the face open:
    // listing every installed face must not hold them all in memory.
    std::optional<FaceInfo> readInfo(const std::string &file, int index);

    std::recursive_mutex &mutex() { return m_mutex; }

    void clearGlyphCache();
    size_t glyphCacheSize();
    // Counts a glyph added to some face's cache; clears every cache when they
    // grow past their limit.
    void noteCachedGlyph();

private:
    Engine();
    ~Engine();
    struct Impl;
    std::unique_ptr<Impl> d;
    std::recursive_mutex m_mutex;
};

class FontFace
{
public:
    FontFace(void *ftLibrary, const std::string &file, int index, bool *ok);
    ~FontFace();
    FontFace(const FontFace &) = delete;
    FontFace &operator=(const FontFace &) = delete;

    const FaceInfo &info() const { return m_info; }

    // Glyph index of a character (0 when the face lacks it). Engine lock held.
    uint32_t glyphIndex(char32_t ch);
    // The vertical alternate of a character's glyph (vert/vrt2), or its
    // ordinary glyph when it has none. Engine lock held.
    uint32_t verticalGlyphIndex(char32_t ch);
    // The outline of a glyph, from the cache when it is there. Engine lock held.
    std::shared_ptr<const UnscaledGlyph> glyph(uint32_t glyphIndex, bool bold);

    void clearCache() { m_glyphs.clear(); }
    size_t cacheSize() const { return m_glyphs.size(); }

private:
    std::shared_ptr<const UnscaledGlyph> load(uint32_t glyphIndex, bool bold);

    FaceInfo m_info;
    void *m_ftFace = nullptr; // FT_Face
    void *m_hbFont = nullptr; // hb_font_t, for the vertical substitution
    std::unordered_map<uint64_t, std::shared_ptr<const UnscaledGlyph>> m_glyphs;
    std::unordered_map<char32_t, uint32_t> m_vertical;
};

// The synthetic bold: how much a stroke grows, in design units.
inline double boldStrength(int unitsPerEm)
{
    return unitsPerEm / 32.0;
}

} // namespace fonts::detail

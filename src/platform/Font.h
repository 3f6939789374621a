#pragma once
// Fonts as the drawing code expects them: a font is made from a logical
// description (LOGFONT), answers integer metrics in the units it was made at
// (the height it was asked for is in the caller's logical units, so glyph
// metrics come back in those units), gives native glyph outlines in 16.16
// fixed point, and knows the vertical "@" faces.
//
// Built on FreeType, fontconfig and HarfBuzz; usable without a display (no
// QGuiApplication is needed to measure or outline). Everything here is safe to
// call from any thread.
//
// Conventions shared by every call:
// - Character codes are code page 932 codes: the byte of a single-byte
//   character, lead * 256 + trail for a double-byte one. The ...W variants take
//   a Unicode scalar value instead.
// - Outline and metric coordinates are y up, origin at the character origin on
//   the baseline, already turned by the font's escapement (the glyphs turn with
//   the escapement, as text does in the compatible graphics mode; a caller that
//   wants upright vertical text asks for a "@" face with escapement -900) and
//   scaled by the font's width.
// - Face names are code page 932 bytes. Windows face names that documents carry
//   ("ＭＳ 明朝", "ＭＳ Ｐゴシック", ...) resolve through the alias table
//   (FontAliases.h) to installed faces; the name in the LOGFONT stays as given.

#include "platform/Types.h"

#include <QPainterPath>
#include <QRawFont>
#include <QTransform>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Character sets, weights and the other LOGFONT values callers store.
constexpr uint8_t ANSI_CHARSET = 0;
constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr uint8_t SYMBOL_CHARSET = 2;
constexpr uint8_t SHIFTJIS_CHARSET = 128;

constexpr int32_t FW_DONTCARE = 0;
constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;

constexpr uint8_t OUT_DEFAULT_PRECIS = 0;
constexpr uint8_t OUT_STROKE_PRECIS = 3;
constexpr uint8_t OUT_TT_ONLY_PRECIS = 7;
constexpr uint8_t CLIP_DEFAULT_PRECIS = 0;
constexpr uint8_t CLIP_STROKE_PRECIS = 2;
constexpr uint8_t DEFAULT_QUALITY = 0;
constexpr uint8_t DRAFT_QUALITY = 1;
constexpr uint8_t PROOF_QUALITY = 2;

constexpr uint8_t DEFAULT_PITCH = 0;
constexpr uint8_t FIXED_PITCH = 1;
constexpr uint8_t VARIABLE_PITCH = 2;
constexpr uint8_t FF_DONTCARE = 0x00;
constexpr uint8_t FF_ROMAN = 0x10;
constexpr uint8_t FF_SWISS = 0x20;
constexpr uint8_t FF_MODERN = 0x30;
constexpr uint8_t FF_SCRIPT = 0x40;
constexpr uint8_t FF_DECORATIVE = 0x50;

// TEXTMETRIC pitch-and-family bits (note: TMPF_FIXED_PITCH set means the font
// is NOT fixed pitch, as the platform has always had it).
constexpr uint8_t TMPF_FIXED_PITCH = 0x01;
constexpr uint8_t TMPF_VECTOR = 0x02;
constexpr uint8_t TMPF_TRUETYPE = 0x04;

// Font types handed to enumeration callbacks.
constexpr uint32_t RASTER_FONTTYPE = 0x0001;
constexpr uint32_t DEVICE_FONTTYPE = 0x0002;
constexpr uint32_t TRUETYPE_FONTTYPE = 0x0004;

constexpr int LF_FACESIZE = 32;
constexpr int LF_FULLFACESIZE = 64;

// The logical description of a font, laid out as the 60-byte record that
// documents and settings carry.
struct LOGFONT {
    int32_t lfHeight = 0;      // < 0: em height; > 0: cell height; 0: a default size
    int32_t lfWidth = 0;       // target average character width; 0: natural
    int32_t lfEscapement = 0;  // tenths of a degree, counter-clockwise
    int32_t lfOrientation = 0; // tenths of a degree (kept; glyphs turn with the escapement)
    int32_t lfWeight = 0;      // 0 or 400 regular, 700 bold (synthetic where the face has none)
    uint8_t lfItalic = 0;      // non-zero: italic (synthetic slant)
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {}; // code page 932, NUL-terminated

    // The face name up to its terminator.
    std::string faceName() const;
    // Sets the face name, cut to 31 bytes without splitting a double-byte
    // character.
    void setFaceName(std::string_view cp932);
};
static_assert(sizeof(LOGFONT) == 60);

// A font family as the enumeration of installed fonts delivers it.
struct ENUMLOGFONT {
    LOGFONT elfLogFont;
    char elfFullName[LF_FULLFACESIZE] = {}; // code page 932, NUL-terminated
    char elfStyle[LF_FACESIZE] = {};        // code page 932, NUL-terminated
};
static_assert(sizeof(ENUMLOGFONT) == 156);

// Integer font metrics, in the units the font was made at.
struct TEXTMETRIC {
    int32_t tmHeight = 0; // ascent + descent
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
    int32_t tmInternalLeading = 0; // tmHeight - em height
    int32_t tmExternalLeading = 0;
    int32_t tmAveCharWidth = 0; // from the face's OS/2 table, scaled by the width
    int32_t tmMaxCharWidth = 0;
    int32_t tmWeight = 0;
    int32_t tmOverhang = 0;
    int32_t tmDigitizedAspectX = 96;
    int32_t tmDigitizedAspectY = 96;
    uint8_t tmItalic = 0;
    uint8_t tmUnderlined = 0;
    uint8_t tmStruckOut = 0;
    uint8_t tmPitchAndFamily = 0; // TMPF_* bits and the FF_* family
    uint8_t tmCharSet = 0;
};

// Further metrics of the scaled face (underline and strike-out lines).
struct FontLineMetrics {
    int32_t emSquare = 0;          // em height in the font's units
    int32_t underlinePosition = 0; // above the baseline (negative: below)
    int32_t underlineThickness = 0;
    int32_t strikeoutPosition = 0;
    int32_t strikeoutThickness = 0;
};

// Glyph metrics: black box, glyph origin (its top-left corner, y up) and the
// cell increments (the advance, turned with the escapement).
struct GLYPHMETRICS {
    uint32_t gmBlackBoxX = 0;
    uint32_t gmBlackBoxY = 0;
    IntPoint gmptGlyphOrigin;
    int16_t gmCellIncX = 0;
    int16_t gmCellIncY = 0;
};

// 16.16 fixed point: an integer part and an unsigned fraction of 1/65536.
struct FIXED {
    uint16_t fract = 0;
    int16_t value = 0;

    static FIXED fromRaw(int32_t raw)
    {
        return FIXED{static_cast<uint16_t>(static_cast<uint32_t>(raw) & 0xFFFFu), static_cast<int16_t>(raw >> 16)};
    }
    int32_t raw() const { return int32_t(uint32_t(uint16_t(value)) << 16 | fract); }
    double toDouble() const { return value + fract / 65536.0; }
    bool operator==(const FIXED &o) const = default;
};

struct POINTFX {
    FIXED x;
    FIXED y;
    bool operator==(const POINTFX &o) const = default;
};

// Curve kinds of a native outline.
constexpr uint16_t TT_PRIM_LINE = 1;    // straight lines to each point
constexpr uint16_t TT_PRIM_QSPLINE = 2; // quadratic B-spline: controls, the last point on the curve
constexpr uint16_t TT_PRIM_CSPLINE = 3; // cubic Beziers: (control, control, end) per segment

// The native outline of one glyph: per contour a start point and curve
// records, in the order the face defines them. A contour whose last record is
// a line is closed implicitly (its last point need not be the start point);
// a spline always ends on the start point.
struct NativeOutline {
    struct Curve {
        uint16_t type = TT_PRIM_LINE;
        uint32_t firstPoint = 0; // into points
        uint32_t pointCount = 0;
    };
    struct Contour {
        POINTFX start;
        uint32_t firstCurve = 0; // into curves
        uint32_t curveCount = 0;
    };
    std::vector<Contour> contours;
    std::vector<Curve> curves;
    std::vector<POINTFX> points;

    void clear()
    {
        contours.clear();
        curves.clear();
        points.clear();
    }
    bool empty() const { return contours.empty(); }
};

// One glyph of a laid-out text run.
struct PlacedGlyph {
    uint32_t glyphIndex = 0; // in the face (after the vertical substitution)
    bool upright = false;    // a full-width glyph standing upright in a "@" face
    double x = 0;            // origin relative to the run's origin, y up
    double y = 0;
};

// One glyph as the painter's own text drawing shows it. On vector devices
// (PDF files, printers) text drawn this way stays text: the face is embedded
// once and each glyph costs a few bytes instead of its whole outline.
struct QtGlyph {
    QRawFont font;      // the face, its pixel size the font's em height
    uint32_t index = 0; // glyph in the face
    QTransform place;   // from the painter's glyph frame (y down) to where the glyph goes
    char32_t ch = 0;    // the character it shows, for the text layer of PDF files
    // The glyph carries the text only and is not seen: what is drawn is not
    // a glyph of the face (the synthetic bold, the vertical form of a
    // character, which no character of the face names), so the ink is the
    // outline, and this is the face's plain glyph of the character, which
    // keeps the text searchable.
    bool hidden = false;
};

// An immutable font: cheap to copy, shared between copies. A default-made
// Font is null (isNull()); every query on it answers nothing.
class Font
{
public:
    Font() = default;

    // Makes the font the LOGFONT describes. The face name resolves through the
    // alias table, then through fontconfig; a null font only when no usable
    // face is installed at all. A leading "@" asks for the vertical form.
    // Fonts of the same description share their glyphs (and compare equal).
    static Font create(const LOGFONT &lf);

    bool isNull() const { return !m_d; }
    const LOGFONT &logFont() const;
    // True for a "@" face.
    bool isVertical() const;
    // The family the face name resolved to (UTF-8, for messages and tools).
    std::string resolvedFamily() const;
    // Whether the face has a glyph of its own for the character (a face
    // without one draws its default glyph, an empty box).
    bool HasCharW(char32_t ch) const;
    // The em height in the font's units (the ppem the glyphs are scaled to).
    int emHeight() const;

    TEXTMETRIC GetTextMetrics() const;
    FontLineMetrics GetLineMetrics() const;

    // Glyph metrics of a character (code page 932 code). False when the font
    // is null; a character the face lacks measures as the face's default glyph.
    bool GetGlyphMetrics(uint32_t code, GLYPHMETRICS &gm) const;
    bool GetGlyphMetricsW(char32_t ch, GLYPHMETRICS &gm) const;
    // The advance of a character (code page 932 code) along the escapement,
    // in the font's units, as the outline gives it: not rounded to whole
    // units as the cell increments of the glyph metrics are. A text laid
    // out in a coarse unit (0.1 mm) spaces its proportional letters by it,
    // as a text program does. 0 for a null font.
    double GlyphAdvance(uint32_t code) const;

    // Native outline and metrics of a character. False when the font is null.
    // A character without an outline (the space) answers true with an empty
    // outline.
    bool GetGlyphOutline(uint32_t code, GLYPHMETRICS &gm, NativeOutline &outline) const;
    bool GetGlyphOutlineW(char32_t ch, GLYPHMETRICS &gm, NativeOutline &outline) const;

    // Extent of a code page 932 text along the baseline (unturned): the sum of
    // the integer advances, and the font's height.
    IntSize GetTextExtent(std::string_view cp932) const;
    IntSize GetTextExtentW(const QString &text) const;

    // The glyphs of a text laid out along the escapement with the integer
    // advances: what drawing the text with this font puts where.
    std::vector<PlacedGlyph> layoutText(const QString &text) const;
    // The outline of a text as a path in device orientation (y down), its
    // origin at (x, y) on the baseline of the first character. Quadratic
    // curves become exact cubics.
    QPainterPath textPath(const QString &text, double x = 0, double y = 0) const;

    // The character (code page 932 code) as a glyph the painter can draw, with
    // the outline GetGlyphOutline gives, placed in font units (y up). False
    // (draw the outline instead) for a null font, a synthetic bold, a
    // character without outline, off the GUI thread, or when Qt's font
    // database holds no face that is this one.
    bool qtGlyph(uint32_t code, QtGlyph &out) const;
    // The same for a text placed as textPath(text, x, y) places it: each
    // glyph's map then goes to that path's frame (y down). Characters
    // without outline are left out; false when a glyph cannot be drawn so.
    // extent, when given, receives what GetTextExtentW gives as its width.
    bool qtGlyphs(QStringView text, double x, double y, std::vector<QtGlyph> &out, int *extent = nullptr) const;

    // Identity of the face for drawing through Qt: the font file and the face
    // index inside it, and the em height. Empty for a null font.
    QString faceFile() const;
    int faceIndex() const;

    bool operator==(const Font &o) const { return m_d == o.m_d; }

    struct Data;

private:
    explicit Font(std::shared_ptr<const Data> d) : m_d(std::move(d)) {}
    static Font make(const LOGFONT &lf);
    // Qt's face that is this font's face; null when there is none.
    const QRawFont *QtFace() const;
    std::shared_ptr<const Data> m_d;
};

namespace fonts {

// The installed outline (TrueType and OpenType) families, one record per
// family, with the Japanese names where a family has them, followed by the
// Windows face names of the alias table whose targets are installed.
// Computed once; refreshInstalledFamilies() computes it anew.
std::vector<ENUMLOGFONT> installedFamilies();
void refreshInstalledFamilies();
// The file under the XDG cache folder that keeps what the list needs of each
// face, so that a start opens no font file that has not changed.
QString familyCacheFile();

// True when the face name (code page 932, with or without "@") resolves to an
// installed face.
bool isFaceInstalled(std::string_view cp932FaceName);

// The glyph cache keeps the unscaled outlines of recently used glyphs so that
// drawing a character again costs only the scaling. Clearing it only costs
// time; the outlines come out the same.
void clearGlyphCache();
size_t glyphCacheSize();

// Copies code page 932 text into a fixed, NUL-terminated field of the given
// size, cut without splitting a double-byte character (and at a NUL).
void copyTextField(char *field, size_t size, std::string_view cp932);

// True when a character (Unicode) stands upright in vertical writing: the
// full-width (double-byte) characters. Half-width ones lie on their side.
bool isUprightInVertical(char32_t ch);
// True for the full-width characters that vertical writing turns with the
// column (the long vowel mark, dashes, wave dashes, ellipses, brackets, the
// signs of equality and comparison): a face without a vertical form of one
// shows it turned a quarter clockwise, as a half-width character lies.
bool turnsInVertical(char32_t ch);

// Converts a 16.16 outline point to doubles.
inline double toDouble(FIXED f)
{
    return f.toDouble();
}

} // namespace fonts

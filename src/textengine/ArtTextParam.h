#pragma once
// The art-text block: every setting of one piece of art text (text along a
// path or in an envelope, optionally extruded) in one packed 812-byte record,
// kept as its bytes so that reserved and unknown bytes survive a round trip.
// The part, the property sheet and the three engines copy it whole; each
// engine stores it raw inside its own archive form.
//
// Also here: the three older stored forms and their conversion, and
// CArtShared, which turns a block into its fill brush and its two fonts and
// measures its characters.

#include "foundation/AttributeRecords.h"
#include "platform/DcTypes.h"
#include "platform/Font.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

class Archive;

// Field offsets of the current form.
namespace art {
constexpr size_t Geometry = 0;     // BYTE: 0 path text, 1 envelope text
constexpr size_t ShapeKind = 2;    // WORD: 0..9 path, 0..30 envelope
constexpr size_t Orientation = 4;  // WORD: 0 standard, 1 upright
constexpr size_t On3D = 6;         // DWORD
constexpr size_t SideColor = 10;   // COLORREF
constexpr size_t Depth = 14;       // double, 10..200, used as layout units
constexpr size_t AngleX = 22;      // double, degrees
constexpr size_t AngleY = 30;      // double, degrees
constexpr size_t FaceFull = 38;    // char[32]
constexpr size_t StyleFull = 70;   // WORD: bit 0 bold, 1 italic, 2 underline
constexpr size_t FaceHalf = 74;    // char[32]
constexpr size_t StyleHalf = 106;  // WORD
constexpr size_t Size = 110;       // WORD, tenths of a point
constexpr size_t OutlineOn = 114;  // WORD, 1 on
constexpr size_t OutlineWidth = 116; // WORD, used as layout units
constexpr size_t OutlineColor = 118; // COLORREF
constexpr size_t Rings = 122;      // 104 bytes, the outline section of a text style
constexpr size_t FillKind = 226;   // WORD: 0 none, 1 solid, 2 hatch, 3 gradient
constexpr size_t Hatch = 228;      // WORD 0..5
constexpr size_t FillColor = 230;  // COLORREF
constexpr size_t HatchColor = 234; // COLORREF
constexpr size_t Grad = 238;       // GRADPARAM, 112 bytes
constexpr size_t Direction = 350;  // BYTE: 1 horizontal, 0 vertical measuring
constexpr size_t MeasuredW = 352;  // int32
constexpr size_t MeasuredH = 356;  // int32
constexpr size_t TextLength = 360; // WORD, bytes
constexpr size_t CharCount = 362;  // WORD
constexpr size_t Text = 364;       // char[64]
constexpr size_t Advances = 428;   // int16[64]
constexpr size_t Descents = 556;   // int32[64]
constexpr size_t Tail = 350;       // the measured-text tail, 462 bytes in every form
constexpr size_t TailSize = 462;
} // namespace art

constexpr size_t kArtTextParamSize = 812;
constexpr size_t kArtTextParamSizeA = 708;
constexpr size_t kArtTextParamSizeB = 668;
constexpr size_t kArtTextParamSizeC = 660;
constexpr int kArtTextMaxBytes = 64;
constexpr int kArtTextMaxChars = 64;
// The largest em height (layout units) an art-text font is made at.
constexpr int kArtMaxFontHeight = 16000;

struct ARTTEXTPARAM {
    std::array<uint8_t, kArtTextParamSize> raw{};

    template <typename T> T get(size_t at) const
    {
        T v;
        std::memcpy(&v, raw.data() + at, sizeof v);
        return v;
    }
    template <typename T> void set(size_t at, T v) { std::memcpy(raw.data() + at, &v, sizeof v); }

    uint8_t Geometry() const { return raw[art::Geometry]; }
    uint16_t ShapeKind() const { return get<uint16_t>(art::ShapeKind); }
    uint16_t Orientation() const { return get<uint16_t>(art::Orientation); }
    bool Is3D() const { return get<uint32_t>(art::On3D) != 0; }
    uint16_t Size() const { return get<uint16_t>(art::Size); }
    bool OutlineOn() const { return get<uint16_t>(art::OutlineOn) == 1; }
    uint16_t FillKind() const { return get<uint16_t>(art::FillKind); }
    bool Horizontal() const { return raw[art::Direction] != 0; }
    int32_t MeasuredWidth() const { return get<int32_t>(art::MeasuredW); }
    int32_t MeasuredHeight() const { return get<int32_t>(art::MeasuredH); }
    // The stored counts, held to the 64 the block has room for.
    int TextLength() const;
    int CharCount() const;
    std::string_view TextBytes() const;
    int16_t Advance(int i) const { return get<int16_t>(art::Advances + 2 * size_t(i)); }
    int32_t Descent(int i) const { return get<int32_t>(art::Descents + 4 * size_t(i)); }
    // Face names up to their terminator; setting cuts at 31 bytes.
    std::string Face(bool fullWidth) const;
    void SetFace(bool fullWidth, std::string_view cp932);
    uint16_t Style(bool fullWidth) const { return get<uint16_t>(fullWidth ? art::StyleFull : art::StyleHalf); }
    GRADPARAM Gradient() const;
    void SetGradient(const GRADPARAM &g);
    // Sets byte length, character count and text (the text area cleared
    // first); the text is cut at 64 bytes without splitting a character.
    void SetText(std::string_view cp932);

    bool operator==(const ARTTEXTPARAM &o) const = default;
};
static_assert(sizeof(ARTTEXTPARAM) == kArtTextParamSize);

// The block a new piece of art text starts from.
ARTTEXTPARAM NewArtTextParam();

// Characters of a code page 932 string, a lead byte and the byte after it
// counting as one.
int CountMbcsChars(std::string_view cp932);

// The installed face of that name (code page 932): the first record of that
// name in the installed list, as the font choosers list them; none when the
// face is not installed.
std::optional<LOGFONT> FindInstalledFace(const std::string &name);
// The code of the character at pos (byte, or lead * 256 + trail) and its
// length in bytes; 0 at the end.
uint32_t ArtCharCode(std::string_view text, size_t pos, int &length);
// True when the character is drawn with the full-width face: a legal
// double-byte code, or a half-width katakana.
bool IsFullWidthArtChar(uint32_t code);

// The older stored forms (sizes 660, 668, 708) and their conversion.
void ConvertArtTextParam660To668(const uint8_t *formC, uint8_t *formB);
void ConvertArtTextParam668To812(const uint8_t *formB, ARTTEXTPARAM &out);
void ConvertArtTextParam708To812(const uint8_t *formA, ARTTEXTPARAM &out);
void InitArtTextOutlineRings(ARTTEXTPARAM &p);
// The stored size that documents of a file version hold.
size_t ArtTextParamStoredSize(uint32_t fileVersion);
// Reads the block in the stored size the archive's file version selects and
// converts it. A block whose byte length or character count exceeds 64, or
// whose 3D doubles are not finite, is refused (ArchiveException).
void LoadArtTextParam(Archive &ar, ARTTEXTPARAM &p);
void StoreArtTextParam(Archive &ar, const ARTTEXTPARAM &p);

// Turns a block into drawing objects and measures its characters, with
// fonts made at `scale` device units per inch (254: layout units of 0.1 mm).
class CArtShared
{
public:
    // Solid (kind 1) or hatch (kind 2, styles 0..5) brush; false otherwise.
    static bool CreateFillBrush(const ARTTEXTPARAM &p, Brush &brush);
    // The full-width or half-width font, turned by angle (radians); false
    // when the face is not installed.
    static bool CreateArtFont(double scale, Font &font, bool fullWidth, double angle, const ARTTEXTPARAM &p);
    // Per character: the stored advance and the font height; n = character
    // count (at most 64).
    static int GetCharCells(const ARTTEXTPARAM &p, double scale, double *advance, double *height);
    // Cell widths along the text: advances when measuring horizontally,
    // font heights otherwise.
    static int GetCellWidths(const ARTTEXTPARAM &p, double scale, double *cells);
    // Measures the block in place; false (block unchanged) when a font
    // cannot be made.
    static bool MeasureText(ARTTEXTPARAM &p, double scale);
    // The font height in layout units: size * scale / 720.
    static double FontHeight(const ARTTEXTPARAM &p, double scale) { return p.Size() * scale / 720.0; }
};

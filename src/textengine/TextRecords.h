#pragma once
// The raw records of the text engine: the character style (TEXTSTYLE), the
// line record (TEXTLINE), the part's layout block (TEXTLAYOUT) and its
// gradient records (TEXTGRAD). Styles, layouts and gradients are kept as
// their stored bytes with typed accessors, so that reserved bytes and the
// bytes after a face name's NUL survive every round trip: two styles are
// equal only when all their bytes are.

#include "platform/Types.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace textrec {

template <class T> inline T loadLE(const uint8_t *p)
{
    static_assert(std::is_trivially_copyable_v<T>);
    T v;
    std::memcpy(&v, p, sizeof(T)); // every supported host is little-endian
    return v;
}

template <class T> inline void storeLE(uint8_t *p, T v)
{
    std::memcpy(p, &v, sizeof(T));
}

// A fixed-size record kept as bytes.
template <size_t N> struct RawRecord {
    std::array<uint8_t, N> bytes{};

    static constexpr size_t size() { return N; }
    template <class T> T get(size_t off) const { return loadLE<T>(bytes.data() + off); }
    template <class T> void set(size_t off, T v) { storeLE<T>(bytes.data() + off, v); }
    uint8_t *data() { return bytes.data(); }
    const uint8_t *data() const { return bytes.data(); }
    bool operator==(const RawRecord &o) const { return bytes == o.bytes; }
    bool operator!=(const RawRecord &o) const { return bytes != o.bytes; }
};

} // namespace textrec

// Byte offsets of the fields of a TEXTSTYLE.
namespace ts {
enum : size_t {
    FontNameJpn = 0,       // char[32]
    DecoJpn = 32,          // WORD: bit 0 bold, bit 1 italic
    FontNameEng = 36,      // char[32]
    DecoEng = 68,          // WORD
    FontSizeUnit = 72,     // int32: 0 1/10 pt, 1 1/10 mm, 2 layout units
    FontSize = 76,         // WORD
    FontShape = 80,        // int32: 0 normal, 1 condensed, 2 flattened, 3 explicit widths
    TyoutaiRitsu = 84,     // WORD: condensed width percent
    HeitaiRitsu = 86,      // WORD: flattened height percent
    FontWidth = 88,        // WORD
    FontWidthEng = 90,     // WORD
    Deco = 92,             // WORD: bit 1 slant, bit 2 underline
    ItalicStyle = 96,      // int32
    ItalicAngle = 104,     // double
    DecoFill = 112,        // int32
    Hatch = 116,           // int32
    FaceColor = 120,       // COLORREF
    BackColor = 124,       // COLORREF
    MoreColor = 128,       // COLORREF
    OldOutlineFlag = 132,  // int32 (older forms)
    OldOutlineWidth = 144, // WORD (older forms, 1/10 mm)
    OldOutlineColor = 148, // COLORREF (older forms)
    Outline = 152,         // WORD: 0 none, 1 single, 2 rings
    OtlSWidth = 156,       // WORD per mille of the size
    OtlSColor = 160,       // COLORREF
    OtlMode = 164,         // WORD (start of the 88-byte ring block)
    OtlLineNum = 166,      // WORD
    OtlJoinType = 168,     // WORD
    OtlSyncro = 170,       // WORD
    OtlRings = 172,        // 10 x {WORD width, WORD reserved, COLORREF colour}
    OtlVignette = 252,     // int32
    Shadow = 256,          // WORD
    ShadHorzOffset = 258,  // int16
    ShadVertOffset = 260,  // int16
    ShadFill = 264,        // int32
    ShadHatch = 268,       // int32
    ShadFColor = 272,      // COLORREF
    ShadBColor = 276,      // COLORREF
    ShadMColor = 280,      // COLORREF
    ShadVignette = 284,    // int32
    ShadSyncro = 288,      // int32
    ShadHutiWidth = 292,   // int32
};
constexpr size_t ringWidth(int i)
{
    return OtlRings + 8 * size_t(i);
}
constexpr size_t ringColor(int i)
{
    return OtlRings + 8 * size_t(i) + 4;
}
constexpr int kRingCount = 10;
constexpr size_t kFaceBytes = 32;
// The steepest slant kept, in degrees either way (editing itself gives 14).
constexpr double kMaxItalicAngle = 45.0;
} // namespace ts

// A slant angle read from outside brought within kMaxItalicAngle: near 90
// degrees a character leans almost without end, and filling the shape it
// makes takes minutes. Not a number: the default 14 degrees.
inline double BoundedItalicAngle(double a)
{
    return std::isfinite(a) ? std::clamp(a, -ts::kMaxItalicAngle, ts::kMaxItalicAngle) : 14.0;
}

// One character style: 296 bytes.
struct TEXTSTYLE : textrec::RawRecord<296> {
    // Face names: the bytes up to the first NUL of the 32-byte field.
    std::string JpnFace() const { return face(ts::FontNameJpn); }
    std::string EngFace() const { return face(ts::FontNameEng); }
    // Writes the name and its NUL (cut to 31 bytes at a character boundary);
    // the bytes after the NUL are left as they are.
    void SetJpnFace(const std::string &name) { setFace(ts::FontNameJpn, name); }
    void SetEngFace(const std::string &name) { setFace(ts::FontNameEng, name); }

    uint16_t DecoJpn() const { return get<uint16_t>(ts::DecoJpn); }
    uint16_t DecoEng() const { return get<uint16_t>(ts::DecoEng); }
    int32_t SizeUnit() const { return get<int32_t>(ts::FontSizeUnit); }
    uint16_t Size() const { return get<uint16_t>(ts::FontSize); }
    void SetSize(uint16_t v) { set<uint16_t>(ts::FontSize, v); }
    int32_t Shape() const { return get<int32_t>(ts::FontShape); }
    void SetShape(int32_t v) { set<int32_t>(ts::FontShape, v); }
    uint16_t Tyoutai() const { return get<uint16_t>(ts::TyoutaiRitsu); }
    void SetTyoutai(uint16_t v) { set<uint16_t>(ts::TyoutaiRitsu, v); }
    uint16_t Heitai() const { return get<uint16_t>(ts::HeitaiRitsu); }
    void SetHeitai(uint16_t v) { set<uint16_t>(ts::HeitaiRitsu, v); }
    uint16_t WidthJpn() const { return get<uint16_t>(ts::FontWidth); }
    uint16_t WidthEng() const { return get<uint16_t>(ts::FontWidthEng); }

private:
    std::string face(size_t off) const;
    void setFace(size_t off, const std::string &name);
};
static_assert(sizeof(TEXTSTYLE) == 296);

// One line of the laid-out text (48 bytes when stored).
struct TEXTLINE {
    double offset = 0;        // alignment offset along the line
    double position = 0;      // distance across from the first line
    double thickness = 0;     // largest character height of the line
    double length = 0;        // end of the last character
    uint16_t first = 0;       // first byte
    uint16_t count = 0;       // bytes, with the paragraph's line feed
    uint16_t spacingMode = 0; // 0 part spacing, 5 the line's own spacing
    uint16_t reserved = 0;
    double spacing = 0; // the line's own character spacing, percent

    static constexpr size_t kStoredSize = 48;
    void Store(uint8_t *p) const;
    void Load(const uint8_t *p);
};

// The text part's layout block: 24 bytes.
struct TEXTLAYOUT : textrec::RawRecord<24> {
    int32_t Direction() const { return get<int32_t>(0); } // 1 horizontal, 0 vertical
    void SetDirection(int32_t v) { set<int32_t>(0, v); }
    bool IsVertical() const { return Direction() == 0; }
    int32_t Align() const { return get<int32_t>(4); } // 0 start, 1 centre, 2 end, 3 justify
    void SetAlign(int32_t v) { set<int32_t>(4, v); }
    int32_t AlignBase() const { return get<int32_t>(8); }
    void SetAlignBase(int32_t v) { set<int32_t>(8, v); }
    int16_t ColumnSpacing() const { return get<int16_t>(12); } // percent
    void SetColumnSpacing(int16_t v) { set<int16_t>(12, v); }
    int16_t LineSpacing() const { return get<int16_t>(14); } // percent
    void SetLineSpacing(int16_t v) { set<int16_t>(14, v); }
    int32_t AutoFit() const { return get<int32_t>(16); } // 0 off, 1-3 modes
    void SetAutoFit(int32_t v) { set<int32_t>(16, v); }
    int32_t StackOrder() const { return get<int32_t>(20); }
    void SetStackOrder(int32_t v) { set<int32_t>(20, v); }
};
static_assert(sizeof(TEXTLAYOUT) == 24);

// A gradient of the characters or of their shadow: 112 bytes.
struct TEXTGRAD : textrec::RawRecord<112> {
    uint16_t On() const { return get<uint16_t>(0); }
    int32_t Shape() const { return get<int32_t>(4); }
    double Angle() const { return get<double>(8); }
    double StartX() const { return get<double>(16); }
    double StartY() const { return get<double>(24); }
    uint16_t ExParam(int i) const { return get<uint16_t>(32 + 2 * size_t(i)); }
    int32_t ColorCount() const { return get<int32_t>(44); }
    int32_t ColorPos(int i) const { return get<int32_t>(48 + 4 * size_t(i)); }
    COLORREF Color(int i) const { return get<uint32_t>(80 + 4 * size_t(i)); }
};
static_assert(sizeof(TEXTGRAD) == 112);

// The built-in defaults (what a missing profile key gives).
TEXTSTYLE DefaultTextStyle();
TEXTLAYOUT DefaultTextLayout();
TEXTGRAD DefaultTextGrad();

// The outline block of a style converted from an older form: the outline
// fields of the older forms (flag at 132, width in 1/10 mm at 144, colour at
// 148 of 'old', which is already in the current layout) become a single
// outline whose width is in per mille of the character size.
void ConvertLegacyTextOutline(TEXTSTYLE &style, const TEXTSTYLE &old);
// The 28-byte shadow block of the older forms into bytes 256-283.
void ConvertLegacyTextShadow(TEXTSTYLE &style, const uint8_t *oldShadow);

// Sizes of the older stored style forms.
constexpr size_t kTextStyle288 = 288; // document versions 0xA01-0xBFF
constexpr size_t kTextStyle184 = 184; // 0x701-0xA00
constexpr size_t kTextStyle136 = 136; // up to 0x700
// A style from its stored bytes in one of the older forms (size 288, 184 or
// 136; anything else gives the bytes of a current style, zero-padded).
TEXTSTYLE TextStyleFromLegacy(const uint8_t *bytes, size_t size);
// The size of the stored style form a document of that version uses.
size_t TextStyleStoredSize(uint32_t fileVersion);

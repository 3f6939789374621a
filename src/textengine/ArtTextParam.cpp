/*
 * Keeps the settings of one piece of art text in a packed record, and turns them into brushes,
 * fonts and measurements. Text is code page 932 bytes, and setting, counting, decoding and
 * measuring all step over it by the same lead-byte rule, so their character indexes agree. Loading
 * picks a stored size from the file version, lifts older forms to the current layout and checks
 * the result before handing it over. Measuring writes advances, descents and overall size back
 * into the record, where the cell functions later read the advances. It therefore has to run again
 * after a change of text, face, style or size.
 */
#include "textengine/ArtTextParam.h"

#include "foundation/Geometry.h"
#include "platform/Archive.h"
#include "platform/Codepage.h"
#include "platform/MulDiv.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace {

// All three components are equal, so the byte order of a colour value makes no difference.
constexpr COLORREF kRingGrey = 0x7A7A7A;

// Stops at the first zero byte or at the field's end, so a name filling the whole field is not
// read past it.
std::string FieldString(const uint8_t *at, size_t size)
{
    const auto *p = reinterpret_cast<const char *>(at);
    return std::string(p, strnlen(p, size));
}

} // namespace

// The installed face of that name: the first record of that name in the
// installed list, as the font choosers list them. The list is taken once
// (asking for it copies every family).
std::optional<LOGFONT> FindInstalledFace(const std::string &name)
{
    static const std::map<std::string, LOGFONT> faces = [] {
        std::map<std::string, LOGFONT> m;
        // emplace keeps an entry that is already there, which is what makes the first record of a
        // name win.
        for (const ENUMLOGFONT &f : fonts::installedFamilies())
            m.emplace(f.elfLogFont.faceName(), f.elfLogFont);
        return m;
    }();
    const auto it = faces.find(name);
    if (name.empty() || it == faces.end())
        return std::nullopt;
    return it->second;
}


// --- The block ------------------------------------------------------------------

int ARTTEXTPARAM::TextLength() const
{
    return std::min<int>(get<uint16_t>(art::TextLength), kArtTextMaxBytes);
}

int ARTTEXTPARAM::CharCount() const
{
    return std::min<int>(get<uint16_t>(art::CharCount), kArtTextMaxChars);
}

// The view points into the record itself, so it holds only as long as the block lives and its text
// is not set anew.
std::string_view ARTTEXTPARAM::TextBytes() const
{
    return {reinterpret_cast<const char *>(raw.data() + art::Text), size_t(TextLength())};
}

std::string ARTTEXTPARAM::Face(bool fullWidth) const
{
    return FieldString(raw.data() + (fullWidth ? art::FaceFull : art::FaceHalf), 32);
}

void ARTTEXTPARAM::SetFace(bool fullWidth, std::string_view cp932)
{
    fonts::copyTextField(reinterpret_cast<char *>(raw.data() + (fullWidth ? art::FaceFull : art::FaceHalf)), 32,
                         cp932);
}

GRADPARAM ARTTEXTPARAM::Gradient() const
{
    GRADPARAM g;
    ReadRaw(raw.data() + art::Grad, g);
    return g;
}

void ARTTEXTPARAM::SetGradient(const GRADPARAM &g)
{
    WriteRaw(raw.data() + art::Grad, g);
}

// The text must not be a view into this same block, because the area is cleared before the copy.
// Advances and measured size keep their old values until MeasureText runs.
void ARTTEXTPARAM::SetText(std::string_view cp932)
{
    size_t n = 0;
    while (n < cp932.size() && n < size_t(kArtTextMaxBytes)) {
        const size_t len = codepage::isLeadByte(uint8_t(cp932[n])) && n + 1 < cp932.size() ? 2 : 1;
        // After 63 single bytes a double-byte character would need 65, so the text ends at 63
        // rather than with half a character.
        if (n + len > size_t(kArtTextMaxBytes))
            break;
        n += len;
    }
    std::fill_n(raw.data() + art::Text, kArtTextMaxBytes, uint8_t(0));
    std::memcpy(raw.data() + art::Text, cp932.data(), n);
    set<uint16_t>(art::TextLength, uint16_t(n));
    set<uint16_t>(art::CharCount, uint16_t(CountMbcsChars(cp932.substr(0, n))));
}

// Fields not set here stay zero: no text, no outline, no 3D, and a black solid fill. The size is
// in tenths of a point, so 200 is 20 points, and the side colour is blue in COLORREF order.
ARTTEXTPARAM NewArtTextParam()
{
    ARTTEXTPARAM p;
    p.set<uint32_t>(art::SideColor, 0x00FF0000);
    p.set<double>(art::Depth, 50.0);
    // Face fields hold code page 932, so the UTF-8 literal is converted first; if that fails the
    // names stay empty and no font is found for them.
    const std::string gothic = codepage::fromUtf8("ＭＳ ゴシック").value_or("");
    p.SetFace(true, gothic);
    p.SetFace(false, gothic);
    p.set<uint16_t>(art::Size, 200);
    p.set<uint16_t>(art::FillKind, 1);
    p.raw[art::Direction] = 1;
    GRADPARAM g;
    p.SetGradient(g);
    return p;
}

int CountMbcsChars(std::string_view s)
{
    int n = 0;
    // A lead byte that ends the string has no partner and counts as one character, as in
    // ArtCharCode.
    for (size_t i = 0; i < s.size(); ++n)
        i += codepage::isLeadByte(uint8_t(s[i])) && i + 1 < s.size() ? 2 : 1;
    return n;
}

uint32_t ArtCharCode(std::string_view text, size_t pos, int &length)
{
    if (pos >= text.size()) {
        length = 0;
        return 0;
    }
    const uint8_t c = uint8_t(text[pos]);
    // Bytes 0x82 0xA0 give the code 0x82A0 with length 2. The second byte is not checked here;
    // IsFullWidthArtChar does that.
    if (codepage::isLeadByte(c) && pos + 1 < text.size()) {
        length = 2;
        return uint32_t(c) << 8 | uint8_t(text[pos + 1]);
    }
    length = 1;
    return c;
}

bool IsFullWidthArtChar(uint32_t code)
{
    if (code > 0xFF) {
        const uint8_t lead = uint8_t(code >> 8), trail = uint8_t(code);
        return codepage::isLeadByte(lead) && trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
    }
    // Half-width katakana are single bytes, yet they are drawn with the full-width face.
    return code >= 0xA1 && code <= 0xDF;
}

// --- Older forms ------------------------------------------------------------------

void ConvertArtTextParam660To668(const uint8_t *c, uint8_t *b)
{
    // The two forms differ only between the fill settings and the tail. Bytes 194 to 197 of the
    // old form are dropped, and 194 to 205 of the new one stay zero. The tail moves from 198 to
    // 206, ending exactly at 660 and 668.
    std::fill_n(b, kArtTextParamSizeB, uint8_t(0));
    std::memcpy(b, c, 194);
    std::memcpy(b + 206, c + 198, art::TailSize);
}

void ConvertArtTextParam668To812(const uint8_t *b, ARTTEXTPARAM &out)
{
    out = ARTTEXTPARAM{};
    uint8_t *o = out.raw.data();
    std::memcpy(o, b, 38); // geometry, shape, orientation, 3D block
    // This form has a single face and a single style byte, so both widths receive the same ones.
    std::memcpy(o + art::FaceFull, b + 38, 32);
    std::memcpy(o + art::FaceHalf, b + 38, 32);
    out.set<uint16_t>(art::StyleFull, b[72]);
    out.set<uint16_t>(art::StyleHalf, b[72]);
    std::memcpy(o + art::Size, b + 70, 2);
    std::memcpy(o + art::OutlineOn, b + 74, 4);
    std::memcpy(o + art::OutlineColor, b + 78, 4);
    // The 124 bytes are the 12 of kind, hatch and colours plus the 112 of the gradient, which lie
    // together in both forms.
    std::memcpy(o + art::FillKind, b + 82, 124);
    std::memcpy(o + art::Tail, b + 206, art::TailSize);
    // Must come last, since the ring section is derived from the outline fields and the size
    // copied above.
    InitArtTextOutlineRings(out);
}

void ConvertArtTextParam708To812(const uint8_t *a, ARTTEXTPARAM &out)
{
    out = ARTTEXTPARAM{};
    uint8_t *o = out.raw.data();
    // The first 122 bytes match the current layout. This form lacks the 104-byte ring section that
    // follows, which is the whole difference between 708 and 812, so the rest moves up by 104.
    std::memcpy(o, a, 122);
    std::memcpy(o + art::FillKind, a + 122, 124);
    std::memcpy(o + art::Tail, a + 246, art::TailSize);
    InitArtTextOutlineRings(out);
}

void InitArtTextOutlineRings(ARTTEXTPARAM &p)
{
    constexpr size_t r = art::Rings;
    std::fill_n(p.raw.data() + r, 104, uint8_t(0));
    p.set<uint32_t>(r + 8, kRingGrey); // single colour
    p.set<uint16_t>(r + 14, 1);        // ring count
    // Ten entries of 8 bytes start at r + 20, each with its colour in the second half; the last
    // one ends at r + 100, inside the section.
    for (size_t i = 0; i < 10; ++i)
        p.set<uint32_t>(r + 20 + 8 * i + 4, kRingGrey);
    if (p.get<uint16_t>(art::OutlineOn) == 1) {
        p.set<uint16_t>(r, 1);
        p.set<uint32_t>(r + 8, p.get<uint32_t>(art::OutlineColor));
        // Converts tenths of a point to 0.1 mm units, so that the outline width can be given in
        // thousandths of the font height. Size 720 gives 254, and a width of 127 then gives 500,
        // the upper limit. The smallest sizes come to 0 and are raised to 1 to keep the divisor
        // valid.
        int s = MulDiv(p.Size(), 254, 720);
        if (s == 0)
            s = 1;
        const int w = std::min(500, MulDiv(p.get<uint16_t>(art::OutlineWidth), 1000, s));
        p.set<uint16_t>(r + 4, uint16_t(w));
    }
}

size_t ArtTextParamStoredSize(uint32_t v)
{
    // Versions up to 1024 hold 660 bytes, 1025 to 1792 hold 668, 1793 to 2560 hold 708, and later
    // ones 812.
    if (v > 2560)
        return kArtTextParamSize;
    if (v >= 1793)
        return kArtTextParamSizeA;
    if (v >= 1025)
        return kArtTextParamSizeB;
    return kArtTextParamSizeC;
}

// The oldest form passes through the 668-byte one, so only one conversion knows the way on to 812.
// The counts are checked on the raw fields, because TextLength() and CharCount() clamp to 64 and
// would hide a bad value.
void LoadArtTextParam(Archive &ar, ARTTEXTPARAM &p)
{
    const size_t size = ArtTextParamStoredSize(ar.fileVersion());
    uint8_t buf[kArtTextParamSize] = {};
    ar.ReadExact(buf, size);
    ARTTEXTPARAM out;
    if (size == kArtTextParamSize) {
        std::memcpy(out.raw.data(), buf, size);
    } else if (size == kArtTextParamSizeA) {
        ConvertArtTextParam708To812(buf, out);
    } else {
        uint8_t b[kArtTextParamSizeB];
        if (size == kArtTextParamSizeC)
            ConvertArtTextParam660To668(buf, b);
        else
            std::memcpy(b, buf, sizeof b);
        ConvertArtTextParam668To812(b, out);
    }
    // The counts drive every walk over the text and the per-character
    // tables, which have room for 64 entries.
    if (out.get<uint16_t>(art::TextLength) > kArtTextMaxBytes || out.get<uint16_t>(art::CharCount) > kArtTextMaxChars)
        throw ArchiveException(ArchiveException::BadCount, "art text longer than 64 bytes");
    for (size_t at : {art::Depth, art::AngleX, art::AngleY})
        if (!std::isfinite(out.get<double>(at)))
            throw ArchiveException(ArchiveException::BadValue, "art text 3D setting not a number");
    // Assigned only after every check, so a refused block leaves the caller's settings as they
    // were.
    p = out;
}

// Writes the 812-byte form whatever the archive's version, so LoadArtTextParam reads it back only
// under a version above 2560.
void StoreArtTextParam(Archive &ar, const ARTTEXTPARAM &p)
{
    ar.Write(p.raw.data(), p.raw.size());
}

// --- CArtShared -------------------------------------------------------------------

bool CArtShared::CreateFillBrush(const ARTTEXTPARAM &p, Brush &brush)
{
    // The brush is assigned only on success; SelectPenAndBrush relies on this to keep its null
    // brush.
    switch (p.FillKind()) {
    case 1:
        brush = Brush::Solid(p.get<uint32_t>(art::FillColor));
        return true;
    case 2: {
        const uint16_t h = p.get<uint16_t>(art::Hatch);
        if (h > 5)
            return false;
        brush = Brush::Hatch(h, p.get<uint32_t>(art::HatchColor));
        return true;
    }
    default:
        return false;
    }
}

bool CArtShared::CreateArtFont(double scale, Font &font, bool fullWidth, double angle, const ARTTEXTPARAM &p)
{
    const std::optional<LOGFONT> entry = FindInstalledFace(p.Face(fullWidth));
    if (!entry)
        return false;
    LOGFONT lf;
    // A negative height asks for the em height rather than the cell height. Size 200 at scale 254
    // is 70.56, so the font is made at -71.
    lf.lfHeight = -RoundToInt(p.Size() * scale / 720.0);
    // Glyph outlines carry 16-bit coordinates, and nothing larger than the
    // workspace can be shown.
    if (lf.lfHeight < -kArtMaxFontHeight)
        return false;
    lf.lfWidth = 0;
    // Radians become tenths of a degree: a quarter turn gives 900.
    lf.lfEscapement = lf.lfOrientation = RoundToInt(angle * 180.0 / 3.14159265358979323846 * 10.0);
    const uint16_t style = p.Style(fullWidth);
    lf.lfWeight = style & 1 ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style & 2 ? 1 : 0;
    lf.lfUnderline = style & 4 ? 1 : 0;
    // Character set and pitch come from the installed record, so the request describes the face
    // that was found.
    lf.lfCharSet = entry->lfCharSet;
    lf.lfPitchAndFamily = entry->lfPitchAndFamily;
    lf.lfQuality = PROOF_QUALITY;
    std::memcpy(lf.lfFaceName, entry->lfFaceName, sizeof lf.lfFaceName);
    Font f = Font::create(lf);
    if (f.isNull())
        return false;
    font = std::move(f);
    return true;
}

// Advances are those stored by the last MeasureText and are not rescaled, so scale should be the
// one used there. Either array may be null; one that is given needs room for CharCount() entries.
int CArtShared::GetCharCells(const ARTTEXTPARAM &p, double scale, double *advance, double *height)
{
    const int n = p.CharCount();
    // This height is not rounded, so it can differ slightly from the font's: 70.56 against 71.
    const double h = FontHeight(p, scale);
    for (int i = 0; i < n; ++i) {
        if (advance)
            advance[i] = p.Advance(i);
        if (height)
            height[i] = h;
    }
    return n;
}

int CArtShared::GetCellWidths(const ARTTEXTPARAM &p, double scale, double *cells)
{
    double adv[kArtTextMaxChars], h[kArtTextMaxChars];
    const int n = GetCharCells(p, scale, adv, h);
    for (int i = 0; i < n; ++i)
        cells[i] = p.Horizontal() ? adv[i] : h[i];
    return n;
}

// Both faces must be available even if the text uses only one, and both are made before the first
// write, which keeps a failed block unchanged. Table entries beyond the last character keep their
// old values.
bool CArtShared::MeasureText(ARTTEXTPARAM &p, double scale)
{
    Font full, half;
    if (!CreateArtFont(scale, full, true, 0, p) || !CreateArtFont(scale, half, false, 0, p))
        return false;
    const TEXTMETRIC tmFull = full.GetTextMetrics(), tmHalf = half.GetTextMetrics();
    const std::string_view text = p.TextBytes();
    int maxAscent = 0, maxDescent = 0, width = 0, index = 0;
    for (size_t pos = 0; pos < text.size() && index < kArtTextMaxChars; ++index) {
        int len = 0;
        const uint32_t code = ArtCharCode(text, pos, len);
        pos += size_t(len);
        const bool fw = IsFullWidthArtChar(code);
        const Font &font = fw ? full : half;
        const TEXTMETRIC &tm = fw ? tmFull : tmHalf;
        p.set<int32_t>(art::Descents + 4 * size_t(index), tm.tmDescent);
        maxAscent = std::max(maxAscent, tm.tmAscent);
        maxDescent = std::max(maxDescent, tm.tmDescent);
        GLYPHMETRICS gm;
        // A character without metrics gets advance 0 but keeps its place in the tables.
        const int16_t adv = font.GetGlyphMetrics(code, gm) ? gm.gmCellIncX : 0;
        p.set<int16_t>(art::Advances + 2 * size_t(index), adv);
        width += adv;
    }
    p.set<int32_t>(art::MeasuredW, width);
    // The largest ascent and descent may come from different faces: 60 and 10 with 55 and 14 give
    // 74, higher than either face alone.
    p.set<int32_t>(art::MeasuredH, text.empty() ? 0 : maxAscent + maxDescent);
    return true;
}

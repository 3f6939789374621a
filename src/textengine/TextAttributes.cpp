// Character attributes by code, their application to ranges of text, and
// the fonts made from a style.

#include "textengine/TextEngine.h"

#include "platform/Codepage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Drops the fraction toward zero and saturates at the int range: 2.9 gives 2, -2.9 gives -2 and
// 1e12 gives 2147483647.
int truncInt(double v)
{
    // NaN has to go before the clamp, which would hand it through to an undefined conversion.
    // Infinities also end as 0 here, not at the limits.
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Reads whichever numeric alternative the value holds. A string or an empty value counts as 0, so
// a list entry of the wrong type sets its field to 0 and is not skipped.
double asDouble(const TextAttrValue &v)
{
    if (auto p = std::get_if<double>(&v))
        return *p;
    if (auto p = std::get_if<int>(&v))
        return *p;
    if (auto p = std::get_if<uint32_t>(&v))
        return *p;
    return 0;
}

// A negative int wraps modulo 2^32, so -1 becomes 0xFFFFFFFF; the callers that cast the result to
// int32_t get -1 back.
uint32_t asDword(const TextAttrValue &v)
{
    if (auto p = std::get_if<uint32_t>(&v))
        return *p;
    if (auto p = std::get_if<int>(&v))
        return uint32_t(*p);
    // The detour through a signed integer keeps negative doubles defined: -1.0 ends as 0xFFFFFFFF.
    // Doubles above the int range saturate, so 3000000000.0 gives 2147483647.
    if (auto p = std::get_if<double>(&v))
        return uint32_t(int64_t(truncInt(*p)));
    return 0;
}

// A value that is not a string yields an empty name, which setFace then handles like any other
// name.
std::string asFace(const TextAttrValue &v)
{
    if (auto p = std::get_if<std::string>(&v))
        return *p;
    return {};
}

// Compares after the caller's cast to T, so what counts is the value as stored: 65537 meant for a
// 16-bit field arrives as 1 and is no change when the field already holds 1.
template <class T> bool setField(TEXTSTYLE &s, size_t off, T v)
{
    if (s.get<T>(off) == v)
        return false;
    s.set<T>(off, v);
    return true;
}

// Writes the name into a copy and compares the names as read back, so a name that the setter
// stores in altered form is compared in that form. The style is replaced only when the two differ.
bool setFace(TEXTSTYLE &s, size_t off, const std::string &name)
{
    TEXTSTYLE probe = s;
    if (off == ts::FontNameJpn)
        probe.SetJpnFace(name);
    else
        probe.SetEngFace(name);
    std::string now = off == ts::FontNameJpn ? s.JpnFace() : s.EngFace();
    std::string want = off == ts::FontNameJpn ? probe.JpnFace() : probe.EngFace();
    if (now == want)
        return false;
    s = probe;
    return true;
}

// A bit of a WORD field set or cleared by a DWORD value. The change is
// reported whenever the value differs from the masked field, which callers
// have come to rely on for the italic and underline switches.
bool setBit(TEXTSTYLE &s, size_t off, uint16_t mask, uint32_t value, bool &fieldChanged)
{
    // With mask 2 and the bit already set, a value of 1 leaves the field alone and fieldChanged
    // false, yet the result is 1 != 2, so true. With mask 1 and a value of 0 or 1 both answers
    // agree.
    const uint16_t old = s.get<uint16_t>(off);
    const uint16_t now = value ? uint16_t(old | mask) : uint16_t(old & ~mask);
    s.set<uint16_t>(off, now);
    fieldChanged = now != old;
    return value != uint32_t(old & mask);
}

// A missing provider and an unknown face both answer false, which NormalizeLatinFace takes as a
// reason to let the Latin half follow the Japanese one. A face with charset 128 (Shift-JIS on
// Windows) does not count as Latin.
bool isInstalledLatin(const TextMetricsProvider *faces, const std::string &name)
{
    if (!faces)
        return false;
    auto info = faces->FindFace(name);
    return info && info->charSet != 128;
}

} // namespace

// Entries are applied in list order, so a later one wins over an earlier one with the same code.
// sizeChanged is only ever raised, never cleared: the caller sets it to false once and can collect
// it over many styles. Codes without a case, such as the derived 12 to 14, are ignored.
bool ApplyAttributesToStyle(const TextAttrList &list, TEXTSTYLE &s, bool &sizeChanged)
{
    bool changed = false;
    for (const TEXTATTR &a : list) {
        const int code = a.code;
        bool c = false;
        bool fieldChanged = false;
        // Set by the codes whose field affects character measurements. It counts only together
        // with c, so writing the same size again causes no new layout.
        bool remeasure = false;
        switch (code) {
        case 1:
            c = setFace(s, ts::FontNameJpn, asFace(a.value));
            remeasure = true;
            break;
        case 15:
            c = setFace(s, ts::FontNameEng, asFace(a.value));
            remeasure = true;
            break;
        case 2:
            c = setField<uint16_t>(s, ts::FontSize, uint16_t(asDword(a.value)));
            remeasure = true;
            break;
        case 3:
            c = setField<int32_t>(s, ts::FontShape, int32_t(asDword(a.value)));
            remeasure = true;
            break;
        case 4:
            // Fractions are rounded before the comparison, so a value that rounds to the stored
            // number is no change.
            c = setField<uint16_t>(s, ts::TyoutaiRitsu, uint16_t(RoundToInt(asDouble(a.value))));
            remeasure = true;
            break;
        case 5:
            c = setField<uint16_t>(s, ts::HeitaiRitsu, uint16_t(RoundToInt(asDouble(a.value))));
            remeasure = true;
            break;
        case 6:
            c = setField<uint16_t>(s, ts::FontWidth, uint16_t(RoundToInt(asDouble(a.value))));
            remeasure = true;
            break;
        case 18:
            c = setField<uint16_t>(s, ts::FontWidthEng, uint16_t(RoundToInt(asDouble(a.value))));
            remeasure = true;
            break;
        case 7:
            c = setBit(s, ts::DecoJpn, 1, asDword(a.value), fieldChanged);
            // Follows the bit itself and not c: a value of 5 on a bit already set makes c true (5
            // != 1), but the widths stay as they were and need no new measuring.
            if (fieldChanged)
                sizeChanged = true;
            break;
        case 8:
            c = setBit(s, ts::DecoJpn, 2, asDword(a.value), fieldChanged);
            break;
        case 9:
            c = setBit(s, ts::Deco, 4, asDword(a.value), fieldChanged);
            break;
        case 16:
            c = setBit(s, ts::DecoEng, 1, asDword(a.value), fieldChanged);
            if (fieldChanged)
                sizeChanged = true;
            break;
        case 17:
            c = setBit(s, ts::DecoEng, 2, asDword(a.value), fieldChanged);
            break;
        case 10:
            c = setField<int32_t>(s, ts::ItalicStyle, int32_t(asDword(a.value)));
            break;
        case 11:
            // Bounded before it is compared, so an angle outside the range that ends on the stored
            // limit reports no change.
            c = setField<double>(s, ts::ItalicAngle, BoundedItalicAngle(asDouble(a.value)));
            break;
        // Makes both faces equal and ignores the entry's value. The Japanese name wins unless it
        // is empty; then the Latin one is copied over. The whole fixed-size name field is copied,
        // so nothing of the old name stays behind.
        case 19: {
            const std::string jpn = s.JpnFace(), eng = s.EngFace();
            if (jpn != eng) {
                if (jpn.empty())
                    std::memcpy(s.data() + ts::FontNameJpn, s.data() + ts::FontNameEng, ts::kFaceBytes);
                else
                    std::memcpy(s.data() + ts::FontNameEng, s.data() + ts::FontNameJpn, ts::kFaceBytes);
                c = true;
            }
            remeasure = true;
            break;
        }
        case 21:
            c = setField<int32_t>(s, ts::DecoFill, int32_t(asDword(a.value)));
            break;
        case 22:
            c = setField<int32_t>(s, ts::Hatch, int32_t(asDword(a.value)));
            break;
        case 23:
            c = setField<uint32_t>(s, ts::FaceColor, asDword(a.value));
            break;
        case 24:
            c = setField<uint32_t>(s, ts::BackColor, asDword(a.value));
            break;
        case 25:
            c = setField<uint32_t>(s, ts::MoreColor, asDword(a.value));
            break;
        case 41:
            // Any nonzero value is stored as 1, so applying 5 to a field that holds 1 is no
            // change.
            c = setField<uint16_t>(s, ts::Shadow, asDword(a.value) ? 1 : 0);
            break;
        case 42:
            c = setField<int16_t>(s, ts::ShadHorzOffset, int16_t(RoundToInt(asDouble(a.value))));
            break;
        case 43:
            c = setField<int16_t>(s, ts::ShadVertOffset, int16_t(RoundToInt(asDouble(a.value))));
            break;
        case 44:
            c = setField<int32_t>(s, ts::ShadFill, int32_t(asDword(a.value)));
            break;
        case 45:
            c = setField<int32_t>(s, ts::ShadHatch, int32_t(asDword(a.value)));
            break;
        case 46:
            c = setField<uint32_t>(s, ts::ShadFColor, asDword(a.value));
            break;
        case 47:
            c = setField<uint32_t>(s, ts::ShadBColor, asDword(a.value));
            break;
        case 48:
            c = setField<uint32_t>(s, ts::ShadMColor, asDword(a.value));
            break;
        case 51:
            c = setField<int32_t>(s, ts::ShadVignette, int32_t(asDword(a.value)));
            break;
        case 52:
            c = setField<int32_t>(s, ts::ShadSyncro, asDword(a.value) ? 1 : 0);
            break;
        case 53:
            // A field that already equals the raw value is left alone, so a stored 5 stays 5 when
            // 5 is applied; otherwise a nonzero value is stored as 1.
            if (uint32_t(s.get<int32_t>(ts::ShadHutiWidth)) != asDword(a.value))
                c = setField<int32_t>(s, ts::ShadHutiWidth, asDword(a.value) ? 1 : 0);
            break;
        case 60:
            c = setField<uint16_t>(s, ts::Outline, uint16_t(asDword(a.value)));
            break;
        case 61:
            // Truncated, unlike the percentages and widths above, which are rounded: 2.7 is stored
            // as 2.
            c = setField<uint16_t>(s, ts::OtlSWidth, uint16_t(truncInt(asDouble(a.value))));
            break;
        case 62:
            c = setField<uint32_t>(s, ts::OtlSColor, asDword(a.value));
            break;
        case 63:
            c = setField<uint16_t>(s, ts::OtlMode, uint16_t(asDword(a.value)));
            break;
        case 64:
            c = setField<uint16_t>(s, ts::OtlLineNum, uint16_t(asDword(a.value)));
            break;
        case 65:
            c = setField<uint16_t>(s, ts::OtlJoinType, uint16_t(asDword(a.value)));
            break;
        case 86:
            c = setField<int32_t>(s, ts::OtlVignette, int32_t(asDword(a.value)));
            break;
        case 87:
            c = setField<uint16_t>(s, ts::OtlSyncro, uint16_t(asDword(a.value)));
            break;
        default:
            // Two runs of ten codes address the rings by index: 66 to 75 are the widths and 76 to
            // 85 the colours of rings 0 to 9, so 68 and 78 belong to the same ring 2.
            if (code >= 66 && code <= 75)
                c = setField<uint16_t>(s, ts::ringWidth(code - 66), uint16_t(truncInt(asDouble(a.value))));
            else if (code >= 76 && code <= 85)
                c = setField<uint32_t>(s, ts::ringColor(code - 76), asDword(a.value));
            break;
        }
        if (c && remeasure)
            sizeChanged = true;
        changed = changed || c;
    }
    return changed;
}

// Keeps the rule that a Latin face which is not an installed Latin font follows the Japanese half,
// in its name and in the two low decoration bits. A second call on the same style finds nothing to
// do and returns false. Without a provider no face counts as installed, so the Latin name is then
// replaced too.
bool NormalizeLatinFace(TEXTSTYLE &s, const TextMetricsProvider *faces, bool &sizeChanged)
{
    if (isInstalledLatin(faces, s.EngFace()))
        return false;
    // Only bits 1 and 2, the ones codes 7, 8, 16 and 17 switch, are compared and copied; the
    // higher bits of the Latin word stay. With Japanese bits 1 and Latin bits 2, the Latin word
    // ends with 1 in its low bits.
    const uint16_t jpnBits = s.DecoJpn() & 3, engBits = s.DecoEng() & 3;
    bool changed = false;
    if (s.JpnFace() != s.EngFace()) {
        std::memcpy(s.data() + ts::FontNameEng, s.data() + ts::FontNameJpn, ts::kFaceBytes);
        changed = true;
    }
    if (changed || jpnBits != engBits) {
        s.set<uint16_t>(ts::DecoEng, uint16_t((s.DecoEng() & ~3) | jpnBits));
        changed = changed || jpnBits != engBits;
    }
    if (changed)
        sizeChanged = true;
    return changed;
}

namespace {

// Whether the field of a code means anything for this style.
bool attributeValid(const TEXTSTYLE &s, int code)
{
    const int shape = s.Shape();
    // Mask 2 of this word decides whether codes 10 and 11 apply; code 9 uses mask 4 of the same
    // word.
    const bool slant = (s.get<uint16_t>(ts::Deco) & 2) != 0;
    const int fill = s.get<int32_t>(ts::DecoFill);
    const bool shadow = s.get<uint16_t>(ts::Shadow) != 0;
    const int shadFill = s.get<int32_t>(ts::ShadFill);
    const int outline = s.get<uint16_t>(ts::Outline);
    switch (code) {
    case 4:
        return shape == 1;
    case 5:
        return shape == 2;
    case 6:
    case 18:
        return shape == 3;
    case 10:
        return slant;
    case 11:
        return slant && s.get<int32_t>(ts::ItalicStyle) == 1;
    case 22:
    case 24:
        return fill == 2;
    case 23:
        return fill != 0;
    case 42:
    case 43:
    case 44:
    case 48:
    case 51:
    case 52:
    case 53:
        return shadow;
    case 45:
    case 47:
        return shadow && shadFill == 2;
    case 46:
        return shadow && shadFill != 0;
    case 61:
    case 62:
        return outline == 1;
    case 63:
    case 64:
    case 65:
        return outline == 2;
    default:
        // Ring codes count only below the number of rings in use: with OtlLineNum at 3, codes 66
        // to 68 and 76 to 78 are valid and 69 is not.
        if (code >= 66 && code <= 85)
            return outline == 2 && (code - (code >= 76 ? 76 : 66)) < s.get<uint16_t>(ts::OtlLineNum);
        // Unknown codes pass here too; GetStyleAttribute drops them later, because readAttribute
        // gives no value for them.
        return true;
    }
}

// The value of a code for a style; monostate for codes without one.
TextAttrValue readAttribute(const TEXTSTYLE &s, int code, const TextMetricsProvider *faces, bool &mixed)
{
    // Reduces a masked bit to 0 or 1 whatever the mask, so flags read with mask 2 or 4 compare
    // like those read with mask 1.
    auto bit = [&](size_t off, uint16_t mask) { return int((s.get<uint16_t>(off) & mask) != 0); };
    switch (code) {
    case 1:
        return s.JpnFace();
    case 15:
        return s.EngFace();
    case 2:
        return int(s.Size());
    case 3:
        return int(s.Shape());
    case 4:
        return double(s.Tyoutai());
    case 5:
        return double(s.Heitai());
    case 6:
        return double(s.WidthJpn());
    case 18:
        return double(s.WidthEng());
    case 7:
        return bit(ts::DecoJpn, 1);
    case 8:
        return bit(ts::DecoJpn, 2);
    case 9:
        return bit(ts::Deco, 4);
    case 16:
        return bit(ts::DecoEng, 1);
    case 17:
        return bit(ts::DecoEng, 2);
    case 10:
        return int(s.get<int32_t>(ts::ItalicStyle));
    case 11:
        return s.get<double>(ts::ItalicAngle);
    // Codes 12 to 14, 30, 31, 49 and 50 are worked out from other fields and can only be read;
    // ApplyAttributesToStyle has no case for them.
    case 12:
        return int(s.Shape() == 1);
    case 13:
        return int(s.Shape() == 2);
    case 14:
        return int((s.get<uint16_t>(ts::Deco) & 2) != 0 && s.get<int32_t>(ts::ItalicStyle) == 1);
    // Answers the Latin name while that face is not an installed Latin font. Otherwise the Latin
    // half stands on its own: mixed is raised and the name is empty, which GetStyleAttribute
    // reports as "not the same".
    case 19: {
        std::string eng = s.EngFace();
        if (!isInstalledLatin(faces, eng))
            return eng;
        mixed = true;
        return std::string();
    }
    case 21:
        return int(s.get<int32_t>(ts::DecoFill));
    case 22:
        return int(s.get<int32_t>(ts::Hatch));
    case 23:
        // Colours travel as int. The cast wraps values above the int range, and asDword wraps them
        // back, so a value read here can be applied again unchanged.
        return int(s.get<uint32_t>(ts::FaceColor));
    case 24:
        return int(s.get<uint32_t>(ts::BackColor));
    case 25:
        return int(s.get<uint32_t>(ts::MoreColor));
    case 30:
        return int(s.get<int32_t>(ts::DecoFill) != 0);
    case 31:
        return int(s.get<int32_t>(ts::DecoFill) == 2);
    case 41:
        return int(s.get<uint16_t>(ts::Shadow) != 0);
    case 42:
        return double(s.get<int16_t>(ts::ShadHorzOffset));
    case 43:
        return double(s.get<int16_t>(ts::ShadVertOffset));
    case 44:
        return int(s.get<int32_t>(ts::ShadFill));
    case 45:
        return int(s.get<int32_t>(ts::ShadHatch));
    case 46:
        return int(s.get<uint32_t>(ts::ShadFColor));
    case 47:
        return int(s.get<uint32_t>(ts::ShadBColor));
    case 48:
        return int(s.get<uint32_t>(ts::ShadMColor));
    case 49:
        return int(s.get<uint16_t>(ts::Shadow) != 0 && s.get<int32_t>(ts::ShadFill) != 0);
    case 50:
        return int(s.get<uint16_t>(ts::Shadow) != 0 && s.get<int32_t>(ts::ShadFill) == 2);
    case 51:
        return int(s.get<int32_t>(ts::ShadVignette));
    case 52:
        return int(s.get<int32_t>(ts::ShadSyncro));
    case 53:
        return int(s.get<int32_t>(ts::ShadHutiWidth));
    case 60:
        return int(s.get<uint16_t>(ts::Outline));
    case 61:
        return double(s.get<uint16_t>(ts::OtlSWidth));
    case 62:
        return int(s.get<uint32_t>(ts::OtlSColor));
    case 63:
        return int(s.get<uint16_t>(ts::OtlMode));
    case 64:
        return int(s.get<uint16_t>(ts::OtlLineNum));
    case 65:
        return int(s.get<uint16_t>(ts::OtlJoinType));
    case 86:
        return int(s.get<int32_t>(ts::OtlVignette));
    case 87:
        return int(s.get<uint16_t>(ts::OtlSyncro));
    default:
        if (code >= 66 && code <= 75)
            return double(s.get<uint16_t>(ts::ringWidth(code - 66)));
        if (code >= 76 && code <= 85)
            return int(s.get<uint32_t>(ts::ringColor(code - 76)));
        // The empty alternative marks a code without a value, as distinct from a value of 0.
        return {};
    }
}

} // namespace

// Reads the field without asking attributeValid, so a shadow offset, for instance, is answered
// even when the shadow is off.
TextAttrValue StyleAttributeValue(const TEXTSTYLE &style, int code)
{
    // Whether the Latin face follows is a question for the installed faces,
    // not a field of the style.
    if (code == 19)
        return {};
    bool mixed = false;
    return readAttribute(style, code, nullptr, mixed);
}

// One step of a walk over styles: returns 0 when this style breaks the common value and 1
// otherwise, also when the code does not apply. The caller starts with haveValue false and passes
// the same value and haveValue on each step; the first style that has a value fills them and later
// ones leave them alone.
int GetStyleAttribute(const TEXTSTYLE &style, int code, TextAttrValue &value, bool &haveValue,
                      const TEXTSTYLE *previous, const TextMetricsProvider *faces)
{
    if (!attributeValid(style, code))
        return 1;
    bool mixed = false;
    TextAttrValue v = readAttribute(style, code, faces, mixed);
    if (std::holds_alternative<std::monostate>(v))
        return 1;
    if (!haveValue) {
        value = v;
        haveValue = true;
    }
    // Comes after the value has been stored, so a mixed answer still leaves haveValue true with an
    // empty string.
    if (mixed)
        return 0;
    // The comparison is made only when the code applies to both styles, since a field that is not
    // in use may hold anything.
    if (previous && attributeValid(*previous, code)) {
        bool prevMixed = false;
        if (readAttribute(*previous, code, faces, prevMixed) != v)
            return 0;
    }
    return 1;
}

// ---- Fonts of a style ------------------------------------------------------------

std::optional<TextFontSpec> CTextEngine::StyleFontSpec(TextMetricsProvider *dc, const TEXTSTYLE &style, bool japanese,
                                                       double rotation) const
{
    // From here on dc is the device that will measure. With none, or with a face it does not know,
    // there is no spec, and CreateStyleFont returns null.
    dc = Measurer(dc);
    if (!dc)
        return std::nullopt;
    auto entry = dc->FindFace(japanese ? style.JpnFace() : style.EngFace());
    if (!entry)
        return std::nullopt;
    const bool vertical = IsVertical();
    const uint16_t bits = japanese ? style.DecoJpn() : style.DecoEng();
    int h = RoundToInt(StyleSizeInUnits(style));

    TextFontSpec spec;
    spec.weight = (bits & 1) ? 700 : 400;
    spec.italic = (bits & 2) != 0;
    spec.charSet = entry->charSet;
    spec.pitchAndFamily = entry->pitchAndFamily;
    spec.faceName = entry->faceName;
    // On Windows a leading '@' selects the face variant whose glyphs are turned for vertical
    // writing. Other faces keep their plain name and lie on their side along the line.
    if (vertical && entry->charSet == 128)
        spec.faceName.insert(spec.faceName.begin(), '@');
    // Angles are in tenths of a degree, so -900 makes the line run downward.
    const int base = vertical ? -900 : 0;

    // A width of 0 leaves the font its natural proportions; shape 0 keeps it that way.
    int w = 0;
    const int shape = style.Shape();
    if (shape != 0) {
        // A font width is an average character width, so scaling needs the natural one first. The
        // probe has width 0 and the plain face name, and is measured before any angle is set.
        TextFontSpec probe = spec;
        probe.height = -h;
        probe.width = 0;
        probe.faceName = entry->faceName;
        std::unique_ptr<TextMeasureFont> font = dc->CreateFont(probe);
        w = dc->GetTextMetrics(font.get()).aveCharWidth;
        // In vertical text the two measures trade places while the shape is applied, then trade
        // back. With height 100, average width 50 and Tyoutai 80, horizontal text gets height 100
        // and width 40, vertical text height 80 and width 50.
        if (vertical)
            std::swap(h, w);
        if (shape == 1) {
            // At least 1, because a width that rounds to 0 would ask for the natural width again.
            w = std::max(1, RoundToInt(w * double(style.Tyoutai()) / 100.0));
        } else if (shape == 2) {
            h = std::max(1, RoundToInt(h * double(style.Heitai()) / 100.0));
        } else if (shape == 3) {
            // Borrows a copy of the style with the width as its size, so the width goes through
            // the same unit conversion as the size. The measured average width is not used along
            // this axis.
            TEXTSTYLE width = style;
            width.SetSize(japanese ? style.WidthJpn() : style.WidthEng());
            w = std::max(1, RoundToInt(StyleSizeInUnits(width)));
        }
        if (vertical)
            std::swap(h, w);
    }
    // Radians to tenths of a degree: a quarter turn, pi / 2, gives 900.
    const int r = RoundToInt(rotation * 180.0 / std::numbers::pi * 10.0);
    // A negative height asks Windows for the character height without the internal leading, not
    // for the cell height.
    spec.height = -h;
    spec.width = w;
    // Only the line direction gets the vertical base; the glyphs turn by the rotation alone.
    // Unrotated vertical text therefore has escapement -900 and orientation 0.
    spec.escapement = base + r;
    spec.orientation = r;
    return spec;
}

std::unique_ptr<TextMeasureFont> CTextEngine::CreateStyleFont(TextMetricsProvider *dc, const TEXTSTYLE &style,
                                                              bool japanese, double rotation) const
{
    // Resolved here as well, because StyleFontSpec replaces only its own copy of the pointer and
    // the font is created through this one.
    dc = Measurer(dc);
    auto spec = StyleFontSpec(dc, style, japanese, rotation);
    if (!spec)
        return nullptr;
    return dc->CreateFont(*spec);
}

// ---- Attributes of a text ------------------------------------------------------------

bool CTextEngine::ApplyAttributesToRange(const TextAttrList &list, int firstByte, int endByte, bool &sizeChanged,
                                         int &resultCode)
{
    TEXTBUFF &b = *m_pBuff;
    bool changed = false;
    // Without text there is no character to carry the style, so the change goes to the insertion
    // style.
    if (b.nBytes == 0) {
        changed = ApplyAttributesToStyle(list, m_insertStyle, sizeChanged);
        changed = NormalizeLatinFace(m_insertStyle, Measurer(nullptr), sizeChanged) || changed;
        return changed;
    }
    const int end = std::min<int>(endByte, b.nBytes);
    for (int i = std::max(0, firstByte); i < end;) {
        const int len = b.CharLen(i, b.nBytes);
        // A copy on purpose: characters share table entries through their index, so a change in
        // place would reach text outside the range.
        TEXTSTYLE s = b.StyleOf(i);
        bool c = ApplyAttributesToStyle(list, s, sizeChanged);
        // The call stands left of the || so that it runs even when c is already true.
        c = NormalizeLatinFace(s, Measurer(nullptr), sizeChanged) || c;
        changed = changed || c;
        const int index = FindOrAddStyle(s);
        // No room for another style: the loop stops at this character. Those before it keep their
        // new style and nothing is rolled back, so the result can be true together with
        // TEXT_STYLES_FULL.
        if (index < 0) {
            resultCode = TEXT_STYLES_FULL;
            break;
        }
        b.styleIndex[size_t(i)] = uint8_t(index);
        // Both bytes of a two-byte character carry the same index.
        if (len == 2)
            b.styleIndex[size_t(i) + 1] = uint8_t(index);
        // The index is looked up afresh for each character, so none is carried across this call.
        CompactStyles();
        i += len;
    }
    return changed;
}

// Outside editing, or with a selection, the attributes go to the text and the layout follows; with
// a bare caret they go to the style of the next typed text. The result tells only whether text
// changed: in the caret case it is false even when the insertion style did.
bool CTextEngine::ApplyStyleAttribute(TextMetricsProvider *dc, const TextAttrList &list, int &resultCode, bool refit,
                                      bool wholeText, bool autoFit)
{
    resultCode = TEXT_OK;
    // Only the call that got 1 packs the buffer again at the end, so callers that have unpacked it
    // themselves can nest this one.
    const int unpacked = UnpackEditBuffer();
    if (!m_pBuff)
        return false;
    TEXTBUFF &b = *m_pBuff;
    bool changed = false;
    if (!m_bEditing || m_bSelection) {
        int first = 0, end = b.nBytes;
        if (m_bEditing && m_bSelection && !wholeText) {
            first = ByteOfLineCol(m_nAnchorLine, m_nAnchorCol);
            end = ByteOfLineCol(m_nActiveLine, m_nActiveCol);
            // A selection made backwards has its active end before its anchor.
            if (first > end)
                std::swap(first, end);
        }
        bool sizeChanged = false;
        changed = ApplyAttributesToRange(list, first, end, sizeChanged, resultCode);
        if (sizeChanged) {
            // Without a device the lines would keep the breaks of the old
            // sizes: the engine's or the application's device measures, and
            // with none at all the em fallback still re-breaks.
            dc = Measurer(dc);
            if (m_layout.AutoFit() != 0) {
                ApplyAutoFit(dc);
                GrowFrameToLongestLine();
            }
            RelayoutAfterStyleChange(dc, refit);
        }
        // These two modes refit the frame even when no size changed.
        const int mode = m_layout.AutoFit();
        if ((mode == 2 || mode == 3) && b.nLines > 0)
            FitFrameToLines(true);
    } else {
        bool sizeChanged = false;
        ApplyAttributesToStyle(list, m_insertStyle, sizeChanged);
        NormalizeLatinFace(m_insertStyle, Measurer(nullptr), sizeChanged);
        // The insertion style has just been edited, so it no longer stands for a known entry of
        // the style table.
        m_nCurStyle = -1;
        if (autoFit && m_layout.AutoFit() != 0) {
            // Kept apart from sizeChanged, so that a change of the insertion style alone does not
            // lay out the text again.
            bool wholeSize = false;
            ApplyAttributesToRange(list, 0, b.nBytes, wholeSize, resultCode);
            if (wholeSize)
                RelayoutAfterStyleChange(Measurer(dc), true);
        }
        changed = false;
    }
    if (unpacked == 1)
        PackEditBuffer();
    return changed;
}

// Measures and breaks the text again after a size change. Line and column lose their meaning when
// the breaks move, so the selection ends are held as byte offsets meanwhile.
void CTextEngine::RelayoutAfterStyleChange(TextMetricsProvider *dc, bool refit)
{
    TEXTBUFF &b = *m_pBuff;
    const bool withSelection = m_bEditing && m_bSelection;
    int anchorByte = 0, activeByte = 0, laterByte = 0;
    if (withSelection) {
        anchorByte = ByteOfLineCol(m_nAnchorLine, m_nAnchorCol);
        activeByte = ByteOfLineCol(m_nActiveLine, m_nActiveCol);
        if (activeByte > 0) {
            // The start of the character that ends at the active end (a
            // trail byte can look like a lead byte: walk from the start).
            int before = 0;
            // With a one-byte and then a two-byte character and activeByte 3, i takes 0 and 1, so
            // before ends at 1, the lead byte of the second character.
            for (int i = 0; i < activeByte; i += b.CharLen(i, b.nBytes))
                before = i;
            m_insertStyle = b.StyleOf(before);
            m_nCurStyle = b.styleIndex[size_t(before)];
        }
        laterByte = std::max(anchorByte, activeByte);
    }
    // Has to come before either branch, as both place the lines by the new character sizes.
    MeasureChars(dc);
    if (m_bEditing || !refit) {
        BreakLines(0);
        FitFrameToLines(false);
    } else {
        const CRectD old = GetTextFrame();
        LayoutCharsAndFitFrame();
        CRectD f = GetTextFrame();
        const bool widerThanBefore = f.right > old.right;
        // The frame may grow but its right and bottom edges never move inward.
        f.right = std::max(f.right, old.right);
        f.bottom = std::max(f.bottom, old.bottom);
        SetTextFrame(f);
        // A frame that grew wider keeps the breaks just laid out and needs only new positions.
        // Otherwise the old right edge applies again, and the lines are broken to that width.
        if (widerThanBefore)
            CalcLinePositions(0);
        else
            BreakLines(0);
        FitFrameToLines(true);
    }
    if (withSelection) {
        int line = 0, col = 0;
        LineColOfByte(laterByte, line, col);
        // The end farther into the text gets its new line and column; when it is the active end,
        // the caret moves with it.
        if (activeByte >= anchorByte) {
            m_nCaretLine = m_nActiveLine = uint16_t(line);
            m_nCaretCol = m_nActiveCol = uint16_t(col);
        } else {
            m_nAnchorLine = uint16_t(line);
            m_nAnchorCol = uint16_t(col);
        }
    }
}

// True only when some character in the range has a value and no step reported a difference. The
// value is that of the first character the code applies to, and it is filled in even when the
// answer is false. An empty range in a text that is not empty gives false.
bool CTextEngine::QueryAttributeOverRange(int firstByte, int endByte, int code, TextAttrValue &value)
{
    const TEXTBUFF &b = *m_pBuff;
    bool have = false;
    if (b.nBytes == 0) {
        GetStyleAttribute(m_insertStyle, code, value, have, nullptr, Measurer(nullptr));
        return have;
    }
    bool same = true;
    const TEXTSTYLE *prev = nullptr;
    const int end = std::min<int>(endByte, b.nBytes);
    for (int i = std::max(0, firstByte); i < end; i += b.CharLen(i, b.nBytes)) {
        const TEXTSTYLE &s = b.StyleOf(i);
        if (GetStyleAttribute(s, code, value, have, prev, Measurer(nullptr)) == 0)
            same = false;
        prev = &s;
    }
    return have && same;
}

bool CTextEngine::QueryStyleAttribute(int code, TextAttrValue &value)
{
    // A bare caret asks about the text to be typed next, so the insertion style answers and the
    // buffer need not be unpacked.
    if (m_bEditing && !m_bSelection) {
        bool have = false;
        GetStyleAttribute(m_insertStyle, code, value, have, nullptr, Measurer(nullptr));
        return have;
    }
    const int unpacked = UnpackEditBuffer();
    if (!m_pBuff)
        return false;
    int first = 0, end = m_pBuff->nBytes;
    if (m_bEditing) {
        first = ByteOfLineCol(m_nAnchorLine, m_nAnchorCol);
        end = ByteOfLineCol(m_nActiveLine, m_nActiveCol);
        if (first > end)
            std::swap(first, end);
    }
    bool r = QueryAttributeOverRange(first, end, code, value);
    if (unpacked == 1)
        PackEditBuffer();
    return r;
}

// Compares one group of attributes over the whole text, whatever is selected: kind 2 the size, 3
// the six flags, 4 the face colour. Other kinds only find sameFace, which turns true as soon as
// one visited style has equal faces. The flagSame entries are only ever cleared here, so they must
// be true on entry.
bool CTextEngine::GetCommonAttributes(TextCommonAttrs &out, int kind, bool &sameFace)
{
    // The position in this list is the index into the flags, in the same order as in
    // SetFontStyleFlags. Each code must read as an int, or the std::get<int> below throws.
    static const int kFlagCodes[6] = {7, 8, 9, 41, 16, 17};
    const int unpacked = UnpackEditBuffer();
    if (!m_pBuff)
        return false;
    const TEXTBUFF &b = *m_pBuff;
    sameFace = false;
    bool same = true;
    auto visit = [&](const TEXTSTYLE &s, bool firstChar) {
        if (s.JpnFace() == s.EngFace())
            sameFace = true;
        switch (kind) {
        case 2:
            if (firstChar)
                out.size = s.Size();
            else if (out.size != s.Size())
                same = false;
            break;
        case 3:
            for (int k = 0; k < 6; ++k) {
                bool mixed = false;
                int v = std::get<int>(readAttribute(s, kFlagCodes[k], Measurer(nullptr), mixed));
                if (firstChar)
                    out.flags[k] = v;
                else if (out.flags[k] != v)
                    out.flagSame[k] = false;
            }
            break;
        case 4:
            if (firstChar)
                out.faceColor = s.get<uint32_t>(ts::FaceColor);
            else if (out.faceColor != s.get<uint32_t>(ts::FaceColor))
                same = false;
            break;
        default:
            break;
        }
    };
    if (b.nBytes == 0) {
        visit(m_insertStyle, true);
    } else {
        bool firstChar = true;
        for (int i = 0; i < b.nBytes; i += b.CharLen(i, b.nBytes)) {
            // Line ends are passed over, so a style that only a line end carries does not make the
            // text count as mixed.
            if (b.text[size_t(i)] == '\n')
                continue;
            visit(b.StyleOf(i), firstChar);
            firstChar = false;
        }
        // A text of nothing but line ends has visited no style yet; the first table entry answers
        // for it.
        if (firstChar)
            visit(b.styles[0], true);
    }
    if (unpacked == 1)
        PackEditBuffer();
    if (kind == 3)
        return std::all_of(std::begin(out.flagSame), std::end(out.flagSame), [](bool v) { return v; });
    return same;
}

// Turns the marked flags into an attribute list and applies it in one pass, so the text is laid
// out once for all of them. True needs both a change and a full run; a full style table gives
// false even if some characters changed.
bool CTextEngine::SetFontStyleFlags(TextMetricsProvider *dc, const TextStyleFlags &flags, int &resultCode)
{
    static const int kFlagCodes[6] = {7, 8, 9, 41, 16, 17};
    resultCode = TEXT_OK;
    TextAttrList list;
    list.reserve(6);
    for (int k = 0; k < 6; ++k)
        if (flags.apply[k]) {
            TEXTATTR &a = list.emplace_back();
            a.code = kFlagCodes[k];
            a.value = uint32_t(flags.value[k]);
        }
    if (list.empty())
        return false;
    const int unpacked = UnpackEditBuffer();
    const bool changed = ApplyStyleAttribute(dc, list, resultCode, m_layout.AutoFit() == 0, false, false);
    const bool ok = changed && resultCode == TEXT_OK;
    // Entry 0 is code 7, which can change character widths, so the fit is repeated. This happens
    // only with a device from the caller; none is substituted here.
    if (ok && flags.apply[0] && m_layout.AutoFit() != 0 && dc) {
        ApplyAutoFit(dc);
        GrowFrameToLongestLine();
    }
    if (unpacked == 1)
        PackEditBuffer();
    return ok;
}

bool CTextEngine::SetFontAttribute(TextMetricsProvider *dc, const TextAttrValue &value, int kind, int &resultCode)
{
    resultCode = TEXT_OK;
    int code = 0;
    // Translates the caller's kinds into attribute codes: 4 becomes the face colour, 23, and 16
    // the joining of both faces, 19. Any other kind is refused before the buffer is touched.
    switch (kind) {
    case 1:
        code = 1;
        break;
    case 2:
        code = 2;
        break;
    case 4:
        code = 23;
        break;
    case 15:
        code = 15;
        break;
    case 16:
        code = 19;
        break;
    default:
        return false;
    }
    const int mode = m_layout.AutoFit();
    // In auto-fit mode 1 a size from outside is refused.
    if (kind == 2 && mode == 1)
        return false;
    // With mode 2, a size change gives refit false and whole true, so it reaches all the text even
    // when only part is selected. Joining the faces gives refit true only in mode 0.
    const bool refit = !((kind == 2 && mode == 2) || (kind == 16 && mode != 0));
    const bool whole = kind == 2 && mode == 2;
    const int unpacked = UnpackEditBuffer();
    const bool changed = ApplyStyleAttribute(dc, {{code, value}}, resultCode, refit, whole, false);
    const bool ok = changed && resultCode == TEXT_OK;
    // Repeats the fit after the new layout: for a new face in any auto-fit mode, for a new size in
    // mode 2.
    if (ok && dc && (((kind == 1 || kind == 15) && mode != 0) || (kind == 2 && mode == 2))) {
        ApplyAutoFit(dc);
        GrowFrameToLongestLine();
    }
    if (unpacked == 1)
        PackEditBuffer();
    return ok;
}

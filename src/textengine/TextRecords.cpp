/*
 * Moves text styles and layout lines between memory and their stored bytes, and supplies the
 * default records. A style is a block of bytes reached through field offsets, so an older record
 * is upgraded by copying byte ranges and then rewriting the fields that differ.
 * TextStyleStoredSize turns a file version into a record size, and TextStyleFromLegacy chooses its
 * conversion by that size. The two smallest sizes share one ending, which rebuilds the outline and
 * resets later shadow fields.
 */
#include "textengine/TextRecords.h"

#include "foundation/Geometry.h"
#include "platform/Codepage.h"

#include <algorithm>
#include <cmath>

namespace {

// "ＭＳ 明朝"
const char kDefaultFace[] = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";

} // namespace

std::string TEXTSTYLE::face(size_t off) const
{
    const char *p = reinterpret_cast<const char *>(bytes.data() + off);
    // The bounded length keeps the read inside the field even when a stored name fills it without
    // a terminator.
    return std::string(p, strnlen(p, ts::kFaceBytes));
}

void TEXTSTYLE::setFace(size_t off, const std::string &name)
{
    // Cut at a character boundary so that no lead byte loses its trail byte.
    size_t n = 0;
    while (n < name.size()) {
        size_t len = codepage::charLength(name, n);
        // One byte is held back for the terminator. A two-byte character that would need it is
        // dropped whole, and a zero byte inside the name ends it early.
        if (n + len > ts::kFaceBytes - 1 || name[n] == '\0')
            break;
        n += len;
    }
    std::memcpy(bytes.data() + off, name.data(), n);
    bytes[off + n] = 0;
}

// The record takes 48 bytes: four doubles, four 16-bit values, then a double at 40. Load must keep
// the same offsets and widths.
void TEXTLINE::Store(uint8_t *p) const
{
    using textrec::storeLE;
    storeLE(p + 0, offset);
    storeLE(p + 8, position);
    storeLE(p + 16, thickness);
    storeLE(p + 24, length);
    storeLE(p + 32, first);
    storeLE(p + 34, count);
    storeLE(p + 36, spacingMode);
    storeLE(p + 38, reserved);
    storeLE(p + 40, spacing);
}

void TEXTLINE::Load(const uint8_t *p)
{
    using textrec::loadLE;
    offset = loadLE<double>(p + 0);
    position = loadLE<double>(p + 8);
    thickness = loadLE<double>(p + 16);
    length = loadLE<double>(p + 24);
    first = loadLE<uint16_t>(p + 32);
    count = loadLE<uint16_t>(p + 34);
    spacingMode = loadLE<uint16_t>(p + 36);
    reserved = loadLE<uint16_t>(p + 38);
    spacing = loadLE<double>(p + 40);
}

namespace {

// Zeros are written too, because ConvertLegacyTextOutline runs this on styles already holding
// bytes copied from an older record.
void setDefaultOutline(TEXTSTYLE &s)
{
    s.set<uint16_t>(ts::Outline, 0);
    s.set<uint16_t>(ts::OtlSWidth, 0);
    s.set<uint32_t>(ts::OtlSColor, 0x7A7A7A);
    s.set<uint16_t>(ts::OtlMode, 0);
    s.set<uint16_t>(ts::OtlLineNum, 1);
    s.set<uint16_t>(ts::OtlJoinType, 0);
    s.set<uint16_t>(ts::OtlSyncro, 0);
    for (int i = 0; i < ts::kRingCount; ++i) {
        s.set<uint16_t>(ts::ringWidth(i), 0);
        s.set<uint32_t>(ts::ringColor(i), 0x7A7A7A);
    }
    s.set<int32_t>(ts::OtlVignette, 0);
}

} // namespace

TEXTSTYLE DefaultTextStyle()
{
    TEXTSTYLE s;
    s.SetJpnFace(kDefaultFace);
    s.SetEngFace(kDefaultFace);
    s.set<uint16_t>(ts::FontSize, 140);
    s.set<uint16_t>(ts::TyoutaiRitsu, 75);
    s.set<uint16_t>(ts::HeitaiRitsu, 75);
    s.set<uint16_t>(ts::FontWidth, 120);
    s.set<uint16_t>(ts::FontWidthEng, 60);
    s.set<double>(ts::ItalicAngle, 14.0);
    s.set<int32_t>(ts::DecoFill, 1);
    s.set<uint32_t>(ts::FaceColor, 0x000000);
    s.set<uint32_t>(ts::BackColor, 0xFFFFFF);
    setDefaultOutline(s);
    s.set<int16_t>(ts::ShadHorzOffset, 3);
    s.set<int16_t>(ts::ShadVertOffset, 3);
    s.set<int32_t>(ts::ShadFill, 1);
    s.set<uint32_t>(ts::ShadBColor, 0xFFFFFF);
    s.set<int32_t>(ts::ShadHutiWidth, 1);
    return s;
}

TEXTLAYOUT DefaultTextLayout()
{
    TEXTLAYOUT l;
    l.SetDirection(1);
    l.SetColumnSpacing(10);
    l.SetLineSpacing(10);
    return l;
}

TEXTGRAD DefaultTextGrad()
{
    TEXTGRAD g;
    g.set<int32_t>(44, 2);
    g.set<int32_t>(48, 0);
    g.set<int32_t>(52, 100);
    g.set<uint32_t>(80, 0x00FFFF);
    g.set<uint32_t>(84, 0x0080FF);
    return g;
}

void ConvertLegacyTextOutline(TEXTSTYLE &style, const TEXTSTYLE &old)
{
    // This reset comes before the old fields are read, so old must be a separate copy and not the
    // same object as style.
    setDefaultOutline(style);
    if (old.get<int32_t>(ts::OldOutlineFlag) == 0)
        return;
    // The new width is in thousandths of the character size. Size 140 gives 49 tenths of a
    // millimetre, so an old width of 5 becomes 102; the clamp stops at half the size.
    int size10mm = RoundToInt(double(old.Size()) * 254.0 / 720.0);
    // Sizes 0 and 1 round to zero, which would divide by zero below.
    if (size10mm == 0)
        size10mm = 1;
    int width = RoundToInt(double(old.get<uint16_t>(ts::OldOutlineWidth)) * 1000.0 / size10mm);
    style.set<uint16_t>(ts::Outline, 1);
    style.set<uint16_t>(ts::OtlSWidth, uint16_t(std::clamp(width, 0, 500)));
    style.set<uint32_t>(ts::OtlSColor, old.get<uint32_t>(ts::OldOutlineColor));
}

void ConvertLegacyTextShadow(TEXTSTYLE &style, const uint8_t *oldShadow)
{
    std::memcpy(style.data() + ts::Shadow, oldShadow, 28);
}

TEXTSTYLE TextStyleFromLegacy(const uint8_t *b, size_t size)
{
    TEXTSTYLE s;
    if (size == kTextStyle288) {
        std::memcpy(s.data(), b, 262);
        // Bytes 262 and 263 are skipped and keep what the new style was constructed with.
        std::memcpy(s.data() + 264, b + 264, 24);
        s.set<int32_t>(ts::ShadSyncro, 0);
        s.set<int32_t>(ts::ShadHutiWidth, 1);
        return s;
    }
    if (size == kTextStyle184) {
        std::memcpy(s.data(), b, 152);
        ConvertLegacyTextShadow(s, b + 152);
    } else if (size == kTextStyle136) {
        // The smallest record has a single face name, which serves both Japanese and Latin text.
        std::memcpy(s.data() + ts::FontNameJpn, b, 32);
        std::memcpy(s.data() + ts::FontNameEng, b, 32);
        s.set<int32_t>(ts::FontSizeUnit, textrec::loadLE<int32_t>(b + 32));
        s.set<uint16_t>(ts::FontSize, textrec::loadLE<uint16_t>(b + 36));
        s.set<int32_t>(ts::FontShape, textrec::loadLE<int32_t>(b + 40));
        s.set<uint16_t>(ts::TyoutaiRitsu, textrec::loadLE<uint16_t>(b + 44));
        s.set<uint16_t>(ts::HeitaiRitsu, textrec::loadLE<uint16_t>(b + 46));
        uint16_t width = textrec::loadLE<uint16_t>(b + 48);
        s.set<uint16_t>(ts::FontWidth, width);
        s.set<uint16_t>(ts::FontWidthEng, uint16_t(width / 2));
        // Bits 0 and 1 go to both scripts, bit 2 to the shared field: 7 gives 3, 3 and 4.
        uint16_t bits = textrec::loadLE<uint16_t>(b + 50);
        s.set<uint16_t>(ts::DecoJpn, uint16_t(bits & 3));
        s.set<uint16_t>(ts::DecoEng, uint16_t(bits & 3));
        s.set<uint16_t>(ts::Deco, uint16_t(bits & 4));
        s.set<int32_t>(ts::ItalicStyle, textrec::loadLE<int32_t>(b + 52));
        s.set<double>(ts::ItalicAngle, textrec::loadLE<double>(b + 56));
        std::memcpy(s.data() + ts::DecoFill, b + 64, 40);
        ConvertLegacyTextShadow(s, b + 104);
    } else {
        // Any other size is copied as it stands, cut to the current record size, with no
        // conversion.
        std::memcpy(s.data(), b, std::min(size, TEXTSTYLE::size()));
        return s;
    }
    TEXTSTYLE old = s;
    ConvertLegacyTextOutline(s, old);
    s.set<int32_t>(ts::ShadVignette, 0);
    s.set<int32_t>(ts::ShadSyncro, 0);
    s.set<int32_t>(ts::ShadHutiWidth, 1);
    return s;
}

size_t TextStyleStoredSize(uint32_t fileVersion)
{
    // Tested from newest to oldest, so each version takes the first limit it reaches: 0xA00 misses
    // 0xA01 and gets the 184-byte form.
    if (fileVersion >= 0xC00)
        return TEXTSTYLE::size();
    if (fileVersion >= 0xA01)
        return kTextStyle288;
    if (fileVersion >= 0x701)
        return kTextStyle184;
    return kTextStyle136;
}

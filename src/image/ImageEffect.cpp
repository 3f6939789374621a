/*
 * Keeps the fields of the adjustment record in a little-endian byte array and converts older
 * archive forms to the current layout. Setters store what they are given, while several getters
 * clamp or replace it, so an out-of-range value stays in the bytes but does not reach the
 * arithmetic. Loading picks the stored size by schema, then fills the record directly or moves
 * older fields to their present offsets. UpgradeImageEffect must follow LoadImageEffect with the
 * same schema, since it converts the blur and mosaic values that loading left.
 */
#include "image/ImageEffect.h"

#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Fields 112 to 168 as a new part has them; older forms are read over these.
void ResetEffectBlock(IMAGEEFFECT &e)
{
    // Zeros are written out as well, because loading runs this on a record that may already hold
    // other values. Reserved words 1 and 2 are left as they are.
    e.SetFadeMask({0, 0, 0, 50, 0, 0});
    e.SetSpecialEffect(EFFECT_NONE);
    e.SetEffectSize(3);
    e.SetEffectPercent(50);
    e.SetEffectColor(0x00FF00);
    e.SetMosaicEffectBlock(8);
    e.SetReserved(0, 0);
    e.SetReserved(3, 2);
}

} // namespace

IMAGEEFFECT::IMAGEEFFECT()
{
    // The byte array starts zeroed, so only defaults other than zero are set before the effect
    // block.
    SetKeyColor(0, 0xFFFFFF);
    for (int i = 1; i < kKeyColors; ++i)
        SetKeyColor(i, kUnusedKey);
    SetWindowWidth(100);
    SetWindowHeight(100);
    SetGamma(1.0);
    ResetEffectBlock(*this);
}

double IMAGEEFFECT::f64(size_t o) const
{
    uint64_t bits = 0;
    // Starting from the highest byte makes the result independent of the host's byte order.
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | m_bytes[o + i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void IMAGEEFFECT::putDouble(size_t o, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof v);
    for (int i = 0; i < 8; ++i)
        m_bytes[o + i] = uint8_t(bits >> (8 * i));
}

COLORREF IMAGEEFFECT::KeyColor(int index) const
{
    return u32(20 + 4 * size_t(std::clamp(index, 0, kKeyColors - 1)));
}

void IMAGEEFFECT::SetKeyColor(int index, COLORREF c)
{
    put32(20 + 4 * size_t(std::clamp(index, 0, kKeyColors - 1)), c);
}

int32_t IMAGEEFFECT::Tolerance() const
{
    return std::clamp(i32(36), 0, 100);
}
int32_t IMAGEEFFECT::WindowWidth() const
{
    return std::max(i32(44), 1);
}
int32_t IMAGEEFFECT::WindowHeight() const
{
    return std::max(i32(48), 1);
}

double IMAGEEFFECT::CropRotation() const
{
    double a = f64(64);
    if (!std::isfinite(a))
        return 0;
    // fmod keeps the sign of the stored angle: -450 becomes -90, and adding 360 gives 270.
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

int32_t IMAGEEFFECT::Brightness() const
{
    return std::clamp(i32(76), -100, 100);
}
int32_t IMAGEEFFECT::Contrast() const
{
    return std::clamp(i32(80), -100, 100);
}

double IMAGEEFFECT::Gamma() const
{
    double g = f64(88);
    // The finite test comes first because clamp would let a NaN through; an infinity also reads as
    // 1, not as the upper limit.
    return std::isfinite(g) ? std::clamp(g, 0.01, 5.0) : 1.0;
}

FADEMASKPARAM IMAGEEFFECT::FadeMask() const
{
    FADEMASKPARAM f;
    f.kind = i32(112);
    f.centred = i32(116);
    f.direction = i32(120);
    f.start = std::clamp(i32(124), 0, 100);
    f.transparent = std::clamp(i32(128), 0, 100);
    f.flags = u16(132);
    return f;
}

void IMAGEEFFECT::SetFadeMask(const FADEMASKPARAM &f)
{
    put32(112, f.kind);
    put32(116, f.centred);
    put32(120, f.direction);
    put32(124, f.start);
    put32(128, f.transparent);
    // Only the low 16 bits are kept, so 0x10001 is stored as 1; bytes 134 and 135 are not written.
    put16(132, uint16_t(f.flags));
}

int32_t IMAGEEFFECT::EffectPercent() const
{
    return std::clamp(i32(144), 0, 100);
}

int32_t IMAGEEFFECT::Reserved(int index) const
{
    return i32(156 + 4 * size_t(std::clamp(index, 0, 3)));
}
void IMAGEEFFECT::SetReserved(int index, int32_t v)
{
    put32(156 + 4 * size_t(std::clamp(index, 0, 3)), v);
}

int32_t IMAGEEFFECT::OutlineRefWidth() const
{
    return std::max(i32(176), 1);
}
int32_t IMAGEEFFECT::OutlineRefHeight() const
{
    return std::max(i32(180), 1);
}
int32_t IMAGEEFFECT::OutlinePointCount() const
{
    return std::clamp(i32(184), 0, kMaxOutlinePoints);
}

OutlinePoint IMAGEEFFECT::OutlinePointAt(int index) const
{
    // Clamped to the table's capacity, not to the point count, so entries past the count stay
    // reachable. Index 2,999 gives offset 12,184, whose four bytes end just before the trailing
    // word at 12,188.
    size_t o = kOffsetOutlinePoints + 4 * size_t(std::clamp(index, 0, kMaxOutlinePoints - 1));
    return {int16_t(u16(o)), int16_t(u16(o + 2))};
}

void IMAGEEFFECT::SetOutlinePointAt(int index, OutlinePoint p)
{
    size_t o = kOffsetOutlinePoints + 4 * size_t(std::clamp(index, 0, kMaxOutlinePoints - 1));
    put16(o, uint16_t(p.x));
    put16(o + 2, uint16_t(p.y));
}

void StoreImageEffect(Archive &ar, const IMAGEEFFECT &effect)
{
    ar.Write(effect.data(), IMAGEEFFECT::kSize);
}

size_t ImageEffectStoredSize(uint32_t schema)
{
    switch (schema) {
    case 0:
        return 56;
    case 1:
        return 80;
    case 2:
        return 88;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return 112;
    case 8:
    case 9:
        return 176;
    default:
        return IMAGEEFFECT::kSize;
    }
}

void LoadImageEffect(Archive &ar, IMAGEEFFECT &effect, uint32_t schema)
{
    const size_t n = ImageEffectStoredSize(schema);
    if (n == IMAGEEFFECT::kSize) {
        ar.ReadExact(effect.data(), n);
        return;
    }
    std::vector<uint8_t> src(n);
    // Reading into a buffer first means that a short archive raises its exception before an older
    // form has changed the record.
    ar.ReadExact(src.data(), n);
    ResetEffectBlock(effect);
    uint8_t *dst = effect.data();
    auto copy = [&](size_t to, size_t from, size_t len) { std::memcpy(dst + to, src.data() + from, len); };

    // Schemas 3, 5, 6 and 7 supply bytes 0 to 111, which end just before the fade mask, so the
    // effect block keeps the values reset above. Schemas 8 and 9 overwrite that block too.
    if (schema >= 3 && schema != 4) {
        // The record's own layout, cut short: bytes 172 to 175 of the longer
        // form are read and not used.
        copy(0, 0, std::min<size_t>(n, 172));
        return;
    }

    // The oldest layouts: shorter key lists and fields at other places.
    copy(0, 0, 16);
    effect.SetAutoTopLeftKey(0);
    effect.SetTolerance(0);
    effect.SetBlur(0);
    effect.SetMosaic(0);
    if (schema == 0) {
        copy(20, 16, 4);
        for (int i = 1; i < IMAGEEFFECT::kKeyColors; ++i)
            effect.SetKeyColor(i, IMAGEEFFECT::kUnusedKey);
        copy(40, 20, 2);
        copy(44, 24, 16); // window width, height, offsets
        copy(76, 40, 8);  // brightness, contrast
        copy(88, 48, 8);  // gamma
        effect.SetDieCutOption(0);
        effect.SetMonotone(0);
        effect.SetTint(0);
        return;
    }
    // Schema 2 holds four unused bytes after the keys; schema 4 has the
    // record's own places from the brightness on.
    const size_t shift = schema == 1 ? 0 : 4;
    copy(20, 16, 16); // four keys
    copy(40, 32 + shift, 2);
    copy(44, 36 + shift, 16);
    copy(60, 52 + shift, 4);
    if (schema == 4) {
        copy(76, 76, 8);
        copy(88, 88, 8);
        copy(96, 96, 8);
    } else {
        copy(76, 56 + shift, 8);
        // The shift counts twice from here on because padding precedes the double: in schema 2 the
        // contrast ends at 68 and gamma starts at 72, while in schema 1 it ends at 64 and gamma
        // follows directly.
        copy(88, 64 + 2 * shift, 8);
        copy(96, 72 + 2 * shift, 8);
    }
}

void UpgradeImageEffect(IMAGEEFFECT &effect, uint32_t schema)
{
    if (schema > 7)
        return;
    const int32_t blur = effect.Blur();
    // LoadImageEffect zeroes blur and mosaic for schemas 0, 1, 2 and 4, so after a load only
    // schemas 3, 5, 6 and 7 can have something to convert.
    if (blur > 0) {
        effect.SetSpecialEffect(EFFECT_BLUR);
        effect.SetEffectSize(blur < 50 ? 1 : blur < 75 ? 2 : 3);
        effect.SetBlur(0);
    }
    const int32_t mosaic = effect.Mosaic();
    if (mosaic > 0) {
        effect.SetSpecialEffect(EFFECT_MOSAIC);
        effect.SetMosaicEffectBlock(mosaic);
        // Clearing the old field, as for blur above, makes a second call change nothing.
        effect.SetMosaic(0);
    }
}

#pragma once
// The image adjustment record: how a picture is adjusted before and while it
// is drawn (border, key colours made transparent, die-cut shape with its crop
// window, tone, monotone, blur, mosaic, fade mask, one special effect and a
// user-drawn cut outline). Image parts, the page background and merge frames
// each hold one.
//
// The record is kept as its 12,192 bytes, so reserved fields, padding and
// unused outline entries survive loading and storing untouched. Getters of
// values that feed arithmetic (percentages, window sizes, outline point
// count, doubles) give the value clamped to what the drawing code can use,
// whatever a file held; the bytes themselves stay as stored.

#include "image/DibMask.h"
#include "platform/Types.h"

#include <array>
#include <cstddef>
#include <cstdint>

class Archive;

// The special effects by number (0 none; other numbers apply none either).
enum ImageSpecialEffect : int32_t {
    EFFECT_NONE = 0,
    EFFECT_PASTEL = 1,
    EFFECT_OIL_PAINT = 2,
    EFFECT_WATERCOLOR = 3,
    EFFECT_BLUR = 4,
    EFFECT_BLEED = 5,
    EFFECT_COLOR = 6,
    EFFECT_LENS = 7,
    EFFECT_ZOOM = 8,
    EFFECT_EMBOSS = 9,
    EFFECT_MOSAIC = 10,
    EFFECT_NEGATIVE = 11,
    EFFECT_POSTERIZE = 12,
    EFFECT_FROSTED_GLASS = 13,
    EFFECT_SHARPEN = 14,
    EFFECT_OUTLINE = 15,
    EFFECT_SOLARIZE = 16,
};
constexpr int kSpecialEffectCount = 16;

// Monotone kinds.
enum ImageMonotone : int32_t {
    MONOTONE_NONE = 0,
    MONOTONE_BLACK_WHITE = 1,
    MONOTONE_SEPIA = 2,
    MONOTONE_USER = 3,
};
// The tint the sepia choice sets.
constexpr COLORREF kSepiaTint = RGB(128, 128, 64);

// The die-cut shape that stands for the user's own outline.
constexpr uint16_t kDieCutUserOutline = 255;

// A point of the user outline, relative to the outline's top-left corner.
struct OutlinePoint {
    int16_t x = 0;
    int16_t y = 0;
};

class IMAGEEFFECT
{
public:
    static constexpr size_t kSize = 12192;
    static constexpr int kKeyColors = 4;
    static constexpr int kMaxOutlinePoints = 3000;
    static constexpr COLORREF kUnusedKey = 0xFFFFFFFFu;

    // A record with the defaults of a new image part.
    IMAGEEFFECT();

    const uint8_t *data() const { return m_bytes.data(); }
    uint8_t *data() { return m_bytes.data(); }
    bool operator==(const IMAGEEFFECT &o) const { return m_bytes == o.m_bytes; }

    // Border round the picture (or its die-cut shape).
    int32_t BorderOn() const { return i32(0); }
    void SetBorderOn(int32_t v) { put32(0, v); }
    COLORREF BorderColor() const { return u32(4); }
    void SetBorderColor(COLORREF c) { put32(4, c); }
    int32_t BorderWidth() const { return i32(8); }
    void SetBorderWidth(int32_t v) { put32(8, v); }

    // Key colours made transparent.
    int32_t TransparencyOn() const { return i32(12); }
    void SetTransparencyOn(int32_t v) { put32(12, v); }
    int32_t AutoTopLeftKey() const { return i32(16); }
    void SetAutoTopLeftKey(int32_t v) { put32(16, v); }
    // index 0..3 (clamped); kUnusedKey marks a key not in use.
    COLORREF KeyColor(int index) const;
    void SetKeyColor(int index, COLORREF c);
    // Per colour channel, 0..100.
    int32_t Tolerance() const;
    void SetTolerance(int32_t v) { put32(36, v); }

    // Die-cut shape and the window of the picture shown inside it.
    uint16_t DieCutShape() const { return u16(40); }
    void SetDieCutShape(uint16_t v) { put16(40, v); }
    // Percent of the picture's width (height) shown; at least 1.
    int32_t WindowWidth() const;
    void SetWindowWidth(int32_t v) { put32(44, v); }
    int32_t WindowHeight() const;
    void SetWindowHeight(int32_t v) { put32(48, v); }
    // Shift of the picture in percent of its width (height).
    int32_t WindowOffsetX() const { return i32(52); }
    void SetWindowOffsetX(int32_t v) { put32(52, v); }
    int32_t WindowOffsetY() const { return i32(56); }
    void SetWindowOffsetY(int32_t v) { put32(56, v); }
    int32_t DieCutOption() const { return i32(60); }
    void SetDieCutOption(int32_t v) { put32(60, v); }
    // Degrees in [0, 360); a value that is not finite reads as 0.
    double CropRotation() const;
    void SetCropRotation(double v) { putDouble(64, v); }
    int32_t ReservedAdjustment() const { return i32(72); }
    void SetReservedAdjustment(int32_t v) { put32(72, v); }

    // Tone: brightness and contrast -100..100, gamma 0.01..5 (1 neutral; a
    // value that is not finite reads as 1).
    int32_t Brightness() const;
    void SetBrightness(int32_t v) { put32(76, v); }
    int32_t Contrast() const;
    void SetContrast(int32_t v) { put32(80, v); }
    double Gamma() const;
    void SetGamma(double v) { putDouble(88, v); }
    int32_t Monotone() const { return i32(96); }
    void SetMonotone(int32_t v) { put32(96, v); }
    COLORREF Tint() const { return u32(100); }
    void SetTint(COLORREF c) { put32(100, c); }
    // Blur level (0 off) and mosaic block (0 off), as stored.
    int32_t Blur() const { return i32(104); }
    void SetBlur(int32_t v) { put32(104, v); }
    int32_t Mosaic() const { return i32(108); }
    void SetMosaic(int32_t v) { put32(108, v); }

    // Fade mask (kind 0: none); start and transparent read clamped to
    // 0..100. The flags are held in 16 bits.
    FADEMASKPARAM FadeMask() const;
    void SetFadeMask(const FADEMASKPARAM &f);

    // The special effect and its parameters.
    int32_t SpecialEffect() const { return i32(136); }
    void SetSpecialEffect(int32_t v) { put32(136, v); }
    int32_t EffectSize() const { return i32(140); }
    void SetEffectSize(int32_t v) { put32(140, v); }
    // 0..100.
    int32_t EffectPercent() const;
    void SetEffectPercent(int32_t v) { put32(144, v); }
    COLORREF EffectColor() const { return u32(148); }
    void SetEffectColor(COLORREF c) { put32(148, c); }
    int32_t MosaicEffectBlock() const { return i32(152); }
    void SetMosaicEffectBlock(int32_t v) { put32(152, v); }
    // Reserved words at 156, 160, 164 and 168 (index 0..3), carried unread.
    int32_t Reserved(int index) const;
    void SetReserved(int index, int32_t v);

    // The user outline. The reference size reads as at least 1 (it divides
    // when the outline is scaled); the point count reads as 0..3,000.
    uint16_t OutlineHeader() const { return u16(172); }
    void SetOutlineHeader(uint16_t v) { put16(172, v); }
    int32_t OutlineRefWidth() const;
    void SetOutlineRefWidth(int32_t v) { put32(176, v); }
    int32_t OutlineRefHeight() const;
    void SetOutlineRefHeight(int32_t v) { put32(180, v); }
    int32_t OutlinePointCount() const;
    void SetOutlinePointCount(int32_t v) { put32(184, v); }
    // index 0..2,999 (clamped).
    OutlinePoint OutlinePointAt(int index) const;
    void SetOutlinePointAt(int index, OutlinePoint p);
    int32_t TrailingReserved() const { return i32(12188); }
    void SetTrailingReserved(int32_t v) { put32(12188, v); }

    static constexpr size_t kOffsetOutlinePoints = 188;

private:
    int32_t i32(size_t o) const { return int32_t(u32(o)); }
    uint32_t u32(size_t o) const
    {
        return uint32_t(m_bytes[o]) | uint32_t(m_bytes[o + 1]) << 8 | uint32_t(m_bytes[o + 2]) << 16 |
               uint32_t(m_bytes[o + 3]) << 24;
    }
    uint16_t u16(size_t o) const { return uint16_t(m_bytes[o] | m_bytes[o + 1] << 8); }
    double f64(size_t o) const;
    void put32(size_t o, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[o + i] = uint8_t(v >> (8 * i));
    }
    void put32(size_t o, int32_t v) { put32(o, uint32_t(v)); }
    void put16(size_t o, uint16_t v)
    {
        m_bytes[o] = uint8_t(v);
        m_bytes[o + 1] = uint8_t(v >> 8);
    }
    void putDouble(size_t o, double v);

    std::array<uint8_t, kSize> m_bytes{};
};
static_assert(sizeof(IMAGEEFFECT) == IMAGEEFFECT::kSize);

// The current archive form: the record's bytes as they stand.
void StoreImageEffect(Archive &ar, const IMAGEEFFECT &effect);
// Reads the form that goes with the image part's archive schema into a record
// that holds the defaults (fields not in an older form keep their values).
// A short archive raises ArchiveException.
void LoadImageEffect(Archive &ar, IMAGEEFFECT &effect, uint32_t schema);
// How many bytes the form of that schema holds.
size_t ImageEffectStoredSize(uint32_t schema);
// After the picture of an older record (schema 0 to 7) has been read: a blur
// becomes special effect 4 and a mosaic special effect 10 (the mosaic wins
// when both were set). Records of schema 8 and above are left alone.
void UpgradeImageEffect(IMAGEEFFECT &effect, uint32_t schema);

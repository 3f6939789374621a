#pragma once
// The background of one label page: a colour, a hatch, a gradient or a
// picture filling the label's rectangle, optionally tiled, with an optional
// frame ring along the label's edge. Pages own at most one; the document
// and the view draw it through DrawBackground.

#include "image/ImageEffect.h"
#include "parts/LbImageItem.h"
#include "parts/LbRectParts.h"
#include "parts/ReducedPicture.h"
#include "parts/TileScreenCopy.h"

#include <array>
#include <cstring>

class Region;

// A record stored raw: its bytes, with little-endian accessors.
template <size_t N>
class RawRecord
{
public:
    static constexpr size_t kSize = N;
    uint8_t *data() { return m_bytes.data(); }
    const uint8_t *data() const { return m_bytes.data(); }
    bool operator==(const RawRecord &o) const { return m_bytes == o.m_bytes; }

    uint16_t u16(size_t o) const { return uint16_t(m_bytes[o] | m_bytes[o + 1] << 8); }
    int32_t i32(size_t o) const
    {
        return int32_t(uint32_t(m_bytes[o]) | uint32_t(m_bytes[o + 1]) << 8 | uint32_t(m_bytes[o + 2]) << 16 |
                       uint32_t(m_bytes[o + 3]) << 24);
    }
    double f64(size_t o) const
    {
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = v << 8 | m_bytes[o + size_t(i)];
        double d;
        std::memcpy(&d, &v, 8);
        return d;
    }
    void put16(size_t o, uint16_t v)
    {
        m_bytes[o] = uint8_t(v);
        m_bytes[o + 1] = uint8_t(v >> 8);
    }
    void put32(size_t o, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[o + size_t(i)] = uint8_t(v >> (8 * i));
    }
    void putF64(size_t o, double d)
    {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        for (int i = 0; i < 8; ++i)
            m_bytes[o + size_t(i)] = uint8_t(v >> (8 * i));
    }

protected:
    std::array<uint8_t, N> m_bytes{};
};

// Fill kinds of both records.
enum BgKind : uint16_t { BG_COLOR = 0, BG_HATCH = 1, BG_GRADIENT = 2, BG_IMAGE = 3 };

// The gradient block both records share, at a different start.
template <size_t N, size_t G>
class BgGradientRecord : public RawRecord<N>
{
public:
    int32_t GradShape() const { return this->i32(G); }
    void SetGradShape(int32_t v) { this->put32(G, uint32_t(v)); }
    double GradAngle() const { return this->f64(24); }
    void SetGradAngle(double v) { this->putF64(24, v); }
    double GradOffsetX() const { return this->f64(32); }
    double GradOffsetY() const { return this->f64(40); }
    void SetGradOffset(double x, double y)
    {
        this->putF64(32, x);
        this->putF64(40, y);
    }
    uint16_t ColorCount() const { return this->u16(48); }
    void SetColorCount(uint16_t v) { this->put16(48, v); }
    uint16_t StopPosition(int i) const { return this->u16(50 + 2 * size_t(i & 7)); }
    void SetStopPosition(int i, uint16_t v) { this->put16(50 + 2 * size_t(i & 7), v); }
    COLORREF StopColor(int i) const { return COLORREF(this->i32(68 + 4 * size_t(i & 7))); }
    void SetStopColor(int i, COLORREF c) { this->put32(68 + 4 * size_t(i & 7), c); }
    // The five 16-bit words of the gradient (flags, two pattern values, two
    // reserved), index 0..4.
    uint16_t GradWord(int i) const { return this->u16(100 + 2 * size_t(std::min(i, 4))); }
    void SetGradWord(int i, uint16_t v) { this->put16(100 + 2 * size_t(std::min(i, 4)), v); }
    uint16_t Reserved() const { return this->u16(110); }
};

// What fills the rectangle (128 bytes).
class BGFILLPARAM : public BgGradientRecord<128, 16>
{
public:
    BGFILLPARAM();
    uint16_t Kind() const { return u16(0); }
    void SetKind(uint16_t v) { put16(0, v); }
    // 0..5; 6 and more read as 0.
    int32_t Hatch() const;
    void SetHatch(int32_t v) { put32(4, uint32_t(v)); }
    COLORREF Color() const { return COLORREF(i32(8)); }
    void SetColor(COLORREF c) { put32(8, c); }
    COLORREF Color2() const { return COLORREF(i32(12)); }
    void SetColor2(COLORREF c) { put32(12, c); }
    int32_t Tiling() const { return i32(112); }
    void SetTiling(int32_t v) { put32(112, uint32_t(v)); }
    int32_t TileSize() const { return i32(116); }
    void SetTileSize(int32_t v) { put32(116, uint32_t(v)); }
    int32_t AlternateRows() const { return i32(120); }
    void SetAlternateRows(int32_t v) { put32(120, uint32_t(v)); }
};

// The frame ring (112 bytes).
class BGFRAMEPARAM : public BgGradientRecord<112, 20>
{
public:
    BGFRAMEPARAM();
    int32_t Width() const { return i32(0); }
    void SetWidth(int32_t v) { put32(0, uint32_t(v)); }
    uint16_t Kind() const { return u16(4); }
    void SetKind(uint16_t v) { put16(4, v); }
    int32_t Hatch() const;
    void SetHatch(int32_t v) { put32(8, uint32_t(v)); }
    COLORREF Color() const { return COLORREF(i32(12)); }
    void SetColor(COLORREF c) { put32(12, c); }
    COLORREF Color2() const { return COLORREF(i32(16)); }
    void SetColor2(COLORREF c) { put32(16, c); }
};

// Fit modes of a background picture.
enum BgFitMode : int32_t { FIT_HEIGHT = 0, FIT_WIDTH = 1, FIT_COVER = 2, FIT_STRETCH = 3, FIT_WINDOW = 4 };

class CLbBackGround : public CLbRectParts
{
    VESK_DECLARE_SERIAL(CLbBackGround)
public:
    CLbBackGround();
    CLbBackGround(const CLbBackGround &other);
    ~CLbBackGround() override;

    void Serialize(Archive &ar) override;
    CLbParts *Clone(int share = 0) override;
    bool UseRenderCache(Dc *dc, DRAWOPTIONS *options) override;
    CStockParamParts *CreateStockParam() override;

    void SetDefaults();
    void ReleaseImages(bool withFrameImage);
    // Loads the picture of an image background; a file that cannot be read
    // leaves the background as it was.
    bool LoadImageFile(const QString &path);
    // Takes the item as the picture (its count becomes 1); other settings
    // stay.
    bool SetImageItem(CLbImageItem *item);
    // Shares an item as the frame's picture (its count grows).
    void SetFrameImageItem(CLbImageItem *item);
    void SetRect(const CRectD &r);
    CDIB *GetImage() const { return m_pImage ? m_pImage->m_pDib : nullptr; }
    void RefreshEffectImage();

    // Drawing (BackGroundDrawing.cpp). target (logical units) replaces the
    // own rectangle (previews); shape is the label outline (1 and 3 ellipse,
    // 4 rectangle cut by the circle of its longer side, 5 rounded rectangle,
    // else rectangle); margin enlarges the own rectangle or, with a target,
    // is the ring width of the hole clip.
    void DrawBackground(Dc *dc, DRAWOPTIONS *options, const IntRect *target = nullptr, int shape = 0,
                        int margin = 0, bool holeClip = false);
    void DrawDirect(Dc *dc, DRAWOPTIONS *options, const IntRect *target, int shape, int margin, bool holeClip);
    void DrawThroughScreen(Dc *dc, DRAWOPTIONS *options, const IntRect *target, int shape, int margin,
                           bool holeClip);
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    CRectD GetCacheExtent() override;
    bool RenderCacheBand(RasterDc &band, const IntRect &extent, int transparency, DRAWOPTIONS *options,
                         CScreen &out) override;
    void SoftenCacheMask(CScreen &screen, int s) override;
    bool SoftenLeavesNothing(const IntSize &size, int s) override;
    // The arguments of the drawing under way (for the render-cache key).
    void GetDrawArguments(IntRect &target, int &shape, int &margin, bool &holeClip) const;

    BGFILLPARAM m_fill;
    IMAGEEFFECT m_effect;
    BGFRAMEPARAM m_frame;
    int32_t m_bFrameOn = 0;
    int32_t m_nCdEdgeMode = 2; // 0 inner circle, 1 outer circle, 2 both
    int32_t m_nFitMode = FIT_COVER;

    CLbImageItem *GetImageItem() const { return m_pImage; }
    CLbImageItem *GetFrameImageItem() const { return m_pFrameImage; }
    CDIB *GetEffectImage() const { return m_pEffectImage; }
    const IMAGEEFFECT &GetAppliedEffect() const { return m_appliedEffect; }

private:
    CLbImageItem *m_pImage = nullptr;
    CLbImageItem *m_pFrameImage = nullptr;
    IMAGEEFFECT m_appliedEffect;
    // Fills the work rectangle with the picture (or, forMask, the picture's
    // mask as a grey picture) by the fit mode or through the window.
    void DrawImageFill(Dc *dc, DRAWOPTIONS *options, const CRectD &r, int tiles, bool forMask);
    // The rectangle drawn into: the target, or the own rectangle grown by
    // the margin.
    CRectD WorkRect() const;

    struct DrawArguments {
        bool active = false;
        IntRect target;
        bool hasTarget = false;
        int shape = 0, margin = 0;
        bool holeClip = false;
    } m_args;
    // The live record the effect image was built from.
    IMAGEEFFECT m_builtFrom;
    CDIB *m_pEffectImage = nullptr;
    // The picture as the screen draws it.
    ReducedPicture m_screenPicture;
    // One tile of the picture through its window, as the screen draws it.
    TileScreenCopy m_tileCopy;
};

// The outline code of DrawBackground for a label shape of the paper lists:
// the ellipse (1), the disc (3) and the rectangle cut by a circle (4) share
// their codes; every other label is drawn as its rectangle.
inline int BackgroundOutlineOfLabel(int labelShape)
{
    return labelShape == 1 || labelShape == 3 || labelShape == 4 ? labelShape : 0;
}
// The label outline as a device region (regions are in device units).
Region LabelShapeRegion(const IntRect &deviceRect, int shape);
// The frame ring: outer shape XOR the shape shrunk by width (logical units
// when printing, device pixels, at least 1, on the screen). False when no
// region could be made.
bool BuildFrameRingRegion(Dc *dc, Region *out, int width, int shape, IntRect rect);
// The label shape with a centred circular hole (the square of rect shrunk
// by margin); the shape alone with margin 0.
bool BuildHoledLabelRegion(Dc *dc, Region *out, int margin, int shape, IntRect rect);
// The records as a fill of the drawing context.
FILLPARAM BgFillToFillParam(const CLbBackGround &bg, int gradientBitmapSize);
FILLPARAM BgFrameToFillParam(const CLbBackGround &bg, int gradientBitmapSize);

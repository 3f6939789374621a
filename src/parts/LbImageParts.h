#pragma once
// The image part: a turnable, mirrorable rectangle holding a picture through
// a shared image item, its adjustment record, a drop shadow, and two
// pictures derived for speed: the effect image (the picture with tone, blur,
// tint and special effect applied, rebuilt only when those change) and, when
// the small-image setting asks for it, a copy reduced to 256 pixels for the
// screen.

#include "image/ImageEffect.h"
#include "parts/LbImageItem.h"
#include "parts/LbRectParts.h"
#include "parts/ReducedPicture.h"

#include <array>
#include <memory>

// The fade picture stretched to rect's size and turned by angle (rounded to
// whole degrees); rect becomes the turned picture's bounds. A new block, or
// none when the picture cannot be made.
MemBlock RotateFadeMaskDib(const MemBlock &bits, IntRect &rect, double angle);
// A window of 0 % (a damaged record) shows nothing of the picture.
bool ImageWindowIsEmpty(const IMAGEEFFECT &effect);
// The mask of one band of an off-screen rendering from the part's renders
// over white and over black (out holds the black one): scaled by a fade
// picture placed over fadeRect (cache device units, turned by angle) when
// fade is given, else merged with the picture's mask screen when given, else
// the plain alpha mask with the transparency.
bool MakeBandMask(CScreen &out, const CScreen &overWhite, const CScreen *maskScreen, const MemBlock &fade,
                  IntRect fadeRect, double angle, int rowOffset, int transparency);
// The record a picture's mask is drawn with: its geometry and border, no
// tone, tint, blur, mosaic or key colours.
IMAGEEFFECT MaskDrawingRecord(const IMAGEEFFECT &effect);

// Property codes of image parts.
constexpr unsigned kPropImageEffect = 60;
constexpr unsigned kPropImageShadow = 63;

class CLbImageParts : public CLbRectParts
{
    VESK_DECLARE_SERIAL(CLbImageParts)
public:
    CLbImageParts();
    explicit CLbImageParts(const CRectD &rect);
    // Copies the rectangle, both records and the shadow; no pictures.
    CLbImageParts(const CLbImageParts &other);
    ~CLbImageParts() override;

    void Serialize(Archive &ar) override;
    void Scale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void Rotate(double degrees, const CPointD *pivot) override;
    // Fits the frame to the picture's proportions.
    void MakeSquare() override;
    void FitToContent(double *maxSize, Dc *dc) override;
    void FitToImageAspect(int mode, Dc *dc) override;
    bool CanFitToContent() override { return true; }
    bool IsEmpty() override { return m_pItem == nullptr; }
    void Invalidate(CLbEventDefine *host, int erase) override;
    int GetOutlinePolygon(CPointD out[4], double margin) override;
    CLbParts *Clone(int share = 0) override;
    bool GetProperty(unsigned id, void *out, int *extra) override;
    bool SetProperty(unsigned id, const void *in, int *extra) override;
    bool UseRenderCache(Dc *dc, DRAWOPTIONS *options) override;
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    CStockParamParts *CreateStockParam() override;
    void DrawCachedPrePass(Dc *dc, DRAWOPTIONS *options) override;
    bool RenderCacheBand(RasterDc &band, const IntRect &extent, int transparency, DRAWOPTIONS *options,
                         CScreen &out) override;
    void SoftenCacheMask(CScreen &screen, int s) override;
    bool SoftenLeavesNothing(const IntSize &size, int s) override;

    // Fit-to-proportion with the corner to keep (else the centre); mode 0
    // keeps the height, 2 does nothing, others keep the width.
    void FitToImageProportion(int mode, bool keepCorner);

    // Loads a picture file; on failure the part keeps what it held.
    bool LoadImageFile(const QString &path, const PhotoCdChooser &chooser = {}, int *photoCdResult = nullptr);
    // Takes a packed DIB (no block: false, nothing changes); the block is
    // taken only on success.
    bool SetPackedDib(MemBlock &bits);
    // Takes a picture in memory, its clear pixels kept clear; on failure the
    // part keeps what it held.
    bool SetPicture(const QImage &image);
    // Shares another holder's item (its count grows).
    void SetImageItem(CLbImageItem *item);
    void ReleaseImages();
    void UpdateEffectImage();
    void UpdateSmallImage();

    CDIB *GetImageDib() const { return m_pItem ? m_pItem->m_pDib : nullptr; }
    CLbImageItem *GetImageItem() const { return m_pItem; }
    CDIB *GetEffectImage() const { return m_pEffectImage; }
    CDIB *GetSmallImage() const { return m_pSmallImage; }
    const IMAGEEFFECT &GetEffect() const { return m_effect; }
    const IMAGEEFFECT &GetAppliedEffect() const { return m_appliedEffect; }
    void SetEffect(const IMAGEEFFECT &effect);
    const IMAGESHADOW &GetShadow() const { return m_shadow; }
    void SetShadow(const IMAGESHADOW &shadow) { m_shadow = shadow; }

    // Drawing (ImagePartDrawing.cpp).
    // The rectangle the whole picture is drawn into (larger than the part
    // when a die-cut window shows only a part of it).
    CRectD GetImageRect();
    // The angle pictures are drawn at: the part's, the other way round when
    // exactly one flip is set.
    double GetDrawingAngle() const;
    // The drop shadow, drawn as a clone through the picture's mask.
    void DrawShadow(Dc *dc, DRAWOPTIONS *options);
    // One render of the part (the drawing of DrawDirect without shadow and
    // without the check of the options).
    void DrawCachePass(Dc *dc, DRAWOPTIONS *options, bool blackPass);
    // Margins the shadow and the border need round the rectangle.
    void GetShadowMargins(double minimum, double &mx, double &my);

private:
    // Installs a freshly made item when it was loaded (else frees it).
    bool TakeNewItem(CLbImageItem *item, bool loaded);
    // The picture to draw with its record: the effect image (or a fresh one
    // made from the full picture for printing), else the picture itself.
    // For the mask pass, a picture of the same pixels without making one.
    const CDIB *PictureForDrawing(Dc *dc, IMAGEEFFECT &record, std::unique_ptr<CDIB> &printCopy,
                                  bool forMask = false);
    // The picture at the size it is drawn (mosaic applied), kept between
    // paints while nothing it depends on changes.
    CDIB *DrawCopy(const CDIB *source, const IMAGEEFFECT &record, IntSize deviceSize, bool printing);
    void DrawPicture(Dc *dc, DRAWOPTIONS *options, bool blackBackground, bool forMask);

    CLbImageItem *m_pItem = nullptr;
    IMAGEEFFECT m_effect;
    IMAGEEFFECT m_appliedEffect;
    CDIB *m_pEffectImage = nullptr;
    CDIB *m_pSmallImage = nullptr;
    std::array<int32_t, 6> m_legacyShadow{};
    IMAGESHADOW m_shadow;

    // The picture as the screen draws it.
    ReducedPicture m_drawCopy;

    // The drop shadow's picture (the outline in the shadow colour), kept
    // while the colour and the picture it is cut from (by version) stay.
    CLbImageItem *ShadowItem();
    struct ShadowItemKey {
        COLORREF colour = 0;
        uint64_t source = 0;
        bool operator==(const ShadowItemKey &) const = default;
    };
    CLbImageItem *m_pShadowItem = nullptr;
    ShadowItemKey m_shadowItemKey;
    // The copy of the part that drew the shadow at the last screen paint,
    // with its renderings.
    std::unique_ptr<CLbImageParts> m_pShadowPart;
    // Set on that copy: its blur softens as a shadow's does.
    bool m_bDropShadow = false;
};

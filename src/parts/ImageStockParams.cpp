/*
 * Records what a cached rendering of an image part or page background was made from, and tells
 * later whether the part would still give the same one. Store fills the key after the base class
 * has filled its own fields; IsSame gathers the same values afresh from the part and compares
 * them. Pictures enter by version number, so no pixels are compared.
 */
#include "parts/ImageStockParams.h"

#include "parts/LbBackGround.h"

#include <cstring>

namespace {
// A field added to IMAGESHADOW must be added here too, or a change of it goes unnoticed.
bool SameShadow(const IMAGESHADOW &a, const IMAGESHADOW &b)
{
    return a.nOn == b.nOn && a.crColor == b.crColor && a.nOffsetX == b.nOffsetX && a.nOffsetY == b.nOffsetY &&
           a.nDirection == b.nDirection && a.nDistance == b.nDistance && a.nBlur == b.nBlur && a.nLinked == b.nLinked;
}
} // namespace

uint64_t PictureVersion(const CDIB *picture)
{
    return picture ? picture->GetVersion() : 0;
}

namespace {
std::array<uint64_t, 3> PicturesOf(const CLbImageParts &image)
{
    return {PictureVersion(image.GetImageDib()), PictureVersion(image.GetEffectImage()),
            PictureVersion(image.GetSmallImage())};
}
} // namespace

bool CStockParamImageParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    CStockParamRectParts::Store(part, deviceSize);
    auto *image = static_cast<CLbImageParts *>(part);
    pictures = PicturesOf(*image);
    effect = image->GetEffect();
    shadow = image->GetShadow();
    return true;
}

bool CStockParamImageParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    if (!CStockParamRectParts::IsSame(part, deviceSize))
        return false;
    auto *image = static_cast<CLbImageParts *>(part);
    return pictures == PicturesOf(*image) && SameShadow(shadow, image->GetShadow()) && effect == image->GetEffect();
}

namespace {
BackgroundKeyFields FieldsOf(CLbBackGround &bg)
{
    BackgroundKeyFields f;
    // The key's own size sets the length, so the fill array must stay as long as BGFILLPARAM, 128
    // bytes.
    std::memcpy(f.fill.data(), bg.m_fill.data(), f.fill.size());
    f.effect = bg.m_effect;
    const CLbImageItem *frameItem = bg.GetFrameImageItem();
    f.pictures = {PictureVersion(bg.GetImage()), PictureVersion(bg.GetEffectImage()),
                  PictureVersion(frameItem ? frameItem->m_pDib : nullptr)};
    std::memcpy(f.frame.data(), bg.m_frame.data(), f.frame.size());
    f.frameOn = bg.m_bFrameOn;
    f.edgeMode = bg.m_nCdEdgeMode;
    f.fitMode = bg.m_nFitMode;
    // Makes the same background drawn for another target or shape count as different.
    bg.GetDrawArguments(f.target, f.shape, f.margin, f.holeClip);
    return f;
}
} // namespace

bool CStockParamBackgroundParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    CStockParamRectParts::Store(part, deviceSize);
    fields = FieldsOf(*static_cast<CLbBackGround *>(part));
    return true;
}

bool CStockParamBackgroundParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    return CStockParamRectParts::IsSame(part, deviceSize) && fields == FieldsOf(*static_cast<CLbBackGround *>(part));
}

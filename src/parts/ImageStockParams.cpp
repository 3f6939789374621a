#include "parts/ImageStockParams.h"

#include "parts/LbBackGround.h"

#include <cstring>

namespace {
bool SameShadow(const IMAGESHADOW &a, const IMAGESHADOW &b)
{
    return a.nOn == b.nOn && a.crColor == b.crColor && a.nOffsetX == b.nOffsetX && a.nOffsetY == b.nOffsetY &&
           a.nDirection == b.nDirection && a.nDistance == b.nDistance && a.nBlur == b.nBlur && a.nLinked == b.nLinked;
}
} // namespace

bool CStockParamImageParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    CStockParamRectParts::Store(part, deviceSize);
    auto *image = static_cast<CLbImageParts *>(part);
    item = image->GetImageItem();
    picture = image->GetImageDib();
    effect = image->GetEffect();
    shadow = image->GetShadow();
    return true;
}

bool CStockParamImageParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    if (!CStockParamRectParts::IsSame(part, deviceSize))
        return false;
    auto *image = static_cast<CLbImageParts *>(part);
    return item == image->GetImageItem() && picture == image->GetImageDib() && SameShadow(shadow, image->GetShadow()) &&
           effect == image->GetEffect();
}

namespace {
struct BackgroundKeyFields {
    std::array<uint8_t, 128> fill{};
    IMAGEEFFECT effect;
    const CLbImageItem *image = nullptr;
    const CDIB *picture = nullptr;
    std::array<uint8_t, 112> frame{};
    const CLbImageItem *frameImage = nullptr;
    int32_t frameOn = 0, edgeMode = 0, fitMode = 0;
    IntRect target;
    int shape = 0, margin = 0;
    bool holeClip = false;
};

BackgroundKeyFields FieldsOf(CLbBackGround &bg)
{
    BackgroundKeyFields f;
    std::memcpy(f.fill.data(), bg.m_fill.data(), f.fill.size());
    f.effect = bg.m_effect;
    f.image = bg.GetImageItem();
    f.picture = bg.GetImage();
    std::memcpy(f.frame.data(), bg.m_frame.data(), f.frame.size());
    f.frameImage = bg.GetFrameImageItem();
    f.frameOn = bg.m_bFrameOn;
    f.edgeMode = bg.m_nCdEdgeMode;
    f.fitMode = bg.m_nFitMode;
    bg.GetDrawArguments(f.target, f.shape, f.margin, f.holeClip);
    return f;
}
} // namespace

bool CStockParamBackgroundParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    CStockParamRectParts::Store(part, deviceSize);
    const BackgroundKeyFields f = FieldsOf(*static_cast<CLbBackGround *>(part));
    fill = f.fill;
    effect = f.effect;
    image = f.image;
    picture = f.picture;
    frame = f.frame;
    frameImage = f.frameImage;
    frameOn = f.frameOn;
    edgeMode = f.edgeMode;
    fitMode = f.fitMode;
    target = f.target;
    shape = f.shape;
    margin = f.margin;
    holeClip = f.holeClip;
    return true;
}

bool CStockParamBackgroundParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    if (!CStockParamRectParts::IsSame(part, deviceSize))
        return false;
    const BackgroundKeyFields f = FieldsOf(*static_cast<CLbBackGround *>(part));
    return fill == f.fill && image == f.image && picture == f.picture && frame == f.frame &&
           frameImage == f.frameImage && frameOn == f.frameOn && edgeMode == f.edgeMode && fitMode == f.fitMode &&
           target == f.target && shape == f.shape && margin == f.margin && holeClip == f.holeClip &&
           effect == f.effect;
}

#pragma once
// Render-cache keys of image parts and page backgrounds.

#include "image/ImageEffect.h"
#include "parts/LbImageParts.h"
#include "parts/StockParamParts.h"

#include <array>

// Image parts: the picture (by identity), the adjustment record and the
// shadow.
class CStockParamImageParts : public CStockParamRectParts
{
public:
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;

    const CLbImageItem *item = nullptr;
    const CDIB *picture = nullptr;
    IMAGEEFFECT effect;
    IMAGESHADOW shadow;
};

class CLbBackGround;

// Page backgrounds: the fill, the adjustment record, both pictures (by
// identity), the frame, its switch, the blurred edges and the fit mode.
class CStockParamBackgroundParts : public CStockParamRectParts
{
public:
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;

    std::array<uint8_t, 128> fill{};
    IMAGEEFFECT effect;
    const CLbImageItem *image = nullptr;
    const CDIB *picture = nullptr;
    std::array<uint8_t, 112> frame{};
    const CLbImageItem *frameImage = nullptr;
    int32_t frameOn = 0;
    int32_t edgeMode = 0;
    int32_t fitMode = 0;
    // The target and arguments of the drawing the rendering was made for.
    IntRect target;
    int shape = 0, margin = 0;
    bool holeClip = false;
};

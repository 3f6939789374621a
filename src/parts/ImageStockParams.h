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

// What shapes a background's rendering: the fill, the adjustment record,
// both pictures (by identity), the frame, its switch, the blurred edges, the
// fit mode, and the target and arguments of the drawing.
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
    bool operator==(const BackgroundKeyFields &) const = default;
};

class CStockParamBackgroundParts : public CStockParamRectParts
{
public:
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;

    BackgroundKeyFields fields;
};

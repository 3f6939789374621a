#pragma once
// Render-cache keys of image parts and page backgrounds.

#include "image/ImageEffect.h"
#include "parts/LbImageParts.h"
#include "parts/StockParamParts.h"

#include <array>

// The versions of pictures a rendering was made from (0 for none): a
// picture rebuilt at the address of the one it replaced is still another.
uint64_t PictureVersion(const CDIB *picture);

// Image parts: the pictures (the picture, its adjusted and its reduced
// copy, by version), the adjustment record and the shadow.
class CStockParamImageParts : public CStockParamRectParts
{
public:
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;

    std::array<uint64_t, 3> pictures{};
    IMAGEEFFECT effect;
    IMAGESHADOW shadow;
};

class CLbBackGround;

// What shapes a background's rendering: the fill, the adjustment record,
// the pictures (the picture, its adjusted copy and the frame's, by
// version), the frame, its switch, the blurred edges, the fit mode, and the
// target and arguments of the drawing.
struct BackgroundKeyFields {
    std::array<uint8_t, 128> fill{};
    IMAGEEFFECT effect;
    std::array<uint64_t, 3> pictures{};
    std::array<uint8_t, 112> frame{};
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

#pragma once
// Render-cache keys: a snapshot of everything that shaped a part's cached
// off-screen rendering (the bitmap's device size, the points taken relative
// to the first point, the block effect and the kind's drawing attributes).
// A cached rendering is reused only while its key still describes the part;
// since points are compared relative to the first one, moving a part keeps
// its cache.
//
// Each part kind returns its own key from CreateStockParam. A kind with
// drawing attributes of its own derives its key from the key of its base
// kind, calls the base first in Store and IsSame, and then copies and
// compares its own fields (records byte for byte, doubles exactly, objects it
// shares by identity).

#include "foundation/AttributeRecords.h"
#include "foundation/Geometry.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class CLbParts;

class CStockParamParts
{
public:
    CStockParamParts() = default;
    virtual ~CStockParamParts();
    CStockParamParts(const CStockParamParts &) = delete;
    CStockParamParts &operator=(const CStockParamParts &) = delete;

    // True while the key still describes the part (always of the kind that
    // made the key) for a bitmap of deviceSize.
    virtual bool IsSame(CLbParts *part, const IntSize &deviceSize);
    // Fills the key from the part; true.
    virtual bool Store(CLbParts *part, const IntSize &deviceSize);

    int32_t deviceWidth = 0;
    int32_t deviceHeight = 0;
    uint32_t pointCount = 0;
    std::unique_ptr<CPointD[]> points;
    BLOCKEFFECT blockEffect;
};

// Rectangle kinds: the angle and the flip flags.
class CStockParamRectParts : public CStockParamParts
{
public:
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;

    double angle = 0.0;
    uint16_t flipFlags = 0;
};

// Groups: the children by identity and in order.
class CStockParamGroupParts : public CStockParamParts
{
public:
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;

    std::vector<const CLbParts *> children;
};

/*
 * Records what a cached rendering was made from and later tests whether a part still matches it.
 * Store has to run before IsSame can give a useful answer. The rectangle and group keys pass both
 * calls to the base first and then handle their own fields, so one differing field anywhere
 * rejects the cache.
 */
#include "parts/StockParamParts.h"

#include "parts/LbGroupParts.h"
#include "parts/LbParts.h"

#include <algorithm>
#include <new>

CStockParamParts::~CStockParamParts() = default;

bool CStockParamParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    deviceWidth = deviceSize.cx;
    deviceHeight = deviceSize.cy;
    pointCount = part->GetPointCount();
    // Without a copy of the points the key matches nothing, and the part is
    // simply rendered every time.
    points.reset(pointCount ? new (std::nothrow) CPointD[pointCount] : nullptr);
    if (points)
        std::copy(part->PointArray(), part->PointArray() + pointCount, points.get());
    blockEffect = part->GetBlockEffect();
    return true;
}

bool CStockParamParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    if (deviceWidth != deviceSize.cx || deviceHeight != deviceSize.cy)
        return false;
    // A nonzero count without points means the copy failed in Store, so the key is refused before
    // the loop would read it.
    if (part->GetPointCount() != pointCount || (pointCount && !points))
        return false;
    const CPointD *now = part->PointArray();
    // Compares offsets from point 0, exactly: (10, 10), (30, 20) matches (15, 10), (35, 20), since
    // both give (20, 10).
    for (uint32_t i = 1; i < pointCount; ++i) {
        if (points[i].x - points[0].x != now[i].x - now[0].x || points[i].y - points[0].y != now[i].y - now[0].y)
            return false;
    }
    const BLOCKEFFECT &e = part->GetBlockEffect();
    return blockEffect.nTransparency == e.nTransparency && blockEffect.nBlur == e.nBlur;
}

bool CStockParamRectParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    CStockParamParts::Store(part, deviceSize);
    angle = part->GetAngle();
    flipFlags = uint16_t(part->GetFlipFlags());
    return true;
}

bool CStockParamRectParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    // The flags are narrowed as in Store, so both sides lose the same bits.
    return CStockParamParts::IsSame(part, deviceSize) && angle == part->GetAngle() &&
           flipFlags == uint16_t(part->GetFlipFlags());
}

bool CStockParamGroupParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    CStockParamParts::Store(part, deviceSize);
    // The cast is unchecked; the part must be a group.
    auto *group = static_cast<CLbGroupParts *>(part);
    children.assign(group->GetChildren().begin(), group->GetChildren().end());
    return true;
}

bool CStockParamGroupParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    if (!CStockParamParts::IsSame(part, deviceSize))
        return false;
    auto *group = static_cast<CLbGroupParts *>(part);
    const auto &now = group->GetChildren();
    // Sizes are compared first because equal reads as many stored entries as there are current
    // children.
    return now.size() == children.size() && std::equal(now.begin(), now.end(), children.begin());
}

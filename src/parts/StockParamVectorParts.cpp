/*
 * Adds the drawing records of vector parts to the geometry keys. Store and IsSame both go through
 * SnapshotOf, which turns the current look into raw bytes, so a key compares like with like. The
 * shadow key wraps the part's own key and adds the shadow settings on top.
 */
#include "parts/StockParamVectorParts.h"

#include "parts/LbFigParts.h"
#include "parts/LbParts.h"

namespace {

// The result is dereferenced at once, so the part must also be a VectorPart.
const VectorPart &AsVector(CLbParts *part)
{
    return *dynamic_cast<VectorPart *>(part);
}

// The buffer starts zeroed, so a byte that WriteRaw did not set would still compare equal between
// two images.
template <size_t N, class R> std::array<uint8_t, N> Raw(const R &record)
{
    std::array<uint8_t, N> out{};
    WriteRaw(out.data(), record);
    return out;
}

} // namespace

void LookSnapshot::Take(const VectorLook &l, int closedFlag)
{
    pen = Raw<kPenParamRawSize>(l.pen);
    arrow = Raw<kArrowParamRawSize>(l.arrow);
    fill = Raw<kFillParamRawSize>(l.fill);
    rings = Raw<kOutlineParamRawSize>(l.rings);
    closed = closedFlag;
}

static LookSnapshot SnapshotOf(CLbParts *part)
{
    LookSnapshot s;
    const VectorPart &v = AsVector(part);
    s.Take(v.Look(), v.ClosedFlag());
    return s;
}

bool CStockParamLineParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    CStockParamRectParts::Store(part, deviceSize);
    look = SnapshotOf(part);
    return true;
}

bool CStockParamLineParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    // The geometry test comes first, so the snapshot is built only when that matches.
    return CStockParamRectParts::IsSame(part, deviceSize) && look == SnapshotOf(part);
}

bool CStockParamFigParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    CStockParamRectParts::Store(part, deviceSize);
    look = SnapshotOf(part);
    auto *fig = static_cast<CLbFigParts *>(part);
    shape = Raw<kShapeParamRawSize>(fig->GetShape());
    kind = fig->GetKind();
    return true;
}

bool CStockParamFigParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    if (!CStockParamRectParts::IsSame(part, deviceSize) || !(look == SnapshotOf(part)))
        return false;
    auto *fig = static_cast<CLbFigParts *>(part);
    return kind == fig->GetKind() && shape == Raw<kShapeParamRawSize>(fig->GetShape());
}

// Builds on the plain base key, so unlike lines and figures no angle or flip flags are held.
bool CStockParamPolyParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    CStockParamParts::Store(part, deviceSize);
    look = SnapshotOf(part);
    freehand = part->IsFreehand();
    return true;
}

bool CStockParamPolyParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    return CStockParamParts::IsSame(part, deviceSize) && look == SnapshotOf(part) && freehand == part->IsFreehand();
}

// Geometry and device size live in body, not in this object's inherited fields, which stay at
// their defaults. If the part gives no key, body is null and IsSame answers false.
bool CStockParamShadow::Store(CLbParts *part, const IntSize &deviceSize)
{
    body.reset(part->CreateStockParam());
    if (body)
        body->Store(part, deviceSize);
    kind = m_look.shadowKind;
    x = m_look.shadowX;
    y = m_look.shadowY;
    vignette = m_look.shadowVignette;
    shadowFill = Raw<kFillParamRawSize>(m_look.shadowFill);
    return true;
}

// m_look is a reference, so the stored values are compared with the look as it is now; that look
// must outlive the key.
bool CStockParamShadow::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    return body && body->IsSame(part, deviceSize) && kind == m_look.shadowKind && x == m_look.shadowX &&
           y == m_look.shadowY && vignette == m_look.shadowVignette &&
           shadowFill == Raw<kFillParamRawSize>(m_look.shadowFill);
}

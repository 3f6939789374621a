/*
 * Shows one picture at half its pixel size on each collected point, and turns the placement into
 * ordinary image parts when it is cloned. Drawing, drag feedback and cloning take their rectangle
 * from StampRect, so the copies land where the stamps were shown. Without a source nothing is
 * drawn and the clone is an empty group.
 */
#include "parts/BanraiStampParts.h"

#include "image/DIB.h"
#include "parts/LbGroupParts.h"
#include "parts/LbImageParts.h"
#include "parts/PointShape.h"
#include "platform/Dc.h"

#include <algorithm>
#include <cmath>
#include <list>

VESK_IMPLEMENT_SERIAL(CBanraiStampParts, CLbParts, CLbParts::kSchema)

CBanraiStampParts::CBanraiStampParts() = default;

CBanraiStampParts::~CBanraiStampParts()
{
    RemoveAllPoints();
    delete m_pSource;
}

void CBanraiStampParts::SetSource(CLbImageParts *source)
{
    // Setting the part already held must not reach the delete below, which would leave m_pSource
    // pointing at a freed part.
    if (source == m_pSource)
        return;
    delete m_pSource;
    m_pSource = source;
}

IntSize CBanraiStampParts::PictureSize() const
{
    const CDIB *dib = m_pSource ? m_pSource->GetImageDib() : nullptr;
    return dib ? IntSize{dib->GetWidth(), dib->GetHeight()} : IntSize{};
}

IntRect CBanraiStampParts::StampRect(CPointD p) const
{
    const IntSize s = PictureSize();
    // Integer halves throughout: a 101 x 50 picture gives a 50 x 25 stamp, and at the point (10.7,
    // 20) it runs from (-15, 8) to (35, 33).
    const int w = s.cx / 2, h = s.cy / 2;
    const int left = int(std::trunc(p.x)) - w / 2, top = int(std::trunc(p.y)) - h / 2;
    return {left, top, left + w, top + h};
}

void CBanraiStampParts::Scale(CLbEventDefine *, double sx, double sy, CPointD centre)
{
    if (m_bLock)
        return;
    pointshape::ScaleThroughBox(m_pPoints.get(), int(m_nPoints), sx, sy, centre);
    CommitGeometry(1);
}

void CBanraiStampParts::Invalidate(CLbEventDefine *host, int)
{
    InvalidateOutline(host);
}

void CBanraiStampParts::Draw(Dc *dc, DRAWOPTIONS *)
{
    if (!dc || (!IsVisible() && !dc->IsPrinting()))
        return;
    CDIB *dib = m_pSource ? m_pSource->GetImageDib() : nullptr;
    if (!dib)
        return;
    for (uint32_t i = 0; i < m_nPoints; ++i)
        dib->Draw(*dc, StampRect(m_pPoints[i]), false, true);
}

void CBanraiStampParts::DrawFeedbackAt(Dc *dc, CPointD *point)
{
    CDIB *dib = m_pSource ? m_pSource->GetImageDib() : nullptr;
    if (dc && point && dib)
        dib->Draw(*dc, StampRect(*point), false, true);
}

int CBanraiStampParts::GetOutlinePolygon(CPointD out[4], double margin)
{
    const IntSize s = PictureSize();
    // Half the longer side of a stamp, 50 for a 200 x 100 picture, so that the outline also takes
    // in stamps centred on the outermost points.
    const int reach = std::max(s.cx / 2, s.cy / 2) / 2;
    GetBoundPolygon(out, std::max(margin, double(reach)));
    return 4;
}

CLbParts *CBanraiStampParts::Clone(int)
{
    auto *group = new CLbGroupParts;
    if (!m_pSource)
        return group;
    std::list<CLbParts *> copies;
    for (uint32_t i = 0; i < m_nPoints; ++i) {
        auto *copy = static_cast<CLbImageParts *>(m_pSource->Clone(0));
        const IntRect r = StampRect(m_pPoints[i]);
        copy->SetRectPoints(CPointD(r.left, r.top), CPointD(r.right, r.bottom));
        copies.push_back(copy);
    }
    group->AddParts(copies);
    return group;
}

void CBanraiStampParts::ResetShapePoints()
{
    RemoveAllPoints();
}

// Drawing operations of the part base: the grey frames, direct drawing and
// the render cache.
#include "parts/LbGroupParts.h"
#include "parts/LbParts.h"
#include "parts/LbRectParts.h"

void CLbParts::DrawHandles(Dc *dc, CLbEventDefine *host, int a, int b)
{
    if (host)
        host->DrawHandles(dc, this, a, b);
}

int CLbParts::TrackScale(CLbEventDefine *, double, double, CPointD)
{
    return 1;
}

void CLbParts::TrackHandle(CLbEventDefine *, int, double, double) {}

int CLbParts::TrackRotate(CLbEventDefine *, double)
{
    return 1;
}

void CLbParts::Draw(Dc *, DRAWOPTIONS *) {}
void CLbParts::DrawTrackPolyline(Dc *, const CPointD *) {}
void CLbParts::DrawGhostOutline(Dc *, DRAWOPTIONS *) {}
void CLbParts::DrawFeedbackAt(Dc *, CPointD *) {}
void CLbParts::DrawBoundRect(Dc *, int) {}

bool CLbParts::UseRenderCache(Dc *, DRAWOPTIONS *)
{
    return false;
}

void CLbParts::DrawDirect(Dc *, DRAWOPTIONS *) {}
void CLbParts::DrawCached(Dc *, DRAWOPTIONS *, CLbParts *) {}

CScreen *CLbParts::GetValidCache(const IntSize *)
{
    return nullptr;
}

bool CLbParts::BuildCache(CScreen *, const IntSize *)
{
    return false;
}

CStockParamParts *CLbParts::CreateStockParam()
{
    return nullptr;
}

void CLbParts::DrawSelectionOutline(Dc *, DRAWOPTIONS *) {}

void CLbParts::FreeRenderCache() {}

// Rectangle parts

int CLbRectParts::TrackScale(CLbEventDefine *, double, double, CPointD)
{
    return 1;
}
void CLbRectParts::TrackHandle(CLbEventDefine *, int, double, double) {}
int CLbRectParts::TrackRotate(CLbEventDefine *, double)
{
    return 1;
}
void CLbRectParts::DrawTrackPolyline(Dc *, const CPointD *) {}
void CLbRectParts::DrawFrameWithTopMark(Dc *, const CPointD *) {}
void CLbRectParts::DrawDirect(Dc *, DRAWOPTIONS *) {}
CStockParamParts *CLbRectParts::CreateStockParam()
{
    return nullptr;
}

// Groups

int CLbGroupParts::TrackScale(CLbEventDefine *, double, double, CPointD)
{
    return 1;
}
void CLbGroupParts::TrackHandle(CLbEventDefine *, int, double, double) {}
int CLbGroupParts::TrackRotate(CLbEventDefine *, double)
{
    return 1;
}
void CLbGroupParts::DrawTrackPolyline(Dc *, const CPointD *) {}
void CLbGroupParts::DrawDirect(Dc *, DRAWOPTIONS *) {}
CStockParamParts *CLbGroupParts::CreateStockParam()
{
    return nullptr;
}

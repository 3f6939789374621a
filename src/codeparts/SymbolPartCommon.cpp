#include "codeparts/SymbolPartCommon.h"

#include "foundation/Geometry.h"
#include "parts/AppServices.h"
#include "parts/PartGeometry.h"
#include "platform/Dc.h"

#include <charconv>
#include <cmath>
#include <memory>

bool SymbolDrawFailed(CLbParts *part)
{
    // A null part, or one without the status interface, counts as not failed.
    const auto *status = dynamic_cast<const SymbolDrawStatus *>(part);
    return status && status->LastDrawFailed();
}

void DrawCrossedPolygon(Dc *dc, const CPointD c[4])
{
    if (!dc)
        return;
    IntPoint p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = {RoundToInt(c[i].x), RoundToInt(c[i].y)};
    const Pen oldPen = dc->SelectPen(Pen::BlackCosmetic());
    const Brush oldBrush = dc->SelectBrush(Brush::Null());
    dc->Polygon(p, 4);
    dc->MoveTo(p[0].x, p[0].y);
    dc->LineTo(p[2].x, p[2].y);
    dc->MoveTo(p[1].x, p[1].y);
    dc->LineTo(p[3].x, p[3].y);
    // The caller's pen and brush go back, so that its later drawing doesn't inherit the black pen
    // and the null brush.
    dc->SelectPen(oldPen);
    dc->SelectBrush(oldBrush);
}

void DrawCrossedBox(Dc *dc, int left, int top, int right, int bottom)
{
    // The corners run round the outline, which makes 0-2 and 1-3 the diagonals drawn above.
    const CPointD c[4] = {{double(left), double(top)},
                          {double(right), double(top)},
                          {double(right), double(bottom)},
                          {double(left), double(bottom)}};
    DrawCrossedPolygon(dc, c);
}

void TrackMirroredHandle(CLbRectParts *part, CLbEventDefine *host, int handle, double dx, double dy)
{
    // The drag itself on a scratch copy: the feedback is then exactly the
    // frame the drag will give.
    std::unique_ptr<CLbParts> copy(part->CLbRectParts::Clone());
    auto *rect = static_cast<CLbRectParts *>(copy.get());
    // Unlocks only the copy; the part keeps its own lock state.
    rect->SetLocked(0);
    double sx, sy;
    CLbRectParts::ComputeHandleDragRect(sx, sy, dx, dy, handle, rect);
    auto dc = host ? host->GetTrackingDC() : nullptr;
    if (!dc)
        return;
    CPointD c[4];
    rect->GetBoundPolygon(c, 0);
    IntPoint p[5];
    // Polyline doesn't close the figure, so the fifth point repeats the first through i % 4.
    for (int i = 0; i < 5; ++i)
        p[i] = {RoundToInt(c[i % 4].x), RoundToInt(c[i % 4].y)};
    dc->Polyline(p, 5);
}

int TrackMirroredRotate(CLbRectParts *part, CLbEventDefine *host, double delta)
{
    const double angle = part->GetAngle();
    double turned = angle + delta;
    const int flips = part->GetFlipFlags();
    // turned - 2 * delta is angle - delta. At angle 30 and delta 10 a horizontal flip gives 180 -
    // 20 = 160, and 160 - 30 = 130 is passed on. With both flips set, the vertical step works on
    // the result of this one.
    if (flips & CLbRectParts::FLIP_HORIZONTAL)
        turned = NormalizeDegrees(180 - (turned - 2 * delta));
    if (flips & CLbRectParts::FLIP_VERTICAL)
        turned = NormalizeDegrees(360 - (turned - 2 * delta));
    return part->CLbRectParts::TrackRotate(host, turned - angle);
}

CPointD BoundTopLeft(CLbRectParts *part)
{
    CPointD c[4];
    part->GetBoundPolygon(c, 0);
    // The corner of the upright box round the polygon, which for a turned part need not be one of
    // its own corners.
    const CRectD box = BoxOf(4, c);
    return {box.left, box.top};
}

void KeepBoundTopLeft(CLbRectParts *part, const CPointD &before)
{
    const CPointD now = BoundTopLeft(part);
    if (now.x != before.x || now.y != before.y)
        part->Move(before.x - now.x, before.y - now.y);
}

bool CStockParamSymbolParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    const auto *c = dynamic_cast<const SymbolCacheContent *>(part);
    return CStockParamRectParts::IsSame(part, deviceSize) && c && c->CacheContent() == content;
}

bool CStockParamSymbolParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    const auto *c = dynamic_cast<const SymbolCacheContent *>(part);
    // Taken from the part at the time of storing, so a later change of its content makes IsSame
    // fail. A part without the interface stores an empty text and never matches, since IsSame also
    // requires the interface.
    content = c ? c->CacheContent() : std::string();
    return CStockParamRectParts::Store(part, deviceSize);
}

double ParseDecimal(const std::string &text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const char *first = text.data() + i;
    const char *last = text.data() + text.size();
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
    if (first < last && *first == '+')
        ++first;
    double v = 0;
    // Fixed format has no exponent: "1e3" reads as 1, and "2.54mm" as 2.54. Texts such as "inf"
    // parse but are turned into 0 by the check below.
    const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::fixed);
    if (ec != std::errc() || !std::isfinite(v))
        return 0;
    return v;
}

std::string FormatHundredths(int hundredths)
{
    const bool negative = hundredths < 0;
    // Widened before the sign is changed, because the lowest int has no positive counterpart in
    // int. -5 gives a = 5, then "0", ".", "0", "5", and with the sign "-0.05".
    const long long a = negative ? -static_cast<long long>(hundredths) : hundredths;
    std::string s = std::to_string(a / 100) + "." + char('0' + a % 100 / 10) + char('0' + a % 10);
    return negative ? "-" + s : s;
}

bool PrintsDirect(Dc *dc)
{
    return dc && dc->IsPrinting() && AppServices::Get().GetProfileInt("Config", "PrintDirect", 0) != 0;
}

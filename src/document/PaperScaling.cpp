#include "document/PaperScaling.h"

#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbFixedSymbolParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "codeparts/QRCodeData.h"
#include "codeparts/SymbolPartCommon.h"
#include "parts/LbParts.h"

#include <algorithm>
#include <memory>

namespace {

CRectD BoundBox(CLbParts &part)
{
    CPointD c[4];
    part.GetBoundPolygon(c, 0);
    CRectD r{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const CPointD &p : c) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

// The smallest module the part may be given: the printable one, or its own
// where its user made it finer.
struct Floor {
    double qrCell = 0;
    double narrowBar = 0;
};

// Whether the part's symbol draws, with modules no finer than the floor.
bool Drawable(CLbParts &part, const Floor &floor)
{
    if (auto *qr = dynamic_cast<CLbQRcodeParts *>(&part)) {
        const CLbQRcodeParts::FittedSymbol fit = qr->FitSymbol(BuildQRCodeText(qr->m_data));
        return fit.fits && fit.settings.m_dCellSize >= floor.qrCell - 0.005;
    }
    if (auto *fixed = dynamic_cast<CLbFixedSymbolParts *>(&part)) {
        if (fixed->m_bNotFit)
            return false;
        if (auto *bar = dynamic_cast<CLbBarcodeParts *>(&part))
            return ParseDecimal(bar->m_strNarrow) >= floor.narrowBar - 0.005;
        return true;
    }
    return true;
}

} // namespace

void ScaleKeepingCodesDrawable(CLbParts &part, double sx, double sy, CPointD labelSize)
{
    auto *qr = dynamic_cast<CLbQRcodeParts *>(&part);
    auto *bar = dynamic_cast<CLbBarcodeParts *>(&part);
    const bool symbol = qr || dynamic_cast<CLbFixedSymbolParts *>(&part);
    const double least = std::min(sx, sy);
    if (!symbol || !(least > 0) || least >= 1) {
        part.Scale(nullptr, sx, sy, CPointD{0, 0});
        return;
    }
    Floor floor;
    if (qr)
        floor.qrCell = std::min(kPrintableQrCell, qr->FitSymbol(BuildQRCodeText(qr->m_data)).settings.m_dCellSize);
    if (bar)
        floor.narrowBar = std::min(kPrintableNarrowBar, ParseDecimal(bar->m_strNarrow));

    const std::unique_ptr<CLbParts> before(part.Clone());
    auto drawsAt = [&](double fx, double fy, CPointD centre) {
        const std::unique_ptr<CLbParts> trial(before->Clone());
        trial->Scale(nullptr, fx, fy, centre);
        return Drawable(*trial, floor);
    };
    // A symbol that did not draw before is scaled as any part: nothing of
    // it printed, and nothing is lost.
    if (!Drawable(*before, floor) || drawsAt(sx, sy, CPointD{0, 0})) {
        part.Scale(nullptr, sx, sy, CPointD{0, 0});
        return;
    }

    // The smallest even factor at which the symbol still draws, about the
    // part's own centre; the old size draws.
    const CPointD centre = BoundBox(*before).CenterPoint();
    double lo = least, hi = 1;
    for (int i = 0; i < 16; ++i) {
        const double mid = (lo + hi) / 2;
        (drawsAt(mid, mid, centre) ? hi : lo) = mid;
    }
    part.Scale(nullptr, hi, hi, centre);
    part.Move(centre.x * sx - centre.x, centre.y * sy - centre.y);

    // Inside the label where it fits, else centred on it.
    const CRectD box = BoundBox(part);
    auto inside = [](double lo, double hi, double half) {
        if (hi - lo > 2 * half)
            return -(lo + hi) / 2;
        if (lo < -half)
            return -half - lo;
        if (hi > half)
            return half - hi;
        return 0.0;
    };
    part.Move(inside(box.left, box.right, labelSize.x / 2), inside(box.top, box.bottom, labelSize.y / 2));
}

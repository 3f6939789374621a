#include "document/PaperScaling.h"

#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbFixedSymbolParts.h"
#include "codeparts/LbFrameParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "codeparts/QRCodeData.h"
#include "codeparts/SymbolPartCommon.h"
#include "parts/LbParts.h"

#include <algorithm>
#include <cmath>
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

bool ScaleKeepingCodesDrawable(CLbParts &part, double sx, double sy, CPointD labelSize)
{
    auto *qr = dynamic_cast<CLbQRcodeParts *>(&part);
    auto *bar = dynamic_cast<CLbBarcodeParts *>(&part);
    const bool symbol = qr || dynamic_cast<CLbFixedSymbolParts *>(&part);
    const double least = std::min(sx, sy);
    if (!symbol || !(least > 0) || least >= 1) {
        part.Scale(nullptr, sx, sy, CPointD{0, 0});
        return false;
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
        return false;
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
    return true;
}

namespace {

// Whether a part draws a code: a barcode, customer barcode or QR code, or a
// merge frame that draws its cells as one.
bool IsCode(CLbParts &part)
{
    if (dynamic_cast<SymbolDrawStatus *>(&part))
        return true;
    auto *frame = dynamic_cast<CLbFrameParts *>(&part);
    return frame && frame->m_nKind >= CLbFrameParts::kFirstBarcode && frame->m_nKind <= CLbFrameParts::kCustomerBarcode;
}

// Room kept between two codes: the 2 mm quiet zone of a customer barcode,
// about what a QR code without its own quiet zone needs beside bars.
constexpr double kCodeGap = 20;

bool Overlap(const CRectD &a, const CRectD &b, double gap = 0)
{
    return a.left < b.right + gap && b.left < a.right + gap && a.top < b.bottom + gap && b.top < a.bottom + gap;
}

CRectD Moved(const CRectD &r, CPointD d)
{
    return {r.left + d.x, r.top + d.y, r.right + d.x, r.bottom + d.y};
}

} // namespace

std::vector<CLbParts *> ScalePartsKeepingCodesReadable(const std::vector<CLbParts *> &parts, double sx, double sy,
                                                       CPointD labelSize)
{
    struct Code {
        CLbParts *part;
        CRectD before;
    };
    std::vector<Code> codes;
    for (CLbParts *part : parts) {
        const bool code = IsCode(*part);
        const CRectD before = code ? BoundBox(*part) : CRectD{};
        ScaleKeepingCodesDrawable(*part, sx, sy, labelSize);
        if (code)
            codes.push_back({part, before});
    }
    std::vector<CLbParts *> covering;
    const double hx = labelSize.x / 2, hy = labelSize.y / 2;
    for (size_t i = 0; i < codes.size(); ++i) {
        // The codes this one must keep clear of: those it did not overlap
        // in the design (codes laid over each other on purpose stay so).
        std::vector<CRectD> others;
        for (size_t j = 0; j < codes.size(); ++j)
            if (j != i && !Overlap(codes[i].before, codes[j].before))
                others.push_back(BoundBox(*codes[j].part));
        const CRectD box = BoundBox(*codes[i].part);
        auto clear = [&](CPointD d, double gap) {
            const CRectD r = Moved(box, d);
            if (r.left < -hx - 0.5 || r.right > hx + 0.5 || r.top < -hy - 0.5 || r.bottom > hy + 0.5)
                return false;
            return std::none_of(others.begin(), others.end(),
                                [&](const CRectD &o) { return Overlap(r, o, gap - 0.5); });
        };
        if (clear({0, 0}, 0))
            continue;
        // The least move that clears every other code by a quiet zone, else
        // at all: beside one of them, or beside two, one on each axis.
        bool moved = false;
        CPointD best{0, 0};
        for (double gap : {kCodeGap, 0.0}) {
            std::vector<CPointD> across, down;
            for (const CRectD &o : others) {
                across.push_back({o.left - gap - box.right, 0});
                across.push_back({o.right + gap - box.left, 0});
                down.push_back({0, o.top - gap - box.bottom});
                down.push_back({0, o.bottom + gap - box.top});
            }
            std::vector<CPointD> moves = across;
            moves.insert(moves.end(), down.begin(), down.end());
            for (const CPointD &a : across)
                for (const CPointD &b : down)
                    moves.push_back({a.x, b.y});
            for (const CPointD &d : moves)
                if (clear(d, gap) && (!moved || std::hypot(d.x, d.y) < std::hypot(best.x, best.y))) {
                    best = d;
                    moved = true;
                }
            if (moved)
                break;
        }
        if (moved)
            codes[i].part->Move(best.x, best.y);
        else
            covering.push_back(codes[i].part);
    }
    return covering;
}

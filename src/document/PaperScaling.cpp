#include "document/PaperScaling.h"

#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbFixedSymbolParts.h"
#include "codeparts/LbFrameParts.h"
#include "codeparts/LbFrameQRcodeParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "codeparts/QRCodeData.h"
#include "codeparts/SymbolPartCommon.h"
#include "parts/LbParts.h"
#include "sheets/FormData.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// What a label's outline may miss by: the drawing's own rounding.
constexpr double kOutlineSlack = 0.5;

struct Corners {
    CPointD c[4];
    explicit Corners(CLbParts &part) { part.GetBoundPolygon(c, 0); }
    Corners Moved(CPointD d) const
    {
        Corners m = *this;
        for (CPointD &p : m.c)
            p = {p.x + d.x, p.y + d.y};
        return m;
    }
    CPointD Centre() const { return Box().CenterPoint(); }
    CRectD Box() const
    {
        CRectD r{c[0].x, c[0].y, c[0].x, c[0].y};
        for (const CPointD &p : c) {
            r.left = std::min(r.left, p.x);
            r.top = std::min(r.top, p.y);
            r.right = std::max(r.right, p.x);
            r.bottom = std::max(r.bottom, p.y);
        }
        return r;
    }
};

CRectD BoundBox(CLbParts &part)
{
    return Corners(part).Box();
}

// Distance from the origin to the segment a-b.
double DistanceToSegment(CPointD a, CPointD b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = dx * dx + dy * dy;
    const double t = len > 0 ? std::clamp(-(a.x * dx + a.y * dy) / len, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + t * dx, a.y + t * dy);
}

// Whether the origin lies inside the convex polygon.
bool HoldsOrigin(const CPointD *c, int n)
{
    bool pos = false, neg = false;
    for (int i = 0; i < n; ++i) {
        const CPointD a = c[i], b = c[(i + 1) % n];
        const double cross = a.x * b.y - a.y * b.x;
        pos = pos || cross > 0;
        neg = neg || cross < 0;
    }
    return !(pos && neg);
}

} // namespace

LabelOutline LabelOutline::Of(const FORMDATA_LABEL *label, CPointD size)
{
    LabelOutline o;
    o.width = size.x;
    o.height = size.y;
    if (label) {
        o.shape = label->shape;
        o.radius = label->cornerRadius;
        o.hole = label->shape == SHAPE_DISC ? label->cdCaliber : 0;
    }
    return o;
}

bool LabelOutline::Holds(const CPointD *c, int n) const
{
    const double hx = width / 2, hy = height / 2;
    auto inEllipse = [](CPointD p, double a, double b) {
        a += kOutlineSlack;
        b += kOutlineSlack;
        return (p.x * p.x) / (a * a) + (p.y * p.y) / (b * b) <= 1.0;
    };
    for (int i = 0; i < n; ++i) {
        const CPointD p = c[i];
        if (std::fabs(p.x) > hx + kOutlineSlack || std::fabs(p.y) > hy + kOutlineSlack)
            return false;
        switch (shape) {
        case SHAPE_ELLIPSE:
        case SHAPE_DISC:
            if (!inEllipse(p, hx, hy))
                return false;
            break;
        case SHAPE_CIRCLE_CLIP: {
            const double r = std::max(hx, hy);
            if (!inEllipse(p, r, r))
                return false;
            break;
        }
        case SHAPE_ROUNDRECT: {
            // The print clips the corners by quarter ellipses of half the
            // corner size.
            const double r = std::clamp(radius / 2, 0.0, std::min(hx, hy));
            const double ox = std::fabs(p.x) - (hx - r), oy = std::fabs(p.y) - (hy - r);
            if (ox > 0 && oy > 0 && std::hypot(ox, oy) > r + kOutlineSlack)
                return false;
            break;
        }
        default:
            break;
        }
    }
    if (hole > 0) {
        if (HoldsOrigin(c, n))
            return false;
        for (int i = 0; i < n; ++i)
            if (DistanceToSegment(c[i], c[(i + 1) % n]) < hole / 2 - kOutlineSlack)
                return false;
    }
    return true;
}

bool LabelOutline::Holds(const CRectD &r) const
{
    const CPointD c[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    return Holds(c, 4);
}

CPointD LabelOutline::Anchor(CPointD p) const
{
    if (hole <= 0)
        return {0, 0};
    const double ring = (std::min(width, height) / 2 + hole / 2) / 2;
    const double d = std::hypot(p.x, p.y);
    if (d < 1e-9)
        return {0, -ring};
    return {p.x / d * ring, p.y / d * ring};
}

bool IsCodePart(CLbParts &part)
{
    if (auto *frame = dynamic_cast<CLbFrameParts *>(&part))
        return frame->m_nKind >= CLbFrameParts::kFirstBarcode && frame->m_nKind <= CLbFrameParts::kCustomerBarcode;
    return dynamic_cast<SymbolDrawStatus *>(&part) != nullptr;
}

bool ShowsCode(CLbParts &part)
{
    if (!IsCodePart(part) || SymbolDrawFailed(&part))
        return false;
    auto *frame = dynamic_cast<CLbFrameParts *>(&part);
    return !frame || !frame->m_strValue.empty();
}

namespace {

// The host a code is checked with: none for a code of its own; for a merge
// frame, that of the record whose code is longest. False when the part
// draws no code to check (a merge frame without a record that holds one).
bool SampleHost(CLbParts &part, MergeRecordHosts *records, CLbEventDefine *&host)
{
    host = nullptr;
    if (!IsCodePart(part))
        return false;
    auto *frame = dynamic_cast<CLbFrameParts *>(&part);
    auto *merged = dynamic_cast<CLbFrameQRcodeParts *>(&part);
    if (!frame && !merged)
        return true;
    if (!records)
        return false;
    std::string key;
    if (frame) {
        key = "frame:" + std::to_string(frame->m_nColumn);
    } else {
        key = "qr:" + std::to_string(merged->m_qr.m_data.m_nKind) + ":" + std::to_string(merged->m_qr.m_data.m_nMode);
        for (int32_t c : merged->m_nColumns)
            key += ":" + std::to_string(c);
    }
    auto it = records->longest.find(key);
    if (it == records->longest.end()) {
        int best = -1;
        size_t longest = 0;
        const std::unique_ptr<CLbParts> trial(part.Clone());
        for (int i = 0; i < records->Count(); ++i) {
            CLbEventDefine *h = records->Host(i);
            size_t n = 0;
            if (frame) {
                auto *f = static_cast<CLbFrameParts *>(trial.get());
                f->FetchValue(nullptr, h);
                if (IsCodePart(*f) && f->FitShownCode(nullptr, false).isCode)
                    n = f->m_strValue.size();
            } else {
                n = BuildQRCodeText(merged->MergedData(nullptr, h)).size();
            }
            if (n > longest) {
                longest = n;
                best = i;
            }
        }
        it = records->longest.emplace(key, best).first;
    }
    if (it->second < 0)
        return false;
    host = records->Host(it->second);
    return true;
}

// The smallest module the part may be given: the printable one, or its own
// where its user made it finer.
struct Floor {
    double qrCell = 0;
    double narrowBar = 0;
};

// The module of the part's symbol as it draws now: QR cell or narrow bar
// (bar pitch for a customer barcode), millimetres; 0 when it does not draw.
// A merge frame takes the host's record; the part may be changed.
double ModuleOf(CLbParts &part, CLbEventDefine *host, bool *drawn = nullptr)
{
    bool ok = false;
    double module = 0;
    if (auto *qr = dynamic_cast<CLbQRcodeParts *>(&part)) {
        const CLbQRcodeParts::FittedSymbol fit = qr->FitSymbol(BuildQRCodeText(qr->m_data));
        ok = fit.fits;
        module = fit.settings.m_dCellSize;
    } else if (auto *merged = dynamic_cast<CLbFrameQRcodeParts *>(&part)) {
        const CLbQRcodeParts::FittedSymbol fit = merged->FitMergedSymbol(host);
        ok = fit.fits;
        module = fit.settings.m_dCellSize;
    } else if (auto *frame = dynamic_cast<CLbFrameParts *>(&part)) {
        frame->FetchValue(nullptr, host);
        const CLbFrameParts::CodeFit fit = frame->FitShownCode(nullptr);
        // A value that is no code of the frame's kind prints as text
        // whatever its size.
        ok = !fit.isCode || fit.fits;
        module = fit.isCode ? fit.module : 0;
    } else if (auto *fixed = dynamic_cast<CLbFixedSymbolParts *>(&part)) {
        ok = !fixed->m_bNotFit;
        if (auto *bar = dynamic_cast<CLbBarcodeParts *>(&part))
            module = ParseDecimal(bar->m_strNarrow);
    } else {
        ok = true;
    }
    if (drawn)
        *drawn = ok;
    return module;
}

bool IsQr(CLbParts &part)
{
    return dynamic_cast<CLbQRcodeParts *>(&part) || dynamic_cast<CLbFrameQRcodeParts *>(&part);
}

// Whether the part's symbol draws, with modules no finer than the floor.
bool Drawable(const CLbParts &part, const Floor &floor, CLbEventDefine *host)
{
    const std::unique_ptr<CLbParts> trial(const_cast<CLbParts &>(part).Clone());
    bool drawn = false;
    const double module = ModuleOf(*trial, host, &drawn);
    if (!drawn)
        return false;
    const double least = IsQr(*trial) ? floor.qrCell : floor.narrowBar;
    return module == 0 || module >= least - 0.005;
}

Floor FloorOf(const CLbParts &part, CLbEventDefine *host)
{
    const std::unique_ptr<CLbParts> trial(const_cast<CLbParts &>(part).Clone());
    const double module = ModuleOf(*trial, host);
    Floor floor;
    if (IsQr(*trial))
        floor.qrCell = std::min(kPrintableQrCell, module);
    else if (dynamic_cast<CLbBarcodeParts *>(trial.get()) ||
             (dynamic_cast<CLbFrameParts *>(trial.get()) &&
              static_cast<CLbFrameParts *>(trial.get())->m_nKind != CLbFrameParts::kCustomerBarcode))
        floor.narrowBar = std::min(kPrintableNarrowBar, module);
    return floor;
}

// The move (added to d) that brings the corners inside the label, the
// shortest way towards the label's anchor; none when even the anchor does
// not hold them.
std::optional<CPointD> PullInside(const Corners &corners, CPointD d, const LabelOutline &label)
{
    const Corners at = corners.Moved(d);
    if (label.Holds(at.c, 4))
        return d;
    const CPointD c = at.Centre(), a = label.Anchor(c);
    const CPointD to{a.x - c.x, a.y - c.y};
    if (!label.Holds(at.Moved(to).c, 4))
        return std::nullopt;
    double lo = 0, hi = 1;
    for (int i = 0; i < 20; ++i) {
        const double mid = (lo + hi) / 2;
        (label.Holds(at.Moved({to.x * mid, to.y * mid}).c, 4) ? hi : lo) = mid;
    }
    return CPointD{d.x + to.x * hi, d.y + to.y * hi};
}

// Whether the part fits inside the label anywhere (at the label's anchor).
bool FitsLabel(CLbParts &part, const LabelOutline &label)
{
    const Corners c(part);
    return PullInside(c, {0, 0}, label).has_value();
}

// Moves the part inside the label the shortest way; one too large for it is
// centred on the anchor. True when it moved.
bool MoveInside(CLbParts &part, const LabelOutline &label)
{
    const Corners c(part);
    std::optional<CPointD> d = PullInside(c, {0, 0}, label);
    if (!d) {
        const CPointD centre = c.Centre(), a = label.Anchor(centre);
        d = CPointD{a.x - centre.x, a.y - centre.y};
    }
    if (std::fabs(d->x) < 1e-9 && std::fabs(d->y) < 1e-9)
        return false;
    part.Move(d->x, d->y);
    return true;
}

} // namespace

CodeScaling ScaleKeepingCodesDrawable(CLbParts &part, double sx, double sy, const LabelOutline &label,
                                      MergeRecordHosts *records)
{
    const bool scaling = sx != 1 || sy != 1;
    CLbEventDefine *host = nullptr;
    const double least = std::min(sx, sy);
    auto asDesign = [&] {
        if (scaling)
            part.Scale(nullptr, sx, sy, CPointD{0, 0});
    };
    if (!SampleHost(part, records, host) || (scaling && !(least > 0))) {
        asDesign();
        return CodeScaling::kAsDesign;
    }
    const std::unique_ptr<CLbParts> before(part.Clone());
    const Floor floor = FloorOf(*before, host);
    // A symbol that did not draw before is scaled as any part: nothing of
    // it printed, and nothing is lost.
    if (!Drawable(*before, floor, host)) {
        asDesign();
        return CodeScaling::kAsDesign;
    }
    if (!scaling) {
        if (!FitsLabel(part, label))
            return CodeScaling::kTooLarge;
        return MoveInside(part, label) ? CodeScaling::kKept : CodeScaling::kAsDesign;
    }

    auto scaled = [&](double fx, double fy, CPointD centre) {
        std::unique_ptr<CLbParts> trial(before->Clone());
        trial->Scale(nullptr, fx, fy, centre);
        return trial;
    };
    {
        const std::unique_ptr<CLbParts> plain = scaled(sx, sy, CPointD{0, 0});
        if (Drawable(*plain, floor, host) && FitsLabel(*plain, label)) {
            part.Scale(nullptr, sx, sy, CPointD{0, 0});
            return MoveInside(part, label) ? CodeScaling::kKept : CodeScaling::kAsDesign;
        }
    }

    // Scaled about its own centre, as far as it still draws and fits the
    // label; the centre goes where the design's scaling takes it. A QR code
    // keeps its square; bars keep the width their modules need and the
    // height their bars need, each as little more than the design as will
    // do.
    const CPointD centre = BoundBox(*before).CenterPoint();
    auto draws = [&](double fx, double fy) { return Drawable(*scaled(fx, fy, centre), floor, host); };
    auto fits = [&](double fx, double fy) { return FitsLabel(*scaled(fx, fy, centre), label); };
    // The smallest factor in [lo, 1] at which drawsAt holds (it holds at 1).
    auto smallest = [](double lo, const auto &drawsAt) {
        if (drawsAt(lo))
            return lo;
        double hi = 1;
        for (int i = 0; i < 16; ++i) {
            const double mid = (lo + hi) / 2;
            (drawsAt(mid) ? hi : lo) = mid;
        }
        return hi;
    };
    double fx, fy;
    if (IsQr(*before)) {
        fx = fy = smallest(least, [&](double f) { return draws(f, f); });
    } else {
        fy = smallest(sy, [&](double f) { return draws(1, f); });
        fx = smallest(sx, [&](double f) { return draws(f, fy); });
    }
    if (!fits(fx, fy)) {
        // No size that draws fits the label: the code goes with the design
        // (a merge frame prints its digits) and is named; held larger it
        // would only cover the codes that do fit.
        asDesign();
        return CodeScaling::kTooLarge;
    }
    part.Scale(nullptr, fx, fy, centre);
    part.Move(centre.x * sx - centre.x, centre.y * sy - centre.y);
    MoveInside(part, label);
    return CodeScaling::kKept;
}

namespace {

// Room kept between two codes: the 2 mm quiet zone of a customer barcode,
// about what a QR code without its own quiet zone needs beside bars.
constexpr double kCodeGap = 20;

bool Overlap(const CRectD &a, const CRectD &b, double gap = 0)
{
    return a.left < b.right + gap && b.left < a.right + gap && a.top < b.bottom + gap && b.top < a.bottom + gap;
}

} // namespace

std::vector<CodeTrouble> FitPartsKeepingCodesReadable(const std::vector<CLbParts *> &parts, double sx, double sy,
                                                      const LabelOutline &label, const LabelOutline *before,
                                                      MergeRecordHosts *records)
{
    const bool scaling = sx != 1 || sy != 1;
    struct Code {
        CLbParts *part;
        CRectD before;
    };
    std::vector<Code> codes;
    std::vector<CodeTrouble> troubles;
    for (CLbParts *part : parts) {
        CLbEventDefine *host = nullptr;
        // A code the old label cut off did not read before: it goes as any
        // part.
        const bool code = SampleHost(*part, records, host) && (!before || before->Holds(Corners(*part).c, 4));
        if (!code) {
            if (scaling)
                part->Scale(nullptr, sx, sy, CPointD{0, 0});
            continue;
        }
        const CRectD was = BoundBox(*part);
        if (ScaleKeepingCodesDrawable(*part, sx, sy, label, records) == CodeScaling::kTooLarge)
            troubles.push_back({part, CodeTrouble::kOutside});
        else
            codes.push_back({part, was});
    }
    for (size_t i = 0; i < codes.size(); ++i) {
        CLbParts *part = codes[i].part;
        const Corners corners(*part);
        // The codes this one must keep clear of: those it did not overlap
        // in the design (codes laid over each other on purpose stay so).
        std::vector<CRectD> others;
        for (size_t j = 0; j < codes.size(); ++j)
            if (j != i && !Overlap(codes[i].before, codes[j].before))
                others.push_back(BoundBox(*codes[j].part));
        auto clear = [&](CPointD d, double gap) {
            const Corners moved = corners.Moved(d);
            if (!label.Holds(moved.c, 4))
                return false;
            const CRectD r = moved.Box();
            return std::none_of(others.begin(), others.end(),
                                [&](const CRectD &o) { return Overlap(r, o, gap - 0.5); });
        };
        if (clear({0, 0}, kCodeGap))
            continue;
        // The least move that clears every other code by a quiet zone, else
        // at all: beside one of them, or beside two, one on each axis, and
        // from there the least way into the label.
        const CRectD box = corners.Box();
        bool moved = false;
        CPointD best{0, 0};
        for (double gap : {kCodeGap, 0.0}) {
            if (gap == 0 && clear({0, 0}, 0))
                break; // clear where it is, only closer than the quiet zone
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
            const size_t straight = moves.size();
            for (size_t k = 0; k < straight; ++k)
                if (const std::optional<CPointD> in = PullInside(corners, moves[k], label))
                    moves.push_back(*in);
            for (const CPointD &d : moves)
                if (clear(d, gap) && (!moved || std::hypot(d.x, d.y) < std::hypot(best.x, best.y))) {
                    best = d;
                    moved = true;
                }
            if (moved)
                break;
        }
        if (moved)
            part->Move(best.x, best.y);
        else if (!clear({0, 0}, 0))
            troubles.push_back({part, CodeTrouble::kCovers});
    }
    return troubles;
}

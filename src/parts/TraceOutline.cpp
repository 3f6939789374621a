#include "parts/TraceOutline.h"

#include "foundation/FDC.h"
#include "parts/LbBezierParts.h"
#include "parts/LbParts.h"
#include "parts/PartGeometry.h"
#include "platform/DcRaster.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr uint8_t kMark = 0x10;
// Set with kMark on the second anchor of a sharp corner.
constexpr uint8_t kCornerMark = 0x20;
// How many times finer than the mask the part is drawn to place the outline.
constexpr int kFine = 4;

// The disc stamped for every part pixel at a margin of 10 cells: the runs of
// rows 1 to 19 of a 21 x 21 block, centred.
constexpr int kDiscRuns[19] = {5, 9, 13, 15, 15, 17, 17, 19, 19, 19, 19, 19, 17, 17, 15, 15, 13, 9, 5};

struct Grid {
    int w = 0, h = 0;
    std::vector<uint8_t> cells;
    uint8_t &at(int x, int y) { return cells[size_t(y) * size_t(w) + size_t(x)]; }
    bool filled(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < w && y < h && cells[size_t(y) * size_t(w) + size_t(x)] != 0;
    }
};

struct Chain {
    int startX = 0, startY = 0;
    std::vector<uint8_t> steps; // direction in bits 0-2, vertex mark in bit 4
};

void Stamp(Grid &g, int px, int py, int step)
{
    if (step == 10) {
        for (int r = 0; r < 19; ++r) {
            const int run = kDiscRuns[r], x0 = px + (21 - run) / 2;
            for (int c = 0; c < run; ++c)
                g.at(x0 + c, py + 1 + r) |= 1;
        }
        return;
    }
    // The tight outline keeps the whole step between it and the part: with
    // one cell, the part's edges (pens are whole pixels wide, right and
    // bottom edges stop a pixel short) can reach past the outline's cells.
    for (int r = 0; r <= 4; ++r)
        for (int c = 0; c <= 4; ++c)
            g.at(px + c, py + r) |= 1;
}

int NeighbourCode(const Grid &g, int x, int y)
{
    int code = 0;
    for (int d = 0; d < 8; ++d)
        if (g.filled(x + kDx[d], y + kDy[d]))
            code |= 1 << d;
    return code;
}

Chain TraceFrom(Grid &g, int sx, int sy, int code)
{
    Chain chain;
    chain.startX = sx;
    chain.startY = sy;
    int d = 0;
    if (code & 1) {
        d = 0;
        for (int k = 1; k < 8; ++k)
            if (!(code & (1 << k))) {
                d = k;
                break;
            }
    }
    d = (d + 4) % 8;
    int x = sx, y = sy;
    // A boundary has at most as many steps as the grid has cells, twice
    // over for diagonals; more means the trace went astray.
    const size_t limit = 4 * g.cells.size() + 16;
    do {
        g.at(x, y) = 3;
        d = (d + 4) % 8;
        int turns = 0;
        do {
            d = (d + 1) % 8;
        } while (!g.filled(x + kDx[d], y + kDy[d]) && ++turns < 8);
        if (turns >= 8)
            break;
        // A diagonal is recorded as two axis steps round the corner cell
        // that is empty when one of the two is: a corner on the filled side
        // could be a cell of the part itself.
        if (d % 2 == 0) {
            chain.steps.push_back(uint8_t(d));
        } else {
            int first = (d + 1) % 8, second = (d + 7) % 8;
            if (g.filled(x + kDx[first], y + kDy[first]) && !g.filled(x + kDx[second], y + kDy[second]))
                std::swap(first, second);
            chain.steps.push_back(uint8_t(first));
            chain.steps.push_back(uint8_t(second));
        }
        x += kDx[d];
        y += kDy[d];
    } while ((x != sx || y != sy) && chain.steps.size() < limit);
    return chain;
}

// The even spacing of anchors along a chain of n steps.
double EvenSpacing(int n)
{
    const int L = n / 100;
    const double P = L > 0 ? double(n / (5 * L)) : n / 100.0 * 5;
    return std::max(P, 1.0);
}

// Starts the chain half a spacing earlier. The first cell of the scan is
// where the top edge meets the turn down the left side, and the chain sets
// off round that turn: from there the first anchor falls a whole spacing
// on, past the turn, and the curve between would cut the corner off. Half
// a spacing back along the top edge, an anchor falls inside the turn, as
// at the other corners.
void StartHalfASpacingEarlier(Chain &chain)
{
    const int n = int(chain.steps.size());
    const int back = int(EvenSpacing(n) / 2);
    if (n < 2 || back < 1 || back >= n)
        return;
    const int from = n - back;
    int x = chain.startX, y = chain.startY;
    for (int k = 0; k < from; ++k) {
        x += kDx[chain.steps[size_t(k)] & 7];
        y += kDy[chain.steps[size_t(k)] & 7];
    }
    std::rotate(chain.steps.begin(), chain.steps.begin() + from, chain.steps.end());
    chain.startX = x;
    chain.startY = y;
}

void MarkEvenly(Chain &chain)
{
    const int n = int(chain.steps.size());
    const double P = EvenSpacing(n);
    int M = 1;
    for (int k = 1; k < n; ++k) {
        if (k >= int(std::trunc(P * M))) {
            chain.steps[size_t(k)] |= kMark;
            ++M;
        }
    }
}

int Dir(const Chain &c, int i)
{
    return c.steps[size_t(i)] & 7;
}

// Cuts the chain into digital straight runs: each run starts with a mark.
void MarkStraightRuns(Chain &chain)
{
    const int n = int(chain.steps.size());
    int start = 0;
    while (start < n) {
        if (start > 0)
            chain.steps[size_t(start)] |= kMark;
        int next = n; // where the next segment starts
        int M = Dir(chain, start), S = -1, run = 1, F = -1, K1 = -1, K2 = -1, lastS = -1;
        int j = start + 1;
        while (j < n && Dir(chain, j) == M)
            ++run, ++j;
        if (j >= n)
            break;
        const int X = Dir(chain, j);
        const int after = j + 1 < n ? Dir(chain, j + 1) : -1;
        int p = -1;
        if (after == X) {
            if (run > 1) {
                next = j;
            } else {
                S = M;
                M = X;
                run = 1;
                p = j + 1;
            }
        } else if (after == M) {
            S = X;
            F = run;
            run = 0;
            lastS = j;
            p = j + 1;
        } else {
            next = j;
        }
        if (p >= 0 && ((M - S + 8) % 8 != 2 && (M - S + 8) % 8 != 6)) {
            next = j;
            p = -1;
        }
        for (; p >= 0 && p < n; ++p) {
            const int d = Dir(chain, p);
            if (d == M) {
                ++run;
                if (K1 >= 0 && run > K1 + 1) {
                    next = p;
                    break;
                }
                continue;
            }
            if (d != S) {
                next = p;
                break;
            }
            const int r = run;
            if (F >= 0) {
                if (r < F - 1) {
                    next = lastS >= 0 ? lastS : p;
                    break;
                }
                F = -1;
            }
            if (K2 >= 0) {
                if (r != K1 && r != K2) {
                    next = p + 1 + (K1 - r);
                    break;
                }
            } else if (K1 < 0) {
                K1 = r;
            } else if (std::abs(K1 - r) == 1) {
                K2 = r;
            } else if (K1 != r) {
                next = p;
                break;
            }
            lastS = p;
            if (p + 1 >= n)
                break;
            const int following = Dir(chain, p + 1);
            if (following == M) {
                run = 0;
            } else if (following == S) {
                next = p;
                break;
            } else {
                next = p + 1;
                break;
            }
        }
        // Every segment moves on by at least one step.
        start = std::clamp(next, start + 1, n);
    }
}

double DegreesBetween(int bx, int by, int cx, int cy, int ax, int ay)
{
    const double toC = GetVectorAngle(cx - bx, cy - by), toA = GetVectorAngle(ax - bx, ay - by);
    return std::abs(toC - toA) * 180.0 / 3.14159265358979323846;
}

bool Sharp(double diff)
{
    return diff <= 135 || diff >= 225;
}

// Marks the step after every corner of 45 degrees or more, so that the curve
// gets a second anchor one cell after the corner.
void DoubleSharpCorners(Chain &chain)
{
    const int n = int(chain.steps.size());
    struct Vertex {
        int x, y, step;
    };
    std::vector<Vertex> v;
    int x = chain.startX, y = chain.startY;
    for (int k = 0; k < n; ++k) {
        if (chain.steps[size_t(k)] & kMark)
            v.push_back({x, y, k});
        x += kDx[Dir(chain, k)];
        y += kDy[Dir(chain, k)];
    }
    const Vertex s{chain.startX, chain.startY, 0};
    std::vector<int> marks;
    for (size_t i = 0; i < v.size(); ++i) {
        const Vertex &a = i == 0 ? s : v[i - 1];
        const Vertex &c = i + 1 == v.size() ? s : v[i + 1];
        if (Sharp(DegreesBetween(v[i].x, v[i].y, c.x, c.y, a.x, a.y)) && v[i].step + 1 < n)
            marks.push_back(v[i].step + 1);
    }
    if (!v.empty() && n > 1 && Sharp(DegreesBetween(s.x, s.y, v.front().x, v.front().y, v.back().x, v.back().y)))
        marks.push_back(1);
    for (int k : marks)
        if (!(chain.steps[size_t(k)] & kMark))
            chain.steps[size_t(k)] |= kMark | kCornerMark;
}

// The part as drawn at kFine times the mask's resolution; points and
// distances are in mask pixels.
struct FineMask {
    int w, h;
    const std::vector<uint8_t> &bits;

    // Calls visit(dx, dy) with the offset (in fine pixels) from (fx, fy) to
    // the nearest point of every fine pixel of the part within reach.
    template <typename Visit> void ForEachNear(double fx, double fy, int reach, Visit visit) const
    {
        const int x0 = std::max(int(fx) - reach, 0), x1 = std::min(int(fx) + reach, w - 1);
        const int y0 = std::max(int(fy) - reach, 0), y1 = std::min(int(fy) + reach, h - 1);
        for (int j = y0; j <= y1; ++j) {
            const double dy = std::clamp(fy, double(j), double(j + 1)) - fy;
            const uint8_t *row = bits.data() + size_t(j) * size_t(w);
            for (int i = x0; i <= x1; ++i)
                if (row[i])
                    visit(std::clamp(fx, double(i), double(i + 1)) - fx, dy);
        }
    }

    // Whether the part paints the fine pixel under a point (mask pixels) or
    // one beside it: a stroke thinner than a fine pixel can lie between
    // the pixels the drawing sets.
    bool PaintedNear(double x, double y) const
    {
        const int fx = int(std::floor(x * kFine)), fy = int(std::floor(y * kFine));
        for (int j = std::max(fy - 1, 0); j <= std::min(fy + 1, h - 1); ++j)
            for (int i = std::max(fx - 1, 0); i <= std::min(fx + 1, w - 1); ++i)
                if (bits[size_t(j) * size_t(w) + size_t(i)])
                    return true;
        return false;
    }

    // The point set `distance` away from the nearest point of the part, but
    // moved by no more than half a pixel on either axis: the cell it stands
    // for keeps its place in the outline's shape, and only the half a cell
    // the mask's grid costs goes. Measured straight, as the disc stamp grows
    // the mask, the point moves along the line from the nearest point.
    // Measured as the larger of the two axis distances, as the square stamp
    // grows the mask, it moves only along the axes on which it is (within
    // half a pixel) that far: beside an edge straight across it, off a
    // corner onto the square round it. A point with nothing of the part
    // within reach, or on it, stays.
    CPointD AwayFromNearest(CPointD p, double distance, bool square) const
    {
        const double fx = p.x * kFine, fy = p.y * kFine;
        constexpr double kNone = std::numeric_limits<double>::max();
        double best = kNone, bestStraight = kNone, nx = 0, ny = 0;
        const int reach = int(std::ceil((distance + 3) * kFine * (square ? 1.5 : 1.0)));
        ForEachNear(fx, fy, reach, [&](double dx, double dy) {
            const double straight = dx * dx + dy * dy;
            const double d = square ? std::max(std::abs(dx), std::abs(dy)) : straight;
            if (d < best || (d == best && straight < bestStraight))
                best = d, bestStraight = straight, nx = dx, ny = dy;
        });
        if (best == kNone || best <= 0)
            return p;
        // (nx, ny) runs from the point to the part; (mx, my) is the move.
        double mx, my;
        if (square) {
            auto move = [&](double to) {
                return std::abs(to) >= best - kFine / 2.0 ? to - std::copysign(distance * kFine, to) : 0.0;
            };
            mx = move(nx);
            my = move(ny);
        } else {
            const double k = 1 - distance * kFine / std::sqrt(best);
            mx = nx * k;
            my = ny * k;
        }
        constexpr double kRoom = kFine / 2.0;
        return {(fx + std::clamp(mx, -kRoom, kRoom)) / kFine, (fy + std::clamp(my, -kRoom, kRoom)) / kFine};
    }
};

} // namespace

void TraceMaskSize(int lw, int lh, int &width, int &height)
{
    width = height = 0;
    if (lw <= 0 || lh <= 0)
        return;
    double e;
    if (lh >= lw)
        e = lh / lw >= 10 ? 1000.0 / lh : 100.0 / lw;
    else
        e = lw / lh >= 10 ? 1000.0 / lw : 100.0 / lh;
    width = int(e * lw);
    height = int(e * lh);
}

bool TraceOutline(CLbParts *part, std::list<CLbParts *> &out, int mode)
{
    if (!part)
        return false;
    CPointD c[4];
    part->GetOutlinePolygon(c, 5.0);
    const CRectD box = BoxOf(4, c);
    if (!(std::abs(box.left) < 1e6 && std::abs(box.right) < 1e6 && std::abs(box.top) < 1e6 &&
          std::abs(box.bottom) < 1e6))
        return false;
    const IntRect extent = box.ToCRect();
    const int left = extent.left, top = extent.top, lw = extent.Width(), lh = extent.Height();
    int width, height;
    TraceMaskSize(lw, lh, width, height);
    if (width < 3 || height < 3)
        return true;
    const int step = mode == 1 ? 2 : 10;

    // Two renderings, over white and over black: a pixel belongs to the part
    // where either shows anything but its background. The mask is drawn at
    // its own resolution; a second drawing, kFine times finer, only places
    // the outline's anchors.
    auto render = [&](int scale, std::vector<uint8_t> &bits) {
        const int w = width * scale, h = height * scale;
        bits.assign(size_t(w) * size_t(h), 0);
        for (COLORREF ground : {RGB(255, 255, 255), RGB(0, 0, 0)}) {
            RasterDc dc(w, h);
            if (dc.Image().isNull())
                return false;
            dc.FillRect({0, 0, w, h}, Brush::Solid(ground));
            dc.SetMapMode(MM_ANISOTROPIC);
            dc.SetViewportOrg(scale, scale);
            dc.SetViewportExt((width - 2) * scale, (height - 2) * scale);
            dc.SetWindowOrg(left, top);
            dc.SetWindowExt(lw, lh);
            if (part->HasOutlineShape() || ground == RGB(0, 0, 0))
                part->Draw(&dc, nullptr);
            else
                part->DrawBoundRect(&dc, 0);
            dc.End();
            const QImage &img = dc.Image();
            const QRgb bg = qRgb(GetRValue(ground), GetGValue(ground), GetBValue(ground)) & 0xFFFFFF;
            for (int y = 0; y < h; ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
                for (int x = 0; x < w; ++x)
                    if ((line[x] & 0xFFFFFF) != bg)
                        bits[size_t(y) * size_t(w) + size_t(x)] = 1;
            }
        }
        return true;
    };
    std::vector<uint8_t> painted, fine;
    if (!render(1, painted) || !render(kFine, fine))
        return false;
    // A pixel of the mask belongs to the part when the part paints any of
    // it: drawn coarsely, a picture's thin tip can fall between the pixels
    // the scaling reads, and the outline would cut it off.
    for (int y = 0; y < height * kFine; ++y)
        for (int x = 0; x < width * kFine; ++x)
            if (fine[size_t(y) * size_t(width * kFine) + size_t(x)])
                painted[size_t(y / kFine) * size_t(width) + size_t(x / kFine)] = 1;

    Grid g;
    g.w = width + 2 * step;
    g.h = height + 2 * step;
    g.cells.assign(size_t(g.w) * size_t(g.h), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (painted[size_t(y) * size_t(width) + size_t(x)])
                Stamp(g, x, y, step);

    // A cell stands for the mask pixel it was stamped from (its centre half a
    // pixel in); the pixel goes back to layout units through the mapping the
    // part was drawn with (its viewport starts one pixel in and is two
    // pixels narrower than the mask). Cells alone leave the outline up to a
    // pixel nearer the part on one side than on the other, so each anchor is
    // then set at one distance from the fine drawing, by the stamp's own
    // measure: the disc reaches 9 cells and the square 2 from a pixel's
    // centre, which puts the cells half a pixel less from the part's edge on
    // average; a quarter pixel of that is kept for the curve between anchors.
    const double cw = double(lw) / (width - 2), ch = double(lh) / (height - 2);
    const double distance = (step == 10 ? 9 : step) - 0.25;
    const FineMask mask{width * kFine, height * kFine, fine};
    auto toMask = [&](int cx, int cy) {
        return mask.AwayFromNearest(CPointD(cx - step + 0.5, cy - step + 0.5), distance, step != 10);
    };
    auto toLayout = [&](CPointD p) { return CPointD(left + (p.x - 1) * cw, top + (p.y - 1) * ch); };

    for (int y = 1; y < g.h - 1; ++y) {
        for (int x = 1; x < g.w - 1; ++x) {
            if (g.at(x, y) != 1)
                continue;
            const int code = NeighbourCode(g, x, y);
            if ((code & 0x55) == 0x55)
                continue;
            Chain chain;
            chain.startX = x;
            chain.startY = y;
            if (code != 0)
                chain = TraceFrom(g, x, y, code);
            else
                g.at(x, y) = 3;
            if (mode == 1) {
                MarkStraightRuns(chain);
                DoubleSharpCorners(chain);
            } else {
                StartHalfASpacingEarlier(chain);
                MarkEvenly(chain);
            }
            // The anchors: where along the chain each stands (the cells
            // reached after so many steps) and its point in mask pixels.
            std::vector<int> cellX{chain.startX}, cellY{chain.startY};
            for (uint8_t s : chain.steps) {
                cellX.push_back(cellX.back() + kDx[s & 7]);
                cellY.push_back(cellY.back() + kDy[s & 7]);
            }
            struct Anchor {
                int at;
                CPointD p;
            };
            std::vector<Anchor> anchors{{0, toMask(chain.startX, chain.startY)}};
            int previous = 0;
            for (size_t k = 0; k < chain.steps.size(); ++k) {
                const uint8_t s = chain.steps[k];
                if ((s & kMark) && mode == 1) {
                    // A corner's two anchors, a cell apart, can be set on one
                    // point in a notch, and the curve would then swing wide
                    // round it: the second keeps its cell's step from the
                    // first.
                    CPointD p = toMask(cellX[k], cellY[k]);
                    const CPointD &last = anchors.back().p;
                    if ((s & kCornerMark) && std::hypot(p.x - last.x, p.y - last.y) < 0.5)
                        p = CPointD(last.x + kDx[previous], last.y + kDy[previous]);
                    anchors.push_back({int(k), p});
                }
                previous = s & 7;
                if ((s & kMark) && mode != 1)
                    anchors.push_back({int(k) + 1, toMask(cellX[k + 1], cellY[k + 1])});
            }
            // The curve between two anchors may still bend into what the
            // part paints (round a sharp tip, past a notch): such a segment
            // gets an anchor at the chain's cell halfway between its two,
            // until the curve keeps off the part or no cell is left.
            const int n = int(chain.steps.size());
            auto build = [&] {
                auto c = std::make_unique<CLbBezierParts>();
                for (const Anchor &a : anchors)
                    c->AddPoint(toLayout(a.p));
                if (c->GetSegmentCount() >= 3 && !c->IsClosed())
                    c->ToggleClosed();
                return c;
            };
            auto curve = build();
            for (int round = 0; round < 8 && curve->GetSegmentCount() >= 3; ++round) {
                const CPointD *pts = curve->PointArray();
                const int segments = curve->GetSegmentCount() + 1;
                if (segments != int(anchors.size()))
                    break; // anchors on one point were merged: leave the curve
                std::vector<Anchor> more;
                for (int i = 0; i < segments; ++i) {
                    bool crosses = false;
                    for (int j = 1; j < 32 && !crosses; ++j) {
                        const CPointD q = BezierPointAt(j / 32.0, pts + 3 * i);
                        crosses = mask.PaintedNear((q.x - left) / cw + 1, (q.y - top) / ch + 1);
                    }
                    more.push_back(anchors[size_t(i)]);
                    const int from = anchors[size_t(i)].at;
                    const int to = i + 1 < segments ? anchors[size_t(i) + 1].at : n + anchors[0].at;
                    if (crosses && to - from >= 2) {
                        const int mid = (from + to) / 2, cell = mid % std::max(n, 1);
                        more.push_back({mid, toMask(cellX[size_t(cell)], cellY[size_t(cell)])});
                    }
                }
                if (more.size() == anchors.size())
                    break;
                anchors = std::move(more);
                curve = build();
            }
            // Fewer than four anchors enclose nothing worth cutting.
            if (curve->GetSegmentCount() < 3)
                continue;
            out.push_back(curve.release());
        }
    }
    return true;
}

#include "parts/TraceOutline.h"

#include "parts/LbBezierParts.h"
#include "parts/LbParts.h"
#include "parts/PartGeometry.h"
#include "platform/DcRaster.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr uint8_t kMark = 0x10;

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

void MarkEvenly(Chain &chain)
{
    const int n = int(chain.steps.size());
    const int L = n / 100;
    double P = L > 0 ? double(n / (5 * L)) : n / 100.0 * 5;
    P = std::max(P, 1.0);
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
        chain.steps[size_t(k)] |= kMark;
}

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
    // where either shows anything but its background.
    std::vector<uint8_t> painted(size_t(width) * size_t(height), 0);
    for (COLORREF ground : {RGB(255, 255, 255), RGB(0, 0, 0)}) {
        RasterDc dc(width, height);
        if (dc.Image().isNull())
            return false;
        dc.FillRect({0, 0, width, height}, Brush::Solid(ground));
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetViewportOrg(1, 1);
        dc.SetViewportExt(width - 2, height - 2);
        dc.SetWindowOrg(left, top);
        dc.SetWindowExt(lw, lh);
        if (part->HasOutlineShape() || ground == RGB(0, 0, 0))
            part->Draw(&dc, nullptr);
        else
            part->DrawBoundRect(&dc, 0);
        dc.End();
        const QImage &img = dc.Image();
        const QRgb bg = qRgb(GetRValue(ground), GetGValue(ground), GetBValue(ground));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != (bg & 0xFFFFFF))
                    painted[size_t(y) * size_t(width) + size_t(x)] = 1;
    }

    Grid g;
    g.w = width + 2 * step;
    g.h = height + 2 * step;
    g.cells.assign(size_t(g.w) * size_t(g.h), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (painted[size_t(y) * size_t(width) + size_t(x)])
                Stamp(g, x, y, step);

    // A cell goes back to the layout point at its pixel's centre through the
    // mapping the part was drawn with (its viewport starts one pixel in and
    // is two pixels narrower than the mask): any other scale pulls the
    // outline in by up to a cell, onto or into the part.
    const double cw = double(lw) / (width - 2), ch = double(lh) / (height - 2);
    auto toLayout = [&](int cx, int cy) {
        return CPointD(left + (cx - step - 1 + 0.5) * cw, top + (cy - step - 1 + 0.5) * ch);
    };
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
                MarkEvenly(chain);
            }
            auto curve = std::make_unique<CLbBezierParts>();
            curve->AddPoint(toLayout(chain.startX, chain.startY));
            int cx = chain.startX, cy = chain.startY;
            for (uint8_t s : chain.steps) {
                const int d = s & 7;
                if ((s & kMark) && mode == 1)
                    curve->AddPoint(toLayout(cx, cy));
                cx += kDx[d];
                cy += kDy[d];
                if ((s & kMark) && mode != 1)
                    curve->AddPoint(toLayout(cx, cy));
            }
            // Fewer than four anchors enclose nothing worth cutting.
            if (curve->GetSegmentCount() < 3)
                continue;
            if (!curve->IsClosed())
                curve->ToggleClosed();
            out.push_back(curve.release());
        }
    }
    return true;
}

// part-gallery kind "metafiles": a 16-bit metafile and an enhanced metafile
// of our own, played plain, stretched and turned with their parts, and the
// break-up of marker-pen lines into cut and fold line parts.
#include "Gallery.h"

#include "../../tests/support/MetafileBytes.h"
#include "image/WMF.h"
#include "parts/LbPage.h"
#include "parts/LbWmfParts.h"

#include <cmath>
#include <memory>

namespace {

using gallery::Caption;
using gallery::Cell;
using gallery::GridCell;

// A house under a sun with a label and a small picture: pens, brushes,
// polygons, ellipses, text, a bitmap and a clip.
std::vector<uint8_t> HouseWmf()
{
    mfbytes::Wmf w;
    w.objects = 8;
    w.Window(0, 0, 1000, 1000)
        .Pen(0, 12, 0x202020)    // 0
        .Brush(0, 0xF0D8A0)      // 1 sky
        .Brush(0, 0x3070C0)      // 2 roof
        .Brush(0, 0x60C8FF)      // 3 wall
        .Brush(0, 0x20C0FF)      // 4 sun
        .Select(0)
        .Select(1)
        .Rec(0x041B, {1000, 1000, 0, 0})
        .Select(4)
        .Rec(0x0418, {300, 950, 100, 750})
        .Select(3)
        .Polygon({{200, 500}, {800, 500}, {800, 900}, {200, 900}})
        .Select(2)
        .Polygon({{150, 520}, {500, 220}, {850, 520}})
        .Rec(0x001E, {}) // SaveDC
        .ClipRect(200, 600, 500, 900)
        .StretchDib(300, 620, 160, 160, 4, 4, 0xA04020)
        .Rec(0x0127, {-1}) // RestoreDC
        .Font(110, "Arial", 0)
        .Select(5)
        .Rec(0x0102, {TRANSPARENT})
        .Rec(0x0209, {0x0000, 0x0000})
        .Text(560, 640, "WMF");
    return w.Bytes(1440, 0, 0, 1000, 1000);
}

// Curves, a star with the winding fill, a clipped hatch and Japanese text.
std::vector<uint8_t> CurvesEmf()
{
    mfbytes::Emf e;
    e.handles = 6;
    e.Pen(1, 0, 8, 0x8000A0)
        .Select(1)
        .Brush(2, 0, 0xC0E0FF)
        .Select(2)
        .Rec(44, {20, 20, 780, 480, 120, 120})
        .Brush(3, 2, 0x0060FF, 5)
        .Select(3)
        .PolyBezier({{60, 400}, {200, 40}, {400, 520}, {560, 120}, {640, 0}, {700, 300}, {740, 420}})
        .Rec(19, {WINDING})
        .Polygon({{400, 60}, {460, 240}, {300, 130}, {500, 130}, {340, 240}})
        .Rec(33, {})
        .ClipRect(560, 280, 760, 460)
        .Rec(42, {520, 240, 800, 500})
        .Rec(34, {uint32_t(-1)})
        .Font(4, 70, QStringLiteral("IPAGothic"))
        .Select(4)
        .Rec(18, {TRANSPARENT})
        .TextW(60, 420, QStringLiteral("拡張メタファイル"));
    return e.Bytes(0, 0, 8000, 5000);
}

// A square drawn in cut-marker pen and a diagonal in fold-marker pen.
std::vector<uint8_t> MarkerWmf()
{
    mfbytes::Wmf w;
    w.objects = 4;
    w.Window(0, 0, 1440, 1440)
        .Pen(0, 20, 0x4080FF)
        .Select(0)
        .Rec(0x0418, {1300, 1300, 140, 140})
        .Brush(BS_NULL, 0)
        .Select(1)
        .Pen(0, 5, kCutMarkerColor)
        .Select(2)
        .Polygon({{100, 100}, {1340, 100}, {1340, 1340}, {100, 1340}})
        .Pen(0, 10, kFoldMarkerColor)
        .Select(3)
        .MoveTo(100, 720)
        .LineTo(1340, 720);
    return w.Bytes(1440, 0, 0, 1440, 1440);
}

std::unique_ptr<CLbWmfParts> Part(const std::vector<uint8_t> &bytes, bool enhanced, const Cell &c, double angle)
{
    auto part = std::make_unique<CLbWmfParts>(CRectD(c.x + 60, c.y + 120, c.x + c.w - 60, c.y + c.h - 60));
    CWMF &m = part->EnsureMetafile();
    if (enhanced)
        m.LoadEnhancedBytes(bytes);
    else
        m.LoadWindowsBytes(bytes);
    part->SetAngle(angle);
    return part;
}

void Draw(Dc &dc, int)
{
    const auto house = HouseWmf(), curves = CurvesEmf(), marker = MarkerWmf();
    struct Case {
        const char *caption;
        const std::vector<uint8_t> *bytes;
        bool enhanced;
        double angle;
    } cases[] = {
        {"WMF (placeable)", &house, false, 0},
        {"WMF 30° 回転", &house, false, 30},
        {"EMF", &curves, true, 0},
        {"EMF 330° 回転", &curves, true, 330},
        {"マーカー線の WMF", &marker, false, 0},
    };
    int i = 0;
    for (const Case &c : cases) {
        const Cell cell = GridCell(i++, 2, 100, 100, 950, 900);
        Caption(dc, cell.x + 60, cell.y + 40, c.caption);
        auto part = Part(*c.bytes, c.enhanced, cell, c.angle);
        part->Draw(&dc, nullptr);
    }
    // The break-up: the marker lines become cut (solid) and fold lines.
    const Cell cell = GridCell(i, 2, 100, 100, 950, 900);
    Caption(dc, cell.x + 60, cell.y + 40, "分解後 (カット線・折り線)");
    auto part = Part(marker, false, cell, 0);
    CLbPage page;
    part->ConvertToParts(&page);
    part->Draw(&dc, nullptr);
    for (CLbParts *p : page.GetParts())
        p->Draw(&dc, nullptr);
}

const gallery::Registrar reg{{"metafiles", "metafile parts: WMF and EMF played, turned and broken up", 1, &Draw}};

} // namespace

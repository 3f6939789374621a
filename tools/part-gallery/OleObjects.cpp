// part-gallery kind "ole": OLE parts drawing the pictures their stored
// objects carry (a bitmap, a 16-bit and an enhanced metafile), one of them
// turned (the object stays upright in the box around the turned frame,
// shown in grey), and the named frames of objects without a picture.
#include "Gallery.h"

#include "../../tests/support/CompoundFileBytes.h"
#include "../../tests/support/MetafileBytes.h"
#include "parts/LbCntrItem.h"
#include "parts/LbOLEParts.h"

#include <memory>

namespace {

using gallery::Caption;
using gallery::Cell;
using gallery::GridCell;

std::vector<uint8_t> Storage(std::vector<uint8_t> picture, const std::string &user)
{
    std::vector<cfbytes::Stream> s{{cfbytes::CompObjName(), cfbytes::CompObjStream(user, "")}};
    if (!picture.empty())
        s.push_back({cfbytes::PresName(0), std::move(picture)});
    return cfbytes::Build(s);
}

// A bar chart as a 16-bit metafile.
std::vector<uint8_t> ChartWmf()
{
    mfbytes::Wmf w;
    w.objects = 5;
    w.Window(0, 0, 1000, 700)
        .Pen(0, 8, 0x404040)
        .Brush(0, 0xFFFFFF)
        .Brush(0, 0xC07030)
        .Brush(0, 0x3090E0)
        .Select(0)
        .Select(1)
        .Rec(0x041B, {700, 1000, 0, 0})
        .Select(2)
        .Rec(0x041B, {650, 250, 300, 100})
        .Rec(0x041B, {650, 550, 150, 400})
        .Select(3)
        .Rec(0x041B, {650, 850, 420, 700})
        .Font(80, "Arial", 0)
        .Select(4)
        .Rec(0x0102, {1})
        .Text(80, 40, "Sales");
    return w.Bytes();
}

// A drawing as an enhanced metafile (frame 40 x 30 mm, 10 units to the mm).
std::vector<uint8_t> DrawingEmf()
{
    mfbytes::Emf e;
    e.handles = 3;
    e.Pen(1, 0, 20, 0x206020)
        .Select(1)
        .Brush(2, 0, 0x80E0A0)
        .Select(2)
        .Polygon({{20, 150}, {200, 20}, {380, 150}, {200, 240}})
        .PolyBezier({{20, 280}, {120, 160}, {280, 320}, {380, 250}});
    return e.Bytes(0, 0, 4000, 3000);
}

void Draw(Dc &dc, int)
{
    using P = OlePresentation;
    const auto chart = ChartWmf(), drawing = DrawingEmf(), dib = cfbytes::SolidDib(4, 3, 0xE04060);
    struct Case {
        const char *caption;
        std::vector<uint8_t> picture;
        const char *name;
        double angle;
    } cases[] = {
        {"ビットマップの表示", cfbytes::PresentationStream(P::kDib, 1, 4000, 3000, dib), "Paint", 0},
        {"WMF の表示", cfbytes::PresentationStream(P::kMetafilePict, 1, 5000, 3500, chart), "Chart", 0},
        {"EMF の表示", cfbytes::PresentationStream(P::kEnhMetafile, 1, 4000, 3000, drawing), "Drawing", 0},
        {"WMF 30° 回転 (外接矩形に表示)", cfbytes::PresentationStream(P::kMetafilePict, 1, 5000, 3500, chart),
         "Chart", 30},
        // The name is 表計算グラフ in code page 932.
        {"表示データなし (名前付きの枠)", {}, "\x95\x5c\x8c\x76\x8e\x5a\x83\x4f\x83\x89\x83\x74", 0},
        {"表示データなし (名前なし)", {}, "", 0},
    };
    int i = 0;
    for (Case &c : cases) {
        const Cell cell = GridCell(i++, 2, 100, 100, 950, 900);
        Caption(dc, cell.x + 60, cell.y + 40, c.caption);
        CLbOLEParts part(CRectD(cell.x + 150, cell.y + 220, cell.x + cell.w - 150, cell.y + cell.h - 160));
        auto *item = new CLbCntrItem;
        item->SetStoredBytes({}, Storage(std::move(c.picture), c.name));
        part.SetItem(item);
        part.SetAngle(c.angle);
        part.Draw(&dc, nullptr);
        if (c.angle != 0) {
            CPointD p[4];
            part.GetBoundPolygon(p, 0);
            IntPoint pts[4];
            for (int k = 0; k < 4; ++k)
                pts[k] = {int(p[k].x), int(p[k].y)};
            const Pen old = dc.SelectPen(Pen::Create(PS_DASH, 0, RGB(150, 150, 150)));
            const Brush oldBrush = dc.SelectBrush(Brush::Null());
            dc.Polygon(pts, 4);
            dc.SelectPen(old);
            dc.SelectBrush(oldBrush);
        }
    }
}

const gallery::Registrar reg{{"ole", "OLE parts: stored pictures, turned, and named frames without a picture", 1, &Draw}};

} // namespace

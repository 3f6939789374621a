// part-gallery kind "art-text": every envelope (flat and extruded), text on
// every path shape in both measuring directions, fills, gradients, outlines,
// turns and mirrors, and every envelope with a mixed, a short and a
// column-measured text.
#include "Gallery.h"

#include "../../tests/textengine/ArtTextFixtures.h"
#include "textparts/LbArtTextParts.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using gallery::Caption;
using gallery::Cell;
using gallery::GridCell;

// A part of the block at the top-left of a cell, shrunk to fit the cell.
void Place(Dc &dc, ARTTEXTPARAM p, const Cell &c, double angle = 0, uint16_t flip = 0)
{
    // Position, size and turn are settled in steps: the block is made at the corner of the cell,
    // measured, shrunk if needed, and then turned and mirrored. The extent is read before
    // SetAngle, so the fit holds for the upright block and a turned one can reach past the room
    // reckoned here.
    CLbArtTextParts part;
    part.CreateFromParam(p, 254.0, {c.x, c.y});
    const CPointD e = part.EngineExtent();
    // The smaller of the two ratios keeps the proportions, with 20 units of width and 50 of height
    // left free. In a 490 x 300 cell a block of 940 x 200 gives 470 / 940 = 0.5 and 250 / 200 =
    // 1.25, so it is halved. The floor of 1.0 keeps an empty extent from dividing by zero.
    const double room = std::min((c.w - 20) / std::max(e.x, 1.0), (c.h - 50) / std::max(e.y, 1.0));
    // A block that already fits keeps its size, so small texts are not blown up to fill the cell.
    if (room < 1)
        part.Scale(nullptr, room, room, {c.x, c.y});
    if (angle != 0)
        part.SetAngle(angle);
    part.SetFlipFlags(flip);
    // Comes after the scale, the angle and the flip flags, so that the geometry is worked out from
    // their final values before drawing.
    part.RecalcGeometry();
    part.DrawDirect(&dc, nullptr);
}

// The meaning of kind depends on geometry: with 1 it is the number of an envelope, with 0 the
// number of a path shape. The text is measured here, while looks can still be overwritten by the
// caller before Place.
ARTTEXTPARAM Block(const char *text, int geometry, int kind, COLORREF fill, int size = 160)
{
    ARTTEXTPARAM p = MeasuredArtParam(text, geometry, kind, size);
    p.set<uint32_t>(art::FillColor, fill);
    // The outline is on with width 0 by default; DrawLooks writes its own values over both fields.
    p.set<uint16_t>(art::OutlineOn, 1);
    p.set<uint16_t>(art::OutlineWidth, 0);
    p.set<uint32_t>(art::OutlineColor, RGB(20, 20, 60));
    return p;
}

void DrawEnvelopes(Dc &dc, bool extruded)
{
    Caption(dc, 80, 60, extruded ? "変形文字 31 種（立体）" : "変形文字 31 種");
    // The 31 envelopes take 8 rows of four, and 120 + 8 * 340 = 2840 still lies inside the sheet
    // height of 2970. Taller cells or more kinds have to be checked against that.
    for (int kind = 0; kind < 31; ++kind) {
        const Cell c = GridCell(kind, 4, 80, 120, 490, 340);
        char caption[16];
        std::snprintf(caption, sizeof caption, "%d", kind);
        Caption(dc, c.x, c.y, caption, 24);
        ARTTEXTPARAM p = Block("ＶＥＳＫ文字", 1, kind, RGB(30, 90, 200));
        if (extruded) {
            // The type given to set differs from field to field, 32 bits here and 16 for
            // OutlineOn, so keep it when changing a value.
            p.set<uint32_t>(art::On3D, 1);
            p.set<uint32_t>(art::SideColor, RGB(240, 160, 40));
            p.set<double>(art::AngleX, 20);
            p.set<double>(art::AngleY, -25);
        }
        // The top 40 units belong to the number above the block. Of the 340 in the cell 300 go to
        // Place, which leaves 250 for the block itself.
        Place(dc, p, {c.x, c.y + 40, c.w, c.h - 40});
    }
}

// Every envelope with three texts: a mixed line as the sheet makes it, a
// short full-width one, and the mixed line measured down the column.
void DrawEnvelopeTexts(Dc &dc, int first, int last)
{
    // Kana and kanji take three bytes each in UTF-8, so the heading needs about 70 bytes. A longer
    // one would be cut by snprintf, perhaps in the middle of a character.
    char caption[96];
    std::snprintf(caption, sizeof caption, "変形文字 %d〜%d × 文字列 3 種 (横 / 全角 / 縦に測る)", first, last);
    Caption(dc, 80, 60, caption);
    // The first and third texts are the same on purpose: the third column differs just by
    // MeasureArtDown, so the two measuring directions can be compared side by side.
    const char *const texts[3] = {"Happy 新年 2027", "ＶＥＳＫ", "Happy 新年 2027"};
    for (int kind = first; kind <= last; ++kind)
        for (int column = 0; column < 3; ++column) {
            // One envelope fills one row. With first = 16, kind 17 and column 2 give index 1 * 3 +
            // 2 = 5, the last cell of the second row. Sixteen rows of 176 end at 120 + 2816 =
            // 2936, which is why the kinds are split over two sheets.
            const Cell c = GridCell((kind - first) * 3 + column, 3, 80, 120, 650, 176);
            if (column == 0) {
                std::snprintf(caption, sizeof caption, "%d", kind);
                Caption(dc, c.x, c.y, caption, 24);
            }
            ARTTEXTPARAM p = Block(texts[column], 1, kind, RGB(30, 90, 200));
            // Block has measured the text across the line, so measuring it down has to come
            // afterwards to replace that result.
            if (column == 2)
                MeasureArtDown(p);
            // The number stands to the left here, so 40 units come off the width and not the
            // height. The 30 added to the height offset part of the 50 that Place keeps free: 176
            // + 30 - 50 leaves 156.
            Place(dc, p, {c.x + 40, c.y, c.w - 40, c.h + 30});
        }
}

void DrawPaths(Dc &dc)
{
    Caption(dc, 80, 60, "曲線文字: 形 0〜9（横に測る / 縦に測る）");
    for (int vertical = 0; vertical < 2; ++vertical)
        for (int shape = 0; shape < 10; ++shape) {
            // The vertical set starts at index 10, directly after the ten horizontal ones, so it
            // begins in the third column of the third row and not on a row of its own.
            const Cell c = GridCell(shape + vertical * 10, 4, 80, 120, 490, 560);
            char caption[32];
            std::snprintf(caption, sizeof caption, "%d %s", shape, vertical ? "縦" : "横");
            Caption(dc, c.x, c.y, caption, 24);
            ARTTEXTPARAM p = Block("曲線にそう文字", 0, shape, RGB(200, 40, 60));
            if (vertical)
                MeasureArtDown(p);
            Place(dc, p, {c.x, c.y + 40, c.w, c.h - 40});
        }
}

void DrawLooks(Dc &dc)
{
    Caption(dc, 80, 60, "塗り・縁・グラデーション・回転・反転");
    // A fill of 0 is none, 1 plain, 2 hatched and 3 a gradient, as the captions say. Flip 1
    // mirrors left to right and 2 top to bottom. The rows below are positional, so a new field
    // must be added to each of them.
    struct Look {
        const char *caption;
        int fill;
        int hatch;
        bool outline;
        int gradShape;
        double angle;
        uint16_t flip;
        bool depth;
    };
    const Look looks[] = {
        {"単色", 1, 0, false, 0, 0, 0, false},       {"網掛け＋縁", 2, 5, true, 0, 0, 0, false},
        {"塗りなし＋縁", 0, 0, true, 0, 0, 0, false}, {"グラデーション", 3, 0, true, 0, 0, 0, false},
        {"円形グラデーション", 3, 0, false, 2, 0, 0, false}, {"回転 30°", 1, 0, true, 0, 30, 0, false},
        {"左右反転", 1, 0, true, 0, 0, 1, false},     {"上下反転", 1, 0, true, 0, 0, 2, false},
        {"立体＋グラデーション", 3, 0, true, 0, 0, 0, true}, {"立体 回転 20°", 1, 0, true, 0, 20, 0, true},
    };
    int index = 0;
    // The ten looks are drawn on envelope 2 first (cells 0 to 9) and then on path shape 1 (cells
    // 10 to 19). The index runs on across both passes.
    for (int geometry = 1; geometry >= 0; --geometry)
        for (const Look &l : looks) {
            const Cell c = GridCell(index++, 4, 80, 120, 490, 280);
            Caption(dc, c.x, c.y, l.caption, 24);
            ARTTEXTPARAM p = Block("Art 文字", geometry, geometry ? 2 : 1, RGB(40, 150, 60));
            p.set<uint16_t>(art::FillKind, uint16_t(l.fill));
            p.set<uint16_t>(art::Hatch, uint16_t(l.hatch));
            p.set<uint32_t>(art::HatchColor, RGB(20, 60, 160));
            // Replaces the colour passed to Block: the hatched look gets a pale ground so that its
            // dark blue lines stand out.
            p.set<uint32_t>(art::FillColor, l.fill == 2 ? RGB(220, 230, 255) : RGB(40, 150, 60));
            p.set<uint16_t>(art::OutlineOn, l.outline ? 1 : 0);
            p.set<uint16_t>(art::OutlineWidth, 3);
            GRADPARAM g;
            g.nShape = l.gradShape;
            g.dAngle = 30;
            g.ptOffset = {50, 50};
            g.crColors[0] = RGB(250, 200, 0);
            g.crColors[1] = RGB(200, 0, 120);
            // Set for each look whatever its fill, so a row of the table turns into a gradient by
            // its fill number alone; gradShape matters to the rows with fill 3.
            p.SetGradient(g);
            if (l.depth) {
                p.set<uint32_t>(art::On3D, 1);
                p.set<uint32_t>(art::SideColor, RGB(90, 90, 200));
                p.set<double>(art::AngleY, 30);
            }
            Place(dc, p, {c.x, c.y + 40, c.w, c.h - 40}, l.angle, l.flip);
        }
}

void DrawArtText(Dc &dc, int page)
{
    // Sheets 4 and 5 share the 31 envelopes as 0 to 15 and 16 to 30. The last one is the default
    // branch, so a page number past 5 would draw it again.
    switch (page) {
    case 0:
        DrawEnvelopes(dc, false);
        break;
    case 1:
        DrawEnvelopes(dc, true);
        break;
    case 2:
        DrawPaths(dc);
        break;
    case 3:
        DrawLooks(dc);
        break;
    case 4:
        DrawEnvelopeTexts(dc, 0, 15);
        break;
    default:
        DrawEnvelopeTexts(dc, 16, 30);
        break;
    }
}

// Built during static initialisation, which is how the kind gets known without being called from
// elsewhere. The 6 must agree with the switch in DrawArtText: a smaller number would leave the
// last sheets undrawn.
const gallery::Registrar reg{{"art-text", "art text: envelopes, path shapes, 3D, fills and gradients, envelopes x texts", 6,
                              &DrawArtText}};

} // namespace

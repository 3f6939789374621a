// Figures: shapes of each kind, handles, flips, margins, the archive form at
// every stored version, the drawing passes and the render cache.
#include "VectorTestSupport.h"
#include "foundation/LbFDC.h"
#include "parts/LbFigParts.h"
#include "parts/LbPage.h"
#include "platform/DcRaster.h"

#include <cmath>

namespace {

// Sizes the figure while it still has its starting kind and sets the kind last. A pie takes a
// later AddPoint as an end of its arc, so this order keeps sizing apart from arc placing. Handle 4
// is the bottom-right corner and moves by an offset, hence the width and height rather than the
// corner itself.
std::unique_ptr<CLbFigParts> Figure(int kind, CRectD r)
{
    auto fig = std::make_unique<CLbFigParts>();
    fig->AddPoint({r.left, r.top});
    fig->MoveHandle(nullptr, 4, r.right - r.left, r.bottom - r.top);
    fig->SetKind(kind);
    return fig;
}

// Spans the two stored corner points without consulting the figure's angle, so a turned figure
// still gives its upright box.
CRectD Unturned(CLbFigParts &f)
{
    return BoxOf(2, f.PointArray());
}

// A figure that counts how often its body is drawn.
class CountingFigure : public CLbFigParts
{
public:
    int bodies = 0;
    // Counts the call, then lets the figure draw as usual. A drawing served from a kept rendering
    // does not pass through here, so an unchanged count means reuse.
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override
    {
        ++bodies;
        CLbFigParts::DrawDirect(dc, options);
    }
};

} // namespace

// The starting values matter to other tests: five vertices become the ten points of a star, and
// the shadow offset of 10 is what a refused SetShadow has to leave in place.
TEST(FigParts, NewFigureAndItsPlacing)
{
    CLbFigParts fig;
    EXPECT_EQ(fig.GetKind(), CLbFigParts::ROUND_RECT);
    EXPECT_EQ(fig.GetShape().ptRound, CPointD(0, 0));
    EXPECT_EQ(fig.GetShape().nVertexCount, 5);
    EXPECT_EQ(fig.GetShape().dStarRatio, 38.0);
    EXPECT_EQ(fig.Look().shadowX, 10);
    EXPECT_EQ(fig.Look().shadowY, 10);
    auto f = Figure(CLbFigParts::ELLIPSE, {10, 20, 110, 70});
    EXPECT_EQ(Unturned(*f), CRectD(10, 20, 110, 70));
}

TEST(FigParts, StarVertices)
{
    auto fig = Figure(CLbFigParts::POLYGON, {0, 0, 200, 100});
    SHAPEPARAM shape = fig->GetShape();
    // GetShape gives a record to edit, and SetShape puts it into effect.
    shape.nStar = 1;
    fig->SetShape(shape);
    CPointD v[20];
    // A star has an outer and an inner point for each vertex, so 5 vertices fill 10 of the 20
    // places. The assertion stops the test before the loop could read entries that were not
    // written.
    ASSERT_EQ(fig->BuildPolygonVertices(v, {0, 0, 200, 100}, 0, {100, 50}), 10);
    EXPECT_EQ(v[0], CPointD(100, 0)); // top centre
    EXPECT_GT(v[2].x, 100);           // clockwise on the page
    for (int i = 0; i < 10; ++i) {
        // Even entries lie on the full half axes, odd ones at 38 percent of them. For i = 1 the
        // angle is 36 degrees and the radii are 38 and 19, so the offsets 22.3 and 15.4 give the
        // point (122, 35).
        const double rx = i % 2 ? 100 * 0.38 : 100, ry = i % 2 ? 50 * 0.38 : 50;
        const double a = i * 2 * 3.14159265358979323846 / 10;
        // The offset is cut towards zero before it is added to the centre, which keeps the star
        // symmetric: entry 9 lies at 100 - 22 = 78, the mirror of entry 1 at 122. Rounding the
        // finished coordinate down would give 77.
        EXPECT_EQ(v[i], CPointD(100 + std::trunc(rx * std::sin(a)), 50 - std::trunc(ry * std::cos(a)))) << i;
    }
    RecordingDc dc;
    fig->Draw(&dc, nullptr);
    ASSERT_FALSE(dc.ops.empty());
    EXPECT_EQ(dc.ops[0].kind, DcOp::Polygon);
    EXPECT_EQ(dc.ops[0].points.size(), 10u);
}

TEST(FigParts, RoundnessHandle)
{
    auto fig = Figure(CLbFigParts::ROUND_RECT, {0, 0, 100, 60});
    FakeHost host;
    // The roundness handle comes after the frame handles 0 to 7, so it is the last one.
    const int handle = fig->GetHandleCount(&host) - 1;
    ASSERT_EQ(handle, 8); // unturned figures show 8 frame handles
    EXPECT_EQ(fig->GetRoundnessHandlePoint(), CPointD(0, 0));

    SHAPEPARAM shape = fig->GetShape();
    // Roundness is a percentage of half the width and half the height. At 100 the handle sits 50
    // in and 30 down from the top-left corner, which is the centre.
    shape.ptRound = {100, 100};
    fig->SetShape(shape);
    EXPECT_EQ(fig->GetRoundnessHandlePoint(), CPointD(50, 30)); // the centre: an ellipse

    // The handle starts at x = 50, so -80 would take it to -30, and the roundness stops at 0. The
    // vertical roundness stays at 100 because the drag has no vertical part.
    fig->MoveHandle(&host, handle, -80, 0); // left of the rectangle
    EXPECT_EQ(fig->GetShape().ptRound.x, 0);
    // From x = 0 the handle would reach 70, or 140 percent of the half width of 50, and is held at
    // 100.
    fig->MoveHandle(&host, handle, 70, 0); // past the centre
    EXPECT_EQ(fig->GetShape().ptRound.x, 100);
    // From (50, 30) the handle goes to (25, 15), half of each half side, so both values become 50.
    fig->MoveHandle(&host, handle, -25, -15);
    EXPECT_EQ(fig->GetShape().ptRound, CPointD(50, 50));

    // Without width or height the roundness stays a number.
    auto flat = Figure(CLbFigParts::ROUND_RECT, {0, 0, 0, 50});
    // The percentage is measured against half the width, which is 0 here. A plain division would
    // store an infinity or NaN that then spreads to the figure's points.
    flat->MoveHandle(&host, 8, 5, 5);
    EXPECT_TRUE(std::isfinite(flat->GetShape().ptRound.x));
    EXPECT_TRUE(std::isfinite(flat->GetShape().ptRound.y));
    EXPECT_TRUE(AllFinite(*flat));
}

TEST(FigParts, ArcPlacing)
{
    auto pie = Figure(CLbFigParts::PIE, {0, 0, 100, 100});
    // The centre gives no direction, so a fixed point comes back instead of a division by a zero
    // length.
    EXPECT_EQ(pie->ArcPointFromPoint({50, 50}), CPointD(0, 100));
    // Arc points hold a direction scaled to a length of 1000, not a place on the page. This point
    // is 100 from the centre and (100, 50) below is only 50 from it, yet both give (1000, 0).
    EXPECT_EQ(pie->ArcPointFromPoint({150, 50}), CPointD(1000, 0));

    RecordingDc both0;
    pie->Draw(&both0, nullptr);
    ASSERT_FALSE(both0.ops.empty());
    // With neither end of the arc placed yet, the pie is drawn as a whole ellipse, which needs
    // more than 8 points.
    EXPECT_EQ(both0.ops[0].points.size() > 8, true); // an ellipse
    EXPECT_TRUE(pie->IsPlacingArc(nullptr));
    pie->AddPoint({100, 50});
    EXPECT_EQ(pie->GetShape().ptArc1, CPointD(1000, 0));
    // While the arc is being placed, handle -1 takes a page position and not an offset. (50, 0)
    // lies straight above the centre, and y grows downwards, so the second end becomes (0, -1000).
    // That completes the arc and brings its state back to 0.
    pie->MoveHandle(nullptr, -1, 50, 0);
    EXPECT_EQ(pie->GetShape().ptArc2, CPointD(0, -1000));
    EXPECT_EQ(pie->GetArcState(), 0);
    pie->ToggleClosed();
    EXPECT_EQ(pie->GetKind(), CLbFigParts::CHORD);
}

TEST(FigParts, Flips)
{
    // A horizontal flip mirrors the turn as well, so 30 degrees become 360 - 30 = 330 and flag 1
    // is set; a vertical flip sets flag 2. In the last row the second flip joins the first on a
    // half turn. Two flips equal a half turn, so everything cancels and both angle and flags
    // return to 0.
    struct Case {
        int kind;
        double angle;
        uint16_t flipsBefore;
        int horizontal;
        double angleAfter;
        uint16_t flipsAfter;
    } cases[] = {
        {CLbFigParts::RECTANGLE, 0, 0, 1, 0, 1},
        {CLbFigParts::RECTANGLE, 30, 0, 1, 330, 1},
        {CLbFigParts::ELLIPSE, 200, 0, 0, 340, 2},
        {CLbFigParts::ELLIPSE, 180, 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        auto fig = Figure(c.kind, {0, 0, 100, 50});
        fig->SetAngle(c.angle);
        fig->SetFlipFlags(c.flipsBefore);
        fig->Flip(nullptr, c.horizontal);
        EXPECT_DOUBLE_EQ(fig->GetAngle(), c.angleAfter);
        EXPECT_EQ(fig->GetFlipFlags(), c.flipsAfter);
    }
    auto arc = Figure(CLbFigParts::ARC, {0, 0, 100, 100});
    SHAPEPARAM shape = arc->GetShape();
    shape.ptArc1 = {1000, 0};
    shape.ptArc2 = {0, -1000};
    arc->SetShape(shape);
    arc->Look().arrow.nEnds = 1;
    // Mirroring turns (1000, 0) into (-1000, 0) and leaves (0, -1000) where it is. It also
    // reverses the direction of the arc, so the two ends change places to keep the arc on the same
    // side, and the arrow head moves from end 1 to end 2 with them.
    arc->Flip(nullptr, 1);
    EXPECT_EQ(arc->GetShape().ptArc1, CPointD(0, -1000));
    EXPECT_EQ(arc->GetShape().ptArc2, CPointD(-1000, 0));
    EXPECT_EQ(arc->Look().arrow.nEnds, 2);
}

TEST(FigParts, MakeSquare)
{
    // The shorter side decides, but the square never gets smaller than 1: 40 x 10 gives 10, while
    // 0.4 x 10 gives 1 and not 0.4.
    for (auto [w, side] : {std::pair{40.0, 10.0}, {0.4, 1.0}}) {
        CLbFigParts fig;
        fig.AddPoint({0, 0});
        // Writing the corner directly gives the exact size wanted without a handle drag.
        // RecalcGeometry has to follow, since the figure has not been told of the change.
        CPointD *p = const_cast<CPointD *>(fig.PointArray());
        p[1] = {w, 10};
        fig.RecalcGeometry();
        fig.MakeSquare();
        EXPECT_EQ(Unturned(fig), CRectD(0, 0, side, side));
    }
}

TEST(FigParts, OutlineMargins)
{
    // Each row isolates one source of margin. Where the pen width is 0 the pen adds nothing, so
    // the ring and shadow rows show their own share alone.
    struct Case {
        int kind;
        double pen;
        int ends;
        int rings; // 0 off, else on with rings of 4 and 2
        int star;
        int join;
        int shadow;
        double margin;
    } cases[] = {
        {CLbFigParts::ELLIPSE, 10, 0, 0, 0, 0, 0, 6},
        {CLbFigParts::ELLIPSE, 10, 1, 0, 0, 0, 0, 6},        // only arcs count their heads
        {CLbFigParts::ARC, 10, 1, 0, 0, 0, 0, 26},           // 6 + 2 x 10
        {CLbFigParts::ELLIPSE, 0, 0, 1, 0, 0, 0, 1.414 * 4}, // 4 / 2 + 2
        {CLbFigParts::POLYGON, 0, 0, 1, 1, 1, 0, 48},        // a mitred star: 12 x 4
        {CLbFigParts::ELLIPSE, 0, 0, 0, 0, 0, 20, 20},       // 20 percent of 100
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.margin);
        auto fig = Figure(c.kind, {0, 0, 100, 50});
        fig->Look().pen.dWidth = c.pen;
        fig->Look().arrow.nEnds = c.ends;
        fig->Look().arrow.nLengthMode = 1;
        if (c.rings) {
            fig->Look().rings.wOn = 1;
            fig->Look().rings.wRingCount = 2;
            fig->Look().rings.rings[0].wWidth = 4;
            fig->Look().rings.rings[1].wWidth = 2;
            fig->Look().rings.wJoin = uint16_t(c.join);
        }
        SHAPEPARAM shape = fig->GetShape();
        shape.nStar = c.star;
        fig->SetShape(shape);
        fig->SetShadow(c.shadow ? 1 : 0, c.shadow, 0, 0, 0);
        CPointD out[4];
        fig->GetOutlinePolygon(out, 0);
        // Corner 0 is the top left and corner 2 the bottom right. The margin is the same on every
        // side checked: the shadow row moves only to the right, yet the outline also grows by 20
        // to the left and at the bottom.
        EXPECT_NEAR(out[0].x, -c.margin, 1e-9);
        EXPECT_NEAR(out[2].y, 50 + c.margin, 1e-9);
    }
}

TEST(FigParts, ShadowOffsetsRefusedWithoutChange)
{
    CLbFigParts fig;
    // The offset is tested before anything is stored, so the kind, which comes first in the
    // argument list, is still 0 afterwards.
    EXPECT_FALSE(fig.SetShadow(1, 60, 0, 3, 1));
    EXPECT_EQ(fig.Look().shadowKind, 0);
    EXPECT_EQ(fig.Look().shadowX, 10);
}

TEST(FigArchive, RoundTripAndOldVersions)
{
    auto fig = Figure(CLbFigParts::POLYGON, {-20, -10, 60, 30});
    fig->SetAngle(30);
    fig->SetFlipFlags(2);
    fig->Look().fill.nFillMode = 3;
    fig->Look().fill.grad.wParam1 = 77;
    fig->SetShadow(1, -5, 9, 2, 1);
    const QByteArray bytes = StorePart(*fig);
    auto back = LoadPart<CLbFigParts>(bytes);
    ASSERT_TRUE(back);
    // Comparing the bytes of a second store covers every stored field at once, including those not
    // read back one by one below.
    EXPECT_EQ(StorePart(*back), bytes);
    EXPECT_EQ(back->GetKind(), CLbFigParts::POLYGON);
    EXPECT_EQ(back->GetAngle(), 30);

    // Version 0x400 holds the short fill form and no shadow block.
    Bytes old = RectObject("CLbFigParts", {{0, 0}, {10, 10}});
    // Stored on its own so that it can be cut: the short form is the beginning of the current one.
    QByteArray fill = StoreBytes([](Archive &ar) { StoreFillParam(ar, FILLPARAM{}); });
    // The pieces must be joined in the order the loader reads them: rectangle part, pen, arrow,
    // fill, shape and kind.
    old.data += StoreBytes([](Archive &ar) {
        StorePenParam(ar, PENPARAM{});
        StoreArrowParam(ar, ARROWPARAM{});
    });
    old.data += fill.left(qsizetype(kFillParamOldStoredSize));
    old.data += StoreBytes([](Archive &ar) {
        SHAPEPARAM s;
        s.nVertexCount = 6;
        StoreShapeParam(ar, s);
        ar << int32_t(CLbFigParts::ELLIPSE);
    });
    auto loaded = LoadPart<CLbFigParts>(old.data, 0x400);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetKind(), CLbFigParts::ELLIPSE);
    // Fields that the old form lacks have to come out with their starting values, down to the
    // colour of the first ring.
    EXPECT_EQ(loaded->Look().fill.grad.wParam1, 0);
    EXPECT_EQ(loaded->Look().shadowKind, 0);
    EXPECT_EQ(loaded->Look().rings.rings[0].crColor, RGB(0x80, 0, 0));
}

TEST(FigArchive, BadValuesAreRefused)
{
    // The setters and StorePart let these values through, so the refusal comes from loading alone.
    // That is also why the storing is done outside EXPECT_THROW.
    auto stored = [](auto change) {
        auto fig = Figure(CLbFigParts::RECTANGLE, {0, 0, 10, 10});
        change(*fig);
        return StorePart(*fig);
    };
    const QByteArray bad[] = {
        stored([](CLbFigParts &f) { f.SetKind(7); }),
        stored([](CLbFigParts &f) {
            SHAPEPARAM s = f.GetShape();
            s.nVertexCount = 61;
            f.SetShape(s);
        }),
        stored([](CLbFigParts &f) {
            SHAPEPARAM s = f.GetShape();
            s.ptRound.x = 101;
            f.SetShape(s);
        }),
        stored([](CLbFigParts &f) { f.Look().fill.nFillMode = 5; }),
        stored([](CLbFigParts &f) { f.Look().fill.grad.nShape = 14; }),
        stored([](CLbFigParts &f) { f.Look().shadowVignette = -1; }),
    };
    for (const QByteArray &b : bad)
        EXPECT_THROW(LoadPart<CLbFigParts>(b), ArchiveException);
}

TEST(FigDrawing, RingsAndBody)
{
    for (int join : {0, 1}) {
        SCOPED_TRACE(join);
        RecordingDc dc;
        // A value set by the caller, which Draw must put back even when mitred rings need another
        // limit.
        dc.SetMiterLimit(10.0);
        auto fig = Figure(CLbFigParts::RECTANGLE, {10, 10, 110, 60});
        fig->Look().rings.wOn = 1;
        fig->Look().rings.wRingCount = 2;
        fig->Look().rings.wJoin = uint16_t(join);
        fig->Look().rings.rings[0] = {3, 0, RGB(255, 0, 0)};
        fig->Look().rings.rings[1] = {2, 0, RGB(0, 0, 255)};
        fig->Draw(&dc, nullptr);
        // Widths are whole logical units on the device: 8.8, 4.4 and 3.3 with
        // mitred rings.
        EXPECT_EQ(StrokeWidths(dc), (std::vector<double>{8, 4, 3}));
        // Strokes go from the widest to the narrowest, each covering the middle of the one before.
        // The first ring is therefore drawn last, in red.
        EXPECT_EQ(dc.ops.back().pen.color, RGB(255, 0, 0));
        EXPECT_EQ(dc.GetMiterLimit(), 10.0);
    }
}

TEST(FigDrawing, ShadowMovedAndFilledLikeTheFigure)
{
    for (int fillMode : {0, 1}) {
        SCOPED_TRACE(fillMode);
        RecordingDc dc;
        auto fig = Figure(CLbFigParts::RECTANGLE, {0, 0, 100, 50});
        fig->Look().fill.nFillMode = fillMode;
        fig->Look().shadowFill.crFace = RGB(0, 200, 0);
        ASSERT_TRUE(fig->SetShadow(1, 10, 10, 0, 0));
        fig->Draw(&dc, nullptr);
        // What was drawn at the shadow's place: 10 percent of the size
        // further right and down.
        bool stroked = false, filled = false;
        for (const DcOp &op : dc.ops) {
            if (op.points.empty() || op.points.front() != IntPoint{10, 5})
                continue;
            // Assigned rather than gathered, so the last stroke at the shadow's place decides; it
            // must have the shadow's colour and not the figure's.
            if (op.stroke)
                stroked = op.pen.color == RGB(0, 200, 0);
            // Any fill at that place counts. An unfilled figure must cast the shadow of its
            // outline only.
            filled |= op.fill;
        }
        EXPECT_TRUE(stroked);
        EXPECT_EQ(filled, fillMode != 0);
    }
}

TEST(FigDrawing, ABlurredShadowOfAnOutlineShows)
{
    // An unfilled rectangle with a grey shadow at the middle blur: its
    // shadow's outline shows beside the rectangle's, grey on white.
    ServicesScope services;
    for (int vignette : {20, 40}) {
        SCOPED_TRACE(vignette);
        RasterDc dc(420, 320);
        dc.FillRect({0, 0, 420, 320}, Brush::Solid(RGB(255, 255, 255)));
        auto fig = Figure(CLbFigParts::RECTANGLE, {20, 20, 320, 220});
        fig->Look().fill.nFillMode = 0;
        fig->Look().pen = {1, 2, RGB(0, 0, 0)};
        fig->Look().shadowFill.crFace = RGB(128, 128, 128);
        ASSERT_TRUE(fig->SetShadow(1, 10, 10, vignette, 0));
        fig->Draw(&dc, nullptr);
        dc.End();
        // The shadow's right edge lies at x = 350, its bottom at y = 240.
        auto darkest = [&](int x0, int y0, int dx, int dy) {
            int best = 255;
            // Looks at seven pixels across the edge, because blurring spreads the line and its
            // darkest pixel need not lie exactly on it. Red alone is enough, as everything drawn
            // is grey.
            for (int d = -3; d <= 3; ++d)
                best = std::min(best, qRed(dc.Image().pixel(x0 + d * dx, y0 + d * dy)));
            return best;
        };
        for (int y : {80, 150, 200})
            EXPECT_LT(darkest(350, y, 1, 0), 235) << "right edge at y " << y;
        for (int x : {100, 200, 300})
            EXPECT_LT(darkest(x, 240, 0, 1), 235) << "bottom edge at x " << x;
    }
}

TEST(FigDrawing, PrintingOnlyCutLines)
{
    CLbEventDefine options;
    options.m_bNoRenderCache = 1;
    options.m_crCutLine = RGB(1, 2, 3);
    // Line type 6 is the cut line. On a printing device with the render cache ruled out, any other
    // line and every fill must stay away, though the figure has a fill.
    for (int type : {1, 6}) {
        SCOPED_TRACE(type);
        RecordingDc printer(2000, 2000, 96, true);
        auto fig = Figure(CLbFigParts::RECTANGLE, {0, 0, 100, 50});
        fig->Look().pen.nLineType = type;
        fig->Look().fill.nFillMode = 1;
        fig->Draw(&printer, &options);
        bool filled = false, stroked = false;
        for (const DcOp &op : printer.ops) {
            filled |= op.fill;
            stroked |= op.stroke;
        }
        EXPECT_FALSE(filled);
        EXPECT_EQ(stroked, type == 6);
    }
}

TEST(FigDrawing, UnchangedTransparentFigureReusesItsRenderings)
{
    ServicesScope services;
    RasterDc dc(300, 300);
    CountingFigure fig;
    fig.AddPoint({50, 50});
    fig.MoveHandle(nullptr, 4, 100, 80);
    fig.SetKind(CLbFigParts::ELLIPSE);
    fig.Look().fill.nFillMode = 1;
    fig.SetShadow(1, 10, 10, 4, 0);
    // The transparency sends the body through the render cache.
    fig.SetBlockEffect({40, 0});

    fig.Draw(&dc, nullptr);
    EXPECT_EQ(fig.bodies, 2); // over white and over black
    // The addresses are kept to show later that the very same images are used again, not equal
    // ones made anew.
    CScreen *body = fig.GetCachedImage(), *shadow = fig.ShadowCache().m_pImage;
    ASSERT_NE(body, nullptr);
    ASSERT_NE(shadow, nullptr);
    fig.Draw(&dc, nullptr);
    // The place is not part of what the cache compares, so a moved figure keeps both renderings.
    fig.Move(20, 5);
    fig.Draw(&dc, nullptr);
    EXPECT_EQ(fig.bodies, 2);
    EXPECT_EQ(fig.GetCachedImage(), body);
    EXPECT_EQ(fig.ShadowCache().m_pImage, shadow);

    // A change of any record renders again.
    fig.Look().pen.crColor = RGB(9, 9, 9);
    // The colour was written straight into the record, not through a setter, and the drawing still
    // has to notice it. Each new rendering costs two bodies, hence 4 here and 6 after the rings.
    fig.Draw(&dc, nullptr);
    EXPECT_EQ(fig.bodies, 4);
    fig.Look().rings.wOn = 1;
    fig.Draw(&dc, nullptr);
    EXPECT_EQ(fig.bodies, 6);
}

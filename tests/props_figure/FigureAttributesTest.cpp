// Gathering the line, arrow, fill, shadow and shape attributes of a
// selection of graphic parts, and applying the sheet's values back.
#include "parts/LbBezierParts.h"
#include "parts/LbFigParts.h"
#include "parts/LbLineParts.h"
#include "parts/LbPage.h"
#include "parts/LbPolyParts.h"
#include "props_figure/FigureAttributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Each helper gives its part the same pen type and colour, and width 5 unless told otherwise, so
// parts built with the defaults agree on line values. A test makes a selection disagree by varying
// one argument or one Look() field.
CLbFigParts *Figure(int kind, double width = 5, COLORREF face = RGB(255, 0, 0))
{
    auto *fig = new CLbFigParts();
    fig->AddPoint({0, 0});
    // The point added above is one corner. Dragging handle 4 to (200, 100) gives the figure its
    // extent before its kind is set.
    fig->MoveHandle(nullptr, 4, 200, 100);
    fig->SetKind(kind);
    fig->Look().pen = {1, width, RGB(0, 0, 128)};
    fig->Look().fill.nFillMode = 1;
    fig->Look().fill.crFace = face;
    return fig;
}

// The pen matches the default pen of Figure, so a line selected with a figure differs from it only
// in kind and in what lines lack, such as a fill. The ends argument sets the arrows.
CLbLineParts *Line(int ends = 0)
{
    auto *line = new CLbLineParts();
    line->AddPoint({0, 0});
    line->MoveHandle(nullptr, 1, 100, 50);
    line->Look().pen = {1, 5, RGB(0, 0, 128)};
    line->Look().arrow.nEnds = ends;
    return line;
}

// The flags are independent and may be combined: a library shape can be freehand too, and a closed
// polyline can still hold arrow ends. The cases below use such mixtures to check which property
// wins.
CLbPolyParts *Poly(bool closed, bool freehand = false, bool library = false, int ends = 0)
{
    auto *poly = new CLbPolyParts();
    const IntPoint pts[] = {{0, 0}, {100, 0}, {100, 100}};
    poly->SetPoints(pts, 3, nullptr);
    poly->SetClosed(closed);
    poly->SetFreehand(freehand);
    poly->SetLibraryShape(library ? 1 : 0);
    poly->Look().pen = {1, 5, RGB(0, 0, 128)};
    poly->Look().arrow.nEnds = ends;
    return poly;
}

// The stops are stored in the order given, without sorting, so a test can build the same gradient
// in two array orders. The list must fit the fixed arrays of grad, as the loop does not check its
// length.
FILLPARAM Gradient(std::vector<std::pair<int, COLORREF>> stops)
{
    FILLPARAM f;
    // Mode 3 appears in the gathered fillModes as bit 4, and mode 1 as bit 1, which fits 1 <<
    // (mode - 1). crFace is not set here, so a face colour gathered from such a fill has to come
    // from the stops.
    f.nFillMode = 3;
    f.grad.nColorCount = int(stops.size());
    for (size_t i = 0; i < stops.size(); ++i) {
        f.grad.nPositions[i] = stops[i].first;
        f.grad.crColors[i] = stops[i].second;
    }
    return f;
}

// Keeps the page, the context and the values together, so that a test can gather, edit the values
// or flags, and apply through the same objects. The context points at the page member, so a copy
// of this struct would still refer to the page of the original.
struct Selection {
    CLbPage page;
    FigTransferContext context;
    FigureValues values;

    Selection(std::initializer_list<CLbParts *> parts)
    {
        for (CLbParts *p : parts) {
            page.AddPart(p);
            page.Select(p, 1);
        }
        context.page = &page;
    }
    // Fills both the values and the mask in the context. Tests call it before they edit either
    // one, because a later call would gather over their edits.
    int32_t Gather() { return GatherFigureAttributes(values, context); }
};

} // namespace

// Checks one part at a time, then unions of kinds. The page bits and the three FigureSheetHas
// answers are listed separately because they can differ: the circle and the library figure carry
// FP_SHAPE, yet FigureSheetHasShape is false for both.
TEST(FigureAttributes, KindsPagesAndTheSheetTheyMake)
{
    const struct {
        const char *name;
        std::function<CLbParts *()> make;
        int32_t kind, pages;
        const char *caption;
        bool fill, shape, arrow;
    } cases[] = {
        {"line", [] { return Line(); }, FK_LINE, FP_LINE | FP_ARROW, "直線", false, false, true},
        {"rectangle", [] { return Figure(CLbFigParts::RECTANGLE); }, FK_RECT, FP_LINE | FP_FILL, "四角形", true, false,
         false},
        {"rounded", [] { return Figure(CLbFigParts::ROUND_RECT); }, FK_ROUNDRECT, FP_LINE | FP_FILL | FP_SHAPE,
         "四角形", true, true, false},
        {"circle", [] { return Figure(CLbFigParts::ELLIPSE); }, FK_ELLIPSE, FP_LINE | FP_FILL | FP_SHAPE, "円", true,
         false, false},
        {"arc", [] { return Figure(CLbFigParts::ARC); }, FK_ARC, FP_LINE | FP_ARROW | FP_FILL | FP_SHAPE, "扇形", true,
         true, true},
        {"freehand", [] { return Poly(false, true); }, FK_FREEHAND, FP_LINE | FP_ARROW | FP_FILL | FP_SHAPE, "自由線",
         true, true, true},
        {"polyline", [] { return Poly(false); }, FK_POLYLINE, FP_LINE | FP_ARROW | FP_FILL | FP_SHAPE, "連続直線", true,
         true, true},
        {"bezier", [] { return new CLbBezierParts(); }, FK_BEZIER, FP_LINE | FP_ARROW | FP_FILL | FP_SHAPE,
         "ﾍﾞｼﾞｪ曲線", true, true, true},
        // A figure from the shape library is a shape, whatever else it is.
        {"library", [] { return Poly(false, true, true); }, FK_LIBRARY, FP_LINE | FP_FILL | FP_SHAPE, "図形部品", true,
         false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CLbPage page;
        CLbParts *part = c.make();
        page.AddPart(part);
        // No expected mask is -1, so a call that reported success without writing its outputs
        // would fail the comparisons below.
        int32_t pages = -1, kind = -1;
        ASSERT_TRUE(GetFigureAttrKind(part, pages, kind));
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(pages, c.pages);
        EXPECT_STREQ(FigureCaption(kind), c.caption);
        EXPECT_EQ(FigureSheetHasFill(kind), c.fill);
        EXPECT_EQ(FigureSheetHasShape(kind), c.shape);
        EXPECT_EQ(FigureSheetHasArrow(kind), c.arrow);
    }
    // Mixed kinds: a line takes the fill page away, a library figure the
    // shape page; the caption is the general one.
    EXPECT_STREQ(FigureCaption(FK_RECT | FK_LINE), "図形の設定");
    EXPECT_FALSE(FigureSheetHasFill(FK_RECT | FK_LINE));
    // The arrow page follows a different rule from the fill page: a rectangle alone has no arrow
    // page, but the line in the union is enough to bring it in.
    EXPECT_TRUE(FigureSheetHasArrow(FK_RECT | FK_LINE));
    EXPECT_FALSE(FigureSheetHasShape(FK_ROUNDRECT | FK_LIBRARY));
    // Editing the defaults shows every page.
    EXPECT_TRUE(FigureSheetHasShape(0) && FigureSheetHasArrow(0) && FigureSheetHasFill(0));
}

// Each case builds a fresh selection and checks the union of kinds, the values and the mask. A
// mask entry of 1 means that the parts which have the attribute agree on it, and 0 that they
// differ.
TEST(FigureAttributes, GatheringTellsWhatTheSelectedPartsShare)
{
    struct Case {
        const char *name;
        std::function<std::vector<CLbParts *>()> make;
        int32_t kindUnion;
        std::function<void(const FigureValues &, const FigAttrMask &)> check;
    };
    const Case cases[] = {
        {"one rectangle",
         [] { return std::vector<CLbParts *>{Figure(CLbFigParts::RECTANGLE, 7)}; }, FK_RECT,
         [](const FigureValues &v, const FigAttrMask &m) {
             EXPECT_EQ(v.pen.dWidth, 7);
             EXPECT_TRUE(m.lineType && m.lineWidth && m.lineColor && m.fill.mode && m.fill.face);
             EXPECT_EQ(m.fillModes, 1);
             EXPECT_EQ(v.fill.crFace, RGB(255, 0, 0));
             // With no arc, sector or segment selected there is no fan kind to report, and the
             // value is -1, the same as for a mixture.
             EXPECT_EQ(v.fanKind, -1);
         }},
        {"three widths, one colour",
         [] {
             return std::vector<CLbParts *>{Figure(CLbFigParts::RECTANGLE, 1), Figure(CLbFigParts::RECTANGLE, 2),
                                            Figure(CLbFigParts::RECTANGLE, 3)};
         },
         FK_RECT,
         [](const FigureValues &v, const FigAttrMask &m) {
             // Widths 1, 2 and 3 have no common value, so only the flag is checked and not the
             // width. The colour is compared on its own and stays shared.
             EXPECT_EQ(m.lineWidth, 0);
             EXPECT_EQ(m.lineColor, 1);
             EXPECT_EQ(v.pen.crColor, RGB(0, 0, 128));
         }},
        {"a line and a rectangle",
         [] { return std::vector<CLbParts *>{Line(3), Figure(CLbFigParts::RECTANGLE, 5, RGB(1, 2, 3))}; },
         FK_LINE | FK_RECT,
         [](const FigureValues &v, const FigAttrMask &m) {
             EXPECT_EQ(v.arrow.nEnds, 3);
             EXPECT_EQ(v.fill.crFace, RGB(1, 2, 3)) << "the fill comes from the figure";
             // The line has no say in the fill. If its fill were compared too, the flag would
             // depend on a value that the user cannot see on a line.
             EXPECT_EQ(m.fill.mode, 1);
         }},
        {"a locked part is passed over",
         [] {
             auto *locked = Figure(CLbFigParts::RECTANGLE, 9, RGB(0, 255, 0));
             locked->SetLocked(1);
             auto *line = Line();
             // A fixed part is skipped just like a locked one. If this line counted, its width 5
             // would clash with 4 and FK_LINE would join the union.
             line->SetFixed(1);
             return std::vector<CLbParts *>{Figure(CLbFigParts::RECTANGLE, 4), locked, line};
         },
         FK_RECT,
         [](const FigureValues &v, const FigAttrMask &m) {
             EXPECT_EQ(m.lineWidth, 1);
             EXPECT_EQ(m.fill.face, 1);
             EXPECT_EQ(v.pen.dWidth, 4);
         }},
        {"sectors and an arc",
         [] { return std::vector<CLbParts *>{Figure(CLbFigParts::PIE), Figure(CLbFigParts::ARC)}; },
         FK_SECTOR | FK_ARC, [](const FigureValues &v, const FigAttrMask &) { EXPECT_EQ(v.fanKind, -1); }},
        {"two segments",
         [] { return std::vector<CLbParts *>{Figure(CLbFigParts::CHORD), Figure(CLbFigParts::CHORD)}; }, FK_SEGMENT,
         [](const FigureValues &v, const FigAttrMask &) { EXPECT_EQ(v.fanKind, 1); }},
        {"arrows of closed polylines do not count",
         [] { return std::vector<CLbParts *>{Poly(true, false, false, 3), Line(1)}; }, FK_POLYLINE | FK_LINE,
         [](const FigureValues &v, const FigAttrMask &m) {
             // The closed polyline holds 3 and the line holds 1. Counting both would clear the
             // flag, so a value of 1 with the flag set shows that only the line was asked.
             EXPECT_EQ(m.arrowPos, 1);
             EXPECT_EQ(v.arrow.nEnds, 1);
             EXPECT_EQ(v.closed, 1);
         }},
        {"open and closed polylines",
         [] { return std::vector<CLbParts *>{Poly(false), Poly(true)}; }, FK_POLYLINE,
         [](const FigureValues &v, const FigAttrMask &m) {
             // One polyline is open and the other closed, so there is no shared state and applying
             // must not force one on them.
             EXPECT_EQ(m.closed, 0);
         }},
        {"gradients with the same stops in another order",
         [] {
             auto *a = Figure(CLbFigParts::RECTANGLE);
             auto *b = Figure(CLbFigParts::RECTANGLE);
             a->Look().fill = Gradient({{0, RGB(255, 0, 0)}, {50, RGB(0, 255, 0)}, {100, RGB(0, 0, 255)}});
             b->Look().fill = Gradient({{50, RGB(0, 255, 0)}, {0, RGB(255, 0, 0)}, {100, RGB(0, 0, 255)}});
             return std::vector<CLbParts *>{a, b};
         },
         FK_RECT,
         [](const FigureValues &v, const FigAttrMask &m) {
             // The stops are matched by position and not by array index: index 0 is position 0 in
             // one part and position 50 in the other, and they still count as equal.
             EXPECT_EQ(m.fill.gradStops, 1);
             EXPECT_EQ(m.fillModes, 4);
             EXPECT_EQ(v.fill.crFace, RGB(255, 0, 0)) << "a gradient's face is its first stop";
         }},
        {"gradients with one stop of another colour",
         [] {
             auto *a = Figure(CLbFigParts::RECTANGLE);
             auto *b = Figure(CLbFigParts::RECTANGLE);
             a->Look().fill = Gradient({{0, RGB(255, 0, 0)}, {50, RGB(0, 255, 0)}, {100, RGB(0, 0, 255)}});
             b->Look().fill = Gradient({{0, RGB(255, 0, 0)}, {50, RGB(9, 9, 9)}, {100, RGB(0, 0, 255)}});
             return std::vector<CLbParts *>{a, b};
         },
         FK_RECT,
         [](const FigureValues &, const FigAttrMask &m) {
             // Only the middle stop differs. The stops as a whole disagree, while face and back,
             // which stand for the two end colours, still agree.
             EXPECT_EQ(m.fill.gradStops, 0);
             EXPECT_EQ(m.fill.face, 1);
             EXPECT_EQ(m.fill.back, 1);
         }},
        {"a red fill and a blue gradient",
         [] {
             auto *a = Figure(CLbFigParts::RECTANGLE, 5, RGB(255, 0, 0));
             auto *b = Figure(CLbFigParts::RECTANGLE);
             b->Look().fill = Gradient({{0, RGB(0, 0, 255)}, {100, RGB(255, 255, 255)}});
             return std::vector<CLbParts *>{a, b};
         },
         FK_RECT,
         [](const FigureValues &, const FigAttrMask &m) {
             EXPECT_EQ(m.fill.mode, 0);
             // The plain red face is compared with the gradient's first stop, which is blue. Both
             // modes are recorded in fillModes, giving 1 | 4 = 5, even though no single mode is
             // shared.
             EXPECT_EQ(m.fill.face, 0);
             EXPECT_EQ(m.fillModes, 1 | 4);
         }},
        {"shadows on and off",
         [] {
             auto *a = Figure(CLbFigParts::RECTANGLE);
             a->Look().shadowKind = 1;
             return std::vector<CLbParts *>{a, Figure(CLbFigParts::RECTANGLE)};
         },
         FK_RECT, [](const FigureValues &, const FigAttrMask &m) { EXPECT_EQ(m.shadowOn, 0); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto parts = c.make();
        CLbPage page;
        FigTransferContext context;
        context.page = &page;
        for (CLbParts *p : parts) {
            page.AddPart(p);
            page.Select(p, 1);
        }
        FigureValues values;
        EXPECT_EQ(GatherFigureAttributes(values, context), c.kindUnion);
        // The union is both returned and kept in the context, and the two must match.
        EXPECT_EQ(context.kindUnion, c.kindUnion);
        c.check(values, context.mask);
    }
}

TEST(FigureAttributes, ApplyingSetsOnlyFlaggedValuesOnUnlockedParts)
{
    auto *thin = Figure(CLbFigParts::RECTANGLE, 1);
    auto *thick = Figure(CLbFigParts::RECTANGLE, 3);
    auto *locked = Figure(CLbFigParts::RECTANGLE, 5);
    locked->SetLocked(1);
    thick->Look().shadowKind = 1;
    thick->Look().shadowX = 20;
    Selection s{thin, thick, locked};
    ASSERT_EQ(s.Gather(), FK_RECT);
    // The widths 1 and 3 must disagree here, or the later checks that each part keeps its own
    // width would prove nothing.
    ASSERT_EQ(s.context.mask.lineWidth, 0);

    // The flags as the pages leave them: only the fill's colour changes.
    FigAttrMask &m = s.context.mask;
    // This replaces the gathered flags. The fill face is not flagged by hand below, yet its new
    // colour is expected to arrive, so the reset has to leave that flag on. Attributes to be kept
    // are therefore cleared one by one.
    InitFigAttrMask(m);
    m.lineWidth = 0;
    m.shadowOn = m.shadowX = m.shadowY = m.shadowBlur = m.shadowLink = 0;
    s.values.fill.crFace = RGB(0, 200, 0);
    // These zeros differ from the 1 and 20 held by the thick figure, so they would show if an
    // unflagged value leaked through.
    s.values.shadowOn = 0;
    s.values.shadowX = 0;
    EXPECT_TRUE(ApplyFigureAttributes(s.values, s.context));
    EXPECT_EQ(thin->Look().pen.dWidth, 1);
    EXPECT_EQ(thick->Look().pen.dWidth, 3);
    EXPECT_EQ(thin->Look().fill.crFace, RGB(0, 200, 0));
    EXPECT_EQ(thick->Look().fill.crFace, RGB(0, 200, 0));
    EXPECT_EQ(thick->Look().shadowKind, 1);
    EXPECT_EQ(thick->Look().shadowX, 20);
    EXPECT_EQ(locked->Look().fill.crFace, RGB(255, 0, 0));

    // Flagged shadow values do reach every part.
    m.shadowOn = m.shadowX = 1;
    EXPECT_TRUE(ApplyFigureAttributes(s.values, s.context));
    EXPECT_EQ(thick->Look().shadowKind, 0);
    EXPECT_EQ(thick->Look().shadowX, 0);
    EXPECT_EQ(locked->Look().shadowKind, 0);
}

TEST(FigureAttributes, ApplyingShapesFansAndClosing)
{
    auto *pie = Figure(CLbFigParts::PIE);
    auto *arc = Figure(CLbFigParts::ARC);
    auto *open = Poly(false);
    auto *closed = Poly(true);
    Selection s{pie, arc, open, closed};
    s.Gather();
    ASSERT_EQ(s.values.fanKind, -1);
    ASSERT_EQ(s.context.mask.closed, 0);
    // Undetermined fan kind and closed state leave each part as it was.
    EXPECT_TRUE(ApplyFigureAttributes(s.values, s.context));
    EXPECT_EQ(pie->GetKind(), CLbFigParts::PIE);
    EXPECT_EQ(arc->GetKind(), CLbFigParts::ARC);
    EXPECT_FALSE(open->IsClosed());
    EXPECT_TRUE(closed->IsClosed());

    // The fan kind has no flag set beside it: the value itself decides, with -1 leaving parts
    // alone and 1 turning both the pie and the arc into chords. The closed state does need its
    // flag.
    s.values.fanKind = 1;
    s.values.closed = 1;
    s.context.mask.closed = 1;
    EXPECT_TRUE(ApplyFigureAttributes(s.values, s.context));
    EXPECT_EQ(pie->GetKind(), CLbFigParts::CHORD);
    EXPECT_EQ(arc->GetKind(), CLbFigParts::CHORD);
    EXPECT_TRUE(open->IsClosed());
    EXPECT_TRUE(closed->IsClosed());

    // A polygon's star ratio goes only to stars.
    auto *polygon = Figure(CLbFigParts::POLYGON);
    auto *star = Figure(CLbFigParts::POLYGON);
    SHAPEPARAM sh = star->GetShape();
    sh.nStar = 1;
    sh.nVertexCount = 5;
    sh.dStarRatio = 38;
    // sh is a local copy, so the edited shape reaches the part only through this call.
    star->SetShape(sh);
    // Read before applying, so that the last check compares against the polygon's own earlier
    // ratio.
    const double polygonRatio = polygon->GetShape().dStarRatio;
    Selection p{polygon, star};
    p.Gather();
    EXPECT_EQ(p.context.mask.star, 0);
    p.values.shape.dStarRatio = 60;
    p.values.shape.nVertexCount = 7;
    // With the star flag off, the polygon stays a polygon and the star a star. The vertex count 7
    // then reaches both, but the ratio 60 only the star.
    p.context.mask.star = 0;
    p.context.mask.vertexCount = 1;
    p.context.mask.starRatio = 1;
    ApplyFigureAttributes(p.values, p.context);
    EXPECT_EQ(polygon->GetShape().nVertexCount, 7);
    EXPECT_EQ(star->GetShape().nVertexCount, 7);
    EXPECT_EQ(star->GetShape().dStarRatio, 60);
    EXPECT_EQ(polygon->GetShape().dStarRatio, polygonRatio);
}

TEST(FigureAttributes, GradientStopsKeepThePartsEndsUnlessTheirColoursAreFlagged)
{
    auto *a = Figure(CLbFigParts::RECTANGLE);
    a->Look().fill = Gradient({{0, RGB(1, 1, 1)}, {100, RGB(2, 2, 2)}});
    Selection s{a};
    s.Gather();
    // The whole fill is replaced after gathering, taking the part from two stops to three. The new
    // end colours differ from the part's own, so the checks can tell which side each colour came
    // from.
    s.values.fill = Gradient({{0, RGB(9, 0, 0)}, {40, RGB(0, 9, 0)}, {100, RGB(0, 0, 9)}});
    s.context.mask.fill.face = 0;
    s.context.mask.fill.back = 0;
    ApplyFigureAttributes(s.values, s.context);
    // A reference into the part's own fill, so the checks after the second apply read the updated
    // stops without fetching them again.
    const GRADPARAM &g = a->Look().fill.grad;
    ASSERT_EQ(g.nColorCount, 3);
    EXPECT_EQ(g.crColors[0], RGB(1, 1, 1));
    EXPECT_EQ(g.crColors[1], RGB(0, 9, 0));
    EXPECT_EQ(g.crColors[2], RGB(2, 2, 2));

    // The face colour also outranks the sheet's own first stop: the result is (7, 7, 7) and not
    // the (9, 0, 0) held in the values.
    s.context.mask.fill.face = 1;
    s.values.fill.crFace = RGB(7, 7, 7);
    ApplyFigureAttributes(s.values, s.context);
    EXPECT_EQ(g.crColors[0], RGB(7, 7, 7)) << "the face colour is the first stop's";
}

TEST(FigureAttributes, NothingQualifyingChangesNothing)
{
    auto *locked = Figure(CLbFigParts::RECTANGLE);
    locked->SetLocked(1);
    Selection s{locked};
    EXPECT_EQ(s.Gather(), 0);
    // With no part to change the call returns false, which lets a caller tell this from a change
    // that was made.
    EXPECT_FALSE(ApplyFigureAttributes(s.values, s.context));
}

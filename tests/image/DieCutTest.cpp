// Die-cut outlines: the shapes over their rectangle, the crop window, flips
// and turns, the flattening of curved outlines with its point limit, and the
// 1-bit mask of an outline.
#include "foundation/DibBits.h"
#include "image/DIB.h"
#include "image/DieCut.h"
#include "image/ImageEffect.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

IMAGEEFFECT Shape(int number)
{
    IMAGEEFFECT e;
    e.SetDieCutShape(uint16_t(number));
    return e;
}

double Area(const std::vector<IntPoint> &p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const IntPoint &u = p[i], &v = p[(i + 1) % p.size()];
        a += double(u.x) * v.y - double(v.x) * u.y;
    }
    return std::fabs(a) / 2;
}

int MaskBit(const MemBlock &mask, int x, int y)
{
    DibLayout l;
    GetDibLayout(mask, l);
    return DibIndexAt(l.row(mask.data(), y), 1, x);
}

} // namespace

TEST(DieCutPolygon, ShapesOverTheirRectangle)
{
    const IntRect r{0, 0, 200, 100};
    struct Case {
        int shape;
        size_t count;
        IntPoint first, second;
    } cases[] = {
        {0, 4, {0, 0}, {200, 0}},     // the rectangle itself
        {1, 90, {100, 0}, {106, 0}},  // circle: from the top, clockwise
        {2, 4, {100, 0}, {200, 50}},  // diamond
        {3, 10, {100, 0}, {132, 27}}, // star, inner points at 55 %
        {4, 3, {100, 0}, {200, 100}}, // triangle
        {5, 4, {0, 0}, {200, 0}},
        {7, 6, {150, 6}, {200, 50}},  // hexagon with a flat top
        {19, 10, {100, 0}, {122, 34}}, // slim star, inner points at 38 %
        {100, 4, {0, 0}, {200, 0}},   // numbers past the table: the rectangle
        {254, 4, {0, 0}, {200, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shape);
        auto p = BuildDieCutPolygon(r, 0, 0, Shape(c.shape));
        ASSERT_EQ(p.size(), c.count);
        EXPECT_EQ(p[0], c.first);
        EXPECT_NEAR(p[1].x, c.second.x, 1);
        EXPECT_NEAR(p[1].y, c.second.y, 1);
    }
}

TEST(DieCutPolygon, EveryShapeFitsItsRectangle)
{
    const IntRect r{-300, -100, 300, 200};
    IMAGEEFFECT user = Shape(kDieCutUserOutline);
    const OutlinePoint square[] = {{0, 0}, {40, 0}, {80, 0}, {80, 40}, {80, 60}, {80, 80}, {40, 80},
                                   {20, 80}, {0, 80}, {0, 40}, {0, 20}, {0, 0}};
    for (int i = 0; i < 12; ++i)
        user.SetOutlinePointAt(i, square[i]);
    user.SetOutlinePointCount(12);
    user.SetOutlineRefWidth(80);
    user.SetOutlineRefHeight(80);
    for (int n = 1; n <= kDieCutShapeCount + 1; ++n) {
        const IMAGEEFFECT e = n > kDieCutShapeCount ? user : Shape(n);
        SCOPED_TRACE(e.DieCutShape());
        auto p = BuildDieCutPolygon(r, 0, 0, e);
        ASSERT_GE(p.size(), 3u);
        for (const IntPoint &q : p) {
            EXPECT_GE(q.x, r.left - 1);
            EXPECT_LE(q.x, r.right + 1);
            EXPECT_GE(q.y, r.top - 1);
            EXPECT_LE(q.y, r.bottom + 1);
        }
        // A real outline, not a sliver: at least a fifth of the rectangle.
        EXPECT_GT(Area(p), 0.2 * r.Width() * r.Height());
    }
}

TEST(DieCutPolygon, CurvedShapesAreClosedChainsInTheUnitSquare)
{
    const int segments[] = {6, 6, 8, 0, 13, 7, 20, 15, 6, 11, 6};
    const int table[39] = {16, 16, 20, 10, 12, 5, 6, 8,  12, 12, 8,  3, 8, 12, 4,  7,   6, 5, 8, 3,
                           16, 12, 11, 6,  10, 6, 16, 6, 16, 14, 13, 18, 16, 15, 7, 8, 108, 4, 4};
    for (int n = 8; n <= 58; ++n) {
        const bool curved = (n >= 8 && n <= 18 && n != 11) || n >= 20;
        const auto &c = DieCutCurve(n);
        SCOPED_TRACE(n);
        ASSERT_EQ(!c.empty(), curved);
        if (!curved)
            continue;
        EXPECT_EQ(c.size() % 3, 1u);
        EXPECT_EQ(c.front(), c.back());
        EXPECT_EQ(int(c.size() - 1) / 3, n <= 18 ? segments[n - 8] : table[n - 20]);
        for (const IntPoint &p : c) {
            EXPECT_GE(std::min(p.x, p.y), 0);
            EXPECT_LE(std::max(p.x, p.y), 255);
        }
    }
    EXPECT_EQ(DieCutCurve(8)[3], (IntPoint{128, 48})); // the heart's notch
}

// Every shape of the die-cut grid is one a user can tell from every other:
// cut out at 64 x 64 pixels, any two differ in more than a twentieth of the
// pixels of the smaller.
TEST(DieCutPolygon, TheGridsShapesAreDistinct)
{
    std::vector<std::pair<int, QImage>> cut;
    for (int n = 1; n <= 58; ++n) {
        if (n == 14 || n == 26 || n == 27) // numbers no grid cell carries
            continue;
        const std::vector<IntPoint> p = BuildDieCutPolygon({0, 0, 64, 64}, 0, 0, Shape(n));
        ASSERT_GE(p.size(), 3u) << n;
        QPolygon poly;
        for (const IntPoint &q : p)
            poly << QPoint(q.x, q.y);
        QImage img(64, 64, QImage::Format_Grayscale8);
        img.fill(0);
        QPainter painter(&img);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPolygon(poly, Qt::OddEvenFill);
        painter.end();
        cut.emplace_back(n, img);
    }
    auto count = [](const QImage &a, const QImage *b) {
        int c = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                c += b ? (qGray(a.pixel(x, y)) > 127) != (qGray(b->pixel(x, y)) > 127) : qGray(a.pixel(x, y)) > 127;
        return c;
    };
    for (size_t i = 0; i < cut.size(); ++i)
        for (size_t j = i + 1; j < cut.size(); ++j) {
            const int smaller = std::min(count(cut[i].second, nullptr), count(cut[j].second, nullptr));
            EXPECT_GT(count(cut[i].second, &cut[j].second), smaller / 20)
                << "shapes " << cut[i].first << " and " << cut[j].first;
        }
}

TEST(DieCutPolygon, WindowShrinksAndShifts)
{
    IMAGEEFFECT e = Shape(5);
    e.SetWindowWidth(50);
    e.SetWindowHeight(50);
    e.SetWindowOffsetX(10);
    auto p = BuildDieCutPolygon({0, 0, 200, 100}, 0, 0, e);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0], (IntPoint{70, 25}));
    EXPECT_EQ(p[2], (IntPoint{170, 75}));
    // Without a shape the window does nothing.
    e.SetDieCutShape(0);
    EXPECT_EQ(BuildDieCutPolygon({0, 0, 200, 100}, 0, 0, e)[0], (IntPoint{0, 0}));
}

TEST(DieCutPolygon, FlipsAndTurns)
{
    // Where the triangle's apex lands on a 100 x 100 square.
    struct Case {
        int flags;
        double angle;
        IntPoint apex;
    } cases[] = {
        {0, 0, {50, 0}},
        {0, 90, {0, 50}},                      // turned counter-clockwise
        {DIB_MIRROR, 90, {0, 50}},             // a single flip turns the other way, then mirrors
        {DIB_FLIP, 0, {50, 100}},
        {DIB_MIRROR | DIB_FLIP, 90, {100, 50}}, // both flips keep the angle
        {0, 450, {0, 50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        auto p = BuildDieCutPolygon({0, 0, 100, 100}, c.flags, c.angle, Shape(4));
        ASSERT_EQ(p.size(), 3u);
        EXPECT_NEAR(p[0].x, c.apex.x, 1);
        EXPECT_NEAR(p[0].y, c.apex.y, 1);
    }
}

TEST(DieCutFlattening, SegmentsAndThePointLimit)
{
    // A segment whose handles sit on its ends is a straight line: one point.
    const IntPoint line[] = {{0, 0}, {0, 0}, {90, 0}, {90, 0}};
    auto p = FlattenDieCutChain(line, 1);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1], (IntPoint{90, 0}));

    // Curves are cut into steps by their size; huge ones that cannot fit
    // even at the coarsest step give no outline at all.
    auto chain = [](int span) {
        std::vector<IntPoint> c;
        for (int s = 0; s < 12; ++s) {
            c.push_back({0, 0});
            c.push_back({span, 0});
            c.push_back({span, span});
        }
        c.push_back({0, 0});
        return c;
    };
    auto small = chain(600);
    auto fitted = FlattenDieCutChain(small.data(), 12);
    EXPECT_GT(fitted.size(), 12u * 2);
    EXPECT_LE(fitted.size(), size_t(kMaxFlattenedPoints));
    auto large = chain(2000000);
    EXPECT_TRUE(FlattenDieCutChain(large.data(), 12).empty());

    // A user outline that cannot be flattened gives no polygon.
    IMAGEEFFECT e = Shape(kDieCutUserOutline);
    e.SetOutlinePointCount(2);
    EXPECT_TRUE(BuildDieCutPolygon({0, 0, 100, 100}, 0, 0, e).empty());
}

TEST(DieCutMask, BlackInsideTheShapeWhiteOutside)
{
    IMAGEEFFECT circle = Shape(1);
    MemBlock m = CreateDieCutMaskBits(&circle, 40, 20);
    ASSERT_TRUE(m);
    EXPECT_EQ(MaskBit(m, 20, 10), 0);
    EXPECT_EQ(MaskBit(m, 0, 0), 1);
    EXPECT_EQ(MaskBit(m, 39, 19), 1);

    IMAGEEFFECT none;
    MemBlock white = CreateDieCutMaskBits(&none, 9, 3);
    ASSERT_TRUE(white);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(MaskBit(white, x, y), 1);
    EXPECT_FALSE(CreateDieCutMaskBits(&circle, 0, 5));
}

// Drawing pictures on a raster device: plain and through the mask, mirrored
// and turned, cut to a die-cut shape on the screen and through the printer
// sequence, key colours (also on a PDF page), the washed-out preview and
// the border.
#include "DibFixtures.h"
#include "image/DIB.h"
#include "image/DibDraw.h"
#include "image/ImageEffect.h"
#include "platform/DcDevice.h"
#include "platform/DcRaster.h"

#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr COLORREF kGround = RGB(0, 0, 200);

struct Canvas {
    RasterDc dc{100, 100};
    Canvas() { dc.FillRect({0, 0, 100, 100}, Brush::Solid(kGround)); }
    uint32_t at(int x, int y)
    {
        dc.End();
        return dc.Image().pixel(x, y) & 0xFFFFFF;
    }
};

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kWhite = 0xFFFFFF, kBlue = 0x0000C8;

// 2 x 2: red, green on top; white, white below.
std::unique_ptr<CDIB> Quad()
{
    auto dib = std::make_unique<CDIB>();
    MemBlock b = fixtures::MakeDib(2, 2, 24, {}, [](int x, int y) -> uint32_t {
        return y == 0 ? (x == 0 ? kRed : kGreen) : kWhite;
    });
    dib->Attach(b);
    return dib;
}

// The same quarters at 40 x 40 pixels, for devices that smooth a picture
// they enlarge.
std::unique_ptr<CDIB> BigQuad()
{
    auto dib = std::make_unique<CDIB>();
    MemBlock b = fixtures::MakeDib(40, 40, 24, {}, [](int x, int y) -> uint32_t {
        return y < 20 ? (x < 20 ? kRed : kGreen) : kWhite;
    });
    dib->Attach(b);
    return dib;
}

std::unique_ptr<CDIB> Solid(uint32_t rgb)
{
    auto dib = std::make_unique<CDIB>();
    MemBlock b = fixtures::MakeDib(40, 40, 24, {}, [rgb](int, int) { return rgb; });
    dib->Attach(b);
    return dib;
}

} // namespace

TEST(DibDraw, PlainStretchAndMaskOverWhatTheDeviceShows)
{
    Canvas c;
    auto q = Quad();
    q->Draw(c.dc, {0, 0, 40, 40});
    EXPECT_EQ(c.at(5, 5), kRed);
    EXPECT_EQ(c.at(35, 5), kGreen);
    EXPECT_EQ(c.at(35, 35), kWhite);
    EXPECT_EQ(c.at(50, 50), kBlue);

    // A mask with the left column transparent lets the ground through.
    DIBMASK mask;
    mask.hBits = fixtures::MakeDib(2, 2, 8, {}, [](int x, int) { return x == 0 ? 0u : 255u; });
    uint8_t *table = mask.hBits.data() + 40;
    for (int i = 0; i < 256; ++i)
        table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = uint8_t(i);
    mask.width = mask.height = 2;
    mask.size = uint32_t(mask.hBits.size());
    q->SetMask(std::move(mask));
    Canvas m;
    q->Draw(m.dc, {0, 0, 40, 40});
    EXPECT_EQ(m.at(5, 5), kBlue);
    EXPECT_NEAR(qGreen(m.at(35, 5)), 255, 1); // blending weighs by 255/256
    EXPECT_EQ(qRed(m.at(35, 5)) + qBlue(m.at(35, 5)), 0);
    // Left to the caller, the mask is ignored.
    q->m_maskDrawnByCaller = 1;
    Canvas n;
    q->Draw(n.dc, {0, 0, 40, 40});
    EXPECT_EQ(n.at(5, 5), kRed);
}

TEST(DibDraw, FlipsAndHalfTurns)
{
    struct Case {
        int flags;
        double angle;
        uint32_t topLeft, bottomLeft;
    } cases[] = {
        {0, 0, kRed, kWhite},
        {DIB_MIRROR, 0, kGreen, kWhite},
        {DIB_FLIP, 0, kWhite, kRed},
        {0, 180, kWhite, kGreen},
        {DIB_MIRROR | DIB_FLIP, 180, kRed, kWhite}, // both flips and a half turn: as it is
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.flags * 1000 + int(k.angle));
        Canvas c;
        auto q = Quad();
        q->DrawWithEffect(c.dc, false, nullptr, k.flags, false, false, false, 0, {0, 0, 40, 40}, k.angle);
        EXPECT_EQ(c.at(5, 5), k.topLeft);
        EXPECT_EQ(c.at(5, 35), k.bottomLeft);
    }
}

TEST(DibDraw, DieCutOnScreenAndThroughThePrinterSequence)
{
    IMAGEEFFECT e;
    e.SetDieCutShape(1);
    for (bool printer : {false, true}) {
        SCOPED_TRACE(printer);
        Canvas c;
        c.dc.SetPrinting(printer);
        auto red = Solid(kRed);
        red->DrawWithEffect(c.dc, false, &e, 0, false, false, true, 0, {0, 0, 80, 80}, 0);
        EXPECT_EQ(c.at(40, 40), kRed);
        EXPECT_EQ(c.at(2, 2), kBlue); // outside the circle
        EXPECT_EQ(c.at(90, 90), kBlue);
    }
    // A turned picture stays inside its turned frame.
    Canvas t;
    auto red = Solid(kRed);
    red->DrawWithEffect(t.dc, false, nullptr, 0, false, false, false, 0, {20, 20, 80, 80}, 45);
    EXPECT_EQ(t.at(50, 50), kRed);
    EXPECT_EQ(t.at(21, 21), kBlue);
}

namespace {

struct KeyCase {
    COLORREF key0, key1;
    int tolerance;
    uint32_t whiteShows, greenShows;
};
const KeyCase kKeyCases[] = {
    {RGB(255, 255, 255), IMAGEEFFECT::kUnusedKey, 0, kBlue, kGreen},
    {RGB(0, 255, 0), IMAGEEFFECT::kUnusedKey, 0, kWhite, kBlue}, // unused keys are not white
    {RGB(0, 255, 0), RGB(255, 255, 255), 0, kBlue, kBlue},
    {RGB(10, 240, 5), IMAGEEFFECT::kUnusedKey, 15, kWhite, kBlue},
    {RGB(100, 150, 100), IMAGEEFFECT::kUnusedKey, 150, kWhite, kGreen}, // 150 counts as 100
};

IMAGEEFFECT KeyEffect(const KeyCase &k)
{
    IMAGEEFFECT e;
    e.SetTransparencyOn(1);
    e.SetKeyColor(0, k.key0);
    e.SetKeyColor(1, k.key1);
    e.SetTolerance(k.tolerance);
    return e;
}

bool Near(uint32_t a, uint32_t b)
{
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
           std::abs(qBlue(a) - qBlue(b)) <= 3;
}

} // namespace

TEST(DibDraw, KeyColoursAreTransparent)
{
    for (const KeyCase &k : kKeyCases) {
        SCOPED_TRACE(k.tolerance);
        const IMAGEEFFECT e = KeyEffect(k);
        for (bool printer : {false, true}) {
            Canvas c;
            c.dc.SetPrinting(printer);
            auto q = Quad();
            q->DrawWithEffect(c.dc, false, &e, 0, false, false, true, 0, {0, 0, 40, 40}, 0);
            EXPECT_EQ(c.at(5, 35), k.whiteShows);
            EXPECT_EQ(c.at(35, 5), k.greenShows);
            EXPECT_EQ(c.at(5, 5), kRed);
        }
    }
}

TEST(DibDraw, KeyColoursAreTransparentOnAPdfPage)
{
    // A PDF page keeps no pixels to combine with: each case on a ground of
    // its own, by the screen's blits (top row) and the printer's sequence
    // (bottom row), read back through poppler at the page's resolution.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("keys.pdf");
    constexpr int kDpi = 100, kStep = 50;
    const int n = int(std::size(kKeyCases));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(kDpi);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(QPageSize(QSizeF(n * kStep * 25.4 / kDpi + 5, 2 * kStep * 25.4 / kDpi + 5),
                                     QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        DeviceDc dc(&writer);
        dc.FillRect({0, 0, n * kStep, 2 * kStep}, Brush::Solid(kGround));
        for (int i = 0; i < n; ++i) {
            const IMAGEEFFECT e = KeyEffect(kKeyCases[i]);
            for (int printPath = 0; printPath < 2; ++printPath) {
                auto q = BigQuad();
                const int x = i * kStep, y = printPath * kStep;
                q->DrawWithEffect(dc, false, &e, 0, false, false, printPath != 0, 0, {x, y, x + 40, y + 40}, 0);
            }
        }
    }
    QProcess render;
    render.start("pdftoppm", {"-r", QString::number(kDpi), "-singlefile", "-png", pdf, dir.filePath("keys")});
    ASSERT_TRUE(render.waitForFinished(60000));
    const QImage page(dir.filePath("keys.png"));
    ASSERT_FALSE(page.isNull());
    for (int i = 0; i < n; ++i)
        for (int printPath = 0; printPath < 2; ++printPath) {
            SCOPED_TRACE(i * 10 + printPath);
            const KeyCase &k = kKeyCases[i];
            const int x = i * kStep, y = printPath * kStep;
            auto at = [&](int dx, int dy) { return page.pixel(x + dx, y + dy) & 0xFFFFFF; };
            EXPECT_TRUE(Near(at(10, 30), k.whiteShows)) << std::hex << at(10, 30);
            EXPECT_TRUE(Near(at(30, 10), k.greenShows)) << std::hex << at(30, 10);
            EXPECT_TRUE(Near(at(10, 10), kRed)) << std::hex << at(10, 10);
            EXPECT_TRUE(Near(at(45, 45), kBlue)) << std::hex << at(45, 45);
        }
}

TEST(DibDraw, WashedOutOutsideTheShapeAndBorder)
{
    IMAGEEFFECT e;
    e.SetDieCutShape(1);
    Canvas c;
    auto red = Solid(0x800000);
    red->DrawWithEffect(c.dc, false, &e, 0, false, false, false, 2, {0, 0, 80, 80}, 0);
    EXPECT_EQ(c.at(40, 40), 0x800000u);
    const uint32_t corner = c.at(1, 1);
    EXPECT_NE(corner, 0x800000u);
    EXPECT_NE(corner, kBlue);

    e.SetBorderOn(1);
    e.SetBorderWidth(3);
    e.SetBorderColor(RGB(0, 255, 0));
    Canvas b;
    DrawImageBorder(b.dc, e, 0, {0, 0, 80, 80}, 0);
    EXPECT_EQ(b.at(40, 1), kGreen);  // on the circle
    EXPECT_EQ(b.at(40, 40), kBlue); // no fill
    EXPECT_EQ(b.at(2, 2), kBlue);
}

// Where a key colour meets the picture, a PDF shows the picture's edge over
// what lies under the key, never a dark seam between them: read back
// enlarged and reduced, every pixel is a mix of the picture and the ground.
TEST(DibDraw, KeyColourEdgesOnAPdfPageShowNoDarkSeam)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("seam.pdf");
    constexpr int kDpi = 100;
    {
        QPdfWriter writer(pdf);
        writer.setResolution(kDpi);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(QPageSize(QSizeF(100 * 25.4 / kDpi, 50 * 25.4 / kDpi), QPageSize::Millimeter, QString(),
                                     QPageSize::ExactMatch));
        DeviceDc dc(&writer);
        dc.SetPrinting(true);
        dc.FillRect({0, 0, 100, 50}, Brush::Solid(kGround));
        IMAGEEFFECT e;
        e.SetTransparencyOn(1);
        e.SetKeyColor(0, RGB(255, 255, 255));
        // A red disc on the white key, by the screen's blits (left) and by
        // the printer's sequence (right), enlarged from 20 to 40 pixels.
        auto disc = std::make_unique<CDIB>();
        MemBlock b = fixtures::MakeDib(20, 20, 24, {}, [](int x, int y) -> uint32_t {
            return (x - 9.5) * (x - 9.5) + (y - 9.5) * (y - 9.5) < 64 ? kRed : kWhite;
        });
        disc->Attach(b);
        for (int printPath = 0; printPath < 2; ++printPath) {
            const int x = 5 + printPath * 50;
            disc->DrawWithEffect(dc, false, &e, 0, false, false, printPath != 0, 0, {x, 5, x + 40, 45}, 0);
        }
    }
    for (int dpi : {300, 70}) {
        SCOPED_TRACE(dpi);
        QProcess render;
        const QString out = dir.filePath(QString("seam%1").arg(dpi));
        render.start("pdftoppm", {"-r", QString::number(dpi), "-singlefile", "-png", pdf, out});
        ASSERT_TRUE(render.waitForFinished(60000));
        const QImage page(out + ".png");
        ASSERT_FALSE(page.isNull());
        int seams = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                // Red over blue: red / 255 + blue / 200 stays near 1.
                const QRgb c = page.pixel(x, y);
                seams += qRed(c) / 255.0 + qBlue(c) / 200.0 < 0.8 || qGreen(c) > 40;
            }
        EXPECT_EQ(seams, 0);
    }
}

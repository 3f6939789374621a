// Soft shadows of line-type parts on devices of different resolutions: the
// strength and reach of a shadow are those of the layout, whatever the pen,
// the blur and the raster they come out on.
#include "../support/ShadowedParts.h"
#include "PartsTestSupport.h"
#include "parts/LbBezierParts.h"
#include "parts/LbFigParts.h"
#include "parts/LbLineParts.h"
#include "parts/LbPolyParts.h"
#include "platform/DcDevice.h"
#include "platform/DcRaster.h"
#include "support/PdfTools.h"

#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The page the parts are drawn on, in layout units (0.1 mm).
constexpr int kPageW = 800, kPageH = 600;

struct Device {
    const char *name;
    int dpi;
    bool printing;
};
// The design view at 100 %, and printers.
const Device kDevices[] = {{"screen", 96, false}, {"printer 300", 300, true}, {"printer 600", 600, true}};

QImage Render(CLbParts &part, const Device &device)
{
    const int w = kPageW * device.dpi / 254, h = kPageH * device.dpi / 254;
    RasterDc dc(w, h, device.dpi, device.dpi);
    dc.SetPrinting(device.printing);
    dc.FillRect({0, 0, w, h}, Brush::Solid(RGB(255, 255, 255)));
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(device.dpi, device.dpi);
    part.Draw(&dc, nullptr);
    dc.End();
    return dc.Image().copy();
}

// The darkest red level along a scan from layout point a to b, and how far
// (in layout units from a) the last byte darker than the paper lies.
struct Scan {
    int darkest = 255;
    double reach = -1;
};
Scan ScanAlong(const QImage &image, int dpi, CPointD a, CPointD b)
{
    Scan s;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    for (double t = 0; t <= length; t += 0.25) {
        const double x = a.x + (b.x - a.x) * t / length, y = a.y + (b.y - a.y) * t / length;
        const int px = int(x * dpi / 254), py = int(y * dpi / 254);
        if (px < 0 || py < 0 || px >= image.width() || py >= image.height())
            continue;
        const int v = qRed(image.pixel(px, py));
        s.darkest = std::min(s.darkest, v);
        if (v < 250)
            s.reach = t;
    }
    return s;
}

// A rectangle 40 x 30 mm, its shadow 1 mm right and down.
std::unique_ptr<CLbFigParts> Figure(bool filled, double pen, int step)
{
    return shadowed::Figure(CLbFigParts::RECTANGLE, CRectD(100, 100, 500, 400), {.pen = pen, .filled = filled},
                            {.x = 10, .y = 10, .blur = 4 * step});
}

// A line from (100, 100) to (600, 200), its shadow 5 mm lower.
std::unique_ptr<CLbLineParts> Line(double pen, int step)
{
    return shadowed::Line({100, 100}, {600, 200}, {.pen = pen}, {.x = 0, .y = 50, .blur = 4 * step});
}

// An open line drawing through (100, 100), (350, 150) and (600, 200): its
// shadow lies 50 units lower.
template <class Part> std::unique_ptr<Part> Open(double pen, int step)
{
    return shadowed::Drawing<Part>({CPointD(100, 100), CPointD(350, 150), CPointD(600, 200)}, false, {.pen = pen},
                                   {.x = 0, .y = 50, .blur = 4 * step});
}

} // namespace

TEST(SoftShadow, StrengthAndReachAreTheLayoutsOnEveryDevice)
{
    // A rectangle 40 x 30 mm, its shadow 4 and 3 mm further right and down:
    // scanned from just right of the rectangle's own right side outward. A
    // line, its shadow 5 mm lower: scanned downward from just below it. At
    // every pen and blur step the shadow shows in its full colour (for a
    // filled figure, where its edge is softened, still clearly), and it is
    // as dark and reaches as far on the screen as on printers of any
    // resolution.
    ServicesScope services;
    struct Case {
        const char *what;
        std::function<std::unique_ptr<CLbParts>(double pen, int step)> make;
        CPointD from, to;
        int strongest; // the darkest level the shadow must reach at least
    };
    const Case cases[] = {
        {"outline", [](double pen, int step) { return Figure(false, pen, step); }, {515, 300}, {760, 300}, 170},
        {"filled", [](double pen, int step) { return Figure(true, pen, step); }, {515, 300}, {760, 300}, 210},
        {"line", [](double pen, int step) { return Line(pen, step); }, {350, 175}, {350, 450}, 170},
    };
    for (const Case &c : cases)
        for (double pen : {2.0, 5.0, 10.0, 20.0})
            for (int step : {1, 2, 3, 5, 10}) {
                SCOPED_TRACE(std::string(c.what) + " pen " + std::to_string(pen / 10) + " mm, step " +
                             std::to_string(step));
                Scan scans[std::size(kDevices)];
                for (size_t d = 0; d < std::size(kDevices); ++d) {
                    auto part = c.make(pen, step);
                    scans[d] = ScanAlong(Render(*part, kDevices[d]), kDevices[d].dpi, c.from, c.to);
                }
                const Scan &screen = scans[0], &fine = scans[2];
                EXPECT_LE(fine.darkest, c.strongest);
                for (size_t d = 0; d < std::size(kDevices); ++d) {
                    SCOPED_TRACE(kDevices[d].name);
                    // The screen's pixels are a quarter of a millimetre: a
                    // soft line narrower than that shows a little lighter.
                    EXPECT_NEAR(scans[d].darkest, fine.darkest, kDevices[d].printing ? 8 : 24);
                    EXPECT_NEAR(scans[d].reach, fine.reach, 8.0);
                }
                EXPECT_GE(screen.reach, 0);
            }
}

TEST(SoftShadow, AnOpenLineDrawingsShadowSoftensAsALines)
{
    // Open polylines and Bezier curves: the shadow's blur widens the shadow
    // beside its line step by step, at the line's full colour, alike on the
    // screen and on a printer.
    ServicesScope services;
    struct Kind {
        const char *what;
        std::function<std::unique_ptr<CLbParts>(int step)> make;
    };
    const Kind kinds[] = {
        {"polyline", [](int step) { return Open<CLbPolyParts>(5, step); }},
        {"curve", [](int step) { return Open<CLbBezierParts>(5, step); }},
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.what);
        double previous = -1;
        for (int step : {0, 3, 10}) {
            SCOPED_TRACE(step);
            Scan scans[2];
            for (int d : {0, 2}) {
                auto part = k.make(step);
                scans[d ? 1 : 0] = ScanAlong(Render(*part, kDevices[d]), kDevices[d].dpi, {350, 165}, {350, 450});
            }
            EXPECT_LE(scans[1].darkest, 140);
            EXPECT_NEAR(scans[0].reach, scans[1].reach, 8.0);
            EXPECT_GT(scans[1].reach, previous + 5);
            previous = scans[1].reach;
        }
    }
}

namespace {

// The shadow pass alone on a printer of 300 dpi, over white.
template <class Part> QImage ShadowPassImage(Part &part)
{
    constexpr int dpi = 300;
    const int w = kPageW * dpi / 254, h = kPageH * dpi / 254;
    RasterDc dc(w, h, dpi, dpi);
    dc.SetPrinting(true);
    dc.FillRect({0, 0, w, h}, Brush::Solid(RGB(255, 255, 255)));
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(dpi, dpi);
    part.DrawShadow(&dc, nullptr);
    dc.End();
    return dc.Image().copy();
}

} // namespace

TEST(SoftShadow, EachStepOfTheSliderIsSofterAndWiderAtTheColoursStrength)
{
    // Every kind of shape, large and filled or small and outlined, its shadow
    // (in grey 128) at each step of the ぼかし slider (1 to 10, four blur
    // passes a step) on a printer: at every step the shadow is as dark as
    // its colour, and from one step to the next it holds no less ink, covers
    // no less paper and no less of it lies softly between paper and full
    // strength.
    ServicesScope services;
    struct Shape {
        const char *what;
        std::function<QImage(int blur)> render;
    };
    auto figure = [](int kind, bool filled, CRectD box, bool star = false) {
        return [=](int blur) {
            auto part = shadowed::Figure(kind, box, {.filled = filled}, {.blur = blur}, star);
            return ShadowPassImage(*part);
        };
    };
    const CRectD large(290, 190, 510, 410); // 22 mm
    const Shape shapes[] = {
        {"filled ellipse of 22 mm", figure(CLbFigParts::ELLIPSE, true, large)},
        {"filled rectangle", figure(CLbFigParts::RECTANGLE, true, CRectD(250, 200, 550, 400))},
        {"filled pie", figure(CLbFigParts::PIE, true, large)},
        {"filled chord", figure(CLbFigParts::CHORD, true, large)},
        {"filled star", figure(CLbFigParts::POLYGON, true, large, true)},
        {"outline of an 8 mm rectangle", figure(CLbFigParts::RECTANGLE, false, CRectD(360, 270, 440, 330))},
        {"outline of a 6 mm ellipse", figure(CLbFigParts::ELLIPSE, false, CRectD(370, 270, 430, 330))},
        {"closed curve",
         [](int blur) {
             auto curve = shadowed::Drawing<CLbBezierParts>(
                 {CPointD(300, 400), CPointD(360, 200), CPointD(440, 360), CPointD(500, 220)}, true, {.filled = true},
                 {.x = 8, .y = 10, .blur = blur});
             return ShadowPassImage(*curve);
         }},
        {"line",
         [](int blur) {
             auto line = shadowed::Line({100, 100}, {600, 200}, {.pen = 5}, {.x = 0, .y = 50, .blur = blur});
             return ShadowPassImage(*line);
         }},
    };
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.what);
        double inkBefore = 0, paperBefore = 0, softBefore = 0;
        for (int step = 1; step <= 10; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const QImage image = shape.render(4 * step);
            int darkest = 255;
            double ink = 0, paper = 0, soft = 0;
            for (int y = 0; y < image.height(); ++y) {
                const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    const int v = qRed(row[x]);
                    darkest = std::min(darkest, v);
                    ink += (255 - v) / 127.0;
                    paper += v < 250;
                    soft += v > 140 && v < 250;
                }
            }
            EXPECT_LE(darkest, 134) << "the shadow is fainter than its colour";
            EXPECT_GE(ink, inkBefore * 0.995);
            EXPECT_GE(paper, paperBefore * 0.995);
            EXPECT_GE(soft, softBefore * 0.99);
            inkBefore = ink;
            paperBefore = paper;
            softBefore = soft;
        }
    }
}

TEST(SoftShadow, APdfHoldsASoftShadowAtTheBlursResolution)
{
    // A 40 mm rectangle's shadow at step 1 and step 10 printed into a PDF
    // of 600 dpi: the shadow's picture is not one of device pixels (1,900
    // and more a side at step 10) but of pixels suited to its blur, at most
    // a quarter of the device's, and the softer shadow's picture is not much
    // larger than the sharper one's.
    ServicesScope services;
    QTemporaryDir dir;
    auto imageWidths = [&](int step) {
        const QString file = dir.filePath(QStringLiteral("step%1.pdf").arg(step));
        {
            QPdfWriter pdf(file);
            pdf.setResolution(600);
            DeviceDc dc(&pdf);
            dc.SetPrinting(true);
            dc.SetMapMode(MM_ANISOTROPIC);
            dc.SetWindowExt(254, 254);
            dc.SetViewportExt(600, 600);
            auto part = Figure(true, 5, step);
            part->Draw(&dc, nullptr);
        }
        // pdfimages -list: a line a picture, its width the fourth column.
        std::vector<int> widths;
        const QStringList lines = pdftools::Run("pdfimages", {"-list", file}).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            const QStringList f = line.simplified().split(QLatin1Char(' '));
            if (f.size() > 4 && f[2] == QLatin1String("image"))
                widths.push_back(f[3].toInt());
        }
        return widths;
    };
    const std::vector<int> sharp = imageWidths(1), soft = imageWidths(10);
    ASSERT_EQ(sharp.size(), 1u);
    ASSERT_EQ(soft.size(), 1u);
    // The shadow's area at step 10 is some 80 mm wide: 1,880 device pixels;
    // its blur's deviation 4.8 mm.
    EXPECT_GE(soft[0], 200);
    EXPECT_LE(soft[0], 1880 / 4);
    EXPECT_LE(soft[0], sharp[0] * 3 / 2);
}

// dc-gallery OUT.png | OUT.pdf
// Draws one A4 sheet through the drawing context: every line style and width,
// each arrow head, each shape kind, each hatch, a pattern fill and all
// fourteen gradients with their flips. PNG goes through the raster device
// context (screen looks), PDF through the device context of a PDF writer
// (printer looks: cut and fold lines as hairlines, pictures clipped by the
// invert-paint-invert sequence).

#include "foundation/LbFDC.h"
#include "platform/DcDevice.h"
#include "platform/DcRaster.h"

#include <QApplication>
#include <QFileInfo>
#include <QPdfWriter>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The sheet is laid out in these units on both devices; 254 of them make an inch.
constexpr int kPageW = 2100, kPageH = 2970; // 0.1 mm

// Sets font, background mode and colour on each call, so a label does not depend on what was drawn
// before it. The negative height asks for the character height, not the cell height: 28 units, or
// 2.8 mm under the mapping DrawSheet sets up.
void Label(Dc &dc, int x, int y, const char *text)
{
    LOGFONT lf;
    lf.lfHeight = -28;
    lf.setFaceName("DejaVu Sans");
    dc.SelectFont(Font::create(lf));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(0);
    dc.TextOut(x, y, text);
}

// A packed 8 x 8 picture of 24 bits: a two-colour check with a dot.
std::vector<uint8_t> PatternDib()
{
    // Three bytes for each of 8 pixels make 24, already a multiple of 4, so the rows need no
    // padding.
    const int w = 8, h = 8, stride = 24;
    std::vector<uint8_t> dib(40 + stride * h, 0);
    // The header fields are little-endian and each value here fits in its low byte; the other
    // header bytes stay zero.
    dib[0] = 40;
    dib[4] = w;
    dib[8] = h;
    dib[12] = 1;
    dib[14] = 24;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // A positive height means the rows are stored bottom-up, so y 0 is the lowest row of
            // the picture.
            uint8_t *p = dib.data() + 40 + y * stride + 3 * x;
            bool a = ((x / 4) + (y / 4)) % 2 == 0;
            p[0] = a ? 0x30 : 0xF0; // blue
            p[1] = a ? 0xA0 : 0xE0; // green
            p[2] = a ? 0xF0 : 0x40; // red
            if (x == 5 && y == 2)
                p[0] = p[1] = p[2] = 0;
        }
    }
    return dib;
}

// Draws all sections through one CLbFDC. The pen, fill and arrow set by SetFdcDrawParams serve the
// drawing calls that follow, so a new section has to set its own first or it is drawn with those
// of the section above.
void DrawSheet(Dc &dc)
{
    // Maps 254 units to one inch of device pixels, so one set of coordinates serves any
    // resolution: at 150 dpi the 2100 units of width come to about 1240 pixels. The mode is set
    // before the extents because GDI ignores extents in the fixed mapping modes.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
    dc.FillRect({0, 0, kPageW, kPageH}, Brush::Solid(RGB(255, 255, 255)));

    CLbFDC fdc(&dc);
    fdc.m_bXorClip = dc.IsPrinting() ? 1 : 0;
    const std::vector<uint8_t> pattern = PatternDib();
    // Only a view of the bytes: pattern has to live until the ellipse filled with it has been
    // drawn.
    const std::span<const uint8_t> patternBits(pattern);

    // Line styles and widths.
    Label(dc, 60, 40, "line styles 1-7 at widths 0, 3, 8, 20");
    const COLORREF lineColors[] = {RGB(0, 0, 0), RGB(200, 0, 0), RGB(0, 120, 0), RGB(0, 0, 200)};
    const double widths[] = {0, 3, 8, 20};
    for (int style = 1; style <= 7; ++style) {
        for (int wi = 0; wi < 4; ++wi) {
            PENPARAM pen{style, widths[wi], lineColors[wi]};
            SetFdcDrawParams(&pen, nullptr, nullptr, &fdc, nullptr, 0);
            // Widths run across and styles down: style 7 at width 20 starts at x 1560, y 340.
            const double x = 60 + wi * 500, y = 100 + (style - 1) * 40;
            fdc.DrawLine(x, y, x + 440, y);
        }
    }

    // Arrow heads.
    Label(dc, 60, 420, "arrow heads 0-3, line widths 0 and 8");
    for (int shape = 0; shape < 4; ++shape) {
        // The hairline pass uses DrawLine and the wide pass a bent DrawPolyline, so the heads are
        // seen on both paths, and on slanted ends too.
        for (int k = 0; k < 2; ++k) {
            PENPARAM pen{1, k ? 8.0 : 0.0, RGB(0, 0, 0)};
            ARROWPARAM arrow;
            arrow.nShape = shape;
            arrow.nEnds = 3;
            arrow.nLengthMode = 3;
            arrow.dLength = 50;
            SetFdcDrawParams(&pen, nullptr, &arrow, &fdc, nullptr, 0);
            const double x = 60 + shape * 500, y = 480 + k * 80;
            if (k == 0) {
                fdc.DrawLine(x + 20, y, x + 420, y);
            } else {
                const CPointD pts[3] = {{x + 20, y + 40}, {x + 200, y - 20}, {x + 420, y + 40}};
                fdc.DrawPolyline(3, pts);
            }
        }
    }

    // Shapes, plain and turned by 30 degrees.
    Label(dc, 60, 660, "shapes: rectangle, rounded, ellipse, arc, pie, chord, polygon, poly-polygon, curves");
    FILLPARAM fill;
    fill.nFillMode = 1;
    fill.crFace = RGB(255, 220, 120);
    PENPARAM outline{1, 4, RGB(60, 60, 60)};
    for (int turn = 0; turn < 2; ++turn) {
        const double a = turn * 30.0;
        const double y = 720 + turn * 230;
        // Has to be repeated for each turn, because the first shapes of a pass need the fill back
        // after the open curve at the end of a pass has set parameters without one.
        SetFdcDrawParams(&outline, &fill, nullptr, &fdc, nullptr, 1);
        fdc.DrawRect(60, y, 240, y + 160, a, 150, y + 80);
        fdc.DrawRoundRect(280, y, 460, y + 160, 60, 60, a, 370, y + 80);
        fdc.DrawEllipse(500, y, 680, y + 160, a, 590, y + 80);
        fdc.DrawArc(720, y, 900, y + 160, 900, y, 720, y + 160, a, 0, 0);
        fdc.DrawPie(940, y, 1120, y + 160, 1120, y + 80, 1030, y, a, 0, 0);
        fdc.DrawChord(1160, y, 1340, y + 160, 1340, y, 1160, y + 80, a, 0, 0);
        CPointD star[10];
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart alternate between radius 85 and 35, giving a
            // five-pointed star. Since y grows downwards, subtracting the cosine puts point 0 at
            // the top when a is 0.
            double r = i % 2 ? 35 : 85, t = (i * 36 + a) * M_PI / 180;
            star[i] = {1470 + r * std::sin(t), y + 85 - r * std::cos(t)};
        }
        fdc.DrawPolygon(10, star, a);
        // An outer and an inner square in one point list, split by counts. Both run the same way
        // round, so the inner one is a hole under the alternate fill rule but would be filled
        // under the winding rule.
        CPointD rings[8] = {{1580, y},      {1740, y},      {1740, y + 160}, {1580, y + 160},
                            {1620, y + 40}, {1700, y + 40}, {1700, y + 120}, {1620, y + 120}};
        const int counts[2] = {4, 4};
        fdc.DrawPolyPolygon(rings, counts, 2, a);
        // Seven points are a start and two Bezier segments of three points each. The joint at
        // (1900, y + 80) lies in line with its neighbouring control points, so the curve passes
        // through it without a corner.
        const CPointD curve[7] = {{1800, y + 160}, {1800, y},       {1900, y}, {1900, y + 80},
                                  {1900, y + 160}, {2000, y + 160}, {2000, y}};
        if (turn == 0) {
            fdc.DrawClosedPolyBezier(7, curve, 0);
        } else {
            ARROWPARAM arrow;
            arrow.nShape = 1;
            arrow.nEnds = 2;
            SetFdcDrawParams(&outline, nullptr, &arrow, &fdc, nullptr, 0);
            fdc.DrawPolyBezier(7, curve);
        }
    }

    // Hatches and the pattern picture.
    Label(dc, 60, 1190, "hatches 0-5 and a pattern picture");
    // The cells step by 280 and the sixth ends at x 1700, which leaves room for the pattern
    // ellipse from 1740.
    for (int h = 0; h < 6; ++h) {
        FILLPARAM hatch;
        hatch.nFillMode = 2;
        hatch.nHatch = h;
        hatch.crFace = RGB(255, 255, 230);
        hatch.crBack = RGB(0, 90, 200);
        PENPARAM thin{1, 0, 0};
        SetFdcDrawParams(&thin, &hatch, nullptr, &fdc, nullptr, 0);
        fdc.DrawRect(60 + h * 280, 1230, 300 + h * 280, 1390, 0, 0, 0);
    }
    FILLPARAM pat;
    pat.nFillMode = 4;
    PENPARAM thin{1, 0, 0};
    // The picture travels beside the fill record, as the span argument that the other calls leave
    // null.
    SetFdcDrawParams(&thin, &pat, nullptr, &fdc, &patternBits, 0);
    fdc.DrawEllipse(1740, 1230, 2040, 1390, 0, 0, 0);

    // Gradients: 14 types, plain, flipped horizontally, flipped vertically.
    Label(dc, 60, 1430, "gradients 0-13: plain / flipped horizontally / flipped vertically, turned 20 degrees");
    for (int type = 0; type < 14; ++type) {
        for (int flip = 0; flip < 3; ++flip) {
            FILLPARAM g;
            g.nFillMode = 3;
            g.grad.nShape = type;
            g.grad.nColorCount = 3;
            g.grad.nPositions[0] = 0;
            g.grad.nPositions[1] = 50;
            g.grad.nPositions[2] = 100;
            g.grad.crColors[0] = RGB(20, 40, 160);
            g.grad.crColors[1] = RGB(255, 255, 255);
            g.grad.crColors[2] = RGB(230, 80, 20);
            g.grad.dAngle = -30; // the record counts the other way round
            g.grad.ptOffset = {30, 40};
            g.grad.wParam1 = 60;
            g.grad.wParam2 = 40;
            // Odd types also get bit 1, and the flips use separate bits: type 3 flipped vertically
            // gives 0x101.
            g.grad.wFlags = uint16_t((type % 2 ? 1 : 0) | (flip == 1 ? 0x200 : flip == 2 ? 0x100 : 0));
            g.grad.dAngle = -g.grad.dAngle;
            g.grad.nBitmapSize = 256;
            SetFdcDrawParams(&thin, &g, nullptr, &fdc, nullptr, 0);
            // Two rows of seven types, each type a column of three variants. Type 9 lands in
            // column 2, row 1, at x 640 and y 2170; the lowest variant ends at y 2800, still on
            // the sheet.
            const int col = type % 7, row = type / 7;
            const double x = 60 + col * 290, y = 1480 + row * 690 + flip * 220;
            const double turn = flip == 0 ? 0 : 20;
            // Types 2, 5, 8 and 11 fill an ellipse, so gradients are also seen clipped to a curved
            // outline.
            if (type % 3 == 2)
                fdc.DrawEllipse(x, y, x + 250, y + 190, turn, x + 125, y + 95);
            else
                fdc.DrawRect(x, y, x + 250, y + 190, turn, x + 125, y + 95);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform plugin when constructed. The final
    // 0 keeps a value the user has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Counted after QApplication has taken its own options out of argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: dc-gallery OUT.png | OUT.pdf\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString suffix = QFileInfo(out).suffix().toLower();
    // Any other suffix takes the raster path, where QImage picks the format from the file name.
    if (suffix == "pdf") {
        QPdfWriter pdf(out);
        pdf.setResolution(150); // the PNG's resolution, so the two can be compared
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        try {
            // Declared inside the try block so that the context is gone before the writer it draws
            // on.
            DeviceDc dc(&pdf);
            DrawSheet(dc);
        } catch (const DcResourceError &e) {
            std::fprintf(stderr, "dc-gallery: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    const int dpi = 150;
    // Multiplying before dividing keeps the precision in integers: 2100 * 150 / 254 is 1240 and
    // 2970 * 150 / 254 is 1753.
    RasterDc dc(kPageW * dpi / 254, kPageH * dpi / 254, dpi, dpi);
    DrawSheet(dc);
    dc.End();
    // save also returns false for a suffix Qt has no writer for, so that ends here with exit code
    // 1 too.
    if (!dc.Image().save(out)) {
        std::fprintf(stderr, "dc-gallery: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

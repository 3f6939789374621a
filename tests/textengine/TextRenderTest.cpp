// Drawing of laid-out text, checked by pixel probes on raster renders. The
// text is the filled square ■ of the IPA faces at 72 pt (254 units, one
// pixel each), so that probes can be put well inside and outside a glyph.

#include "platform/DcRaster.h"
#include "platform/Font.h"
#include "textengine/FontTextMetrics.h"
#include "textengine/TextEngineTest.h"
#include "textengine/TextGlyphCache.h"
#include "textengine/TextRender.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <numbers>
#include <optional>
#include <set>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kMargin = 150; // device pixels around the frame

TEXTSTYLE Square(COLORREF face, int fill = 1)
{
    TEXTSTYLE s = DefaultTextStyle();
    s.set<int32_t>(ts::FontSizeUnit, 0);
    s.SetSize(720);
    s.set<int32_t>(ts::DecoFill, fill);
    s.set<uint32_t>(ts::FaceColor, face);
    s.set<int16_t>(ts::ShadHorzOffset, 0);
    s.set<int16_t>(ts::ShadVertOffset, 0);
    s.set<int32_t>(ts::ShadHutiWidth, 0);
    return s;
}

bool Near(QRgb p, COLORREF c, int tol = 40)
{
    return std::abs(qRed(p) - int(GetRValue(c))) <= tol && std::abs(qGreen(p) - int(GetGValue(c))) <= tol &&
           std::abs(qBlue(p) - int(GetBValue(c))) <= tol;
}

class TextRenderTest : public ::testing::Test
{
protected:
    FontTextMetrics fonts;
    CTextEngine e;
    std::optional<RasterDc> dc;
    TEXTGRAD fillGrad, shadowGrad;
    BLOCKEFFECT effect;

    void SetUp() override
    {
        e.m_pMetrics = &fonts;
        e.m_layout.SetColumnSpacing(0);
        e.m_layout.SetLineSpacing(0);
        e.m_layout.SetAlignBase(0); // the bottom of the line
        e.SetTextFrame({0, 0, 700, 300});
        fillGrad = DefaultTextGrad();
        shadowGrad = DefaultTextGrad();
    }
    void Text(const std::vector<TextRun> &runs) { SetRuns(e, &fonts, runs); }
    TEXTFRAMEGEOM Geom(double degrees = 0, uint32_t flip = 0) const
    {
        const CRectD f = e.GetTextFrame();
        return {f.Width() / 2, f.Height() / 2, degrees * std::numbers::pi / 180.0, flip};
    }
    // One pixel per unit, the frame's corner at (kMargin, kMargin).
    void Render(const TEXTFRAMEGEOM &g, bool editing = false)
    {
        const CRectD f = e.GetTextFrame();
        dc.emplace(int(f.Width()) + 2 * kMargin, int(f.Height()) + 2 * kMargin);
        dc->SetViewportOrg(kMargin, kMargin);
        CTextRenderer r(e, &fonts);
        r.m_fillGrad = fillGrad;
        r.m_shadowGrad = shadowGrad;
        r.m_effect = effect;
        if (editing)
            r.DrawEditingText(*dc);
        else
            r.RenderText(*dc, g);
        dc->End();
    }
    QRgb At(int x, int y) const { return dc->ReadBackImage()->pixel(x + kMargin, y + kMargin); }
    // The first and last x of row y (frame units) whose pixel is near c.
    std::pair<int, int> Span(int y, COLORREF c) const
    {
        int first = -1, last = -1;
        for (int x = -kMargin; x < dc->ReadBackImage()->width() - kMargin; ++x)
            if (Near(At(x, y), c)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }
    int Count(COLORREF c) const { return Count(*dc->ReadBackImage(), c); }
    static int Count(const QImage &img, COLORREF c)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += Near(img.pixel(x, y), c, 10);
        return n;
    }
    // The middle row of the first line (the square's centre).
    int Mid() const { return int(e.Buff()->lines[0].thickness / 2); }
};

const std::string kSquare = Sjis("■");

// A printer page at 600 dpi mapped in 0.1 mm.
std::unique_ptr<RasterDc> PrinterDc(int width, int height)
{
    auto dc = std::make_unique<RasterDc>(width, height, 600, 600);
    dc->SetPrinting(true);
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(254, 254);
    dc->SetViewportExt(600, 600);
    return dc;
}

TEST_F(TextRenderTest, FillsAndHollowsThroughDeviceTextAndGlyphPaths)
{
    struct Case {
        const char *name;
        int fill;
        uint32_t flip;
        bool centreRed;
    } cases[] = {
        {"solid, device text", 1, 0, true},
        {"solid, mirrored through paths", 1, 1, true},
        {"hollow leaves no mark", 0, 0, false},
        {"hollow mirrored", 0, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Text({{kSquare, Square(kRed, c.fill)}});
        Render(Geom(0, c.flip));
        const auto [l, r] = Span(Mid(), kRed);
        if (c.centreRed) {
            ASSERT_GE(l, 0);
            EXPECT_GT(r - l, 150); // most of the 254-unit em
            if (c.flip & 1) {
                // Mirrored about the frame's middle (350): the square lies on
                // the right instead of the left.
                EXPECT_GT(l, 350);
            } else {
                EXPECT_LT(r, 350);
            }
        } else {
            EXPECT_EQ(Count(kRed), 0);
        }
    }
}

TEST_F(TextRenderTest, HatchAndSingleOutline)
{
    TEXTSTYLE hatch = Square(kRed, 2);
    hatch.set<int32_t>(ts::Hatch, 4); // cross
    hatch.set<uint32_t>(ts::BackColor, kBlue);
    Text({{kSquare, hatch}});
    Render(Geom());
    const int mid = Mid();
    int red = 0, blue = 0;
    for (int x = 60; x < 200; ++x) {
        red += Near(At(x, mid), kRed);
        blue += Near(At(x, mid), kBlue);
    }
    EXPECT_GT(red, 5);
    EXPECT_GT(blue, 50);

    // A hollow square with a single outline of 40 per mille (10 units).
    TEXTSTYLE outlined = Square(kRed, 0);
    outlined.set<uint16_t>(ts::Outline, 1);
    outlined.set<uint16_t>(ts::OtlSWidth, 40);
    outlined.set<uint32_t>(ts::OtlSColor, kBlue);
    Text({{kSquare, outlined}});
    Render(Geom());
    const auto [l, r] = Span(mid, kBlue);
    ASSERT_GE(l, 0);
    EXPECT_TRUE(Near(At((l + r) / 2, mid), kWhite));
    EXPECT_TRUE(Near(At(l + 2, mid), kBlue));
}

TEST_F(TextRenderTest, RingsAreBandsOutwardFromTheGlyph)
{
    // Rings of 40 per mille each: 10 units at 72 pt.
    const COLORREF palette[10] = {kBlue,           kGreen,          RGB(255, 255, 0), RGB(0, 255, 255),
                                  RGB(255, 0, 255), RGB(128, 0, 0), RGB(0, 0, 128),   RGB(0, 128, 128),
                                  RGB(128, 128, 0), RGB(64, 64, 64)};
    for (int n : {1, 3, 10}) {
        SCOPED_TRACE(n);
        TEXTSTYLE s = Square(kRed);
        std::vector<std::pair<int, COLORREF>> rings;
        for (int k = 0; k < n; ++k)
            rings.push_back({40, palette[k]});
        SetTextRings(s, rings);
        Text({{kSquare, s}});
        Render(Geom());
        const auto [l, r] = Span(Mid(), kRed);
        ASSERT_GE(r, 0);
        for (int k = 0; k < n; ++k)
            EXPECT_TRUE(Near(At(r + 10 * k + 5, Mid()), palette[k])) << "ring " << k;
        EXPECT_TRUE(Near(At(r + 10 * n + 5, Mid()), kWhite));
    }

    // A hollow character shows no ring colour inside its own shape.
    TEXTSTYLE hollow = Square(kRed, 0);
    SetTextRings(hollow, {{40, kBlue}});
    Text({{kSquare, hollow}});
    Render(Geom());
    const auto [l, r] = Span(Mid(), kBlue);
    ASSERT_GE(l, 0);
    EXPECT_TRUE(Near(At((l + r) / 2, Mid()), kWhite));
}

TEST_F(TextRenderTest, WideRingsAreFilledShapes)
{
    // 100 per mille a ring: a stroke of 200 per mille switches to widened
    // and filled outlines unless the style asks to stroke always; the band
    // is the same either way.
    for (int mode : {0, 1}) {
        TEXTSTYLE s = Square(kRed);
        SetTextRings(s, {{100, kBlue}});
        s.set<uint16_t>(ts::OtlMode, uint16_t(mode));
        Text({{kSquare, s}});
        Render(Geom());
        const auto [l, r] = Span(Mid(), kRed);
        const auto [bl, br] = Span(Mid(), kBlue);
        EXPECT_NEAR(br - r, 25, 2) << "mode " << mode;
        EXPECT_NEAR(l - bl, 25, 2) << "mode " << mode;
    }
}

TEST_F(TextRenderTest, StackingOrdersDecideWhoseRingsLieOnTop)
{
    // Two squares overlapping by half, one ring each: blue for the first,
    // green for the second.
    e.m_layout.SetColumnSpacing(-50);
    TEXTSTYLE a = Square(kRed);
    SetTextRings(a, {{40, kBlue}});
    TEXTSTYLE b = Square(kRed);
    SetTextRings(b, {{40, kGreen}});
    b.set<uint32_t>(ts::OtlSColor, 1); // another style record, other rings
    Text({{kSquare, a}, {kSquare, b}});
    const double second = e.Buff()->position[2];
    ASSERT_GT(second, 50);
    struct Case {
        int order;
        COLORREF beforeSecond; // inside the first square, in the second's ring
    } cases[] = {{0, kRed}, {2, kGreen}, {1, kRed}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        e.m_layout.SetStackOrder(c.order);
        Render(Geom());
        // The second square's left edge lies as far right of its origin as
        // the first square's lies right of the line's start.
        const int mid = Mid();
        const int edge = int(second) + Span(mid, kRed).first;
        EXPECT_TRUE(Near(At(edge - 5, mid), c.beforeSecond));
    }
}

TEST_F(TextRenderTest, GradientRunsAcrossTheWholeText)
{
    fillGrad = TwoColourTextGrad(kRed, kBlue);
    Text({{kSquare + kSquare, Square(kRed)}});
    Render(Geom());
    const int mid = Mid();
    // Sample the red channel of every painted pixel along the row: it falls
    // from one end of the pair to the other, not once per character.
    std::vector<int> reds;
    for (int x = 0; x < 600; ++x) {
        const QRgb p = At(x, mid);
        if (!Near(p, kWhite, 10))
            reds.push_back(qRed(p));
    }
    ASSERT_GT(reds.size(), 300u);
    EXPECT_GT(reds.front(), 200);
    EXPECT_LT(reds.back(), 60);
    const int half = reds[reds.size() / 2];
    EXPECT_GT(half, 70);
    EXPECT_LT(half, 190);

    // Rings drawn character by character show the same colours.
    TEXTSTYLE s = Square(kRed);
    SetTextRings(s, {{20, kGreen}});
    e.m_layout.SetStackOrder(2);
    Text({{kSquare + kSquare, s}});
    Render(Geom());
    const auto [gl, gr] = Span(mid, kGreen);
    ASSERT_GE(gl, 0);
    EXPECT_GT(qRed(At(gl + 15, mid)), 200);
    EXPECT_LT(qRed(At(gr - 15, mid)), 60);
}

TEST_F(TextRenderTest, GradientAngleFollowsThePartsTurn)
{
    TEXTGRAD g = TwoColourTextGrad(kRed, kBlue);
    g.set<double>(8, 45.0);
    const FILLPARAM f = CTextRenderer::MakeGradientFill(g, NormalizeDegrees(45.0 - 30.0), {50, 50});
    EXPECT_DOUBLE_EQ(f.grad.dAngle, -15.0);
    EXPECT_EQ(f.nFillMode, 3);
    EXPECT_EQ(f.grad.nBitmapSize, 512);
}

TEST_F(TextRenderTest, SharpShadowsLieAtTheirOffset)
{
    for (int offset : {10, -10}) {
        SCOPED_TRACE(offset);
        TEXTSTYLE s = Square(kRed);
        s.set<uint16_t>(ts::Shadow, 1);
        s.set<int16_t>(ts::ShadHorzOffset, int16_t(offset));
        s.set<int32_t>(ts::ShadFill, 1);
        s.set<uint32_t>(ts::ShadFColor, kGreen);
        Text({{kSquare, s}});
        Render(Geom());
        const auto [l, r] = Span(Mid(), kRed);
        const auto [sl, sr] = Span(Mid(), kGreen);
        ASSERT_GE(sl, 0);
        // 10 % of 254 units.
        if (offset > 0)
            EXPECT_NEAR(sr - r, 25, 2);
        else
            EXPECT_NEAR(l - sl, 25, 2);
    }
}

TEST_F(TextRenderTest, BlurredShadowsOnScreenAndAt600Dpi)
{
    TEXTSTYLE s = Square(kRed);
    s.set<uint16_t>(ts::Shadow, 1);
    s.set<int16_t>(ts::ShadHorzOffset, 20);
    s.set<int16_t>(ts::ShadVertOffset, 20);
    s.set<int32_t>(ts::ShadFill, 1);
    s.set<uint32_t>(ts::ShadFColor, RGB(0, 0, 0));
    s.set<int32_t>(ts::ShadVignette, 40);
    Text({{kSquare, s}});
    Render(Geom());
    const auto [l, r] = Span(Mid(), kRed);
    ASSERT_GE(r, 0);
    // Past the character the shadow shows, dark in its middle and fading
    // out over its blurred edge.
    const int shadowRight = r + 51;
    EXPECT_LT(qGray(At(r + 20, Mid() + 60)), 90);
    int steps = 0;
    for (int x = shadowRight - 15; x < shadowRight + 15; ++x) {
        const int g = qGray(At(x, Mid() + 60));
        steps += g > 30 && g < 225;
    }
    EXPECT_GT(steps, 10);
    EXPECT_TRUE(Near(At(shadowRight + 60, Mid() + 60), kWhite, 5));

    // The same on a printer at 600 dpi: a band-rendered shadow much larger
    // than one band.
    const CRectD f = e.GetTextFrame();
    const int w = int(f.Width() * 600 / 254) + 200, h = int(f.Height() * 600 / 254) + 200;
    auto printer = PrinterDc(w, h);
    RasterDc &print = *printer;
    CTextRenderer renderer(e, &fonts);
    renderer.RenderText(print, Geom());
    print.End();
    const int cy = int((Mid() + 60) * 600.0 / 254);
    EXPECT_LT(qGray(print.Image().pixel(int((r + 20) * 600.0 / 254), cy)), 90);
    EXPECT_TRUE(Near(print.Image().pixel(int((shadowRight + 60) * 600.0 / 254), cy), kWhite, 5));
}

namespace {

// A device mapped in 0.1 mm at the resolution given, white, the frame's
// corner 20 mm in.
std::unique_ptr<RasterDc> PageDc(int dpi, bool printing)
{
    const int side = 1200 * dpi / 254;
    auto dc = std::make_unique<RasterDc>(side, side, dpi, dpi);
    dc->SetPrinting(printing);
    dc->FillRect({0, 0, side, side}, Brush::Solid(kWhite));
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(254, 254);
    dc->SetViewportExt(dpi, dpi);
    dc->SetViewportOrg(200 * dpi / 254, 200 * dpi / 254);
    return dc;
}

// The grey of the picture at a point of the frame (0.1 mm).
int GreyAt(const QImage &image, int dpi, double x, double y)
{
    const int px = int((x + 200) * dpi / 254), py = int((y + 200) * dpi / 254);
    if (px < 0 || py < 0 || px >= image.width() || py >= image.height())
        return 255;
    return qGray(image.pixel(px, py));
}

} // namespace

TEST_F(TextRenderTest, BlurredShadowIsTheLayoutsOnTheScreenAndOnPaper)
{
    // Two black squares of 48 pt, their grey shadow 10 % right and down, at
    // steps of the ぼかし slider: on the design view at 100 % (96 dpi) and on
    // printers of 300 and 600 dpi the shadow reaches equally far beyond the
    // squares in millimetres, reaches farther at each step, and where the
    // two characters' shadows meet it is one shadow, no darker than beside
    // a single square.
    const struct {
        int dpi;
        bool printing;
    } devices[] = {{96, false}, {300, true}, {600, true}};
    double before = 0;
    for (int step : {1, 5, 10}) {
        SCOPED_TRACE("step " + std::to_string(step));
        TEXTSTYLE s = Square(RGB(0, 0, 0));
        s.SetSize(480);
        s.set<uint16_t>(ts::Shadow, 1);
        s.set<int16_t>(ts::ShadHorzOffset, 10);
        s.set<int16_t>(ts::ShadVertOffset, 10);
        s.set<int32_t>(ts::ShadFill, 1);
        s.set<uint32_t>(ts::ShadFColor, RGB(128, 128, 128));
        s.set<int32_t>(ts::ShadVignette, 4 * step);
        e.SetTextFrame({0, 0, 600, 300});
        Text({{kSquare + kSquare, s}});
        double reach[3] = {};
        for (size_t d = 0; d < std::size(devices); ++d) {
            SCOPED_TRACE(devices[d].dpi);
            auto dc = PageDc(devices[d].dpi, devices[d].printing);
            CTextRenderer r(e, &fonts);
            r.RenderText(*dc, Geom());
            dc->End();
            const QImage image = dc->Image().copy();
            const int dpi = devices[d].dpi;
            // The squares' extent on the middle row and down the first
            // square's middle column, then the shadow's reach below them.
            double left = 1e9, right = -1e9, bottom = -1e9;
            for (double x = 0; x < 600; x += 0.5)
                if (GreyAt(image, dpi, x, Mid()) < 20)
                    left = std::min(left, x), right = std::max(right, x);
            ASSERT_LT(left, right);
            const double column = left + 40;
            for (double y = 0; y < 300; y += 0.5)
                if (GreyAt(image, dpi, column, y) < 20)
                    bottom = std::max(bottom, y);
            for (double y = bottom; y < 500; y += 0.25)
                if (GreyAt(image, dpi, column + 20, y) < 250)
                    reach[d] = y - bottom;
            // Where the squares meet, the shadow below them is no darker
            // than below the middle of one square.
            const double below = bottom + reach[d] / 2;
            const double middle = (left + right) / 2;
            EXPECT_GE(GreyAt(image, dpi, middle, below) + 6, GreyAt(image, dpi, left + (middle - left) / 2, below));
        }
        // Within a pixel of the screen (2.6 units).
        EXPECT_NEAR(reach[0], reach[2], 4);
        EXPECT_NEAR(reach[1], reach[2], 3);
        EXPECT_GT(reach[2], before + 2);
        before = reach[2];
    }
}

TEST_F(TextRenderTest, HugeShadowAtPrinterResolutionRendersInBands)
{
    // A 1,000-point character at 600 dpi: its shadow needs tens of
    // megabytes at full size and is held below the bitmap limit.
    TEXTSTYLE s = Square(kRed);
    s.SetSize(10000);
    s.set<uint16_t>(ts::Shadow, 1);
    s.set<int16_t>(ts::ShadHorzOffset, 5);
    s.set<int32_t>(ts::ShadFill, 1);
    s.set<uint32_t>(ts::ShadFColor, kGreen);
    s.set<int32_t>(ts::ShadVignette, 8);
    e.SetTextFrame({0, 0, 4000, 4000});
    Text({{kSquare, s}});
    auto printer = PrinterDc(2400, 2400);
    RasterDc &print = *printer;
    CTextRenderer renderer(e, &fonts);
    renderer.RenderText(print, Geom());
    print.End();
    // The visible corner shows the character over its shadow.
    EXPECT_GT(Count(print.Image(), kRed), 1000);
}

TEST_F(TextRenderTest, ClippedBlurredShadowShowsWhatTheWholeShows)
{
    // A shadow far larger than what the device shows renders only around
    // what shows: the pixels shown are those of the whole rendering, solid
    // or hatched, on a printer (the whole in two bands) and on screen (held
    // at half size).
    struct Case {
        const char *name;
        int fill, size;
        bool printer;
    } cases[] = {
        {"solid on a printer", 1, 1000, true},
        {"hatched on a printer", 2, 1000, true},
        {"hatched on screen", 2, 2000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TEXTSTYLE s = Square(kRed);
        s.SetSize(c.size);
        s.set<uint16_t>(ts::Shadow, 1);
        s.set<int16_t>(ts::ShadHorzOffset, 10);
        s.set<int16_t>(ts::ShadVertOffset, 10);
        s.set<int32_t>(ts::ShadFill, c.fill);
        s.set<int32_t>(ts::ShadHatch, 5);
        s.set<uint32_t>(ts::ShadFColor, kGreen);
        s.set<int32_t>(ts::ShadVignette, 40);
        e.SetTextFrame({0, 0, 800, 800});
        Text({{kSquare, s}});
        auto render = [&](const IntRect *clip) {
            auto out = c.printer ? PrinterDc(2000, 2000) : std::make_unique<RasterDc>(2000, 2000);
            out->SetViewportOrg(500, 500);
            if (clip) {
                IntRect l = *clip;
                out->DPtoLP(l);
                out->IntersectClipRect(l.left, l.top, l.right, l.bottom);
            }
            CTextRenderer r(e, &fonts);
            r.RenderText(*out, Geom());
            out->End();
            return out->Image().copy();
        };
        const QImage whole = render(nullptr);
        // A window over the square's right edge, its shadow and the shadow's
        // blurred edge.
        int right = -1, mid = -1;
        for (int y = 0; y < whole.height() && right < 0; y += 10)
            for (int x = 0; x < whole.width(); ++x)
                if (Near(whole.pixel(x, y), kRed, 10))
                    right = x, mid = y;
        ASSERT_GE(right, 0);
        for (int x = right; x < whole.width() && Near(whole.pixel(x, mid), kRed, 10); ++x)
            right = x;
        mid += c.size / 8;
        const IntRect window{right - 60, mid - 60, right + 160, mid + 160};
        const QImage clipped = render(&window);
        std::set<QRgb> colours;
        int differ = 0;
        // The clip, set in logical units, may round a pixel off the window.
        for (int y = window.top + 2; y < window.bottom - 2; ++y)
            for (int x = window.left + 2; x < window.right - 2; ++x) {
                colours.insert(whole.pixel(x, y));
                differ += whole.pixel(x, y) != clipped.pixel(x, y);
            }
        EXPECT_GT(colours.size(), 20u);
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(TextRenderTest, UnderlinesRunAcrossStyles)
{
    auto underlined = [](COLORREF c, bool on) {
        TEXTSTYLE s = Square(c);
        s.SetSize(360);
        s.set<uint16_t>(ts::Deco, on ? 4 : 0);
        return s;
    };
    struct Case {
        const char *name;
        std::vector<TextRun> runs;
        int bands; // runs of underline along the row
    } cases[] = {
        {"red then blue", {{"ab", underlined(kRed, true)}, {"cd", underlined(kBlue, true)}}, 2},
        {"underlined space keeps one band", {{"a b", underlined(kRed, true)}}, 1},
        {"plain space splits", {{"a", underlined(kRed, true)}, {" ", underlined(kRed, false)},
                                {"b", underlined(kRed, true)}}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Text(c.runs);
        const TEXTLINE &l = e.Buff()->lines[0];
        Render(Geom());
        // The band is 6 % of the line thick, somewhere below the baseline.
        int row = -1;
        for (int y = int(l.thickness); y > 0 && row < 0; --y) {
            int inked = 0;
            for (int x = 0; x < int(l.length); ++x)
                inked += !Near(At(x, y), kWhite, 10);
            if (inked > l.length * 0.6)
                row = y;
        }
        ASSERT_GE(row, 0);
        int bands = 0;
        bool in = false;
        COLORREF last = kWhite;
        for (int x = -5; x < int(l.length) + 5; ++x) {
            const QRgb p = At(x, row);
            const bool inked = !Near(p, kWhite, 10);
            const COLORREF c2 = inked ? (qRed(p) > qBlue(p) ? kRed : kBlue) : kWhite;
            if (inked && (!in || c2 != last))
                ++bands;
            in = inked;
            last = c2;
        }
        EXPECT_EQ(bands, c.bands);
        if (c.bands == 2 && c.runs.size() == 2) {
            // The red band ends where c begins.
            const double cStart = l.offset + e.Buff()->position[2];
            EXPECT_TRUE(Near(At(int(cStart) - 2, row), kRed));
            EXPECT_TRUE(Near(At(int(cStart) + 2, row), kBlue));
        }
    }
}

TEST_F(TextRenderTest, UnderlineBandsTurnWithThePart)
{
    // Angles that are multiples of 90 degrees fill rectangles, others
    // polygons; both lie under the text where it turned to.
    CTextRenderer r(e, &fonts);
    e.SetTextFrame({0, 0, 400, 400});
    Text({{"ab", Square(kRed)}});
    for (double degrees : {90.0, 45.0}) {
        SCOPED_TRACE(degrees);
        dc.emplace(700, 700);
        dc->SetViewportOrg(kMargin, kMargin);
        r.FillUnderlineBand(nullptr, *dc, kBlue, 100, 300, 190, 210);
        const TEXTFRAMEGEOM g = Geom(degrees);
        r.FillUnderlineBand(&g, *dc, kRed, 100, 300, 190, 210);
        dc->End();
        // The unturned band is blue across; the turned one crosses the
        // centre (200, 200) in red.
        EXPECT_TRUE(Near(At(200, 200), kRed));
        EXPECT_TRUE(Near(At(120, 200), kBlue));
        EXPECT_TRUE(Near(At(200, 120), degrees == 90 ? kRed : kWhite));
    }
    // A band that rounds to nothing is still one pixel.
    dc.emplace(700, 700);
    dc->SetViewportOrg(kMargin, kMargin);
    r.FillUnderlineBand(nullptr, *dc, kBlue, 100, 100.2, 50, 50.2);
    dc->End();
    EXPECT_EQ(Count(kBlue), 1);
}

TEST_F(TextRenderTest, VerticalSlantRotationAndMirror)
{
    // Vertical writing: the two squares stand one under the other.
    e.m_layout.SetDirection(0);
    e.SetTextFrame({0, 0, 300, 700});
    Text({{kSquare + kSquare, Square(kRed)}});
    Render(Geom());
    const double x = e.GetTextFrame().Width() - e.Buff()->lines[0].thickness / 2;
    int reds = 0;
    for (int y = 0; y < 600; ++y)
        reds += Near(At(int(x), y), kRed);
    EXPECT_GT(reds, 350);

    // A slant of 14 degrees moves the top of the square right of its foot.
    e.m_layout.SetDirection(1);
    e.SetTextFrame({0, 0, 700, 300});
    TEXTSTYLE slanted = Square(kRed);
    slanted.set<uint16_t>(ts::Deco, 2);
    slanted.set<int32_t>(ts::ItalicStyle, 1);
    Text({{kSquare, slanted}});
    Render(Geom());
    const auto [topL, topR] = Span(Mid() - 60, kRed);
    const auto [footL, footR] = Span(Mid() + 60, kRed);
    ASSERT_GE(topL, 0);
    ASSERT_GE(footL, 0);
    EXPECT_NEAR(topL - footL, std::tan(14 * std::numbers::pi / 180) * 120, 4);

    // Turned by 30 degrees about the frame centre: the square's own centre
    // moves on a circle about (350, 150), and the turned square is wider
    // across than tall along any row.
    Text({{kSquare, Square(kRed)}});
    Render(Geom());
    const auto [l0, r0] = Span(Mid(), kRed);
    CPointD centre((l0 + r0) / 2.0, Mid());
    Render(Geom(30));
    RotatePoint(30 * std::numbers::pi / 180, 350, 150, centre);
    EXPECT_TRUE(Near(At(int(centre.x), int(centre.y)), kRed));
    const auto [l1, r1] = Span(int(centre.y), kRed);
    EXPECT_GT(r1 - l1, r0 - l0 + 20);
}

TEST_F(TextRenderTest, EditingViewWritesPlainText)
{
    struct Case {
        const char *name;
        int fill;
        bool gradient;
        COLORREF expect;
    } cases[] = {
        {"solid in its colour", 1, false, kRed},
        {"hollow in white", 0, false, kWhite},
        {"gradient text in black", 1, true, RGB(0, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fillGrad = c.gradient ? TwoColourTextGrad(kRed, kBlue) : DefaultTextGrad();
        TEXTSTYLE s = Square(kRed, c.fill);
        s.set<uint16_t>(ts::Outline, 1);
        s.set<uint32_t>(ts::OldOutlineColor, kBlue);
        Text({{kSquare, s}});
        Render(Geom(), true);
        const auto [l, r] = Span(Mid(), kBlue);
        ASSERT_GE(l, 0); // the halo
        EXPECT_TRUE(Near(At((l + r) / 2, Mid()), c.expect, 10));
    }
}

TEST_F(TextRenderTest, NothingToDrawDrawsNothing)
{
    // Empty lines, spaces only, and zero-sized frames or boxes.
    TEXTSTYLE s = Square(kRed);
    s.set<uint16_t>(ts::Shadow, 1);
    s.set<uint32_t>(ts::ShadFColor, kGreen);
    shadowGrad = TwoColourTextGrad(kGreen, kBlue);
    fillGrad = TwoColourTextGrad(kRed, kBlue);
    for (const char *text : {"\n\n", "   "}) {
        SCOPED_TRACE(text);
        Text({{text, s}});
        Render(Geom());
        EXPECT_EQ(Count(kWhite), dc->Image().width() * dc->Image().height());
    }
    CTextRenderer r(e, &fonts);
    r.m_fillGrad = fillGrad;
    dc.emplace(100, 100);
    EXPECT_FALSE(r.FillTextGradient(*dc, false, nullptr, Geom()));
    r.PaintGradientBox(*dc, fillGrad, {10, 10, 10, 50}, Geom());
    dc->End();
    EXPECT_EQ(Count(kWhite), 100 * 100);
}

TEST_F(TextRenderTest, GlyphOutlinesAreKeptBetweenDrawings)
{
    ClearGlyphOutlineCache();
    Text({{kSquare + kSquare + kSquare, Square(kRed, 2)}});
    Render(Geom());
    const size_t once = GlyphOutlineCacheSize();
    EXPECT_EQ(once, 1u);
    Render(Geom());
    EXPECT_EQ(GlyphOutlineCacheSize(), once);
}

} // namespace

namespace {

// The left edges of the runs of inked columns of an image (glyphs apart
// from their neighbours), from the first one.
std::vector<int> InkRunStarts(const QImage &img)
{
    std::vector<int> starts;
    bool inked = false;
    for (int x = 0; x < img.width(); ++x) {
        bool dark = false;
        for (int y = 0; y < img.height() && !dark; ++y)
            dark = qGray(img.pixel(x, y)) < 128;
        if (dark && !inked)
            starts.push_back(x);
        inked = dark;
    }
    for (size_t i = starts.size(); i-- > 0;)
        starts[i] -= starts.front();
    return starts;
}

} // namespace

// Latin words in the proportional Japanese faces, named by their Windows
// names or by the installed family's own, printed at 600 dpi at 10.5 pt:
// every letter stands where a plain QPainter drawing of the same string in
// the same face puts it, within a device pixel (at 1270 dpi, where the
// 0.1 mm of the layout are five pixels and the em a whole number of them).
// Measured as half-width cells (a face the font list knows by another
// name) or with advances rounded to the 0.1 mm of the layout, the letters
// stood unevenly ("MS UI Got hi c").
TEST_F(TextRenderTest, LatinInProportionalFacesStandsWhereATextProgramPutsIt)
{
    const std::string word = "MS UI Gothic";
    for (const char *face : {"MS UI Gothic", "IPAPGothic", "ＭＳ Ｐゴシック", "IPAPMincho"}) {
        SCOPED_TRACE(face);
        TEXTSTYLE s = DefaultTextStyle();
        s.set<int32_t>(ts::FontSizeUnit, 0);
        s.SetSize(105);
        s.SetJpnFace(Sjis(face));
        s.SetEngFace(Sjis(face));
        s.set<uint32_t>(ts::FaceColor, RGB(0, 0, 0));
        e.SetTextFrame({0, 0, 600, 60});
        Text({{word, s}});
        constexpr int kDpi = 1270;
        RasterDc printed(2800, 400, kDpi, kDpi);
        printed.SetPrinting(true);
        printed.SetMapMode(MM_ANISOTROPIC);
        printed.SetWindowExt(254, 254);
        printed.SetViewportExt(kDpi, kDpi);
        printed.SetViewportOrg(40, 40);
        CTextRenderer(e, &fonts).RenderText(printed, Geom());
        printed.End();
        const std::vector<int> ours = InkRunStarts(*printed.ReadBackImage());

        // The same string in the same face and size, drawn by QPainter as a
        // text program draws it.
        LOGFONT lf;
        lf.lfHeight = -RoundToInt(105 * 254 / 720.0);
        lf.lfCharSet = SHIFTJIS_CHARSET;
        lf.setFaceName(Sjis(face));
        const Font font = Font::create(lf);
        ASSERT_FALSE(font.isNull());
        QImage plain(2800, 400, QImage::Format_RGB32);
        plain.fill(Qt::white);
        plain.setDotsPerMeterX(int(std::lround(kDpi / 0.0254)));
        plain.setDotsPerMeterY(int(std::lround(kDpi / 0.0254)));
        {
            QPainter p(&plain);
            QFont qf(QString::fromStdString(font.resolvedFamily()));
            qf.setPixelSize(-lf.lfHeight * kDpi / 254);
            qf.setHintingPreference(QFont::PreferNoHinting);
            p.setFont(qf);
            p.setPen(Qt::black);
            p.drawText(QPointF(40, 300), QString::fromStdString(word));
        }
        const std::vector<int> reference = InkRunStarts(plain);
        ASSERT_EQ(ours.size(), reference.size());
        ASSERT_GE(reference.size(), 10u);
        for (size_t i = 0; i < ours.size(); ++i)
            EXPECT_NEAR(ours[i], reference[i], 1.5) << "glyph run " << i;

    }
}


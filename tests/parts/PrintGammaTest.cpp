// The print colour correction and where line-type parts apply it.
#include "VectorTestSupport.h"
#include "parts/LbFigParts.h"
#include "parts/PrintGamma.h"

namespace {

// Checks the gamma function on single colours, then draws a figure with gamma 2 on a recording
// context, once as screen and once as printer. The services subclass supplies the gamma, and the
// recorded operations show which colours reached the context.
class GammaServices : public RecordingServices
{
public:
    double gamma = 1.0;
    double GetPrintGamma() override { return gamma; }
};

} // namespace

TEST(PrintGamma, Table)
{
    // The expected values fit 255 * (c / 255)^(1 / gamma), rounded: 64 at gamma 2 gives 127.7, so
    // 128.
    struct Case {
        COLORREF in;
        double gamma;
        COLORREF out;
    } cases[] = {
        {0xFF123456, 1.0, 0xFF123456}, // unchanged, top byte included
        {RGB(64, 0, 255), 2.0, RGB(128, 0, 255)},
        {RGB(1, 128, 254), 2.0, RGB(16, 181, 254)},
        {0xFF000040, 2.0, RGB(128, 0, 0)}, // the top byte is cleared
        {RGB(128, 128, 128), 0.5, RGB(64, 64, 64)},
        {RGB(10, 20, 30), 0.0, RGB(10, 20, 30)}, // no gamma to apply
    };
    for (const Case &c : cases)
        EXPECT_EQ(ApplyPrintGamma(c.in, c.gamma), c.out) << std::hex << c.in << " " << c.gamma;
}

TEST(PrintGamma, RingsAlwaysAndFillsOnlyWhenPrinting)
{
    GammaServices services;
    AppServices *previous = AppServices::Install(&services);
    services.gamma = 2.0;
    for (bool printing : {false, true}) {
        SCOPED_TRACE(printing);
        RecordingDc dc(2000, 2000, 96, printing);
        CLbFigParts fig;
        fig.AddPoint({0, 0});
        fig.MoveHandle(nullptr, 4, 100, 50);
        fig.SetKind(CLbFigParts::RECTANGLE);
        fig.Look().fill.nFillMode = 1;
        fig.Look().fill.crFace = RGB(64, 64, 64);
        fig.Look().rings.wOn = 1;
        fig.Look().rings.rings[0] = {2, 0, RGB(64, 0, 0)};
        fig.Draw(&dc, nullptr);
        bool ringCorrected = false;
        COLORREF bodyFill = 0;
        // Any stroke in the corrected ring colour counts, while for fills the last one recorded
        // decides.
        for (const DcOp &op : dc.ops) {
            ringCorrected |= op.stroke && op.pen.color == RGB(128, 0, 0);
            if (op.fill)
                bodyFill = op.brush.color;
        }
        EXPECT_TRUE(ringCorrected);
        EXPECT_EQ(bodyFill, printing ? RGB(128, 128, 128) : RGB(64, 64, 64));
        // The part keeps its own colours.
        EXPECT_EQ(fig.Look().fill.crFace, RGB(64, 64, 64));
    }
    // The services are local to this test, so the former ones must be back before it ends.
    AppServices::Install(previous);
}

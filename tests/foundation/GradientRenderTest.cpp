// The gradient pictures are worked out row by row with stepped measures and
// a table-driven arc tangent; they must stay within one step per colour
// channel of the plain per-pixel computation for every gradient type.
#include "GradientReference.h"

#include "foundation/FDC.h"
#include "platform/DcRaster.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Returns the worst single channel of any pixel; alpha is left out. Both images must have the same
// size, which the test asserts first.
int MaxChannelDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// One row of the table below, filled by position, so the order of the fields matters. turn is the
// angle passed to the renderers, while gradAngle is stored in the context.
struct GradSetup {
    int type;
    uint16_t flags;
    double gradAngle, turn;
    double offX, offY;
    uint16_t param1, param2;
    int stops;
};

} // namespace

TEST(GradientRender, MatchesThePerPixelComputationForEveryType)
{
    RasterDc dc(64, 64, 96, 96);
    CFDC fdc(&dc);
    // Most types appear once plain and centred and once with turns, shifted offsets or flags.
    // 0x301 combines both flips with the sawtooth bit. The last two rows take the parameters to
    // zero, where a scale or arm count vanishes.
    const GradSetup setups[] = {
        {0, 0, 0, 0, 0, 0, 50, 30, 2},       {0, 0, 30, 0, 20, 0, 50, 30, 3},
        {0, 0x100, 45, 17, 0, 0, 50, 30, 2}, {0, 0, 90, 0, 0, 10, 50, 30, 4},
        {1, 0, 0, 0, 50, 50, 50, 30, 3},     {1, 0, 0, 33, 20, 70, 50, 30, 2},
        {2, 0, 0, 0, 50, 50, 50, 30, 2},     {2, 0x200, 25, 10, 40, 60, 50, 30, 3},
        {3, 0, 0, 0, 50, 50, 50, 30, 2},     {3, 0, 60, 200, 30, 30, 50, 30, 4},
        {4, 0, 0, 0, 0, 0, 50, 30, 2},       {4, 0, 0, 0, 0, 0, 10, 80, 3},
        {5, 0, 0, 0, 50, 50, 50, 30, 2},     {5, 1, 20, 35, 30, 60, 70, 30, 3},
        {6, 0, 0, 0, 50, 50, 50, 30, 2},     {6, 0, 40, 100, 10, 80, 90, 55, 3},
        {7, 0, 0, 0, 50, 50, 50, 30, 2},     {7, 1, 15, 250, 50, 20, 30, 30, 2},
        {8, 0, 0, 0, 50, 50, 50, 30, 2},     {8, 1, 70, 5, 60, 40, 50, 70, 3},
        {9, 0, 0, 0, 50, 50, 50, 30, 2},     {9, 1, 33, 77, 45, 55, 80, 20, 3},
        {10, 0, 0, 0, 50, 50, 50, 30, 2},    {10, 1, 10, 300, 30, 70, 60, 30, 4},
        {11, 0, 0, 0, 50, 50, 50, 30, 2},    {11, 1, 50, 45, 50, 50, 40, 100, 3},
        {12, 0, 0, 0, 50, 50, 50, 30, 2},    {12, 0x301, 20, 12, 20, 20, 50, 45, 3},
        {13, 0, 0, 0, 50, 50, 50, 30, 2},    {13, 0, 80, 123, 70, 10, 100, 65, 4},
        {9, 0, 0, 0, 50, 50, 0, 0, 2},       {11, 0, 0, 0, 0, 100, 100, 0, 2},
    };
    const COLORREF colours[4] = {RGB(250, 10, 30), RGB(0, 0, 255), RGB(20, 240, 60), RGB(255, 255, 255)};
    // Row stops - 1 holds the positions for that many stops; three stops lie at 0, 35 and 100.
    const int positions[4][4] = {{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 35, 100, 0}, {0, 20, 70, 100}};
    for (const GradSetup &s : setups) {
        SCOPED_TRACE(::testing::Message() << "type " << s.type << " flags " << s.flags << " angle " << s.gradAngle
                                          << " turn " << s.turn << " stops " << s.stops);
        // The context is shared by all setups, so every setting is assigned anew and nothing
        // carries over from the row before.
        fdc.m_nGradType = s.type;
        fdc.m_wGradFlags = s.flags;
        fdc.m_dGradAngle = s.gradAngle;
        fdc.m_ptGradOffset = {s.offX, s.offY};
        fdc.m_wGradParam1 = s.param1;
        fdc.m_wGradParam2 = s.param2;
        fdc.m_nGradStops = s.stops;
        fdc.m_nGradSize = 512;
        for (int i = 0; i < s.stops; ++i) {
            fdc.m_nGradPos[i] = positions[s.stops - 1][i];
            fdc.m_crGradColor[i] = colours[i];
        }
        // Drawn before the reference, which overwrites the stop table in the same fdc, so this
        // picture cannot lean on a table made for its own stops. The box is 90 x 60 about (145,
        // 230), so pixels are not square in it.
        const QImage fast = fdc.RenderGradient(100, 200, 190, 260, 100, 200, 190, 260, s.turn, 145, 230);
        const QImage reference = ReferenceRenderGradient(fdc, 100, 200, 190, 260, 100, 200, 190, 260, s.turn, 145, 230);
        ASSERT_FALSE(fast.isNull());
        ASSERT_EQ(fast.size(), reference.size());
        // One step is the allowance for rounding in the stepped measures; a larger gap means that
        // the two computations disagree.
        EXPECT_LE(MaxChannelDifference(fast, reference), 1);
    }
}

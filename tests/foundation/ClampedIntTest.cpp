// Doubles converted to integers within the integer's range: a number past it
// clamps to the nearest end, so a range check after the conversion still
// refuses it, and NaN is 0.
#include "foundation/ClampedInt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();

} // namespace

TEST(ClampedInt, CutsRoundsAndFloorsWithinIntAndClampsBeyond)
{
    const struct {
        double v;
        int trunc, round, floor;
    } cases[] = {
        {2.5, 2, 3, 2},
        {-2.5, -2, -3, -3},
        {-0.4, 0, 0, -1},
        {2147483646.6, 2147483646, kMax, 2147483646},
        {2147483647.0, kMax, kMax, kMax},
        {2147483648.0, kMax, kMax, kMax}, // a size typed as 2147483648 points
        {21474836480.0, kMax, kMax, kMax},
        {1e300, kMax, kMax, kMax},
        {kInf, kMax, kMax, kMax},
        {-2147483648.9, kMin, kMin, kMin},
        {-1e300, kMin, kMin, kMin},
        {-kInf, kMin, kMin, kMin},
        {kNaN, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(ClampedTrunc(c.v), c.trunc);
        EXPECT_EQ(ClampedRound(c.v), c.round);
        EXPECT_EQ(ClampedFloor(c.v), c.floor);
    }
}

TEST(ClampedInt, KeepsToNarrowAndWideTypes)
{
    EXPECT_EQ(ClampedTrunc<uint16_t>(99999.0), 65535);
    EXPECT_EQ(ClampedTrunc<uint16_t>(-5.0), 0);
    EXPECT_EQ(ClampedTrunc<int16_t>(-40000.0), -32768);
    EXPECT_EQ(ClampedRound<uint32_t>(4294967295.4), 4294967295u);
    EXPECT_EQ(ClampedRound<uint32_t>(4294967295.5), 4294967295u);
    // 2^63 is the double nearest int64's largest value, and lies past it.
    EXPECT_EQ(ClampedTrunc<int64_t>(9223372036854775808.0), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(ClampedTrunc<int64_t>(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(ClampedTrunc<int64_t>(1e15 + 0.5), int64_t(1e15));
}

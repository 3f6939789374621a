// Numbers written and read without the locale: what printf and atof give in
// the C locale, whichever locale the program runs under (the test run
// starts these once more under a German one).
#include "foundation/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace {

// printf's own answer in the C locale, as the oracle: the thread's locale
// is set to C for the call only.
template <typename... A> std::string CPrintf(const char *format, A... args)
{
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const locale_t previous = uselocale(c);
    char buf[512];
    std::snprintf(buf, sizeof buf, format, args...);
    uselocale(previous);
    freelocale(c);
    return buf;
}

} // namespace

TEST(NumberText, WritesWhatPrintfWritesInTheCLocale)
{
    const struct {
        const char *format;
        double v;
    } cases[] = {
        {"%.1f", 80.5},    {"%.1f", -0.04},  {"%.3f", 210},      {"%.0f", 2.5},     {"%f", 1e20},
        {"%8.2f", -3.14159}, {"%-8.2f|", 3.5}, {"%08.2f", -3.5},  {"%+.1f", 0},      {"% .1f", 2},
        {"%#.0f", 7},      {"%e", 4294967296.0}, {"%E", 1.5e-7}, {"%g", 0.0001},    {"%g", 123456789},
        {"%.3g", 2.5},     {"%G", 1e-10},    {"%5.1f mm", 12.34}, {"(%.1f", 297},   {"%f", 0.1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatC(c.format, c.v), CPrintf(c.format, c.v));
    }
    // Widths and precisions given as arguments, and what sits beside them.
    EXPECT_EQ(FormatC("%*.*f", 6, 2, 1.5), "  1.50");
    EXPECT_EQ(FormatC("%0*.*f", 6, 2, -1.5), "-01.50");
    EXPECT_EQ(FormatC("%*.*f", -6, 1, 1.5), "1.5   ");
    EXPECT_EQ(FormatC("ﾗﾍﾞﾙ%d : %.1f×%.1f%s%%", 3, 80.5, 40.25, " (mm)"), CPrintf("ﾗﾍﾞﾙ%d : %.1f×%.1f%s%%", 3, 80.5, 40.25, " (mm)"));
    EXPECT_EQ(FormatC("%lu,%03u,%x,%c,%5s|%-3d|", 4294967296ul, 7u, 255u, 'A', "ab", -1),
              "4294967296,007,ff,A,   ab|-1 |");
    EXPECT_EQ(FormatC("%s", std::string(2000, 'x').c_str()), std::string(2000, 'x')) << "no cut";
    EXPECT_EQ(FixedText(80.5, 3), "80.500");
    EXPECT_EQ(FixedText(-1e-9, 1), "-0.0");
    EXPECT_EQ(FixedText(std::numeric_limits<double>::infinity(), 1), "inf");
}

TEST(NumberText, ReadsTheLeadingNumberAsStrtodInTheCLocale)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        const char *text;
        double v;
    } cases[] = {
        {"80.5", 80.5}, {"  -2.25,3", -2.25}, {"+0.5", 0.5},   {"1.5e2x", 150}, {".5", 0.5},      {"0,5", 0},
        {"", 0},        {"x1", 0},            {"+-1", 0},      {"-inf", -kInf}, {"1e999", kInf},  {"-1e999", -kInf},
        {"1e-999", 0},  {"5e", 5},            {"1.5.5", 1.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LeadingNumber(c.text), c.v);
    }
    EXPECT_TRUE(std::isnan(LeadingNumber("nan")));
}

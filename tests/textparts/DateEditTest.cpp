/*
 * Checks how CDateEdit turns a date and a format number into text, and how its calendar helpers
 * behave at the edges of their ranges. Most cases build a DateTime with Make, which also settles
 * the weekday, and pass it to Fmt, so a wrong weekday from Make shows up as wrong text too. The
 * time zone case changes the environment of the whole process and has to put it back before the
 * next test runs.
 */
#include "platform/Codepage.h"
#include "textparts/DateEdit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// FormatDate returns text in the application's code page, while the expected literals are UTF-8,
// so the result is converted before it is compared.
std::string Fmt(const DateTime &t, int format)
{
    return codepage::toUtf8(CDateEdit::FormatDate(t, format));
}

// Every format for Tuesday 5 March 2024, 14:07.
TEST(DateEdit, EveryFormat)
{
    // The position in this array is the format number, so an entry added in the middle shifts all
    // those after it. Trailing and double spaces are part of the expected text. The last entry,
    // number 63, is empty on purpose.
    static const char *const kExpected[CDateEdit::kFormatCount] = {
        "3月5日",
        "令和6年3月",
        "令和6年3月5日",
        "令和6年3月5日(火)",
        "令和6年3月5日(火曜日)",
        "令和6年3月5日 14時07分",
        "令和6年3月5日(火)14時07分",
        "2024年3月",
        "2024年3月5日",
        "2024年3月5日 14時07分",
        "2024/3",
        "2024/3/5",
        "2024/3/5 火",
        "2024/3/5 火曜日",
        "2024/3/5 14:07",
        "2024/3/5 2:07 PM",
        "2024/3/5 午後 2:07 ",
        "2024/3/5 火 14:07",
        "2024/3/5 2:07 PM",
        "2024/3/5 午後 2:07 ",
        "24/3",
        "24/3/5",
        "24/3/5 火",
        "24/3/5 火曜日",
        "24/3/5 14:07",
        "24/3/5 2:07 PM",
        "24/3/5 午後 2:07 ",
        "24/3/5 火 2:07 PM",
        "24/3/5 火 午後 2:07 ",
        "2024-03-05",
        "05/03/24",
        "March 5,2024",
        "Mar 5,2024",
        "MAR.5,2024",
        "5 March,24",
        "5 Mar,24",
        "5 MAR.,24",
        "5 March '24",
        "5 Mar '24",
        "5 MAR. '24",
        "March, 24",
        "Mar-24",
        "2:07 PM",
        "02:07 PM",
        "午後 2:07",
        "午後 02:07",
        "14:07",
        "14:07",
        "令和6年3月5日14時",
        "令和6年3月5日(火)14時",
        "令和6年3月5日午後14時",
        "令和6年3月5日(火)午後14時",
        "2024年3月5日 14時",
        "2024年3月5日 午後14時",
        "2024年3月5日 火 14時",
        "2024年3月5日 火 午後14時",
        "2024/3/5 2時 ",
        "2024/3/5 午後2時",
        "24/3/5 2時 ",
        "24/3/5 火 2時 ",
        "24/3/5  午後2時 ",
        "24/3/5 火 午後2時 ",
        "午後2時",
        "",
    };
    const DateTime t = CDateEdit::Make(2024, 3, 5, 14, 7);
    // Weekdays count from Sunday as 0, so 2 is Tuesday. A wrong value would spoil every format
    // with a weekday, hence the stop here.
    ASSERT_EQ(t.tm_wday, 2);
    for (int f = 0; f < CDateEdit::kFormatCount; ++f)
        EXPECT_EQ(Fmt(t, f), kExpected[f]) << "format " << f;
}

TEST(DateEdit, FormatsOutsideTheTableGiveNothing)
{
    const DateTime t = CDateEdit::Make(2024, 3, 5);
    // 64 is the first number past the table, whose last index is 63. The last value is the
    // smallest int, written as a subtraction because 2147483648 does not fit an int.
    for (int f : {-1, 64, 1000, -2147483647 - 1})
        EXPECT_EQ(CDateEdit::FormatDate(t, f), "") << f;
    // A damaged month never indexes past the month names.
    DateTime bad = t;
    bad.tm_mon = 40;
    EXPECT_EQ(Fmt(bad, 31).substr(0, 1), "?");
    bad.tm_wday = -3;
    EXPECT_EQ(Fmt(bad, 4).find("(?曜日)") != std::string::npos, true);
}

// The first day of every era and the day before it, and dates outside the
// table, in format 2.
TEST(DateEdit, EraBoundaries)
{
    // The era year is the Western year minus the era's first year plus one: 1926 gives 1926 - 1912
    // + 1 = 15 until 24 December, and 1 from the 25th on.
    struct Case {
        int y, m, d;
        const char *text;
    } cases[] = {
        {1868, 10, 22, "1868年10月22日"}, // before the first era: the Western year, no era name
        {1868, 10, 23, "明治1年10月23日"}, {1912, 7, 29, "明治45年7月29日"}, {1912, 7, 30, "大正1年7月30日"},
        {1926, 12, 24, "大正15年12月24日"}, {1926, 12, 25, "昭和1年12月25日"}, {1989, 1, 7, "昭和64年1月7日"},
        {1989, 1, 8, "平成1年1月8日"},     {2019, 4, 30, "平成31年4月30日"}, {2019, 5, 1, "令和1年5月1日"},
        {2020, 1, 1, "令和2年1月1日"},     {1600, 1, 1, "1600年1月1日"},     {3000, 12, 31, "令和982年12月31日"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Fmt(CDateEdit::Make(c.y, c.m, c.d), 2), c.text) << c.y << "-" << c.m << "-" << c.d;
}

TEST(DateEdit, HoursAndTwoDigitYears)
{
    // The twelve-hour clock runs from 0 to 11, so both noon and midnight show hour 0 and differ
    // only in the half-day mark.
    EXPECT_EQ(Fmt(CDateEdit::Make(2024, 3, 5, 12, 5), 15), "2024/3/5 0:05 PM");
    EXPECT_EQ(Fmt(CDateEdit::Make(2024, 3, 5, 12, 5), 44), "午後 0:05");
    EXPECT_EQ(Fmt(CDateEdit::Make(2024, 3, 5, 0, 5), 44), "午前 0:05");
    EXPECT_EQ(Fmt(CDateEdit::Make(2024, 3, 5, 12, 0), 5), "令和6年3月5日 12時00分");
    const DateTime y2k = CDateEdit::Make(2000, 1, 9);
    EXPECT_EQ(Fmt(y2k, 20), "00/1");
    for (int f : {37, 38, 39})
        EXPECT_EQ(Fmt(y2k, f).substr(Fmt(y2k, f).size() - 3), "'00") << f;
}

TEST(DateEdit, CalendarHelpers)
{
    EXPECT_EQ(CDateEdit::DaysInMonth(2, 2000), 29);
    EXPECT_EQ(CDateEdit::DaysInMonth(2, 1900), 28);
    EXPECT_EQ(CDateEdit::DaysInMonth(2, 2024), 29);
    EXPECT_EQ(CDateEdit::DaysInMonth(13, 2024), 0);
    EXPECT_EQ(CDateEdit::DayOfWeek(CDateEdit::Make(2024, 3, 5)), 2);
    EXPECT_EQ(CDateEdit::DayOfWeek(CDateEdit::Make(1970, 1, 1)), 4);
    EXPECT_EQ(CDateEdit::DayOfWeek(CDateEdit::Make(3000, 12, 31)), 3);
    // 7 means that no weekday is known. It is returned just past 31 December 3000 and before 1970,
    // and the formats then print a question mark.
    EXPECT_EQ(CDateEdit::DayOfWeek(CDateEdit::Make(3001, 1, 1)), 7);
    const DateTime old = CDateEdit::Make(1969, 12, 31);
    EXPECT_EQ(old.tm_wday, 7);
    EXPECT_EQ(Fmt(old, 3), "昭和44年12月31日(?)");
    EXPECT_EQ(Fmt(old, 4), "昭和44年12月31日(?曜日)");
    // Fields out of range normalise like mktime: 32 March is 1 April (Monday).
    EXPECT_EQ(CDateEdit::DayOfWeek(CDateEdit::Make(2024, 3, 32)), 1);
    DateTime t = CDateEdit::Make(2024, 3, 5, 23, 50);
    // 1530 minutes are one day and 90 minutes: 5 March 23:50 becomes 6 March 23:50, then 7 March
    // 1:20.
    CDateEdit::AddMinutes(t, 25 * 60 + 30);
    EXPECT_EQ(Fmt(t, 9), "2024年3月7日 1時20分");
}

// The weekday never depends on the system time zone.
TEST(DateEdit, TimeZoneDoesNotShiftDates)
{
    const char *old = std::getenv("TZ");
    // The text is copied because setenv may invalidate what getenv returned. Afterwards the old
    // pointer only tells whether TZ was set at all.
    const std::string saved = old ? old : "";
    for (const char *tz : {"Pacific/Kiritimati", "Etc/GMT+12", "Asia/Tokyo"}) {
        setenv("TZ", tz, 1);
        tzset();
        // Midnight is the most sensitive hour, as any shift to an earlier zone would move the date
        // to Monday. The checks are EXPECT, not ASSERT, so a failure still reaches the code that
        // restores TZ.
        const DateTime t = CDateEdit::Make(2024, 3, 5, 0, 0);
        EXPECT_EQ(t.tm_wday, 2) << tz;
        EXPECT_EQ(Fmt(t, 4), "令和6年3月5日(火曜日)") << tz;
    }
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// The list the date page shows stops at the first empty text: 63 formats.
TEST(DateEdit, ListStopsAtTheEmptyFormat)
{
    const DateTime t = CDateEdit::Make(2024, 3, 5, 14, 7);
    int count = 0;
    while (count < CDateEdit::kFormatCount && !CDateEdit::FormatDate(t, count).empty())
        ++count;
    EXPECT_EQ(count, 63);
}

} // namespace

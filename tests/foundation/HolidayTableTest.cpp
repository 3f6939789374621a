/*
 * Checks the calendar arithmetic and the Japanese holiday rules that work on the same dates. Day
 * numbers from DaysFromCivil serve as keys for comparing a fixture of listed holidays with the
 * answers of IsHoliday. A null table asks IsHoliday for the built-in rules alone, while a
 * HolidayTable adds the user's own days. LoadHolidayTable fills such a table from the "Holiday"
 * section of a Profile, where Count limits how many numbered entries are read. A row of the table
 * stands for a month, with the number of stored days in column 0 and the days after it.
 */
#include "foundation/CivilDate.h"
#include "foundation/HolidayTable.h"

#include "platform/Codepage.h"
#include "platform/Profile.h"

#include <QDate>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <string>

namespace {

// Builds an entry as the profile holds it: month and day padded to two places, a tab and the
// comment, converted from UTF-8 by the codepage module. Entry(6, 1) begins with a space before the
// 6 and another before the 1. snprintf cuts the text at 63 bytes, which could split a character,
// so comments must stay short.
std::string Entry(int month, int day, const char *commentUtf8 = "")
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%2d月%2d日\t%s", month, day, commentUtf8);
    return codepage::fromUtf8(buf).value();
}

} // namespace

TEST(CivilDate, DaysAndWeekdaysAgreeWithKnownDates)
{
    // Day 0 is 1 January 1970 and weekday 0 is Sunday, so that Thursday gives 4, and the day
    // before it gives -1 and 3.
    struct Case {
        int y, m, d;
        int64_t days;
        int weekday;
    } cases[] = {
        {1970, 1, 1, 0, 4},       {1969, 12, 31, -1, 3},   {2000, 2, 29, 11016, 2},
        {1900, 3, 1, -25508, 4},  {2024, 3, 1, 19783, 5}, {2038, 1, 19, 24855, 2},
        {1600, 1, 1, -135140, 6}, {3001, 1, 1, 376565, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y * 10000 + c.m * 100 + c.d);
        EXPECT_EQ(DaysFromCivil(c.y, c.m, c.d), c.days);
        EXPECT_EQ(WeekdayOf(c.y, c.m, c.d), c.weekday);
        const CivilDate back = CivilFromDays(c.days);
        EXPECT_EQ(back.year * 10000 + back.month * 100 + back.day, c.y * 10000 + c.m * 100 + c.d);
    }
    // Every day of four centuries goes there and back, one day apart.
    int64_t expected = DaysFromCivil(1800, 1, 1);
    // 400 years make one full Gregorian cycle of 146097 days. A day skipped or counted twice shows
    // at once, and ASSERT stops there because the days after it would be off as well.
    for (int y = 1800; y < 2200; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysInMonth(y, m); ++d, ++expected) {
                ASSERT_EQ(DaysFromCivil(y, m, d), expected);
                const CivilDate c = CivilFromDays(expected);
                ASSERT_TRUE(c.year == y && c.month == m && c.day == d);
            }
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2024, 13), 0);
    EXPECT_FALSE(IsValidDate(2023, 2, 29));
}

// Every national, substitute and citizens' holiday of 1990 to 2030, and no
// other day of those years.
TEST(Holidays, EveryDayOf1990To2030MatchesTheTable)
{
    QFile file(VESK_FIXTURES "/holidays/japan-1990-2030.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::set<int64_t> listed;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty())
            continue;
        const QDate d = QDate::fromString(line.left(10), "yyyy-MM-dd");
        ASSERT_TRUE(d.isValid()) << line.toStdString();
        listed.insert(DaysFromCivil(d.year(), d.month(), d.day()));
    }
    // Catches a fixture that was cut short before it shows up as many wrong days below. A date
    // listed twice counts once in the set.
    ASSERT_EQ(listed.size(), 703u);
    for (int y = 1990; y <= 2030; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysInMonth(y, m); ++d)
                EXPECT_EQ(IsHoliday(nullptr, y, m, d), listed.count(DaysFromCivil(y, m, d)) == 1)
                    << y << "-" << m << "-" << d;
}

TEST(Holidays, RulesAcrossTheYearsOfTheLaw)
{
    // Many rows sit on both sides of a change in the law. 30 April 1973 is a Monday after a
    // holiday on Sunday and counts, while 12 February 1973, also such a Monday, came before
    // substitute holidays existed. In 2008 the 4th of May was a Sunday and the 5th a holiday
    // itself, so the substitute moves on to the 6th. 22 September 2009 counts because it lies
    // between two holidays.
    struct Case {
        int y, m, d;
        bool holiday;
    } cases[] = {
        {1948, 7, 19, false}, {1948, 9, 23, true},  {1948, 11, 3, true},  {1949, 1, 15, true},
        {1959, 4, 10, true},  {1966, 9, 15, true},  {1965, 9, 15, false}, {1966, 10, 10, true},
        {1967, 2, 11, true},  {1966, 2, 11, false}, {1973, 4, 30, true},  {1973, 2, 12, false},
        {1979, 3, 21, true},  {1979, 9, 24, true},  {1979, 3, 20, false}, {1988, 5, 4, true},
        {1986, 5, 4, false},  {1989, 2, 24, true},  {1988, 12, 23, false}, {1989, 12, 23, true},
        {2018, 12, 23, true}, {2019, 12, 23, false}, {2019, 4, 30, true}, {2019, 5, 1, true},
        {2019, 5, 2, true},   {2019, 5, 6, true},   {2020, 5, 6, true},   {2008, 5, 6, true},
        {2023, 1, 2, true},   {2002, 7, 20, true},  {2003, 7, 21, true},  {2003, 7, 20, false},
        {2002, 9, 15, true},  {2002, 9, 16, true},  {2004, 9, 20, true},  {2009, 9, 22, true},
        {2015, 9, 22, true},  {2026, 9, 22, true},  {2015, 8, 11, false}, {2016, 8, 11, true},
        {2020, 10, 12, false}, {2021, 7, 23, true}, {2021, 8, 9, true},   {2022, 7, 18, true},
        {2012, 3, 20, true},  {2012, 9, 22, true},  {2024, 3, 20, true},  {2024, 9, 22, true},
        {2024, 9, 23, true},  {2050, 3, 20, true},  {2050, 3, 21, true}, {2050, 3, 22, false},  {1930, 11, 3, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsHoliday(nullptr, c.y, c.m, c.d), c.holiday) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(VernalEquinoxDay(1979), 21);
    EXPECT_EQ(AutumnalEquinoxDay(1979), 24);
    EXPECT_EQ(VernalEquinoxDay(2024), 20);
    EXPECT_EQ(AutumnalEquinoxDay(2024), 22);
}

TEST(Holidays, OutOfRangeDatesAreNeverHolidays)
{
    HolidayTable table;
    // Column 0 says one January day is stored, so the 32 in column 1 is a live entry that a bare
    // comparison would match.
    table.rows[0][0] = 1;
    table.rows[0][1] = 32; // damage in memory must not match day 32
    // Months 0, -1 and 13 have no row, so the month must be checked before it becomes an index. 30
    // February and 31 April pass a plain 1 to 31 check and need the length of the month.
    for (auto [m, d] : {std::pair{0, 1}, {13, 1}, {1, 0}, {1, 32}, {-1, 5}, {2, 30}, {4, 31}})
        EXPECT_FALSE(IsHoliday(&table, 2024, m, d)) << m << "/" << d;
}

TEST(Holidays, NthMondayOfMonth)
{
    EXPECT_EQ(NthMondayOfMonth(2023, 1, 1), 2);  // starts on a Sunday
    EXPECT_EQ(NthMondayOfMonth(2024, 1, 1), 1);  // on a Monday
    EXPECT_EQ(NthMondayOfMonth(2024, 10, 2), 14); // on a Tuesday: the 7th first
    EXPECT_EQ(NthMondayOfMonth(2022, 1, 2), 10); // on a Saturday: the 3rd first
    // 1 January 1900 is a Monday, so the third one is 1 + 14 = 15. The year before it is already
    // refused.
    EXPECT_EQ(NthMondayOfMonth(1900, 1, 3), 15);
    EXPECT_THROW(NthMondayOfMonth(1899, 1, 1), std::invalid_argument);
    EXPECT_THROW(NthMondayOfMonth(2024, 0, 1), std::invalid_argument);
    EXPECT_THROW(NthMondayOfMonth(2024, 13, 1), std::invalid_argument);
}

TEST(Holidays, UserTableLoadsFromTheProfileAndAddsHolidays)
{
    Profile profile;
    const std::string entries[] = {
        Entry(6, 10, "創立記念日"),
        Entry(12, 31),
        "",                                  // empty: skipped
        Entry(13, 1),                        // month out of range: skipped
        Entry(2, 31),                        // loads; no date ever matches it
        codepage::fromUtf8("ab月 1日").value(), // no number: skipped
        Entry(6, 10),                        // duplicates stay
    };
    int i = 0;
    for (const std::string &e : entries)
        profile.WriteProfileString("Holiday", "Table " + std::to_string(i++), e);
    // A value beyond Count is never read.
    profile.WriteProfileString("Holiday", "Table 7", Entry(8, 1));
    profile.WriteProfileInt("Holiday", "Count", 7);

    HolidayTable table;
    table.rows[7][0] = 1; // whatever was there goes
    table.rows[7][1] = 1;
    LoadHolidayTable(table, profile);
    // Entries 0 and 6 both name 10 June, and both are stored.
    EXPECT_EQ(table.rows[5][0], 2);
    EXPECT_EQ(table.rows[5][1], 10);
    EXPECT_EQ(table.rows[11][0], 1);
    EXPECT_EQ(table.rows[1][0], 1);
    EXPECT_EQ(table.rows[1][1], 31);
    // Zero proves two things: loading clears old rows, and the 1 August entry under Table 7 stayed
    // unread.
    EXPECT_EQ(table.rows[7][0], 0);

    EXPECT_TRUE(IsHoliday(&table, 2024, 6, 10));
    EXPECT_FALSE(IsHoliday(nullptr, 2024, 6, 10));
    EXPECT_TRUE(IsHoliday(&table, 2024, 12, 31));
    EXPECT_FALSE(IsHoliday(&table, 2024, 8, 1));
    // A user day on a Sunday makes no substitute holiday (30 June 2024 is one).
    table.rows[5][++table.rows[5][0]] = 30;
    EXPECT_FALSE(IsHoliday(&table, 2024, 7, 1));
}

TEST(Holidays, AMonthKeepsAtMost99UserDaysAndAHugeCountEnds)
{
    Profile profile;
    for (int i = 0; i < 120; ++i)
        profile.WriteProfileString("Holiday", "Table " + std::to_string(i), Entry(3, 1 + i % 31));
    // Entries exist for Table 0 to Table 119 only, so the loader has to cope with a Count far
    // beyond them and still return in reasonable time.
    profile.WriteProfileInt("Holiday", "Count", 2147483647);
    HolidayTable table;
    LoadHolidayTable(table, profile);
    EXPECT_EQ(table.rows[2][0], 99);
    // The first 99 entries win and the rest are dropped. Slot 99 comes from i = 98, which is 1 + 5
    // = 6 March.
    EXPECT_EQ(table.rows[2][99], 1 + 98 % 31);
}

#include "foundation/HolidayTable.h"

#include "foundation/CivilDate.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

constexpr int kMaxStoredEntries = 12 * HolidayTable::kMaxDaysPerMonth * 4;

// The leading decimal number of up to two bytes, blanks skipped first;
// 0 when there is none.
int TwoByteNumber(const std::string &text, size_t at)
{
    int value = 0;
    size_t i = at;
    const size_t end = std::min(text.size(), at + 2);
    while (i < end && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    while (i < end && text[i] >= '0' && text[i] <= '9')
        value = value * 10 + (text[i++] - '0');
    return value;
}

struct EquinoxConstants {
    double vernal, autumnal;
    int base; // the year whose leap-year term starts the count
};

EquinoxConstants EquinoxFor(int year)
{
    if (year < 1980)
        return {20.8357, 23.2588, 1983};
    if (year < 2100)
        return {20.8431, 23.2488, 1980};
    return {21.8510, 24.2488, 1980};
}

int EquinoxDay(int year, bool vernal)
{
    const EquinoxConstants k = EquinoxFor(year);
    const double c = vernal ? k.vernal : k.autumnal;
    // Both terms are cut toward zero, as the almanac's formula is written.
    return int(c + 0.242194 * (year - 1980)) - (year - k.base) / 4;
}

// A day named by the holiday law or by a law of its own: the days that a
// substitute or citizens' holiday is counted from.
bool IsNamedHoliday(int y, int m, int d)
{
    if (y < 1948 || (y == 1948 && (m < 7 || (m == 7 && d < 20))))
        return false;
    const bool from1949 = y >= 1949;
    switch (m) {
    case 1:
        if (d == 1 && from1949)
            return true;
        // Coming of Age Day.
        if (from1949 && y <= 1999)
            return d == 15;
        return y >= 2000 && d == NthMondayOfMonth(y, 1, 2);
    case 2:
        if (d == 11 && y >= 1967) // National Foundation Day
            return true;
        if (d == 23 && y >= 2020) // the Emperor's Birthday
            return true;
        return y == 1989 && d == 24; // the state funeral of the Showa Emperor
    case 3:
        return from1949 && d == VernalEquinoxDay(y);
    case 4:
        // The Emperor's Birthday to 1988, Greenery Day to 2006, Showa Day since.
        if (d == 29 && from1949)
            return true;
        return y == 1959 && d == 10; // the Crown Prince's wedding
    case 5:
        if ((d == 3 || d == 5) && from1949)
            return true;
        if (d == 4 && y >= 2007) // Greenery Day
            return true;
        return y == 2019 && d == 1; // the enthronement
    case 6:
        return y == 1993 && d == 9; // the Crown Prince's wedding
    case 7:
        // Marine Day; in 2020 and 2021 it and Sports Day moved for the Games.
        if (y == 2020)
            return d == 23 || d == 24;
        if (y == 2021)
            return d == 22 || d == 23;
        if (y >= 1996 && y <= 2002)
            return d == 20;
        return y >= 2003 && d == NthMondayOfMonth(y, 7, 3);
    case 8:
        // Mountain Day.
        if (y == 2020)
            return d == 10;
        if (y == 2021)
            return d == 8;
        return y >= 2016 && d == 11;
    case 9:
        if (d == AutumnalEquinoxDay(y))
            return true;
        // Respect for the Aged Day.
        if (y >= 1966 && y <= 2002)
            return d == 15;
        return y >= 2003 && d == NthMondayOfMonth(y, 9, 3);
    case 10:
        if (y == 2019 && d == 22) // the enthronement ceremony
            return true;
        // Health and Sports Day, Sports Day from 2020 (in July in 2020 and 2021).
        if (y >= 1966 && y <= 1999)
            return d == 10;
        return y >= 2000 && y != 2020 && y != 2021 && d == NthMondayOfMonth(y, 10, 2);
    case 11:
        if (d == 3 || d == 23)
            return true;
        return y == 1990 && d == 12; // the enthronement ceremony
    case 12:
        return d == 23 && y >= 1989 && y <= 2018; // the Emperor's Birthday
    }
    return false;
}

bool IsNamedHolidayDays(int64_t days)
{
    const CivilDate c = CivilFromDays(days);
    return IsNamedHoliday(c.year, c.month, c.day);
}

} // namespace

int VernalEquinoxDay(int year)
{
    return EquinoxDay(year, true);
}

int AutumnalEquinoxDay(int year)
{
    return EquinoxDay(year, false);
}

int NthMondayOfMonth(int year, int month, int n)
{
    if (year < 1900 || month < 1 || month > 12)
        throw std::invalid_argument("NthMondayOfMonth: year before 1900 or month out of range");
    const int w = WeekdayOf(year, month, 1); // 0 Sunday
    const int first = 1 + (8 - w) % 7;
    return first + 7 * (n - 1);
}

bool IsNationalHoliday(int year, int month, int day)
{
    if (!IsValidDate(year, month, day))
        return false;
    if (IsNamedHoliday(year, month, day))
        return true;
    const int64_t today = DaysFromCivil(year, month, day);
    // Substitute holidays, since 12 April 1973: a named holiday on a Sunday
    // makes the next day a holiday; since 2007 the first day after it that is
    // no named holiday.
    if (today >= DaysFromCivil(1973, 4, 12)) {
        if (year < 2007) {
            if (IsNamedHolidayDays(today - 1) && WeekdayOfDays(today - 1) == 0)
                return true;
        } else {
            for (int64_t d = today - 1; IsNamedHolidayDays(d); --d)
                if (WeekdayOfDays(d) == 0)
                    return true;
        }
    }
    // Citizens' holidays, since 27 December 1985: a day between two named
    // holidays; until 2006 not a Sunday (a substitute day is one already).
    if (today >= DaysFromCivil(1985, 12, 27) && IsNamedHolidayDays(today - 1) && IsNamedHolidayDays(today + 1))
        return year >= 2007 || WeekdayOfDays(today) != 0;
    return false;
}

bool IsHoliday(const HolidayTable *table, int year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    if (table) {
        const int32_t *row = table->rows[month - 1];
        const int count = std::min<int>(row[0], HolidayTable::kMaxDaysPerMonth);
        for (int i = 1; i <= count; ++i)
            if (row[i] == day)
                return true;
    }
    return IsNationalHoliday(year, month, day);
}

void LoadHolidayTable(HolidayTable &table, const Profile &profile)
{
    table = HolidayTable();
    // The dialog never writes more lines than twelve full months hold; a
    // larger count is damage and must not keep the loop going for long.
    const int count = std::min(profile.GetProfileInt("Holiday", "Count", 0), kMaxStoredEntries);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Table %d", i);
        const std::string text = profile.GetProfileString("Holiday", name, "");
        if (text.empty())
            continue;
        const int month = TwoByteNumber(text, 0);
        const int day = text.size() > 4 ? TwoByteNumber(text, 4) : 0;
        if (month < 1 || month > 12 || day < 1 || day > 31)
            continue;
        int32_t *row = table.rows[month - 1];
        if (row[0] >= HolidayTable::kMaxDaysPerMonth)
            continue;
        row[++row[0]] = day;
    }
}

/*
 * Turns dates into day numbers and back by integer arithmetic alone; weekdays come from the day
 * number's remainder by 7, and date checks from the month's length.
 */
#include "foundation/CivilDate.h"

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : lengths[month - 1];
}

bool IsValidDate(int year, int month, int day)
{
    return day >= 1 && day <= DaysInMonth(year, month);
}

// Eras of 400 years (146,097 days) with March as the first month, so that
// the leap day ends its year.
int64_t DaysFromCivil(int64_t year, int month, int64_t day)
{
    // January and February count as months 10 and 11 of the year before. 1970-01-01 gives y 1969,
    // era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 = 0.
    const int64_t y = year - (month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (month + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t days)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    // The corrections keep leap days from tipping into the next year: the era's last day, 146096,
    // gives 145999 / 365 = 399, not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {int(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

int WeekdayOfDays(int64_t days)
{
    // 1970-01-01 was a Thursday.
    const int64_t w = (days + 4) % 7;
    return int(w < 0 ? w + 7 : w);
}

int WeekdayOf(int year, int month, int day)
{
    return WeekdayOfDays(DaysFromCivil(year, month, day));
}

#pragma once
// Dates of the proleptic Gregorian calendar, counted without the C library's
// time functions: no time zone, no daylight saving and no 1970 or 2038 limit
// can change which weekday a date falls on.

#include <cstdint>

struct CivilDate {
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to 31
};

bool IsLeapYear(int year);
// 28 to 31; 0 for a month outside 1 to 12.
int DaysInMonth(int year, int month);
// True for a month of 1 to 12 and a day that the month has.
bool IsValidDate(int year, int month, int day);
// Days since 1970-01-01 (negative before it). The month must be 1 to 12;
// a day outside the month counts on from its first day (0 is the day
// before it), so callers may add days to the day of the month.
int64_t DaysFromCivil(int64_t year, int month, int64_t day);
CivilDate CivilFromDays(int64_t days);
// 0 Sunday to 6 Saturday.
int WeekdayOf(int year, int month, int day);
int WeekdayOfDays(int64_t days);

#pragma once
// The date formatting engine: a broken-down date and time into the text of
// one of 64 fixed formats (Japanese era dates, Western dates with kanji
// units, slash, dash and English month forms, times in 24- and 12-hour
// forms), with the calendar helpers the date part and its page share.
//
// Dates are civil dates: nothing here goes through the system time zone, so
// a date is never shifted by it. Weekdays are known from 1 January 1970 to
// 31 December 3000; outside that range they are unknown (7) and print as
// "?".

#include "platform/Archive.h"

#include <cstdint>
#include <ctime>
#include <string>

// The fields a date is formatted from, as the C library's broken-down time
// holds them: tm_year (years since 1900), tm_mon (0-11), tm_mday, tm_hour,
// tm_min, tm_wday (0 Sunday .. 6 Saturday, 7 unknown).
using DateTime = std::tm;

class CDateEdit : public CObject
{
    VESK_DECLARE_SERIAL(CDateEdit)
public:
    static constexpr int kFormatCount = 64;
    static constexpr int kMaxTokens = 16;
    // Weekdays are known in this range (inclusive).
    static constexpr int kFirstYear = 1970;
    static constexpr int kLastYear = 3000;

    void Serialize(Archive &) override {}

    // The text of format 0-63 (code page 932); empty for format 63 and for
    // any index outside the table.
    static std::string FormatDate(const DateTime &time, int format);
    static bool IsLeapYear(int year);
    // Days of month 1-12 of a year in full; 0 for a month outside 1-12.
    static int DaysInMonth(int month, int year);
    // The weekday of the date (fields normalised as the C library's mktime
    // does: a day 32 is the next month's first), or 7 outside 1970-3000.
    static int DayOfWeek(const DateTime &time);
    // The token list of a format (-1 ends it); null outside 0-63.
    static const int32_t *FormatTokens(int format);

    // Days since 1 January 1970 of a proleptic Gregorian date (month 1-12,
    // any day: it counts on from the month's first) and back.
    static int64_t DaysFromCivil(int64_t year, int month, int64_t day);
    static void CivilFromDays(int64_t days, int &year, int &month, int &day);
    // Moves a date and time by a number of minutes (may be negative) on the
    // civil calendar; the weekday is set as DayOfWeek gives it.
    static void AddMinutes(DateTime &time, int64_t minutes);
    // The Japanese era of a date (month 1-12): its name (code page 932) and
    // the year within it. False for a date before the first era (Meiji).
    static bool JapaneseEra(int year, int month, int day, std::string &name, int &eraYear);
    // The current local date and time (the application's clock).
    static DateTime Now();
    // A date and time from its parts (month 1-12) with its weekday.
    static DateTime Make(int year, int month, int day, int hour = 0, int minute = 0);
};

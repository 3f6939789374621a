#pragma once
// Holidays: the user's own holidays, kept in the profile section "Holiday",
// and the national holidays of Japan as the holiday law stands (substitute
// holidays and the citizens' holiday between two holidays included). Every
// calendar decides holidays through IsHoliday, and nowhere else.

#include <cstdint>

class Profile;

// The user's holidays by month: row m - 1 holds the count in element 0 and
// the days (1 to 31, in the order read, duplicates kept) after it.
struct HolidayTable {
    static constexpr int kMaxDaysPerMonth = 99;
    int32_t rows[12][kMaxDaysPerMonth + 1] = {};
};

// Fills the table from the profile: "Count" entries named "Table 0",
// "Table 1", … each a line "%2d月%2d日\t<comment>" (code page 932: the month
// in bytes 0-1, the day in bytes 4-5). Entries that are empty or whose month
// or day is out of range are skipped; days beyond 99 in one month too.
void LoadHolidayTable(HolidayTable &table, const Profile &profile);

// True when the date is one of the user's holidays (table may be null) or a
// national holiday. A month outside 1 to 12 or a day outside 1 to 31 is
// never a holiday; nor is a day the month does not have.
bool IsHoliday(const HolidayTable *table, int year, int month, int day);

// The national holidays alone: the days named by the holiday law, the
// one-off days set by their own laws, substitute holidays and citizens'
// holidays. The law took effect on 20 July 1948; earlier dates answer false.
bool IsNationalHoliday(int year, int month, int day);

// The day of the month of the n-th Monday (n from 1). A year before 1900 or
// a month outside 1 to 12 raises std::invalid_argument.
int NthMondayOfMonth(int year, int month, int n);

// The days of the equinoxes, by the formula of the astronomical almanac's
// mean values (1900 to 2150; later years keep the last constants).
constexpr int kLastHolidayYear = 2150;
int VernalEquinoxDay(int year);
int AutumnalEquinoxDay(int year);

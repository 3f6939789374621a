/*
 * Turns a broken-down time into text by walking a row of token codes picked from a table, and does
 * its calendar arithmetic on day numbers counted from 1 January 1970. FormatDate prints the fields
 * as they stand, while DayOfWeek and AddMinutes first carry overflowing fields through
 * NormalisedDays. The weekday is read from tm_wday and not worked out while formatting, so code
 * that changes a date must set it again, as Make and AddMinutes do. Text is gathered in UTF-8 and
 * converted to the document code page in one go at the end.
 */
#include "textparts/DateEdit.h"

#include "foundation/CivilDate.h"

#include "platform/Codepage.h"

#include "parts/AppServices.h"

#include <cctype>
#include <cstdio>

VESK_IMPLEMENT_SERIAL(CDateEdit, CObject, 0)

namespace {

// Token codes; each appends one piece of text.
enum Token : int32_t {
    // The format table writes these values as bare numbers, so renumbering an entry changes what
    // the stored formats print.
    EraYear = 0,
    EraName = 1,
    EraLetter = 2,
    Nen = 3,
    FullYear = 4,
    Year2 = 5,
    Year2Apos = 6,
    Month = 7,
    Month2 = 8,
    Gatsu = 9,
    MonthShort = 10,
    MonthCaps = 11,
    MonthLong = 12,
    Day = 13,
    Day2 = 14,
    Nichi = 15,
    Weekday1 = 16,
    WeekdayFull = 17,
    Hour = 18,
    Hour2 = 19,
    Hour12 = 20,
    Hour12_2 = 21,
    Ji = 22,
    Minute2 = 23,
    Minute = 24,
    Fun = 25,
    GozenGogo = 26,
    AmPm = 27,
    Space = 28,
    Colon = 29,
    LParen = 30,
    RParen = 31,
    Slash = 32,
    Dash = 33,
    Comma = 34,
};

// The 64 formats, each a token list ended by -1. Formats 15/18 and 16/19 are
// the same on purpose: documents store the index, and both are offered.
constexpr int32_t kFormats[CDateEdit::kFormatCount][CDateEdit::kMaxTokens] = {
    {7, 9, 13, 15, -1},
    {1, 0, 3, 7, 9, -1},
    {1, 0, 3, 7, 9, 13, 15, -1},
    {1, 0, 3, 7, 9, 13, 15, 30, 16, 31, -1},
    {1, 0, 3, 7, 9, 13, 15, 30, 17, 31, -1},
    {1, 0, 3, 7, 9, 13, 15, 28, 18, 22, 23, 25, -1},
    {1, 0, 3, 7, 9, 13, 15, 30, 16, 31, 18, 22, 23, 25, -1},
    {4, 3, 7, 9, -1},
    {4, 3, 7, 9, 13, 15, -1},
    {4, 3, 7, 9, 13, 15, 28, 18, 22, 23, 25, -1},
    {4, 32, 7, -1},
    {4, 32, 7, 32, 13, -1},
    {4, 32, 7, 32, 13, 28, 16, -1},
    {4, 32, 7, 32, 13, 28, 17, -1},
    {4, 32, 7, 32, 13, 28, 18, 29, 23, -1},
    {4, 32, 7, 32, 13, 28, 20, 29, 23, 28, 27, -1},
    {4, 32, 7, 32, 13, 28, 26, 28, 20, 29, 23, 28, -1},
    {4, 32, 7, 32, 13, 28, 16, 28, 18, 29, 23, -1},
    {4, 32, 7, 32, 13, 28, 20, 29, 23, 28, 27, -1},
    {4, 32, 7, 32, 13, 28, 26, 28, 20, 29, 23, 28, -1},
    {5, 32, 7, -1},
    {5, 32, 7, 32, 13, -1},
    {5, 32, 7, 32, 13, 28, 16, -1},
    {5, 32, 7, 32, 13, 28, 17, -1},
    {5, 32, 7, 32, 13, 28, 18, 29, 23, -1},
    {5, 32, 7, 32, 13, 28, 20, 29, 23, 28, 27, -1},
    {5, 32, 7, 32, 13, 28, 26, 28, 20, 29, 23, 28, -1},
    {5, 32, 7, 32, 13, 28, 16, 28, 20, 29, 23, 28, 27, -1},
    {5, 32, 7, 32, 13, 28, 16, 28, 26, 28, 20, 29, 23, 28, -1},
    {4, 33, 8, 33, 14, -1},
    {14, 32, 8, 32, 5, -1},
    {12, 28, 13, 34, 4, -1},
    {10, 28, 13, 34, 4, -1},
    {11, 13, 34, 4, -1},
    {13, 28, 12, 34, 5, -1},
    {13, 28, 10, 34, 5, -1},
    {13, 28, 11, 34, 5, -1},
    {13, 28, 12, 28, 6, -1},
    {13, 28, 10, 28, 6, -1},
    {13, 28, 11, 28, 6, -1},
    {12, 34, 28, 5, -1},
    {10, 33, 5, -1},
    {20, 29, 23, 28, 27, -1},
    {21, 29, 23, 28, 27, -1},
    {26, 28, 20, 29, 23, -1},
    {26, 28, 21, 29, 23, -1},
    {18, 29, 23, -1},
    {19, 29, 23, -1},
    {1, 0, 3, 7, 9, 13, 15, 18, 22, -1},
    {1, 0, 3, 7, 9, 13, 15, 30, 16, 31, 18, 22, -1},
    {1, 0, 3, 7, 9, 13, 15, 26, 18, 22, -1},
    {1, 0, 3, 7, 9, 13, 15, 30, 16, 31, 26, 18, 22, -1},
    {4, 3, 7, 9, 13, 15, 28, 18, 22, -1},
    {4, 3, 7, 9, 13, 15, 28, 26, 18, 22, -1},
    {4, 3, 7, 9, 13, 15, 28, 16, 28, 18, 22, -1},
    {4, 3, 7, 9, 13, 15, 28, 16, 28, 26, 18, 22, -1},
    {4, 32, 7, 32, 13, 28, 20, 22, 28, -1},
    {4, 32, 7, 32, 13, 28, 26, 20, 22, -1},
    {5, 32, 7, 32, 13, 28, 20, 22, 28, -1},
    {5, 32, 7, 32, 13, 28, 16, 28, 20, 22, 28, -1},
    {5, 32, 7, 32, 13, 28, 28, 26, 20, 22, 28, -1},
    {5, 32, 7, 32, 13, 28, 16, 28, 26, 20, 22, 28, -1},
    {26, 20, 22, -1},
    {-1},
};

// The eras by their first day. A date before the first era has no era: its
// era name is empty and its era year is the Western year.
struct Era {
    int year, month, day;
    const char *name; // UTF-8
};
// Must stay in ascending order of first day, because EraOf keeps the last entry that has started.
constexpr Era kEras[] = {
    {1868, 10, 23, "明治"}, {1912, 7, 30, "大正"}, {1926, 12, 25, "昭和"},
    {1989, 1, 8, "平成"},   {2019, 5, 1, "令和"},
};

// Compares year, then month, then day, and returns a pointer into the static table, or null before
// the first entry. For 7 January 1989 the 1989 entry fails on the day (7 >= 8 is false), so the
// 1926 entry is kept; one day later the 1989 entry wins.
const Era *EraOf(int year, int month, int day)
{
    const Era *found = nullptr;
    for (const Era &e : kEras) {
        const bool started = year != e.year ? year > e.year : month != e.month ? month > e.month : day >= e.day;
        if (started)
            found = &e;
    }
    return found;
}

const char *const kMonthShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kMonthLong[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
// Indexed by tm_wday, so Sunday comes first.
const char *const kWeekday[7] = {"日", "月", "火", "水", "木", "金", "土"};

// The format must take exactly one int. The longest int has 11 characters, so the buffer also
// holds the apostrophe form without cutting it.
std::string Printf(const char *format, int value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// Rounds towards minus infinity where C++ division rounds towards zero: -1 / 1440 is 0, and the
// correction makes it -1. The calendar code needs this for times before 1970 and for negative
// months or minutes. b must not be zero.
int64_t FloorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

bool CDateEdit::JapaneseEra(int year, int month, int day, std::string &name, int &eraYear)
{
    const Era *era = EraOf(year, month, day);
    if (!era) {
        // The outputs are filled even on failure, so a caller may print them without looking at
        // the result.
        name.clear();
        eraYear = year;
        return false;
    }
    name = codepage::fromUtf8(era->name).value_or("");
    // The era's first calendar year counts as 1: 1 May 2019 gives 2019 - 2019 + 1 = 1.
    eraYear = year - era->year + 1;
    return true;
}

const int32_t *CDateEdit::FormatTokens(int format)
{
    if (format < 0 || format >= kFormatCount)
        return nullptr;
    // Short rows are filled up with zeros after their -1, and 0 is itself a token (EraYear), so a
    // reader must stop at the -1.
    return kFormats[format];
}

std::string CDateEdit::FormatDate(const DateTime &time, int format)
{
    const int32_t *tokens = FormatTokens(format);
    if (!tokens)
        return {};
    const int year = time.tm_year + 1900;
    const int month = time.tm_mon + 1;
    // Guards the month name tables only. The numeric tokens still print a month outside 1-12 as it
    // is.
    const bool monthKnown = time.tm_mon >= 0 && time.tm_mon < 12;
    const Era *era = EraOf(year, month, time.tm_mday);
    // Runs from 0 to 11, so noon and midnight both print as 0: 12:05 becomes 0:05 with PM.
    const int hour12 = time.tm_hour % 12;
    // The second step keeps years before 1900 positive: 1895 has tm_year -5, the remainder is -5,
    // and adding 100 gives 95.
    const int year2 = ((time.tm_year % 100) + 100) % 100;

    std::string out; // UTF-8 until the end
    // Format 2 on 1 May 2019 runs through tokens 1, 0, 3, 7, 9, 13, 15 and gives 令和1年5月1日.
    for (int i = 0; i < kMaxTokens && tokens[i] != -1; ++i) {
        switch (tokens[i]) {
        case EraYear: out += Printf("%d", era ? year - era->year + 1 : year); break;
        case EraName: out += era ? era->name : ""; break;
        case EraLetter: out += "R"; break;
        case Nen: out += "年"; break;
        case FullYear: out += Printf("%d", year); break;
        case Year2: out += Printf("%02d", year2); break;
        case Year2Apos: out += Printf("'%02d", year2); break;
        case Month: out += Printf("%d", month); break;
        case Month2: out += Printf("%02d", month); break;
        case Gatsu: out += "月"; break;
        case MonthShort: out += monthKnown ? kMonthShort[time.tm_mon] : "?"; break;
        case MonthCaps: {
            std::string s = monthKnown ? kMonthShort[time.tm_mon] : "?";
            // toupper is undefined for negative values, hence the cast to unsigned char first.
            for (char &c : s)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            out += s + ".";
            break;
        }
        case MonthLong: out += monthKnown ? kMonthLong[time.tm_mon] : "?"; break;
        case Day: out += Printf("%d", time.tm_mday); break;
        case Day2: out += Printf("%02d", time.tm_mday); break;
        case Nichi: out += "日"; break;
        case Weekday1: out += time.tm_wday >= 0 && time.tm_wday < 7 ? kWeekday[time.tm_wday] : "?"; break;
        case WeekdayFull:
            out += time.tm_wday >= 0 && time.tm_wday < 7 ? kWeekday[time.tm_wday] : "?";
            out += "曜日";
            break;
        case Hour: out += Printf("%d", time.tm_hour); break;
        case Hour2: out += Printf("%02d", time.tm_hour); break;
        case Hour12: out += Printf("%d", hour12); break;
        case Hour12_2: out += Printf("%02d", hour12); break;
        case Ji: out += "時"; break;
        case Minute2: out += Printf("%02d", time.tm_min); break;
        case Minute: out += Printf("%d", time.tm_min); break;
        case Fun: out += "分"; break;
        case GozenGogo: out += time.tm_hour < 12 ? "午前" : "午後"; break;
        case AmPm: out += time.tm_hour < 12 ? "AM" : "PM"; break;
        case Space: out += " "; break;
        case Colon: out += ":"; break;
        case LParen: out += "("; break;
        case RParen: out += ")"; break;
        case Slash: out += "/"; break;
        case Dash: out += "-"; break;
        case Comma: out += ","; break;
        default: break;
        }
    }
    // A failed conversion yields an empty string for the whole date, not a partial one.
    return codepage::fromUtf8(out).value_or(std::string());
}

bool CDateEdit::IsLeapYear(int year)
{
    // Without the leading :: the name would find this member and call itself without end.
    return ::IsLeapYear(year);
}

int CDateEdit::DaysInMonth(int month, int year)
{
    // The arguments swap places: the member takes the month first, the global function the year.
    return ::DaysInMonth(year, month);
}

int64_t CDateEdit::DaysFromCivil(int64_t year, int month, int64_t day)
{
    return ::DaysFromCivil(year, month, day);
}

void CDateEdit::CivilFromDays(int64_t days, int &year, int &month, int &day)
{
    const CivilDate d = ::CivilFromDays(days);
    year = d.year;
    month = d.month;
    day = d.day;
}

namespace {

// The day number of a broken-down time with its fields normalised as mktime
// does it (month into the year, minutes and hours into days).
int64_t NormalisedDays(const DateTime &t, int64_t &minuteOfDay)
{
    // Holds the full year, despite its name, widened to 64 bits before the addition so that an
    // extreme tm_year can't overflow.
    const int64_t months = int64_t(t.tm_year) + 1900;
    const int64_t mon = t.tm_mon;
    const int64_t year = months + FloorDiv(mon, 12);
    // A tm_mon of 14 gives month 3 of the next year, and -1 gives month 12 of the year before.
    const int month = int(mon - FloorDiv(mon, 12) * 12) + 1;
    const int64_t minutes = int64_t(t.tm_hour) * 60 + t.tm_min;
    // Always 0 to 1439. Hour 25 makes 1500 minutes, which leaves 60 here and carries one day into
    // the result below.
    minuteOfDay = minutes - FloorDiv(minutes, 1440) * 1440;
    return CDateEdit::DaysFromCivil(year, month, t.tm_mday) + FloorDiv(minutes, 1440);
}

} // namespace

int CDateEdit::DayOfWeek(const DateTime &time)
{
    int64_t minuteOfDay = 0;
    const int64_t days = NormalisedDays(time, minuteOfDay);
    // Hours count too: 31 December 3000 at 24:00 has carried into the next day and is unknown.
    // Rejecting negative days also keeps the remainder below from going negative.
    if (days < 0 || days > DaysFromCivil(kLastYear, 12, 31))
        return 7;
    // 1 January 1970 was a Thursday.
    return int((days + 4) % 7);
}

void CDateEdit::AddMinutes(DateTime &time, int64_t minutes)
{
    int64_t minuteOfDay = 0;
    const int64_t days = NormalisedDays(time, minuteOfDay);
    // Everything becomes one count of minutes, which is then split again. Taking 20 minutes from
    // 00:10 leaves 10 minutes short of the day's start, so FloorDiv steps back a day and the rest
    // is 1430, or 23:50.
    const int64_t total = days * 1440 + minuteOfDay + minutes;
    const int64_t newDays = FloorDiv(total, 1440);
    const int64_t rest = total - newDays * 1440;
    int y = 0, m = 0, d = 0;
    CivilFromDays(newDays, y, m, d);
    time.tm_year = y - 1900;
    time.tm_mon = m - 1;
    time.tm_mday = d;
    time.tm_hour = int(rest / 60);
    time.tm_min = int(rest % 60);
    time.tm_sec = 0;
    // Has to come last, since DayOfWeek reads the fields written above.
    time.tm_wday = DayOfWeek(time);
}

// Stores the parts without normalising them: a day 32 stays 32 in tm_mday, though its weekday is
// that of the next month's first.
DateTime CDateEdit::Make(int year, int month, int day, int hour, int minute)
{
    DateTime t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // Tells the C library that daylight saving is unknown, should the result be handed to it.
    t.tm_isdst = -1;
    t.tm_wday = DayOfWeek(t);
    return t;
}

DateTime CDateEdit::Now()
{
    const std::tm t = AppServices::Get().LocalNow();
    // Going through Make drops the seconds and sets the weekday by DayOfWeek's rules, not the
    // clock's.
    return Make(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min);
}

// date-format FORMAT YYYY-MM-DD[THH:MM]
// date-format --all YYYY-MM-DD[THH:MM]
//
// Prints a date through the date engine in format number FORMAT (0-63), or
// in every format, one a line, numbered. The time is 00:00 unless given.
// Exits with 2 on an invalid format or date.
#include "platform/Codepage.h"
#include "textparts/DateEdit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Returns the exit code as well as printing, so that main can end with it in a single statement.
int Usage()
{
    std::fprintf(stderr, "usage: date-format FORMAT|--all YYYY-MM-DD[THH:MM]\n");
    return 2;
}

// Takes digits only, so a sign, a blank or an empty string fails and the result is never negative.
// Nine digits at most keep the value at or below 999999999, which fits an int, so atoi cannot
// overflow. out is left alone on failure.
bool ParseInt(const std::string &s, int &out)
{
    if (s.empty() || s.size() > 9)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    out = std::atoi(s.c_str());
    return true;
}

bool ParseDate(const std::string &text, DateTime &out)
{
    int y = 0, m = 0, d = 0, hh = 0, mm = 0;
    // The date ends at a T or a blank; with neither, find_first_of gives npos and the whole text
    // is taken.
    const std::string date = text.substr(0, text.find_first_of("T "));
    // The length is tested first, which makes the fixed positions after it valid.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-' || !ParseInt(date.substr(0, 4), y) ||
        !ParseInt(date.substr(5, 2), m) || !ParseInt(date.substr(8, 2), d))
        return false;
    // The month is checked before DaysInMonth is asked about it. 2023-02-29 fails here, while
    // 2024-02-29 passes.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > CDateEdit::DaysInMonth(m, y))
        return false;
    // The date part is exactly 10 characters, so longer text has its separator at index 10 and the
    // time starts at 11. A bare trailing T leaves an empty time, which is refused, as is 7:30
    // without its leading zero.
    if (text.size() > 10) {
        const std::string time = text.substr(11);
        if (time.size() != 5 || time[2] != ':' || !ParseInt(time.substr(0, 2), hh) ||
            !ParseInt(time.substr(3, 2), mm) || hh > 23 || mm > 59)
            return false;
    }
    out = CDateEdit::Make(y, m, d, hh, mm);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return Usage();
    DateTime t{};
    // The date is checked before the format, so when both are wrong only the date is reported.
    if (!ParseDate(argv[2], t)) {
        std::fprintf(stderr, "date-format: invalid date: %s\n", argv[2]);
        return 2;
    }
    if (std::strcmp(argv[1], "--all") == 0) {
        for (int f = 0; f < CDateEdit::kFormatCount; ++f)
            std::printf("%d\t%s\n", f, codepage::toUtf8(CDateEdit::FormatDate(t, f)).c_str());
        return 0;
    }
    int format = -1;
    // Only the upper bound needs a test, since ParseInt yields no negative numbers.
    if (!ParseInt(argv[1], format) || format >= CDateEdit::kFormatCount) {
        std::fprintf(stderr, "date-format: invalid format: %s (0-%d)\n", argv[1], CDateEdit::kFormatCount - 1);
        return 2;
    }
    std::printf("%s\n", codepage::toUtf8(CDateEdit::FormatDate(t, format)).c_str());
    return 0;
}

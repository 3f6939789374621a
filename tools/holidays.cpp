// holidays FROM_YEAR TO_YEAR
//
// Prints every national holiday of those years as YYYY-MM-DD, one a line, in
// date order: the same decision the calendars draw with, so that a year can
// be checked at a glance.
#include "foundation/CivilDate.h"
#include "foundation/HolidayTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    auto year = [](const char *s, int &out) {
        char *end = nullptr;
        const long v = std::strtol(s, &end, 10);
        if (!*s || *end || v < 1 || v > 9999)
            return false;
        out = int(v);
        return true;
    };
    int from = 0, to = 0;
    if (argc != 3 || !year(argv[1], from) || !year(argv[2], to) || from > to) {
        std::fprintf(stderr, "usage: holidays FROM_YEAR TO_YEAR (years 1 to 9999, FROM_YEAR <= TO_YEAR)\n");
        return 2;
    }
    for (int y = from; y <= to; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysInMonth(y, m); ++d)
                if (IsHoliday(nullptr, y, m, d))
                    std::printf("%04d-%02d-%02d\n", y, m, d);
    return 0;
}

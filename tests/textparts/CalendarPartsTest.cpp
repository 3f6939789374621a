// Calendar parts: where the days fall, their colours, the ruling and fill of
// the six layouts, and the stored record.

#include "foundation/CivilDate.h"
#include "foundation/HolidayTable.h"
#include "parts/PartsTestSupport.h"
#include "platform/DcRaster.h"
#include "textparts/calendar/LbCalendarParts.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kBlack = RGB(0, 0, 0);
constexpr COLORREF kLine = RGB(0, 160, 0), kFill = RGB(255, 255, 180);

// A calendar drawn on 700 x 750 pixels: cells of 100, rows of 100, so the
// weekday row runs from 80 to 130 and the first week row from 130 to 230.
struct Drawn {
    RasterDc dc{700, 750, 96, 96};
    bool ok = false;

    Drawn(const CLbCalendarParts &cal)
    {
        dc.FillRect({0, 0, 700, 750}, Brush::Solid(RGB(255, 255, 255)));
        ok = cal.DrawCalendar(&dc, 0, 0, 700, 750);
        dc.End();
    }
    // How many pixels of a colour lie in a rectangle (a little inside it).
    int Count(COLORREF c, int l, int t, int r, int b)
    {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                n += dc.GetPixel(x, y) == c;
        return n;
    }
    // Ink of a colour in the day cell (column, row).
    int Day(COLORREF c, int col, int row) { return Count(c, col * 100 + 4, 130 + row * 100 + 4, col * 100 + 97, 130 + row * 100 + 97); }
};

std::unique_ptr<CLbCalendarParts> Calendar(int year, int month, int layout = 0, bool monday = false)
{
    auto cal = std::make_unique<CLbCalendarParts>();
    cal->m_param.nYear = year;
    cal->m_param.nMonth = month;
    cal->m_param.nLayout = layout;
    cal->m_param.bMondayFirst = monday;
    cal->m_param.crSaturday = kBlue;
    cal->m_param.crHoliday = kRed;
    cal->m_param.crWeekday = kBlack;
    cal->m_param.crLine = kLine;
    cal->m_param.crFill = kFill;
    return cal;
}

class HolidayServices : public AppServices
{
public:
    HolidayTable table;
    const HolidayTable *GetHolidayTable() override { return &table; }
};

} // namespace

TEST(CalendarParts, DaysFallInTheirColumnsForBothWeekStarts)
{
    struct Case {
        int year, month;
        bool monday;
        int firstColumn, lastColumn, lastRow;
    } cases[] = {
        {2024, 3, false, 5, 0, 5}, // 1 March 2024 is a Friday: six rows
        {2024, 3, true, 4, 6, 4},  // five rows with Monday first
        {2021, 2, true, 0, 6, 3},  // February 2021 fills four rows exactly
        {2021, 2, false, 1, 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.year * 100 + c.month + (c.monday ? 10000000 : 0));
        auto cal = Calendar(c.year, c.month, 0, c.monday);
        int col, row;
        cal->DayCell(1, col, row);
        EXPECT_EQ(col, c.firstColumn);
        EXPECT_EQ(row, 0);
        cal->DayCell(DaysInMonth(c.year, c.month), col, row);
        EXPECT_EQ(col, c.lastColumn);
        EXPECT_EQ(row, c.lastRow);
    }
}

TEST(CalendarParts, March2024DrawsEachDayInItsCellAndColour)
{
    auto cal = Calendar(2024, 3);
    Drawn sunday(*cal);
    ASSERT_TRUE(sunday.ok);
    // Before the 1st nothing, the 1st (Friday) in column 5, the 2nd (Saturday)
    // blue, the 3rd (Sunday) red in the second row, the 20th (the equinox, a
    // Wednesday) red, the 21st black, and the 31st alone in the sixth row.
    EXPECT_EQ(sunday.Day(kBlack, 4, 0), 0);
    EXPECT_GT(sunday.Day(kBlack, 5, 0), 20);
    EXPECT_GT(sunday.Day(kBlue, 6, 0), 20);
    EXPECT_EQ(sunday.Day(kBlack, 6, 0), 0);
    EXPECT_GT(sunday.Day(kRed, 0, 1), 20);
    EXPECT_GT(sunday.Day(kRed, 3, 3), 20);
    EXPECT_EQ(sunday.Day(kBlack, 3, 3), 0);
    EXPECT_GT(sunday.Day(kBlack, 4, 3), 20);
    EXPECT_GT(sunday.Day(kRed, 0, 5), 20);
    EXPECT_EQ(sunday.Day(kBlack, 1, 5) + sunday.Day(kRed, 1, 5), 0);

    cal->m_param.bMondayFirst = 1;
    Drawn monday(*cal);
    EXPECT_GT(monday.Day(kBlack, 4, 0), 20);
    EXPECT_GT(monday.Day(kBlue, 5, 0), 20);
    EXPECT_GT(monday.Day(kRed, 6, 0), 20); // the 3rd, Sunday, last column
    EXPECT_GT(monday.Day(kRed, 2, 3), 20); // the 20th
    EXPECT_GT(monday.Day(kRed, 6, 4), 20); // the 31st, a Sunday
    EXPECT_EQ(monday.Count(kBlack, 0, 630, 700, 750) + monday.Count(kRed, 0, 630, 700, 750), 0);
    // The weekday names: Sunday's in red in column 6.
    EXPECT_GT(monday.Count(kRed, 604, 84, 697, 128), 5);
    EXPECT_EQ(monday.Count(kRed, 4, 84, 97, 128), 0);
}

TEST(CalendarParts, UserHolidaysTakeTheHolidayColour)
{
    HolidayServices services;
    AppServices *previous = AppServices::Install(&services);
    services.table.rows[2][0] = 1;
    services.table.rows[2][1] = 12; // 12 March 2024, a Tuesday
    auto cal = Calendar(2024, 3);
    Drawn d(*cal);
    EXPECT_GT(d.Day(kRed, 2, 2), 20);
    EXPECT_EQ(d.Day(kBlack, 2, 2), 0);
    // The cache key sees the change of the table.
    std::unique_ptr<CStockParamParts> key(cal->CreateStockParam());
    const IntSize size{100, 100};
    cal->AddPoint({0, 0});
    cal->FitToContent(nullptr, nullptr);
    key->Store(cal.get(), size);
    EXPECT_TRUE(key->IsSame(cal.get(), size));
    services.table.rows[2][0] = 0;
    EXPECT_FALSE(key->IsSame(cal.get(), size));
    AppServices::Install(previous);
}

TEST(CalendarParts, LayoutsRuleAndFillAsTheySay)
{
    for (int layout = 0; layout <= 5; ++layout) {
        SCOPED_TRACE(layout);
        auto cal = Calendar(2024, 3, layout);
        cal->m_param.bFill = 1;
        Drawn d(*cal);
        // A horizontal rule at the top of the second week row, in the middle
        // of column 1; a vertical one between columns 1 and 2 in row 2.
        const bool hline = d.Count(kLine, 140, 229, 160, 232) > 0;
        const bool vline = d.Count(kLine, 199, 340, 202, 360) > 0;
        EXPECT_EQ(hline, layout >= 2);
        EXPECT_EQ(vline, layout >= 4);
        // The fill only in grid layouts: in the weekday row and the week rows.
        EXPECT_EQ(d.Count(kFill, 10, 85, 20, 90) > 0, layout >= 4);
        EXPECT_EQ(d.Count(kFill, 10, 640, 20, 650) > 0, layout >= 4);
        // Nothing below the last row.
        EXPECT_EQ(d.Count(kFill, 0, 735, 700, 750) + d.Count(kLine, 0, 735, 700, 750), 0);
    }
    // Large numbers are larger, and small ruled numbers sit at the top left.
    auto small = Calendar(2024, 3, 0), large = Calendar(2024, 3, 1), ruled = Calendar(2024, 3, 2);
    Drawn s(*small), l(*large), r(*ruled);
    EXPECT_GT(l.Day(kBlack, 1, 1), s.Day(kBlack, 1, 1));
    EXPECT_GT(r.Count(kBlack, 100, 230, 150, 280), 20);
    EXPECT_EQ(r.Count(kBlack, 150, 280, 200, 330), 0);
}

// Underlined fonts draw their line under the title, the weekday names and
// the days; the others do not.
TEST(CalendarParts, UnderlineFollowsEachFont)
{
    // The longest horizontal run of a colour in a rectangle, and the width
    // its ink spans.
    auto measure = [](Drawn &d, COLORREF c, int l, int t, int r, int b, int &span) {
        int longest = 0, left = r, right = l - 1;
        for (int y = t; y < b; ++y)
            for (int x = l, run = 0; x < r; ++x) {
                const bool ink = d.dc.GetPixel(x, y) == c;
                run = ink ? run + 1 : 0;
                longest = std::max(longest, run);
                if (ink) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        span = right - left + 1;
        return longest;
    };
    struct Area {
        const char *what;
        int l, t, r, b;
    } areas[] = {
        {"title", 0, 0, 700, 80},
        {"weekday", 104, 82, 197, 130}, // 月
        {"day", 404, 434, 497, 530},    // the 21st
    };
    auto cal = Calendar(2024, 3);
    Drawn plain(*cal);
    cal->m_param.titleFont.bUnderline = cal->m_param.weekFont.bUnderline = cal->m_param.dayFont.bUnderline = 1;
    Drawn lined(*cal);
    for (const Area &a : areas) {
        SCOPED_TRACE(a.what);
        int span = 0, linedSpan = 0;
        const int without = measure(plain, kBlack, a.l, a.t, a.r, a.b, span);
        const int with = measure(lined, kBlack, a.l, a.t, a.r, a.b, linedSpan);
        ASSERT_GT(span, 5);
        EXPECT_LT(without, span * 9 / 10);
        EXPECT_GE(with, span * 9 / 10);
    }
}

TEST(CalendarParts, DamagedRecordsDrawNothingAndNeverLoad)
{
    for (auto [year, month] : {std::pair{2024, 13}, {2024, 0}, {1899, 5}}) {
        auto cal = Calendar(year, month);
        Drawn d(*cal);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.Count(RGB(255, 255, 255), 0, 0, 700, 750), 700 * 750);

        cal->AddPoint({0, 0});
        cal->FitToContent(nullptr, nullptr);
        const QByteArray bytes = StoreBytes([&](Archive &ar) { ar.WriteObject(cal.get()); });
        EXPECT_THROW(LoadBytes(bytes, [](Archive &ar) { delete ar.ReadObject(); }), ArchiveException);
    }
}

TEST(CalendarParts, RecordRoundTripsWithEveryByte)
{
    auto cal = Calendar(2031, 7, 5, true);
    cal->AddPoint({-100, -50});
    cal->FitToContent(nullptr, nullptr);
    EXPECT_EQ(cal->PointArray()[1].x - cal->PointArray()[0].x, 254);
    cal->m_param.nWeekStyle = 4;
    cal->m_param.nLineWidth = 3;
    // A face name filling its whole field, with no terminator.
    std::memset(cal->m_param.dayFont.szFaceName, 'A', 32);
    cal->m_param.dayFont.bBold = 1;
    EXPECT_EQ(cal->m_param.dayFont.FaceName(), std::string(32, 'A'));

    const QByteArray bytes = StoreBytes([&](Archive &ar) { ar.WriteObject(cal.get()); });
    std::unique_ptr<CObject> obj;
    LoadBytes(bytes, [&](Archive &ar) { obj.reset(ar.ReadObject()); });
    auto *back = dynamic_cast<CLbCalendarParts *>(obj.get());
    ASSERT_TRUE(back);
    uint8_t a[CALENDARPARAM::kRawSize], b[CALENDARPARAM::kRawSize];
    WriteRaw(a, cal->m_param);
    WriteRaw(b, back->m_param);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    EXPECT_EQ(back->m_param.dayFont.FaceName(), std::string(32, 'A'));
    // The record follows the rectangle data, 188 bytes to the end.
    EXPECT_EQ(std::memcmp(bytes.constData() + bytes.size() - 188, a, 188), 0);
    // The clone draws the same calendar.
    std::unique_ptr<CLbParts> copy(cal->Clone());
    WriteRaw(b, static_cast<CLbCalendarParts *>(copy.get())->m_param);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
}

TEST(CalendarParts, FrameOperations)
{
    auto cal = Calendar(2024, 3);
    cal->AddPoint({10, 20});
    cal->FitToContent(nullptr, nullptr);
    cal->Scale(nullptr, 2.0, 1.0, {10, 20});
    cal->MakeSquare();
    const CPointD *p = cal->PointArray();
    EXPECT_DOUBLE_EQ(p[1].x - p[0].x, 254);
    EXPECT_DOUBLE_EQ(p[1].y - p[0].y, 254);
    EXPECT_DOUBLE_EQ(p[0].x, 10);
    cal->SetAngle(180);
    cal->Flip(nullptr, 1);
    cal->Flip(nullptr, 0);
    EXPECT_EQ(cal->GetAngle(), 0);
    EXPECT_EQ(cal->GetFlipFlags(), 0);
    cal->SetLocked(1);
    cal->Flip(nullptr, 1);
    EXPECT_EQ(cal->GetFlipFlags(), 0);
}

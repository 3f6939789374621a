// part-gallery kind "calendars": the six layouts with both week starts, the
// title and weekday styles, every month display, colours, fills and line widths, holidays of the
// law (substitute and citizens' holidays too) and a turned frame.
#include "Gallery.h"

#include "textparts/calendar/LbCalendarParts.h"

#include <cstdio>
#include <memory>

namespace {

using gallery::Caption;
using gallery::Cell;
using gallery::GridCell;

// Makes a calendar with its frame and month set. The other fields of m_param keep the values of
// the constructor, so a caller sets just what its case is about, before calling Draw.
std::unique_ptr<CLbCalendarParts> Calendar(int year, int month, double l, double t, double w, double h)
{
    auto cal = std::make_unique<CLbCalendarParts>();
    cal->AddPoint({l, t});
    // The values carry the width and height without l and t, so they are distances from the corner
    // added one line above, which has to exist first.
    cal->MoveHandle(nullptr, 4, w - 1, h + 1);
    cal->m_param.nYear = year;
    cal->m_param.nMonth = month;
    return cal;
}

void DrawCalendars(Dc &dc, int page)
{
    char text[128];
    if (page == 0) {
        Caption(dc, 80, 60, "暦: 配置 0〜5 × 週の先頭 (日曜, 月曜), 2024年3月 (20日 春分の日)");
        for (int i = 0; i < 12; ++i) {
            // Two cells make one layout: i = 7 gives layout 3 with a Monday start. With two
            // columns the Sunday version stands on the left and the Monday version on the right of
            // the same row.
            const int layout = i / 2;
            const bool monday = i % 2;
            Cell c = GridCell(i, 2, 100, 120, 960, 470);
            std::snprintf(text, sizeof text, "配置 %d, %s", layout, monday ? "月曜始まり" : "日曜始まり");
            Caption(dc, c.x, c.y, text, 24);
            auto cal = Calendar(2024, 3, c.x, c.y + 40, 880, 400);
            cal->m_param.nLayout = layout;
            cal->m_param.bMondayFirst = monday;
            cal->m_param.nMonthStyle = 2;
            cal->m_param.bFill = 1;
            cal->m_param.crFill = RGB(255, 250, 220);
            cal->m_param.crLine = RGB(60, 60, 60);
            cal->Draw(&dc, nullptr);
        }
        // Sheets 0 and 2 return early; what follows the second of these blocks is sheet 1.
        return;
    }
    if (page == 2) {
        // The position in this list is the value written to nMonthStyle, so the order must stay
        // that of the styles, or the captions would name the wrong display.
        static const char *const names[9] = {"なし",  "６月", "２００２年６月", "2002/06",  "02/06",
                                             "06/2002", "June", "June 2002",      "June '02"};
        Caption(dc, 80, 60, "月表示 0〜8 (書式ページの一覧の順), 2002年6月");
        for (int i = 0; i < 9; ++i) {
            Cell c = GridCell(i, 3, 100, 120, 640, 560);
            std::snprintf(text, sizeof text, "月表示 %d: %s", i, names[i]);
            Caption(dc, c.x, c.y, text, 24);
            auto cal = Calendar(2002, 6, c.x, c.y + 40, 600, 480);
            cal->m_param.nMonthStyle = i;
            // The layout is held at 4 for the nine cells, so that they differ in the month display
            // alone.
            cal->m_param.nLayout = 4;
            cal->m_param.crTitle = RGB(120, 0, 120);
            cal->Draw(&dc, nullptr);
        }
        return;
    }
    Caption(dc, 80, 60, "月表示 0〜3, 曜日表示 0〜5, 色と線幅, 祝日 (振替休日・国民の休日), 回転した枠");
    // The months are picked for their holidays. In September 2026 the 22nd lies between two
    // holidays and becomes one itself; in May 2009 the 3rd is a Sunday and the 4th and 5th are
    // holidays, so the substitute falls on the 6th. Width is in 0.1 mm: 5 is the 0.5 mm of the
    // caption.
    struct Case {
        int year, month, monthStyle, weekStyle, layout, width;
        const char *what;
    } cases[] = {
        {2019, 5, 0, 1, 4, 0, "2019年5月: 即位の日と国民の休日, 月表示なし"},
        {2020, 7, 1, 2, 4, 0, "2020年7月: 海の日とスポーツの日"},
        {2021, 8, 2, 3, 5, 5, "2021年8月: 山の日 (8日) と振替休日, 線幅 0.5 mm"},
        {2026, 9, 3, 4, 2, 0, "2026年9月: 敬老の日, 国民の休日, 秋分の日"},
        {2023, 1, 2, 5, 3, 2, "2023年1月: 元日の振替休日, 曜日の名なし"},
        {2009, 5, 2, 0, 5, 0, "2009年5月: 6日の振替休日, 曜日行なし"},
    };
    int index = 0;
    for (const Case &k : cases) {
        // Index is raised here, so the tests below count from one: 1 is May 2019 and 6 is May
        // 2009.
        Cell c = GridCell(index++, 2, 100, 120, 960, 700);
        Caption(dc, c.x, c.y, k.what, 24);
        auto cal = Calendar(k.year, k.month, c.x, c.y + 40, 880, 620);
        cal->m_param.nMonthStyle = k.monthStyle;
        cal->m_param.nWeekStyle = k.weekStyle;
        cal->m_param.nLayout = k.layout;
        cal->m_param.nLineWidth = k.width;
        cal->m_param.crTitle = RGB(120, 0, 120);
        cal->m_param.crWeekday = RGB(40, 40, 40);
        cal->m_param.crLine = RGB(0, 90, 160);
        cal->m_param.titleFont.bBold = 1;
        // Italic days fall on the third case, August 2021, and underlined days on the fourth,
        // September 2026.
        cal->m_param.dayFont.bItalic = index == 3;
        cal->m_param.dayFont.bUnderline = index == 4;
        // The second case, July 2020, is the one with a filled ground on this sheet.
        if (index == 2) {
            cal->m_param.bFill = 1;
            cal->m_param.crFill = RGB(220, 240, 255);
        }
        if (index == 6)
            cal->SetAngle(20); // the frame turns, the calendar stays upright
        cal->Draw(&dc, nullptr);
    }
}

// The 3 must cover the page numbers tested in DrawCalendars; with 2 the sheet of month displays
// would not be reached.
const gallery::Registrar reg{{"calendars", "month calendars: layouts, week starts, styles, holidays", 3, &DrawCalendars}};

} // namespace

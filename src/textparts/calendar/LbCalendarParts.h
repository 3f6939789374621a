#pragma once
// A one-month calendar on a label: an optional title with the month (and
// year), a row of weekday names and the days of the month in seven columns,
// with Saturday, Sunday and holiday colours, optional ruling and an optional
// cell fill. Every setting lives in one 188-byte record stored raw; holidays
// come from the application's holiday table and the national holidays.

#include "parts/LbRectParts.h"
#include "parts/StockParamParts.h"

#include <QString>

#include <cstdint>
#include <string>

class Dc;
class Font;
struct HolidayTable;

// A face of the calendar: the name (code page 932, zero-terminated when
// shorter than the field; every byte of the field is kept) and three styles.
struct CALENDARFONT {
    char szFaceName[32] = {};
    int32_t bBold = 0;
    int32_t bUnderline = 0;
    int32_t bItalic = 0;

    // The name up to its terminator, or the whole field when it has none.
    std::string FaceName() const;
    void SetFaceName(const std::string &cp932);
};

struct CALENDARPARAM {
    static constexpr size_t kRawSize = 188;
    int32_t nYear = 0;
    int32_t nMonth = 0;
    int32_t nLayout = 0;      // 0 to 5: bit 0 large numbers; 2, 3 lines; 4, 5 grid
    int32_t nMonthStyle = 1;  // 0 none, 1 to 8 the titles of MonthTitle
    int32_t nWeekStyle = 1;   // 0 none, 1 to 4 name lists, 5 an empty row
    int32_t bMondayFirst = 0; // non-zero: weeks start on Monday
    CALENDARFONT titleFont;
    COLORREF crTitle = 0;
    CALENDARFONT weekFont;
    CALENDARFONT dayFont;
    COLORREF crWeekday = 0;
    COLORREF crSaturday = 0xFF0000;
    COLORREF crHoliday = 0x0000FF; // holidays and every Sunday
    int32_t nLineWidth = 0;        // layout units; 0 the thinnest
    COLORREF crLine = 0;
    int32_t bFill = 0;
    COLORREF crFill = 0xFFFFFF;

    // Year 1900 or later and a month of 1 to 12: what the drawing needs.
    bool IsDrawable() const;
    bool LargeNumbers() const { return nLayout == 1 || nLayout == 3 || nLayout == 5; }
    bool Ruled() const { return nLayout >= 2 && nLayout <= 5; }
    bool Grid() const { return nLayout == 4 || nLayout == 5; }
};

void ReadRaw(const uint8_t *raw, CALENDARPARAM &p);
void WriteRaw(uint8_t *raw, const CALENDARPARAM &p);

// The calendar's title for a month display style: 1 "6月", 2 "2002年6月",
// 3 "2002/06", 4 "02/06", 5 "06/2002", 6 "June", 7 "June 2002", 8 "June '02";
// empty for 0 (no title) and for styles the program does not know.
QString MonthTitle(int style, int year, int month);

class CLbCalendarParts : public CLbRectParts
{
    VESK_DECLARE_SERIAL(CLbCalendarParts)
public:
    // A calendar of the current month (local date) in the default faces.
    CLbCalendarParts();
    CLbCalendarParts(const CLbCalendarParts &other);
    ~CLbCalendarParts() override;

    void Serialize(Archive &ar) override;
    void Scale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void MoveHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    void MakeSquare() override;
    void FitToContent(double *maxSize, Dc *dc) override;
    void Flip(CLbEventDefine *host, int horizontal) override;
    void DragHandleContent(CLbEventDefine *host, int keyFlags, int &handle, CPointD &offset, int w1, int w2, int w3,
                           int w4) override;
    CLbParts *Clone(int extra = 0) override;
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    CStockParamParts *CreateStockParam() override;
    // Property 1, the faces: GetProperty adds the title, weekday and day
    // faces to a std::vector<std::string>; SetProperty takes a
    // FontReplacements list, so that a document from a computer with other
    // fonts shows its calendar in a face this one has.
    bool GetProperty(unsigned id, void *out, int *extra) override;
    bool SetProperty(unsigned id, const void *in, int *extra) override;

    // Draws the calendar upright into the rectangle (logical units of dc).
    // False, with nothing drawn, when the record cannot be drawn (a year
    // before 1900 or a month outside 1 to 12).
    bool DrawCalendar(Dc *dc, int left, int top, int right, int bottom) const;
    // The title (0), weekday (1) or day (2) face at a cell height.
    Font CreateCalendarFont(int height, int which, double angle) const;

    // The holidays of the record's month as bits (bit d for day d), as the
    // drawing colours them; 0 for a record that cannot be drawn.
    uint32_t HolidayMask() const;
    // Column (0 to 6) and row of a day of the record's month.
    void DayCell(int day, int &column, int &row) const;

    CALENDARPARAM m_param;
    int32_t m_nDragValue = 0;
};

// The render-cache key of a calendar: the record and the holidays of its
// month (the user may change the holiday table under a cached rendering).
class CStockParamCalendarParts : public CStockParamRectParts
{
public:
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;

    uint8_t record[CALENDARPARAM::kRawSize] = {};
    uint32_t holidays = 0;
};

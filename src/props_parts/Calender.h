#pragma once
// The small month calendar of the date page: one month of 1970 to 2037 in a
// grid that starts on Sunday, Sundays and holidays in red, Saturdays in blue,
// the selected day marked in the caption colours. It is not a window of its
// own: its host gives it a rectangle, lets it paint and hands it clicks and
// arrow keys; what changes on screen is reported through `invalidate`.

#include <QRect>

#include <functional>

class QPainter;
struct HolidayTable;

class CCalender
{
public:
    static constexpr int kFirstYear = 1970;
    static constexpr int kLastYear = 2037;
    // Virtual keys of the arrows.
    enum { VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40 };

    // The current local date, selected.
    CCalender();

    // False, with nothing changed, for a year outside 1970 to 2037, a month
    // outside 1 to 12 or a given day (day > 0) the month does not have. Does
    // not repaint.
    bool SetDate(int day, int month, int year);
    // Paints into the host's painter and records the grid geometry; a
    // rectangle too small for the grid draws nothing.
    void Draw(QPainter &painter);
    // Selects the day under the point: false when no day is hit (or the
    // calendar was never drawn), true on a hit.
    bool OnLButtonDown(const QPoint &point);
    // Moves the selection by an arrow key within the month and the week row.
    bool OnArrowKey(int virtualKey);

    // The host's area for the calendar.
    QRect m_rcOuter;
    // Where the day boxes that changed must be painted again (with erasing).
    std::function<void(const QRect &)> invalidate;
    // Holidays drawn in red besides the national ones; null: these alone.
    const HolidayTable *holidays = nullptr;

    int Year() const { return m_nYear + 1900; }
    int Month() const { return m_nMonth; }
    int Day() const { return m_nDay; }
    // 0 Sunday to 6 Saturday; 7 when the month's first cannot be known.
    int FirstWeekday() const { return m_nFirstWeekday; }
    bool IsDrawn() const { return m_textOffset != -1; }
    // The text box of a day as the last drawing placed it.
    QRect DayTextBox(int day) const;
    // The weekday row and day grid of the last drawing.
    QRect DayArea() const { return m_rcDays; }
    int ColumnStep() const { return m_colStep; }
    int RowStep() const { return m_rowStep; }
    QSize TextBox() const { return {m_textWidth, m_textHeight}; }
    // The month's days with a cell of their own in column `column`.
    int DaysInColumn(int column) const;

private:
    void Recompute();
    void Invalidate(int day);

    int m_nFirstWeekday = 7;
    QRect m_rcDays;
    int m_textOffset = -1, m_firstRow = -1, m_colStep = -1, m_rowStep = -1, m_textWidth = -1, m_textHeight = -1;
    int m_nYear = 70;
    int m_nMonth = 1;
    int m_nDay = 1;
    int m_nHour = 0, m_nMinute = 0;
};

/*
 * Keeps one selected day in a month grid, paints the grid and turns clicks and arrow keys into a
 * new selection. Draw stores the grid's offsets and steps, and DayTextBox works out a day's box
 * from them, so hit tests, keys and repaint requests depend on an earlier Draw. A day's cell
 * number is the month's first weekday plus the day minus one: its remainder by 7 is the column,
 * its quotient the week row. That first weekday must be recomputed whenever year or month changes.
 */
#include "props_parts/Calender.h"

#include "foundation/HolidayTable.h"
#include "platform/Codepage.h"
#include "textparts/DateEdit.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

const QColor kFace(192, 192, 192);
const QColor kShadow(128, 128, 128);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

int Round(double v)
{
    // Adding a half and truncating rounds to the nearest for values from zero up; -1.4 would give
    // 0, so pass sizes, not offsets.
    return int(v + 0.5);
}

// The calendar's face: aliased like the rest of the page's drawing, so a
// day's digits are exactly the colour that marks it.
QFont CalendarFont(int height, bool bold)
{
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    // Qt does not accept a pixel size of zero, which a very small grid could ask for.
    font.setPixelSize(std::max(1, height));
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

int WeekdayOf(int year, int month, int day)
{
    return CDateEdit::DayOfWeek(CDateEdit::Make(year, month, day));
}

} // namespace

CCalender::CCalender()
{
    const DateTime now = CDateEdit::Now();
    // The year is held as years since 1900 and Year() adds them back; the month is held from 1,
    // hence the + 1 below.
    m_nYear = now.tm_year;
    m_nMonth = now.tm_mon + 1;
    m_nDay = now.tm_mday;
    m_nHour = now.tm_hour;
    m_nMinute = now.tm_min;
    Recompute();
}

void CCalender::Recompute()
{
    m_nFirstWeekday = WeekdayOf(Year(), m_nMonth, 1);
}

bool CCalender::SetDate(int day, int month, int year)
{
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12)
        return false;
    if (day > 0 && day > CDateEdit::DaysInMonth(month, year))
        return false;
    if (day < 0)
        return false;
    m_nYear = year - 1900;
    m_nMonth = month;
    // A day of 0 keeps the selected day, even if the new month is shorter: 31 stays 31 on a change
    // to April until Draw clamps it to 30.
    if (day > 0)
        m_nDay = day;
    Recompute();
    return true;
}

QRect CCalender::DayTextBox(int day) const
{
    // With a first weekday of 3, day 15 has cell 3 + 15 - 1 = 17: column 3, week row 2.
    const int index = m_nFirstWeekday + day - 1;
    const int x = m_rcDays.left() + m_textOffset + (index % 7) * m_colStep;
    const int y = m_rcDays.top() + m_firstRow + (index / 7) * m_rowStep;
    return QRect(x, y, m_textWidth, m_textHeight);
}

int CCalender::DaysInColumn(int column) const
{
    const int days = CDateEdit::DaysInMonth(m_nMonth, Year());
    int count = 0;
    // The comparison adds 0 or 1. For 30 days and a first weekday of 6, column 6 holds 1, 8, 15,
    // 22 and 29, column 5 just four days.
    for (int d = 1; d <= days; ++d)
        count += (m_nFirstWeekday + d - 1) % 7 == column;
    return count;
}

void CCalender::Draw(QPainter &p)
{
    const QRect outer = m_rcOuter.normalized();
    // Rectangles as right/bottom-exclusive edges, as the host measures them.
    const int L = outer.left(), T = outer.top(), R = outer.left() + outer.width(), B = outer.top() + outer.height();
    // The least size that draws is 59 by 77 pixels (49 + 10 and 42 + 35). Returning here leaves
    // the recorded geometry as it was.
    if ((R - L - 10) / 7 < 7 || (B - T - 35) / 6 < 7)
        return;
    const QPalette pal = QApplication::palette();
    const QColor caption = pal.color(QPalette::Active, QPalette::Highlight);
    const QColor captionText = pal.color(QPalette::Active, QPalette::HighlightedText);
    const QColor window = pal.color(QPalette::Active, QPalette::Base);
    const QColor windowText = pal.color(QPalette::Active, QPalette::Text);

    // The painter is the host's: the clip, font, pen and brush set below are undone by the restore
    // at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipRect(QRect(L, T, R - L, B - T));

    // Raised face, two pixels.
    p.fillRect(QRect(L, T, R - L, B - T), kFace);
    p.fillRect(QRect(L, T, R - L, 2), Qt::white);
    p.fillRect(QRect(L, T, 2, B - T), Qt::white);
    p.fillRect(QRect(L, B - 2, R - L, 2), kShadow);
    p.fillRect(QRect(R - 2, T, 2, B - T), kShadow);

    // Caption bar and the sunken day area below it.
    const QRect bar(L + 5, T + 5, R - L - 10, 22);
    p.fillRect(bar, caption);
    QRect days(L + 5, bar.bottom() + 1 + 3, R - L - 10, 0);
    // QRect's bottom is inclusive, so the last row is B - 6 and five pixels of face stay below it.
    days.setBottom(B - 5 - 1);
    p.fillRect(days, window);
    p.fillRect(QRect(days.left(), days.top(), days.width(), 1), kShadow);
    p.fillRect(QRect(days.left(), days.top(), 1, days.height()), kShadow);
    p.fillRect(QRect(days.left() + 1, days.top() + 1, days.width() - 2, 1), Qt::black);
    p.fillRect(QRect(days.left() + 1, days.top() + 1, 1, days.height() - 2), Qt::black);
    p.fillRect(QRect(days.left(), days.bottom(), days.width(), 1), Qt::white);
    p.fillRect(QRect(days.right(), days.top(), 1, days.height()), Qt::white);

    // Caption: the font as large as the bar lets the text be.
    const QString title = QString::asprintf("%d", Year()) + QStringLiteral("年 ") +
                          QString::asprintf("%2d", m_nMonth) + QStringLiteral("月");
    // The byte count stands for the title's width in half-width characters; at least 1, as it is a
    // divisor.
    const size_t bytes = std::max<size_t>(1, codepage::fromUnicodeLossy(title).size());
    // The bar's 22 pixels cap the height at Round(13.2) = 13. A bar 110 wide with an 11-byte title
    // gives 110 / 11 = 10, and the smaller wins.
    const int captionHeight = std::min(Round(double(bar.width()) / double(bytes)), Round(0.6 * bar.height()));
    p.setFont(CalendarFont(captionHeight, true));
    p.setPen(captionText);
    p.drawText(bar, Qt::AlignCenter, title);

    // Grid.
    m_rcDays = QRect(days.left() + 2, days.top() + 4, days.width() - 2, days.height() - 4);
    const int W = m_rcDays.width() / 7;
    // Seven rows: the weekday names and up to six weeks, since the last possible cell is 6 + 31 -
    // 1 = 36, in week row 5.
    const int H = m_rcDays.height() / 7;
    const int F = std::min(Round(0.6 * W), Round(0.8 * H));

    static const char16_t *names[7] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
    const QFont weekFont = CalendarFont(F, true);
    const QFontMetrics wm(weekFont);
    // One name's width serves as the text width of every column, for the names and for the
    // two-digit days below them.
    const int cx = wm.horizontalAdvance(QString::fromUtf16(names[0]));
    const int cy = wm.height();
    p.setFont(weekFont);
    p.setPen(caption);
    const int rowY = m_rcDays.top() + (H - cy) / 2;
    for (int k = 0; k < 7; ++k)
        p.drawText(QRect(m_rcDays.left() + (W - cx) / 2 + k * W, rowY, cx * 2, cy), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromUtf16(names[k]));
    p.setPen(windowText);
    p.drawLine(m_rcDays.left() + (W - cx) / 2, rowY + cy, m_rcDays.left() + (W - cx) / 2 + 6 * W + cx, rowY + cy);

    // Stored before the day loop, because DayTextBox reads these fields; an offset other than -1
    // also makes IsDrawn true.
    m_textOffset = (W - cx) / 2;
    m_firstRow = H;
    m_colStep = W;
    m_rowStep = H;
    m_textWidth = cx;
    m_textHeight = cy;

    const int length = CDateEdit::DaysInMonth(m_nMonth, Year());
    // Catches a day kept by SetDate from a longer month. The inner max keeps the clamp's bounds in
    // order.
    m_nDay = std::clamp(m_nDay, 1, std::max(1, length));
    if (m_nFirstWeekday <= 6) {
        p.setFont(CalendarFont(F, false));
        for (int d = 1; d <= length; ++d) {
            const QRect box = DayTextBox(d);
            const int column = (m_nFirstWeekday + d - 1) % 7;
            QColor colour = windowText;
            // The order decides the colour: the selected day first, then Sunday or holiday, so a
            // holiday on a Saturday is red, not blue.
            if (d == m_nDay) {
                const QRect mark = box.adjusted(-4, 0, 4, 0);
                p.setPen(caption);
                p.setBrush(caption);
                // The radii are in pixels: a mark 20 by 14 gets 20 * 50 / 100 / 2.0 = 5 and, after
                // integer division, 4 / 2.0 = 2.
                p.drawRoundedRect(mark, mark.width() * 50 / 100 / 2.0, mark.height() * 30 / 100 / 2.0);
                p.setBrush(Qt::NoBrush);
                colour = captionText;
            } else if (column == 0 || IsHoliday(holidays, Year(), m_nMonth, d)) {
                colour = kRed;
            } else if (column == 6) {
                colour = kBlue;
            }
            p.setPen(colour);
            // The rectangle is twice the box's width so that digits wider than the weekday name
            // are not cut off.
            p.drawText(QRect(box.left(), box.top(), box.width() * 2, box.height()), Qt::AlignLeft | Qt::AlignTop,
                       QString::asprintf("%2d", d));
        }
    }
    p.restore();
}

void CCalender::Invalidate(int day)
{
    // The mark's outline reaches a pixel past its box on the right and at
    // the bottom; all of it goes, or a line of the old mark stays.
    if (invalidate)
        invalidate(DayTextBox(day).adjusted(-5, -1, 5, 1));
}

bool CCalender::OnLButtonDown(const QPoint &point)
{
    if (!IsDrawn() || !m_rcOuter.normalized().contains(point) || m_nFirstWeekday > 6)
        return false;
    const int length = CDateEdit::DaysInMonth(m_nMonth, Year());
    for (int d = 1; d <= length; ++d) {
        // The target is wider than the text box; where two targets overlap, the earlier day wins.
        if (!DayTextBox(d).adjusted(-6, -1, 6, 1).contains(point))
            continue;
        if (d != m_nDay) {
            // The selection changes before either box is reported, so a host that repaints at once
            // already draws the new day. A click on the selected day repaints nothing but still
            // counts as a hit.
            const int old = m_nDay;
            m_nDay = d;
            Invalidate(old);
            Invalidate(d);
        }
        return true;
    }
    return false;
}

bool CCalender::OnArrowKey(int key)
{
    if (!IsDrawn() || m_nFirstWeekday > 6)
        return false;
    const int length = CDateEdit::DaysInMonth(m_nMonth, Year());
    // With a first weekday of 3, day 6 has cell 8: column 1, week row 1. Column 1 has no day in
    // the first row, so one is taken off and the place is 0, the column's first day.
    const int column = (m_nFirstWeekday + m_nDay - 1) % 7;
    const int inColumn = DaysInColumn(column);
    // Which of its column's days the selected one is (0-based).
    const int place = (m_nFirstWeekday + m_nDay - 1) / 7 - (column < m_nFirstWeekday ? 1 : 0);
    int day = m_nDay;
    switch (key) {
    case VK_LEFT:
        // Left and right stop at the edge of the week row, and at the month's first and last day,
        // instead of wrapping.
        if (column == 0 || m_nDay == 1)
            return false;
        day = m_nDay - 1;
        break;
    case VK_UP:
        if (place == 0)
            return false;
        day = m_nDay - 7;
        break;
    case VK_RIGHT:
        if (column == 6 || m_nDay == length)
            return false;
        day = m_nDay + 1;
        break;
    case VK_DOWN:
        // The place counts from 0, so the column's last day has place inColumn - 1, and 7 more
        // days would leave the month.
        if (place == inColumn - 1)
            return false;
        day = m_nDay + 7;
        break;
    default:
        return false;
    }
    const int old = m_nDay;
    m_nDay = day;
    Invalidate(old);
    Invalidate(day);
    return true;
}

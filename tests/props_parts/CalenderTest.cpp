// The date page's month calendar: where it puts the days, which days the
// arrows and clicks reach, and the colours of Sundays, Saturdays, holidays
// and the selected day.
#include "props_parts/Calender.h"

#include "foundation/HolidayTable.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

// June 2024 begins on a Saturday and has 30 days; August 2020 too, with 31.
CCalender DrawnCalendar(int year, int month, int day, QSize size = {220, 190}, const HolidayTable *holidays = nullptr,
                        QImage *out = nullptr)
{
    CCalender cal;
    EXPECT_TRUE(cal.SetDate(day, month, year));
    cal.holidays = holidays;
    cal.m_rcOuter = QRect(QPoint(0, 0), size);
    QImage image(size.isValid() ? size : QSize(1, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        cal.Draw(p);
    }
    if (out)
        *out = image;
    return cal;
}

int CountColour(const QImage &image, QRect box, QColor colour)
{
    box &= image.rect();
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

} // namespace

TEST(Calender, GridGeometryFollowsTheFrameAndAMonthFromSaturdayNeedsSixRows)
{
    CCalender cal = DrawnCalendar(2020, 8, 1);
    ASSERT_TRUE(cal.IsDrawn());
    // Day area: 5 pixels in, below the 22-pixel caption and 3 more, then 2
    // right and 4 down; seven columns and seven rows (weekday row first).
    EXPECT_EQ(cal.DayArea(), QRect(7, 34, 208, 151));
    EXPECT_EQ(cal.ColumnStep(), 29);
    EXPECT_EQ(cal.RowStep(), 21);
    const QSize text = cal.TextBox();
    const int x0 = 7 + (29 - text.width()) / 2;
    EXPECT_EQ(cal.FirstWeekday(), 6);
    EXPECT_EQ(cal.DayTextBox(1).topLeft(), QPoint(x0 + 6 * 29, 34 + 21));
    EXPECT_EQ(cal.DayTextBox(31).topLeft(), QPoint(x0 + 1 * 29, 34 + 21 + 5 * 21));
    EXPECT_EQ(cal.DayTextBox(31).size(), text);
}

TEST(Calender, TooSmallAFrameDrawsNothingAndRefusesInput)
{
    for (QSize size : {QSize(58, 190), QSize(220, 76)}) {
        QImage image;
        CCalender cal = DrawnCalendar(2024, 6, 10, size, nullptr, &image);
        EXPECT_FALSE(cal.IsDrawn()) << size.width() << "x" << size.height();
        EXPECT_EQ(CountColour(image, image.rect(), Qt::white), size.width() * size.height());
        EXPECT_FALSE(cal.OnLButtonDown(QPoint(30, 60)));
        EXPECT_FALSE(cal.OnArrowKey(CCalender::VK_RIGHT));
        EXPECT_EQ(cal.Day(), 10);
    }
    EXPECT_TRUE(DrawnCalendar(2024, 6, 10, QSize(59, 77)).IsDrawn());
}

TEST(Calender, ArrowsStayInTheMonthAndLeftRightInTheWeekRow)
{
    // June 2024: the 1st a Saturday, the 30th a Sunday in the sixth row.
    const struct {
        int day, key;
        bool moved;
        int after;
    } cases[] = {
        {1, CCalender::VK_RIGHT, false, 1}, // Saturday
        {1, CCalender::VK_LEFT, false, 1},  // the 1st
        {1, CCalender::VK_UP, false, 1},    // first of its column
        {1, CCalender::VK_DOWN, true, 8},
        {2, CCalender::VK_LEFT, false, 2},  // Sunday
        {2, CCalender::VK_RIGHT, true, 3},
        {30, CCalender::VK_DOWN, false, 30}, // last of its column
        {30, CCalender::VK_RIGHT, false, 30}, // last of the month
        {30, CCalender::VK_UP, true, 23},
        {28, CCalender::VK_DOWN, false, 28},
        {21, CCalender::VK_DOWN, true, 28},
        {8, CCalender::VK_UP, true, 1},
    };
    for (const auto &c : cases) {
        CCalender cal = DrawnCalendar(2024, 6, c.day);
        std::vector<QRect> invalid;
        cal.invalidate = [&](const QRect &r) { invalid.push_back(r); };
        EXPECT_EQ(cal.OnArrowKey(c.key), c.moved) << c.day << " key " << c.key;
        EXPECT_EQ(cal.Day(), c.after) << c.day << " key " << c.key;
        if (c.moved) {
            ASSERT_EQ(invalid.size(), 2u);
            EXPECT_TRUE(invalid[0].contains(cal.DayTextBox(c.day).adjusted(-4, 0, 4, 0)));
            EXPECT_TRUE(invalid[1].contains(cal.DayTextBox(c.after).adjusted(-4, 0, 4, 0)));
        } else {
            EXPECT_TRUE(invalid.empty());
        }
    }
}

TEST(Calender, RepaintingWhatAMoveInvalidatesLeavesNothingOfTheOldMark)
{
    for (int key : {int(CCalender::VK_RIGHT), int(CCalender::VK_DOWN), -1}) {
        SCOPED_TRACE(key);
        QImage before;
        CCalender cal = DrawnCalendar(2024, 6, 12, {220, 190}, nullptr, &before);
        std::vector<QRect> invalid;
        cal.invalidate = [&](const QRect &r) { invalid.push_back(r); };
        if (key < 0)
            ASSERT_TRUE(cal.OnLButtonDown(cal.DayTextBox(20).center()));
        else
            ASSERT_TRUE(cal.OnArrowKey(key));
        // The page repaints only what was invalidated.
        QImage after(before.size(), QImage::Format_RGB32);
        after.fill(Qt::white);
        {
            QPainter p(&after);
            cal.Draw(p);
        }
        QImage shown = before;
        {
            QPainter p(&shown);
            for (const QRect &r : invalid)
                p.drawImage(r.topLeft(), after.copy(r));
        }
        EXPECT_TRUE(shown == after);
    }
}

TEST(Calender, ClicksSelectTheDayUnderThePoint)
{
    CCalender cal = DrawnCalendar(2024, 6, 10);
    int invalidations = 0;
    cal.invalidate = [&](const QRect &) { ++invalidations; };
    // The selected day again: a hit, nothing to repaint.
    EXPECT_TRUE(cal.OnLButtonDown(cal.DayTextBox(10).center()));
    EXPECT_EQ(invalidations, 0);
    // Six pixels beside a day's text still hit it.
    const QRect box = cal.DayTextBox(20);
    EXPECT_TRUE(cal.OnLButtonDown(QPoint(box.left() - 6, box.center().y())));
    EXPECT_EQ(cal.Day(), 20);
    EXPECT_EQ(invalidations, 2);
    // The caption, the weekday row and the empty cells before the 1st hit
    // nothing; neither does a point outside the frame.
    for (QPoint p : {QPoint(110, 15), QPoint(110, 40), cal.DayTextBox(1).center() - QPoint(3 * 29, 0),
                     QPoint(300, 100)})
        EXPECT_FALSE(cal.OnLButtonDown(p)) << p.x() << "," << p.y();
    EXPECT_EQ(cal.Day(), 20);
}

TEST(Calender, SundaysAndHolidaysRedSaturdaysBlueTheSelectionInCaptionColours)
{
    // 15 June 2024 (a Saturday) is a holiday of the user's table.
    HolidayTable table;
    table.rows[5][0] = 1;
    table.rows[5][1] = 15;
    QImage image;
    // The 2nd, a Sunday, selected: caption colours win over red.
    CCalender cal = DrawnCalendar(2024, 6, 2, {260, 220}, &table, &image);
    const QColor red(255, 0, 0), blue(0, 0, 255);
    const QColor caption = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    const QColor captionText = QApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
    auto digits = [&](int day) { return cal.DayTextBox(day).adjusted(0, 0, cal.TextBox().width(), 0); };
    EXPECT_GT(CountColour(image, digits(15), red), 0);
    EXPECT_EQ(CountColour(image, digits(15), blue), 0);
    EXPECT_GT(CountColour(image, digits(8), blue), 0);  // a plain Saturday
    EXPECT_GT(CountColour(image, digits(9), red), 0);   // a Sunday
    EXPECT_EQ(CountColour(image, digits(4), red) + CountColour(image, digits(4), blue), 0);
    EXPECT_EQ(CountColour(image, digits(2), red), 0);
    EXPECT_GT(CountColour(image, digits(2), caption), 0);
    EXPECT_GT(CountColour(image, digits(2), captionText), 0);
    // Without the table the 15th is a plain Saturday.
    CCalender plain = DrawnCalendar(2024, 6, 2, {260, 220}, nullptr, &image);
    EXPECT_EQ(CountColour(image, digits(15), red), 0);
    EXPECT_GT(CountColour(image, digits(15), blue), 0);
}

TEST(Calender, SetDateRefusesWhatTheCalendarCannotShow)
{
    CCalender cal;
    ASSERT_TRUE(cal.SetDate(15, 5, 2000));
    const struct {
        int day, month, year;
    } refused[] = {{1, 1, 1969}, {1, 1, 2038}, {1, 0, 2000}, {1, 13, 2000}, {31, 4, 2000}, {30, 2, 2000}};
    for (const auto &r : refused) {
        EXPECT_FALSE(cal.SetDate(r.day, r.month, r.year)) << r.day << "/" << r.month << "/" << r.year;
        EXPECT_EQ(cal.Year() * 10000 + cal.Month() * 100 + cal.Day(), 20000515);
    }
    // Without a day the selection stays; 1 January 1970 was a Thursday.
    EXPECT_TRUE(cal.SetDate(0, 1, 1970));
    EXPECT_EQ(cal.Day(), 15);
    EXPECT_EQ(cal.FirstWeekday(), 4);
    EXPECT_TRUE(cal.SetDate(29, 2, 2000));
}

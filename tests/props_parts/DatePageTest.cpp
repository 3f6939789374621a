// The date page on its own, with a stand-in for the text sheet's preview:
// the text it hands over (offsets counted on the calendar), the checks when
// it is left, the month buttons, "年月指定" and the calendar's own keys.
#include "props_parts/DatePage.h"

#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "props_parts/InputYearDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Drives the date page without the text sheet around it: a sink collects each text the page sends
// and counts the requests to redraw. The tests build a DATEPARAM record, open a page on it, work
// its controls or handlers, and then compare the sink, the recorded messages and the page's own
// record. The first text arrives while the page is being opened. The sink and the messages keep
// growing when a test opens several pages, so checks use the last entry or a count taken
// beforehand.
struct PreviewSink : DatePreviewSink {
    std::vector<std::string> texts;
    int updates = 0;
    void SetPreviewText(const std::string &text) override { texts.push_back(text); }
    void UpdatePreview() override { ++updates; }
};

// A format that shows the date and the time.
constexpr int kDateAndTime = 24;

// Builds the record a page is opened with. The year is stored counted from 1900 (2024 becomes
// 124), the month from 1. `kind` names the offset in use: 0 none, 1 years, 2 months, 3 days, 4
// hours and minutes. `field` has to match it, and with kind 0 no offset is written.
DATEPARAM Record(int year, int month, int day, int hour = 10, int minute = 0, int kind = 0,
                 DATEPARAM::Field field = DATEPARAM::AddYears, int offset = 0)
{
    DATEPARAM d;
    d.Set(DATEPARAM::Format, kDateAndTime);
    d.Set(DATEPARAM::Year, year - 1900);
    d.Set(DATEPARAM::Month, month);
    d.Set(DATEPARAM::Day, day);
    d.Set(DATEPARAM::Hour, hour);
    d.Set(DATEPARAM::Minute, minute);
    d.Set(DATEPARAM::OffsetKind, kind);
    if (kind)
        d.Set(field, offset);
    return d;
}

// Formats with the same function the page uses, so a failing comparison points to the date
// arithmetic and not to how a date is written.
std::string Expected(int year, int month, int day, int hour, int minute)
{
    return CDateEdit::FormatDate(CDateEdit::Make(year, month, day, hour, minute), kDateAndTime);
}

// Runs with a time zone that has daylight saving, then puts the old one back.
struct ZoneWithSummerTime {
    // A copy, because the text getenv returns may change once setenv runs. `had` keeps an unset TZ
    // apart from an empty one, so that the destructor can unset it again.
    std::string old;
    bool had;
    ZoneWithSummerTime() : had(std::getenv("TZ") != nullptr)
    {
        if (had)
            old = std::getenv("TZ");
        setenv("TZ", "Europe/Berlin", 1);
        // The C library picks up a changed TZ for local time here; the destructor needs the same
        // call after putting the old value back.
        tzset();
    }
    ~ZoneWithSummerTime()
    {
        if (had)
            setenv("TZ", old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
};

struct DatePage : ::testing::Test {
    PreviewSink sink;
    MessageRecorder messages;
    std::unique_ptr<CDatePage> page;

    // Opens a fresh page in place of the last one. The earlier page is destroyed, so a reference
    // from a previous call must not be used afterwards.
    CDatePage &Open(const DATEPARAM &record)
    {
        page = std::make_unique<CDatePage>(record, sink);
        page->OnInitDialog();
        page->show();
        page->m_frame->grab(); // the calendar counts as drawn from its first paint
        return *page;
    }
};

} // namespace

TEST_F(DatePage, OffsetsCountCalendarDaysAndMonths)
{
    // In this zone the clocks change on 31 March and 27 October 2024. Adding 24 x 3600 seconds to
    // 30 March 10:00 would give 11:00, and two such days from 26 October 0:30 would end on the
    // 27th at 23:30. The expected values keep the clock time, for offsets in hours as well.
    ZoneWithSummerTime zone;
    const struct {
        const char *what;
        DATEPARAM record;
        std::string expected;
    } cases[] = {
        {"13 months from 31 January", Record(2024, 1, 31, 10, 0, 2, DATEPARAM::AddMonths, 13),
         Expected(2025, 2, 28, 10, 0)},
        {"25 h 30 min", Record(2024, 1, 1, 10, 0, 4, DATEPARAM::AddHours, 25), Expected(2024, 1, 2, 11, 0)},
        {"a year from 29 February", Record(2024, 2, 29, 9, 15, 1, DATEPARAM::AddYears, 1),
         Expected(2025, 2, 28, 9, 15)},
        {"a day over the change to summer time", Record(2024, 3, 30, 10, 0, 3, DATEPARAM::AddDays, 1),
         Expected(2024, 3, 31, 10, 0)},
        {"a day over the change back", Record(2024, 10, 26, 0, 30, 3, DATEPARAM::AddDays, 2),
         Expected(2024, 10, 28, 0, 30)},
        {"48 hours over the change", Record(2024, 3, 30, 23, 59, 4, DATEPARAM::AddHours, 48),
         Expected(2024, 4, 1, 23, 59)},
    };
    for (const auto &c : cases) {
        CDatePage &p = Open(c.record);
        EXPECT_EQ(p.BuildDateText(), c.expected) << c.what;
        EXPECT_EQ(sink.texts.back(), c.expected) << c.what << ": the first text goes to the sheet at once";
    }
    // The minutes of kind 4 count too.
    DATEPARAM d = Record(2024, 1, 1, 10, 0, 4, DATEPARAM::AddHours, 25);
    d.Set(DATEPARAM::AddMinutes, 30);
    EXPECT_EQ(Open(d).BuildDateText(), Expected(2024, 1, 2, 11, 30));
}

TEST_F(DatePage, LeavingChecksInOrderAndKeepsTheRecordUntilAllPass)
{
    const struct {
        int kind;
        unsigned edit;
        const char *text;
        const char *message;
    } cases[] = {
        {0, 1283, "24", "時は 0 ～ 23 までの間で指定して下さい。"},
        {0, 1285, "-1", "分は 0 ～ 59 までの間で指定して下さい。"},
        {1, 2147, "21", "加算年数は 0 ～ 20 までの間で指定して下さい。"},
        {2, 2139, "-5", "加算月数は 0 ～ 99 までの間で指定して下さい。"},
        {4, 2146, "60", "分は 0 ～ 59 までの間で指定して下さい。"},
        // The whole field is one number, and an emptied one is none.
        {0, 1283, "２。", "時は 0 ～ 23 までの間で指定して下さい。"},
        {0, 1285, "", "分は 0 ～ 59 までの間で指定して下さい。"},
        {3, 2138, "２。", "加算日数は 0 ～ 999 までの間で指定して下さい。"},
        {3, 2138, "", "加算日数は 0 ～ 999 までの間で指定して下さい。"},
    };
    for (const auto &c : cases) {
        // Only kind 1 gets a stored offset, 3 years, so in that row a page that stored the refused
        // 21 or cleared the field would differ from `before`.
        const DATEPARAM before = Record(2024, 5, 20, 8, 0, c.kind, DATEPARAM::AddYears, c.kind == 1 ? 3 : 0);
        CDatePage &p = Open(before);
        p.m_radioOffset[c.kind]->setChecked(true);
        auto *edit = ui::FindControl<QLineEdit>(&p, c.edit);
        edit->setText(QString::fromUtf8(c.text));
        const size_t shown = messages.shown.size();
        EXPECT_FALSE(p.OnKillActive()) << c.text;
        ASSERT_EQ(messages.shown.size(), shown + 1);
        EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(p.focusWidget(), edit) << c.text;
        // Compares the whole record, so a field stored before a later check failed would be
        // noticed as well.
        EXPECT_EQ(std::memcmp(&p.Record(), &before, sizeof before), 0) << c.text;
        // The quiet check keeps the sheet's text as it was.
        const size_t texts = sink.texts.size();
        p.UpdateSheetPreview();
        EXPECT_EQ(sink.texts.size(), texts);
    }
    // The offsets of the kinds not chosen are stored as 0 whatever they hold.
    CDatePage &p = Open(Record(2024, 5, 20, 8, 0, 3, DATEPARAM::AddDays, 5));
    // The edit array starts at years, so index 2 is the days of kind 3, while m_radioOffset is
    // indexed by the kind itself. The full-width zero counts as a number and replaces the stored
    // 5.
    p.m_editOffset[2]->setText(QStringLiteral("０"));
    // Years are not the chosen kind, so this 7 must be stored as 0.
    p.m_editOffset[0]->setText("7");
    EXPECT_TRUE(p.CheckAndStore());
    EXPECT_EQ(p.Record()[DATEPARAM::AddDays], 0);
    EXPECT_EQ(p.Record()[DATEPARAM::AddYears], 0);
    EXPECT_EQ(p.Record()[DATEPARAM::Year], 124);
}

TEST_F(DatePage, MonthButtonsKeepTheDayInTheMonthAndTheRange)
{
    const struct {
        int year, month, day, step;
        int toYear, toMonth, toDay;
    } cases[] = {
        {2024, 1, 31, +1, 2024, 2, 29}, {2024, 3, 31, +1, 2024, 4, 30}, {2023, 12, 31, +1, 2024, 1, 31},
        {2024, 1, 15, -1, 2023, 12, 15}, {1970, 1, 1, -1, 1970, 1, 1},  {2037, 12, 31, +1, 2037, 12, 31},
    };
    for (const auto &c : cases) {
        CDatePage &p = Open(Record(c.year, c.month, c.day));
        // The day is cut to the target month's length: 31 January 2024 goes to 29 February. At the
        // ends of the range, January 1970 and December 2037, the button leaves the date as it is.
        c.step > 0 ? p.OnNextMonth() : p.OnPrevMonth();
        // Packs the date into one number, such as 20240229, so a single comparison covers all
        // three parts and a failure prints a readable date.
        EXPECT_EQ(p.m_calendar.Year() * 10000 + p.m_calendar.Month() * 100 + p.m_calendar.Day(),
                  c.toYear * 10000 + c.toMonth * 100 + c.toDay)
            << c.year << "/" << c.month << "/" << c.day;
        ASSERT_TRUE(p.CheckAndStore());
        EXPECT_EQ(p.Record()[DATEPARAM::Month], c.toMonth);
        EXPECT_EQ(p.Record()[DATEPARAM::Day], c.toDay);
    }
}

TEST_F(DatePage, YearInputAcceptsWesternYearsOfTheRangeOnly)
{
    CInputYearDlg dlg;
    const struct {
        const char *year, *month;
        bool accepted;
        const char *message;
    } cases[] = {
        {"1969", "1", false, "年は 1970 ～ 2037 までの間で指定して下さい。"},
        {"2038", "1", false, "年は 1970 ～ 2037 までの間で指定して下さい。"},
        {"63", "1", false, "年は 1970 ～ 2037 までの間で指定して下さい。"}, // an era year
        {"2000", "13", false, "月は 1 ～ 12 までの間で指定して下さい。"},
        {"1970", "1", true, nullptr},
        {"1988", "12", true, nullptr},
        {"2019", "5", true, nullptr},
        {"2037", "12", true, nullptr},
    };
    for (const auto &c : cases) {
        CInputYearDlg d;
        d.m_strYear = c.year;
        d.m_strMonth = c.month;
        d.OnInitDialog();
        const size_t shown = messages.shown.size();
        d.OnOK();
        // A refused entry leaves the dialog unfinished, so its result stays 0; an accepted one
        // gives 1.
        EXPECT_EQ(d.result(), c.accepted ? 1 : 0) << c.year << "/" << c.month;
        EXPECT_EQ(messages.shown.size(), shown + (c.accepted ? 0 : 1));
        if (!c.accepted) {
            EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message));
        }
    }

    // Through the page: April while the 31st is selected keeps the 30th,
    // and leaving the page raises nothing.
    CDatePage &p = Open(Record(2024, 3, 31));
    // Replaces the call that would run the dialog, so that the test can fill it in and press OK
    // itself. The year shown on opening must be the calendar's.
    p.runYearDialog = [](CInputYearDlg &d) {
        d.OnInitDialog();
        EXPECT_EQ(d.m_editYear->text(), "2024");
        d.m_editYear->setText("2025");
        d.m_editMonth->setText("4");
        d.OnOK();
        return d.result();
    };
    const int updates = sink.updates;
    const size_t shown = messages.shown.size();
    p.OnInputYear();
    EXPECT_EQ(p.m_calendar.Day(), 30);
    EXPECT_TRUE(p.OnKillActive());
    EXPECT_EQ(messages.shown.size(), shown);
    EXPECT_GT(sink.updates, updates);
    // 2025 is stored as 125.
    EXPECT_EQ(p.Record()[DATEPARAM::Year], 125);
    EXPECT_EQ(p.Record()[DATEPARAM::Month], 4);
    EXPECT_EQ(p.Record()[DATEPARAM::Day], 30);
}

TEST_F(DatePage, TheCalendarTakesItsOwnArrowKeysAndClicks)
{
    CDatePage &p = Open(Record(2024, 6, 12));
    p.m_frame->setFocus();
    const int updates = sink.updates;
    // Right moves one day, from the 12th to the 13th, and Down one week, to the 20th. Each key
    // sends one update.
    QTest::keyClick(p.m_frame, Qt::Key_Right);
    QTest::keyClick(p.m_frame, Qt::Key_Down);
    EXPECT_EQ(p.m_calendar.Day(), 20);
    EXPECT_EQ(sink.updates, updates + 2);
    EXPECT_EQ(sink.texts.back(), Expected(2024, 6, 20, 10, 0));
    EXPECT_TRUE(p.IsModified());

    // A click beside every day changes nothing and sends no text.
    QTest::mouseClick(p.m_frame, Qt::LeftButton, {}, QPoint(p.m_frame->width() / 2, 12));
    EXPECT_EQ(sink.updates, updates + 2);
    QTest::mouseClick(p.m_frame, Qt::LeftButton, {}, p.m_calendar.DayTextBox(3).center());
    EXPECT_EQ(p.m_calendar.Day(), 3);
    EXPECT_EQ(sink.texts.back(), Expected(2024, 6, 3, 10, 0));
    EXPECT_TRUE(p.m_frame->hasFocus() || p.focusWidget() == p.m_frame);
}

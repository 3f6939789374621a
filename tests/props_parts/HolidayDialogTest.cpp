// The holiday dialog: lines read from the profile in order, adding with the
// range checks, deleting, and what OK and Cancel leave in the profile and in
// the holiday table.
#include "props_parts/HolidayDialog.h"

#include "foundation/HolidayTable.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/ui/Dialog.h"
#include "sheets/dialogs/DialogSupport.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The profile holds code page bytes while the literals are UTF-8, so stored and expected lines
// both pass through here. The text must be convertible, since value() is taken directly.
std::string Line(const char *utf8)
{
    return codepage::fromUtf8(utf8).value();
}

// Collects the rows from top to bottom, so one comparison covers both their text and their order.
QStringList Lines(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// GoogleTest builds a new fixture for each test, so no test sees the entries another one stored.
// The dialogs are given this profile and table and are destroyed before them.
class HolidayDialogTest : public ::testing::Test
{
protected:
    Profile profile;
    HolidayTable table;
    MessageRecorder messages;

    void SetUp() override
    {
        // A count of 3 covers Table 0 to Table 2. Table 1 is empty and gives no row, Table 3 lies
        // beyond the count, and December is stored before June so that the sorting shows.
        profile.WriteProfileInt("Holiday", "Count", 3);
        profile.WriteProfileString("Holiday", "Table 0", Line("12月31日\t大晦日"));
        profile.WriteProfileString("Holiday", "Table 1", "");
        profile.WriteProfileString("Holiday", "Table 2", Line(" 6月10日\t創立記念日"));
        profile.WriteProfileString("Holiday", "Table 3", Line(" 1月 5日\t読まれない"));
    }
};

} // namespace

TEST_F(HolidayDialogTest, ListsTheStoredLinesInDateOrder)
{
    CHolidayDialog dlg(profile, table);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("休日の設定"));
    // The month is padded to two places. With the blank in front, " 6月" sorts before "12月" even as
    // plain text; without it "12" would come before "6".
    EXPECT_EQ(Lines(dlg.m_list), (QStringList{QStringLiteral(" 6月10日\t創立記念日"), QStringLiteral("12月31日\t大晦日")}));
    for (unsigned id : {1844u, 1002u, 1005u, 1004u, 1006u, 1003u, 1845u, 1846u, 1u, 2u})
        EXPECT_TRUE(ui::FindControl(&dlg, id)) << id;
}

// Follows one dialog from refused input through stepping, adding and deleting to OK, so the row
// counts below build on each other.
TEST_F(HolidayDialogTest, AddChecksTheRangesAndOkStoresAndReloads)
{
    CHolidayDialog dlg(profile, table);
    dlg.OnInitDialog();
    // An empty month is refused with the same message as one out of range. Both the month and the
    // day are tried beyond a limit.
    struct Case {
        const char *month, *day, *message;
    } refused[] = {
        {"13", "1", "月の指定は１～１２です。"},
        {"", "1", "月の指定は１～１２です。"},
        {"2", "32", "日の指定は１～３１です。"},
        {"2", "0", "日の指定は１～３１です。"},
    };
    for (const Case &c : refused) {
        dlg.m_editMonth->setText(c.month);
        dlg.m_editDay->setText(c.day);
        dlg.OnAdd();
        EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message)) << c.month << "/" << c.day;
    }
    EXPECT_EQ(dlg.m_list->count(), 2);

    // The up-down arrows step the edits within their ranges.
    dlg.m_editMonth->setText("12");
    // At 12 a step up stays at 12 and does not wrap round to 1. From an empty field a step down
    // gives 1, and the next step up gives the 2 that the added line uses.
    dlg.StepMonth(1);
    EXPECT_EQ(dlg.m_editMonth->text(), "12");
    dlg.m_editMonth->clear();
    dlg.StepMonth(-1);
    EXPECT_EQ(dlg.m_editMonth->text(), "1");
    dlg.StepMonth(1);
    dlg.m_editDay->setText("3");
    dlg.m_editComment->setText(QStringLiteral("節分"));
    dlg.OnAdd();
    dlg.OnAdd(); // no check for duplicates
    EXPECT_EQ(dlg.m_list->count(), 4);
    EXPECT_EQ(dlg.m_list->item(0)->text(), QStringLiteral(" 2月 3日\t節分"));

    // Nothing selected: delete does nothing; then the selected line goes.
    dlg.m_list->clearSelection();
    // In Qt clearSelection leaves the current row in place, so the row has to be reset as well for
    // OnDelete to find none.
    dlg.m_list->setCurrentRow(-1);
    dlg.OnDelete();
    EXPECT_EQ(dlg.m_list->count(), 4);
    // Row 1 is the second copy of 3 February. Its removal leaves February, June and December, in
    // that order.
    dlg.m_list->setCurrentRow(1);
    dlg.OnDelete();
    EXPECT_EQ(dlg.m_list->count(), 3);

    // The recorder still holds the earlier refusals, so silence on OK is shown by an unchanged
    // number of messages.
    const size_t before = messages.shown.size();
    dlg.OnOK();
    EXPECT_EQ(messages.shown.size(), before);
    // The count equals the stored one, 2 rows plus 2 added less 1 deleted, so the entries below
    // are what show that OK wrote the list.
    EXPECT_EQ(profile.GetProfileInt("Holiday", "Count", 0), 3);
    EXPECT_EQ(profile.GetProfileString("Holiday", "Table 0", ""), Line(" 2月 3日\t節分"));
    EXPECT_EQ(profile.GetProfileString("Holiday", "Table 2", ""), Line("12月31日\t大晦日"));
    // A value beyond the count stays in the section, never read again.
    EXPECT_EQ(profile.GetProfileString("Holiday", "Table 3", ""), Line(" 1月 5日\t読まれない"));
    EXPECT_TRUE(IsHoliday(&table, 2025, 2, 3));
    EXPECT_TRUE(IsHoliday(&table, 2025, 6, 10));
    // 5 January 2025 is a Sunday, so the weekday alone does not make IsHoliday true either.
    EXPECT_FALSE(IsHoliday(&table, 2025, 1, 5));
}

// The inner block destroys the dialog before the last checks, so they also cover anything done on
// closing.
TEST_F(HolidayDialogTest, CancelLeavesProfileAndTableAndCommentsStayInCodePage932)
{
    {
        CHolidayDialog dlg(profile, table);
        dlg.OnInitDialog();
        dlg.m_editMonth->setText("3");
        dlg.m_editDay->setText("3");
        // The emoji has no code in code page 932. The line is refused with a message and the list
        // keeps its two rows.
        dlg.m_editComment->setText(QStringLiteral("絵文字🎎"));
        dlg.OnAdd();
        EXPECT_EQ(dlg.m_list->count(), 2);
        EXPECT_FALSE(messages.lastText().isEmpty());
        // The profile keeps 40 bytes: 20 characters of two bytes each are
        // added whole, 21 are refused whole, never cut.
        dlg.m_editComment->setText(QString(20, QChar(0x3042)));
        dlg.OnAdd();
        EXPECT_EQ(dlg.m_list->item(0)->text(), QStringLiteral(" 3月 3日\t") + QString(20, QChar(0x3042)));
        dlg.m_editComment->setText(QString(21, QChar(0x3042)));
        dlg.OnAdd();
        EXPECT_EQ(messages.lastText(), QStringLiteral("コメントは半角40文字（全角20文字）以内で入力して下さい。"));
        EXPECT_EQ(dlg.m_list->count(), 3);
        // A refused comment stays in the field, where the user can shorten it.
        EXPECT_EQ(dlg.m_editComment->text(), QString(21, QChar(0x3042)));
        dlg.OnCancel();
    }
    EXPECT_EQ(profile.GetProfileInt("Holiday", "Count", 0), 3);
    // Rows are indexed by month less one, so row 2 is March; its zero shows that the added line
    // did not reach the table.
    EXPECT_EQ(table.rows[2][0], 0);
}

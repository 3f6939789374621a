// Finding records and replacing cell texts in the data window, with the
// histories both dialogs keep.
#include "DataOpsTestSupport.h"

#include "data/DataReplaceDlg.h"
#include "data/TextFind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

std::vector<std::string> History(Profile &profile, const char *name)
{
    std::vector<std::string> out;
    for (int i = 1; i <= 10; ++i)
        out.push_back(profile.GetProfileString("Config", std::string(name) + " " + std::to_string(i)));
    while (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

TEST_F(DataOpsTest, FindGoesToTheNextMatchingRecordAndStopsAtTheEnds)
{
    Open({{"山田", ""}, {"", ""}, {"", "Yamada"}, {"佐藤", "yamada"}});
    CTextFind dlg(*view);
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.m_checkCase->isChecked());
    dlg.m_comboText->setEditText(QStringLiteral("yamada"));
    view->SelectCells(0, 0, 0);
    // Match case: row 2's Yamada is passed over.
    ASSERT_TRUE(dlg.OnFind(false));
    EXPECT_EQ(view->CurrentRow(), 3);
    EXPECT_EQ(view->Selection().rows, (std::vector<int>{3}));
    dlg.m_checkCase->setChecked(false);
    ASSERT_TRUE(dlg.OnFind(true));
    EXPECT_EQ(view->CurrentRow(), 2);
    EXPECT_TRUE(messages.shown.empty());
    // From the last record downwards, and from the new row downwards,
    // nothing is below: the message, and the current row stays.
    for (int from : {3, 4}) {
        view->SelectCells(from, 0, 0);
        EXPECT_FALSE(dlg.OnFind(false));
        EXPECT_EQ(messages.lastText(), QStringLiteral("データがありません。"));
        EXPECT_EQ(view->CurrentRow(), from);
    }
    // Upwards from the new row starts at the last record.
    ASSERT_TRUE(dlg.OnFind(true));
    EXPECT_EQ(view->CurrentRow(), 3);
    EXPECT_EQ(History(profile, "Find"), (std::vector<std::string>{"yamada"}));
    dlg.m_comboText->setEditText(QString());
    EXPECT_FALSE(dlg.OnFind(false));
    EXPECT_EQ(messages.lastText(), QStringLiteral("文字を入力してください"));
}

// 検索 opens ready to type the text; its captions' keys reach their boxes.
TEST_F(DataOpsTest, FindOpensWithTheFocusOnTheTextToFind)
{
    Open({{"山田"}, {"yamada"}});
    bool seen = false;
    answer = [&](ui::Dialog &dlg) {
        auto &find = dynamic_cast<CTextFind &>(dlg);
        ShowActive(&find);
        if (!QApplication::focusWidget()) {
            ADD_FAILURE() << "no focus";
            return int(IDCANCEL);
        }
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("yamada"));
        EXPECT_EQ(find.m_comboText->currentText(), QStringLiteral("yamada"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), find.m_comboItem);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        EXPECT_TRUE(find.m_comboText->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == find.m_comboText);
        seen = true;
        return int(IDCANCEL);
    };
    view->OnCmdMsg(57636, nullptr); // 検索
    EXPECT_TRUE(seen);
}

TEST_F(DataOpsTest, ReplaceFindsCellByCellAcrossRecords)
{
    Open({{"x"}, {"x"}, {"x"}, {"x", "a"}, {"a"}, {"x"}});
    CDataReplaceDlg dlg(*view);
    dlg.OnInitDialog();
    EXPECT_FALSE(dlg.m_checkCase->isChecked());
    EXPECT_TRUE(dlg.m_radioCell->isChecked());
    EXPECT_FALSE(dlg.m_buttonReplace->isEnabled());
    dlg.m_comboFind->setEditText(QStringLiteral("A"));
    // Upwards from column 0 of row 5 goes on at the last cell of row 4.
    view->SelectCells(5, 0, 0);
    dlg.OnFind(true);
    EXPECT_EQ(view->CurrentRow(), 4);
    EXPECT_EQ(view->CurrentColumn(), 0);
    EXPECT_TRUE(dlg.m_buttonReplace->isEnabled());
    dlg.OnFind(true);
    EXPECT_EQ(view->CurrentRow(), 3);
    EXPECT_EQ(view->CurrentColumn(), 1);
    dlg.m_comboReplace->setEditText(QStringLiteral("b"));
    dlg.OnReplace();
    EXPECT_EQ(Cell(3, 1), "b");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(dlg.m_buttonReplace->isEnabled()); // Replace does not search on
    dlg.OnFind(true);
    EXPECT_EQ(messages.lastText(), QStringLiteral("最先端まで検索しました。"));
}

TEST_F(DataOpsTest, ReplacingPartsKeepsTheRestAndDoesNotLoop)
{
    Open({{"aXa", "AbA"}, {"ソース", ""}});
    CDataReplaceDlg dlg(*view);
    dlg.OnInitDialog();
    dlg.m_radioPart->setChecked(true);
    struct Case {
        const char *find, *replacement;
        bool matchCase;
        int row, column;
        const char *result;
    } cases[] = {
        {"a", "aa", true, 0, 0, "aaXaa"},
        {"a", "z", false, 0, 1, "zbz"},
        // 0x5C, the second byte of ソ, is not a backslash there.
        {"\\", "/", true, 1, 0, "ソース"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.find);
        dlg.m_comboFind->setEditText(QString::fromUtf8(c.find));
        dlg.m_comboReplace->setEditText(QString::fromUtf8(c.replacement));
        dlg.m_checkCase->setChecked(c.matchCase);
        dlg.m_nFoundRow = c.row;
        dlg.m_nFoundColumn = c.column;
        EXPECT_TRUE(dlg.ReplaceAtFound());
        EXPECT_EQ(Cell(c.row, c.column), c.result);
    }
}

TEST_F(DataOpsTest, ReplaceAllCountsItsCellsInOneUndoStep)
{
    Open({{"tokyo", "Tokyo"}, {"osaka", ""}, {"", "TOKYO"}});
    CDataReplaceDlg dlg(*view);
    dlg.OnInitDialog();
    dlg.m_comboFind->setEditText(QStringLiteral("nagoya"));
    EXPECT_EQ(dlg.OnReplaceAll(), 0);
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("該当するデータが1つもありません。"));
    EXPECT_EQ(messages.shown.back().type & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(view->UndoCount(), 0u);

    dlg.m_comboFind->setEditText(QStringLiteral("tokyo"));
    dlg.m_comboReplace->setEditText(QStringLiteral("東京"));
    EXPECT_EQ(dlg.OnReplaceAll(), 3);
    EXPECT_EQ(messages.lastText(), QStringLiteral("3個所 置換えました。"));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"東京", "osaka", ""}));
    EXPECT_EQ(Cell(2, 1), "東京");
    EXPECT_EQ(view->UndoCount(), 1u);
    // The last cell replaced is the current one.
    EXPECT_EQ(view->CurrentRow(), 2);
    EXPECT_EQ(view->CurrentColumn(), 1);
    view->OnEditUndo();
    EXPECT_EQ(Cell(0, 1), "Tokyo");
}

TEST_F(DataOpsTest, ReplaceHistoriesPutTheNewestFirstWithoutRepeats)
{
    Open({{"a"}});
    for (int i = 1; i <= 10; ++i)
        profile.WriteProfileString("Config", "Find " + std::to_string(i), "f" + std::to_string(i));
    CDataReplaceDlg dlg(*view);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_comboFind->count(), 10);
    // Already the third value: it becomes the first, 1 and 2 move on, the
    // rest stay.
    dlg.m_comboFind->setEditText(QStringLiteral("f3"));
    dlg.OnFind(false);
    EXPECT_EQ(History(profile, "Find"),
              (std::vector<std::string>{"f3", "f1", "f2", "f4", "f5", "f6", "f7", "f8", "f9", "f10"}));
    // A new text drops the oldest; trailing blanks, single and double-byte,
    // are not kept (the search itself uses them).
    dlg.m_comboFind->setEditText(QStringLiteral("new 　 "));
    dlg.m_comboReplace->setEditText(QStringLiteral("r"));
    dlg.OnFind(false);
    EXPECT_EQ(History(profile, "Find"),
              (std::vector<std::string>{"new", "f3", "f1", "f2", "f4", "f5", "f6", "f7", "f8", "f9"}));
    EXPECT_EQ(History(profile, "Replace"), (std::vector<std::string>{"r"}));
    dlg.m_comboFind->setEditText(QString());
    dlg.OnFind(false);
    EXPECT_EQ(messages.lastText(), QStringLiteral("検索文字列を入力して下さい"));
}

} // namespace

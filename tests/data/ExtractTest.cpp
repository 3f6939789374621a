// Extracting records: the conditions, their joins, letter case folding, and
// what starting, narrowing and ending an extraction do to the lists.
#include "DataOpsTestSupport.h"

#include "data/CardSel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

using Cond = CCardSel::Condition;

// Checks extraction at three levels: the filter run directly on a list of records, the view's
// command with its dialog answered by a callback, and the dialog's controls alone. An extraction
// narrows doc.Records and keeps the full list in doc.AllRecords, which is empty while none is in
// force. The second test is one chain in which each step works on the lists the step before left,
// so its steps cannot be reordered.
TEST_F(DataOpsTest, ExtractionConditionsAndJoinsKeepTheRightRecords)
{
    // Column A a name, B a town, C filled in some records only; record 1
    // checked.
    Open({{"Abc", "東京", ""}, {"ａｂｃ", "大阪", "x"}, {"xyz", "東京都", ""}, {"ABC", "", "y"}});
    doc.Records[1]->check = 1;
    struct Case {
        const char *name;
        // The braces hold kind, column, presence, operator and text. Column 0 means any column and
        // 1 means A; presence 0 asks for a filled cell, 1 for an empty one. For the check mark
        // kind the second number picks checked (0) or unchecked (1) instead of a column.
        Cond first;
        int join;
        Cond second;
        bool matchCase;
        std::vector<std::string> kept; // column A
    } cases[] = {
        // Folding upper-cases each width apart: abc finds Abc and ABC,
        // ａｂｃ finds ａｂｃ.
        {"contains, any column, folded", {0, 0, 0, CCardSel::kContains, Sjis("abc")}, 0, {}, false, {"Abc", "ABC"}},
        {"full-width folded", {0, 0, 0, CCardSel::kContains, Sjis("ａｂＣ")}, 0, {}, false, {"ａｂｃ"}},
        {"contains, match case", {0, 0, 0, CCardSel::kContains, Sjis("abc")}, 0, {}, true, {}},
        {"full-width lower finds full-width only", {0, 1, 0, CCardSel::kEquals, Sjis("ＡＢＣ")}, 0, {}, false,
         {"ａｂｃ"}},
        {"not contains: one filled column without it", {0, 0, 0, CCardSel::kNotContains, Sjis("東京")}, 0, {}, false,
         {"Abc", "ａｂｃ", "xyz", "ABC"}},
        {"not contains in column B", {0, 2, 0, CCardSel::kNotContains, Sjis("東京")}, 0, {}, false,
         {"ａｂｃ", "ABC"}},
        {"starts with", {0, 2, 0, CCardSel::kStartsWith, Sjis("東京")}, 0, {}, false, {"Abc", "xyz"}},
        {"ends with", {0, 2, 0, CCardSel::kEndsWith, Sjis("京")}, 0, {}, false, {"Abc"}},
        {"not equal", {0, 2, 0, CCardSel::kNotEquals, Sjis("東京")}, 0, {}, false, {"ａｂｃ", "xyz", "ABC"}},
        {"an empty text is in every cell", {0, 1, 0, CCardSel::kStartsWith, ""}, 0, {}, false,
         {"Abc", "ａｂｃ", "xyz", "ABC"}},
        {"checked", {1, 0}, 0, {}, false, {"ａｂｃ"}},
        {"unchecked", {1, 1}, 0, {}, false, {"Abc", "xyz", "ABC"}},
        {"column C filled", {2, 3, 0}, 0, {}, false, {"ａｂｃ", "ABC"}},
        {"some column empty", {2, 0, 1}, 0, {}, false, {"Abc", "xyz", "ABC"}},
        {"and", {0, 1, 0, CCardSel::kContains, Sjis("abc")}, CCardSel::kAnd, {2, 3, 0}, false, {"ABC"}},
        {"or", {1, 0}, CCardSel::kOr, {0, 2, 0, CCardSel::kEquals, Sjis("東京都")}, false, {"ａｂｃ", "xyz"}},
    };
    // In the "and" case column A contains abc in Abc and ABC, and C is filled in ａｂｃ and ABC, so
    // ABC alone stays. The "or" case joins the checked ａｂｃ with xyz, whose town is 東京都.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CCardSel dlg(doc);
        dlg.m_cond = {c.first, c.second};
        dlg.m_nJoin = c.join;
        dlg.m_bMatchCase = c.matchCase;
        // A copy, so that each case starts from all four records and doc.Records stays whole.
        auto list = doc.Records;
        dlg.FilterRecords(list);
        std::vector<std::string> kept;
        for (const auto &r : list)
            kept.push_back(codepage::toUtf8(r->Cell(0)));
        std::vector<std::string> want;
        for (const std::string &k : c.kept)
            want.push_back(k);
        EXPECT_EQ(kept, want);
    }
}

TEST_F(DataOpsTest, ExtractionNarrowsAgainAndEndsWithEveryRecordInItsOrder)
{
    Open({{"a1"}, {"b1"}, {"a2"}, {"a3"}});
    auto extract = [&](const char *text) {
        // The callback stays in answer after this call returns, so text is captured by value; a
        // reference to the parameter would dangle.
        answer = [&, text](ui::Dialog &dlg) {
            auto &d = dynamic_cast<CCardSel &>(dlg);
            d.m_editText[0]->setText(QString::fromUtf8(text));
            d.OnOK();
            return d.result();
        };
        view->OnExtract();
    };
    extract("a");
    EXPECT_EQ(Column(0), (std::vector<std::string>{"a1", "a2", "a3"}));
    EXPECT_TRUE(doc.IsExtracting());
    EXPECT_EQ(doc.AllRecords.size(), 4u);
    EXPECT_EQ(view->ColumnsShown(), 1); // only the filled columns
    EXPECT_FALSE(doc.IsModified());
    extract("3");
    EXPECT_EQ(Column(0), (std::vector<std::string>{"a3"}));
    // A record inserted meanwhile stays after ending.
    view->SelectCells(0, 0, 0);
    view->OnInsertRow();
    view->OnEndExtraction();
    EXPECT_FALSE(doc.IsExtracting());
    // The empty record went in before a3, the one row then shown, so in the full list it stands
    // between a2 and a3.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"a1", "b1", "a2", "", "a3"}));
    EXPECT_EQ(view->ColumnsShown(), 64);

    // Nothing removed: the message, and no extraction begins.
    messages.shown.clear();
    // An empty text is found in every cell, so all five records match and there is nothing to
    // leave out.
    extract("");
    EXPECT_EQ(messages.lastText(), QStringLiteral("すべてのﾃﾞｰﾀが該当しています。"));
    EXPECT_FALSE(doc.IsExtracting());
    EXPECT_TRUE(doc.AllRecords.empty());
    // Undo of an extraction gives back every record, not extracting.
    extract("b");
    ASSERT_TRUE(doc.IsExtracting());
    view->OnEditUndo();
    EXPECT_FALSE(doc.IsExtracting());
    EXPECT_EQ(doc.Records.size(), 5u);
    EXPECT_EQ(view->ColumnsShown(), 64);
}

TEST_F(DataOpsTest, ExtractionControlsFollowTheKindAndTheJoin)
{
    Open({{"a"}});
    CCardSel dlg(doc);
    dlg.OnInitDialog();
    // Qt reports the children of a window that is not shown as not visible, so without this the
    // visibility checks below could not succeed.
    dlg.show();
    EXPECT_TRUE(dlg.m_editText[0]->isVisible());
    EXPECT_FALSE(dlg.m_comboPresence[0]->isVisible());
    EXPECT_FALSE(dlg.m_comboKind[1]->isVisible()); // "条件2なし"
    dlg.m_comboKind[0]->setCurrentIndex(CCardSel::kByMark);
    EXPECT_EQ(dlg.m_comboColumn[0]->itemText(0), QStringLiteral("印刷チェックあり"));
    EXPECT_FALSE(dlg.m_editText[0]->isVisible());
    EXPECT_FALSE(dlg.m_comboOperator[0]->isVisible());
    dlg.m_comboKind[0]->setCurrentIndex(CCardSel::kByInput);
    // Entry 1 is column A, in step with the column numbers of a condition, where 0 means any
    // column.
    EXPECT_EQ(dlg.m_comboColumn[0]->itemText(1), QStringLiteral("A:"));
    EXPECT_TRUE(dlg.m_comboPresence[0]->isVisible());
    dlg.m_radioJoin[CCardSel::kOr]->setChecked(true);
    EXPECT_TRUE(dlg.m_comboKind[1]->isVisible());
    EXPECT_TRUE(dlg.m_editText[1]->isVisible());
}

} // namespace

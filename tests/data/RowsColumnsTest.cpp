// The data window's rows, columns, titles, types, widths, heights and
// numbering, and the merge frames that follow their columns.
#include "DataOpsTestSupport.h"

#include "codeparts/LbFrameParts.h"
#include "codeparts/LbFrameQRcodeParts.h"
#include "data/RowColumnDialogs.h"
#include "parts/LbGroupParts.h"
#include "parts/LbPage.h"

#include <QLineEdit>

namespace {

struct Frames {
    CLbFrameParts *top, *grouped;
    CLbFrameQRcodeParts *qr;
};

// A front page with a merge frame, a merge QR code and a group holding a
// second frame; a back page with one more frame.
Frames AddFrames(CVeskDoc &doc, int top, int grouped, std::array<int32_t, 3> qrColumns, CLbFrameParts **back)
{
    auto page = std::make_unique<CLbPage>();
    Frames f{new CLbFrameParts, new CLbFrameParts, new CLbFrameQRcodeParts};
    f.top->m_nColumn = top;
    f.grouped->m_nColumn = grouped;
    std::copy(qrColumns.begin(), qrColumns.end(), f.qr->m_nColumns.begin());
    auto *group = new CLbGroupParts;
    std::list<CLbParts *> children{f.grouped};
    group->AddParts(children);
    page->AddPart(f.top);
    page->AddPart(f.qr);
    page->AddPart(group);
    doc.FrontPages.push_back(std::move(page));
    auto backPage = std::make_unique<CLbPage>();
    *back = new CLbFrameParts;
    (*back)->m_nColumn = top;
    backPage->AddPart(*back);
    doc.BackPages.push_back(std::move(backPage));
    return f;
}

TEST_F(DataOpsTest, MergeFramesOfBothSidesAndGroupsFollowInsertedAndDeletedColumns)
{
    Open({{"a", "b", "c", "d", "e", "f"}});
    CLbFrameParts *back = nullptr;
    const Frames f = AddFrames(doc, 5, 0, {5, -1, 0}, &back);
    struct Step {
        bool insert;
        int column;
        int top, grouped;
        std::array<int32_t, 3> qr;
    } steps[] = {
        // Deleting column 0: the frame on 5 now shows column 4; the frame on
        // the deleted column keeps 0 and shows what moved there.
        {false, 0, 4, 0, {4, -1, 0}},
        // Inserting at 2 moves columns 2 and above on by one.
        {true, 2, 5, 0, {5, -1, 0}},
        {true, 0, 6, 1, {6, -1, 1}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << (s.insert ? "insert " : "delete ") << s.column);
        view->SelectCells(0, s.column, 0);
        messages.answers.push_back(IDYES);
        s.insert ? view->OnInsertColumn() : view->OnDeleteColumn();
        EXPECT_EQ(f.top->m_nColumn, s.top);
        EXPECT_EQ(back->m_nColumn, s.top);
        EXPECT_EQ(f.grouped->m_nColumn, s.grouped);
        EXPECT_EQ((std::array<int32_t, 3>{f.qr->m_nColumns[0], f.qr->m_nColumns[1], f.qr->m_nColumns[2]}), s.qr);
    }
    EXPECT_EQ(f.qr->m_nColumns[3], -1); // unused slots stay unused

    // Undo walks the frames back with the records, step by step, each
    // frame on the column it had (those on the deleted column too, not on
    // the column whose cells they showed after the delete); redo moves them
    // on again.
    struct Back {
        int top, grouped;
        std::array<int32_t, 3> qr;
    } undone[] = {{5, 0, {5, -1, 0}}, {4, 0, {4, -1, 0}}, {5, 0, {5, -1, 0}}};
    auto check = [&](const Back &b) {
        EXPECT_EQ(f.top->m_nColumn, b.top);
        EXPECT_EQ(back->m_nColumn, b.top);
        EXPECT_EQ(f.grouped->m_nColumn, b.grouped);
        EXPECT_EQ((std::array<int32_t, 3>{f.qr->m_nColumns[0], f.qr->m_nColumns[1], f.qr->m_nColumns[2]}), b.qr);
    };
    for (const Back &b : undone) {
        SCOPED_TRACE(testing::Message() << "undo to " << b.top);
        view->OnEditUndo();
        check(b);
    }
    EXPECT_EQ(Cell(0, 5), "f");
    const Back redone[] = {{4, 0, {4, -1, 0}}, {5, 0, {5, -1, 0}}, {6, 1, {6, -1, 1}}};
    for (const Back &b : redone) {
        SCOPED_TRACE(testing::Message() << "redo to " << b.top);
        view->OnEditRedo();
        check(b);
    }
    EXPECT_EQ(Cell(0, 6), "f");
}

TEST_F(DataOpsTest, ColumnInsertAndDeleteMoveCellsTitlesAndTypes)
{
    Open({{"a", "b", "c"}, {"x", "y"}});
    doc.ColumnTitles[1] = "B";
    doc.ColumnTypes[1] = 3;
    view->SelectCells(0, 1, 0);
    view->OnInsertColumn();
    EXPECT_EQ(Column(1), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"b", "y"}));
    EXPECT_EQ(doc.ColumnTitles[2], "B");
    EXPECT_EQ(doc.ColumnTypes[1], 0u);
    EXPECT_EQ(doc.ColumnTypes[2], 3u);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view->UndoCount(), 1u);

    // Two selected columns go at once, from the highest.
    view->SelectCells(-1, 0, 0); // column A
    view->SelectCells(-1, 2, 2); // and column C
    messages.answers.push_back(IDYES);
    view->OnDeleteColumn();
    EXPECT_EQ(messages.lastText(), QStringLiteral("選択されている列を削除します。よろしいですか？"));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"c", ""}));
    EXPECT_EQ(doc.ColumnTitles[0], "");
    EXPECT_EQ(doc.ColumnTypes[0], 0u);
    EXPECT_TRUE(view->Selection().Empty());
}

TEST_F(DataOpsTest, InsertingAtTheLastColumnIsRefusedAndLosesNothing)
{
    Open({{"a"}});
    doc.Records[0]->SetCell(63, "last");
    view->SelectCells(0, 63, 0);
    view->OnInsertColumn();
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(Cell(0, 63), "last");
    EXPECT_EQ(view->UndoCount(), 0u);
    EXPECT_FALSE(doc.IsModified());
    // One column before it still moves the last text out.
    view->SelectCells(0, 62, 0);
    view->OnInsertColumn();
    EXPECT_EQ(Cell(0, 63), "");
}

TEST_F(DataOpsTest, DeletingTheCurrentRowIsOneUndoStepOfItsOwn)
{
    Open({{"r0"}, {"r1"}, {"r2"}});
    view->SelectCells(0, 0, 0);
    view->OnInsertRow();
    ASSERT_EQ(Column(0), (std::vector<std::string>{"", "r0", "r1", "r2"}));
    view->SelectCells(2, 0, 0);
    messages.answers.push_back(IDYES);
    view->OnDeleteRow();
    EXPECT_EQ(messages.lastText(), QStringLiteral("現在の行を削除します。よろしいですか？"));
    ASSERT_EQ(Column(0), (std::vector<std::string>{"", "r0", "r2"}));
    // The undo takes back the delete alone; the inserted row stays.
    view->OnEditUndo();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"", "r0", "r1", "r2"}));

    // No keeps everything, and empties the selection all the same.
    view->SelectCells(1, 0, 0);
    messages.answers.push_back(IDNO);
    view->OnDeleteRow();
    EXPECT_EQ(doc.Records.size(), 4u);
}

TEST_F(DataOpsTest, SelectedRowsAreDeletedExactlyAlsoWhileExtracting)
{
    Open({{"r0"}, {"r1"}, {"r2"}, {"r3"}, {"r4"}, {"r5"}, {"r6"}, {"r7"}, {"r8"}});
    // An extraction in force: the all-records list holds one more record.
    doc.AllRecords = doc.Records;
    doc.AllRecords.push_back(doc.NewDataRecord(true));
    doc.Extracting = 1;
    view->SelectCells(7, -1, 0); // row 7
    view->SelectCells(3, -1, 2); // and row 3
    ASSERT_EQ(view->Selection().rows, (std::vector<int>{7, 3}));
    messages.answers.push_back(IDYES);
    view->OnDeleteRow();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"r0", "r1", "r2", "r4", "r5", "r6", "r8"}));
    EXPECT_EQ(doc.AllRecords.size(), 8u);
    // Inserted records enter both lists, before the same record.
    view->SelectCells(1, 0, 0);
    view->OnInsertRow();
    EXPECT_EQ(doc.AllRecords[1], doc.Records[1]);
    EXPECT_EQ(doc.AllRecords.size(), 9u);
}

TEST_F(DataOpsTest, RowHeightAppliesToEveryRowAndMarksTheDocument)
{
    Open({{"a"}, {"b"}});
    struct Case {
        const char *typed;
        const char *message; // empty: accepted
    } cases[] = {
        {"14", "一括設定する行の高さは 15～50 の範囲で指定して下さい。"},
        {"51", "一括設定する行の高さは 15～50 の範囲で指定して下さい。"},
        {"1.5", "行の高さは整数で指定して下さい。"},
        {"-20", "行の高さは整数で指定して下さい。"},
        {"30", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        messages.shown.clear();
        answer = [&](ui::Dialog &dlg) {
            auto &d = dynamic_cast<CLineHeightDlg &>(dlg);
            EXPECT_EQ(d.m_edit->text(), QStringLiteral("15"));
            d.m_edit->setText(QString::fromUtf8(c.typed));
            d.OnOK();
            return d.result() ? d.result() : int(IDCANCEL);
        };
        view->OnRowHeight();
        EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(doc.Records[0]->rowHeight, 30);
    EXPECT_EQ(doc.Records[1]->rowHeight, 30);
    // Saved with the document: closing must ask.
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DataOpsTest, ColumnWidthChecksItsValueAndSetsTheChosenColumns)
{
    Open({{"a"}});
    for (const char *bad : {"1.5", "-30", "23", "2049"}) {
        CColWidthDlg dlg;
        dlg.m_edit->setText(QString::fromUtf8(bad));
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), 0) << bad;
    }
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("列の幅は整数で指定して下さい。"));
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("列の幅は整数で指定して下さい。"));
    EXPECT_EQ(messages.shown[2].text, QStringLiteral("列の幅は 24 ～ 2048 の範囲で指定して下さい。"));

    view->SelectCells(0, 0, 0);
    view->OnCmdMsg(32799, nullptr); // a row selected: every column
    answer = [](ui::Dialog &dlg) {
        auto &d = dynamic_cast<CColWidthDlg &>(dlg);
        EXPECT_EQ(d.m_edit->text(), QStringLiteral("50"));
        d.m_edit->setText(QStringLiteral("80"));
        d.OnOK();
        return d.result();
    };
    view->OnColumnWidth();
    EXPECT_EQ(view->ColumnWidth(0), 80u);
    EXPECT_EQ(doc.ColumnWidths[63], 80u);
}

TEST_F(DataOpsTest, NumberingFillsTheSelectedBlockRowByRowAndColumnByColumn)
{
    struct Case {
        const char *start, *step;
        std::vector<std::vector<std::string>> cells; // rows of columns B and C
    } cases[] = {
        {"1", "1", {{"1", "2"}, {"2", "3"}, {"3", "4"}}},
        {"10", "5", {{"10", "15"}, {"15", "20"}, {"20", "25"}}},
        // Every digit beyond 32 bits, and beyond what a double holds.
        {"4294967294", "1", {{"4294967294", "4294967295"}, {"4294967295", "4294967296"}, {"4294967296", "4294967297"}}},
        {"9999999999999999", "9999999999999999",
         {{"9999999999999999", "19999999999999998"}, {"19999999999999998", "29999999999999997"},
          {"29999999999999997", "39999999999999996"}}},
    };
    Open({{"a"}, {"b"}, {"c"}, {"d"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        // Rows 1 to 3 by columns B and C.
        view->SelectCells(1, 1, 0);
        view->SelectCells(3, 2, 1);
        view->Selection();
        answer = [&](ui::Dialog &dlg) {
            auto &d = dynamic_cast<CAutoNumDlg &>(dlg);
            d.m_editStart->setText(QString::fromUtf8(c.start));
            d.m_editStep->setText(QString::fromUtf8(c.step));
            d.OnOK();
            return d.result();
        };
        int row = 0, rows = 0, column = 0, columns = 0;
        // A block selection is rows and columns at once.
        ASSERT_TRUE(view->NumberingBlock(row, rows, column, columns));
        view->OnNumbering();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ((std::vector<std::string>{Cell(1 + i, 1), Cell(1 + i, 2)}), c.cells[size_t(i)]) << i;
        EXPECT_EQ(Cell(0, 1), "");
    }
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DataOpsTest, NumberingDialogRefusesEmptyAndNonIntegerValues)
{
    struct Case {
        const char *start, *step, *message;
    } cases[] = {
        {"", "1", "開始を入力して下さい。"},
        {"1.5", "1", "開始は整数値で指定して下さい。"},
        {"1", "", "ステップを入力して下さい。"},
        {"1", "-1", "ステップは整数値で指定して下さい。"},
    };
    for (const Case &c : cases) {
        CAutoNumDlg dlg;
        dlg.m_editStart->setText(QString::fromUtf8(c.start));
        dlg.m_editStep->setText(QString::fromUtf8(c.step));
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message));
    }
}

TEST_F(DataOpsTest, ColumnTypeCommandsChangeOnlyADifferentType)
{
    Open({{"4901234567894"}});
    view->SelectCells(0, 0, 0);
    view->OnCmdMsg(32782, nullptr); // text: already so
    EXPECT_EQ(view->UndoCount(), 0u);
    EXPECT_FALSE(doc.IsModified());
    view->OnCmdMsg(32779, nullptr); // JAN-13
    EXPECT_EQ(doc.ColumnTypes[0], 3u);
    EXPECT_EQ(Cell(0, 0), "4901234567894");
    EXPECT_TRUE(doc.IsModified());
    doc.Extracting = 1;
    ui::CmdUI state(32776);
    view->OnCmdMsg(32776, &state);
    EXPECT_FALSE(state.m_enabled);
}

} // namespace

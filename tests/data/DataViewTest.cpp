// The data window: its geometry at 96 dots per inch, hit tests, selection
// and key moves, in-cell editing and what it stores, the undo history, copy
// and paste, print checks and the frame's title.
#include "DataOpsTestSupport.h"
#include "data/DataFrame.h"
#include "data/DataSnapshot.h"
#include "data/DataView.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "support/Sjis.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct DataViewTest : ::testing::Test {
    Profile profile;
    MessageRecorder messages;
    CVeskDoc doc;
    CDataView *view = nullptr;

    void SetUp() override
    {
        Profile::setApp(&profile);
        doc.m_bAutoDelete = false;
        CDataView::s_printerPage = [](int &w, int &h) {
            w = 540; // A4 less margins, in points
            h = 780;
            return true;
        };
    }
    void Open(int records, QSize size = {800, 400})
    {
        for (int i = 0; i < records; ++i) {
            auto r = doc.NewDataRecord(true);
            r->SetCell(0, "r" + std::to_string(i));
            doc.Records.push_back(r);
        }
        view = new CDataView;
        doc.AddView(view);
        view->resize(size);
        view->show();
        QApplication::sendPostedEvents();
        view->OnInitialUpdate();
        view->UpdateWindow();
    }
    void TearDown() override
    {
        delete view;
        CDataView::s_printerPage = nullptr;
        Profile::setApp(nullptr);
    }
    std::string Cell(int r, int c) const { return std::string(doc.Records[size_t(r)]->Cell(size_t(c))); }
    void Type(int row, int column, const QString &text, int key = Qt::Key_Return)
    {
        view->SelectCells(row, column, 0);
        view->OnDataEntry();
        ASSERT_TRUE(view->EditBox());
        view->EditBox()->setPlainText(text);
        if (key == Qt::Key_Escape)
            view->EndCellEdit(false);
        else
            view->OnKeyDown(key, {}), view->EndCellEdit(true);
    }
};

TEST_F(DataViewTest, GeometryAtNinetySixDotsPerInch)
{
    Open(3);
    const CDataView::Metrics m = view->ScreenMetrics();
    ASSERT_EQ(m.dpiY, 96);
    EXPECT_EQ(view->GetTitleRowHeight(m), 20);
    EXPECT_EQ(view->GetRowHeaderWidth(m), 48); // one-digit row numbers
    EXPECT_EQ(view->GetColumnWidth(0, m), 67);
    EXPECT_EQ(view->GetRowHeight(0, m), 20);
    EXPECT_EQ(view->GetRowHeight(3, m), 20); // the new row: a title row's height
    const CDataView::Metrics print{true, 72, 72};
    EXPECT_EQ(view->GetTitleRowHeight(print), 13);
    EXPECT_EQ(view->GetColumnWidth(0, print), 42);
    EXPECT_EQ(doc.DataWindowLayout, 20); // the stored title-row height, filled at the first paint

    EXPECT_EQ(view->GetCellRect(-1, -1), (IntRect{0, 0, 49, 21}));
    EXPECT_EQ(view->GetCellRect(0, 0), (IntRect{48, 20, 116, 41}));
    EXPECT_EQ(view->GetCellRect(1, 2), (IntRect{48 + 134, 40, 48 + 201 + 1, 61}));

    struct Hit {
        IntPoint p;
        int row, column;
    } hits[] = {
        {{10, 10}, -1, -1},       // the corner
        {{50, 19}, -1, 0},        // title row
        {{50, 20}, 0, 0},         // the title row's lower edge starts row 0
        {{115, 41}, 1, 1},        // a right edge belongs to the next column
        {{120, 70}, 2, 1},
        {{120, 85}, 3, 1},        // the new row
        {{120, 101}, 4, 1},       // below the new row: beyond the records
        {{100000, 30}, 0, 64},    // right of the last column
    };
    for (const Hit &h : hits) {
        int r = 0, c = 0;
        view->HitTest(h.p, r, c);
        EXPECT_EQ(r, h.row) << h.p.x << "," << h.p.y;
        EXPECT_EQ(c, h.column) << h.p.x << "," << h.p.y;
    }
}

TEST_F(DataViewTest, PaintShowsTheCurrentCellTheSelectionAndThePageLines)
{
    Open(3, {1000, 200});
    view->SelectCells(0, 0, 0);
    view->SelectCells(1, 1, 1); // the block of rows 0-1 and columns A-B
    view->InvalidateRect(nullptr);
    view->UpdateWindow();
    const QImage &image = view->Mirror().Image();
    EXPECT_EQ(image.pixel(49, 30), qRgb(0, 0, 0));          // the current cell's frame
    EXPECT_EQ(image.pixel(170, 55), qRgb(0xC1, 0xD2, 0xEE)); // a selected cell takes the tint
    EXPECT_EQ(image.pixel(220, 75), qRgb(255, 255, 255));    // an unselected one stays white
    // Twelve columns fit across the printed page: a page line after L.
    EXPECT_EQ(image.pixel(852, 50), qRgb(0xFF, 0x7F, 0x73));
    EXPECT_EQ(image.pixel(48 + 11 * 67, 50), qRgb(0xAF, 0xAF, 0xAF));
}

TEST_F(DataViewTest, RowNumbersWidenTheHeaderOnlyWhenTheyComeIntoView)
{
    Open(120, {600, 300});
    EXPECT_EQ(view->GetRowHeaderWidth(view->ScreenMetrics()), 51); // up to row 14: 4 x 16 x 80 %
    view->SetScroll(95, 0); // row 100 partly visible at the bottom
    view->UpdateWindow();
    EXPECT_EQ(view->GetRowHeaderWidth(view->ScreenMetrics()), 64); // 5 digits x 16 x 80 %
}

TEST_F(DataViewTest, SelectionStoresRangesAscendingAndReducesASingleCell)
{
    Open(10);
    view->SelectCells(5, 3, 0);
    view->SelectCells(2, 1, 1); // Shift-click up and left
    EXPECT_EQ(view->Selection().rows, (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(view->Selection().columns, (std::vector<int>{1, 2, 3}));
    view->SelectCells(5, 3, 1); // back onto the current cell
    EXPECT_TRUE(view->Selection().Empty());

    view->SelectCells(4, -1, 0);
    view->SelectCells(4, -1, 2); // Ctrl-click on a selected row keeps it
    view->SelectCells(-1, 6, 2); // and a column joins as a union
    EXPECT_EQ(view->Selection().rows, (std::vector<int>{4}));
    EXPECT_EQ(view->Selection().columns, (std::vector<int>{6}));
    EXPECT_TRUE(view->Selection().unionFlag);
    view->OnKeyDown(Qt::Key_Right, Qt::ShiftModifier); // drops the union
    EXPECT_FALSE(view->Selection().unionFlag);

    view->SelectCells(-1, -1, 0); // the corner: every row and the new row
    EXPECT_EQ(view->Selection().rows.size(), 11u);
    EXPECT_FALSE(view->SelectCells(12, 0, 0)); // beyond the new row
}

TEST_F(DataViewTest, KeyMovesStopAtTheNewRowAndFollowTheMoveDirection)
{
    Open(2);
    view->SelectCells(2, 0, 0);
    view->OnKeyDown(Qt::Key_Return, {});
    EXPECT_EQ(view->CurrentRow(), 2); // Enter on the new row stays
    view->OnKeyDown(Qt::Key_Tab, {});
    EXPECT_EQ(view->CurrentColumn(), 1);
    profile.WriteProfileInt("Config", "CellMvDirection", 1);
    view->LoadSettings();
    view->SelectCells(0, 0, 0);
    view->OnKeyDown(Qt::Key_Return, {});
    EXPECT_EQ(std::make_pair(view->CurrentRow(), view->CurrentColumn()), std::make_pair(0, 1));
    view->OnKeyDown(Qt::Key_Tab, {});
    EXPECT_EQ(std::make_pair(view->CurrentRow(), view->CurrentColumn()), std::make_pair(1, 1));
}

TEST_F(DataViewTest, StoringACellRemovesTabsAndLineBreaksAndMakesTheNewRowsRecord)
{
    Open(1);
    Type(0, 1, QStringLiteral("a\tb\nc"));
    EXPECT_EQ(Cell(0, 1), "abc");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view->UndoCount(), 1u);

    Type(1, 2, QStringLiteral("新しい"));
    ASSERT_EQ(doc.Records.size(), 2u);
    EXPECT_EQ(Cell(1, 2), Sjis("新しい"));
    Type(2, 0, QString());                               // Enter with an empty box
    Type(2, 0, QStringLiteral("x"), Qt::Key_Escape);     // Escape
    EXPECT_EQ(doc.Records.size(), 2u);

    // A long text in a narrow column grows the row; a shorter one later
    // leaves it.
    Type(0, 3, QStringLiteral("www ").repeated(10));
    const int grown = doc.Records[0]->rowHeight;
    EXPECT_GT(grown, 15);
    Type(0, 3, QStringLiteral("w"));
    EXPECT_EQ(doc.Records[0]->rowHeight, grown);

    // Typing replaces the cell: the box opens empty.
    view->SelectCells(0, 2, 0);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    QApplication::sendEvent(view, &key);
    ASSERT_TRUE(view->EditBox());
    EXPECT_EQ(view->EditBox()->toPlainText(), QStringLiteral("q"));
    view->EndCellEdit(false);
}

TEST_F(DataViewTest, ACharacterTheCodePageCannotHoldKeepsTheBoxOpenWithTheTyping)
{
    Open(2);
    ShowActive(view);
    view->setFocus();
    view->SelectCells(0, 1, 0);
    TypeKeys(QStringLiteral("号€")); // typing on the grid opens the box
    ASSERT_TRUE(view->EditBox());
    // Enter, Tab, a click on another cell and a scroll all try to store it:
    // each is refused, and the box stays on its cell with the text as typed
    // and the focus.
    const IntRect cell = view->GetCellRect(1, 3);
    const QPoint other((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    const std::function<void()> tries[] = {
        [] { PressKey(Qt::Key_Return); },
        [] { PressKey(Qt::Key_Tab); },
        [&] { QTest::mouseClick(view, Qt::LeftButton, {}, other); },
        [&] { view->SetScroll(1, 0); },
    };
    for (size_t i = 0; i < std::size(tries); ++i) {
        messages.shown.clear();
        tries[i]();
        EXPECT_EQ(messages.lastText(), kUnholdable) << i;
        ASSERT_TRUE(view->EditBox()) << i;
        EXPECT_EQ(view->EditBox()->toPlainText(), QStringLiteral("号€")) << i;
        EXPECT_EQ(QApplication::focusWidget(), view->EditBox()) << i;
        EXPECT_EQ(view->CurrentRow(), 0) << i;
        EXPECT_EQ(view->CurrentColumn(), 1) << i;
        EXPECT_EQ(view->FirstRow(), 0) << i;
    }
    EXPECT_EQ(Cell(0, 1), "");
    EXPECT_FALSE(doc.IsModified());
    // Mended, it is stored and Enter moves on.
    PressKey(Qt::Key_Backspace);
    PressKey(Qt::Key_Return);
    EXPECT_FALSE(view->EditBox());
    EXPECT_EQ(Cell(0, 1), Sjis("号"));
    EXPECT_EQ(view->CurrentRow(), 1);
}

TEST_F(DataViewTest, TypingDownTheNewRowMakesOneRecordPerEntry)
{
    Open(0);
    for (const char *name : {"Yamada", "Sato", "Suzuki"}) {
        view->OnDataEntry();
        ASSERT_TRUE(view->EditBox());
        view->EditBox()->setPlainText(QString::fromLatin1(name));
        view->OnKeyDown(Qt::Key_Return, {});
    }
    ASSERT_EQ(doc.Records.size(), 3u);
    EXPECT_EQ(Cell(0, 0), "Yamada");
    EXPECT_EQ(Cell(1, 0), "Sato");
    EXPECT_EQ(Cell(2, 0), "Suzuki");
    EXPECT_EQ(view->CurrentRow(), 3);
}

TEST_F(DataViewTest, TheRecordLimitDropsTypedAndPastedRows)
{
    Open(0);
    for (int i = 0; i < merge::kMaxRecords - 1; ++i)
        doc.Records.push_back(doc.NewDataRecord(true));
    view->SelectCells(merge::kMaxRecords - 1, 0, 0);
    view->PasteText("a\r\nb\r\nc\r\n");
    EXPECT_EQ(doc.Records.size(), size_t(merge::kMaxRecords));
    EXPECT_EQ(Cell(merge::kMaxRecords - 1, 0), "a");
    view->SelectCells(merge::kMaxRecords, 0, 0);
    view->OnDataEntry();
    EXPECT_FALSE(view->EditBox()); // no new row to type into
}

TEST_F(DataViewTest, AnUnchangedStoreKeepsTheUndoHistory)
{
    profile.WriteProfileInt("Config", "Undo", 2);
    Open(1);
    Type(0, 0, QStringLiteral("one"));
    Type(0, 0, QStringLiteral("two"));
    const auto before = view->Snapshots().All();
    Type(0, 0, QStringLiteral("two")); // nothing changes
    view->SelectCells(0, 5, 0);
    view->PasteText("");               // nor here
    view->SelectCells(-1, 0, 0);
    view->PasteText("two\r\n");        // nor here: the column holds it already
    EXPECT_EQ(view->Snapshots().All(), before);
    view->OnEditUndo();
    view->OnEditUndo();
    EXPECT_EQ(Cell(0, 0), "r0"); // both real steps are still there
}

// Commands that leave the table as it was take no undo step, so the real
// steps stay in the short history.
TEST_F(DataOpsTest, CommandsThatChangeNothingTakeNoUndoStep)
{
    profile.WriteProfileInt("Config", "Undo", 2);
    Open({{"a", "1"}, {"b", "2"}});
    for (const char *text : {"x\r\n", "y\r\n"}) { // two real steps
        view->SelectCells(0, 1, 0);
        view->PasteText(text);
    }
    const auto before = view->Snapshots().All();
    ASSERT_EQ(before.size(), 2u);
    struct Case {
        const char *name;
        unsigned command;
        std::function<int(ui::Dialog &)> answer;
    } cases[] = {
        {"numbering cancelled", 33024, [](ui::Dialog &) { return int(IDCANCEL); }},
        {"a sort that keeps the order", 32800, nullptr}, // column A ascending: a, b
        {"an extraction that removes nothing", 32948, nullptr}, // contains "" everywhere
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view->OnCmdMsg(32797, nullptr); // 列選択: numbering has a block
        answer = c.answer;
        messages.shown.clear();
        view->OnCmdMsg(c.command, nullptr);
        EXPECT_EQ(view->Snapshots().All(), before);
    }
    EXPECT_EQ(messages.lastText(), QStringLiteral("すべてのﾃﾞｰﾀが該当しています。"));
    view->OnEditUndo();
    view->OnEditUndo();
    EXPECT_EQ(Cell(0, 1), "1"); // both real steps undone
}

TEST_F(DataViewTest, UndoAndRedoWalkTheSnapshotsInOrder)
{
    Open(1);
    Type(0, 0, QStringLiteral("a"));
    Type(0, 0, QStringLiteral("b"));
    EXPECT_TRUE(view->CanUndo());
    EXPECT_FALSE(view->CanRedo());
    view->OnEditUndo();
    EXPECT_EQ(Cell(0, 0), "a");
    view->OnEditRedo();
    EXPECT_EQ(Cell(0, 0), "b");
    view->OnEditUndo();
    view->OnEditUndo();
    EXPECT_EQ(Cell(0, 0), "r0");
    EXPECT_FALSE(view->CanUndo());
    view->OnEditRedo();
    view->OnEditRedo();
    EXPECT_EQ(Cell(0, 0), "b");

    // A change after an undo goes after the snapshots redo could reach;
    // undo then walks back through all of them as they were taken.
    view->OnEditUndo(); // "a"
    Type(0, 1, QStringLiteral("z"));
    std::vector<std::pair<std::string, std::string>> walk;
    while (view->CanUndo()) {
        view->OnEditUndo();
        walk.emplace_back(Cell(0, 0), Cell(0, 1));
    }
    const std::vector<std::pair<std::string, std::string>> expected = {{"a", ""}, {"b", ""}, {"a", ""}, {"r0", ""}};
    EXPECT_EQ(walk, expected);
}

TEST_F(DataViewTest, NoHistoryWithAnUndoDepthOfZero)
{
    profile.WriteProfileInt("Config", "Undo", 0);
    Open(1);
    Type(0, 0, QStringLiteral("a"));
    EXPECT_FALSE(view->CanUndo());
    view->OnEditUndo();
    EXPECT_EQ(Cell(0, 0), "a");
}

TEST_F(DataViewTest, CopyTextFollowsTheSelection)
{
    Open(3);
    doc.Records[1]->SetCell(1, "b1");
    DataSelection sel;
    struct Case {
        std::vector<int> rows, cols;
        bool unionFlag;
        int row, col;
        std::string text;
    } cases[] = {
        {{}, {}, false, 1, 1, "b1\r\n"},
        {{}, {}, false, 1, 2, "\r\n"},                           // an empty cell
        {{}, {}, false, 3, 0, ""},                               // no record: nothing
        {{1, 0}, {1, 0}, false, 0, 0, "b1\tr1\r\n\tr0\r\n"},     // a block, in list order
        {{2}, {0}, false, 0, 0, "r2\r\n"},                       // one column
        {{}, {1}, false, 0, 0, "\r\nb1\r\n\r\n"},                // a column
        {{1, 2}, {}, false, 0, 0, "r1\tb1" + std::string(62, '\t') + "\r\nr2" + std::string(63, '\t')},
    };
    for (const Case &c : cases) {
        sel.rows = c.rows;
        sel.columns = c.cols;
        sel.unionFlag = c.unionFlag;
        sel.row = c.row;
        sel.column = c.col;
        EXPECT_EQ(dataedit::CopyText(doc, sel), c.text) << c.row << "," << c.col;
    }
}

TEST_F(DataViewTest, PasteFillsOnlyTheSelectedCells)
{
    Open(4);
    // Rows 0 and 2, columns 1 and 3: the block's rows and columns between
    // them stay as they were.
    DataSelection &sel = const_cast<DataSelection &>(view->Selection());
    sel.rows = {2, 0};
    sel.columns = {3, 1};
    view->PasteText("a\tb\r\n");
    EXPECT_EQ(Cell(0, 1), "a");
    EXPECT_EQ(Cell(0, 3), "b");
    EXPECT_EQ(Cell(2, 1), "a");
    EXPECT_EQ(Cell(2, 3), "b");
    EXPECT_EQ(Cell(1, 1), "");
    EXPECT_EQ(Cell(0, 2), "");
    EXPECT_EQ(Cell(1, 0), "r1");

    // Two fields into a block of three columns repeat: a, b, a.
    sel.rows = {0, 1};
    sel.columns = {4, 5, 6};
    view->PasteText("a\tb\r\n");
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(Cell(r, 4) + Cell(r, 5) + Cell(r, 6), "aba");

    // A copied row pasted onto another row: its empty last cells stay empty
    // rather than taking its first fields again.
    DataSelection row3;
    row3.rows = {3};
    sel.rows = {1};
    sel.columns.clear();
    view->PasteText(dataedit::CopyText(doc, row3));
    EXPECT_EQ(doc.Records[1]->Cells(), doc.Records[3]->Cells());
}

TEST_F(DataViewTest, PasteWithoutSelectionMakesRecordsFromTheCurrentCell)
{
    Open(1);
    view->SelectCells(1, 2, 0); // the new row
    view->PasteText("x\ty\r\nz\r\nw\r\n");
    ASSERT_EQ(doc.Records.size(), 4u); // the trailing CR LF makes no row
    EXPECT_EQ(Cell(1, 2) + Cell(1, 3), "xy");
    EXPECT_EQ(Cell(3, 2), "w");
    EXPECT_TRUE(doc.IsModified());

    // Cutting whole rows and pasting them back at the new row re-creates them.
    view->SelectCells(1, -1, 0);
    view->SelectCells(2, -1, 1);
    view->OnEditCut();
    ASSERT_EQ(doc.Records.size(), 2u);
    view->SelectCells(2, 0, 0);
    view->OnEditPaste();
    ASSERT_EQ(doc.Records.size(), 4u);
    EXPECT_EQ(Cell(2, 2) + Cell(2, 3) + Cell(3, 2), "xyz"); // in their columns again
}

TEST_F(DataViewTest, DeletingRowsWhileExtractingRemovesThemFromTheWholeTable)
{
    Open(0);
    for (int i = 0; i < 4; ++i) {
        auto r = doc.NewDataRecord(true);
        r->SetCell(0, std::to_string(i));
        doc.AllRecords.push_back(r);
        if (i % 2 == 0)
            doc.Records.push_back(r);
    }
    doc.Extracting = 1;
    view->SelectCells(1, -1, 0); // the shown record "2"
    view->OnEditDelete();
    ASSERT_EQ(doc.AllRecords.size(), 3u);
    EXPECT_EQ(doc.AllRecords[2]->Cell(0), "3");
    EXPECT_EQ(doc.Records.size(), 1u);
}

TEST_F(DataViewTest, PrintChecksAndBorderDragsMarkTheDocumentModified)
{
    Open(3);
    struct Case {
        unsigned id;
        std::vector<int> checks;
        uint16_t choice;
    } cases[] = {
        {32810, {1, 1, 1}, 1}, {33011, {0, 0, 0}, 0}, {32977, {1, 0, 1}, 1},
        {33033, {0, 0, 0}, 1}, {32811, {0, 0, 0}, 0},
    };
    view->SelectCells(0, -1, 0);
    view->SelectCells(2, -1, 2);
    for (const Case &c : cases) {
        doc.SetModifiedFlag(false);
        const bool enabled = view->PrintCheckEnabled(c.id);
        view->OnPrintCheck(c.id);
        std::vector<int> checks;
        for (const auto &r : doc.Records)
            checks.push_back(r->check);
        if (!enabled)
            continue; // 32811 after everything was unchecked
        EXPECT_EQ(checks, c.checks) << c.id;
        EXPECT_EQ(doc.MergeRecordChoice, c.choice) << c.id;
        EXPECT_TRUE(doc.IsModified()) << c.id;
    }
    EXPECT_FALSE(view->PrintCheckEnabled(32811));
    EXPECT_EQ(view->UndoCount(), 0u); // not part of the data undo

    // The print check box of a row (its right end, lower edge).
    doc.SetModifiedFlag(false);
    view->OnLButtonDown({48 - 8, 20 + 12}, {});
    EXPECT_EQ(doc.Records[0]->check, 1);
    EXPECT_TRUE(doc.IsModified());

    // A column border dragged 30 pixels wider.
    doc.SetModifiedFlag(false);
    view->OnLButtonDown({48 + 67 - 2, 10}, {});
    ASSERT_EQ(view->MouseMode(), 3);
    view->OnMouseMove({48 + 67 + 27, 10}, {});
    view->OnLButtonUp({48 + 67 + 27, 10});
    EXPECT_EQ(view->ColumnWidth(0), 72u);
    EXPECT_EQ(doc.ColumnWidths[0], 72u);
    EXPECT_TRUE(doc.IsModified());
    // Not narrower than 32 pixels.
    view->OnLButtonDown({48 + 96 - 2, 10}, {});
    view->OnMouseMove({0, 10}, {});
    view->OnLButtonUp({0, 10});
    EXPECT_EQ(view->ColumnWidth(0), 24u); // 32 pixels
}

TEST_F(DataViewTest, CommandsAreEnabledByTheirRules)
{
    Open(2);
    auto enabled = [&](unsigned id) {
        ui::CmdUI state(id);
        return view->OnCmdMsg(id, &state) && state.m_enabled;
    };
    EXPECT_TRUE(enabled(32791));  // data entry on a record
    EXPECT_FALSE(enabled(57643)); // nothing to undo
    EXPECT_FALSE(enabled(33032)); // no rows selected
    EXPECT_TRUE(enabled(32810));
    EXPECT_FALSE(enabled(32811));
    view->OnCmdMsg(32795, nullptr); // select all: the records, not the new row
    EXPECT_EQ(view->Selection().rows, (std::vector<int>{0, 1}));
    EXPECT_TRUE(enabled(32977));
    view->OnDataEntry();
    EXPECT_TRUE(view->IsEditing());
    EXPECT_FALSE(enabled(32791)); // not while editing
    EXPECT_FALSE(enabled(57644));
    view->EndCellEdit(false);

    ui::CmdUI zoom(32927);
    view->OnCmdMsg(32927, &zoom); // 100 %
    EXPECT_EQ(zoom.m_check, 1);
    view->SetZoom(400);
    EXPECT_FALSE(view->ZoomIn());
    EXPECT_EQ(messages.lastText(), QStringLiteral("これ以上の拡大表示はできません！"));
    EXPECT_EQ(view->Zoom(), 400);
}

// The right button on the grid: the menu as it shows, and one of its items
// chosen with the mouse.
TEST_F(DataOpsTest, TheContextMenuHoldsTheEditTitleSortAndPrintCheckItems)
{
    Open({{"b"}, {"a"}});
    ShowActive(view);
    QStringList items, checks;
    std::vector<std::string> opened;
    answer = [&](ui::Dialog &dlg) {
        opened.push_back(dlg.objectName().toStdString());
        return int(IDCANCEL);
    };
    auto rightClick = [&](const QString &choose) {
        QTimer::singleShot(0, [&, choose] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            items.clear();
            for (QAction *a : menu->actions()) {
                items << (a->isSeparator() ? QStringLiteral("—") : a->text());
                if (a->menu()) {
                    checks.clear();
                    for (QAction *c : a->menu()->actions())
                        checks << c->text();
                }
            }
            for (QAction *a : menu->actions())
                if (a->text() == choose)
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            if (menu->isVisible())
                menu->close();
        });
        const QPoint at(200, 50);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
        QApplication::sendEvent(view, &event);
    };
    rightClick(QStringLiteral("ｿｰﾄ(&S)"));
    EXPECT_EQ(items, (QStringList{"削除(&D)", "切り取り(&T)", "ｺﾋﾟｰ(&C)", "貼り付け(&P)", "—", "列タイトル入力(&0)...",
                                  "ｿｰﾄ(&S)", "—", "印刷ﾁｪｯｸ(&K)"}));
    EXPECT_EQ(checks, (QStringList{"全て選択(&S)", "選択部分をﾁｪｯｸ(&P)", "選択解除(&C)", "選択の反転(&R)"}));
    rightClick(QStringLiteral("列タイトル入力(&0)..."));
    // The sort dialog (488), then the column title dialog.
    EXPECT_EQ(opened, (std::vector<std::string>{"id488", "id445"}));
}

TEST_F(DataViewTest, PageLinesArePaginatedOncePerChange)
{
    Open(200);
    const int before = view->PaginationCount();
    for (int i = 0; i < 3; ++i) {
        view->InvalidateRect(nullptr);
        view->UpdateWindow();
    }
    EXPECT_EQ(view->PaginationCount(), before);
    ASSERT_GE(view->PageRows().size(), 2u);
    EXPECT_EQ(view->PageRows()[0].first, 0);
    Type(0, 0, QStringLiteral("www ").repeated(60)); // a taller row changes the pages
    view->UpdateWindow();
    EXPECT_EQ(view->PaginationCount(), before + 1);
}

TEST_F(DataViewTest, ClipboardCarriesTabSeparatedText)
{
    Open(2);
    doc.Records[1]->SetCell(1, Sjis("山田"));
    view->SelectCells(0, 0, 0);
    view->SelectCells(1, 1, 1);
    view->OnEditCopy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("r0\t\r\nr1\t山田\r\n"));
    QApplication::clipboard()->setText(QStringLiteral("甲\t乙\n丙\t丁\n"));
    view->SelectCells(2, 3, 0);
    view->OnEditPaste();
    ASSERT_EQ(doc.Records.size(), 4u);
    EXPECT_EQ(Cell(3, 4), Sjis("丁"));
}

TEST(DataFrame, TitleTellsTheDataKindAndTheExtraction)
{
    CVeskDoc doc;
    doc.m_bAutoDelete = false;
    doc.SetTitle(QStringLiteral("住所録"));
    EXPECT_EQ(CDataFrame::TitleFor(doc), QStringLiteral("汎用ﾃﾞｰﾀ  - 住所録"));
    doc.AddressData = 1;
    doc.Extracting = 1;
    EXPECT_EQ(CDataFrame::TitleFor(doc), QStringLiteral("宛名ﾃﾞｰﾀ  - 住所録 (抽出中)"));
    EXPECT_EQ(AddressItemTable()[15].control, 1677u);
    EXPECT_EQ(AddressItemTable()[1].name, Sjis("ﾌﾘｶﾞﾅ"));
}

} // namespace

namespace {

TEST(SnapshotHistory, UnchangedRecordsAreSharedAndRestoredAsTheDocumentsOwn)
{
    CVeskDoc doc;
    doc.m_bAutoDelete = false;
    doc.ColumnTypes[2] = 5;
    doc.ColumnTitles[0] = "name";
    for (int i = 0; i < 3; ++i) {
        auto r = doc.NewDataRecord(true);
        r->SetCell(0, std::to_string(i));
        r->check = i & 1;
        doc.AllRecords.push_back(r);
        if (i != 1)
            doc.Records.push_back(r);
    }
    doc.Extracting = 1;
    SnapshotHistory history;
    const auto &snaps = history.All();
    history.Push(doc);
    doc.AllRecords[2]->SetCell(1, "x");  // an edit of the cells
    doc.AllRecords[0]->rowHeight = 30;   // and of the row height the grid sets
    history.Push(doc);
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(snaps[1]->records[1], snaps[0]->records[1]); // unchanged: one copy for both
    EXPECT_NE(snaps[1]->records[2], snaps[0]->records[2]);
    EXPECT_NE(snaps[1]->records[0], snaps[0]->records[0]);
    // Records the table moved are found where they went.
    std::reverse(doc.AllRecords.begin(), doc.AllRecords.end());
    history.Push(doc);
    EXPECT_EQ(snaps[2]->records[2], snaps[1]->records[0]);
    EXPECT_EQ(snaps[2]->records[1], snaps[1]->records[1]);

    // The first snapshot back: the extraction with its shown records, as
    // records of the document's own.
    doc.ColumnTitles[0] = "other";
    doc.ColumnTypes[2] = 0;
    doc.Extracting = 0;
    doc.Records.clear();
    doc.AllRecords.clear();
    history.Restore(0, doc);
    EXPECT_EQ(doc.Extracting, 1);
    EXPECT_EQ(doc.ColumnTitles[0], "name");
    EXPECT_EQ(doc.ColumnTypes[2], 5u);
    ASSERT_EQ(doc.AllRecords.size(), 3u);
    ASSERT_EQ(doc.Records.size(), 2u);
    EXPECT_EQ(doc.Records[1], doc.AllRecords[2]);
    EXPECT_EQ(doc.AllRecords[2]->Cell(1), "");
    EXPECT_EQ(doc.AllRecords[0]->rowHeight, 15);
    EXPECT_EQ(doc.AllRecords[1]->check, 1);
    doc.AllRecords[1]->SetCell(0, "edited");
    EXPECT_EQ(snaps[0]->records[1]->Cell(0), "1");
    // The next snapshot shares what stayed as it was restored.
    history.Push(doc);
    EXPECT_EQ(snaps.back()->records[0], snaps[0]->records[0]);
    EXPECT_NE(snaps.back()->records[1], snaps[0]->records[1]);
    EXPECT_EQ(snaps.back()->shown, (std::vector<bool>{true, false, true}));
}

} // namespace

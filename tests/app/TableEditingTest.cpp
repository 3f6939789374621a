// Tables as a user makes and edits them in the running program: the grid
// that follows the pointer while a new table is placed, an untouched OK on
// the table's sheet between filling a cell and unmerging cells (and the file
// saved and opened again), and the commands and menus of rule editing.
#include "../support/SampleLayout.h"
#include "TestApp.h"
#include "foundation/widgets/PaletteDialog.h"
#include "parts/LbPage.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MenuResource.h"
#include "platform/ui/PropertySheet.h"
#include "props_parts/HyouCellDialog.h"
#include "textparts/table/LbHyouParts.h"
#include "support/ShownWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

constexpr unsigned kInsertTable = 32994, kTableProperties = 32870, kRulesBegin = 33000, kRulesEnd = 33001,
                   kMergeCells = 32998, kUnmergeCells = 32999;

std::vector<unsigned> MenuIds(const ui::MenuItem &m)
{
    std::vector<unsigned> out;
    for (const ui::MenuItem &c : m.children) {
        if (c.kind == ui::MenuItem::Item)
            out.push_back(c.id);
        for (unsigned id : MenuIds(c))
            out.push_back(id);
    }
    return out;
}

struct TableEditing : DesignWindowFixture {
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(ShowLayout());
    }
    CLbHyouParts *OnlyTable()
    {
        CLbHyouParts *found = nullptr;
        for (CLbParts *p : Page().GetParts())
            if (auto *t = dynamic_cast<CLbHyouParts *>(p))
                found = t;
        return found;
    }
    QPoint Cell(CLbHyouParts *table, int col, int row)
    {
        const CPointD c = table->GetCellRectByIndex(col, row).CenterPoint();
        return OnSheet(c.x, c.y);
    }
    // 挿入 → 表罫線 answered with the counts, the new table followed by the
    // pointer to the label's centre; act sees the view before the click.
    void InsertTable(const char *rows, const char *cols, const std::function<void()> &beforeClick = {})
    {
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto *sheet = ShownTopLevel<ui::PropertySheet>();
            if (!sheet)
                return;
            ui::FindControl<QLineEdit>(sheet, 1654)->setText(QString::fromLatin1(rows));
            ui::FindControl<QLineEdit>(sheet, 1656)->setText(QString::fromLatin1(cols));
            answered = sheet->PressOK();
        });
        Menu(kInsertTable);
        ASSERT_TRUE(answered);
        Focus();
        const QPoint centre = OnSheet(0, 0);
        QTest::mouseMove(view, centre + QPoint(-7, -5));
        QTest::mouseMove(view, centre);
        Idle();
        if (beforeClick)
            beforeClick();
        QTest::mouseClick(view, Qt::LeftButton, {}, centre);
        Idle();
    }
    // The context menu that a right click at the point shows.
    ui::MenuItem RightClickMenu(QPoint at)
    {
        ui::MenuItem shown;
        view->showContextMenu = [&shown](const ui::MenuItem &m, QPoint) { shown = m; };
        QTest::mousePress(view, Qt::RightButton, {}, at);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
        QApplication::sendEvent(view, &menuEvent);
        QTest::mouseRelease(view, Qt::RightButton, {}, at);
        Idle();
        view->showContextMenu = nullptr;
        return shown;
    }
    bool Enabled(unsigned id)
    {
        QAction *item = MenuItem(Frame(), id);
        return item && item->isEnabled();
    }
};

// While a new table follows the pointer its outline shows its rows and
// columns, not the frame with a mark on top that other parts show.
TEST_F(TableEditing, ANewTableFollowsThePointerAsItsGrid)
{
    int ruleInk = -1, between = -1;
    InsertTable("3", "3", [&] {
        view->UpdateWindow();
        const QImage mirror = view->Mirror().Image();
        // The table is 25.4 mm square, centred on the pointer at (0, 0).
        const int x1 = OnSheet(-127 + 254.0 / 3, 0).x(), xMid = OnSheet(-127 + 254.0 / 6, 0).x();
        const int top = OnSheet(0, -127).y() + 3, bottom = OnSheet(0, 127).y() - 3;
        ruleInk = between = 0;
        for (int y = top; y <= bottom; ++y) {
            ruleInk += qGray(mirror.pixel(x1, y)) < 128 ? 1 : 0;
            between += qGray(mirror.pixel(xMid, y)) < 128 ? 1 : 0;
        }
        EXPECT_GT(bottom - top, 30);
    });
    EXPECT_GT(ruleInk, 8) << "the first inner column rule is drawn down the outline";
    EXPECT_LT(between, 4) << "nothing runs down the middle of a column";
    CLbHyouParts *table = OnlyTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Rows(), 3);
    EXPECT_EQ(table->Cols(), 3);
}

// A cell filled through the cell dialog makes the table's cells differ; an
// OK on the table's sheet with nothing touched keeps them as they are, and
// cells merged and unmerged afterwards are plain cells again: on the screen,
// in the table and in the file saved and opened again.
TEST_F(TableEditing, AnUntouchedSheetLeavesCellsThatAreUnmergedLaterPlain)
{
    InsertTable("2", "2");
    CLbHyouParts *table = OnlyTable();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(Page().IsSelected(table));

    // Rule editing, a click on the top-left cell and its properties: the
    // cells filled with the blue of the palette.
    Menu(kRulesBegin);
    QTest::mouseClick(view, Qt::LeftButton, {}, Cell(table, 0, 0));
    Idle();
    bool filled = false;
    QTimer::singleShot(0, [&] {
        auto *dlg = ShownTopLevel<CHyouCellDialog>();
        if (!dlg)
            return;
        auto *box = ui::FindControl<QCheckBox>(dlg, 1877);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QTimer::singleShot(0, [&] {
            if (CPaletteDialog *popup = ShownTopLevel<CPaletteDialog>()) {
                QTest::mouseClick(popup, Qt::LeftButton, {}, popup->GridRect().topLeft() + QPoint(3 * 16 + 8, 10 * 16 + 8));
                filled = true;
            }
        });
        QTest::mouseClick(ui::FindControl<QWidget>(dlg, 1017), Qt::LeftButton);
        ui::FindControl<QAbstractButton>(dlg, 1)->click();
    });
    Menu(kTableProperties);
    ASSERT_TRUE(filled);
    Focus(); // back in the main window after the dialog
    const COLORREF blue = table->Cell(0, 0).Fill().crFace;
    ASSERT_EQ(table->Cell(0, 0).Fill().nFillMode, 1);
    ASSERT_EQ(table->Cell(1, 1).Fill().nFillMode, 0);

    // Out of rule editing, the table selected again and its sheet closed
    // with OK as it opened.
    const QPoint away = OnSheet(0, 600);
    QTest::mouseClick(view, Qt::LeftButton, {}, away);
    Idle();
    QTest::mouseClick(view, Qt::LeftButton, {}, Cell(table, 1, 1));
    Idle();
    ASSERT_TRUE(Page().IsSelected(table));
    bool sheetShown = false;
    QTimer::singleShot(0, [&] {
        if (auto *sheet = ShownTopLevel<ui::PropertySheet>())
            sheetShown = sheet->PressOK();
    });
    Key(Qt::Key_Return, Qt::AltModifier);
    ASSERT_TRUE(sheetShown);
    Focus();

    // The bottom row merged and unmerged again.
    Menu(kRulesBegin);
    QTest::mousePress(view, Qt::LeftButton, {}, Cell(table, 0, 1));
    QTest::mouseMove(view, Cell(table, 0, 1) + QPoint(4, 0));
    QTest::mouseMove(view, Cell(table, 1, 1));
    QTest::mouseRelease(view, Qt::LeftButton, {}, Cell(table, 1, 1));
    Idle();
    Menu(kMergeCells);
    ASSERT_NE(table->Cell(1, 0).MergeNo(), 0);
    Menu(kUnmergeCells);
    ASSERT_EQ(table->Cell(1, 0).MergeNo(), 0);
    QTest::mouseClick(view, Qt::LeftButton, {}, away);
    Idle();

    auto plainCells = [&](CLbHyouParts *t) {
        for (int col = 0; col < 2; ++col) {
            SCOPED_TRACE(col);
            EXPECT_EQ(t->Cell(1, col).Fill().nFillMode, 0);
            for (int e = 0; e < 4; ++e) {
                const PENPARAM p = t->Cell(1, col).EdgePen(e);
                EXPECT_EQ(p.nLineType, 1) << "edge " << e;
                EXPECT_EQ(p.dWidth, 0.0) << "edge " << e;
                EXPECT_EQ(p.crColor, 0u) << "edge " << e;
            }
        }
        EXPECT_EQ(t->Header().Fill().nFillMode, 0);
        EXPECT_EQ(t->Cell(0, 0).Fill().crFace, blue);
    };
    plainCells(table);
    view->UpdateWindow();
    const QImage shown = view->grab().toImage();
    for (int col = 0; col < 2; ++col)
        EXPECT_EQ(shown.pixel(Cell(table, col, 1)) & 0xFFFFFF, 0xFFFFFFu) << "cell " << col << " of the bottom row";
    EXPECT_NE(shown.pixel(Cell(table, 0, 0)) & 0xFFFFFF, 0xFFFFFFu) << "the filled cell";

    // Saved, closed and opened again as the user does it.
    const QString file = tmp.filePath("table.vpf");
    app->fileDialogHook = [&](bool, const QString &, QString &name) {
        name = file;
        return true;
    };
    Menu(ui::ID_FILE_SAVE_AS);
    ASSERT_FALSE(Doc()->IsModified());
    Frame().ExecuteCommand(ui::ID_FILE_CLOSE);
    Idle();
    Menu(ui::ID_FILE_OPEN);
    CVeskDoc *opened = app->ActiveLayoutDocument();
    ASSERT_NE(opened, nullptr);
    view = dynamic_cast<CVeskView *>(opened->GetViews().front());
    ASSERT_NE(view, nullptr);
    CLbHyouParts *back = OnlyTable();
    ASSERT_NE(back, nullptr);
    plainCells(back);
}

// Rule editing is on from its command, before a cell or rule is picked:
// 罫線編集終了 is offered only then, and a right click on the table shows
// the menu of the cells.
TEST_F(TableEditing, RuleEditingHasItsMenusFromItsStart)
{
    CLbHyouParts *table = sample::Table(2, 2, -150, -150, 300, 300);
    Page().AddPart(table);
    QTest::mouseClick(view, Qt::LeftButton, {}, Cell(table, 1, 1));
    Idle();
    ASSERT_TRUE(Page().IsSelected(table));
    EXPECT_FALSE(Enabled(kRulesEnd)) << "no table is in rule editing";
    const std::vector<unsigned> plain = MenuIds(RightClickMenu(Cell(table, 1, 1)));
    EXPECT_NE(std::find(plain.begin(), plain.end(), kRulesBegin), plain.end());

    Menu(kRulesBegin);
    EXPECT_TRUE(Enabled(kRulesEnd));
    // On a rule: no cell range, the cells' menu all the same.
    const CPointD onRule(table->VRules()[1].w1.x, 75);
    const std::vector<unsigned> cells = MenuIds(RightClickMenu(OnSheet(onRule.x, onRule.y)));
    EXPECT_EQ(cells, (std::vector<unsigned>{kMergeCells, kUnmergeCells, kRulesEnd, kTableProperties}));
    EXPECT_TRUE(Page().IsSelected(table));

    Menu(kRulesEnd);
    EXPECT_FALSE(Page().IsSelected(table));
    EXPECT_FALSE(Enabled(kRulesEnd));
}

} // namespace

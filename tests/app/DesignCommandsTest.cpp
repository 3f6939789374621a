// The design view's commands as a user gives them in the main window: keys
// to the focused widget, menu items, clicks on the object list. The object
// list follows the selection, deselected handles go from the screen, every
// change can be undone and none is lost without the save question.
#include "../support/SampleLayout.h"
#include "TestApp.h"
#include "app/ChildFrame.h"
#include "app/ToolBars.h"
#include "foundation/widgets/FontComboBox.h"
#include "platform/Strings.h"
#include "app/MainFrame.h"
#include "app/PartsDlgBar.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "program/ProgramWiring.h"
#include "textparts/table/LbHyouParts.h"
#include "view/SelectLblDlg.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QListWidget>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct DesignCommands : DesignWindowFixture {
    std::vector<CLbParts *> parts; // on the first label, front-most last

    void SetUp() override
    {
        ProgramFixture::SetUp();
        view = ShowNewLayout(*app);
        ASSERT_NE(view, nullptr);
        sample::MakeTwelveLabels(*Doc(), 0);
        view->OnPaperChanged();
        for (int i = 0; i < 3; ++i) {
            parts.push_back(sample::Figure(CLbFigParts::RECTANGLE, -300 + 150 * i, -100, -200 + 150 * i, 0,
                                           RGB(200, 220, 255)));
            Page().AddPart(parts.back());
        }
        Doc()->SetModifiedFlag(false);
        Focus();
    }
    std::vector<CLbParts *> ListSelection()
    {
        std::vector<CLbParts *> out;
        QListWidget *list = Frame().m_partsList->List();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected())
                out.push_back(Frame().m_partsList->Parts()[size_t(i)]);
        return out;
    }
    std::vector<CLbParts *> ViewSelection()
    {
        std::vector<CLbParts *> out;
        for (CLbParts *p : Page().GetParts())
            if (Page().IsSelected(p))
                out.push_back(p);
        return out;
    }
};

TEST_F(DesignCommands, TheObjectListHighlightsExactlyTheSelectionAfterEachCommand)
{
    const struct {
        const char *what;
        std::function<void()> run;
    } steps[] = {
        {"select all", [&] { Key(Qt::Key_A, Qt::ControlModifier); }},
        {"select none", [&] { Menu(32796); }},
        {"select all again", [&] { Key(Qt::Key_A, Qt::ControlModifier); }},
        {"group", [&] { Key(Qt::Key_G, Qt::ControlModifier); }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        std::vector<CLbParts *> shown = ListSelection(), selected = ViewSelection();
        std::sort(shown.begin(), shown.end());
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(shown, selected);
    }
    EXPECT_EQ(Page().GetParts().size(), 1u);
    EXPECT_EQ(ViewSelection().size(), 1u);
}

TEST_F(DesignCommands, HandlesOfDeselectedPartsLeaveTheScreen)
{
    Key(Qt::Key_A, Qt::ControlModifier);
    view->repaint();
    Menu(32796); // 選択解除
    const QImage shown = view->grab().toImage();
    static_cast<ui::View *>(view)->InvalidateRect(nullptr, true);
    const QImage repainted = view->grab().toImage();
    EXPECT_TRUE(shown == repainted) << "handles left where the parts were selected";
}

TEST_F(DesignCommands, HidingAPartWithItsCheckBoxIsAChangeToSave)
{
    Frame().m_wndPartsDlgBar->show();
    Idle();
    QListWidget *list = Frame().m_partsList->List();
    ASSERT_EQ(list->count(), 3);
    QListWidgetItem *item = list->item(0);
    ASSERT_EQ(item->checkState(), Qt::Checked);
    // The check box of the first entry, where the style draws it.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text();
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    Idle();
    ASSERT_EQ(item->checkState(), Qt::Unchecked);
    EXPECT_FALSE(Frame().m_partsList->Parts()[0]->IsVisible());
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(DesignCommands, CtrlWShowsTheSheetAndTheLayoutWindowAsksBeforeItCloses)
{
    auto *layout = dynamic_cast<CChildFrame *>(view->GetParentFrame());
    ASSERT_NE(layout, nullptr);
    Key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(view->SheetView, 1);
    Key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(view->SheetView, 0);
    ASSERT_EQ(Frame().ChildFrames().size(), 1u);

    // With the data window open too, the changed layout still asks.
    ASSERT_TRUE(Frame().ExecuteCommand(32946));
    Idle();
    ASSERT_EQ(Frame().ChildFrames().size(), 2u);
    Doc()->SetModifiedFlag(true);
    messages.answers = {IDCANCEL};
    layout->close();
    Idle();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(Frame().ChildFrames().size(), 2u);
    messages.answers = {IDNO};
    layout->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Idle();
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(Frame().ChildFrames().empty()) << "the data window goes with its layout";
}

TEST_F(DesignCommands, SheetViewDeletionAndLabelDragsAreOneUndoStepEach)
{
    Key(Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(view->SheetView, 1);
    ASSERT_EQ(view->CurLabel, 0);
    CLbPage *first = Doc()->GetLabelPage(0), *second = Doc()->GetLabelPage(1);
    second->AddPart(sample::Figure(CLbFigParts::ELLIPSE, 0, 0, 100, 100, RGB(250, 200, 200)));

    messages.answers = {IDYES};
    Key(Qt::Key_Delete);
    EXPECT_TRUE(first->GetParts().empty());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(first->GetParts().size(), 3u);

    // Label 1 dragged onto label 2 (the centres of the first row).
    messages.answers = {IDYES};
    const QPoint from = OnSheet(-432, -1058), to = OnSheet(432, -1058);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    Idle();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(first->GetParts().empty());
    EXPECT_EQ(second->GetParts().size(), 3u);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(first->GetParts().size(), 3u);
    EXPECT_EQ(second->GetParts().size(), 1u);
}

TEST_F(DesignCommands, ANewEditEndsWhatCouldBeRedone)
{
    CLbParts *part = parts.front();
    Page().Select(part, 0);
    const CPointD start = part->PointArray()[0];
    Key(Qt::Key_Right); // one step to the right
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Page().GetParts().back()->PointArray()[0].x, start.x);
    CLbParts *now = Page().GetParts().back();
    Page().Select(now, 0);
    Key(Qt::Key_Down); // a new edit
    const CPointD moved = now->PointArray()[0];
    EXPECT_FALSE(Frame().QueryCommand(57644).m_enabled);
    Key(Qt::Key_Y, Qt::ControlModifier);
    CLbParts *after = Page().GetParts().back();
    EXPECT_EQ(after->PointArray()[0].x, moved.x);
    EXPECT_EQ(after->PointArray()[0].y, moved.y);
}

TEST_F(DesignCommands, TheStatusBarKeepsThePageShown)
{
    for (int i = 0; i < 30; ++i) {
        auto r = Doc()->NewDataRecord(true);
        r->SetCell(0, std::to_string(i));
        Doc()->Records.push_back(r);
    }
    Doc()->ContinuousMerge = 1;
    Key(Qt::Key_F7, Qt::ControlModifier); // 次ﾍﾟｰｼﾞ
    ASSERT_EQ(view->ScreenCounters.PageIndex, 1);
    Idle();
    EXPECT_EQ(Frame().GetPaneText(2), QStringLiteral("page:2"));
}

// Runs a menu command that opens a file dialog, looks at the dialog and
// cancels it.
void LookAtFileDialog(const std::function<void()> &open, const std::function<void(QFileDialog &)> &look)
{
    bool seen = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer.stop();
        seen = true;
        look(*dialog);
        dialog->reject();
    });
    timer.start();
    open();
    EXPECT_TRUE(seen) << "no file dialog";
}

TEST_F(DesignCommands, FileDialogsStartInAFolderThatIsThereAndNameTheirFilesPlainly)
{
    Page().Select(parts.front(), 0);
    LookAtFileDialog([&] { Menu(33027); }, // 部品保存
                     [&](QFileDialog &dialog) {
                         EXPECT_EQ(dialog.directory().absolutePath(), QDir(app->m_folders.parts).absolutePath());
                         auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                         ASSERT_NE(name, nullptr);
                         EXPECT_EQ(name->text(), QString());
                     });
    LookAtFileDialog([&] { Menu(57604); }, // 名前を付けて保存
                     [](QFileDialog &dialog) {
                         EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("Vesk１５形式 (*.VPF)")});
                     });
}

TEST_F(DesignCommands, TheFontBarsLatinBoxShowsItsWholeFirstEntry)
{
    CFontComboBox *box = Frame().m_wndFontBar.m_faceLatin;
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(0);
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.rect = box->rect();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    const QFontMetrics metrics = box->fontMetrics();
    EXPECT_GE(field.width() - metrics.averageCharWidth() / 2, metrics.horizontalAdvance(strings::text(42149)));
}

// A typed size with decimals shows whole, the first digit too.
TEST_F(DesignCommands, TheFontBarsSizeBoxShowsAWholeSize)
{
    QComboBox *box = Frame().m_wndFontBar.m_size;
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->lineEdit(), nullptr);
    const QFontMetrics metrics = box->lineEdit()->fontMetrics();
    for (const QString &size : {QStringLiteral("10.55"), QStringLiteral("999.9")}) {
        SCOPED_TRACE(size.toStdString());
        box->setEditText(size);
        box->lineEdit()->setCursorPosition(size.size());
        // The line edit keeps a margin of its own inside its frame.
        EXPECT_GE(box->lineEdit()->contentsRect().width() - 4, metrics.horizontalAdvance(size));
    }
}

TEST_F(DesignCommands, TheLabelSwitchDialogOpensFromTheViewMenuOnASheetOfLabels)
{
    Menu(32957); // 表示 > ﾗﾍﾞﾙ切り換え
    ASSERT_NE(Frame().LabelChangeDlg(), nullptr);
    EXPECT_TRUE(Frame().LabelChangeDlg()->isVisible());
    // The whole sheet shows every label already; one label has none to
    // switch to. There the open dialog steps aside, and it comes back with
    // the labels.
    QWidget *dlg = Frame().LabelChangeDlg();
    Menu(32939);
    EXPECT_FALSE(Frame().QueryCommand(32957).m_enabled);
    EXPECT_FALSE(dlg->isVisible());
    // Back with the labels, it leaves the keys with the layout.
    Focus();
    ASSERT_EQ(QApplication::focusWidget(), view);
    Menu(32939);
    Idle();
    EXPECT_TRUE(Frame().QueryCommand(32957).m_enabled);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_NE(QApplication::activeWindow(), dlg);
    EXPECT_EQ(QApplication::focusWidget(), view);
    Doc()->Sheet.layoutKind = 0; // a paper that is one label
    EXPECT_FALSE(Frame().QueryCommand(32957).m_enabled);
    Idle();
    EXPECT_FALSE(dlg->isVisible());
    ASSERT_EQ(Frame().LabelChangeDlg(), dlg);
}

// With the data window the active one, the dialog still shows the layout's
// sheet, and a click on a label still switches the layout to it.
TEST_F(DesignCommands, TheLabelSwitchDialogKeepsTheSheetWhileTheDataWindowIsActive)
{
    Menu(32957); // 表示 > ﾗﾍﾞﾙ切り換え
    CLabelChangeDlg *dlg = Frame().LabelChangeDlg();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(Frame().ExecuteCommand(32946)); // the data window
    Idle();
    ASSERT_EQ(Frame().ActiveDesignView(), nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->m_pDocument, Doc());
    EXPECT_EQ(dlg->m_pView, view);
    const QRect label3 = sheetpicture::LabelRect(*Doc(), dlg->SheetRect(), 3);
    ASSERT_FALSE(label3.isEmpty());
    QTest::mouseClick(dlg->m_picture, Qt::LeftButton, {}, label3.center());
    Idle();
    EXPECT_EQ(view->CurLabel, 3);
}

} // namespace

TEST_F(DesignCommands, AMissingShapeLibraryIsToldOnce)
{
    // The test's program folder holds no shape library.
    ASSERT_FALSE(QFile::exists(QDir(app->m_strExecFolder).filePath("Vesk15.pts")));
    messages.shown.clear();
    const size_t before = Page().GetParts().size();
    Menu(CVeskView::kFigureShapeCommand);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.lastText(), QStringLiteral("図形部品ファイルを読み込めません！"));
    EXPECT_EQ(Page().GetParts().size(), before);
}

// Editing a table's rules, a drag from one cell to another two rows below
// selects the range and shows it inverted; セルの結合 merges it, reached from
// the menu bar and from the context menu of a cell in the range.
TEST_F(DesignCommands, ADragOverTableCellsSelectsARangeToMerge)
{
    CLbHyouParts *table = sample::Table(3, 3, -150, -150, 300, 300);
    Page().AddPart(table);
    auto cell = [&](int col, int row) {
        const CPointD c = table->GetCellRectByIndex(col, row).CenterPoint();
        return OnSheet(c.x, c.y);
    };
    auto inverted = [&](int col, int row) {
        view->UpdateWindow();
        const QPoint p = cell(col, row) + QPoint(3, 3);
        return qGray(view->Mirror().Image().pixel(p)) < 128;
    };
    QTest::mouseClick(view, Qt::LeftButton, {}, cell(1, 1));
    Idle();
    ASSERT_TRUE(Page().IsSelected(table));
    Menu(33000); // 表罫線の編集を開始する
    ASSERT_TRUE(table->IsInInnerEdit(&view->Host));

    QTest::mousePress(view, Qt::LeftButton, {}, cell(0, 0));
    QTest::mouseMove(view, cell(0, 0) + QPoint(4, 4));
    QTest::mouseMove(view, cell(0, 1));
    QTest::mouseMove(view, cell(0, 2));
    EXPECT_TRUE(inverted(0, 0));
    EXPECT_TRUE(inverted(0, 1));
    EXPECT_TRUE(inverted(0, 2));
    EXPECT_FALSE(inverted(1, 1));
    QTest::mouseRelease(view, Qt::LeftButton, {}, cell(0, 2));
    Idle();
    EXPECT_TRUE(inverted(0, 1));
    EXPECT_FALSE(inverted(1, 2));
    EXPECT_FALSE(Doc()->IsModified()) << "a selection changes nothing";

    Menu(32998); // セルの結合
    for (int row = 0; row < 3; ++row) {
        EXPECT_NE(table->Cell(row, 0).MergeNo(), 0) << row;
        EXPECT_EQ(table->Cell(row, 0).MergeNo(), table->Cell(0, 0).MergeNo()) << row;
        EXPECT_EQ(table->Cell(row, 1).MergeNo(), 0) << row;
    }
    EXPECT_TRUE(Doc()->IsModified());
    Menu(32999); // セルの結合解除
    EXPECT_EQ(table->Cell(1, 0).MergeNo(), 0);

    // Dragged back up from the bottom right: the range of two columns, and
    // the right click on one of its cells keeps it for the context menu.
    QTest::mousePress(view, Qt::LeftButton, {}, cell(1, 2));
    QTest::mouseMove(view, cell(0, 1));
    QTest::mouseRelease(view, Qt::LeftButton, {}, cell(0, 1));
    Idle();
    QTest::mousePress(view, Qt::RightButton, {}, cell(1, 1));
    bool chosen = false;
    QTimer::singleShot(0, [&chosen] {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!popup)
            return;
        for (QAction *a : popup->actions())
            if (a->data().toUInt() == 32998 && a->isEnabled()) {
                QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(a).center());
                chosen = true;
            }
        if (!chosen)
            popup->close();
    });
    QTimer::singleShot(3000, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, cell(1, 1), view->mapToGlobal(cell(1, 1)));
    QApplication::sendEvent(view, &menuEvent);
    QTest::mouseRelease(view, Qt::RightButton, {}, cell(1, 1));
    Idle();
    ASSERT_TRUE(chosen) << "セルの結合 offered for the range";
    const int merged = table->Cell(1, 0).MergeNo();
    EXPECT_NE(merged, 0);
    for (int row = 1; row < 3; ++row)
        for (int col = 0; col < 2; ++col)
            EXPECT_EQ(table->Cell(row, col).MergeNo(), merged) << row << " " << col;
    EXPECT_EQ(table->Cell(0, 0).MergeNo(), 0);
}

// Columns inserted and deleted in the data window, and taken back: the merge
// frame of the label goes with its column, through undo and redo, and shows
// the same town all along. The layout's own steps, which knew the frame on
// its old column, go with the change; an edit of the layout leaves the data
// window's steps alone; and the switch between address and generic data is
// a change of the document, taken back by one undo, that a cancelled item
// dialog does not make. A frame the layout's undo rebuilt is still found by
// the data window's undo, a column type taken back leaves the saved file as
// it was, and a sweep takes every column command through the layout's
// changes and both windows' histories.
#include "Scenario.h"

#include "../support/PdfTools.h"
#include "../support/SampleLayout.h"
#include "../support/Sjis.h"

#include "app/MainFrame.h"
#include "app/ToolBars.h"
#include "codeparts/LbFrameParts.h"
#include "data/AtenaItemDlg.h"
#include "data/DataView.h"
#include "document/PartsArchive.h"
#include "app/VeskPrintApp.h"
#include "parts/LbGroupParts.h"
#include "platform/print/Printers.h"
#include "print/PrintDlg.h"
#include "props_parts/FramePage.h"
#include "sheets/dialogs/AskPaperChangeDlg.h"
#include "sheets/dialogs/FormFind.h"
#include "sheets/dialogs/SelectForm.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <iostream>
#include <map>
#include <set>
#include <tuple>

// Printed texts in a failure's message as they read.
static void PrintTo(const QStringList &lines, std::ostream *os)
{
    *os << '"' << lines.join(QStringLiteral(" / ")).toStdString() << '"';
}

namespace {

constexpr unsigned kDataWindow = 32946, kInsertColumn = 32788, kDeleteColumn = 32792, kSwitchKind = 32951,
                   kRectangle = 32884, kCopyAll = 32772, kGroup = 32833, kUngroup = 32846;

struct ColumnUndo : Scenario {
    CDataView *data = nullptr;
    CLbFrameParts *frame = nullptr;

    void SetUp() override
    {
        // No scheduler answers: the print goes to a PDF file.
        printing::UseServer(tmp.filePath("no-scheduler"));
        ASSERT_TRUE(Start());
        Fill();
    }
    // The records Sato,Tokyo,A1 / Ito,Osaka,A2 / Kato,Nagoya,A3, a merge
    // frame on column B and the data window open.
    void Fill()
    {
        const char *rows[][3] = {{"Sato", "Tokyo", "A1"}, {"Ito", "Osaka", "A2"}, {"Kato", "Nagoya", "A3"}};
        for (const auto &row : rows) {
            auto r = Doc()->NewDataRecord(true);
            for (int c = 0; c < 3; ++c)
                r->SetCell(c, row[c]);
            Doc()->Records.push_back(r);
        }
        frame = new CLbFrameParts;
        frame->AddPoint({-300, -100});
        frame->MoveHandle(nullptr, 4, 300, 100);
        frame->m_nColumn = 1;
        Page().AddPart(frame);
        ASSERT_TRUE(Command(kDataWindow));
        FindDataWindow();
        ASSERT_EQ(Shown(), "Tokyo");
    }
    void FindDataWindow()
    {
        data = nullptr;
        for (ui::View *v : Doc()->GetViews())
            if (auto *d = dynamic_cast<CDataView *>(v))
                data = d;
        ASSERT_NE(data, nullptr);
    }
    // What the frame shows on the label: the cell of its column that the
    // layout window hands it for the label's record, as every drawing asks.
    std::string Shown()
    {
        View()->grab();
        const int32_t request[3] = {0, frame->m_nColumn, 0};
        int type = 0, mode = 0;
        const std::string *value = View()->Host.GetFieldValue(request, type, mode);
        return value ? *value : std::string();
    }
    void ToData()
    {
        // The main window active again after a dialog.
        QApplication::setActiveWindow(&Frame());
        Frame().MdiClient()->setActiveSubWindow(data->GetParentFrame());
        data->setFocus();
        QApplication::processEvents();
    }
    void ToLayout()
    {
        QApplication::setActiveWindow(&Frame()); // back from a dialog
        Frame().MdiClient()->setActiveSubWindow(View()->GetParentFrame());
        View()->setFocus();
        QApplication::processEvents();
    }
    // A click on the title of column c: the column alone is selected.
    void SelectColumn(int c)
    {
        const IntRect title = data->GetCellRect(-1, c);
        QTest::mouseClick(data, Qt::LeftButton, {}, QPoint((title.left + title.right) / 2, title.top + 4));
        QApplication::processEvents();
    }
    // The column type dialog from the edit bar, CODE128 clicked, OK: the
    // selected column holds barcodes.
    void MakeColumnCode128()
    {
        constexpr unsigned kColumnType = 33044, kCode128 = 1586;
        Then([](QWidget *w) {
            auto *code = ui::FindControl<QAbstractButton>(w, kCode128);
            ASSERT_NE(code, nullptr);
            QTest::mouseClick(code, Qt::LeftButton, {}, QPoint(8, code->height() / 2));
            Press(w, IDOK);
        });
        Button(Frame().m_wndEditBar, kColumnType);
    }
    void Keys(int key, Qt::KeyboardModifiers mods = {})
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), mods);
        QApplication::processEvents();
    }
    std::string CellA() { return std::string(Doc()->Records.at(0)->Cell(0)); }
    // A program of its own, with the records, the frame on B and the data
    // window: nothing of the last document stays behind in its windows.
    void Restart()
    {
        Scenario::TearDown();
        ASSERT_TRUE(Start());
        Fill();
    }
    // A frame 30 mm wide on column c, its top at top: it fits a label of
    // either sheet the tests use.
    CLbFrameParts *AddFrame(int column, double top)
    {
        auto *f = new CLbFrameParts;
        f->AddPoint({-150, top});
        f->MoveHandle(nullptr, 4, 150, top + 80);
        f->m_nColumn = column;
        Page().AddPart(f);
        return f;
    }
    // The frames of the labels, the label's first before its second.
    std::vector<CLbFrameParts *> FramesOnLabel()
    {
        std::vector<CLbFrameParts *> frames;
        for (CLbParts *p : Parts())
            if (auto *f = dynamic_cast<CLbFrameParts *>(p))
                frames.push_back(f);
        return frames;
    }
    // A click in the middle of a part of the label: it alone is selected.
    void ClickPart(CLbParts *part)
    {
        ToLayout();
        const CRectD box = Box(part);
        Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        QApplication::processEvents();
    }
    // In the layout ファイル → 用紙の設定, the sheet of the product number
    // found by the dialog's search, OK, and はい with the design scaled to
    // the new labels or its size kept; ownDesigns: ﾗﾍﾞﾙ単位, a page of
    // its own for each label.
    void ChangePaper(const QString &product, bool scale, bool ownDesigns = false)
    {
        ToLayout();
        bool found = false, asked = false;
        WhenModal([&found, product, ownDesigns](QWidget *w) {
            auto *dlg = dynamic_cast<CSelectForm *>(w);
            ASSERT_NE(dlg, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            // Pressed once this answer has returned, so that the search
            // dialog it opens is answered in turn.
            QTimer::singleShot(0, dlg, [&found, dlg, product, ownDesigns] {
                ui::FindControl<QAbstractButton>(dlg, 1144)->click(); // 検索
                for (int i = 0; i < dlg->m_list->count(); ++i)
                    if (dlg->m_list->item(i)->text().startsWith(product + ' ')) {
                        dlg->m_list->setCurrentRow(i);
                        found = true;
                    }
                if (auto *own = ownDesigns ? ui::FindControl<QAbstractButton>(dlg, 1019) : nullptr) // ﾗﾍﾞﾙ単位
                    QTest::mouseClick(own, Qt::LeftButton, {}, QPoint(8, own->height() / 2));
                ui::FindControl<QAbstractButton>(dlg, IDOK)->click();
            });
        });
        WhenModal([product](QWidget *w) {
            auto *find = dynamic_cast<CFormFind *>(w);
            ASSERT_NE(find, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            find->m_modelCombo->setEditText(product);
            ui::FindControl<QAbstractButton>(find, IDOK)->click(); // 検索
        });
        // The paper dialog, busy with the sheet found, may come to the front
        // again before it closes: the question is answered when it comes.
        std::function<void(QWidget *)> answer;
        answer = [this, &answer, &asked, scale](QWidget *w) {
            if (dynamic_cast<CSelectForm *>(w)) {
                WhenModal(answer);
                return;
            }
            auto *ask = dynamic_cast<CAskPaperChangeDlg *>(w);
            ASSERT_NE(ask, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            asked = true;
            auto *choice = ui::FindControl<QAbstractButton>(ask, scale ? 1875 : 1874);
            ASSERT_NE(choice, nullptr);
            QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(8, choice->height() / 2));
            Press(ask, IDOK); // はい
        };
        WhenModal(answer);
        Menu(CVeskPrintApp::ID_PAPER_SETUP);
        ASSERT_TRUE(found && asked);
        ASSERT_EQ(Doc()->Sheet.productName, product.toStdString());
        ASSERT_EQ(Doc()->SameLayout, ownDesigns ? 0 : 1);
        QApplication::setActiveWindow(&Frame()); // back from the dialogs
    }
    // The part selected alone, its sheet by ﾌﾟﾛﾊﾟﾃｨ, the column of the given
    // row clicked in 流し込みﾃﾞｰﾀ, OK.
    void BindFrame(CLbParts *part, int row)
    {
        ClickPart(part);
        ASSERT_EQ(Selection(), std::vector<CLbParts *>{part});
        bool bound = false;
        Then([&bound, row](QWidget *sheet) {
            CFramePage *page = nullptr;
            for (QWidget *w : sheet->findChildren<QWidget *>())
                if (auto *p = dynamic_cast<CFramePage *>(w))
                    page = p;
            ASSERT_NE(page, nullptr) << "another dialog came: " << sheet->windowTitle().toStdString();
            // Its tab clicked, as the page is reached.
            auto *tabs = sheet->findChild<QTabWidget *>();
            ASSERT_NE(tabs, nullptr);
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
            ASSERT_TRUE(page->isVisible());
            QListWidget *list = page->m_listColumn;
            ASSERT_GT(list->count(), row);
            list->scrollToItem(list->item(row));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
            ASSERT_EQ(list->currentRow(), row);
            auto *buttons = sheet->findChild<QDialogButtonBox *>();
            ASSERT_TRUE(buttons && buttons->button(QDialogButtonBox::Ok));
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            bound = !sheet->isVisible();
        });
        Menu(kProperties);
        ASSERT_TRUE(bound) << messages.lastText().toStdString();
        QApplication::setActiveWindow(&Frame());
    }
    void TearDown() override
    {
        Scenario::TearDown();
        printing::UseServer(QString());
    }

    // Ctrl+P in the layout, OK in the print dialog, the PDF file named: the
    // printed text, a line a label.
    QStringList Printed()
    {
        ToLayout();
        const QString pdf = tmp.filePath("docs/print.pdf");
        QFile::remove(pdf);
        fileAnswers = {pdf};
        Then([](QWidget *w) {
            ASSERT_NE(dynamic_cast<CPrint *>(w), nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            auto *ok = ui::FindControl<QAbstractButton>(w, IDOK);
            EXPECT_TRUE(ok && ok->isEnabled());
            if (ok)
                QTest::mouseClick(ok, Qt::LeftButton);
        });
        Keys(Qt::Key_P, Qt::ControlModifier);
        if (!QFile::exists(pdf)) {
            ADD_FAILURE() << "nothing printed: " << messages.lastText().toStdString();
            return {};
        }
        QStringList lines = pdftools::Run("pdftotext", {"-layout", pdf, "-"}).split(QLatin1Char('\n'));
        for (QString &line : lines)
            line = line.simplified();
        lines.removeAll(QString());
        return lines;
    }
};

TEST_F(ColumnUndo, TheMergeFrameFollowsItsColumnThroughUndoAndRedo)
{
    {
        STEP("a layout step first, then column A inserted from the menu: the frame goes on to C");
        ToLayout();
        Button(Frame().m_wndEditBar, kRectangle);
        Drag(-400, 200, -200, 300);
        ASSERT_TRUE(View()->Host.CanUndo());
        ToData();
        SelectColumn(0);
        Menu(kInsertColumn);
        EXPECT_EQ(frame->m_nColumn, 2);
        EXPECT_EQ(CellA(), "");
        EXPECT_EQ(Shown(), "Tokyo");
        // Its steps keep the frame on its column too.
        EXPECT_TRUE(View()->Host.CanUndo());
    }
    {
        STEP("Ctrl+Z: the records and the frame go back together");
        Keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(CellA(), "Sato");
        EXPECT_EQ(frame->m_nColumn, 1);
        EXPECT_EQ(Shown(), "Tokyo");
    }
    {
        STEP("Ctrl+Y: both on again");
        Keys(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(CellA(), "");
        EXPECT_EQ(frame->m_nColumn, 2);
        EXPECT_EQ(Shown(), "Tokyo");
        Keys(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(frame->m_nColumn, 1);
    }
    {
        STEP("a layout step after the data window's: the data window keeps its own");
        ToLayout();
        Button(Frame().m_wndEditBar, kRectangle);
        Drag(200, 200, 400, 300);
        ASSERT_TRUE(View()->Host.CanUndo());
        EXPECT_TRUE(data->CanRedo());
        ToData();
    }
    {
        STEP("the current column A deleted and Ctrl+Z: the frame shows Tokyo, not Sato");
        const IntRect cell = data->GetCellRect(0, 0);
        QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 5));
        messages.answers = {IDYES};
        Menu(kDeleteColumn);
        EXPECT_EQ(CellA(), "Tokyo");
        EXPECT_EQ(frame->m_nColumn, 0);
        EXPECT_EQ(Shown(), "Tokyo");
        EXPECT_TRUE(View()->Host.CanUndo()) << "the layout's steps stay";
        Keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(CellA(), "Sato");
        EXPECT_EQ(frame->m_nColumn, 1);
        EXPECT_EQ(Shown(), "Tokyo");
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// A frame on each of A and B, and A deleted: both show what B held. Ctrl+Z
// puts each frame back on its own column, not the one that took the deleted
// column's place, and Ctrl+Y deletes again; the print says so each time.
TEST_F(ColumnUndo, EveryFrameGoesBackToItsOwnColumnWhenADeleteIsTakenBack)
{
    auto *name = new CLbFrameParts;
    name->AddPoint({-300, -400});
    name->MoveHandle(nullptr, 4, 300, -200);
    name->m_nColumn = 0;
    Page().AddPart(name);
    auto columns = [&] { return std::pair(name->m_nColumn, frame->m_nColumn); };
    auto labels = [](std::initializer_list<const char *> lines) {
        QStringList out;
        for (const char *l : lines)
            out << QString::fromLatin1(l);
        return out;
    };
    // A label prints its two frames, the name's above the town's.
    const QStringList asWritten = labels({"Sato", "Tokyo", "Ito", "Osaka", "Kato", "Nagoya"});
    {
        STEP("the print before any change");
        ASSERT_EQ(Printed(), asWritten);
    }
    {
        STEP("A's title clicked, 編集 → 列削除, はい: both frames show the towns");
        ToData();
        SelectColumn(0);
        messages.answers = {IDYES};
        Menu(kDeleteColumn);
        EXPECT_EQ(CellA(), "Tokyo");
        EXPECT_EQ(columns(), std::pair(0, 0));
        EXPECT_EQ(Printed(), labels({"Tokyo", "Tokyo", "Osaka", "Osaka", "Nagoya", "Nagoya"}));
    }
    {
        STEP("Ctrl+Z: each frame back on its own column");
        ToData();
        Keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(CellA(), "Sato");
        EXPECT_EQ(columns(), std::pair(0, 1));
        EXPECT_EQ(Printed(), asWritten);
    }
    {
        STEP("Ctrl+Y: the delete again, Ctrl+Z: back again");
        ToData();
        Keys(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(CellA(), "Tokyo");
        EXPECT_EQ(columns(), std::pair(0, 0));
        Keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(columns(), std::pair(0, 1));
        EXPECT_EQ(Printed(), asWritten);
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// The same delete, with the layout's parts deleted and brought back by its
// own undo in between: the layout's undo rebuilds every part as a new
// object, and the data window's Ctrl+Z must still find both frames.
TEST_F(ColumnUndo, FramesTheLayoutRebuiltGoBackToTheirOwnColumns)
{
    auto *name = new CLbFrameParts;
    name->AddPoint({-300, -400});
    name->MoveHandle(nullptr, 4, 300, -200);
    name->m_nColumn = 0;
    Page().AddPart(name);
    const QStringList asWritten = {"Sato", "Tokyo", "Ito", "Osaka", "Kato", "Nagoya"};
    {
        STEP("A's title clicked, 編集 → 列削除, はい");
        ToData();
        SelectColumn(0);
        messages.answers = {IDYES};
        Menu(kDeleteColumn);
        ASSERT_EQ(CellA(), "Tokyo");
    }
    {
        STEP("in the layout Ctrl+A, Delete, Ctrl+Z: the two frames are back, as new objects");
        ToLayout();
        Keys(Qt::Key_A, Qt::ControlModifier);
        Keys(Qt::Key_Delete);
        ASSERT_TRUE(Parts().empty());
        Keys(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(Parts().size(), 2u);
    }
    {
        STEP("Ctrl+Z in the data window: the grid and each frame's column come back");
        ToData();
        Keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(CellA(), "Sato");
        EXPECT_EQ(Printed(), asWritten);
    }
    {
        STEP("Ctrl+Y and Ctrl+Z again");
        ToData();
        Keys(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Printed(), QStringList({"Tokyo", "Tokyo", "Osaka", "Osaka", "Nagoya", "Nagoya"}));
        ToData();
        Keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Printed(), asWritten);
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// Column A deleted (both frames show the towns), then another paper chosen,
// the design scaled or its size kept: every page is built anew with copies
// of the parts. The data window's Ctrl+Z still puts the name frame back on
// the names, and Ctrl+Y and Ctrl+Z go on doing so.
TEST_F(ColumnUndo, APaperChangeKeepsEachFrameOnItsColumnThroughTheDataWindowsUndo)
{
    // Records 1 to 3 on the first three labels of the new sheet's first
    // row: the names on one line, the towns below. The small type of the
    // scaled labels comes out of the PDF spaced apart: the lines are
    // compared without their spaces.
    const std::string asWritten = "SatoItoKato / TokyoOsakaNagoya";
    const std::string towns = "TokyoOsakaNagoya / TokyoOsakaNagoya";
    auto printed = [this] {
        QStringList lines = Printed();
        for (QString &line : lines)
            line.remove(QLatin1Char(' '));
        return lines.join(QStringLiteral(" / ")).toStdString();
    };
    for (const bool scale : {true, false}) {
        STEP(scale ? "scaled" : "size kept");
        ASSERT_NO_FATAL_FAILURE(Restart());
        Page().RemovePart(frame, true);
        frame = nullptr;
        AddFrame(0, -200);
        AddFrame(1, -60);
        {
            STEP("A's title clicked, 編集 → 列削除, はい");
            ToData();
            SelectColumn(0);
            messages.answers = {IDYES};
            Menu(kDeleteColumn);
            ASSERT_EQ(CellA(), "Tokyo");
        }
        {
            STEP("ファイル → 用紙の設定, エーワン 28191, OK, はい");
            ASSERT_NO_FATAL_FAILURE(ChangePaper(QStringLiteral("28191"), scale));
            EXPECT_EQ(printed(), towns);
        }
        {
            STEP("Ctrl+Z in the data window: each frame on its own column");
            ToData();
            Keys(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(CellA(), "Sato");
            EXPECT_EQ(printed(), asWritten);
        }
        {
            STEP("Ctrl+Y, then Ctrl+Z");
            ToData();
            Keys(Qt::Key_Y, Qt::ControlModifier);
            EXPECT_EQ(printed(), towns);
            ToData();
            Keys(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(printed(), asWritten);
        }
        EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
    }
}

// Column A deleted, then the code frame bound to the colour column in its
// own sheet: the data window's Ctrl+Z takes back the delete and nothing
// else, so the frame stays on the colours; the layout's Ctrl+Z takes back
// the binding, whose step the delete left in place, and the frame shows the
// codes; each window's redo does its own again.
TEST_F(ColumnUndo, AFrameBoundToAnotherColumnSinceKeepsItThroughTheDataWindowsUndo)
{
    const char *colours[] = {"Red", "Blue", "Green"};
    for (size_t r = 0; r < 3; ++r)
        Doc()->Records[r]->SetCell(3, colours[r]);
    Page().RemovePart(frame, true);
    AddFrame(0, -300);
    AddFrame(1, -150);
    CLbFrameParts *code = AddFrame(2, 0);
    auto labels = [](const char *a, const char *b, const char *c) {
        const QStringList rows[] = {{"Sato", "Tokyo", "A1", "Red"}, {"Ito", "Osaka", "A2", "Blue"},
                                    {"Kato", "Nagoya", "A3", "Green"}};
        const QString names[] = {"name", "town", "code", "colour"};
        QStringList out;
        for (const QStringList &row : rows)
            for (const char *shown : {a, b, c})
                out << row[int(std::find(std::begin(names), std::end(names), QString::fromLatin1(shown)) -
                               std::begin(names))];
        return out;
    };
    {
        STEP("A's title clicked, 編集 → 列削除, はい: the name frame shows the towns");
        ToData();
        SelectColumn(0);
        messages.answers = {IDYES};
        Menu(kDeleteColumn);
        EXPECT_EQ(Printed(), labels("town", "town", "code"));
    }
    {
        STEP("the code frame's ﾌﾟﾛﾊﾟﾃｨ, 流し込みﾃﾞｰﾀ: the colour column (now C), OK");
        ASSERT_NO_FATAL_FAILURE(BindFrame(code, 2));
        EXPECT_EQ(Printed(), labels("town", "town", "colour"));
    }
    {
        STEP("Ctrl+Z in the data window: the names back, the colours kept");
        ToData();
        Keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(CellA(), "Sato");
        EXPECT_EQ(Printed(), labels("name", "town", "colour"));
    }
    {
        STEP("Ctrl+Z in the layout: the binding taken back, the codes again");
        ASSERT_TRUE(View()->Host.CanUndo());
        ToLayout();
        Keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Printed(), labels("name", "town", "code"));
    }
    {
        STEP("Ctrl+Y in the layout, then in the data window");
        ToLayout();
        Keys(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Printed(), labels("name", "town", "colour"));
        ToData();
        Keys(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Printed(), labels("town", "town", "colour"));
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// A rectangle drawn and deleted in the layout, then a column inserted in
// the data window: the layout's Ctrl+Z still brings the rectangle back,
// and the frame its step rebuilds shows the town on its moved column; so
// too once the data window took the insert back.
TEST_F(ColumnUndo, AColumnCommandLeavesTheLayoutsHistory)
{
    const QStringList towns = {"Tokyo", "Osaka", "Nagoya"};
    {
        STEP("a rectangle drawn, then deleted");
        ToLayout();
        Button(Frame().m_wndEditBar, kRectangle);
        Drag(-400, 200, -200, 300);
        ASSERT_EQ(Parts().size(), 2u);
        Keys(Qt::Key_Delete);
        ASSERT_EQ(Parts().size(), 1u);
    }
    {
        STEP("A's title clicked, 編集 → 列挿入: no question, nothing of the layout's history lost");
        ToData();
        SelectColumn(0);
        const size_t said = messages.shown.size();
        Menu(kInsertColumn);
        EXPECT_EQ(messages.shown.size(), said);
        EXPECT_TRUE(View()->Host.CanUndo());
    }
    {
        STEP("Ctrl+Z in the layout: the rectangle back, the frame on the towns");
        ToLayout();
        Keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Parts().size(), 2u);
        ASSERT_EQ(FramesOnLabel().size(), 1u);
        EXPECT_EQ(FramesOnLabel()[0]->m_nColumn, 2);
        EXPECT_EQ(Printed(), towns);
    }
    {
        STEP("Ctrl+Z in the data window, then twice in the layout: the rectangle gone, the frame on B");
        ToData();
        Keys(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(CellA(), "Sato");
        ToLayout();
        Keys(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Parts().size(), 1u);
        Keys(Qt::Key_Z, Qt::ControlModifier);
        Keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(Parts().size() == 1u && FramesOnLabel().size() == 1u);
        EXPECT_EQ(FramesOnLabel().at(0)->m_nColumn, 1);
        EXPECT_EQ(Printed(), towns);
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// Column B made a CODE128 column and the change taken back: the frame shows
// the town again, and Ctrl+S writes the file it wrote before the change,
// not the frame with the barcode settings the barcode filled in; so too
// for a frame the layout deleted meanwhile and its undo brings back.
TEST_F(ColumnUndo, ATypeChangeTakenBackSavesTheFileAsBefore)
{
    // The column type and the frame's kind of CODE128.
    constexpr int32_t kCode128Kind = 5;
    const QString file = tmp.filePath("docs/typed.VPF");
    auto saved = [&] {
        QApplication::setActiveWindow(&Frame()); // back from the dialog
        ToLayout();
        Keys(Qt::Key_S, Qt::ControlModifier);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    fileAnswers = {file};
    const QByteArray before = saved();
    ASSERT_FALSE(before.isEmpty());
    {
        STEP("B's title clicked, the column type dialog, CODE128, OK");
        ToData();
        SelectColumn(1);
        MakeColumnCode128();
        ASSERT_EQ(Doc()->ColumnTypes[1], uint32_t(kCode128Kind));
        EXPECT_EQ(Shown(), "Tokyo");
        EXPECT_EQ(frame->m_nKind, kCode128Kind);
        ASSERT_NE(saved(), before);
    }
    {
        STEP("Ctrl+Z in the data window, Ctrl+S: the file as it was");
        ToData();
        Keys(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(Doc()->ColumnTypes[1], 0u);
        EXPECT_EQ(Shown(), "Tokyo");
        EXPECT_EQ(frame->m_nKind, CLbFrameParts::kText);
        EXPECT_TRUE(saved() == before);
    }
    {
        STEP("Ctrl+Y: the barcode again, as the change first made it");
        ToData();
        Keys(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Shown(), "Tokyo");
        EXPECT_EQ(frame->m_nKind, kCode128Kind);
    }
    {
        STEP("the frames deleted in the layout, the type change taken back in the data window, the frames back by "
             "the layout's Ctrl+Z: the file as it was");
        ToLayout();
        Keys(Qt::Key_A, Qt::ControlModifier);
        Keys(Qt::Key_Delete);
        ToData();
        Keys(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(Doc()->ColumnTypes[1], 0u);
        ToLayout();
        Keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(saved() == before);
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

TEST_F(ColumnUndo, AnEditOfTheLayoutLeavesTheDataWindowsStepsAndTheKindSwitchIsOneStep)
{
    {
        STEP("a cell typed, then a rectangle drawn in the layout: Ctrl+Z in the data window still takes the cell back");
        ToData();
        const IntRect cell = data->GetCellRect(0, 0);
        QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 5));
        Type(QStringLiteral("Abe"));
        Keys(Qt::Key_Return);
        ASSERT_EQ(CellA(), "Abe");
        ToLayout();
        Button(Frame().m_wndEditBar, kRectangle);
        Drag(-400, 200, -200, 300);
        ASSERT_EQ(Parts().size(), 2u);
        ToData();
        ASSERT_TRUE(data->CanUndo());
        Keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(CellA(), "Sato");
        EXPECT_EQ(Parts().size(), 2u) << "the layout is as it was";
    }
    {
        STEP("宛名ﾃﾞｰﾀに切り替え, はい, and the item dialog cancelled: nothing changed, the cell's redo still there");
        Doc()->SetModifiedFlag(false);
        ASSERT_EQ(Doc()->AddressData, 0);
        ASSERT_TRUE(data->CanRedo());
        messages.answers = {IDYES};
        // No column is titled as an address item: the assignment dialog comes.
        bool asked = false;
        WhenModal([&asked](QWidget *w) {
            asked = dynamic_cast<CAtenaItemDlg *>(w) != nullptr;
            Press(w, IDCANCEL);
        });
        Menu(kSwitchKind);
        EXPECT_TRUE(asked);
        EXPECT_EQ(Doc()->AddressData, 0);
        EXPECT_FALSE(Doc()->IsModified());
        ToData(); // back from the dialog
        EXPECT_TRUE(data->CanRedo());
        Keys(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(CellA(), "Abe");
        EXPECT_EQ(Doc()->AddressData, 0);
    }
    {
        STEP("switched again, 名前 paired with column A, OK: address data; one Ctrl+Z takes back the title and the switch");
        messages.answers = {IDYES};
        WhenModal([](QWidget *w) {
            auto *dlg = dynamic_cast<CAtenaItemDlg *>(w);
            ASSERT_NE(dlg, nullptr);
            for (QListWidget *list : {dlg->m_listItems, dlg->m_listColumns}) {
                const QRect line = list->visualItemRect(list->item(0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
            }
            Press(w, 1660);
            Press(w, IDOK);
        });
        Menu(kSwitchKind);
        EXPECT_EQ(Doc()->AddressData, 1);
        EXPECT_EQ(Doc()->ColumnTitles[0], Sjis("名前"));
        EXPECT_TRUE(Doc()->IsModified());
        ToData();
        Keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Doc()->AddressData, 0);
        EXPECT_EQ(Doc()->ColumnTitles[0], "");
        EXPECT_EQ(CellA(), "Abe");
        Keys(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Doc()->AddressData, 1);
        EXPECT_EQ(Doc()->ColumnTitles[0], Sjis("名前"));
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// Each command of the data window that changes the table's columns or rows,
// with a merge frame on the column it touches (B) and on both its
// neighbours, followed by each change the layout can make to those frames
// (rebuilding them: a new paper, scaled or not, copies to every label, cut
// and paste, a group; binding one to another column in its sheet; a label
// switch; a save and the file opened again); then both windows' undo and
// redo in several orders to their ends and back. A state is named by how
// many of the data window's steps and of the layout's are in effect. What
// each must equal:
// - a state named before: what it was then (each window's undo takes back
//   its own steps only, whatever the other did in between);
// - the command taken back, the layout's change kept: the layout as the
//   same change alone makes it from a new layout, and the table as before
//   the command, the print too; but a frame a new paper held at a code's
//   size (its column made a code by the command) stays as it was held;
// - the layout's steps taken back as far as they go: the state after the
//   command (before it too, with the command taken back).
enum class ColumnCommand { Insert, Delete, Rename, TypeChange, Paste, Import, InsertRow, DeleteRow };

struct FrameColumnSweep : ColumnUndo, ::testing::WithParamInterface<ColumnCommand> {
    static constexpr unsigned kColumnTitle = 32773, kTitleEdit = 1596, kInsertRow = 32789, kDeleteRow = 32793;
    static constexpr int kColumnsLooked = 5;

    struct FrameSeen {
        std::vector<std::string> printed; // the frame's cell for each record
        QByteArray stored;               // the frame as the file stores it
        bool operator==(const FrameSeen &) const = default;
    };
    // Frames by their label and their place on it (left, top): the
    // layout's undo rebuilds them, the place stays.
    using Place = std::tuple<int, long, long>;
    using Frames = std::map<Place, FrameSeen>;
    struct State {
        std::string table;
        Frames frames;
        bool operator==(const State &) const = default;
    };
    friend void PrintTo(const State &state, std::ostream *os)
    {
        *os << state.table << " /";
        for (const auto &[place, seen] : state.frames) {
            *os << " (" << std::get<0>(place) << ":" << std::get<1>(place) << "," << std::get<2>(place) << "):";
            for (const std::string &cell : seen.printed)
                *os << cell << ";";
        }
    }

    int statesChecked = 0;

    // A new layout with the three records (a fourth column of colours), a
    // frame on each of A, B and C one above the other, and the data window
    // open.
    void Fresh()
    {
        // A program of its own for each case: nothing of the last case's
        // document stays behind in its windows.
        Scenario::TearDown();
        ASSERT_TRUE(Start());
        auto *a = new CLbFrameParts;
        a->AddPoint({-300, -500});
        a->MoveHandle(nullptr, 4, 300, -300);
        a->m_nColumn = 0;
        Page().AddPart(a);
        auto *c = new CLbFrameParts;
        c->AddPoint({-300, 300});
        c->MoveHandle(nullptr, 4, 300, 500);
        c->m_nColumn = 2;
        Page().AddPart(c);
        Fill();
        const char *colours[] = {"Red", "Blue", "Green"};
        for (size_t r = 0; r < 3; ++r)
            Doc()->Records[r]->SetCell(3, colours[r]);
    }

    static void FramesOf(const std::list<CLbParts *> &parts, std::vector<CLbFrameParts *> &out)
    {
        for (CLbParts *p : parts)
            if (auto *group = dynamic_cast<CLbGroupParts *>(p))
                FramesOf(group->GetChildren(), out);
            else if (auto *f = dynamic_cast<CLbFrameParts *>(p))
                out.push_back(f);
    }

    State Capture()
    {
        // The label of the first record, as every state is compared on it.
        ToData();
        const IntRect cell = data->GetCellRect(0, 0);
        QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 5));
        ToLayout();
        View()->grab();
        const CVeskDoc &doc = *Doc();
        State state;
        state.table = std::to_string(doc.AddressData);
        for (int c = 0; c < kColumnsLooked; ++c)
            state.table += "|" + doc.ColumnTitles[size_t(c)] + ":" + std::to_string(doc.ColumnTypes[size_t(c)]);
        for (const auto &r : doc.Records)
            for (int c = 0; c < kColumnsLooked; ++c)
                state.table += (c ? "," : "\n") + std::string(r->Cell(size_t(c)));
        for (size_t label = 0; label < doc.FrontPages.size(); ++label) {
            std::vector<CLbFrameParts *> frames;
            FramesOf(doc.FrontPages[label]->GetParts(), frames);
            for (CLbFrameParts *f : frames) {
                const CRectD box = Box(f);
                FrameSeen seen;
                for (const auto &r : doc.Records)
                    seen.printed.push_back(f->m_nColumn >= 0 ? std::string(r->Cell(size_t(f->m_nColumn))) : "-");
                seen.stored = PartsArchive::WriteClipboardBlock({f});
                state.frames[{int(label), std::lround(box.left), std::lround(box.top)}] = std::move(seen);
            }
        }
        return state;
    }
    // The frame on B, found by its place (left, top) on the current label.
    CLbFrameParts *FrameOnB()
    {
        for (CLbFrameParts *f : FramesOnLabel()) {
            const CRectD box = Box(f);
            if (std::lround(box.left) == -300 && std::lround(box.top) == -100)
                return f;
        }
        return nullptr;
    }
    // Where the colour column (D) stands after the command.
    int ColourColumn(bool afterCommand) const
    {
        if (!afterCommand)
            return 3;
        return GetParam() == ColumnCommand::Insert ? 4 : GetParam() == ColumnCommand::Delete ? 2 : 3;
    }

    void DataKeys(int key)
    {
        ToData();
        Keys(key, Qt::ControlModifier);
    }
    void LayoutKeys(int key, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        ToLayout();
        Keys(key, mods);
    }

    void RunCommand(ColumnCommand command)
    {
        ToData();
        switch (command) {
        case ColumnCommand::Insert:
            SelectColumn(1);
            Menu(kInsertColumn);
            break;
        case ColumnCommand::Delete:
            SelectColumn(1);
            messages.answers = {IDYES};
            Menu(kDeleteColumn);
            break;
        case ColumnCommand::Rename: {
            const IntRect cell = data->GetCellRect(0, 1);
            QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 5));
            Then([](QWidget *w) {
                auto *edit = ui::FindControl<QWidget>(w, kTitleEdit);
                ASSERT_NE(edit, nullptr);
                QTest::mouseClick(edit, Qt::LeftButton);
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Town"));
                Press(w, IDOK);
            });
            Menu(kColumnTitle);
            break;
        }
        case ColumnCommand::TypeChange:
            SelectColumn(1);
            MakeColumnCode128();
            break;
        case ColumnCommand::Paste:
            QApplication::clipboard()->setText(QStringLiteral("x1\r\nx2\r\nx3\r\n"));
            SelectColumn(1);
            Keys(Qt::Key_V, Qt::ControlModifier);
            break;
        case ColumnCommand::Import: {
            const QString csv = tmp.filePath("docs/towns.csv");
            QFile f(csv);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("Abe,Kyoto,B1\r\nUeda,Kobe,B2\r\n");
            f.close();
            fileAnswers = {csv};
            WhenModal([](QWidget *w) { Press(w, IDOK); });
            Menu(kImportData);
            break;
        }
        case ColumnCommand::InsertRow: {
            // Before the second record: the first label keeps a value to
            // show (an empty one leaves the frame's fitted size as the last
            // drawing, a print of the other records, left it).
            const IntRect cell = data->GetCellRect(1, 1);
            QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 5));
            Menu(kInsertRow);
            break;
        }
        case ColumnCommand::DeleteRow: {
            const IntRect cell = data->GetCellRect(0, 1);
            QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 5));
            messages.answers = {IDYES};
            Menu(kDeleteRow);
            break;
        }
        }
    }

    struct LayoutChange {
        const char *what;
        // Its steps stay in the layout's history (no new paper, label or
        // document clears it): taken back, they leave the layout as before.
        bool undoable;
        // It makes frames of its own from the old ones (copies, a new
        // binding): what showing a barcode left in them is theirs, not the
        // old frames' to take back.
        bool makesFrames;
        // afterCommand: made after the column command, not on a new layout.
        std::function<void(bool afterCommand)> make;
        // A scaled new paper: it holds code frames at a size that still
        // reads, where text frames simply scale.
        bool scalesCodes = false;
    };
    std::vector<LayoutChange> LayoutChanges()
    {
        const QString file = tmp.filePath("docs/sweep.VPF");
        auto showRecord = [this](int row) {
            ToData();
            const IntRect cell = data->GetCellRect(row, 0);
            QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 5));
            ToLayout();
            View()->grab();
        };
        return {
            {"nothing in the layout", true, false, [](bool) {}},
            {"Ctrl+A, Delete, Ctrl+Z in the layout", true, false,
             [this](bool) {
                 LayoutKeys(Qt::Key_A);
                 LayoutKeys(Qt::Key_Delete, {});
                 LayoutKeys(Qt::Key_Z);
             }},
            {"Ctrl+A, Delete, Ctrl+Z, Ctrl+Y, Ctrl+Z in the layout", true, false,
             [this](bool) {
                 LayoutKeys(Qt::Key_A);
                 LayoutKeys(Qt::Key_Delete, {});
                 LayoutKeys(Qt::Key_Z);
                 LayoutKeys(Qt::Key_Y);
                 LayoutKeys(Qt::Key_Z);
             }},
            {"Ctrl+A, Delete in the layout", true, false,
             [this](bool) {
                 LayoutKeys(Qt::Key_A);
                 LayoutKeys(Qt::Key_Delete, {});
             }},
            {"Ctrl+A, Ctrl+C, Ctrl+V in the layout", true, true,
             [this](bool) {
                 LayoutKeys(Qt::Key_A);
                 LayoutKeys(Qt::Key_C);
                 LayoutKeys(Qt::Key_V);
             }},
            {"Ctrl+A, Ctrl+X, Ctrl+V in the layout", true, true,
             [this](bool) {
                 LayoutKeys(Qt::Key_A);
                 LayoutKeys(Qt::Key_X);
                 LayoutKeys(Qt::Key_V);
             }},
            {"Ctrl+A, Ctrl+G in the layout", true, false,
             [this](bool) {
                 LayoutKeys(Qt::Key_A);
                 LayoutKeys(Qt::Key_G);
             }},
            {"Ctrl+A, Ctrl+G, ｸﾞﾙｰﾌﾟ解除 in the layout", true, false,
             [this](bool) {
                 LayoutKeys(Qt::Key_A);
                 LayoutKeys(Qt::Key_G);
                 Menu(kUngroup);
             }},
            {"the frame on B bound to the colours in its sheet", true, true,
             [this](bool afterCommand) {
                 CLbFrameParts *b = FrameOnB();
                 ASSERT_NE(b, nullptr);
                 BindFrame(b, ColourColumn(afterCommand));
             }},
            {"the third record's label shown and the first's again", true, false,
             [showRecord](bool) {
                 showRecord(2);
                 showRecord(0);
             }},
            {"用紙の設定: 28191, scaled", false, false,
             [this](bool) { ChangePaper(QStringLiteral("28191"), true); }, true},
            {"用紙の設定: 28191, size kept", false, false,
             [this](bool) { ChangePaper(QStringLiteral("28191"), false); }},
            {"用紙の設定: 28191, then in sheet view 全体ｺﾋﾟｰ", false, true,
             [this](bool) {
                 ChangePaper(QStringLiteral("28191"), true, true);
                 ToLayout();
                 Menu(kSheetView);
                 Menu(kCopyAll);
                 Menu(kSheetView);
             },
             true},
            {"用紙の設定: 28191, then the third record's label shown and the first's again", false, false,
             [this, showRecord](bool) {
                 ChangePaper(QStringLiteral("28191"), true, true);
                 showRecord(2);
                 showRecord(0);
             },
             true},
            {"Ctrl+S, 閉じる, and the file opened again", false, false,
             [this, file](bool) {
                 const State before = Capture();
                 QFile::remove(file);
                 fileAnswers = {file};
                 LayoutKeys(Qt::Key_S);
                 Menu(ui::ID_FILE_CLOSE);
                 fileAnswers = {file};
                 ASSERT_TRUE(Command(ui::ID_FILE_OPEN));
                 ASSERT_NE(View(), nullptr);
                 const auto views = Doc()->GetViews();
                 if (std::none_of(views.begin(), views.end(),
                                  [](ui::View *v) { return dynamic_cast<CDataView *>(v) != nullptr; })) {
                     ASSERT_TRUE(Command(kDataWindow));
                 }
                 FindDataWindow();
                 EXPECT_EQ(Capture(), before) << "the file opened again";
             }},
        };
    }

    // Where the walk through both histories stands: how many of the data
    // window's steps (the command: 1) and of the layout's (its change: 0)
    // are in effect, and what each such state was when first seen.
    struct Walk {
        int data = 1, layout = 0;
        std::map<std::pair<int, int>, State> seen;
        State before, command, alone;
        QStringList alonePrinted;
        bool undoable = false, comparesStored = true, printed = false;
        // The column was a code when the paper changed, which held its
        // frames at a size that still reads where text frames scale.
        bool codesHeld = false;
    };

    void Visit(Walk &walk, const std::string &what)
    {
        SCOPED_TRACE(what + " (data " + std::to_string(walk.data) + ", layout " + std::to_string(walk.layout) + ")");
        const State now = Capture();
        ++statesChecked;
        const auto [at, first] = walk.seen.emplace(std::pair(walk.data, walk.layout), now);
        if (!first) {
            EXPECT_EQ(now, at->second) << "not the state this was before";
        }
        // The layout's history holds nothing before its change: its steps
        // are all taken back.
        const bool layoutAtStart = walk.undoable && !View()->Host.CanUndo();
        if (walk.data == 0 && walk.layout == 0) {
            // The command taken back: the layout as its change alone makes it.
            EXPECT_EQ(now.table, walk.before.table);
            ASSERT_EQ(now.frames.size(), walk.alone.frames.size()) << "frames not as the change alone leaves them";
            // A frame the paper change held as a code stays where and as
            // large as it was held when the type is taken back (taking back
            // a data change moves nothing in the layout): the change alone,
            // made on text frames, put it elsewhere. It stands where the
            // change made after the command put it and shows, on its label,
            // a column of the frames the change alone put elsewhere; its
            // stored geometry and the text layout drawn in it are its own.
            const State &changed = walk.seen.at({1, 0});
            std::map<int, std::multiset<std::vector<std::string>>> held, aloneElsewhere;
            for (const auto &[place, seen] : walk.alone.frames)
                if (walk.codesHeld && !now.frames.count(place))
                    aloneElsewhere[std::get<0>(place)].insert(seen.printed);
            for (const auto &[place, seen] : now.frames) {
                const auto alone = walk.alone.frames.find(place);
                if (walk.codesHeld && alone == walk.alone.frames.end()) {
                    EXPECT_TRUE(changed.frames.count(place))
                        << "frame on label " << std::get<0>(place) << " at " << std::get<1>(place) << ","
                        << std::get<2>(place) << " neither where the change alone nor where the paper change put it";
                    held[std::get<0>(place)].insert(seen.printed);
                    continue;
                }
                ASSERT_NE(alone, walk.alone.frames.end()) << "no frame at this place when the change is made alone";
                EXPECT_EQ(seen.printed, alone->second.printed)
                    << "frame on label " << std::get<0>(place) << " at " << std::get<1>(place) << ","
                    << std::get<2>(place);
                // Frames on the labels not shown keep the value of the frame
                // they were copied from until a drawing fetches their own:
                // only the label shown stores what it shows.
                if (walk.comparesStored && std::get<0>(place) == 0) {
                    EXPECT_TRUE(seen.stored == alone->second.stored)
                        << "frame on label " << std::get<0>(place) << " at " << std::get<1>(place) << ","
                        << std::get<2>(place) << " stored otherwise";
                }
            }
            EXPECT_EQ(held, aloneElsewhere) << "frames held as codes show other columns than the change alone";
            if (!walk.printed) {
                walk.printed = true;
                EXPECT_EQ(Printed(), walk.alonePrinted) << "the print";
            }
        }
        if (layoutAtStart && walk.data == 1) {
            EXPECT_EQ(now, walk.command) << "the layout's change taken back";
        }
        if (layoutAtStart && walk.data == 0) {
            EXPECT_EQ(now, walk.before) << "both taken back";
        }
    }
    // One step of a window's undo (or redo), when it has one.
    bool Step(Walk &walk, bool dataWindow, bool undo)
    {
        if (dataWindow) {
            if (!(undo ? data->CanUndo() : data->CanRedo()))
                return false;
            DataKeys(undo ? Qt::Key_Z : Qt::Key_Y);
            walk.data += undo ? -1 : 1;
        } else {
            if (!(undo ? View()->Host.CanUndo() : View()->Host.CanRedo()))
                return false;
            LayoutKeys(undo ? Qt::Key_Z : Qt::Key_Y);
            walk.layout += undo ? -1 : 1;
        }
        Visit(walk, std::string(dataWindow ? "data window's " : "layout's ") + (undo ? "undo" : "redo"));
        return true;
    }
    // The steps of a window to the end (a bounded number: a history that
    // never ends is a fault too).
    void ToTheEnd(Walk &walk, bool dataWindow, bool undo)
    {
        int n = 0;
        while (n < 20 && Step(walk, dataWindow, undo))
            ++n;
        EXPECT_LT(n, 20) << "a history never came to an end";
    }
};

TEST_P(FrameColumnSweep, EveryFrameStaysOnItsColumnThroughBothWindowsUndo)
{
    for (const LayoutChange &change : LayoutChanges()) {
        SCOPED_TRACE(change.what);
        Walk walk;
        walk.undoable = change.undoable;
        walk.codesHeld = GetParam() == ColumnCommand::TypeChange && change.scalesCodes;
        walk.comparesStored = !(change.makesFrames && GetParam() == ColumnCommand::TypeChange);
        {
            SCOPED_TRACE("the change alone on a new layout");
            ASSERT_NO_FATAL_FAILURE(Fresh());
            ASSERT_NO_FATAL_FAILURE(change.make(false));
            walk.alone = Capture();
            walk.alonePrinted = Printed();
        }
        ASSERT_NO_FATAL_FAILURE(Fresh());
        walk.before = Capture();
        ASSERT_EQ(walk.before.frames.size(), 3u);
        ASSERT_NO_FATAL_FAILURE(RunCommand(GetParam()));
        walk.command = Capture();
        ASSERT_NE(walk.command.table, walk.before.table) << "the command did nothing";
        ASSERT_NO_FATAL_FAILURE(change.make(true));
        Visit(walk, "after the command and the change");
        for (const bool dataFirst : {true, false}) {
            // Each window to its end and back, the other's steps in
            // between in either order.
            ToTheEnd(walk, dataFirst, true);
            ToTheEnd(walk, !dataFirst, true);
            ToTheEnd(walk, dataFirst, false);
            ToTheEnd(walk, !dataFirst, false);
            ToTheEnd(walk, !dataFirst, true);
            ToTheEnd(walk, dataFirst, true);
            ToTheEnd(walk, !dataFirst, false);
            ToTheEnd(walk, dataFirst, false);
        }
        // One step in each window in turn, to the start and back.
        for (const bool undo : {true, false}) {
            int n = 0;
            for (bool moved = true; moved && n < 20; ++n) {
                const bool data = Step(walk, true, undo);
                moved = Step(walk, false, undo) || data;
            }
        }
        EXPECT_TRUE(walk.seen.count({1, 0})) << "never back at the end";
    }
    std::cout << "[ sweep    ] " << statesChecked << " states compared\n";
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Insert, FrameColumnSweep, ::testing::Values(ColumnCommand::Insert));
INSTANTIATE_TEST_SUITE_P(Delete, FrameColumnSweep, ::testing::Values(ColumnCommand::Delete));
INSTANTIATE_TEST_SUITE_P(Rename, FrameColumnSweep, ::testing::Values(ColumnCommand::Rename));
INSTANTIATE_TEST_SUITE_P(TypeChange, FrameColumnSweep, ::testing::Values(ColumnCommand::TypeChange));
INSTANTIATE_TEST_SUITE_P(Paste, FrameColumnSweep, ::testing::Values(ColumnCommand::Paste));
INSTANTIATE_TEST_SUITE_P(Import, FrameColumnSweep, ::testing::Values(ColumnCommand::Import));
INSTANTIATE_TEST_SUITE_P(InsertRow, FrameColumnSweep, ::testing::Values(ColumnCommand::InsertRow));
INSTANTIATE_TEST_SUITE_P(DeleteRow, FrameColumnSweep, ::testing::Values(ColumnCommand::DeleteRow));

} // namespace

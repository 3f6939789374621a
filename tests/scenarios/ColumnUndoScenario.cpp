// Columns inserted and deleted in the data window, and taken back: the merge
// frame of the label goes with its column, through undo and redo, and shows
// the same town all along. The layout's own steps, which knew the frame on
// its old column, go with the change; an edit of the layout leaves the data
// window's steps alone; and the switch between address and generic data is
// a change of the document, taken back by one undo.
#include "Scenario.h"

#include "../support/PdfTools.h"
#include "../support/SampleLayout.h"

#include "app/MainFrame.h"
#include "app/ToolBars.h"
#include "codeparts/LbFrameParts.h"
#include "data/DataView.h"
#include "platform/print/Printers.h"
#include "print/PrintDlg.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTest>

namespace {

constexpr unsigned kDataWindow = 32946, kInsertColumn = 32788, kDeleteColumn = 32792, kSwitchKind = 32951,
                   kRectangle = 32884;

struct ColumnUndo : Scenario {
    CDataView *data = nullptr;
    CLbFrameParts *frame = nullptr;

    void SetUp() override
    {
        // No scheduler answers: the print goes to a PDF file.
        printing::UseServer(tmp.filePath("no-scheduler"));
        ASSERT_TRUE(Start());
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
        for (ui::View *v : Doc()->GetViews())
            if (auto *d = dynamic_cast<CDataView *>(v))
                data = d;
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(Shown(), "Tokyo");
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
    void Keys(int key, Qt::KeyboardModifiers mods = {})
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), mods);
        QApplication::processEvents();
    }
    std::string CellA() { return std::string(Doc()->Records.at(0)->Cell(0)); }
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
        // Its steps held the frame on B, where it would now show a name.
        EXPECT_FALSE(View()->Host.CanUndo());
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
        EXPECT_FALSE(View()->Host.CanUndo()) << "a single column's delete leaves no layout step behind either";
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
        STEP("generic data switched to address data: the document is changed, and Ctrl+Z switches back");
        Doc()->SetModifiedFlag(false);
        ASSERT_EQ(Doc()->AddressData, 0);
        messages.answers = {IDYES};
        // No column is titled as an address item: the assignment dialog
        // comes, and its answer does not undo the switch.
        WhenModal([](QWidget *w) {
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
        });
        Menu(kSwitchKind);
        EXPECT_EQ(Doc()->AddressData, 1);
        EXPECT_TRUE(Doc()->IsModified());
        ToData(); // back from the dialog
        Keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Doc()->AddressData, 0);
        Keys(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Doc()->AddressData, 1);
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

} // namespace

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
#include "platform/print/Printers.h"
#include "print/PrintDlg.h"

#include <QClipboard>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <iostream>
#include <map>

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

// Each column command of the data window, with a merge frame on the column
// it touches (B) and on both its neighbours, followed by each of the
// layout's own changes; then both windows' undo and redo to their ends and
// back. What each state must equal:
// - the data window's undo of the command: the table as before it, every
//   frame that was there before as before it (its column and its stored
//   form), a frame added since with its column's cells as it had them;
// - its redo: the state it undid, exactly;
// - any state on the way: a frame at a given place shows, for the same
//   table, the same cells as the first time that table and place were seen.
enum class ColumnCommand { Insert, Delete, Rename, TypeChange, Paste, Import };

struct FrameColumnSweep : ColumnUndo, ::testing::WithParamInterface<ColumnCommand> {
    static constexpr unsigned kColumnTitle = 32773, kTitleEdit = 1596;
    static constexpr int kColumnsLooked = 5;

    struct FrameSeen {
        std::vector<std::string> printed; // the frame's cell for each record
        QByteArray stored;               // the frame as the file stores it
        bool operator==(const FrameSeen &) const = default;
    };
    // Frames by their place on the label (left, top): the layout's undo
    // rebuilds them, the place stays.
    using Frames = std::map<std::pair<long, long>, FrameSeen>;
    struct State {
        std::string table;
        Frames frames;
        bool operator==(const State &) const = default;
    };
    friend void PrintTo(const State &state, std::ostream *os)
    {
        *os << state.table << " /";
        for (const auto &[place, seen] : state.frames) {
            *os << " (" << place.first << "," << place.second << "):";
            for (const std::string &cell : seen.printed)
                *os << cell << ";";
        }
    }

    std::map<std::string, std::map<std::pair<long, long>, std::vector<std::string>>> known;
    int statesChecked = 0;

    // A new layout with the three records, a frame on each of A, B and C
    // one above the other, and the data window open.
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
        for (CLbParts *part : Parts()) {
            auto *f = dynamic_cast<CLbFrameParts *>(part);
            if (!f)
                continue;
            const CRectD box = Box(f);
            FrameSeen seen;
            for (const auto &r : doc.Records)
                seen.printed.push_back(f->m_nColumn >= 0 ? std::string(r->Cell(size_t(f->m_nColumn))) : "-");
            seen.stored = PartsArchive::WriteClipboardBlock({f});
            state.frames[{std::lround(box.left), std::lround(box.top)}] = std::move(seen);
        }
        return state;
    }
    // A state on the way: each frame shows what its place showed before
    // for this table.
    void Check(const State &state, const char *what)
    {
        SCOPED_TRACE(what);
        ++statesChecked;
        auto &places = known[state.table];
        for (const auto &[place, seen] : state.frames) {
            const auto [at, added] = places.emplace(place, seen.printed);
            EXPECT_EQ(seen.printed, at->second) << "frame at " << place.first << "," << place.second;
        }
    }
    void Learn(const State &state)
    {
        auto &places = known[state.table];
        for (const auto &[place, seen] : state.frames)
            places.emplace(place, seen.printed);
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
        }
    }

    struct LayoutChange {
        const char *what;
        bool keepsHistories; // false: the document was saved and opened again
        std::function<void()> make;
    };
    std::vector<LayoutChange> LayoutChanges()
    {
        const QString file = tmp.filePath("docs/sweep.VPF");
        return {
            {"nothing in the layout", true, [] {}},
            {"Ctrl+A, Delete, Ctrl+Z in the layout", true,
             [this] {
                 LayoutKeys(Qt::Key_A);
                 LayoutKeys(Qt::Key_Delete, {});
                 LayoutKeys(Qt::Key_Z);
             }},
            {"Ctrl+A, Delete, Ctrl+Z, Ctrl+Y, Ctrl+Z in the layout", true,
             [this] {
                 LayoutKeys(Qt::Key_A);
                 LayoutKeys(Qt::Key_Delete, {});
                 LayoutKeys(Qt::Key_Z);
                 LayoutKeys(Qt::Key_Y);
                 LayoutKeys(Qt::Key_Z);
             }},
            {"Ctrl+A, Delete in the layout", true,
             [this] {
                 LayoutKeys(Qt::Key_A);
                 LayoutKeys(Qt::Key_Delete, {});
             }},
            {"Ctrl+A, Ctrl+C, Ctrl+V in the layout", true,
             [this] {
                 LayoutKeys(Qt::Key_A);
                 LayoutKeys(Qt::Key_C);
                 LayoutKeys(Qt::Key_V);
             }},
            {"the third record's label shown and the first's again", true,
             [this] {
                 ToData();
                 const IntRect cell = data->GetCellRect(2, 0);
                 QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 5));
                 ToLayout();
                 View()->grab();
             }},
            {"Ctrl+S, 閉じる, and the file opened again", false,
             [this, file] {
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
             }},
        };
    }

    // Presses key in a window while it has steps (a bounded number: a
    // history that never ends is a fault too).
    void ToTheEnd(const std::function<bool()> &can, const std::function<void()> &press, const char *what)
    {
        int n = 0;
        for (; can() && n < 20; ++n) {
            press();
            Check(Capture(), what);
        }
        EXPECT_LT(n, 20) << what << " never came to an end";
    }
};

TEST_P(FrameColumnSweep, EveryFrameStaysOnItsColumnThroughBothWindowsUndo)
{
    for (const LayoutChange &change : LayoutChanges()) {
        SCOPED_TRACE(change.what);
        known.clear();
        Fresh();
        const State s0 = Capture();
        ASSERT_EQ(s0.frames.size(), 3u);
        RunCommand(GetParam());
        const State s1 = Capture();
        ASSERT_NE(s1.table, s0.table) << "the command did nothing";
        change.make();
        const State s2 = Capture();
        Learn(s0);
        Learn(s2);
        DataKeys(Qt::Key_Z);
        const State u1 = Capture();
        if (!change.keepsHistories) {
            EXPECT_EQ(u1, s2) << "an opened file has nothing to undo";
        } else {
            EXPECT_EQ(u1.table, s0.table);
            EXPECT_EQ(u1.frames.size(), s2.frames.size());
            for (const auto &[place, seen] : u1.frames) {
                const auto before = s0.frames.find(place);
                if (before == s0.frames.end())
                    continue;
                EXPECT_EQ(seen.printed, before->second.printed) << "frame at " << place.first << "," << place.second;
                EXPECT_TRUE(seen.stored == before->second.stored)
                    << "frame at " << place.first << "," << place.second << " stored otherwise";
            }
            Learn(u1);
            DataKeys(Qt::Key_Y);
            EXPECT_EQ(Capture(), s2) << "the data window's redo";
            DataKeys(Qt::Key_Z);
            EXPECT_EQ(Capture(), u1) << "the data window's undo again";
        }
        statesChecked += 4;
        ToTheEnd([this] { return data->CanUndo(); }, [this] { DataKeys(Qt::Key_Z); }, "data window's undo to its end");
        ToTheEnd([this] { return data->CanRedo(); }, [this] { DataKeys(Qt::Key_Y); }, "data window's redo to its end");
        ToTheEnd([this] { return View()->Host.CanUndo(); }, [this] { LayoutKeys(Qt::Key_Z); }, "layout's undo to its end");
        ToTheEnd([this] { return data->CanUndo(); }, [this] { DataKeys(Qt::Key_Z); }, "data window's undo after it");
        ToTheEnd([this] { return View()->Host.CanRedo(); }, [this] { LayoutKeys(Qt::Key_Y); }, "layout's redo to its end");
        ToTheEnd([this] { return data->CanRedo(); }, [this] { DataKeys(Qt::Key_Y); }, "data window's redo after it");
        ToTheEnd([this] { return View()->Host.CanUndo(); }, [this] { LayoutKeys(Qt::Key_Z); }, "layout's undo again");
        ToTheEnd([this] { return data->CanUndo(); }, [this] { DataKeys(Qt::Key_Z); }, "data window's undo again");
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

} // namespace

// Japanese typed into the data window's cells as a person types it: romaji
// keys pressed on the display, turned into a reading by the real input
// method (IBus with Anthy). A reading begun on the grid itself keeps every
// letter, a reading still being composed when the layout is saved, its
// window closed or left is stored in its cell (the saved file read back),
// a code typed in full width is the code for the label's barcode, and the
// cell's box keeps in sight what is being typed.
#include "ImeFixture.h"

#include "codeparts/LbFrameParts.h"
#include "data/DataView.h"
#include "platform/Codepage.h"
#include "support/Zbar.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Frames.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <string>

namespace {

using imetyping::BoxHidesTheTyping;
using imetyping::Cp932;
using imetyping::EnsureHiragana;

struct DataCellIme : ImeFixture {
    CDataView *data = nullptr;
    QString file;

    void SetUp() override
    {
        ImeFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QDir().mkpath(tmp.filePath("docs"));
        file = tmp.filePath("docs/cells.VPF");
        app->fileDialogHook = [this](bool, const QString &, QString &name) {
            name = file;
            return true;
        };
        data = DataWindow();
        ASSERT_NE(data, nullptr);
        ASSERT_TRUE(WaitFor([this] { return Frame().isActiveWindow() && data->isVisible(); }));
    }

    // The real mouse clicked on the middle of a cell; the grid then has
    // the keys.
    void ClickCell(int row, int column)
    {
        const IntRect r = data->GetCellRect(row, column);
        ASSERT_TRUE(ClickAt(data, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)));
        ASSERT_TRUE(WaitFor([&] {
            return QApplication::focusWidget() == data && data->CurrentRow() == row && data->CurrentColumn() == column;
        })) << "the click did not reach the cell";
    }
    // The reading the cell's box shows, not yet part of its text.
    QString Reading() const
    {
        const QPlainTextEdit *box = data->EditBox();
        return box ? box->textCursor().block().layout()->preeditAreaText() : QString();
    }
    QString BoxText() const { return data->EditBox() ? data->EditBox()->toPlainText() : QString(); }
    // Romaji typed into the grid or its box; true once the box shows the
    // reading. Anthy shows a reading only when its loop is idle: the first
    // key's is waited for before the others are typed.
    bool Composes(const QString &romaji, const QString &reading)
    {
        return TypeRomaji(Env(), romaji.left(1)) && WaitFor([this] { return !Reading().isEmpty(); }) &&
               TypeRomaji(Env(), romaji.mid(1)) && WaitFor([&] { return Reading() == reading; });
    }
    // Column A's right border dragged with the real mouse in the title row
    // until the column is about `pixels` wide.
    void NarrowColumnA(int pixels)
    {
        const IntRect title = data->GetCellRect(-1, 0);
        const QPoint from = data->mapToGlobal(QPoint(title.right - 3, (title.top + title.bottom) / 2));
        const QPoint to = from - QPoint(title.Width() - pixels, 0);
        ASSERT_TRUE(RunXDoTool(Env(), {"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()),
                                       "mousedown", "1", "mousemove", "--sync", QString::number(to.x() + 5),
                                       QString::number(to.y()), "mousemove", "--sync", QString::number(to.x()),
                                       QString::number(to.y()), "mouseup", "1"}));
        ASSERT_TRUE(WaitFor([&] { return data->MouseMode() == 0 && data->GetCellRect(0, 0).Width() < pixels + 8; }))
            << "column A stayed " << data->GetCellRect(0, 0).Width() << " pixels wide";
    }
    // Column A of the records of the saved file.
    std::vector<std::string> SavedColumnA() const
    {
        CVeskDoc saved;
        saved.m_bAutoDelete = false;
        EXPECT_TRUE(saved.OnOpenDocument(file));
        std::vector<std::string> out;
        for (const auto &r : saved.Records)
            out.push_back(std::string(r->Cell(0)));
        return out;
    }
};

} // namespace

// The first key of a reading typed on the grid opens the cell's box; the
// box shows the reading from its first letter on, and Return gives the
// whole word to the box and then to the record.
TEST_F(DataCellIme, AReadingBegunOnTheGridKeepsEveryLetter)
{
    ClickCell(0, 0);
    ASSERT_TRUE(EnsureHiragana());
    // The first letter alone: the box opens on it, as on a person's first
    // key, before the next ones come.
    ASSERT_TRUE(TypeRomaji(Env(), "y"));
    ASSERT_TRUE(WaitFor([this] { return !Reading().isEmpty(); })) << "no reading in the cell";
    EXPECT_TRUE(data->IsEditing());
    ASSERT_TRUE(TypeRomaji(Env(), "amada"));
    EXPECT_TRUE(WaitFor([this] { return Reading() == QStringLiteral("やまだ"); })) << Reading().toStdString();
    EXPECT_TRUE(BoxText().isEmpty()) << "the reading is in the text before its commit";
    ASSERT_TRUE(PressKeys(Env(), {"Return"}));
    EXPECT_TRUE(WaitFor([this] { return BoxText() == QStringLiteral("やまだ"); })) << BoxText().toStdString();
    ASSERT_TRUE(PressKeys(Env(), {"Return"}));
    ASSERT_TRUE(WaitFor([this] { return !data->IsEditing(); }));
    ASSERT_EQ(Doc()->Records.size(), 1u);
    EXPECT_EQ(Doc()->Records[0]->Cell(0), Cp932("やまだ"));
}

// A reading left composing in a cell (no Return) is what the user typed:
// Ctrl+S saves it in the record, and the main window's close box asks
// about it and, answered はい, saves it.
TEST_F(DataCellIme, SaveAndTheCloseBoxKeepAReadingBeingComposed)
{
    ClickCell(0, 0);
    ASSERT_TRUE(EnsureHiragana());
    ASSERT_TRUE(TypeRomaji(Env(), "yamada"));
    ASSERT_TRUE(WaitFor([this] { return Reading() == QStringLiteral("やまだ"); })) << Reading().toStdString();
    ASSERT_TRUE(PressKeys(Env(), {"ctrl+s"}));
    ASSERT_TRUE(WaitFor([this] { return QFile::exists(file) && !Doc()->IsModified(); })) << "not saved";
    EXPECT_EQ(SavedColumnA(), std::vector<std::string>{Cp932("やまだ")});
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();

    ClickCell(1, 0);
    ASSERT_TRUE(TypeRomaji(Env(), "kawa"));
    ASSERT_TRUE(WaitFor([this] { return Reading() == QStringLiteral("かわ"); })) << Reading().toStdString();
    messages.answers = {IDYES};
    // The close box at the right end of the title bar the window manager
    // draws around the main window.
    const QRect outer = Frame().frameGeometry();
    const int bar = Frame().geometry().top() - outer.top();
    ASSERT_GT(bar, 4) << "no title bar";
    ASSERT_TRUE(RunXDoTool(Env(), {"mousemove", "--sync", QString::number(outer.right() - bar / 2),
                                   QString::number(outer.top() + bar / 2), "click", "1"}));
    ASSERT_TRUE(WaitFor([this] { return !Frame().isVisible(); })) << "the window stayed";
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("変更を保存しますか"))) << messages.lastText().toStdString();
    EXPECT_EQ(SavedColumnA(), (std::vector<std::string>{Cp932("やまだ"), Cp932("かわ")}));
}

// A save ends the cell's edit while the box has the keys, its reading still
// composing or committed: the grid takes the keys back, so Down moves to
// the next cell and the next reading opens its box there.
TEST_F(DataCellIme, AfterASaveTheGridTakesTheNextCell)
{
    std::vector<std::string> columnA;
    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "the reading committed" : "the reading composing");
        const int row = int(columnA.size());
        ClickCell(row, 0);
        ASSERT_TRUE(EnsureHiragana());
        ASSERT_TRUE(TypeRomaji(Env(), "yama"));
        ASSERT_TRUE(WaitFor([this] { return Reading() == QStringLiteral("やま"); })) << Reading().toStdString();
        if (committed) {
            ASSERT_TRUE(PressKeys(Env(), {"Return"}));
            ASSERT_TRUE(WaitFor([this] { return BoxText() == QStringLiteral("やま"); })) << BoxText().toStdString();
        }
        QFile::remove(file);
        ASSERT_TRUE(PressKeys(Env(), {"ctrl+s"}));
        ASSERT_TRUE(WaitFor([this] { return !data->IsEditing() && QFile::exists(file) && !Doc()->IsModified(); }))
            << "not saved";
        EXPECT_TRUE(WaitFor([this] { return QApplication::focusWidget() == data; }))
            << "the keys went to "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");

        ASSERT_TRUE(PressKeys(Env(), {"Down"}));
        EXPECT_TRUE(WaitFor([&] { return data->CurrentRow() == row + 1; })) << "the current cell stayed";
        ASSERT_TRUE(TypeRomaji(Env(), "kawa"));
        EXPECT_TRUE(WaitFor([this] { return Reading() == QStringLiteral("かわ"); }))
            << "no reading in the next cell: \"" << Reading().toStdString() << "\"";
        ASSERT_TRUE(PressKeys(Env(), {"Return", "Return", "ctrl+s"}));
        ASSERT_TRUE(WaitFor([this] { return !data->IsEditing() && !Doc()->IsModified(); })) << "not saved";
        columnA.push_back(Cp932("やま"));
        columnA.push_back(Cp932("かわ"));
        EXPECT_EQ(SavedColumnA(), columnA);
        EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    }
}

// A code typed into a cell with the input method on comes in full width:
// the cell keeps it as typed, and the JAN-13 frame over its column draws the
// bars of the code it stands for, not the digits as text.
TEST_F(DataCellIme, ACodeTypedInFullWidthDrawsItsBars)
{
    Doc()->ColumnTypes[0] = 3; // JAN-13
    auto *frame = new CLbFrameParts;
    frame->SetRectPoints({-250, -125}, {250, 125});
    frame->m_nColumn = 0;
    Page().AddPart(frame);

    ClickCell(0, 0);
    ASSERT_TRUE(EnsureHiragana());
    ASSERT_TRUE(TypeRomaji(Env(), "490123456789"));
    ASSERT_TRUE(WaitFor([this] { return Reading() == QStringLiteral("４９０１２３４５６７８９"); }))
        << Reading().toStdString();
    ASSERT_TRUE(PressKeys(Env(), {"Return"}));
    ASSERT_TRUE(WaitFor([this] { return !BoxText().isEmpty(); }));
    ASSERT_TRUE(PressKeys(Env(), {"Return"}));
    ASSERT_TRUE(WaitFor([this] { return !data->IsEditing(); }));
    ASSERT_EQ(Doc()->Records.size(), 1u);
    EXPECT_EQ(Doc()->Records[0]->Cell(0), Cp932("４９０１２３４５６７８９"));

    const std::vector<CLbParts *> parts{frame};
    const QImage label =
        CVeskView::PackedDibToImage(view->RenderToDib(&parts, 1000, 500, 500, 250, IntRect{-250, -125, 250, 125}));
    EXPECT_EQ(ZbarDecode(label), std::vector<std::string>{"EAN-13:4901234567894"});
}

// In a narrow column the box grows to the right and down as the text does,
// and shows the caret and the whole reading at every step: a reading longer
// than the cell, its commit, and a short reading typed after a long one was
// given up with Escape. With no room below it in a small window, it rises
// instead. What the box showed is what is stored.
TEST_F(DataCellIme, TheBoxKeepsWhatIsTypedInSight)
{
    ClickCell(0, 0);
    NarrowColumnA(40);
    const IntRect cell = data->GetCellRect(0, 0);
    ASSERT_TRUE(WaitFor([this] { return QApplication::focusWidget() == data && data->CurrentRow() == 0; }));
    ASSERT_TRUE(EnsureHiragana());
    ASSERT_TRUE(Composes("yamadatarou", QStringLiteral("やまだたろう"))) << Reading().toStdString();
    EXPECT_EQ(BoxHidesTheTyping(data->EditBox()), "");
    EXPECT_GT(data->EditBox()->width(), cell.Width()) << "the box did not grow";
    ASSERT_TRUE(PressKeys(Env(), {"Return"}));
    ASSERT_TRUE(WaitFor([this] { return BoxText() == QStringLiteral("やまだたろう"); })) << BoxText().toStdString();
    EXPECT_EQ(BoxHidesTheTyping(data->EditBox()), "");

    ASSERT_TRUE(Composes("kawakamikawashimakawaguti", QStringLiteral("かわかみかわしまかわぐち")))
        << Reading().toStdString();
    EXPECT_EQ(BoxHidesTheTyping(data->EditBox()), "");
    ASSERT_TRUE(PressKeys(Env(), {"Escape"}));
    ASSERT_TRUE(WaitFor([this] { return Reading().isEmpty(); })) << Reading().toStdString();
    ASSERT_TRUE(data->IsEditing());
    ASSERT_TRUE(Composes("kawa", QStringLiteral("かわ"))) << Reading().toStdString();
    EXPECT_EQ(BoxHidesTheTyping(data->EditBox()), "") << "after a reading given up";
    ASSERT_TRUE(PressKeys(Env(), {"Return"}));
    ASSERT_TRUE(WaitFor([this] { return BoxText() == QStringLiteral("やまだたろうかわ"); })) << BoxText().toStdString();
    EXPECT_EQ(BoxHidesTheTyping(data->EditBox()), "");
    ASSERT_TRUE(PressKeys(Env(), {"Return"}));
    ASSERT_TRUE(WaitFor([this] { return !data->IsEditing(); }));
    ASSERT_EQ(Doc()->Records.size(), 1u);
    EXPECT_EQ(Doc()->Records[0]->Cell(0), Cp932("やまだたろうかわ"));
    // The row shows the wrapped text in the column as it is.
    EXPECT_GT(data->GetCellRect(0, 0).Height(), cell.Height());

    // The data window made small, as its border dragged, its new row the
    // last it shows: the box has no room below, and rises.
    QWidget *frame = data->GetParentFrame();
    const int spare = data->height() - data->GetCellRect(1, 0).bottom - 2;
    frame->resize(300, frame->height() - spare);
    ASSERT_TRUE(WaitFor([&] { return data->width() < 300 && data->height() < data->GetCellRect(1, 0).bottom + 6; }))
        << data->height();
    ClickCell(1, 0);
    ASSERT_TRUE(Composes("sakurasakuramiyoshinoyamazakura", QStringLiteral("さくらさくらみよしのやまざくら")))
        << Reading().toStdString();
    EXPECT_EQ(BoxHidesTheTyping(data->EditBox()), "");
    ASSERT_TRUE(PressKeys(Env(), {"Return"}));
    ASSERT_TRUE(WaitFor([this] { return !BoxText().isEmpty(); }));
    EXPECT_EQ(BoxHidesTheTyping(data->EditBox()), "");
}

namespace {

constexpr unsigned kColumnWidthDialog = 33022;

// Ways of leaving the program's window while a cell's reading is being
// composed, and back: each ends with the main window in front again.
struct Leaving {
    const char *name;
    std::function<void(DataCellIme &)> go;
};

void LeaveByAMenuDialog(DataCellIme &t)
{
    // 列の幅 of the data window's 表示 menu: the menu dropped down with the
    // real mouse and the item chosen by its key. The dialog runs its own
    // loop: a timer, not this function, finds it once it has the keys and
    // leaves it with Escape.
    QAction *item = MenuItem(t.Frame(), kColumnWidthDialog);
    ASSERT_NE(item, nullptr);
    QMenuBar *bar = t.Frame().menuBar();
    QAction *top = nullptr;
    for (QAction *a : bar->actions())
        if (a->menu() && a->menu()->actions().contains(item))
            top = a;
    ASSERT_NE(top, nullptr);
    QMenu *menu = top->menu();
    bool left = false;
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &left] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isActiveWindow())
            return;
        poll->stop();
        poll->deleteLater();
        left = PressKeys(DataCellIme::Env(), {"Escape"});
    });
    poll->start(20);
    ASSERT_TRUE(DataCellIme::ClickAt(bar, bar->actionGeometry(top).center()));
    // The key goes to the menu once the display shows it.
    ASSERT_TRUE(WaitFor([&] { return menu->isVisible() && menu->windowHandle() && menu->windowHandle()->isExposed(); }))
        << "the menu did not drop down";
    ASSERT_TRUE(PressKeys(DataCellIme::Env(), {"w"}));
    const bool answered = WaitFor([&] { return left && !QApplication::activeModalWidget(); });
    if (!answered) {
        poll->stop();
        poll->deleteLater();
    }
    ASSERT_TRUE(answered) << "the dialog never came, or stayed";
}

void LeaveByAMinimise(DataCellIme &t)
{
    const QString window = QString::number(t.Frame().winId());
    ASSERT_TRUE(RunXDoTool(DataCellIme::Env(), {"windowminimize", "--sync", window}));
    ASSERT_TRUE(WaitFor([&] { return t.Frame().isMinimized() && !t.Frame().isActiveWindow(); }))
        << "the window was not minimised";
    ASSERT_TRUE(RunXDoTool(DataCellIme::Env(), {"windowactivate", "--sync", window}));
}

void LeaveForAnotherProgram(DataCellIme &t)
{
    const QString xmessage = QStandardPaths::findExecutable(QStringLiteral("xmessage"));
    if (xmessage.isEmpty())
        GTEST_SKIP() << "no xmessage on this machine";
    QProcess other;
    other.setProcessEnvironment(DataCellIme::Env());
    other.start(xmessage, {QStringLiteral("-name"), QStringLiteral("vesk-cell-test"), QStringLiteral("another program")});
    ASSERT_TRUE(other.waitForStarted());
    QString found;
    ASSERT_TRUE(WaitFor([&] {
        return RunXDoTool(DataCellIme::Env(), {"search", "--onlyvisible", "--classname", "vesk-cell-test"}, &found) &&
               !found.trimmed().isEmpty();
    }));
    const QString window = found.trimmed().section(QLatin1Char('\n'), 0, 0);
    ASSERT_TRUE(RunXDoTool(DataCellIme::Env(), {"windowactivate", "--sync", window}));
    ASSERT_TRUE(WaitFor([&] { return !t.Frame().isActiveWindow(); })) << "the other program never had the keys";
    ASSERT_TRUE(RunXDoTool(DataCellIme::Env(), {"windowactivate", "--sync", QString::number(t.Frame().winId())}));
    other.kill();
    other.waitForFinished();
}

} // namespace

// Leaving the window with a reading being composed in a cell ends the
// typing every time, whatever the way: the cell holds the reading, and
// back in the window the grid has the keys, so that the next reading opens
// the cell anew and replaces what it holds, as typing on a filled cell
// does. Each way is taken twice.
TEST_F(DataCellIme, LeavingTheWindowStoresTheCellEveryTime)
{
    const Leaving ways[] = {
        {"a dialog from the menus", LeaveByAMenuDialog},
        {"a minimise", LeaveByAMinimise},
        {"another program's window", LeaveForAnotherProgram},
    };
    ASSERT_TRUE(EnsureHiragana());
    int row = 0;
    for (int round = 0; round < 2; ++round) {
        for (const Leaving &way : ways) {
            SCOPED_TRACE(std::string(way.name) + ", round " + std::to_string(round + 1));
            ClickCell(row, 0);
            ASSERT_TRUE(Composes("yama", QStringLiteral("やま"))) << Reading().toStdString();
            way.go(*this);
            if (HasFatalFailure() || IsSkipped())
                return;
            ASSERT_TRUE(WaitFor([this] { return Frame().isActiveWindow() && !Frame().isMinimized(); }))
                << "the main window did not come back";
            EXPECT_TRUE(WaitFor([this] { return !data->IsEditing(); })) << "the box stayed open";
            ASSERT_GT(Doc()->Records.size(), size_t(row));
            EXPECT_EQ(Doc()->Records[size_t(row)]->Cell(0), Cp932("やま"));
            ASSERT_TRUE(WaitFor([this] { return QApplication::focusWidget() == data; }))
                << "the keys went to "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
            ASSERT_TRUE(Composes("kawa", QStringLiteral("かわ"))) << Reading().toStdString();
            EXPECT_EQ(BoxText(), QString()) << "the box went on with what it held";
            ASSERT_TRUE(PressKeys(Env(), {"Return", "Return"}));
            ASSERT_TRUE(WaitFor([this] { return !data->IsEditing(); }));
            EXPECT_EQ(Doc()->Records[size_t(row)]->Cell(0), Cp932("かわ"));
            ++row;
        }
    }
}

// Tab on the grid with no box open moves on to the next cell, as it does
// from an open box: the next typing goes into that cell, not into the one
// the user meant to leave.
TEST_F(DataCellIme, TabOnTheGridMovesToTheNextCell)
{
    ClickCell(0, 0);
    ASSERT_TRUE(PressKeys(Env(), {"Tab"}));
    EXPECT_TRUE(WaitFor([this] { return data->CurrentColumn() == 1; })) << "column " << data->CurrentColumn();
    EXPECT_EQ(QApplication::focusWidget(), data);
    ASSERT_TRUE(EnsureHiragana());
    ASSERT_TRUE(Composes("yama", QStringLiteral("やま")));
    ASSERT_TRUE(PressKeys(Env(), {"Return"}));
    ASSERT_TRUE(WaitFor([this] { return BoxText() == QStringLiteral("やま"); }));
    ASSERT_TRUE(PressKeys(Env(), {"Return"}));
    ASSERT_TRUE(WaitFor([this] { return !data->IsEditing(); }));
    ASSERT_EQ(Doc()->Records.size(), 1u);
    EXPECT_EQ(Doc()->Records[0]->Cell(0), "");
    EXPECT_EQ(Doc()->Records[0]->Cell(1), Cp932("やま"));
}

// Numbers typed with the input method on come full width: a column shown
// as currency or with separators formats them as it formats ASCII digits,
// and the yen sign copies from the printed PDF as the yen sign it shows.
// The cells keep what was typed.
TEST_F(DataCellIme, NumbersTypedFullWidthPrintInTheirColumnsFormat)
{
    // The merge frames of columns A (通貨) and B (桁区切り) on the label,
    // generic data (no column laid out as an address).
    Doc()->AddressData = 0;
    const struct {
        int column;
        int32_t format;
        double top;
    } frames[] = {{0, CLbFrameParts::kFormatCurrency, -300}, {1, CLbFrameParts::kFormatSeparated, 100}};
    for (const auto &f : frames) {
        auto *frame = new CLbFrameParts;
        frame->AddPoint({-400, f.top});
        frame->MoveHandle(nullptr, 4, 400, f.top + 200);
        frame->m_nColumn = f.column;
        frame->m_nNumberFormat = f.format;
        Page().AddPart(frame);
    }
    ClickCell(0, 0);
    ASSERT_TRUE(EnsureHiragana());
    ASSERT_TRUE(Composes("1200", QStringLiteral("１２００")));
    ASSERT_TRUE(PressKeys(Env(), {"Return"}));
    ASSERT_TRUE(WaitFor([this] { return BoxText() == QStringLiteral("１２００"); }));
    ASSERT_TRUE(PressKeys(Env(), {"Tab"}));
    ASSERT_TRUE(WaitFor([this] { return !data->IsEditing() && data->CurrentColumn() == 1; }));
    ASSERT_TRUE(Composes("1234567", QStringLiteral("１２３４５６７")));
    ASSERT_TRUE(PressKeys(Env(), {"Return"}));
    ASSERT_TRUE(WaitFor([this] { return BoxText() == QStringLiteral("１２３４５６７"); }));
    ASSERT_TRUE(PressKeys(Env(), {"Return"}));
    ASSERT_TRUE(WaitFor([this] { return !data->IsEditing(); }));
    ASSERT_EQ(Doc()->Records.size(), 1u);
    EXPECT_EQ(Doc()->Records[0]->Cell(0), Cp932("１２００"));
    EXPECT_EQ(Doc()->Records[0]->Cell(1), Cp932("１２３４５６７"));

    const QString printed = PrintedText();
    EXPECT_TRUE(printed.contains(QStringLiteral("¥1,200"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("1,234,567"))) << printed.toStdString();
}

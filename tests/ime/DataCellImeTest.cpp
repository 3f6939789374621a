// Japanese typed into the data window's cells as a person types it: romaji
// keys pressed on the display, turned into a reading by the real input
// method (IBus with Anthy). A reading begun on the grid itself keeps every
// letter, a reading still being composed when the layout is saved or its
// window closed is stored in its cell (the saved file read back), and a
// code typed in full width is the code for the label's barcode.
#include "ImeFixture.h"

#include "codeparts/LbFrameParts.h"
#include "data/DataView.h"
#include "platform/Codepage.h"
#include "support/Zbar.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace {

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

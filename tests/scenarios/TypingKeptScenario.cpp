// What is typed into a text is neither lost nor silently changed by what the
// user does next without leaving the text first: a command that changes the
// label ends the typing as an undo step of its own, the whole sheet or the
// back side ends it on its own label. And the data window's undo never
// brings back records that a data file replaced.
#include "Scenario.h"

#include "../support/SampleLayout.h"

#include "app/MainFrame.h"
#include "app/ToolBars.h"
#include "data/DataView.h"
#include "document/ViewFileDialog.h"
#include "parts/LbGroupParts.h"
#include "platform/ui/CommandIds.h"
#include "textparts/LbTextParts.h"
#include "view/VeskTextView.h"

#include <QFile>
#include <QFileDialog>
#include <QMdiArea>
#include <QTest>

namespace {

constexpr unsigned kRectangle = 32884, kLoadParts = 33029, kCircleMark = 33051, kCheckMark = 33052,
                   kBackSide = 32993, kSaveGenericData = 33039;

struct TypingKept : Scenario {

    void SetUp() override
    {
        ASSERT_TRUE(Start());
        // The two marks ship in the program folder.
        for (const char *mark : {"Circle.ptp", "Check.ptp"})
            QFile::copy(QStringLiteral(VESK_SOURCE_DIR "/data/") + mark, app->m_strExecFolder + "/" + mark);
    }
    void Keys(int key, Qt::KeyboardModifiers mods = {})
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), mods);
        QApplication::processEvents();
    }
    CLbTextParts *TextOf(CLbPage &page)
    {
        for (CLbParts *p : page.GetParts())
            if (auto *t = dynamic_cast<CLbTextParts *>(p))
                return t;
        return nullptr;
    }
    // A text "Hello" written in a new frame and left; then opened again by
    // a double click and "ABC" typed at its end: the text is still being
    // typed into.
    CLbTextParts *TypeIntoText(const CRectD &frame, const CPointD &outside)
    {
        Button(Frame().m_wndEditBar, kHorizontalText);
        Drag(frame.left, frame.top, frame.right, frame.bottom);
        Type(QStringLiteral("Hello"));
        Click(outside.x, outside.y);
        CLbTextParts *text = TextOf(Page());
        if (!text)
            return nullptr;
        EXPECT_EQ(text->GetText(), "Hello");
        const CPointD centre = Box(text).CenterPoint();
        DoubleClick(centre.x, centre.y);
        QApplication::processEvents();
        EXPECT_NE(View()->TextPane, nullptr);
        Keys(Qt::Key_End);
        Type(QStringLiteral("ABC"));
        return text;
    }
};

// Double click a text, type ABC and, without leaving it, give a command that
// changes the label: the typing stays, and undo takes back the command
// alone; one undo more takes back the typing. Saved and read back, the
// label is what the screen showed.
TEST_F(TypingKept, ACommandWhileTypingLeavesTheTypingAsAStepOfItsOwn)
{
    const QString parts = tmp.filePath("docs/mark.pfb");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VESK_SOURCE_DIR "/data/Circle.ptp"), parts));
    const struct {
        const char *what;
        std::function<void()> command;
    } commands[] = {
        {"the ○印 button", [&] { Button(Frame().m_wndTextAlignBar, kCircleMark); }},
        {"the レ点 button", [&] { Button(Frame().m_wndTextAlignBar, kCheckMark); }},
        {"部品呼び出し",
         [&] {
             WhenModal([&](QWidget *w) {
                 auto *dlg = dynamic_cast<CViewFileDialog *>(w);
                 ASSERT_NE(dlg, nullptr);
                 dlg->FileChooser()->selectFile(parts);
                 static_cast<QDialog *>(dlg->FileChooser())->accept();
             });
             Menu(kLoadParts);
             // The dialog gone, the main window is active again.
             QApplication::setActiveWindow(&Frame());
             QApplication::processEvents();
         }},
        {"a rectangle drawn", [&] {
             Button(Frame().m_wndEditBar, kRectangle);
             Drag(200, 300, 500, 600);
         }},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.what);
        messages.answers = {IDNO}; // the layout before is not kept
        ASSERT_NE(ShowNewLayout(*app), nullptr);
        CLbTextParts *text = TypeIntoText(CRectD(-300, -200, 100, -120), {-600, 500});
        ASSERT_NE(text, nullptr);

        c.command();
        EXPECT_EQ(View()->TextPane, nullptr);
        ASSERT_EQ(Parts().size(), 2u);
        EXPECT_EQ(text->GetText(), "HelloABC");
        // The keys go to the layout again, not into the text.
        ASSERT_EQ(QApplication::focusWidget(), View());

        // Undo puts copies in place of the parts.
        Keys(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(Parts().size(), 1u);
        ASSERT_NE(TextOf(Page()), nullptr);
        EXPECT_EQ(TextOf(Page())->GetText(), "HelloABC");
        Keys(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(Parts().size(), 1u);
        EXPECT_EQ(TextOf(Page())->GetText(), "Hello");
        Keys(Qt::Key_Y, Qt::ControlModifier);
        ASSERT_EQ(Parts().size(), 1u);
        EXPECT_EQ(TextOf(Page())->GetText(), "HelloABC");
    }
    {
        STEP("saved and opened again: the text as typed, no mark");
        const QString file = tmp.filePath("docs/typed.vpf");
        fileAnswers = {file};
        Menu(ui::ID_FILE_SAVE_AS);
        ASSERT_FALSE(Doc()->IsModified());
        Menu(ui::ID_FILE_CLOSE);
        fileAnswers = {file};
        Menu(ui::ID_FILE_OPEN);
        ASSERT_NE(View(), nullptr);
        ASSERT_EQ(Parts().size(), 1u);
        ASSERT_NE(TextOf(Page()), nullptr);
        EXPECT_EQ(TextOf(Page())->GetText(), "HelloABC");
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// Typing, then the whole sheet or the back side: the typing ends on its own
// label, and the keys no longer go into the text.
TEST_F(TypingKept, TheWholeSheetAndTheBackSideEndTheTyping)
{
    sample::MakeTwelveLabels(*Doc(), 0);
    View()->OnPaperChanged();
    QApplication::processEvents();
    CLbPage *first = View()->CurPage;
    CLbTextParts *text = TypeIntoText(CRectD(-300, -150, 100, -80), {-350, 150});
    ASSERT_NE(text, nullptr);
    {
        STEP("the whole sheet");
        Button(Frame().m_wndBasicBar, kSheetView);
        ASSERT_EQ(View()->SheetView, 1);
        EXPECT_EQ(View()->TextPane, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), View());
        Type(QStringLiteral("Q"));
        EXPECT_EQ(text->GetText(), "HelloABC");
        EXPECT_EQ(first->m_pInPlaceEditPart, nullptr);
    }
    {
        STEP("back to the label, typing again, then the back side");
        Button(Frame().m_wndBasicBar, kSheetView);
        ASSERT_EQ(View()->SheetView, 0);
        ASSERT_EQ(View()->CurPage, first);
        const CPointD centre = Box(text).CenterPoint();
        DoubleClick(centre.x, centre.y);
        ASSERT_NE(View()->TextPane, nullptr);
        Keys(Qt::Key_End);
        Type(QStringLiteral("D"));
        Button(Frame().m_wndBasicBar, kBackSide);
        ASSERT_EQ(Doc()->ActiveSide, 0);
        EXPECT_NE(View()->CurPage, first);
        EXPECT_EQ(View()->TextPane, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), View());
        Type(QStringLiteral("Q"));
        EXPECT_EQ(text->GetText(), "HelloABCD");
        EXPECT_TRUE(View()->CurPage->GetParts().empty());
    }
}

// The data window's undo goes back over its own edits only: after a data
// file replaced the records it has nothing to bring back, and an edit of
// the label neither adds to its steps nor takes them away.
TEST_F(TypingKept, TheDataWindowsUndoNeverBringsBackReplacedRecords)
{
    Menu(kOpenDataWindow);
    CDataView *data = nullptr;
    for (ui::View *v : Doc()->GetViews())
        if (auto *d = dynamic_cast<CDataView *>(v))
            data = d;
    ASSERT_NE(data, nullptr);
    auto typeInCell = [&](int row, int column, const QString &text) {
        const IntRect cell = data->GetCellRect(row, column);
        QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 5));
        Type(text);
        Keys(Qt::Key_Return);
    };
    auto cell = [&](int row) { return std::string(Doc()->Records.at(size_t(row))->Cell(0)); };
    const QString file = tmp.filePath("docs/names.vdf");
    {
        STEP("a record typed and saved as generic data, then changed");
        typeInCell(0, 0, QStringLiteral("old"));
        ASSERT_EQ(cell(0), "old");
        app->MainFrame()->MdiClient()->setActiveSubWindow(View()->GetParentFrame());
        fileAnswers = {file};
        Menu(kSaveGenericData);
        ASSERT_TRUE(QFile::exists(file));
        typeInCell(0, 0, QStringLiteral("new"));
        typeInCell(1, 2, QStringLiteral("more"));
        ASSERT_EQ(cell(0), "new");
        ASSERT_TRUE(data->CanUndo());
    }
    {
        STEP("the data file read: the records from the file, at the first cell, nothing to undo");
        app->MainFrame()->MdiClient()->setActiveSubWindow(View()->GetParentFrame());
        fileAnswers = {file};
        messages.answers = {IDNO}; // the changed records are not saved
        Menu(ui::ID_FILE_OPEN);
        ASSERT_EQ(Doc()->Records.size(), 1u);
        EXPECT_EQ(cell(0), "old");
        EXPECT_EQ(app->MainFrame()->MdiClient()->activeSubWindow(), data->GetParentFrame());
        EXPECT_EQ(data->CurrentRow(), 0);
        EXPECT_EQ(data->CurrentColumn(), 0);
        EXPECT_FALSE(data->CanUndo());
        data->setFocus();
        Keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(cell(0), "old");
        EXPECT_EQ(Doc()->Records.size(), 1u);
    }
    {
        STEP("an edit of the label: the data window's steps stay, and go back over its own edit only");
        typeInCell(0, 0, QStringLiteral("again"));
        ASSERT_TRUE(data->CanUndo());
        app->MainFrame()->MdiClient()->setActiveSubWindow(View()->GetParentFrame());
        View()->setFocus();
        Button(Frame().m_wndEditBar, kRectangle);
        Drag(200, 300, 500, 600);
        ASSERT_EQ(Parts().size(), 1u);
        EXPECT_EQ(cell(0), "again");
        ASSERT_TRUE(data->CanUndo());
        app->MainFrame()->MdiClient()->setActiveSubWindow(data->GetParentFrame());
        data->setFocus();
        Keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(cell(0), "old");
        EXPECT_EQ(Parts().size(), 1u);
        EXPECT_FALSE(data->CanUndo()) << "nothing before the file was read";
    }
}

} // namespace

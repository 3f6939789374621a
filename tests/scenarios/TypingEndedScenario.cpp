// Leaving a text that is being typed by any other way than a click in the
// layout: through the object list, with Esc, or with a command. The typing
// ends before anything acts on the parts, an empty text goes without taking
// the program with it, and the keys go where the user then looks. And a
// data file imported into the records leaves nothing for the data window's
// undo to mix into them.
#include "Scenario.h"

#include "app/MainFrame.h"
#include "app/PartsDlgBar.h"
#include "data/DataView.h"
#include "data/ImportItemDlg.h"
#include "platform/ui/Dialog.h"
#include "textparts/LbTextParts.h"
#include "view/VeskTextView.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QTest>

namespace {

constexpr unsigned kTypingEndedRectangleTool = 32884, kTypingEndedFlipHorizontally = 32835;

struct TypingEnded : Scenario {
    void SetUp() override { ASSERT_TRUE(Start()); }

    CPartsDlgBar &Bar() { return *Frame().m_partsList; }
    QListWidget &List() { return *Bar().List(); }
    // A mouse event on the object list's row, as a hand sends it.
    void ListMouse(QEvent::Type type, int row, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QWidget *port = List().viewport();
        const QPoint at = List().visualItemRect(List().item(row)).center();
        QMouseEvent e(type, QPointF(at), QPointF(port->mapToGlobal(at)), button, held, {});
        QApplication::sendEvent(port, &e);
        QApplication::processEvents();
    }
    void ListClick(int row)
    {
        ListMouse(QEvent::MouseButtonPress, row, Qt::LeftButton, Qt::LeftButton);
        ListMouse(QEvent::MouseButtonRelease, row, Qt::LeftButton, Qt::NoButton);
    }
    void ListDoubleClick(int row)
    {
        ListClick(row);
        ListMouse(QEvent::MouseButtonDblClick, row, Qt::LeftButton, Qt::LeftButton);
        ListMouse(QEvent::MouseButtonRelease, row, Qt::LeftButton, Qt::NoButton);
    }
    // The row of the object list that shows the part, or -1.
    int RowOf(CLbParts *part)
    {
        const auto &parts = Bar().Parts();
        const auto it = std::find(parts.begin(), parts.end(), part);
        return it == parts.end() ? -1 : int(it - parts.begin());
    }
    void KeyToFocus(int key, Qt::KeyboardModifiers mods = {})
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "the keys go nowhere";
        QTest::keyClick(focus, Qt::Key(key), mods);
        QApplication::processEvents();
        app->OnIdle(0);
    }
    // A new text frame dragged with 横書き文字, and what is typed into it;
    // the text is still being typed.
    CLbTextParts *StartText(const QString &typed)
    {
        Button(Frame().m_wndEditBar, kHorizontalText);
        Drag(-300, -200, 100, -120);
        if (!typed.isEmpty())
            Type(typed);
        auto *text = dynamic_cast<CLbTextParts *>(Page().m_pInPlaceEditPart);
        EXPECT_NE(text, nullptr);
        EXPECT_NE(View()->TextPane, nullptr);
        app->OnIdle(0);
        return text;
    }
};

// The text being typed is empty: opening it from the object list, or
// choosing it there and flipping it, ends the typing first; the empty text
// goes, and the program goes on.
TEST_F(TypingEnded, TheObjectListEndsAnEmptyTextBeforeItIsOpenedOrFlipped)
{
    const struct {
        const char *what;
        std::function<void(int row)> act;
    } cases[] = {
        {"a click on its entry, then 配置 → 水平反転",
         [&](int row) {
             ListClick(row);
             Command(kTypingEndedFlipHorizontally);
         }},
        {"a double click on its entry, OK on what opens",
         [&](int row) {
             // Before, 文字の設定 opened on the text being typed, and its OK
             // used the text that ending the typing had deleted.
             WhenModal([](QWidget *w) {
                 auto *buttons = w->findChild<QDialogButtonBox *>();
                 ASSERT_NE(buttons, nullptr) << w->windowTitle().toStdString();
                 buttons->button(QDialogButtonBox::Ok)->click();
             });
             ListDoubleClick(row);
         }},
    };
    for (const auto &c : cases) {
        STEP(c.what);
        messages.answers = {IDNO};
        ASSERT_NE(ShowNewLayout(*app), nullptr);
        CLbTextParts *text = StartText(QString());
        ASSERT_NE(text, nullptr);
        const int row = RowOf(text);
        ASSERT_GE(row, 0) << "the text being typed is listed";
        c.act(row);
        EXPECT_EQ(View()->TextPane, nullptr);
        EXPECT_TRUE(Parts().empty());
        EXPECT_TRUE(Bar().Parts().empty());
        EXPECT_EQ(List().count(), 0);
    }
}

// A rectangle, then a text typed: a click on the rectangle's entry ends the
// typing and chooses the rectangle alone, so Delete takes the rectangle and
// keeps the text as typed. Esc ends the typing too, and the layout takes
// the keys: Delete then takes the text just typed.
TEST_F(TypingEnded, TheListAndEscEndTheTypingAndTheKeysGoToTheLayout)
{
    Button(Frame().m_wndEditBar, kTypingEndedRectangleTool);
    Drag(100, 100, 400, 300);
    ASSERT_EQ(Parts().size(), 1u);
    CLbParts *rectangle = Parts().front();
    CLbTextParts *text = StartText(QStringLiteral("abc"));
    ASSERT_NE(text, nullptr);
    {
        STEP("a click on the rectangle's entry, then Delete");
        const int row = RowOf(rectangle);
        ASSERT_GE(row, 0);
        ListClick(row);
        EXPECT_EQ(View()->TextPane, nullptr);
        EXPECT_EQ(Selection(), std::vector<CLbParts *>{rectangle});
        KeyToFocus(Qt::Key_Delete);
        ASSERT_EQ(Parts(), std::vector<CLbParts *>{text});
        EXPECT_EQ(text->GetText(), "abc");
        EXPECT_EQ(Bar().Parts(), Parts());
    }
    {
        STEP("typing again, Esc, then Delete");
        const CPointD centre = Box(text).CenterPoint();
        DoubleClick(centre.x, centre.y);
        ASSERT_NE(View()->TextPane, nullptr);
        KeyToFocus(Qt::Key_End);
        Type(QStringLiteral("d"));
        KeyToFocus(Qt::Key_Escape);
        EXPECT_EQ(View()->TextPane, nullptr);
        EXPECT_EQ(text->GetText(), "abcd");
        EXPECT_EQ(QApplication::focusWidget(), View());
        KeyToFocus(Qt::Key_Delete);
        EXPECT_TRUE(Parts().empty());
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// Records typed in the data window, then a CSV file imported over them:
// Ctrl+Z in the data window brings back the records as they were before the
// file, whole, and Ctrl+Y the imported ones.
TEST_F(TypingEnded, UndoInTheDataWindowTakesTheImportBackWhole)
{
    Frame().activateWindow();
    QApplication::setActiveWindow(&Frame());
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
        KeyToFocus(Qt::Key_Return);
    };
    auto columnA = [&] {
        std::vector<std::string> out;
        for (const auto &r : Doc()->Records)
            out.push_back(std::string(r->Cell(0)));
        return out;
    };
    for (int row = 0; row < 4; ++row)
        typeInCell(row, 0, QStringLiteral("typed%1").arg(row));
    ASSERT_EQ(columnA().size(), 4u);
    ASSERT_TRUE(data->CanUndo());

    const QString csv = tmp.filePath("docs/members.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Sato,Tokyo\r\nIto,Osaka\r\n");
    }
    WhenModal([&](QWidget *w) {
        ASSERT_NE(dynamic_cast<CImportItemDlg *>(w), nullptr) << w->windowTitle().toStdString();
        Press(w, IDOK);
    });
    fileAnswers = {csv};
    ASSERT_TRUE(Command(kImportData));
    const std::vector<std::string> imported = {"Sato", "Ito"};
    ASSERT_EQ(columnA(), imported);

    // The dialog gone, the main window is active again.
    QApplication::setActiveWindow(&Frame());
    data->setFocus();
    const std::vector<std::string> typed = {"typed0", "typed1", "typed2", "typed3"};
    ASSERT_TRUE(data->CanUndo());
    KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(columnA(), typed);
    KeyToFocus(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(columnA(), imported);
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

} // namespace

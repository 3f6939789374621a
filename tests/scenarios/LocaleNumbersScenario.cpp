// Numbers as the user types and keeps them, whatever the locale the program
// starts under: the test run starts these once more under a German locale,
// whose C library reads "80.5" as 80 and writes a decimal comma. The point
// is the program's decimal point in its fields, its sheet list and its
// settings all the same.
#include "Scenario.h"

#include "../support/SampleLayout.h"

#include "foundation/widgets/NumberSpinBox.h"
#include "parts/LbFigParts.h"
#include "platform/ui/PropertySheet.h"
#include "props_figure/FigureSheet.h"
#include "sheets/FormData.h"
#include "sheets/SheetList.h"
#include "sheets/dialogs/DialogSupport.h"
#include "sheets/dialogs/UserSheet.h"
#include "sheets/dialogs/UserSheetEdit.h"
#include "view/PositionPage.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Commands and fields, named apart from the other scenarios' (the batched
// build compiles several files as one).
constexpr unsigned kFigureCommand = 32867, kAddGuideCommand = 32916, kUserSheetsCommand = 32864;
constexpr unsigned kPositionX = 1129, kPositionWidth = 1128, kLineWidthField = 1343;

struct LocaleNumbers : Scenario {
    CLbFigParts *rect = nullptr;

    void SetUp() override
    {
        // The guides are kept in the program's settings.
        Profile::setApp(&profile);
        ASSERT_TRUE(Start());
        // A rectangle whose left edge lies a fraction of a millimetre off
        // the grid, with a line of a whole point.
        OpenBuiltLayout(QStringLiteral("numbers.VPF"), [](CVeskDoc &doc) {
            auto *fig = sample::Figure(CLbFigParts::RECTANGLE, -151, -100, 149, 100, RGB(200, 220, 255));
            fig->Look().pen.dWidth = 1;
            doc.FrontPages[0]->AddPart(fig);
        });
        ASSERT_EQ(Parts().size(), 1u);
        rect = dynamic_cast<CLbFigParts *>(Parts()[0]);
        ASSERT_NE(rect, nullptr);
    }

    void TearDown() override
    {
        Scenario::TearDown();
        Profile::setApp(nullptr);
    }

    // The page of that kind brought to the front by its tab.
    template <typename P> static P *ShowPage(ui::PropertySheet &sheet)
    {
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (auto *p = dynamic_cast<P *>(sheet.GetPage(i))) {
                sheet.findChild<QTabWidget *>()->setCurrentWidget(p);
                QApplication::processEvents();
                return sheet.GetActivePage() == p ? p : nullptr;
            }
        return nullptr;
    }
    // Keys typed into a field after a click on it, in place of what it held.
    static void TypeInto(QLineEdit *field, const QString &text)
    {
        ASSERT_NE(field, nullptr);
        QApplication::setActiveWindow(field->window());
        QTest::mouseClick(field, Qt::LeftButton);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_EQ(focus, field);
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus, text);
    }
    static void PressOk(QWidget *dialog)
    {
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }
    // Alt+Return on the selected rectangle, the sheet answered by act.
    void Properties(const std::function<void(ui::PropertySheet &)> &act)
    {
        bool shown = false;
        Then([&](QWidget *w) {
            auto *sheet = dynamic_cast<ui::PropertySheet *>(w);
            ASSERT_NE(sheet, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            shown = true;
            act(*sheet);
        });
        // The main window in front again, as the sheet closed before left it.
        Frame().activateWindow();
        QApplication::setActiveWindow(&Frame());
        Click(0, 0);
        ASSERT_EQ(Selection(), std::vector<CLbParts *>{rect});
        View()->setFocus();
        QApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::AltModifier);
        QApplication::processEvents();
        EXPECT_TRUE(shown) << "no property sheet came";
    }
    // The text of a field of the position page as the sheet shows it.
    QString Shown(unsigned id)
    {
        QString text;
        Properties([&](ui::PropertySheet &sheet) {
            if (auto *page = ShowPage<CPositionPage>(sheet))
                text = ui::FindControl<QLineEdit>(page, id)->text();
            sheet.PressCancel();
        });
        return text;
    }
};

} // namespace

TEST_F(LocaleNumbers, ThePositionPageKeepsWhatItShowsAndTakesWhatIsTyped)
{
    {
        STEP("OK with nothing typed leaves the rectangle where it is");
        const CRectD before = Box(rect);
        QString x;
        Properties([&](ui::PropertySheet &sheet) {
            auto *page = ShowPage<CPositionPage>(sheet);
            ASSERT_NE(page, nullptr);
            x = ui::FindControl<QLineEdit>(page, kPositionX)->text();
            PressOk(&sheet);
        });
        EXPECT_TRUE(x.contains(QLatin1Char('.')) && !x.endsWith(QLatin1String(".0"))) << x.toStdString();
        const CRectD after = Box(rect);
        EXPECT_DOUBLE_EQ(after.left, before.left);
        EXPECT_DOUBLE_EQ(after.right, before.right);
    }
    const struct {
        unsigned id;
        const char *typed;
    } cases[] = {{kPositionWidth, "80.5"}, {kPositionX, "84.9"}, {kPositionWidth, "63.7"}};
    for (const auto &c : cases) {
        STEP(std::string("typed ") + c.typed);
        Properties([&](ui::PropertySheet &sheet) {
            auto *page = ShowPage<CPositionPage>(sheet);
            ASSERT_NE(page, nullptr);
            TypeInto(ui::FindControl<QLineEdit>(page, c.id), QString::fromUtf8(c.typed));
            PressOk(&sheet);
        });
        const double typed = ReadNumber(QString::fromUtf8(c.typed)).value_or(-1);
        const CRectD box = Box(rect);
        if (c.id == kPositionWidth) {
            EXPECT_NEAR(box.right - box.left, typed * 10, 1e-6);
        }
        // The page shows a tenth of a millimetre: what it shows again is
        // what was typed, to that.
        EXPECT_EQ(ReadNumber(Shown(c.id)).value_or(-1), std::round(typed * 10) / 10);
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

TEST_F(LocaleNumbers, TheLinePageTakesAFractionOfAPoint)
{
    Click(0, 0);
    ASSERT_EQ(Selection(), std::vector<CLbParts *>{rect});
    Then([&](QWidget *w) {
        auto *sheet = dynamic_cast<CFigureSheet *>(w);
        ASSERT_NE(sheet, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            if (sheet->GetPage(i) == &sheet->m_set.m_linePage)
                sheet->findChild<QTabWidget *>()->setCurrentWidget(sheet->GetPage(i));
        TypeInto(ui::FindControl<QLineEdit>(&sheet->m_set.m_linePage, kLineWidthField), QStringLiteral("2.5"));
        PressOk(sheet);
    });
    Menu(kFigureCommand);
    EXPECT_DOUBLE_EQ(rect->Look().pen.dWidth, 2.5);
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

TEST_F(LocaleNumbers, TheUserSheetEditorShowsAndWritesItsSizesWithThePoint)
{
    const QString list = QDir(app->m_folders.appData).filePath(QStringLiteral("USER.VLI"));
    QString paperWidth;
    SheetDialog::ModalResponder responder([&](SheetDialog &d) {
        auto press = [&d](int id) {
            auto *button = d.findChild<QPushButton *>(QStringLiteral("id%1").arg(id));
            ASSERT_NE(button, nullptr) << id;
            QTest::mouseClick(button, Qt::LeftButton);
        };
        if (auto *editor = dynamic_cast<CUserSheetEdit *>(&d)) {
            paperWidth = editor->Edit(CUserSheetEdit::PaperWidth)->text();
            // 固定: labels of one size in rows and columns.
            auto *grid = d.findChild<QAbstractButton *>(QStringLiteral("id1147"));
            ASSERT_NE(grid, nullptr);
            QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(8, grid->height() / 2));
            TypeInto(d.findChild<QLineEdit *>(QStringLiteral("id1477")), QStringLiteral("MINE"));
            TypeInto(editor->Edit(CUserSheetEdit::LabelWidth), QStringLiteral("80.5"));
            TypeInto(editor->Edit(CUserSheetEdit::LabelHeight), QStringLiteral("40.25"));
            press(1);
            EXPECT_FALSE(d.isVisible()) << "the editor refused its values";
            return;
        }
        ASSERT_NE(dynamic_cast<CUserSheet *>(&d), nullptr) << "another dialog came";
        press(1290); // 新規作成, answered above
        press(1);    // 保存して終了
    });
    Menu(kUserSheetsCommand);
    EXPECT_EQ(paperWidth, QStringLiteral("210.0"));
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("80.500,40.250")) << bytes.constData();
    SheetPtrList back;
    ASSERT_EQ(ReadUserSheetFile(list.toStdString(), back), UserListState::Read);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->productName, "MINE");
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
}

TEST_F(LocaleNumbers, AGuideComesBackAsTheOneThatWasKept)
{
    Menu(kAddGuideCommand); // a cross at the label's centre
    ASSERT_EQ(View()->HorzGuides.size(), 1u);
    EXPECT_EQ(profile.GetProfileString("Config", "GuidelineHorzPos", ""), "0.0");
    EXPECT_EQ(profile.GetProfileString("Config", "GuidelineVertPos", ""), "0.0");
    ASSERT_TRUE(Command(ui::ID_FILE_CLOSE));
    ASSERT_NE(ShowNewLayout(*app), nullptr);
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->HorzGuides, std::vector<double>{0.0});
    EXPECT_EQ(View()->VertGuides, std::vector<double>{0.0});
}

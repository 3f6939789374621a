// The user's own sheets through ﾕｰｻﾞｰｼｰﾄ作成, as the user makes and keeps
// them: sizes finer than a tenth of a millimetre typed into the editor, or
// a maker's sheet copied as its list gives it, come back in the editor as
// they are, and its OK with nothing typed writes USER.VLI again byte for
// byte. A number the editor refuses gets the keys, selected to be typed over.
#include "Scenario.h"

#include "sheets/dialogs/DialogSupport.h"
#include "sheets/dialogs/SelectForm.h"
#include "sheets/dialogs/UserSheet.h"
#include "sheets/dialogs/UserSheetEdit.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr unsigned kUserSheetsMenu = 32864;

struct UserSheetKept : Scenario {
    void SetUp() override { ASSERT_TRUE(Start()); }

    QByteArray ListBytes()
    {
        QFile file(QDir(app->m_folders.appData).filePath(QStringLiteral("USER.VLI")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no USER.VLI)");
    }
    static void Click(QWidget &dialog, int id)
    {
        auto *button = dialog.findChild<QAbstractButton *>(QStringLiteral("id%1").arg(id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    // Keys typed into a field after a click on it, over what it held.
    static void TypeInto(QLineEdit *field, const QString &text)
    {
        ASSERT_NE(field, nullptr);
        QApplication::setActiveWindow(field->window());
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    // The manager opened by its menu item; manager answers it (its buttons
    // pressed), editor the editor it opens.
    void RunManager(const std::function<void(CUserSheet &)> &manager,
                    const std::function<void(CUserSheetEdit &)> &editor,
                    const std::function<void(CSelectForm &)> &chooser = {})
    {
        SheetDialog::ModalResponder responder([&](SheetDialog &d) {
            if (auto *e = dynamic_cast<CUserSheetEdit *>(&d))
                editor(*e);
            else if (auto *c = dynamic_cast<CSelectForm *>(&d); c && chooser)
                chooser(*c);
            else if (auto *m = dynamic_cast<CUserSheet *>(&d))
                manager(*m);
            else
                ADD_FAILURE() << "another dialog came: " << d.windowTitle().toStdString();
        });
        Menu(kUserSheetsMenu);
    }
    // The editor's OK with nothing typed; it closes without a word.
    void UntouchedOk(CUserSheetEdit &e)
    {
        const size_t said = messages.shown.size();
        Click(e, 1);
        EXPECT_FALSE(e.isVisible()) << "the editor stayed";
        EXPECT_EQ(messages.shown.size(), said) << messages.lastText().toStdString();
    }
};

TEST_F(UserSheetKept, AnUntouchedEditKeepsSizesFinerThanATenth)
{
    STEP("新規作成: 固定, 縦 3, 高さ 40.25, 上余白 12.25");
    RunManager([](CUserSheet &m) { Click(m, 1290), Click(m, 1); },
               [](CUserSheetEdit &e) {
                   Click(e, 1147);
                   TypeInto(e.findChild<QLineEdit *>(QStringLiteral("id1477")), QStringLiteral("MINE"));
                   TypeInto(e.Edit(CUserSheetEdit::Rows), QStringLiteral("3"));
                   TypeInto(e.Edit(CUserSheetEdit::LabelHeight), QStringLiteral("40.25"));
                   TypeInto(e.Edit(CUserSheetEdit::Top), QStringLiteral("12.25"));
                   Click(e, 1);
                   EXPECT_FALSE(e.isVisible()) << "the editor refused its values";
               });
    const QByteArray made = ListBytes();
    EXPECT_TRUE(made.contains("Fixed = 0,50.000,40.250\r\n")) << made.constData();
    EXPECT_TRUE(made.contains("FixedVertPos = 12.250, 52.500, 92.750\r\n")) << made.constData();

    STEP("修正, OK with nothing typed");
    QString shown[2];
    RunManager([](CUserSheet &m) { Click(m, 1390), Click(m, 1); },
               [&](CUserSheetEdit &e) {
                   shown[0] = e.Edit(CUserSheetEdit::LabelHeight)->text();
                   shown[1] = e.Edit(CUserSheetEdit::Top)->text();
                   UntouchedOk(e);
               });
    EXPECT_EQ(shown[0], QStringLiteral("40.25"));
    EXPECT_EQ(shown[1], QStringLiteral("12.25"));
    EXPECT_EQ(ListBytes(), made);
}

// A maker's sheet whose rows are listed from the bottom up (エーワン 28191:
// labels 38 × 74.25 at 222.75, 148.5, 74.25 and 0) is copied as it lies on
// the paper: no warning that its labels leave the paper, and its positions
// as the list gives them.
TEST_F(UserSheetKept, ASheetCopiedFromAMakersListKeepsItsGrid)
{
    QString top, height;
    RunManager([](CUserSheet &m) { Click(m, 1291), Click(m, 1); },
               [&](CUserSheetEdit &e) {
                   top = e.Edit(CUserSheetEdit::Top)->text();
                   height = e.Edit(CUserSheetEdit::LabelHeight)->text();
                   UntouchedOk(e);
               },
               [](CSelectForm &c) {
                   QListWidgetItem *line = nullptr;
                   for (int row = 0; row < c.m_list->count() && !line; ++row)
                       if (c.m_list->item(row)->text().contains(QStringLiteral("28191")))
                           line = c.m_list->item(row);
                   ASSERT_NE(line, nullptr) << "28191 is not listed";
                   c.m_list->scrollToItem(line);
                   QTest::mouseClick(c.m_list->viewport(), Qt::LeftButton, {},
                                     c.m_list->visualItemRect(line).center());
                   Click(c, 1);
               });
    EXPECT_EQ(top, QStringLiteral("0.0"));
    EXPECT_EQ(height, QStringLiteral("74.25"));
    const QByteArray list = ListBytes();
    EXPECT_TRUE(list.contains("Fixed = 0,38.000,74.250\r\n")) << list.constData();
    EXPECT_TRUE(list.contains("FixedHorzPos = 20.000, 58.000, 96.000, 134.000, 172.000\r\n")) << list.constData();
    EXPECT_TRUE(list.contains("FixedVertPos = 222.750, 148.500, 74.250, 0.000\r\n")) << list.constData();
}

// The same maker's sheet copied and edited in one value: only the axis that
// value belongs to is laid out anew, and it runs the way the list ran, so
// that label 1 stays the one at the bottom and records, the start label and
// per-label designs print where they did.
TEST_F(UserSheetKept, AnEditedCopyOfABottomUpSheetKeepsItsOrder)
{
    const struct {
        CUserSheetEdit::Field field;
        const char *typed, *horizontal, *vertical;
    } cases[] = {
        {CUserSheetEdit::LabelWidth, "37", "20.000, 57.000, 94.000, 131.000, 168.000",
         "222.750, 148.500, 74.250, 0.000"},
        {CUserSheetEdit::HGap, "0.5", "20.000, 58.500, 97.000, 135.500, 174.000",
         "222.750, 148.500, 74.250, 0.000"},
        {CUserSheetEdit::LabelHeight, "74", "20.000, 58.000, 96.000, 134.000, 172.000",
         "222.000, 148.000, 74.000, 0.000"},
        {CUserSheetEdit::VGap, "0.2", "20.000, 58.000, 96.000, 134.000, 172.000",
         "223.350, 148.900, 74.450, 0.000"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString name = QStringLiteral("28191-%1").arg(++n);
        // Labels reaching past the paper's edge are asked about; kept.
        messages.answers = {IDYES, IDYES};
        RunManager([](CUserSheet &m) { Click(m, 1291), Click(m, 1); },
                   [&](CUserSheetEdit &e) {
                       TypeInto(e.findChild<QLineEdit *>(QStringLiteral("id1477")), name);
                       TypeInto(e.Edit(c.field), QString::fromLatin1(c.typed));
                       Click(e, 1);
                       EXPECT_FALSE(e.isVisible()) << messages.lastText().toStdString();
                   },
                   [](CSelectForm &f) {
                       QListWidgetItem *line = nullptr;
                       for (int row = 0; row < f.m_list->count() && !line; ++row)
                           if (f.m_list->item(row)->text().contains(QStringLiteral("28191")))
                               line = f.m_list->item(row);
                       ASSERT_NE(line, nullptr) << "28191 is not listed";
                       f.m_list->scrollToItem(line);
                       QTest::mouseClick(f.m_list->viewport(), Qt::LeftButton, {},
                                         f.m_list->visualItemRect(line).center());
                       Click(f, 1);
                   });
        const QByteArray list = ListBytes();
        const qsizetype at = list.indexOf("ProductName = " + name.toLatin1() + "\r\n");
        ASSERT_GE(at, 0) << list.constData();
        const qsizetype end = list.indexOf("\r\n\r\n", at);
        const QByteArray sheet = list.mid(at, end < 0 ? -1 : end + 2 - at);
        EXPECT_TRUE(sheet.contains(QByteArray("FixedHorzPos = ") + c.horizontal + "\r\n")) << sheet.constData();
        EXPECT_TRUE(sheet.contains(QByteArray("FixedVertPos = ") + c.vertical + "\r\n")) << sheet.constData();
    }
}

// Each number the editor refuses at OK leaves the keys in its field with
// the text selected, so the next keys replace it.
TEST_F(UserSheetKept, ARefusedNumberGetsTheKeysSelected)
{
    const struct {
        CUserSheetEdit::Field field;
        const char *typed, *message;
    } cases[] = {
        {CUserSheetEdit::Rows, "40", "ラベルの縦方向の面数が不正です。"},
        {CUserSheetEdit::VGap, "", "ラベルの上下間隔を入力してください。"},
        {CUserSheetEdit::LabelWidth, "2", "ラベルの幅が不正です。"},
        {CUserSheetEdit::Top, "1,5", "ラベルの上余白が不正です。"},
    };
    RunManager([](CUserSheet &m) { Click(m, 1290), Click(m, 1); },
               [&](CUserSheetEdit &e) {
                   Click(e, 1147);
                   TypeInto(e.findChild<QLineEdit *>(QStringLiteral("id1477")), QStringLiteral("MINE"));
                   TypeInto(e.Edit(CUserSheetEdit::Rows), QStringLiteral("2"));
                   for (const auto &c : cases) {
                       SCOPED_TRACE(c.message);
                       QLineEdit *field = e.Edit(c.field);
                       const QString kept = field->text();
                       TypeInto(field, QString::fromUtf8(c.typed));
                       Click(e, 1);
                       EXPECT_TRUE(e.isVisible());
                       EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message));
                       EXPECT_EQ(QApplication::focusWidget(), field);
                       EXPECT_EQ(field->selectedText(), field->text());
                       QTest::keyClicks(QApplication::focusWidget(), kept);
                       EXPECT_EQ(field->text(), kept);
                   }
                   const size_t said = messages.shown.size();
                   Click(e, 1);
                   EXPECT_FALSE(e.isVisible());
                   EXPECT_EQ(messages.shown.size(), said) << messages.lastText().toStdString();
               });
}

} // namespace

// The block effect window, opened by its menu item: the transparency typed
// into its field is what the selected block takes, as it is typed.
#include "TestApp.h"

#include "app/MainFrame.h"
#include "parts/LbPage.h"
#include "support/InputMethod.h"
#include "support/ShownWindow.h"
#include "textengine/TextRecords.h"
#include "textparts/LbTextParts.h"
#include "view/BlockEffectDlg.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr unsigned kBlockEffectCommand = 33014;

// A text of a new layout with a transparency of 30, selected, and the
// window opened by its menu item.
struct BlockEffectWindow : StartedApp {
    CLbTextParts *text = nullptr;
    CBlockEffectDlg *window = nullptr;
    QSpinBox *field = nullptr;

    void Open()
    {
        CVeskView *view = ShowNewLayout(*app);
        ASSERT_NE(view, nullptr);
        text = new CLbTextParts;
        text->SetTextFrame(CRectD(-300, -100, 300, 100));
        text->m_insertStyle = DefaultTextStyle();
        text->ReplaceText("ABC");
        view->CurPage->AddPart(text);
        view->CurPage->Select(text, 0);
        BLOCKEFFECT start;
        start.nTransparency = 30;
        text->SetBlockEffect(start);
        QAction *item = MenuItem(*app->MainFrame(), kBlockEffectCommand);
        ASSERT_NE(item, nullptr);
        item->trigger();
        QApplication::processEvents();
        window = ShownTopLevel<CBlockEffectDlg>();
        ASSERT_NE(window, nullptr);
        field = window->findChild<QSpinBox *>(QStringLiteral("id1626"));
        ASSERT_NE(field, nullptr);
    }
};

TEST_F(BlockEffectWindow, TheTransparencyTypedIsTheOneTheBlockTakes)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(field->isEnabled());
    EXPECT_EQ(field->value(), 30);

    // What each typing leaves: the number, or (for what is no number or
    // past the range) the field back at a number the block has.
    const struct {
        const char *typed;
        int expected; // -1: any number from 0 to 99, the block's
    } cases[] = {{"２０", 20}, {"８０。５", -1}, {"６。７", -1}, {"－５", -1}, {"ー５", -1},
                 {"１２ａ", -1}, {"２．３．４", -1}, {"", -1}, {"９９９９９９９", -1}, {"99", 99}, {"0", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        if (*c.typed)
            TypeAsKeys(QString::fromUtf8(c.typed));
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        // The field left, as the user goes back to the layout.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        const int taken = text->GetBlockEffect().nTransparency;
        EXPECT_GE(taken, 0);
        EXPECT_LE(taken, 99);
        EXPECT_EQ(field->value(), taken) << "the field shows one transparency, the block has another";
        if (c.expected >= 0) {
            EXPECT_EQ(taken, c.expected);
        }
    }
}

// A fraction or a comma typed is told as it comes, the field selected for
// the next try: the block keeps the whole number typed before it (50 of
// 50.5, applied as it was typed), never 505 or 25.
TEST_F(BlockEffectWindow, AFractionOrACommaTypedIsRefusedAndTheBlockKeepsItsTransparency)
{
    ASSERT_NO_FATAL_FAILURE(Open());

    const struct {
        const char *typed, *said; // said: null when nothing is told
        int kept;
    } cases[] = {{"５０。５", "0 から 99 までの整数を入力してください。", 50},
                 {"50.5", "0 から 99 までの整数を入力してください。", 50},
                 {"２、５", "数値を入力してください。", 2},
                 {"45", nullptr, 45}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        BLOCKEFFECT reset;
        reset.nTransparency = 30;
        text->SetBlockEffect(reset);
        window->UpdateFromSelection();
        QApplication::setActiveWindow(window);
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        const size_t before = messages.shown.size();
        TypeAsKeys(QString::fromUtf8(c.typed));
        QApplication::processEvents();
        EXPECT_EQ(text->GetBlockEffect().nTransparency, c.kept);
        if (!c.said) {
            EXPECT_EQ(messages.shown.size(), before);
            continue;
        }
        ASSERT_GT(messages.shown.size(), before) << "refused without a word";
        EXPECT_EQ(messages.shown[before].text, QString::fromUtf8(c.said));
        QWidget *now = QApplication::focusWidget();
        EXPECT_TRUE(now == field || field->isAncestorOf(now)) << "the focus is not on the field";
        EXPECT_EQ(field->findChild<QLineEdit *>()->selectedText(), field->text());
    }
}

} // namespace

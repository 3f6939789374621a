// The block effect window, opened by its menu item: the transparency typed
// into its field is what the selected block takes once it is typed.
#include "TestApp.h"

#include "app/MainFrame.h"
#include "foundation/widgets/NumberSpinBox.h"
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

// Each typing left by Tab, as the user goes back to the layout, or by
// Return: the block takes the number typed, or the text is refused with
// the field's message, kept and selected, and the block keeps the
// transparency it had: nothing applied on the way ("50.5" applied 50 as
// its digits came, "120" 12).
TEST_F(BlockEffectWindow, TheTransparencyTypedIsTheOneTheBlockTakesOrItIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(field->isEnabled());
    EXPECT_EQ(field->value(), 30);

    const QString range = QStringLiteral("0 から 99 までの整数を入力してください。");
    const QString none = QStringLiteral("数値を入力してください。");
    const struct {
        const char *typed;
        int kept;            // the block's transparency after
        QString said = {};   // empty: taken without a word
    } cases[] = {{"２０", 20},           {"99", 99},          {"0", 0},
                 {"５０。５", 30, range}, {"50.5", 30, range}, {"６。７", 30, range},
                 {"120", 30, range},     {"９９９９９９９", 30, range}, {"２１４７４８３６４８", 30, range},
                 {"－５", 30, range},     {"ー５", 30, range}, {"２、５", 30, none}};
    for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return})
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed);
            SCOPED_TRACE(leave == Qt::Key_Tab ? "Tab" : "Return");
            BLOCKEFFECT reset;
            reset.nTransparency = 30;
            text->SetBlockEffect(reset);
            window->UpdateFromSelection();
            window->activateWindow();
            QApplication::setActiveWindow(window);
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
            QApplication::processEvents();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            const size_t before = messages.shown.size();
            TypeAsKeys(QString::fromUtf8(c.typed));
            EXPECT_EQ(text->GetBlockEffect().nTransparency, 30) << "applied before the typing was over";
            QTest::keyClick(QApplication::focusWidget(), leave);
            QApplication::processEvents();
            EXPECT_EQ(text->GetBlockEffect().nTransparency, c.kept);
            if (c.said.isEmpty()) {
                EXPECT_EQ(messages.shown.size(), before);
                EXPECT_EQ(field->value(), c.kept);
                continue;
            }
            ASSERT_EQ(messages.shown.size(), before + 1) << "refused without a word, or twice";
            EXPECT_EQ(messages.shown[before].text, c.said);
            EXPECT_TRUE(messages.shown[before].type & MB_ICONEXCLAMATION);
            QWidget *now = QApplication::focusWidget();
            EXPECT_TRUE(now == field || field->isAncestorOf(now)) << "the focus is not on the field";
            EXPECT_EQ(FoldNumberText(field->text()), FoldNumberText(QString::fromUtf8(c.typed))) << "not kept as typed";
            EXPECT_EQ(field->findChild<QLineEdit *>()->selectedText(), field->text());
        }
}

} // namespace

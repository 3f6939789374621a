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
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr unsigned kBlockEffectCommand = 33014;

struct BlockEffectWindow : StartedApp {};

TEST_F(BlockEffectWindow, TheTransparencyTypedIsTheOneTheBlockTakes)
{
    CVeskView *view = ShowNewLayout(*app);
    ASSERT_NE(view, nullptr);
    auto *text = new CLbTextParts;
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
    auto *window = ShownTopLevel<CBlockEffectDlg>();
    ASSERT_NE(window, nullptr);
    auto *field = window->findChild<QSpinBox *>(QStringLiteral("id1626"));
    ASSERT_NE(field, nullptr);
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

} // namespace

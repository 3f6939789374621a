// Keys and the input method on the wizard's record pages.
#include "WizardRun.h"

namespace {

// What the input method learns when it asks the field whether it takes
// composed text, as Qt's input context asks the focused widget.
bool TakesComposedText(QWidget *field)
{
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(field, &query);
    return query.value(Qt::ImEnabled).toBool();
}

} // namespace

// Addresses typed on the addressee page: Alt+D adds one and Alt+E deletes one
// though captions of fields the design leaves off carry the same letters;
// postal codes are typed without the input method, names with it.
TEST_F(WizardRun, TheAddresseePagesKeysAddAndDeleteAndItsCodesSkipTheInputMethod)
{
    std::vector<QString> counters;
    bool codeComposes = true, nameComposes = false;
    CVeskDoc *doc = Run(wiz::kAddressLabel, [&](CWizSheet &sheet) {
        ChoosePaper(sheet, "エーワン", "28171");
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDesign);
        QTest::mouseClick(PageOf<CWizDesign>(sheet, wiz::kPageDesign)->m_buttons[1], Qt::LeftButton);
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDataFile);
        Click(sheet.CurrentPage(), 1665); // ﾃﾞｰﾀﾌｧｲﾙの入力
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageAddressee);
        auto *atena = PageOf<CWizAtena>(sheet, wiz::kPageAddressee);
        auto counter = [&] { return ui::FindControl<QLabel>(atena, 1810)->text(); };
        // A button's letter presses it as a click does, the press shown for
        // a moment before the button acts: wait until the counter moves.
        auto key = [&](Qt::Key letter) {
            const QString before = counter();
            Keys(Qt::ALT | letter);
            (void)QTest::qWaitFor([&] { return counter() != before; }, 2000);
            counters.push_back(counter());
        };
        // The design has no department: its fields are off, their captions too.
        ASSERT_FALSE(atena->m_edits[5]->isEnabled());
        ASSERT_FALSE(atena->m_edits[6]->isEnabled());
        Type(atena->m_edits[0], QStringLiteral("山田 太郎"));
        nameComposes = TakesComposedText(QApplication::focusWidget());
        Type(atena->m_edits[1], QStringLiteral("100-0005"));
        codeComposes = TakesComposedText(QApplication::focusWidget());
        Type(atena->m_edits[2], QStringLiteral("東京都千代田区丸の内一丁目9番2号"));
        Type(atena->m_edits[3], QStringLiteral("グラントウキョウサウスタワー17階"));
        key(Qt::Key_D);
        Type(atena->m_edits[0], QStringLiteral("佐藤 花子"));
        Type(atena->m_edits[1], QStringLiteral("530-0001"));
        Type(atena->m_edits[2], QStringLiteral("大阪府大阪市北区梅田三丁目1番3号"));
        key(Qt::Key_D);
        Type(atena->m_edits[0], QStringLiteral("間違い"));
        key(Qt::Key_E);
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageFinish);
        Finish(sheet);
    });
    EXPECT_FALSE(codeComposes);
    EXPECT_TRUE(nameComposes);
    EXPECT_EQ(counters, (std::vector<QString>{QStringLiteral(" 2/ 2"), QStringLiteral(" 3/ 3"),
                                              QStringLiteral(" 1/ 2")}));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->Records.size(), 2u);
    EXPECT_EQ(doc->Records[0]->Cell(8), Sjis("山田 太郎"));
    EXPECT_EQ(doc->Records[0]->Cell(2), Sjis("グラントウキョウサウスタワー17階"));
    EXPECT_EQ(doc->Records[1]->Cell(8), Sjis("佐藤 花子"));
    EXPECT_EQ(doc->Records[1]->Cell(0), "530-0001");
}


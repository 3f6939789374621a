// The numbering page: its checks of the format, start value and step, the
// sample a symbology must accept, the style controls, and the barcode tab
// of the same sheet.
#include "props_parts/NumberingPage.h"

#include "platform/Messages.h"
#include "platform/ui/PropertySheet.h"
#include "props_parts/BarcodePage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <gtest/gtest.h>

// Each case gets a new page and leaves it through OnKillActive, which returns true only for input
// it accepts.
TEST(NumberingPage, ChecksFormatStartAndStep)
{
    MessageRecorder messages;
    // The limits count digits, not characters: 17 digits are refused as a start value, but a minus
    // sign with 16 digits passes. One decimal point is allowed, two are not.
    struct Case {
        const char *format, *start, *step;
        // With -1 the page makes plain numbers. With a symbology the sample must suit it as well:
        // "#" and 1 give a single digit where JAN-13 wants twelve, while twelve places and a
        // twelve-digit start pass.
        int symbology;
        const char *message; // null: accepted
    } cases[] = {
        {"ABC", "1", "1", -1, "書式の指定が間違っています"},
        {"#,###", "1", "1", -1, nullptr},
        {"0####", "1", "1", -1, nullptr},
        {"#################", "1", "1", -1, "書式の指定は１６桁までです"},
        {"#", "-12.5", "1", -1, nullptr},
        {"#", "1.2.3", "1", -1, "初期値は数値を入力して下さい"},
        {"#", "12a", "1", -1, "初期値は数値を入力して下さい"},
        {"#", "", "1", -1, "初期値を入力して下さい"},
        {"#", "12345678901234567", "1", -1, "初期値は１６桁まで入力可能です"},
        {"#", "-1234567890123456", "1", -1, nullptr},
        {"#", "1", "", -1, "増分は数値を入力して下さい"},
        {"#", "1", "x", -1, "増分は数値を入力して下さい"},
        {"#", "1", "12345678901234567", -1, "増分は１６桁まで入力可能です"},
        {"#", "1", "1", CBarcodePage::kJan13, "JAN-13は12桁入力して下さい"},
        {"############", "490123456789", "1", CBarcodePage::kJan13, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.start + " " + c.step);
        CNumberingPage page;
        page.m_nSymbology = c.symbology;
        ASSERT_TRUE(page.OnInitDialog());
        page.m_editFormat->setText(c.format);
        page.m_editStart->setText(c.start);
        page.m_editStep->setText(c.step);
        messages.shown.clear();
        EXPECT_EQ(page.OnKillActive(), c.message == nullptr);
        EXPECT_EQ(messages.lastText(), c.message ? QString::fromUtf8(c.message) : QString());
    }
}

// Common number parsers accept "nan", "inf" and "1e300". A NaN is neither below 1 nor above 999,
// so a check written only as those two comparisons would let it through.
TEST(NumberingPage, ASizeThatIsNoNumberIsRefusedWithThePagesMessage)
{
    MessageRecorder messages;
    for (const char *size : {"nan", "-nan", "inf", "1e300", "0"}) {
        SCOPED_TRACE(size);
        CNumberingPage page;
        ASSERT_TRUE(page.OnInitDialog());
        // Format and start value are valid, so only the size can cause the refusal.
        page.m_editFormat->setText("###");
        page.m_editStart->setText("1");
        page.m_comboSize->setEditText(size);
        messages.shown.clear();
        EXPECT_FALSE(page.OnKillActive());
        EXPECT_EQ(messages.lastText(), QStringLiteral("文字サイズは 1 ～999 の間で指定してください"));
    }
}

TEST(NumberingPage, SymbologyTurnsTheTextStyleOffAndTheBarcodeTabFollows)
{
    MessageRecorder messages;
    ui::PropertySheet sheet(QStringLiteral("ﾅﾝﾊﾞﾘﾝｸﾞ"));
    auto *page = new CNumberingPage;
    auto *bar = new CBarcodePage(true);
    // The two pages are linked both ways before the sheet is initialised. The barcode tab takes
    // its kind and its sample code from the numbering page when it comes to the front.
    page->m_pBarcodePage = bar;
    bar->m_pSource = page;
    sheet.AddPage(page);
    sheet.AddPage(bar);
    ASSERT_TRUE(sheet.OnInitDialog());
    EXPECT_EQ(bar->Caption(), QStringLiteral("ﾊﾞｰｺｰﾄﾞ"));

    // Plain numbers: the barcode tab refuses to come to the front.
    EXPECT_FALSE(sheet.SetActivePage(1));
    EXPECT_EQ(messages.lastText(), QStringLiteral("属性がﾊﾞｰｺｰﾄﾞではありません"));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);

    // Row 0 of the list is plain numbers, so a symbology sits one row after its kind number.
    page->m_comboSymbology->setCurrentIndex(1 + CBarcodePage::kCode39);
    page->OnSymbologySelected(1 + CBarcodePage::kCode39);
    EXPECT_FALSE(page->m_groupStyle->isEnabled());
    EXPECT_FALSE(page->m_comboSize->isEnabled());
    page->m_editFormat->setText("NO-0####");
    page->m_editStart->setText("12");
    ASSERT_TRUE(sheet.SetActivePage(1)) << messages.lastText().toStdString();
    EXPECT_EQ(bar->m_nKind, CBarcodePage::kCode39);
    // The four # are the places and the 0 before them asks for leading zeros without adding a
    // place: 12 becomes 0012, and NO- is copied as it stands.
    EXPECT_EQ(bar->m_strCode, "NO-0012");
    EXPECT_EQ(bar->m_editHeight->text(), QStringLiteral("1.27"));

    page->m_comboSymbology->setCurrentIndex(0);
    // Back at plain numbers the text style applies again, so its group is enabled.
    page->OnSymbologySelected(0);
    EXPECT_TRUE(page->m_groupStyle->isEnabled());
}

// The barcode page: what each symbology accepts, the size checks and steps,
// the CODE 128 special codes, the kind rules, and that symbols made from the
// page's values decode to the code typed.
#include "props_parts/BarcodePage.h"

#include "codeparts/CodePartsTestSupport.h"
#include "codeparts/LbBarcodeParts.h"
#include "platform/Messages.h"
#include "props_parts/CodePartSheets.h"
#include "sheets/dialogs/DialogSupport.h"
#include "support/Zbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

using K = CBarcodePage::Kind;

// Drives the barcode page through its own controls and handlers, without showing it, and reads
// back its fields and the messages it raises. The fixture sets a kind, runs the page's
// initialisation and then edits the code as typing would; the recorder keeps each refusal so its
// text can be compared. The static code check is tested directly over a table. The last test goes
// the whole way: a part fills the page, the page checks and stores its values, and the drawn
// symbol is decoded by zbar.
class BarcodePageTest : public ::testing::Test
{
protected:
    MessageRecorder messages;
    CBarcodePage page;

    // The kind must be set before OnInitDialog, which sets the controls up for it. A failed ASSERT
    // here leaves only this helper, not the calling test.
    void Open(int kind)
    {
        page.m_nKind = kind;
        ASSERT_TRUE(page.OnInitDialog());
    }
    // Types into the code edit as a person does: the new text, caret at its end.
    void Type(const std::string &cp932)
    {
        // setText emits no textEdited, so the handler is called by hand once the caret is in
        // place.
        page.m_editCode->setText(codepage::toUnicode(cp932));
        page.m_editCode->setCursorPosition(int(page.m_editCode->text().size()));
        page.OnCodeEdited();
    }
};

} // namespace

TEST(BarcodePageCodes, WhatEachSymbologyAccepts)
{
    // With merge set, JAN-13 takes 13 digits instead of 12, so 4901234567894 passes only then.
    // UPC-A gets no such extra digit: 12 digits are refused even with merge.
    struct Case {
        int kind;
        std::string code;
        bool merge;
        const char *message; // null: accepted
    } cases[] = {
        {K::kJan13, "490123456789", false, nullptr},
        {K::kJan13, "4901234567894", false, "JAN-13は12桁入力して下さい"},
        {K::kJan13, "4901234567894", true, nullptr},
        {K::kJan13, "49012345678a9", true, "JANコードの入力は数字のみです"},
        {K::kJan8, "4901234", false, nullptr},
        {K::kJan8, "49012", false, "JAN-8は7桁入力して下さい"},
        {K::kJan8, "49O1234", false, "JANコードの入力は数字のみです"},
        {K::kCode39, "VESK-39 $/+%.", false, nullptr},
        {K::kCode39, "vesk", false, "入力されたコードはCODE 39のコードではありません"},
        {K::kCode39, std::string(33, 'A'), false, "CODE 39は32桁まで入力可能です"},
        {K::kCode128, "Vesk 128~", false, nullptr},
        {K::kCode128, std::string(33, 'a'), false, "CODE 128は32桁まで入力可能です"},
        {K::kCode128, "AB\xDB", false, "入力されたコードはCODE 128のコードではありません"},
        {K::kUpcA, "03600029145", false, nullptr},
        {K::kUpcA, "036000291452", true, "UPC-Aは11桁入力して下さい"},
        {K::kUpcE, "425261", false, nullptr},
        {K::kUpcE, "42526a", false, "UPCコードの入力は数字のみです"},
        {K::kNw7, "A123B", false, nullptr},
        {K::kNw7, "1234", false, "最初と最後のコードが、「ABCD」のいずれかではありません"},
        {K::kNw7, "A12#3B", false, "入力されたコードはNW-7のコードではありません"},
        {K::kItf, "1234567", false, nullptr},
        {K::kItf, "12-4", false, "ITFコードの入力は数字のみです"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // The third argument is the number of special codes behind the text, none here. An
        // accepted code gives an empty string, which equals a null QString.
        EXPECT_EQ(CBarcodePage::CheckCode(c.kind, c.code, 0, c.merge), c.message ? QString::fromUtf8(c.message) : QString());
    }
    // A marker byte passes once a special code stands for it.
    EXPECT_EQ(CBarcodePage::CheckCode(K::kCode128, "AB\xDB", 1, false), QString());
}

TEST_F(BarcodePageTest, SizesAndFontSizeAreChecked)
{
    struct Case {
        const char *height, *width, *size;
        const char *message;
    } cases[] = {
        {"1.27", "0.20", "10", nullptr},
        {"12.345", "0.20", "10", "バーコードの高さは小数点以下２桁まで入力可能です"},
        {"0.09", "0.20", "10", "ﾊﾞｰの高さの指定が違っています"},
        {"100.01", "0.20", "10", "ﾊﾞｰの高さの指定が違っています"},
        {"1.27", "25.01", "10", "細いﾊﾞｰの幅の指定が違っています"},
        {"1.27", "0.205", "10", "細いバーの幅は小数点以下２桁まで入力可能です"},
        {"1.27", "0.20", "0.5", "文字サイズは1～130の間で指定して下さい"},
        {"1.27", "0.20", "131", "文字サイズは1～130の間で指定して下さい"},
        {"1.27", "0.20", "130", nullptr},
    };
    // A valid code is typed first, so that only the three size fields can make the page refuse to
    // be left.
    Open(K::kCode39);
    Type("ABC");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.height) + " " + c.width + " " + c.size);
        page.m_editHeight->setText(c.height);
        page.m_editWidth->setText(c.width);
        page.m_comboSize->setEditText(c.size);
        // Without this, the accepted last row would still see the message that size 131 left
        // behind.
        messages.shown.clear();
        EXPECT_EQ(page.OnKillActive(), c.message == nullptr);
        EXPECT_EQ(messages.lastText(), c.message ? QString::fromUtf8(c.message) : QString());
    }
}

TEST_F(BarcodePageTest, StepsMoveByAHundredthAndStopAtTheRange)
{
    Open(K::kCode39);
    EXPECT_EQ(page.m_editHeight->text(), QStringLiteral("1.27")); // the kind's default
    page.m_editHeight->setText("0.11");
    page.StepHeight(-1);
    EXPECT_EQ(page.m_editHeight->text(), QStringLiteral("0.10"));
    page.StepHeight(-1);
    EXPECT_EQ(page.m_editHeight->text(), QStringLiteral("0.10"));
    page.m_editHeight->setText("99.99");
    page.StepHeight(1);
    page.StepHeight(1);
    EXPECT_EQ(page.m_editHeight->text(), QStringLiteral("100.00"));
    // The spin control counts in hundredths, so 100.00 is position 10000.
    EXPECT_EQ(page.m_spinHeight->pos(), 10000);

    // A fixed-ratio kind carries the magnification of its width.
    page.m_listKind->setCurrentRow(K::kJan13);
    EXPECT_EQ(page.m_editWidth->text(), QStringLiteral("0.33"));
    page.StepWidth(1);
    // One step takes the width from 0.33 to 0.34, and 0.34 / 0.33 is stored with five decimals as
    // 1.03030.
    EXPECT_EQ(page.m_strRatio, QString::asprintf("%.5f", 0.34 / 0.33));
    page.m_editWidth->setText("0.66");
    page.OnWidthEdited();
    // 0.66 is exactly twice the default width of 0.33. A typed width gives the short form 2.0
    // here, not 2.00000, so the comparison depends on the text as well as the value.
    EXPECT_EQ(page.m_strRatio, QStringLiteral("2.0"));
}

TEST_F(BarcodePageTest, Code128SpecialCodes)
{
    Open(K::kCode128);
    EXPECT_EQ(page.m_listSpecial->count(), 36);
    EXPECT_EQ(page.m_listSpecial->item(0)->text(), QStringLiteral(" 64 NUL"));
    EXPECT_EQ(page.m_listSpecial->item(32)->text(), QStringLiteral(" FNC1"));
    Type("A");
    Type("AB");
    page.OnSpecialDoubleClicked(0);
    // A special code sits in the text as the marker byte DB, a single-byte character in code page
    // 932. Which code it stands for is kept apart, in m_nSpecial.
    EXPECT_EQ(page.m_strCode, "AB\xDB");
    ASSERT_EQ(page.m_nSpecialCount, 1);
    // The stored value is the number shown in the row's text, 64, not the row index 0.
    EXPECT_EQ(page.m_nSpecial[0], 64);

    // Deleting that last byte removes its special code again.
    Type("AB");
    EXPECT_EQ(page.m_nSpecialCount, 0);
    // The marker typed by hand is refused, and so is a deletion inside.
    Type("AB\xDB");
    EXPECT_EQ(messages.lastText(), QStringLiteral("入力された文字はCODE 128の特殊ｺｰﾄﾞ用に使われています"));
    EXPECT_EQ(page.m_strCode, "AB");
    Type("ABC");
    // Type would put the caret at the end, which looks like a different edit. Position 1 is where
    // it stands after the B of ABC is deleted.
    page.m_editCode->setText("AC");
    page.m_editCode->setCursorPosition(1);
    page.OnCodeEdited();
    EXPECT_EQ(messages.lastText(), QStringLiteral("途中の文字は削除できません"));
    EXPECT_EQ(page.m_editCode->text(), QStringLiteral("ABC"));
    // Emptying it all at once empties the special codes.
    page.OnSpecialDoubleClicked(35);
    ASSERT_EQ(page.m_nSpecialCount, 1);
    Type("");
    EXPECT_EQ(page.m_nSpecialCount, 0);
    EXPECT_EQ(page.m_strCode, "");
}

TEST_F(BarcodePageTest, KindRules)
{
    Open(K::kItf);
    EXPECT_FALSE(page.m_checkDigit->isEnabled());
    EXPECT_TRUE(page.m_checkDigit->isChecked());
    // The page is never shown, so isVisible would be false for every control. isHidden tells
    // whether the page itself hid this one.
    EXPECT_FALSE(page.m_checkBearer->isHidden());
    EXPECT_EQ(page.m_strRatio, QStringLiteral("2.5"));
    page.m_checkMargins->setChecked(false);
    page.m_checkBearer->setChecked(true);
    page.OnBearer();
    // Bearer bars force the margins on and lock the box, even though it was cleared just before.
    EXPECT_TRUE(page.m_checkMargins->isChecked());
    EXPECT_FALSE(page.m_checkMargins->isEnabled());

    page.m_listKind->setCurrentRow(K::kNw7);
    EXPECT_FALSE(page.m_checkDigit->isChecked());
    EXPECT_TRUE(page.m_checkBearer->isHidden());
    page.m_listKind->setCurrentRow(K::kCode39);
    EXPECT_TRUE(page.m_checkDigit->isEnabled());
    EXPECT_FALSE(page.m_comboRatio->isHidden());
    EXPECT_TRUE(page.m_listSpecial->isHidden());
    page.m_listKind->setCurrentRow(K::kCode128);
    EXPECT_FALSE(page.m_listSpecial->isHidden());
    EXPECT_TRUE(page.m_comboRatio->isHidden());
}

TEST(BarcodePageSymbols, SymbolsMadeFromThePageDecodeToTheCodeTyped)
{
    MessageRecorder messages;
    struct Case {
        int kind;
        std::string code;
        // zbar gives the type and the data with the check digit the page's settings added. For
        // 490123456789 the weighted sum is 24 + 3 * 34 = 126, so 4 brings it to 130. The seven ITF
        // digits become eight, as interleaved pairs need an even count.
        std::string expected;
    } cases[] = {
        {K::kJan13, "490123456789", "EAN-13:4901234567894"},
        {K::kJan8, "4901234", "EAN-8:49012347"},
        {K::kCode39, "VESK-39", "CODE-39:VESK-39"},
        {K::kCode128, "Vesk 128", "CODE-128:Vesk 128"},
        {K::kUpcA, "03600029145", "UPC-A:036000291452"},
        {K::kNw7, "A123456B", "Codabar:A123456B"},
        {K::kItf, "1234567", "I2/5:12345670"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        CBarcodePage page;
        CLbBarcodeParts bar;
        bar.m_nType = c.kind;
        // Starting from an empty code makes sure that what is decoded came from the edit.
        bar.m_strData.clear();
        FillBarcodePage(page, bar);
        ASSERT_TRUE(page.OnInitDialog());
        page.m_editCode->setText(QString::fromStdString(c.code));
        page.OnCodeEdited();
        // CODE 39's check character is the user's choice; without it zbar
        // reads exactly the code.
        if (c.kind == K::kCode39)
            page.m_checkDigit->setChecked(false);
        // Leaving the page runs its checks, so the values are stored in the part only after they
        // have passed.
        ASSERT_TRUE(page.OnKillActive()) << messages.lastText().toStdString();
        StoreBarcodePage(page, bar, true);
        bar.AddPoint({100, 100});
        // The box takes the symbol's own calculated size before fitting, so the bars are not drawn
        // to an arbitrary box.
        const IntSize s = bar.CalcSymbolSize(nullptr);
        bar.m_nBoxWidth = s.cx;
        bar.m_nBoxHeight = s.cy;
        bar.FitToContent(nullptr, nullptr);
        auto dc = Sheet(900, 600, true);
        bar.DrawDirect(dc.get(), nullptr);
        // zbar reports UPC-A as EAN-13 with a leading zero unless this option is on. Comparing
        // whole lists also fails if a second symbol is found.
        EXPECT_EQ(ZbarDecode(dc->Image(), {"-Supca.enable=1"}), std::vector<std::string>{c.expected});
    }
}

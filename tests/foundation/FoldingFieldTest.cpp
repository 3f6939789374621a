// Fields that keep ASCII or half-width katakana fold what the input method
// gives for them: full-width digits, letters and signs, the long-vowel mark
// for the hyphen, hiragana and full-width katakana for a reading.
#include "foundation/widgets/FoldingField.h"
#include "support/InputMethod.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

TEST(FoldingField, EachAlphabetTakesItsOwnForms)
{
    const struct Case {
        FieldAlphabet alphabet;
        const char *typed, *folded;
    } cases[] = {
        {FieldAlphabet::Ascii, "０３ー１２３４ー５６７８", "03-1234-5678"},
        {FieldAlphabet::Ascii, "ｔａｒｏ＠ｅｘａｍｐｌｅ。ｊｐ", "taro@example.jp"},
        {FieldAlphabet::Ascii, "（０３）＃＊　〜", "(03)#* ~"},
        // Nothing to fold: kana and kanji stay for the field's own check.
        {FieldAlphabet::Ascii, "ﾛ山やまだ", "ﾛ山やまだ"},
        {FieldAlphabet::HalfWidthKana, "ヤマダ　ぱーく", "ﾔﾏﾀﾞ ﾊﾟｰｸ"},
        {FieldAlphabet::HalfWidthKana, "ヴィＡ１", "ｳﾞｨA1"},
        {FieldAlphabet::HalfWidthKana, "山田", "山田"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(FoldFieldText(QString::fromUtf8(c.typed), c.alphabet), QString::fromUtf8(c.folded));
    }
}

// A commit into the middle of a field folds with the caret after it, and a
// field with its own alphabet refuses a commit that folds to nothing of it.
TEST(FoldingField, CommitsFoldInPlaceAndTheAlphabetHolds)
{
    QWidget window;
    auto *reading = new QLineEdit(&window);
    auto *zip = new QLineEdit(&window);
    zip->move(0, 40);
    FoldAsTyped(reading, FieldAlphabet::HalfWidthKana);
    FoldAsTyped(zip, FieldAlphabet::Ascii, [](QChar c) { return c.isDigit() && c.unicode() < 0x80; });
    window.show();
    QApplication::setActiveWindow(&window);

    reading->setText(QStringLiteral("ﾔﾏ"));
    reading->setFocus();
    reading->setCursorPosition(1);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ダ"));
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
    EXPECT_EQ(reading->text(), QStringLiteral("ﾔﾀﾞﾏ"));
    EXPECT_EQ(reading->cursorPosition(), 3);

    CommitInto(zip, QStringLiteral("１００"));
    EXPECT_EQ(zip->text(), QStringLiteral("100"));
    CommitInto(zip, QStringLiteral("やま"));
    EXPECT_EQ(zip->text(), QStringLiteral("100"));
}

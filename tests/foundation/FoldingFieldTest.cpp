// Fields that keep ASCII or half-width katakana fold what the input method
// gives for them: full-width digits, letters and signs, the long-vowel mark
// for the hyphen, hiragana and full-width katakana for a reading.
#include "foundation/widgets/FoldingField.h"
#include "support/InputMethod.h"

#include "platform/Messages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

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

// A field whose text is kept as code page 932 bytes counts its room in
// them, and what does not fit is refused whole with its message whichever
// way it comes: a key, Ctrl+V, the context menu's paste. A row of boxes
// carries a paste on into the next box as typing does.
TEST(FoldingField, KeysAndPastesPastTheRoomAreRefusedWhole)
{
    MessageRecorder messages;
    QWidget window;
    auto *comment = new QLineEdit(&window);
    auto *first = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    first->move(0, 40);
    second->move(0, 80);
    comment->setMaxLength(10);
    TakeCommitsWhole(comment, {nullptr, {}, [] { return QStringLiteral("full"); }, LengthUnit::Cp932Bytes});
    FoldAsTyped(first, FieldAlphabet::Ascii);
    FoldAsTyped(second, FieldAlphabet::Ascii);
    first->setMaxLength(3);
    second->setMaxLength(4);
    TakeCommitsWhole(first, {second, QLatin1Char('-'), {}});
    TakeCommitsWhole(second, {nullptr, {}, [] { return QStringLiteral("zip"); }});
    window.show();
    QApplication::setActiveWindow(&window);
    comment->setFocus();

    QLineEdit *typedInto = comment;
    auto paste = [&](const QString &text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(typedInto, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
    };
    comment->setText(QStringLiteral("あいう")); // 6 of 10 bytes
    paste(QStringLiteral("えo"));
    EXPECT_EQ(comment->text(), QStringLiteral("あいうえo")); // 9 bytes
    EXPECT_TRUE(messages.shown.empty());
    paste(QStringLiteral("お"));
    EXPECT_EQ(comment->text(), QStringLiteral("あいうえo"));
    ASSERT_EQ(messages.shown.size(), 1u);
    QTest::keyClick(comment, Qt::Key_X);
    EXPECT_EQ(comment->text(), QStringLiteral("あいうえox"));
    QTest::keyClick(comment, Qt::Key_Y);
    EXPECT_EQ(comment->text(), QStringLiteral("あいうえox"));
    EXPECT_EQ(messages.shown.size(), 2u);
    // The selection gives way to what replaces it.
    comment->selectAll();
    paste(QStringLiteral("かきくけこ"));
    EXPECT_EQ(comment->text(), QStringLiteral("かきくけこ"));

    // The context menu's paste goes through the same door.
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    QContextMenuEvent menuAt(QContextMenuEvent::Mouse, QPoint(4, 4), comment->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(comment, &menuAt);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction *pasteItem = nullptr;
    const QString pasteKey = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction *item : menu->actions())
        if (item->text().endsWith(QLatin1Char('\t') + pasteKey))
            pasteItem = item;
    ASSERT_NE(pasteItem, nullptr);
    pasteItem->trigger();
    menu->close();
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(comment->text(), QStringLiteral("かきくけこ"));
    EXPECT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.lastText(), QStringLiteral("full"));

    // A whole postcode pasted into the first box fills both; one past both
    // boxes is refused with the last box's word, neither box touched.
    first->setFocus();
    typedInto = first;
    paste(QStringLiteral("１００－０００１"));
    EXPECT_EQ(first->text(), QStringLiteral("100"));
    EXPECT_EQ(second->text(), QStringLiteral("0001"));
    first->clear();
    second->clear();
    first->setFocus();
    paste(QStringLiteral("100-00011"));
    EXPECT_EQ(first->text(), QString());
    EXPECT_EQ(second->text(), QString());
    EXPECT_EQ(messages.lastText(), QStringLiteral("zip"));
}

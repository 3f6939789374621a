// Numbers as a Japanese user types them: with the input method on, the
// digits come full width, the point as 。, the minus as ー and the comma as
// 、. Every number field reads its text through one reading, which takes
// the whole field as one number or refuses it.
#include "foundation/widgets/NumberSpinBox.h"
#include "platform/Messages.h"
#include "support/InputMethod.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>


TEST(NumberReading, TheWholeFieldIsOneNumberOrNone)
{
    const struct Case {
        const char *typed;
        NumberReading reading;
        std::optional<double> number;
    } cases[] = {
        {"２０", {}, 20},
        {"８０。５", {}, 80.5},
        {"８０｡５", {}, 80.5},
        {"８０．５", {}, 80.5},
        {"80.5", {}, 80.5},
        {"－５", {}, -5},
        {"ー５", {}, -5},
        {"＋５", {}, 5},
        {"　４５　", {}, 45},
        {" .5", {}, 0.5},
        {"5.", {}, 5},
        {"１，２３４", {.thousands = true}, 1234},
        {"１、２３４、５６７", {.thousands = true}, 1234567},
        {"１，２３４", {}, std::nullopt},      // no thousands here
        {"１２，３４", {.thousands = true}, std::nullopt}, // not groups of three
        {",123", {.thousands = true}, std::nullopt},
        {"８０。５", {.decimals = false}, std::nullopt},
        {"５ー", {}, std::nullopt}, // a long-vowel mark after the digits is no sign
        {"１２ａ", {}, std::nullopt},
        {"２．３．４", {}, std::nullopt},
        {"", {}, std::nullopt},
        {"　", {}, std::nullopt},
        {"-", {}, std::nullopt},
        {".", {}, std::nullopt},
        {"1e3", {}, std::nullopt},
        {"inf", {}, std::nullopt},
        {"nan", {}, std::nullopt},
        {"0x10", {}, std::nullopt},
        {"1 2", {}, std::nullopt},
        {"٣", {}, std::nullopt}, // digits of another script
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ReadNumber(QString::fromUtf8(c.typed), c.reading), c.number);
    }
    EXPECT_EQ(ReadInteger(QStringLiteral("４５")), 45);
    EXPECT_EQ(ReadInteger(QStringLiteral("４５。０")), std::nullopt);
    EXPECT_EQ(ReadInteger(QStringLiteral("99999999999")), std::nullopt);
}

// The spin boxes take what the input method gives as the number it shows;
// an emptied box is told from one left alone, and each tells the input
// method that it takes numbers.
TEST(NumberReading, SpinBoxesTakeFullWidthNumbersAndTellAnEmptiedField)
{
    QWidget window;
    auto *whole = new NumberSpinBox(&window);
    auto *decimal = new NumberDoubleSpinBox(&window);
    whole->setRange(0, 9999);
    whole->setValue(2026);
    decimal->setRange(1, 9600);
    decimal->setDecimals(2);
    decimal->setValue(1);
    whole->move(0, 0);
    decimal->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);

    decimal->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    TypeAsKeys(QStringLiteral("３００。５"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(decimal->value(), 300.5);

    whole->setFocus();
    EXPECT_EQ(whole->TypedValue(), 2026);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    decimal->setFocus(); // Qt shows the old year again on leaving
    EXPECT_EQ(whole->value(), 2026);
    EXPECT_EQ(whole->TypedValue(), std::nullopt);
    whole->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    TypeAsKeys(QStringLiteral("２０２７"));
    EXPECT_EQ(whole->TypedValue(), 2027);

    for (QWidget *w : {static_cast<QWidget *>(whole), static_cast<QWidget *>(decimal)}) {
        EXPECT_TRUE(w->inputMethodHints() & Qt::ImhPreferLatin);
        EXPECT_TRUE(w->inputMethodHints() & (Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly));
    }
    QLineEdit field;
    SetNumberHints(&field, true);
    EXPECT_EQ(field.inputMethodQuery(Qt::ImHints).toInt() & Qt::ImhFormattedNumbersOnly, int(Qt::ImhFormattedNumbersOnly));
}

// A whole-number box keeps a fraction, a comma, an emptied text, digits
// past its maximum or past an int and a minus its range has no room for as
// typed, through Return and through the focus leaving, and gives no number
// for it: the page refuses it instead of taking 15 for 1.5, 25 for 2,5, 100
// for 1000, 5 for -5 or the previous number for nothing.
TEST(NumberReading, AWholeNumberBoxKeepsWhatItCannotTakeForThePageToRefuse)
{
    QWidget window;
    auto *whole = new NumberSpinBox(&window);
    auto *next = new QLineEdit(&window);
    whole->setRange(1, 999);
    next->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    const struct {
        QString typed, shown;
        std::optional<int> value;
    } cases[] = {{QStringLiteral("1.5"), QStringLiteral("1.5"), std::nullopt},
                 {QStringLiteral("１。５"), QStringLiteral("1.5"), std::nullopt},
                 {QStringLiteral("2,5"), QStringLiteral("2,5"), std::nullopt},
                 {QStringLiteral("２、５"), QStringLiteral("2,5"), std::nullopt},
                 {QString(), QString(), std::nullopt},
                 {QStringLiteral("1000"), QStringLiteral("1000"), std::nullopt},
                 {QStringLiteral("２１４７４８３６４８"), QStringLiteral("2147483648"), std::nullopt},
                 {QStringLiteral("－５"), QStringLiteral("-5"), std::nullopt},
                 {QStringLiteral("１２"), QStringLiteral("12"), 12}};
    for (const auto &c : cases)
        for (const Qt::Key leave : {Qt::Key_Return, Qt::Key_Tab}) {
            SCOPED_TRACE(c.typed.toStdString());
            SCOPED_TRACE(leave == Qt::Key_Tab ? "Tab" : "Return");
            whole->setValue(7);
            whole->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
            TypeAsKeys(c.typed);
            QTest::keyClick(QApplication::focusWidget(), leave);
            if (leave == Qt::Key_Tab) {
                EXPECT_EQ(QApplication::focusWidget(), next);
            }
            EXPECT_EQ(whole->cleanText(), c.shown);
            EXPECT_EQ(whole->TypedValue(), c.value);
            if (c.value) {
                EXPECT_EQ(whole->value(), *c.value);
            }
        }
}

// A box of decimals keeps what it cannot take as typed for its dialog to
// refuse: a comma (not a thousands separator: "2,5" is not 25), a point in
// a box of whole numbers ("80.5" is not 80), more decimals than it keeps,
// digits past its maximum and a minus its range has no room for.
TEST(NumberReading, ADecimalBoxKeepsWhatItCannotTakeForTheDialogToRefuse)
{
    QWidget window;
    auto *box = new NumberDoubleSpinBox(&window);
    auto *next = new QLineEdit(&window);
    box->setSuffix(QStringLiteral(" mm"));
    // As the scanner's settings have it: the value follows what was typed
    // once it is taken, not each key.
    box->setKeyboardTracking(false);
    next->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    const struct {
        int decimals;
        QString typed, shown;
        std::optional<double> value;
    } cases[] = {{0, QStringLiteral("２、５"), QStringLiteral("2,5"), std::nullopt},
                 {0, QStringLiteral("80.5"), QStringLiteral("80.5"), std::nullopt},
                 {0, QStringLiteral("２１６"), QStringLiteral("216"), std::nullopt},
                 {1, QStringLiteral("２００。１"), QStringLiteral("200.1"), std::nullopt},
                 {0, QStringLiteral("－５"), QStringLiteral("-5"), std::nullopt},
                 {0, QStringLiteral("８０"), QStringLiteral("80"), 80},
                 {1, QStringLiteral("80.25"), QStringLiteral("80.25"), std::nullopt},
                 {1, QStringLiteral("２、５"), QStringLiteral("2,5"), std::nullopt},
                 {1, QStringLiteral("８０。５"), QStringLiteral("80.5"), 80.5}};
    for (const auto &c : cases)
        for (const Qt::Key leave : {Qt::Key_Return, Qt::Key_Tab}) {
            SCOPED_TRACE(c.typed.toStdString());
            SCOPED_TRACE(leave == Qt::Key_Tab ? "Tab" : "Return");
            box->setDecimals(c.decimals);
            box->setRange(0, 200);
            box->setValue(7);
            box->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
            TypeAsKeys(c.typed);
            QTest::keyClick(QApplication::focusWidget(), leave);
            EXPECT_EQ(box->cleanText(), c.shown);
            EXPECT_EQ(box->TypedValue(), c.value);
            EXPECT_DOUBLE_EQ(box->value(), c.value.value_or(7));
        }
}

// Arrows beside a field step the number the field shows, typed since it
// was filled, not the one the arrows were last set to.
TEST(NumberReading, ArrowsBesideAFieldStepTheNumberItShows)
{
    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *arrows = new QSpinBox(&window);
    arrows->setRange(0, 50);
    arrows->setGeometry(100, 0, 18, 24);
    ArrowsOnly(arrows);
    StepFromField(arrows, field);
    QObject::connect(arrows, &QSpinBox::valueChanged, field, [field](int v) { field->setText(QString::number(v)); });
    arrows->setValue(1);
    window.show();
    for (const auto &[typed, up, down] : {std::tuple{"15", "16", "15"}, std::tuple{"abc", "1", "0"},
                                          std::tuple{"60", "50", "49"}, std::tuple{"7.8", "8", "7"}}) {
        SCOPED_TRACE(typed);
        field->setText(QString::fromUtf8(typed));
        QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, arrows->height() / 4));
        EXPECT_EQ(field->text(), QString::fromUtf8(up));
        QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, arrows->height() * 3 / 4));
        EXPECT_EQ(field->text(), QString::fromUtf8(down));
    }
}

// A refusal puts the user back on the field at fault with all its text
// selected, so the next key replaces the refused number; a text that reads
// as no number at all is told so rather than given the range.
TEST(NumberReading, ARefusalSelectsTheFieldAtFaultAndSaysWhatIsWrong)
{
    MessageRecorder messages;
    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    const QString range = QStringLiteral("比率は０～１００の間で指定してください。");
    const struct {
        QString text, said;
    } cases[] = {{QStringLiteral("150"), range},
                 {QStringLiteral("6.7"), range},
                 {QString(), range},
                 {QStringLiteral("150,5"), QStringLiteral("数値を入力してください。")},
                 {QStringLiteral("１２ａ"), QStringLiteral("数値を入力してください。")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        field->setText(c.text);
        field->setCursorPosition(c.text.size());
        other->setFocus();
        EXPECT_FALSE(RefuseNumberField(field, range, &window));
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.back().text, c.said);
        EXPECT_EQ(QApplication::focusWidget(), field);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
        EXPECT_EQ(field->text(), QStringLiteral("5"));
    }
}

// An editable box of sizes: its line answers the input method with the box's
// hints, so the box must carry the number hints given to the line, or the
// input method gives kana where the user types a size.
TEST(NumberReading, AnEditableBoxTellsTheInputMethodItTakesNumbersAndCompletesNone)
{
    for (const bool decimals : {false, true}) {
        SCOPED_TRACE(decimals);
        QComboBox box;
        box.setEditable(true);
        box.addItems({QStringLiteral("8"), QStringLiteral("10")});
        SetNumberHints(box.lineEdit(), decimals);
        // What the input method asks of the focus object: the box, or its
        // line, as the focus lands.
        for (QWidget *focus : {static_cast<QWidget *>(&box), static_cast<QWidget *>(box.lineEdit())}) {
            const int hints = focus->inputMethodQuery(Qt::ImHints).toInt();
            EXPECT_TRUE(hints & Qt::ImhPreferLatin);
            EXPECT_TRUE(hints & (decimals ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly));
        }
        // Nor does it complete a number from its list: "1" typed stays 1,
        // not the 10 the list begins with it.
        box.show();
        QApplication::setActiveWindow(&box);
        box.setFocus();
        box.clearEditText();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
        EXPECT_EQ(box.currentText(), QStringLiteral("1"));
    }
}

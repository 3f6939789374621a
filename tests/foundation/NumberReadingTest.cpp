// Numbers as a Japanese user types them: with the input method on, the
// digits come full width, the point as 。, the minus as ー and the comma as
// 、. Every number field reads its text through one reading, which takes
// the whole field as one number or refuses it.
#include "foundation/widgets/NumberSpinBox.h"
#include "support/InputMethod.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>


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

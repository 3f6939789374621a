#pragma once
// Typing as a person does with an input method: a click into the field, all
// it holds selected, and the text committed by the input method into the
// widget that then has the keys.

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

inline void CommitInto(QWidget *field, const QString &text)
{
    QTest::mouseClick(field, Qt::LeftButton);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_EQ(focus, field);
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(focus, &commit);
}

// What the input method gives, as key events carrying their text (the way
// the keyboard layer delivers what it has no key for), each to the widget
// that has the focus then.
inline void TypeAsKeys(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        const QString typed = text[i].isHighSurrogate() && i + 1 < text.size() ? text.mid(i++, 2) : QString(text[i]);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, typed);
        QApplication::sendEvent(focus, &press);
        QApplication::sendEvent(focus, &release);
    }
}

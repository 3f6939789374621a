#pragma once
// Typing as a person does with an input method: a click into the field, all
// it holds selected, and the text committed by the input method into the
// widget that then has the keys.

#include <QApplication>
#include <QInputMethodEvent>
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

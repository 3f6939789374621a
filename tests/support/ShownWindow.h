#pragma once
// The dialog a test's click or key has just opened: the shown top-level
// window of a class, or null.

#include <QApplication>
#include <QWidget>

template <class T> T *ShownTopLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = dynamic_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

#pragma once
// The desktop of the input-method tests: the test program's own X server,
// window manager and real input method (IBus with Anthy), started by its
// main before the QApplication, so that the program's windows made in the
// test are real X windows whose keys go through the input method.

#include "RealInputMethod.h"

#include <QProcessEnvironment>
#include <QString>

// The environment of a program on the desktop (its display and input
// method); empty when the desktop did not come up, with why in Why().
struct ImeDesktop {
    static QProcessEnvironment &Environment()
    {
        static QProcessEnvironment env;
        return env;
    }
    static QString &Why()
    {
        static QString why;
        return why;
    }
    static bool Ready() { return !Environment().isEmpty(); }
};

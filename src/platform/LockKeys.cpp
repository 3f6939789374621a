#include "platform/LockKeys.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/XKBlib.h>

namespace lockkeys {

namespace {

// The indicator bit that an X server names "Caps Lock" or "Num Lock"; the
// servers agree on the names, not always on the bits.
bool indicatorOn(Display *display, unsigned state, const char *name)
{
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return false;
    int index = -1;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, &index, &on, nullptr, nullptr))
        return false;
    if (index >= 0 && index < 32)
        return (state >> index) & 1u;
    return on;
}

} // namespace

std::optional<State> current()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    unsigned state = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    State s;
    s.capsLock = indicatorOn(display, state, "Caps Lock");
    s.numLock = indicatorOn(display, state, "Num Lock");
    return s;
}

} // namespace lockkeys

#include "platform/LockKeys.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/XKBlib.h>

namespace lockkeys {

namespace {

// The indicator bit that an X server names "Caps Lock" or "Num Lock"; the
// servers agree on the names, not always on the bits. -1 when it has none.
int indicatorIndex(Display *display, const char *name)
{
    const Atom atom = XInternAtom(display, name, True);
    int index = -1;
    if (atom == None || !XkbGetNamedIndicator(display, atom, &index, nullptr, nullptr, nullptr))
        return -1;
    return index >= 0 && index < 32 ? index : -1;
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
    // The bits are looked up once per display: the state is read at every
    // idle pass, the names cost round trips to the server.
    static Display *known = nullptr;
    static int caps = -1, num = -1;
    if (known != display) {
        known = display;
        caps = indicatorIndex(display, "Caps Lock");
        num = indicatorIndex(display, "Num Lock");
    }
    unsigned state = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    State s;
    s.capsLock = caps >= 0 && ((state >> caps) & 1u);
    s.numLock = num >= 0 && ((state >> num) & 1u);
    return s;
}

} // namespace lockkeys

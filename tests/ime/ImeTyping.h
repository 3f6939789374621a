#pragma once
// What the tests of the program's editors share when they type through the
// real input method.
#include "support/ImeDesktop.h"

#include "platform/Codepage.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <string>

namespace imetyping {

constexpr unsigned kOpenDataWindow = 32946;

// Hiragana on, once for the test program (the mode is the daemon's).
inline bool EnsureHiragana()
{
    return TurnOnHiragana(ImeDesktop::Environment());
}

// Runs the program's events until done() holds; false when it did not
// within the time.
inline bool WaitUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

inline std::string Cp932(const char *utf8)
{
    return codepage::fromUtf8(utf8).value_or("");
}

} // namespace imetyping

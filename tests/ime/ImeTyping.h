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

// Ctrl+J switches Anthy between Latin and hiragana, and its mode belongs to
// the test desktop's daemon for the test program's whole life: hiragana is
// switched on once, by the first test that needs it.
inline bool EnsureHiragana()
{
    static bool on = false;
    if (!on)
        on = TurnOnHiragana(ImeDesktop::Environment());
    return on;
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

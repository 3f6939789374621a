#pragma once
// What the tests of the program's editors share when they type through the
// real input method.
#include "support/ImeDesktop.h"

#include "platform/Codepage.h"


#include <string>

namespace imetyping {

constexpr unsigned kOpenDataWindow = 32946;

// Hiragana on, once for the test program (the mode is the daemon's).
inline bool EnsureHiragana()
{
    return TurnOnHiragana(ImeDesktop::Environment());
}

inline std::string Cp932(const char *utf8)
{
    return codepage::fromUtf8(utf8).value_or("");
}

} // namespace imetyping

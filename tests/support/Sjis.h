#pragma once
// Code page 932 bytes of a UTF-8 literal, for tests that build stored text.
// Text the code page cannot hold is a fault of the test: it throws.

#include "platform/Codepage.h"

#include <string>

inline std::string Sjis(const char *utf8)
{
    return codepage::fromUtf8(utf8).value();
}

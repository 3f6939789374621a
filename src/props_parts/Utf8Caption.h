#pragma once
// The property sheets write their captions in the source as UTF-8.

#include <QString>

inline QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

#pragma once
// a·b/c in 64-bit, rounded to the nearest with halves away from zero and
// clamped to int; 0 when c is 0 rather than a division fault.

#include <algorithm>
#include <cstdint>
#include <limits>

inline int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return 0;
    int64_t num = int64_t(a) * b;
    int64_t den = c;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    int64_t q = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
    return int(std::clamp<int64_t>(q, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

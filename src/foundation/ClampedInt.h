#pragma once
// A double converted to an integer past the integer's range (or a NaN) is
// undefined: a size typed as 2147483648 became whatever the processor made
// of it, often the most negative int, which then passed a check for "too
// small" in one field and "too large" in none. Every conversion of a number
// that a user typed, or that a file or setting held, goes through these:
// the result is clamped to the type's range and a NaN is 0, so a value too
// large stays too large for the range check that follows.
//
// (std::lround and friends are no help: past long's range they return an
// unspecified value, and the int taken of that is cut to its low bits.)

#include <cmath>
#include <limits>
#include <type_traits>

// v cut towards zero, as a cast does, within T's range.
template <class T = int> inline T ClampedTrunc(double v)
{
    static_assert(std::is_integral_v<T>);
    // For a 64-bit T the largest value rounds up to 2^63 as a double, which is
    // itself past the range: ">=" keeps it out.
    constexpr double hi = double(std::numeric_limits<T>::max());
    constexpr double lo = double(std::numeric_limits<T>::min());
    if (std::isnan(v))
        return T(0);
    if (v >= hi)
        return std::numeric_limits<T>::max();
    if (v <= lo)
        return std::numeric_limits<T>::min();
    return static_cast<T>(v);
}

// v rounded half away from zero (as std::lround and qRound), within T's
// range.
template <class T = int> inline T ClampedRound(double v)
{
    return ClampedTrunc<T>(std::round(v));
}

// v rounded down, within T's range.
template <class T = int> inline T ClampedFloor(double v)
{
    return ClampedTrunc<T>(std::floor(v));
}

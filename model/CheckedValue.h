#pragma once

#include <cmath>
#include <limits>

// Values that come from outside (OSC, MIDI, the remote app) pass through
// these before they become a level, a time or an integer: a NaN means
// nothing and the caller drops it, anything else is held within what the
// receiver can take. Converting a NaN or an out-of-range double to an
// integer is undefined behaviour, not merely a wrong value.
namespace ZenValue {

// x held within [a, b], the ends in either order; NaN stays NaN.
inline double clampToRange(double x, double a, double b)
{
    if (std::isnan(x))
        return x;
    const double lo = std::fmin(a, b);
    const double hi = std::fmax(a, b);
    return x < lo ? lo : (x > hi ? hi : x);
}

// x truncated to an integer, the nearest end for anything beyond Int's
// range, fallback for NaN.
template <typename Int = int>
Int toInt(double x, Int fallback = 0)
{
    if (std::isnan(x))
        return fallback;
    constexpr double lo = double(std::numeric_limits<Int>::min());
    // The largest double below max + 1: max itself may not be a double.
    constexpr double hi = double(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    if (x <= lo)
        return std::numeric_limits<Int>::min();
    if (x >= hi)
        return std::numeric_limits<Int>::max();
    return Int(x);
}

} // namespace ZenValue

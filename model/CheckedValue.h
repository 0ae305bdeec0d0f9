#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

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
    static_assert(std::is_integral<Int>::value, "an integer type");
    if (std::isnan(x))
        return fallback;
    constexpr double lo = double(std::numeric_limits<Int>::min());
    // max + 1, a power of two and so a double: max itself may not be one.
    constexpr double hi = double(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    if (x <= lo)
        return std::numeric_limits<Int>::min();
    if (x >= hi)
        return std::numeric_limits<Int>::max();
    return Int(x);
}

// An integer of a wider type held within Int's range: sums and products of
// long times saturate rather than wrap round.
template <typename Int, typename Wide>
Int narrowInt(Wide x)
{
    static_assert(std::is_integral<Int>::value && std::is_integral<Wide>::value, "integer types");
    static_assert(std::is_signed<Int>::value == std::is_signed<Wide>::value && sizeof(Wide) >= sizeof(Int),
                  "a wider integer of the same signedness");
    if (x < Wide(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (x > Wide(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return Int(x);
}

// True when x is a finite number a float holds (to its precision).
inline bool fitsFloat(double x)
{
    return std::isfinite(x) && std::fabs(x) <= double(std::numeric_limits<float>::max());
}

// x as a float: a finite x beyond float's range (converting it is
// undefined) becomes the largest float of its sign; infinities and NaN stay
// what they are.
inline float toFloat(double x)
{
    if (!std::isfinite(x) || fitsFloat(x))
        return float(x);
    return x > 0.0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
}

} // namespace ZenValue

#pragma once

#include <cmath>

// A 16-bit value from its exact form. A level held as a float stands for
// its value only to about 1/250 of a step, either side; taken down to an
// integer as it is, a level just below its value would read one low, so
// the small allowance lets it reach the value without reaching the next.
inline int sixteenBitValue(double exact)
{
    const double v = std::floor(exact + 0.03);
    if (!(v >= 0.0))
        return 0;
    return v > 65535.0 ? 65535 : int(v);
}

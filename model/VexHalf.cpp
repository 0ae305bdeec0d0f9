#include "VexHalf.h"

#include <cstring>

namespace {

quint32 floatBits(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float bitsFloat(quint32 bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace

quint16 floatToHalf(float value)
{
    const quint32 bits = floatBits(value);
    const quint16 sign = quint16((bits >> 16) & 0x8000u);
    const int exponent = int((bits >> 23) & 0xFFu);
    const quint32 mantissa = bits & 0x7FFFFFu;

    if (exponent == 0xFF) {
        if (mantissa == 0)
            return quint16(sign | 0x7C00u);
        // Keep the top payload bits and make sure the result stays a NaN.
        return quint16(sign | 0x7C00u | 0x0200u | (mantissa >> 13));
    }

    const int halfExponent = exponent - 127 + 15;
    if (halfExponent >= 0x1F)
        return quint16(sign | 0x7BFFu);

    // First the magnitude cut toward zero, then one step up for a positive
    // value that lost bits: the smallest half not below the value.
    quint16 half;
    bool inexact;
    if (halfExponent >= 1) {
        half = quint16(sign | (quint32(halfExponent) << 10) | (mantissa >> 13));
        inexact = (mantissa & 0x1FFFu) != 0;
    } else if (exponent == 0) {
        // Float subnormals are far below the smallest half.
        half = sign;
        inexact = mantissa != 0;
    } else {
        // Subnormal half: value = m * 2^-24 with m < 1024. A float with
        // biased exponent e holds (2^23 + mantissa) * 2^(e - 150); shifting
        // it right by (126 - e) cuts it to a multiple of 2^-24.
        const int shift = 126 - exponent;
        const quint32 full = mantissa | 0x800000u;
        if (shift > 24) {
            half = sign;
            inexact = true;
        } else {
            half = quint16(sign | (full >> shift));
            inexact = (full & ((1u << shift) - 1u)) != 0;
        }
    }
    if (inexact && !sign) {
        ++half; // a full mantissa carries into the exponent, as it should
        if (half > 0x7BFFu)
            half = 0x7BFFu;
    }
    return half;
}

float halfToFloat(quint16 half)
{
    const quint32 sign = quint32(half & 0x8000u) << 16;
    const int exponent = (half >> 10) & 0x1F;
    quint32 mantissa = half & 0x3FFu;

    if (exponent == 0x1F)
        return bitsFloat(sign | 0x7F800000u | (mantissa << 13));
    if (exponent != 0)
        return bitsFloat(sign | (quint32(exponent - 15 + 127) << 23) | (mantissa << 13));
    if (mantissa == 0)
        return bitsFloat(sign);

    // Normalise the subnormal half: shift until the hidden bit appears.
    int e = -14;
    while ((mantissa & 0x400u) == 0) {
        mantissa <<= 1;
        --e;
    }
    mantissa &= 0x3FFu;
    return bitsFloat(sign | (quint32(e + 127) << 23) | (mantissa << 13));
}

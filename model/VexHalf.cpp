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
        return quint16(sign | 0x7BFFu); // truncation never reaches infinity
    if (halfExponent >= 1)
        return quint16(sign | (quint32(halfExponent) << 10) | (mantissa >> 13));

    // Subnormal half: value = m * 2^-24 with m < 1024. A float with biased
    // exponent e holds (2^23 + mantissa) * 2^(e - 150); shifting it right by
    // (126 - e) truncates to a multiple of 2^-24.
    if (exponent == 0)
        return sign; // float subnormals are far below the smallest half
    const int shift = 126 - exponent;
    if (shift > 24)
        return sign;
    const quint32 full = mantissa | 0x800000u;
    return quint16(sign | (full >> shift));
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

#pragma once

#include <QtGlobal>

// IEEE 754 binary16 conversions for the compact colour form. The writer
// truncates the mantissa (rounds toward zero) so that values written by
// earlier versions come back bit for bit; qfloat16 rounds to nearest and
// would change them.

// Finite values beyond the half range become the largest finite half of the
// same sign; infinities stay infinite; NaN stays NaN.
quint16 floatToHalf(float value);

// Exact: every half is representable as a float.
float halfToFloat(quint16 half);

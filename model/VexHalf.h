#pragma once

#include <QtGlobal>

// IEEE 754 binary16 conversions for the compact stored forms (colours, beam
// states). The writer stores the smallest half not below the value: stored
// values are later cut to DMX bytes, and a half just below n / 255 would
// come back as byte n - 1 after a save and reopen. Exact values are
// unchanged, and readers read every older file as before.

// Finite values beyond the half range become the largest finite half of the
// same sign; infinities stay infinite; NaN stays NaN.
quint16 floatToHalf(float value);

// Exact: every half is representable as a float.
float halfToFloat(quint16 half);

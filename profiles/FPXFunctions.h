#pragma once

#include <QColor>
#include <QImage>
#include <QRgb>

#include <algorithm>
#include <cmath>

// Stateless helpers that turn preset ranges and channel values into the
// numbers and images beams are drawn with, plus the colour packing of the
// profile file.

// Profile files store colours as 0x00BBGGRR.
QColor colorFromInt(int v);
int colorToInt(const QColor &c);

// The smaller bound plus |a - b| * t: t = 0 always gives the smaller bound.
// Inline: the plan's looks ask it for every mix channel of every frame.
inline double valueInRange(double t, double a, double b)
{
    return std::min(a, b) + std::fabs(a - b) * t;
}

// Rate r (tenths of cycles per second) between a and b at t, as a number of
// render ticks per cycle; 0 when the rate is not positive, never below 2.
int ticksPerCycle(double t, double a, double b, int ticksPerSecond);
// The same with the rate mapped from a DMX value in integers; -1 when the
// rate is not positive.
int ticksPerCycleFromDmx(int v, int dmxStart, int dmxEnd, int rateStart, int rateEnd,
                         int ticksPerSecond);

float levelFromDmx(int v, int dmxStart, int dmxEnd, int outStart, int outEnd);
float fractionFromDmx(int v, int dmxStart, int dmxEnd, int outStart, int outEnd);

// Linear map of v from [inMin, inMax] to [outMin, outMax]; an empty input
// range gives outMin.
double mapRange(double v, double inMin, double inMax, double outMin, double outMax);

// Two filters in series: each channel keeps max(0, p + q - 255); opaque.
QRgb subtractPixels(QRgb p, QRgb q);

// Black outside a centred ellipse of radii width * opening / 2 and
// height * opening / 2; opening >= 1 leaves the image alone.
void applyIris(QImage &image, double opening);

// Rotates about the image centre into a transparent image of the same size
// and format; angles <= 0 leave the image alone.
void rotateImage(QImage &image, double degrees);

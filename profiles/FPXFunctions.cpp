/*
 * Converts channel values and preset ranges into tick counts, levels and colours, and applies iris
 * and rotation to beam images. The DMX functions first settle empty ranges and then share
 * dmxMapped(), which must not be given an empty DMX range; both rate functions end in
 * ticksForRate(). No state is kept between calls, and the image functions change the caller's
 * image in place.
 */
#include "FPXFunctions.h"

#include <QBrush>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The rate is in tenths of a cycle per second and must be positive: rate 5 at 40 ticks per second
// gives 400 / 5 = 80 ticks.
int ticksForRate(double rate, int ticksPerSecond)
{
    const double ticks = std::floor(double(ticksPerSecond) * 10.0 / rate + 0.5);
    // A rate close to zero must not overflow the conversion.
    if (!(ticks < double(INT_MAX)))
        return INT_MAX;
    const int n = int(ticks);
    return n < 3 ? 2 : n;
}

// The division drops the fraction of the distance from outStart: value 64 in 0 to 255 gives 25 for
// outputs 0 to 100, and 75 for 100 to 0. Values outside the DMX range are extrapolated, not
// clamped.
int dmxMapped(int v, int dmxStart, int dmxEnd, int outStart, int outEnd)
{
    // 64-bit so that out-of-range inputs cannot overflow the product.
    const qint64 m = qint64(outStart)
        - (qint64(v) - dmxStart) * (qint64(outStart) - outEnd) / (qint64(dmxEnd) - dmxStart);
    return int(std::max<qint64>(INT_MIN, std::min<qint64>(INT_MAX, m)));
}

} // namespace

// The top byte is ignored and the colour is opaque: 0x00FF8000 reads as red 0, green 128, blue
// 255.
QColor colorFromInt(int v)
{
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, 255);
}

int colorToInt(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

int ticksPerCycle(double t, double a, double b, int ticksPerSecond)
{
    const double r = valueInRange(t, a, b);
    // Written as a negation so that a rate that is not a number also ends here.
    if (!(r > 0.0))
        return 0;
    return ticksForRate(r, ticksPerSecond);
}

int ticksPerCycleFromDmx(int v, int dmxStart, int dmxEnd, int rateStart, int rateEnd,
                         int ticksPerSecond)
{
    int r;
    if (rateStart == rateEnd)
        r = rateStart;
    else if (dmxStart == dmxEnd)
        r = int((qint64(rateStart) + rateEnd) / 2);
    else
        r = dmxMapped(v, dmxStart, dmxEnd, rateStart, rateEnd);
    // The mapped rate is a whole number, so a low value can end here: 20 in 0 to 255 with rates 0
    // to 10 gives 0.
    if (r <= 0)
        return -1;
    return ticksForRate(double(r), ticksPerSecond);
}

float levelFromDmx(int v, int dmxStart, int dmxEnd, int outStart, int outEnd)
{
    if (outStart == outEnd)
        return 0.0f;
    if (dmxStart == dmxEnd)
        return 0.5f;
    return float(dmxMapped(v, dmxStart, dmxEnd, outStart, outEnd)) / 255.0f;
}

float fractionFromDmx(int v, int dmxStart, int dmxEnd, int outStart, int outEnd)
{
    if (outStart == outEnd)
        return 0.0f;
    if (dmxStart == dmxEnd)
        return 0.5f;
    const float m = float(dmxMapped(v, dmxStart, dmxEnd, outStart, outEnd));
    const qint64 span = outEnd < outStart ? qint64(outStart) - outEnd : qint64(outEnd) - outStart;
    return m / float(span);
}

// Values outside the input range are extrapolated, and outMin may be above outMax: 0.25 from 0 to
// 1 onto 100 to 0 gives 75.
double mapRange(double v, double inMin, double inMax, double outMin, double outMax)
{
    if (inMax == inMin)
        return outMin;
    return (v - inMin) * (outMax - outMin) / (inMax - inMin) + outMin;
}

QRgb subtractPixels(QRgb p, QRgb q)
{
    // 200 and 100 leave 45; a filter value of 255 passes the other unchanged.
    auto filter = [](int a, int b) { return std::max(0, a + b - 255); };
    return qRgba(filter(qRed(p), qRed(q)), filter(qGreen(p), qGreen(q)),
                 filter(qBlue(p), qBlue(q)), 255);
}

void applyIris(QImage &image, double opening)
{
    if (opening >= 1.0 || image.isNull())
        return;
    // A negative opening is a closed iris, not a mirrored ellipse.
    opening = std::max(0.0, opening);
    // The copy must be taken before the image is blackened, because the ellipse is filled from it.
    const QImage former = image.copy();
    const int w = image.width();
    const int h = image.height();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(image.rect(), Qt::black);
    painter.setBrush(QBrush(former));
    painter.drawEllipse(QPointF(w / 2, h / 2), w * opening / 2.0, h * opening / 2.0);
}

void rotateImage(QImage &image, double degrees)
{
    if (degrees <= 0.0 || image.isNull())
        return;
    QImage rotated(image.size(), image.format());
    rotated.fill(Qt::transparent);
    {
        QPainter painter(&rotated);
        const QPointF centre(image.width() / 2.0, image.height() / 2.0);
        // Qt applies the last transform first: the centre moves to the origin, the turn is made,
        // then the centre moves back. Corners turned out of the frame are lost.
        painter.translate(centre);
        painter.rotate(degrees);
        painter.translate(-centre);
        painter.drawImage(0, 0, image);
    }
    image = rotated;
}

#pragma once

// Pixels of the plan worked out without a painter, blended as the painter
// blends premultiplied colours, for shapes simple enough that the share of
// each pixel they cover is known.

#include <QRgb>
#include <QtMath>

#include <utility>
#include <vector>

namespace PlanPixels {

// Each channel of a premultiplied pixel times a / 255.
inline QRgb byteMul(QRgb x, uint a)
{
    uint t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

// A premultiplied colour laid over a pixel.
inline QRgb over(QRgb colour, QRgb under)
{
    return colour + byteMul(under, 255 - qAlpha(colour));
}

// A share of a pixel, 0 to 1, in the painter's 256 levels.
inline uint level(qreal share)
{
    return uint(qRound(share * 255));
}

// How much of each pixel from 0 to count the spans [from, to) cover.
inline std::vector<qreal> coverage(int count, const std::vector<std::pair<qreal, qreal>> &spans)
{
    std::vector<qreal> cover(size_t(qMax(count, 0)), 0.0);
    for (const auto &span : spans) {
        const int first = qMax(0, qFloor(span.first));
        const int last = qMin(count - 1, qCeil(span.second) - 1);
        for (int i = first; i <= last; ++i)
            cover[size_t(i)] += qMin(span.second, qreal(i + 1)) - qMax(span.first, qreal(i));
    }
    for (qreal &c : cover)
        c = qMin(c, qreal(1));
    return cover;
}

} // namespace PlanPixels

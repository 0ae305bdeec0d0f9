#pragma once

#include <QList>
#include <QPointF>

class QPainter;

// One beam of an effect as its editor draws it over the figure: a white dot
// that fades along the trail of beams behind the first.
struct EffectBeamDot
{
    QPointF centre;
    double radius;
    int alpha;
};

// The trail shows at most this many beams.
constexpr int EffectBeamDotLimit = 20;

void paintEffectBeamDots(QPainter &painter, const QList<EffectBeamDot> &dots);

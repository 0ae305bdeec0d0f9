/*
 * Paints the dots in list order, so later ones cover earlier ones, and leaves pen and brush
 * changed.
 */
#include "EffectBeamDot.h"

#include <QPainter>

void paintEffectBeamDots(QPainter &painter, const QList<EffectBeamDot> &dots)
{
    painter.setPen(Qt::NoPen);
    for (const EffectBeamDot &dot : dots) {
        QColor white(Qt::white);
        white.setAlpha(dot.alpha);
        painter.setBrush(white);
        painter.drawEllipse(dot.centre, dot.radius, dot.radius);
    }
}

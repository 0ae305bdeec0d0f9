#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QVector>

// What any effect answers for a tick: each family fills only its own fields.
struct EffectValue
{
    float level = 0.0f;
    QColor color;
    QPointF position;
    QImage image;
    QVector<float> levels;
    QVector<QPointF> positions;
};

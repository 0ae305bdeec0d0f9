#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPixmap>
#include <QVector>

class CEffectColor;
class QPainter;

// One moving thing of the particle effects: a rectangle or a shape in a
// 150 x 150 design box, painted at its remaining life as its level.
class Particle
{
public:
    void update();
    bool isOutside() const;
    void paint(QPainter &painter) const;

    QColor colour;
    double x = 0.0;
    double y = 0.0;
    double vx = 0.0;
    double vy = 0.0;
    double gravity = 0.0;
    qint32 width = 0;
    qint32 height = 0;
    qint32 trailLength = 1;
    float speed = 0.0f;
    bool hasTrail = false;
    float life = 1.0f;
    float decay = 0.0f;
    float angle = 0.0f;
    float spin = 0.0f;
    qint32 maxX = 0;
    qint32 maxY = 0;
    qint32 centreWidth = 0;
    qint32 centreHeight = 0;
    QPainterPath path;
    // Copies of earlier states, newest first.
    QVector<Particle> trail;

private:
    bool isOwnOutside() const;
    void paintSelf(QPainter &painter) const;
};

// The particles of one effect's computation; touched only by that
// computation's thread, or by recompute once it has been stopped.
class ParticleSystem
{
public:
    explicit ParticleSystem(CEffectColor *owner = nullptr);
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem &) = delete;
    ParticleSystem &operator=(const ParticleSystem &) = delete;

    void setOwner(CEffectColor *owner) { m_owner = owner; }
    // Stores a copy bounded by the owner's grid.
    void add(const Particle &particle);
    // One frame for every particle; the finished ones are dropped.
    void update();
    void paint(QPainter &painter) const;
    void clear();

    const QVector<Particle *> &particles() const { return m_particles; }

    // The circle, then the 29 pictograms of the icon font, each in a
    // 100 x 100 box; built once for the process.
    static const QList<QPainterPath> &shapeList();
    // The pictures offered by a "Shape" parameter, one per shape.
    static QList<QPixmap> shapePictures();

private:
    CEffectColor *m_owner = nullptr;
    QVector<Particle *> m_particles;
};

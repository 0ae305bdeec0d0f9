#pragma once

#include "CEffect.h"

#include <QPainterPath>
#include <QPointF>

// Base of the pan/tilt figures: a list of points in the unit square travelled
// once per cycle, each beam behind the previous one by the phasing, half of
// them optionally running the figure the other way round.
//
// Every figure computes its position on demand in valueAtTick(), holding the
// lock for writing; the background run only marks the effect ready.
class CEffectPosition : public CEffect
{
    Q_OBJECT
public:
    explicit CEffectPosition(EffectCatalogueEntry entry);

    EffectValue valueAtTime(float tick) override;
    EffectValue valueAtTick(quint32 tick) override;
    EffectValue valuesAtTime(float tick, float phasing) override;
    EffectValue valuesAtTick(quint32 tick, float phasing) override;
    bool isInterpolated() const override;
    float phasing() override;
    CEffectParameter *phasingParameter() const override;
    void recompute(CEffectParameter *changed) override;

    // Where the mirrored beams start: half a cycle back for the figures that
    // are travelled continuously, a whole cycle for the jumping one.
    virtual bool mirrorHalfCycle() const = 0;

    // The figure drawn in a w x h area, y growing upwards. GUI thread only.
    QPainterPath outline(qreal w, qreal h);
    // The same figure in unit-square coordinates. GUI thread only.
    QPainterPath outlineUnit();
    QPointF outlineCentre() const;

    CEffectParameter *pointsParameter() const { return m_pointsParam; }
    CEffectParameter *symmetryParameter() const { return m_symmetryParam; }

protected:
    // Stores a figure's own default points the way an edit would, so that
    // the effect recomputes.
    void storeDefaultPoints(const QList<QPointF> &points);
    quint32 cycleTicks() const { return quint32(qMax(durationTicks(), 1)); }
    static EffectValue positionValue(const QPointF &p);

    QPainterPath m_outlinePath;

private:
    QVector<QPointF> &phasedPositions(quint32 tick, float phasing);
    void fillPhased(QVector<QPointF> &out, quint32 tick, float phasing, bool symmetry);

    CEffectParameter *m_pointsParam = nullptr;
    CEffectParameter *m_phasingParam = nullptr;
    CEffectParameter *m_symmetryParam = nullptr;
};

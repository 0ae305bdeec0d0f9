/*
 * Declares the sparkle effect along with the protected helpers that a derived effect can use to
 * place sparkles its own way.
 */
#pragma once

#include "CParticleEffect.h"

#include <QPointF>
#include <QVector>

// "Sparkles": short-lived rectangles lighting up at random points.
class CSparklesEffect : public CParticleEffect
{
    Q_OBJECT
public:
    // Size of the point set; pointFor wraps its index to this range.
    static constexpr int PointCount = 100;

    explicit CSparklesEffect(const EffectCatalogueEntry &entry);
    ~CSparklesEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CSparklesEffect(entry); }

    // Draws a fresh set of points whichever parameter changed.
    void recompute(CEffectParameter *changed) override;
    void compute() override;

    // Adds nothing until the points have been drawn.
    void spawn(int frame) override;

    const QVector<QPointF> &sparklePoints() const { return m_points; }

    CEffectParameter *numberParameter() const { return m_number; }
    CEffectParameter *lifeSpanParameter() const { return m_lifeSpan; }
    CEffectParameter *widthParameter() const { return m_width; }
    // Null on strips and in Tube.
    CEffectParameter *heightParameter() const { return m_height; }

protected:
    // Tube has no "Sparkle Height": it is never made there.
    CSparklesEffect(const EffectCatalogueEntry &entry, bool withHeight);
    float sparkleDecay() const;
    void addSparkle(int i, int x, int y, int width, int height, float decay);
    // The reference points into m_points, so it must not be kept across drawPoints.
    const QPointF &pointFor(int i, int frame) const;

private:
    void drawPoints();

    // Fractions from 0 to 1 in both directions, independent of the grid size.
    QVector<QPointF> m_points;
    CEffectParameter *m_number = nullptr;
    CEffectParameter *m_lifeSpan = nullptr;
    CEffectParameter *m_width = nullptr;
    CEffectParameter *m_height = nullptr;
};

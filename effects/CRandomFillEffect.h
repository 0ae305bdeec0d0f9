#pragma once

#include "CEffectColor.h"

#include <QPoint>
#include <QRandomGenerator>
#include <QVector>

// "Random fill": point by point, in random order, the grid takes the next
// palette colour; a full grid starts the next colour. One stage lays one
// colour, and the last stage brings the first colour back.
class CRandomFillEffect : public CEffectColor
{
    Q_OBJECT
public:
    explicit CRandomFillEffect(const EffectCatalogueEntry &entry);
    ~CRandomFillEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CRandomFillEffect(entry); }

    void recompute(CEffectParameter *changed) override;
    void renderFrame(int frame) override;

    CEffectParameter *pointWidthParameter() const { return m_pointWidth; }
    // Null on a pixel colour strip (type 2).
    CEffectParameter *pointHeightParameter() const { return m_pointHeight; }

    int columns() const;
    int rows() const;

private:
    int pointHeight() const;
    void fillCells(int count);
    void fillPoint(QImage *image, const QPoint &cell, QRgba64 value) const;

    CEffectParameter *m_pointWidth = nullptr;
    CEffectParameter *m_pointHeight = nullptr;
    QVector<QPoint> m_freeCells;
    qint32 m_stage = 0;
    QImage *m_previous = nullptr;
    // What a run draws the order of the points from; see randomDraws.
    QRandomGenerator m_ownDraws;
    QRandomGenerator *m_draws = nullptr;
};

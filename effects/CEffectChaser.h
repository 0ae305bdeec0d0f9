#pragma once

#include "CEffect.h"

#include <QImage>
#include <QVector>

// Base of the chasers: one level per beam for every tick, and a one pixel
// high grey picture of the last levels computed.
class CEffectChaser : public CEffect
{
    Q_OBJECT
public:
    explicit CEffectChaser(EffectCatalogueEntry entry);

    void setCount(quint32 n) override;
    EffectValue valueAtTime(float tick) override;
    EffectValue valueAtTick(quint32 tick) override;
    bool isInterpolated() const override;
    QImage currentImage() override;

    CEffectParameter *oneWayParameter() const { return m_oneWayParam; }
    CEffectParameter *fadingParameter() const { return m_fadingParam; }
    CEffectParameter *pixelsOnParameter() const { return m_pixelsOnParam; }

protected:
    // Replaces the preview by a black one of n pixels; the caller holds the
    // lock for reading.
    void resetPreview(quint32 n);
    // Lowers the cap of "Nb pixels on" when there is room for at least one;
    // the caller holds the lock for reading.
    void capPixelsOn(int maximum);
    // Draws the levels into the preview and wraps them; the caller holds the
    // lock for writing.
    // The levels a value computation writes into: n zeros in a buffer of
    // this thread's that no caller holds once it has dropped its last value,
    // so that a steady render allocates nothing. Two take turns, so that a
    // value may still be held while the next is computed.
    static QVector<float> &levelsBuffer(int n);
    EffectValue publishLevels(QVector<float> &levels);

    CEffectParameter *m_oneWayParam = nullptr;
    CEffectParameter *m_fadingParam = nullptr;
    CEffectParameter *m_pixelsOnParam = nullptr;
    QImage m_previewImage;
};

/*
 * Gives chasers their shared handling of beam levels: reusable buffers, a grey preview of the last
 * result, and blending between whole ticks. A fractional time is evaluated at the tick below and,
 * if fading is on, at the tick above, then mixed beam by beam. The value methods take the lock in
 * turns for short steps, so a caller must not hold it around them.
 */
#include "CEffectChaser.h"

#include "CEffectParameter.h"

#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>
#include <cmath>

CEffectChaser::CEffectChaser(EffectCatalogueEntry entry)
    : CEffect(entry)
{
}

void CEffectChaser::resetPreview(quint32 n)
{
    QImage image(int(n), 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    m_previewImage = image;
}

void CEffectChaser::capPixelsOn(int maximum)
{
    if (m_pixelsOnParam)
        m_pixelsOnParam->setIntMax(maximum);
}

void CEffectChaser::setCount(quint32 n)
{
    {
        // The lock is let go before the base call, which waits for a running computation that may
        // need it. An evaluation in between can meet a preview of the new size with levels of the
        // old count; publishLevels draws only the beams both have.
        QReadLocker locker(&lock());
        resetPreview(n);
    }
    CEffect::setCount(n);
}

EffectValue CEffectChaser::valueAtTick(quint32)
{
    return EffectValue();
}

QVector<float> &CEffectChaser::levelsBuffer(int n)
{
    static thread_local QVector<float> buffers[2];
    static thread_local int next = 0;
    QVector<float> &levels = buffers[next];
    next = 1 - next;
    // If a caller still holds this buffer, Qt's implicit sharing detaches it here: the held value
    // stays intact, at the cost of an allocation.
    levels.resize(n);
    levels.fill(0.0f);
    return levels;
}

EffectValue CEffectChaser::publishLevels(QVector<float> &levels)
{
    const int drawn = qMin(levels.size(), m_previewImage.width());
    const float *level = levels.constData();
    for (int i = 0; i < drawn; ++i) {
        // Truncates, so 0.5 becomes 127 and 1.0 becomes 255.
        const int g = quint8(int(level[i] * 255.0f));
        m_previewImage.setPixel(i, 0, qRgb(g, g, g));
    }
    EffectValue v;
    v.levels = levels;
    return v;
}

EffectValue CEffectChaser::valueAtTime(float tick)
{
    // Negative and NaN times count as tick 0, and the bound below keeps the conversion to quint32
    // in range.
    const float whole = tick > 0.0f ? std::floor(tick) : 0.0f;
    const quint32 t0 = whole < 4294967040.0f ? quint32(whole) : 0u;
    const float f = tick > 0.0f ? tick - float(t0) : 0.0f;
    EffectValue a = valueAtTick(t0);
    if (!isInterpolated() || !(f > 0.0f))
        return a;
    // The next tick is passed on without wrapping, so valueAtTick has to accept one past the
    // cycle's end.
    const EffectValue b = valueAtTick(t0 + 1);
    // The blend goes into a buffer of its own: writing into a's levels
    // would copy the buffer they share with the computation.
    static thread_local QVector<float> blended;
    blended.resize(a.levels.size());
    std::copy(a.levels.constBegin(), a.levels.constEnd(), blended.begin());
    // The count may change between the two evaluations; beams missing from the second keep their
    // first level. At tick 10.25, levels 0 and 1 blend to 0.25.
    const int beams = qMin(blended.size(), b.levels.size());
    float *out = blended.data();
    for (int i = 0; i < beams; ++i)
        out[i] = (b.levels.at(i) - out[i]) * f + out[i];
    a.levels = blended;
    return a;
}

bool CEffectChaser::isInterpolated() const
{
    if (!m_fadingParam)
        return false;
    // The flag is changed under the lock; reading it takes a turn like any
    // value computation.
    QWriteLocker locker(&const_cast<CEffectChaser *>(this)->lock());
    return m_fadingParam->boolValue();
}

QImage CEffectChaser::currentImage()
{
    QReadLocker locker(&lock());
    // The image returned shares its pixels until the next drawing detaches the preview, so the
    // caller's copy does not change.
    return m_previewImage;
}

#include "moc_CEffectChaser.cpp"

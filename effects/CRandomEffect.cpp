#include "CRandomEffect.h"

#include <QRandomGenerator>
#include <QWriteLocker>

#include <cmath>

CRandomEffect::CRandomEffect(EffectCatalogueEntry entry)
    : CEffectCurve(std::move(entry))
{
    m_randomTable.resize(TableSize);
    if (randomDrawsSeeded()) {
        QRandomGenerator own;
        QRandomGenerator *draws = randomDraws(&own, 3);
        for (int i = 0; i < TableSize; ++i)
            m_randomTable[i] = char(draws->bounded(100));
        return;
    }
    // Unseeded, the C library's generator of the thread, as always.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    for (int i = 0; i < TableSize; ++i)
        m_randomTable[i] = char(qrand() % 100);
    QT_WARNING_POP
}

EffectValue CRandomEffect::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    const Terms x = terms(tick);
    // The parameter ranges keep |theta| below 32; the modulo only guards
    // the table against a value the ranges would not allow.
    const float magnitude = std::fabs(x.theta);
    const int i = magnitude < float(TableSize) ? int(magnitude) : int(std::fmod(magnitude, float(TableSize)));
    const int r = m_randomTable.at(qBound(0, i, TableSize - 1));
    const float v = float(double(float(r) * x.size) / 100.0 + double(x.offset * x.size));
    return levelValue(clampLevel(v));
}

#include "moc_CRandomEffect.cpp"

/*
 * Turns a curve effect into one level per beam number on each render and hands each level to the
 * rack's features, which write it into the beam's record; the features are loaded, saved and
 * cloned with the rack.
 */
#include "CRackForSceneWithEffectCurve.h"

#include "CEffect.h"

#include <QMutexLocker>
#include <QXmlStreamReader>

CRackForSceneWithEffectCurve::CRackForSceneWithEffectCurve(CSceneLive *owner)
    : CRackForSceneWithEffect(owner)
{
}

CRackForSceneWithEffectCurve::CRackForSceneWithEffectCurve(const CRackForSceneWithEffectCurve &source, CSceneLive *owner)
    : CRackForSceneWithEffect(source, owner)
{
}

void CRackForSceneWithEffectCurve::render(FixtureDataHash &output, qint64 positionMs, float phase)
{
    QMutexLocker locker(&m_mutex);
    const CFixtureBeamSelections &selection = activeSelection();
    if (!m_effect || selection.isEmpty())
        return;
    const float t = effectTime(positionMs);
    const EffectValue value = m_effect->valuesAtTime(t, m_effect->phasing() + phase);
    // A beam numbered past the effect's count has no level to read.
    const int count = value.levels.size();
    for (int i = 0; i < selection.count(); ++i) {
        const SBeamSelectionItem *item = selection.itemAt(i);
        // Numbers count from 1 and levels from 0: with 4 levels, beam 4 reads index 3, while 0 and
        // 5 are skipped.
        if (item->beam && item->number >= 1 && int(item->number) <= count)
            applyFeatures(output, item->beam, value.levels.at(item->number - 1));
    }
}

bool CRackForSceneWithEffectCurve::readChild(QXmlStreamReader &reader)
{
    if (reader.name() == QLatin1String("PRESETS"))
        return readPresets(reader);
    return CRackForSceneWithEffect::readChild(reader);
}

bool CRackForSceneWithEffectCurve::writeBeforeBeams(QXmlStreamWriter &writer)
{
    return writePresets(writer);
}

CRackForScene *CRackForSceneWithEffectCurve::clone(CSceneLive *owner) const
{
    auto *copy = new CRackForSceneWithEffectCurve(*this, owner);
    copy->copyContentFrom(*this);
    // The copy constructor passes the source only to the effect base, so the feature list starts
    // empty; without this line the clone would drive nothing.
    copy->m_features = m_features;
    return copy;
}

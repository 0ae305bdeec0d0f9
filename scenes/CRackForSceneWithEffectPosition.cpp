/*
 * Samples a movement effect once per render and hands its points to the selected beams by beam
 * number. The rack's mutex is held from reading the selection until the last beam is written.
 * Cloning pairs the copying constructor with copyContentFrom.
 */
#include "CRackForSceneWithEffectPosition.h"

#include "CEffect.h"
#include "CFixtureBeam.h"
#include "CShow.h"

#include <QMutexLocker>

CRackForSceneWithEffectPosition::CRackForSceneWithEffectPosition(CSceneLive *owner)
    : CRackForSceneWithEffect(owner)
{
}

CRackForSceneWithEffectPosition::CRackForSceneWithEffectPosition(const CRackForSceneWithEffectPosition &source,
                                                                 CSceneLive *owner)
    : CRackForSceneWithEffect(source, owner)
{
}

void CRackForSceneWithEffectPosition::render(FixtureDataHash &output, qint64 positionMs, float phase)
{
    QMutexLocker locker(&m_mutex);
    const CFixtureBeamSelections &selection = activeSelection();
    if (!m_effect || selection.isEmpty())
        return;
    const float t = effectTime(positionMs);
    const EffectValue value = m_effect->valuesAtTime(t, m_effect->phasing() + phase);
    const int count = value.positions.size();
    for (int i = 0; i < selection.count(); ++i) {
        const SBeamSelectionItem *item = selection.itemAt(i);
        // Numbers start at 1: with 4 points, beams 1 to 4 take points 0 to 3, while number 0 or 5
        // leaves the table alone. Both bounds are needed, because number - 1 is used as the index
        // below.
        if (!item->beam || item->number < 1 || int(item->number) > count)
            continue;
        CDmxFixtureData *record = CShow::GetFixtureData(output, item->beam->fixture());
        record->setBeamPosition(value.positions.at(item->number - 1), item->beam->index());
    }
}

CRackForScene *CRackForSceneWithEffectPosition::clone(CSceneLive *owner) const
{
    auto *copy = new CRackForSceneWithEffectPosition(*this, owner);
    copy->copyContentFrom(*this);
    return copy;
}

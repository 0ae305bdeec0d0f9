#include "CRackForSceneWithEffectChaser.h"

#include "CEffect.h"

#include <QMutexLocker>
#include <QXmlStreamReader>

CRackForSceneWithEffectChaser::CRackForSceneWithEffectChaser(CSceneLive *owner)
    : CRackForSceneWithEffect(owner)
{
}

CRackForSceneWithEffectChaser::CRackForSceneWithEffectChaser(const CRackForSceneWithEffectChaser &source, CSceneLive *owner)
    : CRackForSceneWithEffect(source, owner)
{
}

void CRackForSceneWithEffectChaser::render(FixtureDataHash &output, qint64 positionMs, float)
{
    QMutexLocker locker(&m_mutex);
    const CFixtureBeamSelections &selection = activeSelection();
    if (!m_effect || selection.isEmpty())
        return;
    const float t = effectTime(positionMs);
    const EffectValue value = m_effect->valueAtTime(t);
    // A beam numbered past the effect's count has no level to read.
    const int count = value.levels.size();
    for (int i = 0; i < selection.count(); ++i) {
        const SBeamSelectionItem *item = selection.itemAt(i);
        if (item->beam && item->number >= 1 && int(item->number) <= count)
            applyFeatures(output, item->beam, value.levels.at(item->number - 1));
    }
}

bool CRackForSceneWithEffectChaser::readChild(QXmlStreamReader &reader)
{
    if (reader.name() == QLatin1String("PRESETS"))
        return readPresets(reader);
    return CRackForSceneWithEffect::readChild(reader);
}

bool CRackForSceneWithEffectChaser::writeBeforeBeams(QXmlStreamWriter &writer)
{
    return writePresets(writer);
}

CRackForScene *CRackForSceneWithEffectChaser::clone(CSceneLive *owner) const
{
    auto *copy = new CRackForSceneWithEffectChaser(*this, owner);
    copy->copyContentFrom(*this);
    copy->m_features = m_features;
    return copy;
}

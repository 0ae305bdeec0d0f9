#include "CRackForSceneWithEffectChaser.h"

#include "CEffect.h"
#include "CFixtureBeam.h"
#include "CShow.h"
#include "QTimerLocker.h"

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
    if (m_features.isEmpty())
        return;
    const int items = selection.count();
    const quint64 edits = QTimerLocker::editHolds();
    if (!m_knownValid || m_knownStamp != output.stamp() || m_knownEdits != edits || m_known.size() != size_t(items))
        m_known.assign(size_t(items), KnownBeam());
    for (int i = 0; i < items; ++i) {
        const SBeamSelectionItem *item = selection.itemAt(i);
        if (!item->beam || item->number < 1 || int(item->number) > count)
            continue;
        KnownBeam &known = m_known[size_t(i)];
        if (known.beam != item->beam || !known.record)
            known = KnownBeam{item->beam, CShow::GetFixtureData(output, item->beam->fixture()), item->beam->index()};
        applyFeaturesTo(known.record, known.index, item->beam, value.levels.at(item->number - 1));
    }
    // Taken after the walk: a record the walk added drew a new stamp.
    m_knownStamp = output.stamp();
    m_knownEdits = edits;
    m_knownValid = true;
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

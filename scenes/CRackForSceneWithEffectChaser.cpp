#include "CRackForSceneWithEffectChaser.h"

#include "CEffect.h"
#include "CFixtureBeam.h"
#include "CShow.h"
#include "QTimerLocker.h"
#include "RecordPrefetch.h"

#include <QMutexLocker>
#include <QXmlStreamReader>

#include <cstring>

namespace {

// How many selection items ahead a render asks for the records it will
// write, and for the items themselves (which the records' look-ahead reads).
constexpr size_t kChaserRecordsAhead = 8;
constexpr int kChaserItemsAhead = 16;

} // namespace

CRackForSceneWithEffectChaser::CRackForSceneWithEffectChaser(CSceneLive *owner)
    : CRackForSceneWithEffect(owner)
{
}

CRackForSceneWithEffectChaser::CRackForSceneWithEffectChaser(const CRackForSceneWithEffectChaser &source, CSceneLive *owner)
    : CRackForSceneWithEffect(source, owner)
{
}

bool CRackForSceneWithEffectChaser::renderKey(qint64 positionMs, RenderKey *key)
{
    QMutexLocker locker(&m_mutex);
    *key = RenderKey();
    m_keyFresh = false;
    if (!m_effect)
        return false;
    // Everything else a render reads (selection, features, the table's
    // records) changes only by an edit, which the scene's key holds.
    const EffectValue value = m_effect->valueAtTime(effectTime(positionMs));
    const QVector<float> &levels = value.levels;
    const size_t count = size_t(levels.size());
    // Compared bit for bit: a level that is not a number keeps its render.
    const bool same = m_keyLevels.size() == count
        && (count == 0 || std::memcmp(m_keyLevels.data(), levels.constData(), count * sizeof(float)) == 0);
    if (!same) {
        // Copied, not shared: the effect hands out buffers of its own thread
        // that it writes again on the next tick.
        m_keyLevels.assign(levels.constBegin(), levels.constEnd());
        ++m_keySerial;
    }
    m_keyFresh = true;
    m_keyPosition = positionMs;
    m_keyEdits = QTimerLocker::editHolds();
    key->from = this;
    key->serial = m_keySerial;
    return true;
}

void CRackForSceneWithEffectChaser::render(FixtureDataHash &output, qint64 positionMs, float)
{
    QMutexLocker locker(&m_mutex);
    const bool fromKey = m_keyFresh && m_keyPosition == positionMs && m_keyEdits == QTimerLocker::editHolds();
    m_keyFresh = false;
    const CFixtureBeamSelections &selection = activeSelection();
    if (!m_effect || selection.isEmpty())
        return;
    EffectValue value;
    const float *levels = m_keyLevels.data();
    // A beam numbered past the effect's count has no level to read.
    int count = int(m_keyLevels.size());
    if (!fromKey) {
        value = m_effect->valueAtTime(effectTime(positionMs));
        levels = value.levels.constData();
        count = value.levels.size();
    }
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
        // Each selection item is an object of its own on the heap: asked
        // for further ahead than the records, whose look-ahead reads them.
        if (i + kChaserItemsAhead < items)
            __builtin_prefetch(selection.itemAt(i + kChaserItemsAhead));
        // The setters read the record's fixture (for its profile) and write
        // the record's beam state and entries: asked for ahead, the misses of
        // every beam overlap with the work on the ones before.
        if (size_t(i) + kChaserRecordsAhead < m_known.size()) {
            const KnownBeam &ahead = m_known[size_t(i) + kChaserRecordsAhead];
            if (ahead.record) {
                __builtin_prefetch(ahead.fixture);
                __builtin_prefetch(ahead.record, 1);
            }
            const KnownBeam &near = m_known[size_t(i) + kChaserRecordsAhead / 2];
            if (near.record && near.index < near.record->beamCount())
                recordprefetch::beamToWrite(*near.record, near.index);
        }
        KnownBeam &known = m_known[size_t(i)];
        if (known.beam != item->beam || !known.record) {
            CFixture *fixture = item->beam->fixture();
            known = KnownBeam{item->beam, CShow::GetFixtureData(output, fixture), item->beam->index(), fixture};
        }
        applyFeaturesTo(known.record, known.index, item->beam, levels[item->number - 1]);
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

#include "CRackForSceneWithEffectColor.h"

#include "CEffectColor.h"
#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CShow.h"
#include "QTimerLocker.h"
#include "RecordPrefetch.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

// Beams ahead whose fixture and record are asked into the cache.
constexpr int kPrefetchAhead = 8;

// QVexColor::hasAnyComponent, unrolled without a branch per flag: asked
// for every beam of the render.
inline bool hasAnyComponent(const QVexColor &colour)
{
    bool any = false;
#pragma GCC unroll 9
    for (int i = 0; i < QVexColor::ComponentCount; ++i)
        any |= colour.isComponentSet(i);
    return any;
}

} // namespace

CRackForSceneWithEffectColor::CRackForSceneWithEffectColor(CSceneLive *owner)
    : CRackForSceneWithEffect(owner)
{
}

CRackForSceneWithEffectColor::CRackForSceneWithEffectColor(const CRackForSceneWithEffectColor &source,
                                                           CSceneLive *owner)
    : CRackForSceneWithEffect(source, owner)
{
}

void CRackForSceneWithEffectColor::render(FixtureDataHash &output, qint64 positionMs, float)
{
    renderColours(output, positionMs, false);
}

void CRackForSceneWithEffectColor::renderAfresh(FixtureDataHash &output, qint64 positionMs, float)
{
    renderColours(output, positionMs, true);
}

void CRackForSceneWithEffectColor::renderColours(FixtureDataHash &output, qint64 positionMs, bool afresh)
{
    QMutexLocker locker(&m_mutex);
    const CFixtureBeamSelections &selection = activeSelection();
    auto *effect = qobject_cast<CEffectColor *>(m_effect.data());
    if (!effect || selection.isEmpty()) {
        if (afresh)
            clearFixtureDataValues(output);
        return;
    }
    const float t = effectTime(positionMs);
    // A beam numbered past the effect's row (a link counted from the own
    // selection) has no pixel to read.
    const quint32 width = effect->gridWidth();
    if (type() != KindColor) {
        if (afresh)
            clearFixtureDataValues(output);
        // The kinds built on this one write something else than the colour.
        for (int i = 0; i < selection.count(); ++i) {
            const SBeamSelectionItem *item = selection.itemAt(i);
            if (item->beam && item->number >= 1 && item->number <= width)
                writePixel(output, item->beam, *effect, t, quint32(item->number - 1));
        }
        return;
    }
    // writePixel for every beam, with the effect read once for them all.
    // A fixture holds beam i as its i-th (CDmxFixture makes them so): a beam
    // next in its fixture's list to the last one written is known without
    // reading it, which matters, as beams lie far apart in memory, each with
    // its pictures. A run of one fixture's beams looks its record up once.
    // An item met by the render before takes what was found for it then.
    const CEffectColor::PixelReader pixels(*effect, t);
    const int count = selection.count();
    const quint64 edits = QTimerLocker::editHolds();
    if (!m_knownValid || m_knownStamp != output.stamp() || m_knownEdits != edits || m_known.size() != size_t(count)) {
        m_known.assign(size_t(count), KnownBeam());
        m_knownRuns = -1;
    }
    // A scene clears its whole table before this walk; the walk's own
    // records, cleared as it reaches them, spare it that second pass over
    // records spread all over the heap.
    bool clearInWalk = afresh && m_knownRuns == output.size();
    if (afresh && !clearInWalk)
        clearFixtureDataValues(output);
    bool found = false;
    const CDmxFixtureData *cleared = nullptr;
    CFixture *fixture = nullptr;
    CDmxFixtureData *record = nullptr;
    int index = -1;
    for (int i = 0; i < count; ++i) {
        const SBeamSelectionItem *item = selection.itemAt(i);
        // The effect's width follows its parameters: checked on every render,
        // before the beam's record is looked up (or added).
        if (!item->beam || item->number < 1 || item->number > width) {
            if (clearInWalk) {
                clearRecordsNotReached(output, i);
                clearInWalk = false;
            }
            continue;
        }
        // The colour write reads the fixture (for its profile) and the
        // record's beam: asked for ahead, the two misses of every beam
        // overlap with the work on the ones before.
        if (size_t(i + kPrefetchAhead) < m_known.size()) {
            const KnownBeam &ahead = m_known[size_t(i + kPrefetchAhead)];
            if (ahead.record) {
                __builtin_prefetch(ahead.fixture);
                __builtin_prefetch(ahead.record);
            }
            // The colour write reads the beam's state and the record's
            // colour channel entries, which lie before the states.
            const KnownBeam &near = m_known[size_t(i + kPrefetchAhead / 2)];
            if (near.record && near.index < near.record->beamCount())
                recordprefetch::beam(*near.record, near.index);
        }
        KnownBeam &known = m_known[size_t(i)];
        if (known.item == item && known.beam == item->beam && known.number == item->number && known.record) {
            fixture = known.fixture;
            record = known.record;
            index = known.index;
        } else {
            if (clearInWalk) {
                clearRecordsNotReached(output, i);
                clearInWalk = false;
            }
            if (record && fixture && fixture->beams().value(index + 1) == item->beam) {
                ++index;
            } else {
                if (!record || item->beam->fixture() != fixture) {
                    fixture = item->beam->fixture();
                    record = CShow::GetFixtureData(output, fixture);
                }
                index = item->beam->index();
            }
            known = KnownBeam{item, item->beam, fixture, record, index, item->number};
            found = true;
        }
        if (clearInWalk && record != cleared) {
            record->unsetValues();
            cleared = record;
        }
        // Blended in place over what beamColor would hand out: a copy's
        // values, or a fresh colour when none is set.
        QVexColor &colour = record->beamState(index).color;
        if (hasAnyComponent(colour)) {
            colour.fromVexColor(colour);
            pixels.blendOver(colour, quint32(item->number - 1), 0);
        } else {
            pixels.blendOverUnset(colour, quint32(item->number - 1), 0);
        }
        record->setBeamColor(colour, index);
    }
    // Taken after the walk: a record the walk added drew a new stamp.
    m_knownStamp = output.stamp();
    m_knownEdits = edits;
    m_knownValid = true;
    if (found)
        noteKnownRuns();
}

void CRackForSceneWithEffectColor::clearRecordsNotReached(FixtureDataHash &output, int reached)
{
    // An item no longer the one met before: the walk goes on as over a
    // cleared table, and the records it has not cleared yet are cleared now.
    m_runFirsts.clear();
    for (int i = 0; i < reached; ++i) {
        const CDmxFixtureData *record = m_known[size_t(i)].record;
        if (m_runFirsts.empty() || m_runFirsts.back() != record)
            m_runFirsts.push_back(record);
    }
    std::sort(m_runFirsts.begin(), m_runFirsts.end());
    for (CDmxFixtureData *record : qAsConst(output)) {
        if (!std::binary_search(m_runFirsts.begin(), m_runFirsts.end(), record))
            record->unsetValues();
    }
}

void CRackForSceneWithEffectColor::noteKnownRuns()
{
    // Only after a walk that met new items: the sort is kept off the ticks
    // that find everything as before.
    m_knownRuns = -1;
    m_runFirsts.clear();
    const CDmxFixtureData *last = nullptr;
    for (const KnownBeam &known : m_known) {
        if (!known.record)
            return;
        if (known.record != last)
            m_runFirsts.push_back(known.record);
        last = known.record;
    }
    std::sort(m_runFirsts.begin(), m_runFirsts.end());
    if (std::adjacent_find(m_runFirsts.begin(), m_runFirsts.end()) != m_runFirsts.end())
        return;
    m_knownRuns = int(m_runFirsts.size());
}

void CRackForSceneWithEffectColor::writePixel(FixtureDataHash &output, CFixtureBeam *beam, CEffectColor &effect,
                                              float t, quint32 x)
{
    CDmxFixtureData *record = CShow::GetFixtureData(output, beam->fixture());
    QVexColor colour = record->beamColor(beam->index());
    colour.blend(effect.colorAtTime(t, x, 0));
    record->setBeamColor(colour, beam->index());
}

CRackForScene *CRackForSceneWithEffectColor::clone(CSceneLive *owner) const
{
    auto *copy = new CRackForSceneWithEffectColor(*this, owner);
    copy->copyContentFrom(*this);
    return copy;
}

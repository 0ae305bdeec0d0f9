/*
 * Measures a stack of tracks and answers questions about their blocks. The length is the larger of
 * the user's setting and a stored content length, so recomputeDuration has to run after blocks or
 * tracks change. The tempo ratio is worked out afresh on request from the owner's settings, its
 * duration and the current bpm.
 */
#include "CRackForSceneWithTimeline.h"

#include "BpmManager.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CSuperSceneTLBlockScene.h"
#include "CTimeLine.h"
#include "CTimeLineBlock.h"

#include <limits>

CRackForSceneWithTimeline::CRackForSceneWithTimeline(CSceneLive *owner) : CRackForScene(owner) {}

CRackForSceneWithTimeline::~CRackForSceneWithTimeline()
{
    qDeleteAll(m_timelines);
    m_timelines.clear();
}

VEXTime CRackForSceneWithTimeline::duration() const
{
    return m_durationSetting.ticks() > m_contentLength.ticks() ? m_durationSetting : m_contentLength;
}

void CRackForSceneWithTimeline::recomputeDuration()
{
    qint64 end = 0;
    for (const CTimeLine *track : qAsConst(m_timelines)) {
        // Relies on the blocks being ordered in time, so that the last one ends last.
        if (track->blockCount() > 0)
            end = qMax<qint64>(end, track->blocks().last()->end().msecs());
    }
    const qint64 tick = VEXTime::msecsPerTick;
    end = qMax(end, tick);
    // Rounds up to whole ticks: were a tick 20 ms, an end at 1010 would become 1020. The cap below
    // is a whole number of ticks as well.
    const qint64 rounded = (end + tick - 1) / tick * tick;
    m_contentLength = VEXTime::fromMSecs(int(qMin<qint64>(rounded, std::numeric_limits<int>::max() / tick * tick)));
}

bool CRackForSceneWithTimeline::hasNoBlocks() const
{
    for (const CTimeLine *track : m_timelines) {
        if (track->blockCount() > 0)
            return false;
    }
    return true;
}

bool CRackForSceneWithTimeline::usesScene(const CSceneLive *scene) const
{
    for (const CTimeLine *track : m_timelines) {
        for (CTimeLineBlock *block : track->blocks()) {
            auto *sceneBlock = dynamic_cast<CSuperSceneTLBlockScene *>(block);
            if (sceneBlock && sceneBlock->scene() == scene)
                return true;
        }
    }
    return false;
}

bool CRackForSceneWithTimeline::lastOtherTrackHasBlocks(const CTimeLine *track,
                                                        const QList<CTimeLine *> &excluded) const
{
    if (!track || track->blockCount() > 0)
        return false;
    for (int i = m_timelines.size() - 1; i >= 0; --i) {
        const CTimeLine *other = m_timelines.at(i);
        if (other == track || excluded.contains(const_cast<CTimeLine *>(other)))
            continue;
        return other->blockCount() > 0;
    }
    return true;
}

float CRackForSceneWithTimeline::tempoRatio() const
{
    const CSceneLive *owner = scene();
    if (!owner || owner->liveSettings().playTrigger() != CLiveSettings::TriggerBpm)
        return 1.0f;
    const float s = owner->liveSettings().speed();
    float d = owner->liveSettings().playDivision();
    // Speed 0.5 keeps the division. Below it the division doubles per step, so 0.25 gives k = 1
    // and twice the division; above it the division halves, so 0.75 gives half, but not less than
    // 1.
    if (s < 0.5f) {
        const int k = int(3.0f - 6.0f * s);
        if (k != 0)
            d = float(1 << qBound(0, k, 30)) * d;
    } else if (s > 0.5f) {
        const int k = int(6.0f * (s - 0.5f));
        if (k != 0)
            d = qMax(d / float(1 << qBound(0, k, 30)), 1.0f);
    }
    // The tempo the scene tick plays by, so that the blocks that keep real
    // time are stretched by exactly what the scene is sped up by.
    const CShowLive *live = dynamic_cast<CShowLive *>(owner->show());
    if (!live)
        live = CShowLive::liveInstance();
    const BpmManager *tempo = BpmManager::instance();
    const double bpm = tempo ? tempo->bpm() : (live ? live->bpm() : 0.0);
    // At 120 bpm and d = 4 a period is 2000 ms, so a scene of 4000 ms gives 2. A bpm of 0 makes
    // the period infinite and the ratio 0, so callers must test the result before dividing by it.
    return float(double(owner->duration().msecs()) / (60000.0 / bpm * double(d)));
}

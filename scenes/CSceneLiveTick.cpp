// The playback tick of a live scene: how far the scene moves in one engine
// tick, what happens at the ends of its cycle, and its dimmer and size.
#include "CSceneLive.h"

#include "BpmManager.h"
#include "CFPXPreset.h"
#include "CFixture.h"
#include "CRack.h"
#include "CSceneBank.h"
#include "CShowLive.h"

#include <cmath>

namespace {

// A null show, or one of another class, falls back to the global live show. That can be null too,
// so callers test the result.
CShowLive *liveShowOf(CShowWithScene *show)
{
    if (auto *live = dynamic_cast<CShowLive *>(show))
        return live;
    return CShowLive::liveInstance();
}

// The scene-dimmer flag that covers a preset type; 0 for types it never
// scales.
int dimmerFlagOfPresetType(int type)
{
    // Each flag is a bit of its own, so a mask of 6 (2 + 4) scales types 21, 22, 12 and 14 and
    // nothing else. Bit 1 is not returned here, because scaleDimmer() applies it to the beams
    // instead of the channels.
    switch (type) {
    case 21: case 22: return 2;
    case 12: case 14: return 4;
    case 26: return 8;
    case 32: case 33: return 16;
    case 24: return 32;
    case 15: return 64;
    case 8: case 9: case 10: case 11: return 128;
    case 3: case 45: return 256;
    default: return 0;
    }
}

constexpr int kIntensity = 1;

} // namespace

int CSceneLive::indexInBank() const
{
    return m_bank ? m_bank->indexOf(this) : -1;
}

void CSceneLive::tickRacks()
{
    if (!isPlaying() || m_paused)
        return;
    for (CRackForScene *r : qAsConst(m_racks))
        r->onSceneTick();
}

void CSceneLive::resync()
{
    if (sceneType() == TypeSuperScene)
        m_racks.first()->requestResync();
}

// Measures the time since the last tick, moves the position through advance() and recomputes the
// output. The early exits compute the output as well, so a stopped or held scene still delivers
// data. A scene that is fading keeps moving even when isPlaying() is false.
void CSceneLive::tick()
{
    if (!isPlaying() && m_fadeState == FadeNone) {
        stopRacks();
        computeOutput();
        return;
    }
    const qint64 t = now();
    // The clock is monotonic; a stamp from the future (a clock swapped in
    // tests, a stored stamp) moves nothing rather than running backwards.
    const int elapsed = int(qBound<qint64>(0, t - m_lastTickTime, std::numeric_limits<int>::max()));
    // Stamped before the pause test, so time spent in a show or bank pause is dropped. Otherwise
    // the scene would leap ahead by the whole pause on resuming.
    m_lastTickTime = t;

    const CShowLive *live = liveShowOf(m_show);
    if (m_bank && ((live && live->globalPause()) || m_bank->isPaused())) {
        stopRacks();
        computeOutput();
        return;
    }
    advance(elapsed);
    computeOutput();
}

// Derives a step in milliseconds from the play trigger, adds it to the position with the sign of
// the direction, then lets the loop mode handle a position past either end.
// CShowLive::computeScenes() may run this on a worker thread, so an end of play is only flagged
// here and carried out later by applyEndOfPlay().
void CSceneLive::advance(int elapsed)
{
    const CShowLive *live = liveShowOf(m_show);
    CLiveSettings &s = m_liveSettings;
    const float d = float(duration().msecs());
    const float speed = s.speed();
    // Two straight lines that meet at normal speed: 0 gives 0, 0.25 gives 0.5, 0.5 gives 1, 0.75
    // gives 4 and 1 gives 7.
    const float factor = speed <= 0.5f ? 2.0f * speed : 1.0f + (7.0f - 1.0f) * 2.0f * (speed - 0.5f);
    const bool beat = live && live->beatPulse();
    const bool go = live && live->goPulse();
    const bool audio = live && live->audioPulse();

    float step = 0.0f;
    // A pulse puts the scene on the next (or, backwards, the previous)
    // division boundary, paused or not.
    auto snap = [&](float k, float forwardThreshold) {
        if (!(k > 0.0f))
            return;
        // The length of one division. With d = 4000 and k = 4 it is 1000: from 2300 the forward
        // step is 700, to 3000, and the backward step is 300, to 2000.
        const float o = d / k;
        if (!(o > 0.0f) || !std::isfinite(o))
            return;
        const float position = float(m_position);
        const float b = std::floor(position / o);
        float sn;
        if (s.playDirection() == 1) {
            sn = (b + 1.0f) * o - position;
            // A position this close to the boundary counts as already on it, and the step goes to
            // the one after. Otherwise a pulse here would hardly move the scene.
            if (sn <= forwardThreshold)
                sn = (b + 2.0f) * o - position;
        } else {
            sn = position - b * o;
            if (sn <= 1.0f)
                sn = position - (b - 1.0f) * o;
        }
        step = sn;
    };

    switch (s.playTrigger()) {
    case CLiveSettings::TriggerOff:
        step = m_paused ? 0.0f : factor * float(elapsed);
        break;
    case CLiveSettings::TriggerBeatGo:
        step = m_paused ? 0.0f : factor * float(elapsed);
        if (go)
            snap(s.playDivision(), 1.0f);
        break;
    // Here the division is the number of beats one cycle lasts, and speed changes it only by
    // powers of two: 0 gives k * 8, 0.25 gives k * 2, 0.75 gives k / 2 and 1 gives k / 8, the last
    // two held at 1 or more.
    case CLiveSettings::TriggerBpm: {
        float k = s.playDivision();
        if (speed < 0.5f) {
            const int p = int(3.0f - 6.0f * speed);
            if (p != 0)
                k = k * float(1 << qBound(0, p, 30));
        } else if (speed > 0.5f) {
            const int p = int(6.0f * (speed - 0.5f));
            if (p != 0)
                k = qMax(k / float(1 << qBound(0, p, 30)), 1.0f);
        }
        const BpmManager *tempo = BpmManager::instance();
        const double bpm = tempo ? tempo->bpm() : (live ? live->bpm() : 0.0);
        const float beatMs = bpm > 0.0 ? float(60000.0 / bpm) : 0.0f;
        // At 120 bpm a beat is 500 ms, so with k = 4 a scene of 4000 ms plays in 2000 ms, and 40
        // ms of clock time moves it by 80.
        if (!m_paused && beatMs > 0.0f && k > 0.0f)
            step = d / (beatMs * k) * float(elapsed);
        if (beat)
            snap(k, 0.0f);
        break;
    }
    case CLiveSettings::TriggerPulse:
        step = m_paused ? 0.0f : factor * float(elapsed);
        if (audio)
            snap(s.playDivision(), 0.0f);
        break;
    default:
        break;
    }
    // A NaN or infinite step would stay in m_position for good.
    if (!std::isfinite(step))
        step = 0.0f;

    if (s.playDirection() == -1)
        step = -step;
    m_position += double(step);

    bool ended = false;
    const qint64 dMs = qint64(d);
    switch (s.loopMode()) {
    case CLiveSettings::AlwaysLoop:
        if (m_position >= double(d)) {
            if (s.bounceMode()) {
                s.setPlayDirection(-1);
                // Takes the step back, so the scene turns round from where it stood before this
                // tick.
                m_position -= double(step);
            } else {
                // Keeps the overshoot, so loops do not drift: with d = 1000, a position of 1020
                // becomes 20.
                m_position -= double(d);
                resync();
            }
        } else if (m_position < 0.0) {
            if (s.bounceMode()) {
                s.setPlayDirection(1);
                m_position = 0.0;
            } else {
                m_position += double(d);
            }
        }
        m_currentTime = VEXTime::fromMSecs(int(m_position));
        tickRacks();
        break;
    // While m_passCount is below loops, reaching the end starts another pass. When the two are
    // equal the play ends and the count goes one past loops, so neither test matches on later
    // ticks and the end is reported once.
    case CLiveSettings::PlayNTimes: {
        const float loops = s.loopCount();
        if (s.bounceMode()) {
            if (qint64(m_position) >= dMs) {
                s.setPlayDirection(-1);
                m_position -= double(step);
            } else if (m_position <= 0.0) {
                if (float(m_passCount) < loops) {
                    ++m_passCount;
                    m_position = 0.0;
                    s.setPlayDirection(1);
                } else {
                    m_position = 0.0;
                    if (float(m_passCount) == loops) {
                        ++m_passCount;
                        ended = true;
                    }
                }
            }
        } else if (s.playDirection() == 1) {
            // Forward play ends a pass 40 ms before the full length: a scene of 1000 ms is over at
            // 960, and holds there after its last pass.
            if (qint64(m_position) < dMs - 40) {
                m_currentTime = VEXTime::fromMSecs(int(m_position));
                tickRacks();
            } else if (loops > float(m_passCount)) {
                ++m_passCount;
                m_position = 0.0;
                resync();
            } else {
                if (float(m_passCount) == loops) {
                    ++m_passCount;
                    ended = true;
                }
                // A scene shorter than a tick holds at its start.
                m_position = double(qMax<qint64>(0, dMs - 40));
            }
        } else if (m_position <= 0.0) {
            if (loops > float(m_passCount)) {
                ++m_passCount;
                m_position = double(d);
            } else if (float(m_passCount) == loops) {
                ++m_passCount;
                ended = true;
            }
        }
        break;
    }
    default:
        break;
    }

    // A scene fading out has already been released: its end does nothing.
    if (ended && m_fadeState != FadeOut)
        m_endOfPlayPending = true;

    m_currentTime = VEXTime::fromMSecs(int(m_position));
    if (sceneType() == TypeSuperScene && isPlaying()
        && ((s.playTrigger() == CLiveSettings::TriggerBeatGo && go)
            || (s.playTrigger() == CLiveSettings::TriggerPulse && audio)))
        resync();
}

// Carries out the end flagged by advance(): releases the scene or stops its racks, then starts the
// scenes it jumps to. This can change the show's playing list, so it belongs on the engine thread,
// once the parallel ticks are over. If the scene is fading out by now, its end is dropped.
void CSceneLive::applyEndOfPlay()
{
    if (!m_endOfPlayPending)
        return;
    m_endOfPlayPending = false;
    if (m_fadeState == FadeOut)
        return;
    CShowLive *live = liveShowOf(m_show);
    if (m_releaseSettings.autoReleaseAtEnd && live)
        live->stopScene(this, false);
    else
        stopRacks();
    if (!live)
        return;

    switch (m_releaseSettings.jumpMode) {
    case SceneReleaseSettings::JumpPrevious:
    case SceneReleaseSettings::JumpNext: {
        if (!m_bank || m_bank->count() == 0)
            break;
        // Wraps round the bank: with 5 scenes, previous from 0 gives 4 and next from 4 gives 0. In
        // a bank of one, the target is the scene itself.
        int i = m_bank->indexOf(this);
        if (m_releaseSettings.jumpMode == SceneReleaseSettings::JumpPrevious) {
            i -= 1;
            if (i < 0)
                i = m_bank->count() - 1;
        } else {
            i += 1;
            if (i >= m_bank->count())
                i = 0;
        }
        if (auto *target = dynamic_cast<CSceneLive *>(m_bank->sceneAt(i)))
            live->startScene(target, false);
        break;
    }
    case SceneReleaseSettings::JumpTargets:
        for (const QString &uuid : qAsConst(m_releaseSettings.jumpTargets)) {
            auto *target = dynamic_cast<CSceneLive *>(QVexUuidManager::findByUuid(uuid));
            if (target && target->bank())
                live->startScene(target, false);
        }
        break;
    default:
        break;
    }
}

void CSceneLive::applyDimmer()
{
    scaleDimmer(m_outputFixtureDatas, m_liveSettings.dimmer(), m_liveSettings.dimmerFeatures());
}

void CSceneLive::applySize()
{
    scaleSize(m_outputFixtureDatas, m_liveSettings.size(), m_sizeCentre);
}

// Scales in place, so it should run once on each computed output: a second call with 0.5 would
// leave beams at a quarter. A record without a fixture has no channels to walk, but its beams are
// still scaled.
void CSceneLive::scaleDimmer(FixtureDataHash &table, float dimmer, int features)
{
    for (CDmxFixtureData *record : qAsConst(table)) {
        const CFixture *fixture = record->fixture();
        const int channels = fixture ? qMin(fixture->channelCount(), record->channelCount()) : 0;
        for (int c = 0; c < channels; ++c) {
            const SChannelValue value = record->channelValueAt(c);
            if (!value.preset || !value.preset->isProportional())
                continue;
            if (features & dimmerFlagOfPresetType(value.preset->type()))
                record->applyPreset(SChannelValue{value.preset, value.level * dimmer});
        }
        if (features & kIntensity) {
            for (int b = 0; b < record->beamCount(); ++b) {
                SBeamState &state = record->beamState(b);
                if (state.dimmer >= 0.0f)
                    state.dimmer *= dimmer;
            }
        }
    }
}

// Draws pan and tilt towards the centre or away from it: with size 0.5 and centre 0.5, a pan of
// 0.9 becomes 0.7. Size 1 changes nothing. Negative values are left alone, and each axis is tested
// by itself.
void CSceneLive::scaleSize(FixtureDataHash &table, float size, const QPointF &centre)
{
    const double s = size;
    const double cx = centre.x();
    const double cy = centre.y();
    for (CDmxFixtureData *record : qAsConst(table)) {
        for (int b = 0; b < record->beamCount(); ++b) {
            SBeamState &state = record->beamState(b);
            if (state.pan >= 0.0)
                state.pan = cx + s * (state.pan - cx);
            if (state.tilt >= 0.0)
                state.tilt = cy + s * (state.tilt - cy);
        }
    }
}

/*
 * Plays a super scene's tracks: scene blocks into fixture data, media blocks through audio
 * players. A render pass first fills a table per track, possibly on several threads, and then
 * merges those tables into the output from the last track to the first. Audio is steered
 * separately by onSceneTick, which compares each track's player with the block under the current
 * time. Start clears the track tables and stop silences the players. Loading, saving and cloning
 * rebuild the same track list, which the base class owns.
 */
#include "CRackForSceneWithTimelineLive.h"

#include "AudioFileObject.h"
#include "AudioManager.h"
#include "CSceneLive.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTLBlockScene.h"
#include "CSuperSceneTimeline.h"
#include "CTimeLineAutomation.h"
#include "QTimerLocker.h"
#include "VexXmlWriters.h"
#include "CrashThreadStack.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtConcurrent>

#include <cmath>
#include <limits>

namespace {

// The ratio is used as a divisor, so zero, negative, infinite and not-a-number values are refused.
bool usableRatio(float r)
{
    return std::isfinite(r) && r > 0.0f;
}

VEXTime msOf(double x)
{
    // Truncates towards zero and bounds the value before the cast, because converting a double
    // outside the range of int is undefined. NaN has no place in the bounds and is handled first.
    if (std::isnan(x))
        return VEXTime();
    return VEXTime::fromMSecs(int(qBound(double(std::numeric_limits<int>::min()), std::trunc(x),
                                         double(std::numeric_limits<int>::max()))));
}

int audioOutputDevice()
{
    const AudioManager *audio = AudioManager::instance();
    return audio ? audio->currentOutputDevice() : -1;
}

// Output volume follows the cube of the level, as the ear expects.
double easedVolume(double g)
{
    static const QEasingCurve curve(QEasingCurve::InCubic);
    // Half a level gives an eighth of the volume: 0.5 becomes 0.125.
    return curve.valueForProgress(g);
}

} // namespace

CRackForSceneWithTimelineLive::CRackForSceneWithTimelineLive(CSceneLive *owner)
    : CRackForSceneWithTimeline(owner)
{
}

CRackForSceneWithTimelineLive::~CRackForSceneWithTimelineLive() = default;

// --- tracks -----------------------------------------------------------------

void CRackForSceneWithTimelineLive::insertTimeline(CTimeLine *track, int index, bool noRecompute)
{
    if (!track)
        return;
    if (index < 0 || index > m_timelines.size())
        m_timelines.append(track);
    else
        m_timelines.insert(index, track);
    track->setRack(this);
    // With noRecompute set, the content length and the track indices stay as they were, so the
    // caller has to refresh them after its last insertion.
    if (!noRecompute) {
        recomputeDuration();
        renumber();
    }
}

void CRackForSceneWithTimelineLive::removeTimeline(CTimeLine *track)
{
    if (!track)
        return;
    // The track is detached but not deleted. Once out of the list the base destructor no longer
    // reaches it, so it passes to the caller.
    m_timelines.removeAll(track);
    track->setRack(nullptr);
    track->setIndex(-1);
    recomputeDuration();
    renumber();
}

void CRackForSceneWithTimelineLive::renumber()
{
    for (int i = 0; i < m_timelines.size(); ++i)
        m_timelines.at(i)->setIndex(i);
}

// --- rendering --------------------------------------------------------------

void CRackForSceneWithTimelineLive::render(FixtureDataHash &output, qint64 positionMs, float)
{
    CSceneLive *owner = scene();
    if (!owner || owner->duration().ticks() == 0)
        return;
    const qint64 d = owner->duration().msecs();
    Pass pass;
    pass.position = positionMs;
    // The wrapped position picks the block, while times inside a block are counted from the
    // unwrapped one. With a length of 4000, 9000 wraps to 1000 and -500 to 3500.
    pass.wrapped = positionMs % d;
    if (pass.wrapped < 0)
        pass.wrapped += d;
    pass.tempoMode = owner->liveSettings().playTrigger() == CLiveSettings::TriggerBpm;
    // Worked out once before the tracks are spread over threads, so that all of them use the same
    // ratio.
    pass.ratio = pass.tempoMode ? tempoRatio() : 1.0f;

    // A call writes to its own track's table and leaves the output alone. blockingMap returns
    // after the last track is done, so the captured references to locals stay valid and the merge
    // below finds finished tables.
    auto renderOne = [this, &pass](CTimeLine *track) {
        if (auto *superTrack = dynamic_cast<CSuperSceneTimeline *>(track))
            renderTrack(superTrack, pass);
    };
    // One track needs no pool round trip.
    if (m_timelines.size() == 1)
        renderOne(m_timelines.first());
    else if (!m_timelines.isEmpty())
        QtConcurrent::blockingMap(m_timelines, [&renderOne](CTimeLine *&track) {
            CrashThreadStack::prepare();
            renderOne(track);
        });

    const VEXTime wrapped = VEXTime::fromMSecs(int(pass.wrapped));
    // Runs from the bottom up, so that track 0 is merged last, over the others.
    for (int i = m_timelines.size() - 1; i >= 0; --i) {
        auto *track = dynamic_cast<CSuperSceneTimeline *>(m_timelines.at(i));
        auto *block = track ? dynamic_cast<CSuperSceneTLBlockScene *>(track->blockAtTime(wrapped)) : nullptr;
        CSceneLive *s = block ? block->scene() : nullptr;
        if (!s)
            continue;
        // Set for a block that keeps real time inside a tempo-driven super scene. Its times must
        // be divided by the ratio: at ratio 2, 2000 ms into the block count as 1000 ms.
        const bool nc = pass.tempoMode && !block->conformToTempo();
        if (nc && !usableRatio(pass.ratio))
            continue;
        double e = double(pass.position - block->start().msecs());
        if (nc)
            e /= double(pass.ratio);
        const float f = block->fadeLevel(msOf(e));
        // Relative scenes had their fade applied at the end of renderTrack, so applying f here
        // would fade them twice.
        if (s->attributeValueMode() == CScene::Relative)
            relativeMergeFixtureDataHash(output, track->fixtureData());
        else if (f < 1.0f)
            fadeMergeFixtureDataHash(output, track->fixtureData(), f);
        else
            mergeFixtureDataHash(output, track->fixtureData());
    }
}

void CRackForSceneWithTimelineLive::renderTrack(CSuperSceneTimeline *track, const Pass &pass) const
{
    FixtureDataHash &table = track->fixtureData();
    // Cleared before the early returns, so that a muted track or one without a scene under the
    // time leaves no values from the last pass.
    clearFixtureDataValues(table);
    if (track->isMuted())
        return;
    auto *block = dynamic_cast<CSuperSceneTLBlockScene *>(track->blockAtTime(VEXTime::fromMSecs(int(pass.wrapped))));
    CSceneLive *s = block ? block->scene() : nullptr;
    if (!s)
        return;
    const bool nc = pass.tempoMode && !block->conformToTempo();
    const float r = pass.ratio;
    const qint64 sceneMs = s->duration().msecs();
    const float v = block->speed();
    // A scene without length, a block without speed or a tempo ratio that is
    // no number gives no pass to fold the time into: the block shows nothing.
    if (sceneMs <= 0 || !std::isfinite(v) || !(v > 0.0f) || (nc && !usableRatio(r)))
        return;
    const qint64 start = block->start().msecs();
    const qint64 offsetMs = block->position().msecs();
    const double h = double(pass.position - start + offsetMs);

    // The time one run of the scene takes at the block's speed: 4000 ms at speed 2 take 2000 ms.
    // Values near the 64-bit limit are refused before rounding, with room left for the arithmetic
    // that follows.
    const float onePass = float(sceneMs) / v;
    if (!std::isfinite(onePass) || onePass >= float(std::numeric_limits<qint64>::max() / 4))
        return;
    qint64 length = qRound64(onePass);
    if (nc)
        length = qint64(double(length) * double(r));
    // A very high speed can round the run down to 0, which must not reach the modulo below.
    if (length == 0)
        return;
    qint64 o = offsetMs % length;
    if (nc)
        o = qint64(double(o) / double(r));
    if (o < 0)
        o += length;
    // Turns time on the track into time in the scene. Without a tempo ratio, a 4000 ms scene at
    // speed 2 has a run of 2000; an offset of 2500 folds to 500, and 300 ms after the block's
    // start a is (300 + 500) * 2 = 1600.
    double a = double(pass.position - start + o) * double(v);
    if (nc)
        a /= double(r);
    if (!std::isfinite(a))
        return;

    qint64 sceneTime;
    if (block->allowLoop()) {
        // A looping block folds into the scene's length: with 4000 ms, 9000 becomes 1000.
        sceneTime = qint64(a) % sceneMs;
        if (sceneTime < 0)
            sceneTime += sceneMs;
    } else if (float(offsetMs) >= float(block->duration().msecs()) / block->loopCount()) {
        sceneTime = sceneMs - 1;
    } else {
        // Stops one tick short of the end, because a steps rack takes its time modulo its length
        // and would jump back to its first step at exactly sceneMs.
        sceneTime = qMax<qint64>(0, qMin<qint64>(qRound64(a), sceneMs - VEXTime::msecsPerTick));
    }
    double f = double(pass.position - start);
    if (nc)
        f /= double(r);

    switch (s->sceneType()) {
    case CSceneWithRack::TypeStatic:
        mergeFixtureDataHash(table, s->fixtureDatas());
        break;
    case CSceneWithRack::TypeEffects: {
        mergeFixtureDataHash(table, s->fixtureDatas());
        const CTimeLineAutomation *phasing = block->automationLine(1);
        const float k = phasing ? phasing->valueAt(h) : 0.0f;
        for (CRackForScene *rack : s->racks())
            rack->render(table, sceneTime, k);
        break;
    }
    case CSceneWithRack::TypeSteps:
        // Needs at least one rack in a steps scene, as first() may not be called on an empty list.
        // A steps rack ignores the phase.
        s->racks().first()->render(table, sceneTime, 1.0f);
        break;
    default:
        break; // a super scene inside a block plays nothing
    }

    if (const CTimeLineAutomation *dimmer = block->automationLine(0)) {
        const float k = dimmer->valueAt(h);
        // A factor of 1 or more changes nothing and a negative one is ignored. Beams with a
        // negative dimmer keep it; others are multiplied, so 0.8 at a factor of 0.5 becomes 0.4.
        if (k >= 0.0f && k < 1.0f) {
            for (CDmxFixtureData *record : qAsConst(table)) {
                for (int b = 0; b < record->beamCount(); ++b) {
                    SBeamState &state = record->beamState(b);
                    if (state.dimmer >= 0.0f)
                        state.dimmer *= k;
                }
            }
        }
    }
    // These are the settings of the super scene, applied to the block's scene after its
    // automation. render has already made sure that scene() is not null.
    const CLiveSettings &own = scene()->liveSettings();
    if (own.dimmer() < 1.0f)
        CSceneLive::scaleDimmer(table, own.dimmer(), own.dimmerFeatures());
    if (own.size() != 1.0f)
        CSceneLive::scaleSize(table, own.size(), s->sizeCentre());
    if (s->attributeValueMode() == CScene::Relative) {
        // The fade draws the presets towards their centre instead of blending the table: a level
        // of 0.25 passes 0.75.
        const float g = block->fadeLevel(msOf(f));
        if (g < 1.0f)
            centreProportionalPresets(table, 1.0f - g);
    }
}

// --- audio ------------------------------------------------------------------

void CRackForSceneWithTimelineLive::onSceneTick()
{
    CSceneLive *owner = scene();
    if (!owner)
        return;
    for (CTimeLine *track : qAsConst(m_timelines)) {
        if (auto *superTrack = dynamic_cast<CSuperSceneTimeline *>(track))
            syncTrackAudio(superTrack, owner);
    }
    // Cleared after the loop, so that one request reaches all tracks before it lapses.
    m_resync = false;
}

void CRackForSceneWithTimelineLive::syncTrackAudio(CSuperSceneTimeline *track, CSceneLive *owner)
{
    const qint64 now = owner->currentTime().msecs();
    auto *block = dynamic_cast<CSuperSceneTLBlockMedia *>(track->blockAtTime(owner->currentTime()));
    AudioFileObject *player = block ? block->player() : nullptr;
    AudioFileObject *sounding = track->audioPlayer();
    if (player) {
        const int device = audioOutputDevice();
        // Checked on each tick so that a change of output device reaches a player in use; setting
        // it just on a difference spares needless switching.
        if (player->outputDevice() != device)
            player->setOutputDevice(device);
        player->setMute(track->isMuted());
    }
    const qint64 length = player ? player->duration() : 0;
    // Without a playable file under the time, or with the scene stopped, the track's player is
    // stopped and forgotten.
    if (!player || length <= 0 || !owner->isPlaying()) {
        if (sounding) {
            sounding->stop();
            track->setAudioPlayer(nullptr);
        }
        return;
    }

    if (sounding && sounding != player)
        sounding->stop();
    // A pause stops the player but leaves it noted on the track. After the pause it is no longer
    // playing, so the start branch at the end plays it and seeks to the right place.
    if (sounding && owner->isPaused()) {
        sounding->stop();
        return;
    }
    const CLiveSettings &settings = owner->liveSettings();
    const qint64 start = block->start().msecs();
    // c is the block's offset folded into the file, and anchor the scene time at which the file's
    // beginning would lie. For a start of 5000, an offset of 2500 and a file of 2000 ms, c is 500
    // and anchor 4500, so at 5300 the file stands at 800.
    qint64 c = qint64(block->position().msecs()) % length;
    if (c < 0)
        c += length;
    const qint64 anchor = start - c;

    double x = 1.0;
    const float speed = settings.speed();
    // Maps the slider in two straight parts: 0 gives 0, 0.25 gives 0.5, 0.5 gives 1, 0.75 gives 4
    // and 1 gives 7. A result of 0 keeps the player from being started below.
    if (settings.playTrigger() == CLiveSettings::TriggerOff)
        x = speed <= 0.5f ? 2.0 * double(speed) : 1.0 + (7.0 - 1.0) * (double(speed) - 0.5) * 2.0;
    else if (settings.playTrigger() == CLiveSettings::TriggerBpm && block->conformToTempo())
        x = usableRatio(tempoRatio()) ? double(tempoRatio()) : 0.0;
    player->setSpeed(x);

    double g = 1.0;
    // The level g is a product of factors: volume automation, the scene's dimmer where it applies,
    // the block's fade and the scene's own fade.
    if (const CTimeLineAutomation *volume = block->automationLine(2))
        g = volume->valueAt(double(now - start + block->position().msecs()));
    if (settings.dimmer() < 1.0f && (settings.dimmerFeatures() & 512))
        g *= double(settings.dimmer());
    g *= double(block->fadeLevel(VEXTime::fromMSecs(int(now - start))));
    // A fade-in of 2000 ms that has run for 500 contributes 0.25, and a fade-out at the same point
    // 0.75. The tests for a length above 0 avoid a division by zero.
    if (owner->fadeState() == CScene::FadeIn && owner->fadeInTime().msecs() > 0)
        g *= double(owner->fadeInElapsed().msecs()) / double(owner->fadeInTime().msecs());
    else if (owner->fadeState() == CScene::FadeOut && owner->fadeOutTime().msecs() > 0)
        g *= 1.0 - double(owner->fadeOutElapsed().msecs()) / double(owner->fadeOutTime().msecs());
    player->setVolume(g < 0.0 ? 1.0 : easedVolume(g));

    if (owner->isPaused())
        return;
    double d = double(now - anchor);
    if (block->allowLoop())
        d = double(qint64(d) % length);
    if (!block->conformToTempo()) {
        const float r = tempoRatio();
        // Without a usable ratio there is no place in the file to go to.
        if (!usableRatio(r))
            return;
        // Only the time since the block's start is divided, not the offset c. With c = 500, d =
        // 1500 and a ratio of 2, the result is 1000 / 2 + 500 = 1000.
        d = (d - double(c)) / double(r) + double(c);
    }
    const qint64 target = qint64(d);
    // A file that has run past its end is not started again. A player already running is left to
    // itself and is moved just on a resync request, and then only if it is more than 100 ms off.
    if (!player->isPlaying() && x > 0.0 && target < length) {
        track->setAudioPlayer(player);
        player->play();
        player->seek(target);
    } else if (m_resync && qAbs(player->position() - target) > 100) {
        player->seek(target);
    }
}

void CRackForSceneWithTimelineLive::onSceneStart()
{
    for (CTimeLine *track : qAsConst(m_timelines)) {
        // The tables start out empty, so that nothing from an earlier run of the scene is merged.
        if (auto *superTrack = dynamic_cast<CSuperSceneTimeline *>(track))
            clearFixtureDataHash(superTrack->fixtureData());
    }
}

void CRackForSceneWithTimelineLive::onSceneStop()
{
    if (!scene())
        return;
    for (CTimeLine *track : qAsConst(m_timelines)) {
        auto *superTrack = dynamic_cast<CSuperSceneTimeline *>(track);
        if (superTrack && superTrack->audioPlayer()) {
            superTrack->audioPlayer()->stop();
            superTrack->setAudioPlayer(nullptr);
        }
    }
}

// --- stored form and copy -----------------------------------------------------

bool CRackForSceneWithTimelineLive::writeXml(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("RACK"));
    writeIntAttribute(writer, QStringLiteral("TYPE"), KindTimeline);
    // Stores the effective duration, so content longer than the user's setting becomes the setting
    // when read back.
    writeIntAttribute(writer, QStringLiteral("DURATION"), duration().ticks());
    writeIntAttribute(writer, QStringLiteral("DISPLAY_MODE"), m_displayMode);
    writeDoubleAttribute(writer, QStringLiteral("GRID_BPM"), m_gridBpm);
    writeIntAttribute(writer, QStringLiteral("GRID_OFFSET"), gridOffset());
    writer.writeStartElement(QStringLiteral("TIMELINES"));
    bool ok = true;
    for (CTimeLine *track : qAsConst(m_timelines))
        ok = track->writeXml(writer) && ok;
    writer.writeEndElement();
    writer.writeEndElement();
    return ok;
}

bool CRackForSceneWithTimelineLive::readXml(QXmlStreamReader &reader)
{
    const QXmlStreamAttributes a = reader.attributes();
    // A missing DURATION reads as 0, which leaves the length to the content. The attributes must
    // be taken before the first readNext moves the reader on.
    setDuration(VEXTime::fromEngineTicks(a.value(QLatin1String("DURATION")).toInt()));
    if (a.hasAttribute(QLatin1String("DISPLAY_MODE")))
        m_displayMode = a.value(QLatin1String("DISPLAY_MODE")).toInt();
    if (a.hasAttribute(QLatin1String("GRID_BPM")))
        m_gridBpm = double(a.value(QLatin1String("GRID_BPM")).toFloat());
    if (a.hasAttribute(QLatin1String("GRID_OFFSET")))
        m_gridOffset = a.value(QLatin1String("GRID_OFFSET")).toInt();

    bool ok = true;
    int depth = 0;
    bool inTimelines = false;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth > 0)
                --depth;
            else if (inTimelines)
                inTimelines = false; // the TIMELINES end tag
            else
                break; // the RACK end tag
        } else if (token == QXmlStreamReader::StartElement) {
            if (!inTimelines && depth == 0 && reader.name() == QLatin1String("TIMELINES")) {
                inTimelines = true;
            } else if (inTimelines && depth == 0 && reader.name() == QLatin1String("TIMELINE")) {
                auto *track = new CSuperSceneTimeline(this);
                // Has to consume the TIMELINE end tag, since depth is not raised for it and the
                // tag would otherwise end TIMELINES here.
                ok = track->readXml(reader) && ok;
                // As insertion does: the track learns its scene, so a
                // tempo-driven super scene measures its blocks the same
                // before and after a reload.
                track->setRack(this);
                m_timelines.append(track);
            } else {
                ++depth;
            }
        }
        QTimerLocker::processEventsWhenFree();
    }
    // Tracks were appended directly, without insertTimeline, so the content length is worked out
    // once at the end.
    recomputeDuration();
    return ok;
}

CRackForScene *CRackForSceneWithTimelineLive::clone(CSceneLive *owner) const
{
    auto *copy = new CRackForSceneWithTimelineLive(owner);
    copy->m_gridBpm = m_gridBpm;
    copy->m_displayMode = m_displayMode;
    for (const CTimeLine *track : m_timelines) {
        // Going through insertTimeline gives the copied track its rack and index and brings the
        // content length up to date.
        if (auto *superTrack = dynamic_cast<const CSuperSceneTimeline *>(track))
            copy->insertTimeline(new CSuperSceneTimeline(*superTrack), -1, false);
    }
    return copy;
}

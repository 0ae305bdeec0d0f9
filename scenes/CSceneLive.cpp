/*
 * Plays a live scene and works out the fixture table it sends. Playing, seeking and fading set the
 * position, the elapsed fade times and the tick clock; computeOutput then fills the table for that
 * position from the scene's own values and its racks, by scene type, and applies dimmer and size.
 * It leaves the table alone when its key shows that nothing has changed. The rest works on the
 * racks from outside: phase and size, writing them to a file, sampling them into steps, and
 * reaching effect parameters by a number.
 */
#include "CSceneLive.h"

#include "CColorPaletteLibrary.h"
#include "CEffect.h"
#include "CEffectParameter.h"
#include "CEffectPosition.h"
#include "CRack.h"
#include "CRackForSceneWithEffect.h"
#include "CRackForSceneWithSteps.h"
#include "CShow.h"
#include "CStep.h"
#include "CTimeTrigger.h"
#include "CheckedValue.h"
#include "QTimerLocker.h"
#include "QtVexWord.h"
#include "VexXmlWriters.h"
#include "WholeSave.h"
#include "CrashThreadStack.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QMutex>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtConcurrent>

#include <cmath>

namespace {

// These three are shared by all live scenes and may be unset: showBusy then does nothing, the
// palette list is empty and now() uses the monotonic timer. The library is only pointed at, so it
// has to stay alive while it is set.
CSceneLive::BusyIndicator g_busyIndicator;
const CColorPaletteLibrary *g_paletteLibrary = nullptr;
CSceneLive::Clock g_clock;

qint64 monotonicMs()
{
    static QElapsedTimer timer;
    // A local static is initialised once even when threads race for it, so the timer starts on the
    // first call and is never restarted. Only differences between two readings mean anything.
    static const bool started = (timer.start(), true);
    Q_UNUSED(started);
    return timer.elapsed();
}

// Halves away from zero.
qint64 nearest(double x)
{
    return qint64(std::round(x));
}

CRackForSceneWithEffect *effectRack(CRackForScene *rack)
{
    return dynamic_cast<CRackForSceneWithEffect *>(rack);
}

bool drivesPhasing(const CRackForScene *rack)
{
    return rack->type() == CRackForScene::KindPosition || rack->type() == CRackForScene::KindCurve;
}

// The one rack an effects scene's render writes with, when nothing else
// writes its table: relative scenes leave some racks out, and the scene's
// own values are merged in before the racks.
CRackForScene *soleWritingRack(const QList<CRackForScene *> &racks, bool relative, const FixtureDataHash &own)
{
    if (relative || !own.isEmpty())
        return nullptr;
    CRackForScene *writer = nullptr;
    for (CRackForScene *r : racks) {
        const int type = r->type();
        // The same range of kinds as the loop in computeOutput. If the two differed, a rack could
        // be taken for the only writer while another one writes too.
        if (type < CRackForScene::KindColor || type > CRackForScene::KindCurve)
            continue;
        if (writer)
            return nullptr;
        writer = r;
    }
    return writer;
}

QList<ColorPalette> applicationPalettes()
{
    return g_paletteLibrary ? g_paletteLibrary->palettes() : QList<ColorPalette>();
}

// The item of a list of n that x in 0..1 points at.
int indexFor(float x, int n)
{
    if (n <= 0)
        return -1;
    const float bounded = std::isnan(x) ? 0.0f : qBound(0.0f, x, 1.0f);
    // The product is cut off, not rounded, so the last item needs the full 1: with n = 5, 0.5
    // gives item 2 and 0.99 still gives item 3.
    return qBound(0, int(float(n - 1) * bounded), n - 1);
}

} // namespace

void CSceneLive::showBusy(const QString &text)
{
    if (g_busyIndicator)
        g_busyIndicator(text);
}

// --- SceneReleaseSettings ---------------------------------------------------

void SceneReleaseSettings::addJumpTarget(const QString &uuid, int index)
{
    if (index < 0 || index > jumpTargets.size())
        jumpTargets.append(uuid);
    else
        jumpTargets.insert(index, uuid);
}

void SceneReleaseSettings::addJumpTargets(const QStringList &uuids, int index)
{
    for (const QString &uuid : uuids)
        addJumpTarget(uuid, index);
}

// --- CSceneLive -------------------------------------------------------------

CSceneLive::CSceneLive() = default;

// CScene cannot be copied, so this starts from a fresh scene and takes the members over by hand; a
// new member has to be added here to be carried along. Play state, pause and current time are left
// out, so the copy is stopped.
CSceneLive::CSceneLive(const CSceneLive &other)
{
    m_name = other.m_name;
    m_color = other.m_color;
    m_enabled = other.m_enabled;
    m_fadeInTime = other.m_fadeInTime;
    m_fadeOutTime = other.m_fadeOutTime;
    m_fadeInElapsed = other.m_fadeInElapsed;
    m_fadeOutElapsed = other.m_fadeOutElapsed;
    // Each scene frees the records of its tables when it is destroyed, so the copy needs records
    // of its own.
    m_outputFixtureDatas = copyFixtureDataHash(other.m_outputFixtureDatas);
    m_attributeValueMode = other.m_attributeValueMode;
    m_show = other.m_show;
    for (const CRackForScene *rack : other.m_racks) {
        // A rack that gives no copy is left out, so the list holds no null and the loops over it
        // need no check.
        if (CRackForScene *copy = cloneRack(rack))
            m_racks.append(copy);
    }
    setSelectedRackIndex(other.m_selectedRack);
    m_bank = other.m_bank;
    m_fixtureDatas = copyFixtureDataHash(other.m_fixtureDatas);
    setLiveProperties(other.getLiveProperties());
    setDuration(other.duration());
}

CSceneLive::~CSceneLive()
{
    delete m_timeTrigger;
    freeFixtureDataHash(m_fixtureDatas);
}

void CSceneLive::setBusyIndicator(BusyIndicator indicator)
{
    g_busyIndicator = std::move(indicator);
}

void CSceneLive::setColorPaletteLibrary(const CColorPaletteLibrary *library)
{
    g_paletteLibrary = library;
}

void CSceneLive::setClock(Clock clock)
{
    g_clock = std::move(clock);
}

qint64 CSceneLive::now()
{
    return g_clock ? g_clock() : monotonicMs();
}

CRackForScene *CSceneLive::cloneRack(const CRackForScene *rack)
{
    return rack ? rack->clone(this) : nullptr;
}

void CSceneLive::stopRacks()
{
    for (CRackForScene *r : qAsConst(m_racks))
        r->onSceneStop();
}

// --- playback ---------------------------------------------------------------

void CSceneLive::play()
{
    // The racks are told first, before the mode decides where playing begins.
    for (CRackForScene *r : qAsConst(m_racks))
        r->onSceneStart();
    auto fromTheStart = [this] {
        // A bouncing scene may have stopped on its way back, so it is turned forward again.
        if (m_liveSettings.bounceMode())
            m_liveSettings.setPlayDirection(1);
        // A scene that runs backwards starts at its end: with a duration of 8000 ms the position
        // is 8000, not 0.
        m_position = m_liveSettings.playDirection() == -1 ? double(duration().msecs()) : 0.0;
        m_currentTime = VEXTime::fromMSecs(int(m_position));
        m_playing = 1;
    };
    switch (m_liveSettings.playMode()) {
    case CLiveSettings::PlayFromStart:
        fromTheStart();
        break;
    case CLiveSettings::PlayFromLastPosition:
        m_playing = 1;
        break;
    case CLiveSettings::PauseAtStart:
        // Pausing stops the racks that were started just above. The scene still counts as playing,
        // but stands at its first position.
        setPause(true);
        fromTheStart();
        break;
    default:
        break;
    }
    m_passCount = 0;
    // The clock starts over, so that the time the scene stood still is not taken for time played.
    m_lastTickTime = now();
    // A scene (re)started by a jump in the tick where it ended plays on.
    m_endOfPlayPending = false;
}

void CSceneLive::stop()
{
    // The position is left as it is, which is what lets PlayFromLastPosition go on from there.
    m_playing = 0;
    m_endOfPlayPending = false;
    setFadeState(FadeNone);
    stopRacks();
}

void CSceneLive::setPause(bool paused)
{
    m_paused = paused;
    // Only pausing reaches the racks from here; ending the pause just clears the flag.
    if (paused)
        stopRacks();
}

void CSceneLive::seek(const VEXTime &time)
{
    // During a fade the position stays where it is, and only the pass count and the tick clock
    // start over.
    if (m_fadeState == FadeNone) {
        m_currentTime = time;
        m_position = time.msecs();
    }
    m_passCount = 0;
    m_lastTickTime = now();
}

void CSceneLive::fadeBackIn(qint64 fadeOutTotal, qint64 fadeInTotal)
{
    // The new fade starts at the level the old one had reached. After 250 of 1000 ms of fading out
    // 0.75 is left, so a fade-in of 2000 ms starts at 1500 and has 500 ms to go.
    const double left =
        fadeOutTotal > 0 ? 1.0 - qBound(0.0, double(fadeOutElapsed().msecs()) / double(fadeOutTotal), 1.0) : 1.0;
    if (fadeInTotal > 0) {
        // The state is set first because setFadeState zeroes the elapsed time written next.
        setFadeState(FadeIn);
        fadeInElapsed() = VEXTime::fromMSecs(int(double(fadeInTotal) * left));
    } else {
        setFadeState(FadeNone);
    }
}

bool CSceneLive::fadeBackOut(qint64 fadeInTotal, qint64 fadeOutTotal)
{
    // Without a fade-out time nothing is changed, and false tells the caller that no fade is
    // running out.
    if (fadeOutTotal <= 0)
        return false;
    // The mirror of fadeBackIn: 400 of 1000 ms faded in is a level of 0.4, so a fade-out of 2000
    // ms starts at 1200 and has 800 ms to go.
    const double reached =
        fadeInTotal > 0 ? qBound(0.0, double(fadeInElapsed().msecs()) / double(fadeInTotal), 1.0) : 1.0;
    setFadeState(FadeOut);
    fadeOutElapsed() = VEXTime::fromMSecs(int(double(fadeOutTotal) * (1.0 - reached)));
    return true;
}

void CSceneLive::setFadeState(int state)
{
    m_fadeState = state;
    if (state == FadeIn)
        m_fadeInElapsed = VEXTime();
    else if (state == FadeOut)
        m_fadeOutElapsed = VEXTime();
}

void CSceneLive::setProgress(float x)
{
    // A position from a controller or the network: no position at all for
    // NaN, else within the scene.
    if (std::isnan(x))
        return;
    const double at = double(duration().ticks()) * ZenValue::clampToRange(double(x), 0.0, 1.0);
    seek(VEXTime::fromEngineTicks(ZenValue::toInt(at)));
}

void CSceneLive::nextDivision()
{
    const qint64 d = duration().msecs();
    const float k = m_liveSettings.playDivision();
    // Written as a negated comparison so that a NaN division count is refused as well.
    if (d <= 0 || !(k > 0.0f))
        return;
    const float o = float(d) / k;
    // A division shorter than half a millisecond gives no step to go to.
    if (nearest(o) <= 0)
        return;
    const float t = float(m_currentTime.msecs());
    // The present division is the nearest one, not the one last passed. With 4000 ms in 4
    // divisions, 1200 counts as division 1 and goes to 2000, while 1600 counts as 2 and goes to
    // 3000.
    const qint64 e = nearest(t / o);
    // A time that rounds to the end counts as the start of the next pass: 3600 counts as division
    // 4 and goes to 1000. From 3200 the target is 4000, the end, which becomes 0.
    qint64 target = k <= float(e) ? nearest(o) : nearest(o * float(e + 1));
    if (target == d)
        target = 0;
    seek(VEXTime::fromMSecs(int(target)));
}

void CSceneLive::previousDivision()
{
    const qint64 d = duration().msecs();
    const float k = m_liveSettings.playDivision();
    if (d <= 0 || !(k > 0.0f))
        return;
    const float o = float(d) / k;
    const qint64 n = nearest(o);
    // This also keeps the division and the remainder below from dividing by zero.
    if (n <= 0)
        return;
    const qint64 t = m_currentTime.msecs();
    // With 4000 ms in 4 divisions, 2500 goes back to the start of its own division, 2000. A time
    // exactly on a boundary goes one further, from 2000 to 1000.
    qint64 c = t / n;
    if (t % n == 0)
        --c;
    // From 0 the count is -1 and the target falls before the start, so it wraps to the last
    // division, 3000 in the same example.
    qint64 target = nearest(float(c) * o);
    if (target < 0)
        target = nearest(float(d) - o);
    seek(VEXTime::fromMSecs(int(target)));
}

FixtureDataHash &CSceneLive::renderAt(const VEXTime &time)
{
    // The result is the scene's own table, which the next render overwrites. While a fade runs,
    // seek does not move the position, so the time asked for has no effect then.
    seek(time);
    tick();
    return m_outputFixtureDatas;
}

// Gathers what the table is made from, so that computeOutput can tell an unchanged output by
// comparing keys. False means that the output cannot be recognised and has to be worked out on
// each call, as for a super scene. A setting that comes to affect the output belongs in here too,
// or an outdated table would be kept.
bool CSceneLive::outputKey(qint64 position, OutputKey *key)
{
    key->editHolds = QTimerLocker::editHolds();
    key->type = sceneType();
    key->dimmer = m_liveSettings.dimmer();
    key->dimmerFeatures = m_liveSettings.dimmerFeatures();
    key->size = m_liveSettings.size();
    key->sizeCentre = m_sizeCentre;
    key->rack = CRackForScene::RenderKey();
    switch (sceneType()) {
    case TypeStatic:
        return true;
    case TypeSteps:
        return !m_racks.isEmpty() && m_racks.first()->renderKey(position, &key->rack);
    case TypeEffects: {
        // Only a rack that writes the table alone can stand for all of it.
        CRackForScene *alone = soleWritingRack(m_racks, m_attributeValueMode == Relative, m_fixtureDatas);
        return alone && alone->renderKey(position, &key->rack);
    }
    default:
        return false;
    }
}

void CSceneLive::computeOutput()
{
    const qint64 position = qint64(m_position);
    OutputKey key;
    const bool keyed = outputKey(position, &key);
    // The generation is not counted up here, so an equal generation means the table has not been
    // written since.
    if (keyed && m_outputKeyValid && key == m_outputKey)
        return;
    // The key is stored even when it cannot be relied on; the flag beside it keeps the next call
    // from matching it.
    m_outputKey = key;
    m_outputKeyValid = keyed;
    ++m_outputGeneration;

    // A steps rack writes every value of its table itself, so that a
    // crossfade worked out ahead does not clear the table only to fill it;
    // so may an effects scene's one rack, when nothing else is written.
    const bool steps = sceneType() == TypeSteps;
    CRackForScene *alone = sceneType() == TypeEffects
                               ? soleWritingRack(m_racks, m_attributeValueMode == Relative, m_fixtureDatas)
                               : nullptr;
    if (!steps && !alone)
        clearFixtureDataValues(m_outputFixtureDatas);
    const int recordsBefore = m_outputFixtureDatas.size();
    switch (sceneType()) {
    case TypeStatic:
        mergeFixtureDataHash(m_outputFixtureDatas, m_fixtureDatas);
        break;
    case TypeEffects: {
        if (alone) {
            alone->renderAfresh(m_outputFixtureDatas, position, m_liveSettings.phase());
            break;
        }
        const bool relative = m_attributeValueMode == Relative;
        // A relative scene leaves out its own values as well as every rack that is neither a
        // position nor a curve rack.
        if (!relative)
            mergeFixtureDataHash(m_outputFixtureDatas, m_fixtureDatas);
        for (CRackForScene *r : qAsConst(m_racks)) {
            const int type = r->type();
            if (type < CRackForScene::KindColor || type > CRackForScene::KindCurve)
                continue;
            if (relative && !drivesPhasing(r))
                continue;
            r->render(m_outputFixtureDatas, position, m_liveSettings.phase());
        }
        break;
    }
    case TypeSteps:
        m_racks.first()->renderAfresh(m_outputFixtureDatas, position, 1.0f);
        break;
    case TypeSuperScene:
        // The order matters, as later merges go over earlier ones: the show's data lies at the
        // bottom, the scene's own values above it and the tracks on top.
        if (CShow *show = CShow::instance())
            mergeFixtureDataHash(m_outputFixtureDatas, show->fixtureData());
        mergeFixtureDataHash(m_outputFixtureDatas, m_fixtureDatas);
        m_racks.first()->render(m_outputFixtureDatas, position, 1.0f);
        // A super scene carries what its blocks' scenes made: no second
        // dimmer or size on top.
        return;
    default:
        break;
    }
    // Records come in as the steps and racks first write them; the engine
    // merges the table into its own on every tick, which goes record by
    // record only where both lie in the same order.
    if (m_outputFixtureDatas.size() > recordsBefore)
        CShow::arrangeInPatchOrder(m_outputFixtureDatas);
    // Both run on the finished table, after all racks have written, and are skipped at 1, where
    // they would change nothing.
    if (m_liveSettings.dimmer() < 1.0f)
        applyDimmer();
    if (m_liveSettings.size() != 1.0f)
        applySize();
}

// --- racks ------------------------------------------------------------------

void CSceneLive::setRack(CRackForScene *rack)
{
    // The racks that were in the list are dropped from it, not deleted; the same holds for
    // setRacks and removeRack.
    m_racks.clear();
    if (rack)
        m_racks.append(rack);
}

void CSceneLive::setRacks(const QList<CRackForScene *> &racks)
{
    m_racks = racks;
}

void CSceneLive::removeRack(CRackForScene *rack)
{
    m_racks.removeOne(rack);
}

void CSceneLive::setStandAloneTimeTrigger(CTimeTrigger *trigger)
{
    // The scene deletes the trigger it holds, so being given that same one again must not destroy
    // it.
    if (trigger == m_timeTrigger)
        return;
    delete m_timeTrigger;
    m_timeTrigger = trigger;
}

SceneLiveProperties CSceneLive::getLiveProperties() const
{
    SceneLiveProperties p;
    p.settings = m_liveSettings;
    p.visible = m_visible;
    p.release = m_releaseSettings;
    // The record refers to this scene's own trigger, so it must not be used after that trigger is
    // replaced or deleted.
    p.timeTrigger = m_timeTrigger;
    p.imagePath = m_imagePath;
    return p;
}

void CSceneLive::setLiveProperties(const SceneLiveProperties &properties)
{
    m_liveSettings = properties.settings;
    m_visible = properties.visible;
    m_releaseSettings = properties.release;
    // Copied before the old one goes: the record may refer to this scene's
    // own trigger.
    CTimeTrigger *copy = properties.timeTrigger ? new CTimeTrigger(*properties.timeTrigger) : nullptr;
    delete m_timeTrigger;
    m_timeTrigger = copy;
    m_imagePath = properties.imagePath;
}

// --- phase, size, speed -----------------------------------------------------

float CSceneLive::phase() const
{
    // The first rack alone decides. If it is a position or curve rack, its effect answers, by its
    // phasing parameter where it has one; otherwise the phase kept in the live settings counts.
    if (!m_racks.isEmpty() && drivesPhasing(m_racks.first())) {
        if (CRackForSceneWithEffect *r = effectRack(m_racks.first())) {
            const QSharedPointer<CEffect> effect = r->effect();
            if (!effect)
                return 0.0f;
            if (const CEffectParameter *parameter = effect->phasingParameter())
                return parameter->floatValue();
            return effect->phasing();
        }
    }
    return m_liveSettings.phase();
}

void CSceneLive::setPhase(float phase)
{
    if (m_racks.isEmpty()) {
        m_liveSettings.setPhase(phase);
        return;
    }
    // All racks are served here, unlike in phase(). In a mixed scene the value goes both to the
    // phasing parameters and to the live settings, which computeOutput hands to the racks.
    for (CRackForScene *r : qAsConst(m_racks)) {
        CRackForSceneWithEffect *withEffect = drivesPhasing(r) ? effectRack(r) : nullptr;
        if (!withEffect) {
            m_liveSettings.setPhase(phase);
            continue;
        }
        const QSharedPointer<CEffect> effect = withEffect->effect();
        if (CEffectParameter *parameter = effect ? effect->phasingParameter() : nullptr)
            parameter->setFloat(phase, true);
    }
}

void CSceneLive::setSize(float size)
{
    m_liveSettings.setSize(size);
    for (CRackForScene *r : qAsConst(m_racks)) {
        const int type = r->type();
        if (type == CRackForScene::KindPosition) {
            CRackForSceneWithEffect *withEffect = effectRack(r);
            const QSharedPointer<CEffect> effect = withEffect ? withEffect->effect() : QSharedPointer<CEffect>();
            if (auto *movement = dynamic_cast<CEffectPosition *>(effect.data())) {
                // The returned outline is not needed here; the call stands before the centre is
                // read. When several racks set a centre, the last one in the list wins.
                movement->outlineUnit();
                m_sizeCentre = movement->outlineCentre();
            }
        } else if (type >= CRackForScene::KindValueMapping && type <= CRackForScene::KindSteps) {
            m_sizeCentre = QPointF(0.5, 0.5);
        }
    }
}

QString CSceneLive::speedText() const
{
    const float speed = m_liveSettings.speed();
    if (m_liveSettings.playTrigger() == CLiveSettings::TriggerBpm) {
        if (speed == 0.5f)
            return QStringLiteral("x1");
        // Halfway is normal speed, and each sixth of the range doubles or halves it: 0.25 gives
        // "/2", 0 gives "/8", 0.75 gives "x2" and 1 gives "x8". The bound keeps the shift within
        // an int.
        if (speed < 0.5f)
            return QStringLiteral("/%1").arg(1 << qBound(0, int(3.0f - 6.0f * speed), 30));
        return QStringLiteral("x%1").arg(1 << qBound(0, int(6.0f * (speed - 0.5f)), 30));
    }
    // Two straight lines meet at 1 in the middle: the lower half runs from 0 to 1, the upper from
    // 1 to 7, so 0.25 reads "0.50" and 0.75 reads "4.00".
    const float factor = speed <= 0.5f ? 2.0f * speed : 1.0f + (7.0f - 1.0f) * 2.0f * (speed - 0.5f);
    return QString::number(double(factor), 'f', 2);
}

// --- export and conversion --------------------------------------------------

bool CSceneLive::writeRacksFile(const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter writer(&file);
    writer.writeStartElement(QStringLiteral("RACKS"));
    for (CRackForScene *r : qAsConst(m_racks))
        r->writeXml(writer);
    writer.writeEndElement();
    // QSaveFile replaces the target only on commit, so after a write error the file that was there
    // before stays as it was.
    return !writer.hasError() && commitWholeSave(file);
}

CRackForSceneWithSteps *CSceneLive::convertToStepsRack(const PoolWait &wait)
{
    // Null means there is nothing to convert. Otherwise the new rack goes to the caller and is not
    // put into this scene's list.
    if (m_racks.isEmpty() || m_racks.first()->type() == CRackForScene::KindSteps)
        return nullptr;
    // The copy is stopped, so sampling it neither moves nor disturbs what
    // this scene sends while it plays.
    CSceneLive sample(*this);
    // One step is made for each engine tick, waiting one tick without a fade: 200 ticks give 200
    // steps, and a scene without duration gives an empty rack.
    const int frames = qMax(0, duration().ticks());
    QVector<CStep *> steps(frames, nullptr);
    QVector<int> indexes(frames);
    for (int i = 0; i < frames; ++i)
        indexes[i] = i;
    QMutex sampling;
    auto body = [&](int frame) {
        CrashThreadStack::prepare();
        // All threads share one sample scene with one position and one table. Seeking, rendering
        // and taking over the values must therefore stay together, or a step would get another
        // frame's values.
        QMutexLocker locker(&sampling);
        const FixtureDataHash &output = sample.renderAt(VEXTime::fromEngineTicks(frame));
        auto *step = new CStep(this);
        step->fadeTime() = VEXTime();
        step->waitTime() = VEXTime::fromEngineTicks(1);
        step->setFixtureDatas(output);
        // Frames may finish in any order; each one has its own slot, so the steps are still in
        // order when they are added to the rack.
        steps[frame] = step;
    };
    QFuture<void> future = QtConcurrent::map(indexes, body);
    if (wait) {
        wait(future);
    } else if (QCoreApplication::instance()) {
        QFutureWatcher<void> watcher;
        QEventLoop loop;
        // Connected before the future is set, so that the finished signal cannot be missed. The
        // local loop keeps this thread handling events while the frames are sampled.
        QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    // Needed on every path: the body refers to local variables, so no frame may still be running
    // when they go, even if the caller's wait returned early or there is no application.
    future.waitForFinished();

    auto *rack = new CRackForSceneWithSteps(this);
    for (CStep *step : qAsConst(steps))
        rack->addStep(step, -1);
    return rack;
}

// --- effect parameters by number --------------------------------------------

float CSceneLive::effectParameterValue(int code) const
{
    // A code is the rack's index times 100 plus the parameter's number, so 203 is parameter 3 of
    // the third rack. Anything that leads to no parameter reads as 0.
    if (sceneType() != TypeEffects || code < 0 || code / 100 >= m_racks.size())
        return 0.0f;
    CRackForSceneWithEffect *r = effectRack(m_racks.at(code / 100));
    const QSharedPointer<CEffect> effect = r ? r->effect() : QSharedPointer<CEffect>();
    const CEffectParameter *p = effect ? effect->parameter(quint32(code % 100)) : nullptr;
    if (!p)
        return 0.0f;
    // Answered in 0..1, the way the setter takes it, so that the trigger can
    // compare it with its thresholds and hand adjusted values back.
    auto ratio = [](float value, float min, float max) {
        // With a range of 10 to 20 the value 15 gives 0.5. An empty range gives 0 instead of
        // dividing by zero.
        return max > min ? qBound(0.0f, (value - min) / (max - min), 1.0f) : 0.0f;
    };
    // Item 2 of 5 gives 0.5, which indexFor turns back into 2.
    auto listRatio = [](int index, int count) { return count > 1 ? float(index) / float(count - 1) : 0.0f; };
    switch (p->type()) {
    case CEffectParameter::TypeInt:
        return ratio(float(p->intValue()), float(p->intMin()), float(p->intMax()));
    case CEffectParameter::TypeFloat:
        return ratio(p->floatValue(), p->floatMin(), p->floatMax());
    case CEffectParameter::TypeBool:
        return p->boolValue() ? 1.0f : 0.0f;
    case CEffectParameter::TypeColorList: {
        const QList<ColorPalette> palettes = applicationPalettes();
        for (int i = 0; i < palettes.size(); ++i) {
            // Palettes are compared by their colours, so the first of two equal ones is reported,
            // and colours that match none read as 0, like the first palette.
            if (palettes.at(i).colors == p->colors())
                return listRatio(i, palettes.size());
        }
        return 0.0f;
    }
    case CEffectParameter::TypeCombo:
        return listRatio(p->choiceIndex(), p->choices().size());
    case CEffectParameter::TypePictureCombo:
        return listRatio(p->pictureIndex(), p->pictures().size());
    default:
        return 0.0f;
    }
}

void CSceneLive::setEffectParameterValue(int code, float x)
{
    // Takes the same codes as effectParameterValue, and a code that leads to no parameter changes
    // nothing.
    if (sceneType() != TypeEffects || code < 0 || code / 100 >= m_racks.size())
        return;
    CRackForSceneWithEffect *r = effectRack(m_racks.at(code / 100));
    const QSharedPointer<CEffect> effect = r ? r->effect() : QSharedPointer<CEffect>();
    CEffectParameter *p = effect ? effect->parameter(quint32(code % 100)) : nullptr;
    if (!p)
        return;
    const float bounded = std::isnan(x) ? 0.0f : qBound(0.0f, x, 1.0f);
    switch (p->type()) {
    case CEffectParameter::TypeInt:
        // Rounded to the nearest whole value: in a range of 10 to 20, 0.25 gives 12.5 and sets 13.
        p->setInt(qRound(float(p->intMin()) + float(p->intMax() - p->intMin()) * bounded), true);
        break;
    case CEffectParameter::TypeFloat:
        p->setFloat(p->floatMin() + (p->floatMax() - p->floatMin()) * bounded, true);
        break;
    case CEffectParameter::TypeBool:
        // Anything above 0 switches on, not just the upper half of the range.
        p->setBool(bounded != 0.0f, true);
        break;
    case CEffectParameter::TypeColorList: {
        const QList<ColorPalette> palettes = applicationPalettes();
        // An empty list gives -1, and the parameter then keeps its value; the two cases below work
        // the same way.
        const int i = indexFor(bounded, palettes.size());
        if (i >= 0)
            p->setColors(palettes.at(i).colors, true);
        break;
    }
    case CEffectParameter::TypeCombo: {
        const int i = indexFor(bounded, p->choices().size());
        if (i >= 0)
            p->setIndex(i, true);
        break;
    }
    case CEffectParameter::TypePictureCombo: {
        const int i = indexFor(bounded, p->pictures().size());
        if (i >= 0)
            p->setIndex(i, true);
        break;
    }
    default:
        break;
    }
}

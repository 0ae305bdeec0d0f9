/*
 * Carries out scene actions: levels, size, position, play state, play direction and effect
 * parameters. scenesFor turns the target and the target mode into a list of scenes; perform does
 * this under an engine lock held for the whole call and passes the list to a handler picked by the
 * action code. The handlers work out a new value scene by scene, several of them through
 * levelRule, and return false for a refused event. currentValue builds the same list but reports
 * its last scene. Size and fade speed are stored on wider scales than the control's 0..1, so both
 * directions convert.
 */
#include "CTriggerActionScene.h"

#include "CFixtureGroup.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CTriggerHost.h"
#include "CTriggerSettings.h"
#include "CheckedValue.h"
#include "QVexUuidManager.h"
#include "QtVexMappingManagerLock.h"
#include "QtVexWord.h"
#include "TriggerActionCode.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// Null passes through at each stage: a missing bank, a null scene or a scene that is not a
// CSceneLive all give null, and the callers then add nothing to their list.
CSceneLive *sceneOfBank(CSceneBank *bank, int position)
{
    return bank ? dynamic_cast<CSceneLive *>(bank->sceneAt(position)) : nullptr;
}

// The scenes one call acts on, by target mode; empty for an unknown mode.
QList<CSceneLive *> scenesFor(const CTriggerTarget &target, int tMode)
{
    QList<CSceneLive *> scenes;
    const int perBank = CTriggerTarget::ScenesPerBank;
    CShowLive *show = CShowLive::liveInstance();
    CTriggerHost *host = CTriggerHost::instance();
    switch (tMode) {
    case 0:
        if (CSceneLive *scene = target.getSceneLive())
            scenes << scene;
        break;
    case 1: {
        // Just the last selected scene is used, so the action does not spread over a multiple
        // selection.
        const QList<CSceneLive *> selected = host ? host->selectedLiveScenes() : QList<CSceneLive *>();
        if (!selected.isEmpty() && selected.last())
            scenes << selected.last();
        break;
    }
    case 2:
        // The index counts through the banks in sequence: with P scenes per bank, index P + 3 is
        // position 3 of bank 1. Negative values must be stopped first, because -1 / P is 0 and -1
        // % P is -1 in C++, which would ask bank 0 for position -1.
        if (show && target.index >= 0) {
            if (CSceneLive *scene = sceneOfBank(show->bankAt(target.index / perBank), target.index % perBank))
                scenes << scene;
        }
        break;
    case 3: {
        // The target scene serves to find its bank; the action then goes to the live scenes of
        // that bank, in bank order.
        CSceneLive *scene = target.getSceneLive();
        if (CSceneBank *bank = scene ? scene->bank() : nullptr) {
            for (CScene *member : qAsConst(*bank)) {
                if (auto *live = dynamic_cast<CSceneLive *>(member))
                    scenes << live;
            }
        }
        break;
    }
    case 4:
        // The target supplies the position and the host the bank, so one trigger reaches a
        // different scene after a bank change. With P scenes per bank, indexes 3 and P + 3 act
        // alike here.
        if (show && host && target.index >= 0) {
            if (CSceneLive *scene = sceneOfBank(show->bankAt(host->currentBankIndex()), target.index % perBank))
                scenes << scene;
        }
        break;
    default:
        break;
    }
    return scenes;
}

void updateMainView()
{
    if (CTriggerHost *host = CTriggerHost::instance())
        host->updateMainView();
}

void startScene(CSceneLive *scene)
{
    if (CShowLive *show = CShowLive::liveInstance())
        show->startScene(scene, false);
}

void releaseScene(CSceneLive *scene)
{
    if (CShowLive *show = CShowLive::liveInstance())
        show->stopScene(scene, false);
}

// The address divided by 100 is the rack's place, so address 203 needs at least three racks. The
// sign is tested first because -5 / 100 is 0 in C++ and would otherwise pass as rack 0.
bool hasEffectParameter(const CSceneLive *scene, int address)
{
    return address >= 0 && scene->sceneType() == CSceneWithRack::TypeEffects && address / 100 < scene->racks().size();
}

} // namespace

CTriggerActionScene::CTriggerActionScene(int type) : CTriggerAction(type) {}

// The order is the numbering that scenesFor switches on, and perform accepts 0 to 4. A new mode
// has to be added in all three places.
QStringList CTriggerActionScene::targetModes() const
{
    return {QtVexWord::tr("Scene"), QtVexWord::tr("Selected"), QtVexWord::tr("Index"), QtVexWord::tr("Bank"),
            QtVexWord::tr("Index in Selected Bank")};
}

// For ScenePlay the label positions match what currentValue returns: 0 stopped, 1 playing, 2
// fading. An action without a feedback state has no labels.
QStringList CTriggerActionScene::stateLabels() const
{
    if (m_type == TriggerCode::ScenePlay)
        return {QtVexWord::tr("Off"), QtVexWord::tr("On"), QtVexWord::tr("Fade")};
    if (!hasFeedbackState())
        return {};
    return {QtVexWord::tr("Off"), QtVexWord::tr("On")};
}

bool CTriggerActionScene::save(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("ACTION"));
    writeTypeAttribute(writer);
    if (auto *object = m_target.getSceneLive())
        writer.writeAttribute(QStringLiteral("TARGET"), object->uuid());
    if (m_target.index >= 0)
        writer.writeAttribute(QStringLiteral("TARGETINDEX"), QString::number(m_target.index));
    // Kept apart from the scene's index because it is the address of the effect parameter that
    // SceneFx reads and sets.
    if (m_target.index2 >= 0)
        writer.writeAttribute(QStringLiteral("TARGETINDEX2"), QString::number(m_target.index2));
    writer.writeEndElement();
    return true;
}

// A scene found by uuid takes precedence; the stored index is used when the id is empty, unknown
// or names something that is not a CSceneLive. As the lookup runs during loading, a scene must
// already be registered to be found by identity.
bool CTriggerActionScene::load(QXmlStreamReader &reader)
{
    readTypeAttribute(reader);
    const QXmlStreamAttributes a = reader.attributes();
    const QString id = a.value(QLatin1String("TARGET")).toString();
    if (CSceneLive *object = id.isEmpty() ? nullptr : dynamic_cast<CSceneLive *>(QVexUuidManager::findByUuid(id)))
        m_target = CTriggerTarget::fromScene(object);
    else if (a.hasAttribute(QLatin1String("TARGETINDEX")))
        m_target = CTriggerTarget::fromIndex(a.value(QLatin1String("TARGETINDEX")).toInt(), CTriggerTarget::Scene);
    // This has to follow the target assignment above, which replaces m_target as a whole and would
    // wipe an address set earlier.
    if (a.hasAttribute(QLatin1String("TARGETINDEX2")))
        m_target.index2 = a.value(QLatin1String("TARGETINDEX2")).toInt();
    return true;
}

float CTriggerActionScene::currentValue(const CTriggerSettings &settings)
{
    const QList<CSceneLive *> scenes = scenesFor(m_target, settings.tMode);
    if (scenes.isEmpty())
        return NoValue;
    // One number has to stand for the whole list, so in bank mode the feedback is that of the
    // bank's last live scene.
    const CSceneLive *scene = scenes.last();
    const CLiveSettings &live = scene->liveSettings();
    switch (m_type) {
    case TriggerCode::SceneDimmer:
        return normalizedValue(live.dimmer(), settings);
    case TriggerCode::SceneSpeed:
        return normalizedValue(live.speed(), settings);
    case TriggerCode::ScenePhase:
        return normalizedValue(scene->phase(), settings);
    case TriggerCode::SceneSize:
        // Size runs on 0..2, so halving brings it to the control scale: a size of 1.0 reads as 0.5
        // before normalizing.
        return normalizedValue(live.size() / 2.0, settings);
    case TriggerCode::SceneProgress: {
        const int duration = scene->duration().msecs();
        // The cast keeps the division from being done in integers: 1500 ms of 6000 ms gives 0.25
        // instead of 0. A scene without length reports 0 and avoids dividing by zero.
        return normalizedValue(duration > 0 ? double(scene->currentTime().msecs()) / duration : 0.0, settings);
    }
    case TriggerCode::FadeSpeed:
        return normalizedValue(live.fadeSpeed() / 10.0, settings);
    case TriggerCode::ScenePlay:
        if (!scene->isPlaying())
            return 0.0f;
        // The fade state matters just for a playing scene, since a stopped one has already
        // returned 0.
        return scene->fadeState() == CScene::FadeIn || scene->fadeState() == CScene::FadeOut ? 2.0f : 1.0f;
    case TriggerCode::ScenePlayForwards:
        return live.playDirection() == 1 ? 1.0f : 0.0f;
    case TriggerCode::ScenePause:
        return scene->isPaused() ? 1.0f : 0.0f;
    case TriggerCode::ScenePlayBackwards:
        return live.playDirection() == -1 ? 1.0f : 0.0f;
    case TriggerCode::ScenePlayBackAndForth:
        return live.bounceMode() ? 1.0f : 0.0f;
    case TriggerCode::SceneFx:
        return scene->effectParameterValue(m_target.index2);
    default:
        return NoValue;
    }
}

bool CTriggerActionScene::perform(const CTriggerEvent &event, CTriggerSettings &settings)
{
    // Taken before the scenes are chosen, so that choosing them and changing them fall under the
    // same lock. It is held until the handler has returned.
    QtVexMappingEngineLock engine("CTriggerActionScene::perform ");
    // A mode that names no way of choosing scenes refuses; a known one that
    // finds none has nothing to do.
    if (settings.tMode < 0 || settings.tMode > 4)
        return false;
    const QList<CSceneLive *> scenes = scenesFor(m_target, settings.tMode);
    if (scenes.isEmpty())
        return true;

    switch (m_type) {
    case TriggerCode::SceneDimmer:
    case TriggerCode::SceneSpeed:
    case TriggerCode::ScenePhase:
    case TriggerCode::FadeSpeed:
        return performLevel(scenes, event, settings);
    case TriggerCode::SceneSize:
        return performSize(scenes, event, settings);
    case TriggerCode::SceneProgress:
        return performProgress(scenes, event, settings);
    case TriggerCode::SceneNext:
    case TriggerCode::ScenePrevious:
        return performDivision(scenes, event, settings);
    case TriggerCode::ScenePlay:
        return performPlay(scenes, event, settings);
    case TriggerCode::ScenePlayForwards:
    case TriggerCode::ScenePlayBackwards:
    case TriggerCode::ScenePause:
    case TriggerCode::ScenePlayBackAndForth:
        return performPlayMode(scenes, event, settings);
    case TriggerCode::SceneFx:
        return performEffectParameter(scenes, event, settings);
    default:
        return true;
    }
}

// The families below run under perform's engine lock, with the scenes its
// target mode chose (never none).

bool CTriggerActionScene::performLevel(const QList<CSceneLive *> &scenes, const CTriggerEvent &event,
                                       CTriggerSettings &settings)
{
    const int s = event.stateFor(&settings);
    double last = 0.0;
    bool any = false;
    for (CSceneLive *scene : scenes) {
        CLiveSettings &live = scene->liveSettings();
        // The present value on the control's scale. A scene starts from its own value, so scenes
        // at different levels are not first brought to a common one.
        double c = 0.0;
        if (m_type == TriggerCode::SceneDimmer)
            c = live.dimmer();
        else if (m_type == TriggerCode::SceneSpeed)
            c = live.speed();
        else if (m_type == TriggerCode::ScenePhase)
            c = scene->phase();
        else
            c = live.fadeSpeed() / 10.0;
        double n = 0.0;
        const RuleResult rule = levelRule(c, event.valueFor(&settings), s, settings, n);
        // A refusal ends the call at once; scenes handled earlier in the loop keep the values they
        // were given.
        if (rule == RuleRefused)
            return false;
        if (rule != RuleSet)
            continue;
        if (m_type == TriggerCode::SceneDimmer)
            live.setDimmer(float(n));
        else if (m_type == TriggerCode::SceneSpeed)
            live.setSpeed(float(n));
        else if (m_type == TriggerCode::ScenePhase)
            scene->setPhase(float(n));
        else
            live.setFadeSpeed(float(10.0 * n));
        // Remembered on the control's scale, before the factor of ten: n of 0.3 stores a fade
        // speed of 3.0 but passes 0.3 to syncControl.
        last = n;
        any = true;
    }
    // Of the four levels handled here, the fade speed alone is passed on to syncControl, and just
    // when a scene really took a value.
    if (m_type == TriggerCode::FadeSpeed && any)
        syncControl(last, settings);
    return true;
}

// Sets the scene size, which spans 0..2, from limits and buttons that work on 0..1. The button
// rule therefore gets half the size and its result is doubled, while the other modes compute
// directly in size units.
bool CTriggerActionScene::performSize(const QList<CSceneLive *> &scenes, const CTriggerEvent &event,
                                      CTriggerSettings &settings)
{
    const int s = event.stateFor(&settings);
    const double lo = settings.minValue;
    const double hi = settings.maxValue;
    for (CSceneLive *scene : scenes) {
        const double size = scene->liveSettings().size();
        const double v = event.valueFor(&settings);
        double n = 0.0;
        switch (settings.cMode) {
        case ControlModeButton: {
            const RuleResult rule = levelRule(size / 2.0, v, s, settings, n);
            if (rule == RuleRefused)
                return false;
            if (rule != RuleSet)
                continue;
            n *= 2.0;
            break;
        }
        case ControlModeAbsolute:
            // A fader at 0.75 gives a size of 1.5.
            n = 2.0 * v;
            break;
        case ControlModeIncremental:
        case ControlModeRelative:
        case ControlModeVRelative:
            n = size + v;
            // Looping jumps to the opposite limit when the step leaves 0..2. With limits 0 and 1,
            // a size of 1.9 plus 0.2 is 2.1 and lands on 0. A size of exactly 2.0 stays, because
            // the comparison is strict.
            if (settings.loop) {
                if (n < 0.0)
                    n = 2.0 * hi;
                if (n > 2.0)
                    n = 2.0 * lo;
            } else {
                // Without looping the size stops at the doubled limits: with 0.25 and 0.75 it
                // stays within 0.5 to 1.5, so 1.4 plus 0.3 ends at 1.5.
                n = std::max(2.0 * lo, std::min(2.0 * hi, n));
            }
            break;
        default:
            continue;
        }
        scene->setSize(float(n));
    }
    return true;
}

// Moves the playback position. Limits and fader values are fractions of the scene's duration, and
// the stepping modes convert them to milliseconds before seeking.
bool CTriggerActionScene::performProgress(const QList<CSceneLive *> &scenes, const CTriggerEvent &event,
                                          CTriggerSettings &settings)
{
    const int s = event.stateFor(&settings);
    const double lo = settings.minValue;
    const double hi = settings.maxValue;
    for (CSceneLive *scene : scenes) {
        // A running scene is paused first, so that playback does not carry it away from the
        // position being set. Nothing in this method resumes it; that takes a pause or direction
        // action.
        if (scene->isPlaying() && !scene->isPaused()) {
            scene->setPause(true);
            updateMainView();
        }
        const int duration = scene->duration().msecs();
        const double v = event.valueFor(&settings);
        switch (settings.cMode) {
        case ControlModeButton:
            if (settings.sMode == ButtonModeToggle) {
                if (settings.flash) {
                    // With flash the position follows the button: the upper limit while it is
                    // held, the lower one on release.
                    scene->setProgress(float(s != 0 ? hi : lo));
                } else {
                    if (s != TriggerStateOn)
                        return false;
                    const double at = duration > 0 ? double(scene->currentTime().msecs()) / duration : 0.0;
                    // A press jumps to the limit on the other side of the midpoint. With limits
                    // 0.2 and 0.8 the midpoint is 0.5, so a scene at 0.6 goes to 0.2 and one at
                    // 0.4 goes to 0.8.
                    scene->setProgress(float(at >= lo + (hi - lo) * 0.5 ? lo : hi));
                }
            } else if (settings.sMode == ButtonModeValue && s == TriggerStateOn) {
                scene->setProgress(float(hi));
            } else {
                scene->setProgress(float(v));
            }
            break;
        case ControlModeAbsolute:
            scene->setProgress(float(v));
            break;
        case ControlModeIncremental:
        case ControlModeRelative:
        case ControlModeVRelative: {
            // v is a share of the duration, so 0.2 on a 10000 ms scene moves 2000 ms. From 9000 ms
            // that makes 11000, which looping sends to the lower limit; otherwise the position
            // stops at the upper limit.
            int t = ZenValue::toInt(double(scene->currentTime().msecs()) + double(duration) * v);
            const int first = ZenValue::toInt(double(duration) * lo);
            const int end = ZenValue::toInt(double(duration) * hi);
            if (settings.loop) {
                if (t < 0)
                    t = end;
                if (t > duration)
                    t = first;
            } else {
                t = std::max(first, std::min(end, t));
            }
            scene->seek(VEXTime::fromMSecs(t));
            break;
        }
        default:
            break;
        }
        // For a scene made of steps, the host's selection follows the playback position. The index
        // is read after the move, since before it the scene would still name the step it is
        // leaving. Without a step rack or a current step, an empty selection is passed.
        if (scene->sceneType() == CSceneWithRack::TypeSteps) {
            auto *steps = dynamic_cast<CRackForSceneWithSteps *>(scene->rack(0));
            CStep *step = steps ? steps->step(steps->currentStepIndex()) : nullptr;
            if (CTriggerHost *host = CTriggerHost::instance())
                host->selectSteps(step ? QList<CStep *>{step} : QList<CStep *>());
        }
    }
    return true;
}

// Steps the scenes one division on or back per press. Any other state is refused, so a release
// does not step a second time.
bool CTriggerActionScene::performDivision(const QList<CSceneLive *> &scenes, const CTriggerEvent &event,
                                          CTriggerSettings &settings)
{
    const int s = event.stateFor(&settings);
    if (s != TriggerStateOn)
        return false;
    for (CSceneLive *scene : scenes) {
        // Scenes whose play trigger is off are passed over, while the others in the list still
        // step.
        if (scene->liveSettings().playTrigger() == CLiveSettings::TriggerOff)
            continue;
        if (m_type == TriggerCode::SceneNext)
            scene->nextDivision();
        else
            scene->previousDivision();
    }
    syncControl(1.0, settings);
    return true;
}

// Starts or stops scenes through the show. An absolute control and a plain toggle look at whether
// the scene plays, whereas a value button imposes the state its maxValue names. Other control
// modes change nothing and return true.
bool CTriggerActionScene::performPlay(const QList<CSceneLive *> &scenes, const CTriggerEvent &event,
                                      CTriggerSettings &settings)
{
    const int s = event.stateFor(&settings);
    for (CSceneLive *scene : scenes) {
        const bool playing = scene->isPlaying();
        if (settings.cMode == ControlModeAbsolute) {
            const double v = event.valueFor(&settings);
            // A fader starts or stops a scene when its value calls for a change. If 0.2 has
            // started the scene, a following 0.4 finds it playing and is refused, so a stream of
            // values does not restart it.
            if (v <= 0.0) {
                if (!playing)
                    return false;
                releaseScene(scene);
            } else {
                if (playing)
                    return false;
                startScene(scene);
            }
        } else if (settings.cMode == ControlModeButton && settings.sMode == ButtonModeToggle) {
            if (settings.flash) {
                // Holding the button plays the scene. The press leaves one that already runs
                // alone, but the release stops it whoever started it.
                if (s != 0) {
                    if (!playing)
                        startScene(scene);
                } else {
                    releaseScene(scene);
                }
            } else {
                if (s != TriggerStateOn)
                    return false;
                // The decision is made per scene, so in bank mode a press stops the playing ones
                // and starts the rest.
                if (playing)
                    releaseScene(scene);
                else
                    startScene(scene);
            }
        } else if (settings.cMode == ControlModeButton && settings.sMode == ButtonModeValue) {
            if (s != TriggerStateOn)
                continue;
            // A value button has a fixed meaning: a maxValue of 0 stops the scene and anything
            // else starts it, without asking whether it already plays.
            if (settings.maxValue == 0.0f)
                releaseScene(scene);
            else
                startScene(scene);
        }
    }
    return true;
}

// Sets direction, pause and back-and-forth. Direction and pause actions also switch back-and-forth
// off, so the chosen mode replaces it.
bool CTriggerActionScene::performPlayMode(const QList<CSceneLive *> &scenes, const CTriggerEvent &event,
                                          CTriggerSettings &settings)
{
    const int s = event.stateFor(&settings);
    switch (m_type) {
    case TriggerCode::ScenePlayForwards:
    case TriggerCode::ScenePlayBackwards:
        // A release is accepted without effect, whereas the plain pause toggle below refuses it.
        if (s != TriggerStateOn)
            return true;
        for (CSceneLive *scene : scenes) {
            scene->liveSettings().setPlayDirection(m_type == TriggerCode::ScenePlayForwards ? 1 : -1);
            scene->liveSettings().setBounceMode(false);
            // Choosing a direction also resumes a paused scene, so a single press is enough to get
            // it moving.
            scene->setPause(false);
        }
        updateMainView();
        return true;
    case TriggerCode::ScenePause:
        if (settings.sMode == ButtonModeToggle) {
            // With flash the press and the release both flip the pause, so a running scene halts
            // while the button is held. Without it the press alone counts.
            if (!settings.flash && s != TriggerStateOn)
                return false;
            for (CSceneLive *scene : scenes) {
                scene->setPause(!scene->isPaused());
                scene->liveSettings().setBounceMode(false);
            }
        } else if (settings.sMode == ButtonModeValue && s == TriggerStateOn) {
            for (CSceneLive *scene : scenes) {
                // The button's value decides, not the present state: 0 resumes and any other
                // maxValue pauses, so pressing again changes nothing.
                scene->setPause(settings.maxValue != 0.0f);
                scene->liveSettings().setBounceMode(false);
            }
        }
        updateMainView();
        return true;
    case TriggerCode::ScenePlayBackAndForth:
        if (s != TriggerStateOn)
            return true;
        // Flips each scene's own setting and leaves its direction and pause state untouched.
        for (CSceneLive *scene : scenes)
            scene->liveSettings().setBounceMode(!scene->liveSettings().bounceMode());
        updateMainView();
        return true;
    default:
        return true;
    }
}

// Sets one effect parameter, addressed by m_target.index2, in the chosen scenes that have it. The
// others are skipped, so a mixed bank does not make the event fail.
bool CTriggerActionScene::performEffectParameter(const QList<CSceneLive *> &scenes, const CTriggerEvent &event,
                                                 CTriggerSettings &settings)
{
    const int s = event.stateFor(&settings);
    const int address = m_target.index2;
    double last = 0.0;
    bool any = false;
    for (CSceneLive *scene : scenes) {
        if (!hasEffectParameter(scene, address))
            continue;
        double n = 0.0;
        const RuleResult rule =
            levelRule(scene->effectParameterValue(address), event.valueFor(&settings), s, settings, n);
        if (rule == RuleRefused)
            return false;
        if (rule != RuleSet)
            continue;
        scene->setEffectParameterValue(address, float(n));
        last = n;
        if (settings.cMode == ControlModeButton && settings.sMode == ButtonModeValue) {
            // The parameter may hold only some values: the next press
            // compares with the one it took.
            last = scene->effectParameterValue(address);
            // This writes into the caller's settings, so the new maxValue outlasts this call and
            // already applies to the scenes that follow in the loop.
            settings.maxValue = float(last);
        }
        any = true;
    }
    // The control gets the value of the last scene that was changed; if none was, it is left as it
    // is.
    if (any)
        syncControl(last, settings);
    return true;
}

// The triggers a stand-alone device plays a scene by: contact inputs that
// play it, its time trigger and its jump when it ends.
#include "QtVexStandAloneShowWriter.h"

#include "CSceneLive.h"
#include "CTimeTrigger.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerTarget.h"
#include "QtVexMappingManager.h"
#include "RVK_StandAloneShow.h"
#include "TriggerActionCode.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>

namespace {

// Noon as minutes after midnight, 12 * 60. It is the zero point of a sun trigger's stored time.
constexpr int kMinutesAtNoon = 720;

bool listsKind(const std::vector<int> &kinds, int kind)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Splits a count of minutes into hours and minutes: 1110 becomes 18 and 30. The repeat interval
// goes through here too, so 90 becomes 1 and 30.
RVK_SaHour clockOf(int minutes)
{
    return RVK_SaHour(minutes / 60, minutes % 60);
}

// The date is one packed number, split into its hundreds and the rest: 1231 gives 12 and 31.
RVK_SaDay dayOf(int value)
{
    return RVK_SaDay(quint16(value / 100), quint16(value % 100));
}

// Makes a new action on each call, so no two triggers share one. Nothing here deletes it; the
// callers pass it straight to addAction.
RVK_NsaActionStartScene *startOf(RVK_NsaScene *scene)
{
    auto *action = new RVK_NsaActionStartScene;
    action->setScene(scene);
    return action;
}

// The condition a time trigger becomes, or null when its kinds make none.
std::unique_ptr<RVK_NsaTimeCondition> timeCondition(const CTimeTrigger &trigger)
{
    const bool repeated = trigger.timeKind() == CTimeTrigger::TimeRepeat;
    std::unique_ptr<RVK_NsaTimeCondition> condition;
    // The date kind and the repeat flag together pick the class; the times are filled in
    // afterwards, through the common base.
    switch (trigger.dateKind()) {
    case CTimeTrigger::DateBetween:
        if (repeated)
            condition = std::make_unique<RVK_NsaConditionOnTimeBetween2DaysBetween2HoursRepeatedly>();
        else
            condition = std::make_unique<RVK_NsaConditionOnTimeBetween2DaysAtSpecificHour>();
        condition->setStartingDay(dayOf(trigger.date1Value()));
        condition->setEndingDay(dayOf(trigger.date2Value()));
        break;
    case CTimeTrigger::DateOn:
        if (repeated)
            condition = std::make_unique<RVK_NsaConditionOnTimeSpecificDayBetween2HoursRepeatedly>();
        else
            condition = std::make_unique<RVK_NsaConditionOnTimeSpecificDayAtSpecificHour>();
        condition->setTriggerDay(dayOf(trigger.date1Value()));
        break;
    case CTimeTrigger::DateEveryDay:
        if (repeated)
            condition = std::make_unique<RVK_NsaConditionOnTimeEveryDayBetween2HoursRepeatedly>();
        else
            condition = std::make_unique<RVK_NsaConditionOnTimeEveryDayAtSpecificHour>();
        break;
    default:
        // A date kind without a matching class gives null, which the caller passes over without a
        // warning.
        return nullptr;
    }
    // Repetition is looked at first: it needs a start, an end and an interval, while the other
    // time kinds set a single trigger hour.
    if (repeated) {
        condition->setStartingHour(clockOf(trigger.time1Value()));
        condition->setEndingHour(clockOf(trigger.time2Value()));
        condition->setRepeatHour(clockOf(trigger.intervalValue()));
    } else if (trigger.timeKind() == CTimeTrigger::TimeSun) {
        // Minutes from noon; the trigger's sun flag 1 is sunrise.
        RVK_SaHour hour;
        // The stored time counts from midnight, so noon is taken off to get a signed offset: 690
        // gives -30, 750 gives 30.
        const int offset = int(trigger.time1Value()) - kMinutesAtNoon;
        if (trigger.sun() == 1)
            hour.setOffsetSunrise(offset);
        else
            hour.setOffsetSunset(offset);
        condition->setTriggerHour(hour);
    } else {
        condition->setTriggerHour(clockOf(trigger.time1Value()));
    }
    return condition;
}

} // namespace

QString QtVexStandAloneShowWriter::timeTriggerWarning()
{
    return tr("Time trigger") + QStringLiteral(": ") + tr("Not available on this device") + QLatin1Char('.');
}

// Collects the scene's triggers in a fixed order: port inputs, then the time trigger, then the
// jump at its end. The caller receives raw pointers and has to take charge of them. Only a time
// condition the device lacks adds a warning; an unsupported port condition is left out silently.
QList<RVK_NsaTriggerConditionAction *> QtVexStandAloneShowWriter::compileTriggers(
    const RVK_NsaCapabilities *capabilities, RVK_NsaShow *show, CSceneLive *scene, RVK_NsaScene *standAloneScene,
    const ScenePairs &pairs, QStringList &warnings)
{
    QList<RVK_NsaTriggerConditionAction *> triggers;
    if (!capabilities || !show || !scene || !standAloneScene)
        return triggers;
    const std::vector<int> conditions = capabilities->conditionKinds();
    const std::vector<int> actions = capabilities->actionKinds();

    // Without a manager only the port triggers are missed; the time trigger and the jump are still
    // compiled.
    if (QtVexMappingManager *manager = QtVexMappingManager::instance()) {
        for (const CTriggerMapping *mapping : manager->mappingsOfKind(TriggerEventPort)) {
            const CTriggerAction *action = mapping->getAction();
            const auto *event = dynamic_cast<const CTriggerEventPort *>(mapping->getEvent());
            // Keeps only mappings that play this very scene from a port event. Port 0 is passed
            // over, as it would give a mask with no bit set.
            if (!action || !event || action->getType() != TriggerCode::ScenePlay
                || action->getTarget().getSceneLive() != scene || event->key().port == 0)
                continue;
            if (!listsKind(conditions, RVK_NsaCondition::PortChangeToValue))
                continue;
            auto *condition = new RVK_NsaConditionOnPortChangeToValue;
            const quint16 port = quint16(event->key().port);
            // The same number serves as port value and as mask: 5 sets both to 5, that is bits 0
            // and 2.
            condition->setPort(port);
            condition->setMask(port);
            auto *trigger = new RVK_NsaTriggerConditionAction(show);
            trigger->addTrigger(condition);
            trigger->addAction(startOf(standAloneScene));
            triggers.append(trigger);
        }
    }

    if (const CTimeTrigger *time = scene->standAloneTimeTrigger()) {
        if (std::unique_ptr<RVK_NsaTimeCondition> condition = timeCondition(*time)) {
            // The condition is built before the check because it reports its own kind. If the
            // device lacks that kind, the unique_ptr frees it.
            if (!listsKind(conditions, condition->kind())) {
                warnings.append(timeTriggerWarning());
            } else {
                auto *trigger = new RVK_NsaTriggerConditionAction(show);
                trigger->addTrigger(condition.release());
                trigger->addAction(startOf(standAloneScene));
                triggers.append(trigger);
            }
        }
    }

    const SceneReleaseSettings &release = scene->releaseSettings();
    const int jump = release.jumpMode;
    // A jump needs a scene that ends by itself: released at its end and played a set number of
    // times. It also needs somewhere to go, either listed targets or a previous or next mode.
    if (release.autoReleaseAtEnd && scene->liveSettings().loopMode() == CLiveSettings::PlayNTimes
        && (!release.jumpTargets.isEmpty() || jump == SceneReleaseSettings::JumpPrevious
            || jump == SceneReleaseSettings::JumpNext)) {
        // Held by a unique_ptr because the branches below may add no action, and the trigger is
        // then dropped.
        auto trigger = std::make_unique<RVK_NsaTriggerConditionAction>(show);
        auto *end = new RVK_NsaConditionOnNsaStateSceneEnd;
        end->setScene(standAloneScene);
        trigger->addTrigger(end);
        int position = 0;
        // Finds the scene's place in pairs, which the index fallbacks below count from. If it is
        // not listed, position ends equal to count.
        while (position < pairs.size() && pairs.at(position).second != standAloneScene)
            ++position;
        const int count = pairs.size();
        if (jump == SceneReleaseSettings::JumpNext) {
            if (listsKind(actions, RVK_NsaAction::NextScene)) {
                auto *next = new RVK_NsaActionNextScene;
                next->setZone(standAloneScene->getAffectedZone());
                trigger->addAction(next);
            } else {
                auto *start = new RVK_NsaActionStartScene;
                // Without a next-scene action the index is fixed now, wrapping at the end: with
                // four scenes, position 3 goes to 0 and position 1 to 2.
                start->setSceneIndex(RVK_NsaVariable(position >= count - 1 ? 0 : position + 1));
                trigger->addAction(start);
            }
        } else if (jump == SceneReleaseSettings::JumpPrevious) {
            if (listsKind(actions, RVK_NsaAction::PreviousScene)) {
                auto *previous = new RVK_NsaActionPreviousScene;
                previous->setZone(standAloneScene->getAffectedZone());
                trigger->addAction(previous);
            } else {
                auto *start = new RVK_NsaActionStartScene;
                // The same wrap backwards: with four scenes, position 0 goes to 3.
                start->setSceneIndex(RVK_NsaVariable(position == 0 ? count - 1 : position - 1));
                trigger->addAction(start);
            }
        } else if (jump == SceneReleaseSettings::JumpTargets && !release.jumpTargets.isEmpty()) {
            // Only the first target is used, even if several are listed. It is matched by uuid,
            // and a target that is not in pairs adds no action.
            const QString target = release.jumpTargets.first();
            for (const auto &pair : pairs) {
                if (pair.first && pair.first->uuid() == target) {
                    trigger->addAction(startOf(pair.second));
                    break;
                }
            }
        }
        // A trigger without an action would do nothing, so it is freed here instead of being
        // returned. This happens when the target was not found, or when targets are listed but the
        // mode is none of the three.
        if (trigger->getActionsCount() > 0)
            triggers.append(trigger.release());
    }
    return triggers;
}

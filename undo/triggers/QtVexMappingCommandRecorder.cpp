#include "QtVexMappingCommandRecorder.h"

#include "CMidiMessage.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "QOscMessage.h"
#include "QVexUndoCommand.h"
#include "TriggerCommands.h"

#include <memory>

namespace {

// The recorded input as the event a mapping would store for it.
CTriggerEvent *eventOf(const QString &key)
{
    return new CTriggerEventKeyboard(key, QPointF(), CTriggerEventKeyboard::KeyPress);
}

CTriggerEvent *eventOf(const CMidiMessage &message)
{
    return new CTriggerEventMidi(message);
}

CTriggerEvent *eventOf(CTriggerTouchControl *control)
{
    return new CTriggerEventTouch(control, 0.0);
}

CTriggerEvent *eventOf(const QOscMessage &message)
{
    return new CTriggerEventOSC(message);
}

CTriggerEvent *eventOf(const CDmxTriggerKey &key)
{
    return new CTriggerEventDMX(key);
}

CTriggerEvent *eventOf(const CPortTriggerKey &key)
{
    return new CTriggerEventPort(key);
}

// What one record target asks for.
enum class Step { Skip, Add, Modify, AlreadyMapped, Refused };

struct Plan
{
    Step step = Step::Skip;
    CTriggerMappingControl *control = nullptr;
    CTriggerMapping *mapping = nullptr;
};

Plan planFor(QtVexMappingManager *manager, const QPoint &target, int kind, const CTriggerEvent &recorded)
{
    Plan plan;
    const QList<CTriggerMappingControl *> &controls = manager->mappableControls();
    // Indexes shift when controls go away; one past the end names none, not
    // the first control.
    if (target.x() < 0 || target.x() >= controls.size())
        return plan;
    plan.control = controls.at(target.x());
    if (!plan.control->acceptsEventKind(kind)) {
        plan.step = Step::Refused;
        return plan;
    }
    if (!plan.control->isTouchable())
        return plan;
    // A control whose code and target make no action would get a mapping
    // that does nothing.
    const std::unique_ptr<CTriggerAction> action(
        manager->makeAction(plan.control->actionType(), plan.control->actionTarget()));
    if (!action)
        return plan;
    const QList<CTriggerMapping *> mappings = manager->mappingsForTarget(plan.control, kind);
    if (mappings.isEmpty()) {
        plan.step = Step::Add;
        return plan;
    }
    const int j = target.y();
    plan.mapping = mappings.size() >= 2 && j >= 0 && j < mappings.size() ? mappings.at(j) : mappings.first();
    const CTriggerEvent *present = plan.mapping->getEvent();
    plan.step = present && present->matches(&recorded) ? Step::AlreadyMapped : Step::Modify;
    return plan;
}

// One undo step for one input over every record target. A keyboard
// recording is all or nothing: a target that refuses keys or already has the
// key lets the key go on to its window, and nothing is made for the others.
template<typename Input>
bool record(int kind, const char *text, const Input &input, bool allOrNothing)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager || manager->recordKind() != kind || manager->recordTargets().isEmpty())
        return false;

    const std::unique_ptr<CTriggerEvent> recorded(eventOf(input));
    // The add commands pool their actions as they are made; deciding first
    // keeps a refused keyboard recording from leaving actions behind.
    QList<Plan> plans;
    const QList<QPoint> targets = manager->recordTargets();
    for (const QPoint &target : targets) {
        const Plan plan = planFor(manager, target, kind, *recorded);
        if (allOrNothing && (plan.step == Step::Refused || plan.step == Step::AlreadyMapped))
            return false;
        plans.append(plan);
    }

    auto *macro = new QVexGroupUndoCommand(manager);
    macro->setText(QtVexMappingManager::tr(text));
    for (const Plan &plan : qAsConst(plans)) {
        if (plan.step == Step::Add)
            new AddTriggerCommand(plan.control, input, manager, macro);
        else if (plan.step == Step::Modify)
            new ModifyTriggerCommand(plan.mapping, input, plan.mapping->getSettings(), manager, macro);
    }
    if (macro->childCount() == 0) {
        delete macro;
        return true;
    }
    pushUndoCommand(macro);
    // The next recording is its own step, whatever it records.
    if (QVexUndoCommand *last = lastUndoCommand())
        last->setId(-1);
    return true;
}

} // namespace

bool QtVexMappingCommandRecorder::recordKeyboardEvent(const QString &key)
{
    return record(TriggerEventKeyboard, QT_TR_NOOP("Record Keyboard Event"), key, true);
}

bool QtVexMappingCommandRecorder::recordMidiEvent(const CMidiMessage &message)
{
    return record(TriggerEventMidi, QT_TR_NOOP("Record MIDI Event"), message, false);
}

bool QtVexMappingCommandRecorder::recordTouchEvent(CTriggerTouchControl *control)
{
    if (!control)
        return false;
    return record(TriggerEventTouch, QT_TR_NOOP("Record Touch Event"), control, false);
}

bool QtVexMappingCommandRecorder::recordOscEvent(const QOscMessage &message)
{
    return record(TriggerEventOsc, QT_TR_NOOP("Record OSC Event"), message, false);
}

bool QtVexMappingCommandRecorder::recordDmxEvent(const CDmxTriggerKey &key)
{
    return record(TriggerEventDmx, QT_TR_NOOP("Record DMX Event"), key, false);
}

bool QtVexMappingCommandRecorder::recordPortEvent(const CPortTriggerKey &key)
{
    return record(TriggerEventPort, QT_TR_NOOP("Record Port Event"), key, false);
}

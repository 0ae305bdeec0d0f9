/*
 * Turns keyboard, MIDI, touch, OSC, DMX and port inputs into trigger actions, and sends the new
 * state back to the MIDI, touch and OSC mappings that share a target. An input is dropped while
 * inputs are held; otherwise it goes either to the recorder or to dispatch, which runs the active
 * mappings of its kind. Lookups compare an action's code and stored target with those of a control
 * or another action. Touch and OSC feedback belongs to the manager's own thread, so other threads
 * leave it in pending lists, guarded by one mutex, for a queued drain. addMapping and
 * removeMapping change the active lists under the engine lock.
 */
#include "QtVexMappingManager.h"

#include "CFixture.h"
#include "CMidiManager.h"
#include "CMidiMessage.h"
#include "CTriggerAction.h"
#include "CTriggerActionBank.h"
#include "CTriggerActionFeature.h"
#include "CTriggerActionGlobal.h"
#include "CTriggerActionGroup.h"
#include "CTriggerActionScene.h"
#include "CTriggerActionSelection.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "CTriggerSettings.h"
#include "CTriggerTarget.h"
#include "HardwareOutputManager.h"
#include "MappingFamilies.h"
#include "QOscInterface.h"
#include "QtVexMappingManagerLock.h"
#include "TriggerActionCode.h"
#include "CrashThreadStack.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>
#include <QVector>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

QtVexMappingManager *QtVexMappingManager::s_instance = nullptr;

namespace {

// The kinds whose mappings send feedback, in the order feedback walks them.
constexpr int feedbackKinds[] = {TriggerEventMidi, TriggerEventTouch, TriggerEventOsc};

// Gives -1 for a null mapping or one without an action, so callers can compare codes without a
// check of their own.
int codeOf(const CTriggerMapping *mapping)
{
    const CTriggerAction *action = mapping ? mapping->getAction() : nullptr;
    return action ? action->getType() : -1;
}

// Gives -1 for a null mapping or one without an event. sendsOnGuiThread is false for -1, so
// refreshRouted refreshes a mapping without an event at once.
int kindOf(const CTriggerMapping *mapping)
{
    const CTriggerEvent *event = mapping ? mapping->getEvent() : nullptr;
    return event ? event->kind() : -1;
}

bool sendsOnGuiThread(int kind)
{
    return kind == TriggerEventTouch || kind == TriggerEventOsc;
}

} // namespace

// ---------------------------------------------------------------- life

QtVexMappingManager::QtVexMappingManager()
{
    // Qt's default connection type is used here: a message emitted on another thread is queued to
    // the manager's thread, one emitted on that thread is handled at once.
    connect(CMidiManager::instance(), &CMidiManager::midiInReceived, this, &QtVexMappingManager::onMidiInMessage);
    HardwareOutputManager *hardware = HardwareOutputManager::instance();
    connect(hardware, &CPortManager::portValueChanged, this, &QtVexMappingManager::onPortMessage);
    // Changed input channels come from the library's threads in bursts; each
    // notification is handled on its own, in arrival order.
    connect(hardware, &HardwareOutputManager::dmxInChanged, this, &QtVexMappingManager::onDmxInMessage,
            Qt::QueuedConnection);

    // Created without a parent, so the destructor has to delete it. The ports are a pair, 7000 for
    // receiving and 7001 for sending, to a peer on the same machine.
    m_osc = new QOscInterface;
    m_osc->setRemoteAddr(QStringLiteral("127.0.0.1"));
    m_osc->setRemotePort(7001);
    m_osc->setLocalPort(7000);
    connect(m_osc, &QOscInterface::messageReceived, this, &QtVexMappingManager::onOSCMessage);
}

QtVexMappingManager::~QtVexMappingManager()
{
    // Mappings point to their actions, so they go first. The parked ones below follow the same
    // order.
    deleteAllMappings();
    clearActions();
    {
        QtVexMappingEngineLock engine("QtVexMappingManager::~QtVexMappingManager ");
        // No active mapping is left to use them.
        qDeleteAll(m_globalActions);
        m_globalActions.clear();
        // What was parked goes with the manager: the history that could have
        // brought it back ends before it.
        for (KindLists &lists : m_lists) {
            qDeleteAll(lists.parkedMappings);
            lists.parkedMappings.clear();
        }
        qDeleteAll(m_parkedActions);
        m_parkedActions.clear();
    }
    // Cleared before the OSC interface is deleted, so code that asks for the instance from here on
    // finds none.
    if (s_instance == this)
        s_instance = nullptr;
    delete m_osc;
    m_osc = nullptr;
}

// The pointer is assigned after the constructor returns, so instance() still gives null to code
// that runs during construction. Later calls return the existing manager.
QtVexMappingManager *QtVexMappingManager::createInstance()
{
    if (!s_instance)
        s_instance = new QtVexMappingManager;
    return s_instance;
}

QtVexMappingManager *QtVexMappingManager::instance()
{
    return s_instance;
}

// May be called without an instance, since deleting null does nothing. While the destructor
// deletes the active mappings, instance() still returns the manager.
void QtVexMappingManager::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

// An invalid kind falls back to the keyboard lists, so the reference can be used in any case. A
// caller that has to refuse a bad kind must test validKind itself.
QtVexMappingManager::KindLists &QtVexMappingManager::listsOf(int kind)
{
    return m_lists[validKind(kind) ? kind : TriggerEventKeyboard];
}

const QtVexMappingManager::KindLists &QtVexMappingManager::listsOf(int kind) const
{
    return m_lists[validKind(kind) ? kind : TriggerEventKeyboard];
}

// ---------------------------------------------------------------- GUI hand-off

void QtVexMappingManager::sendOsc(const QOscMessage &message)
{
    // On the manager's own thread the message goes out at once. Any other thread only queues it,
    // because m_osc is used from the manager's thread alone.
    if (QThread::currentThread() == thread()) {
        if (m_osc)
            m_osc->send(message);
        return;
    }
    std::lock_guard<std::mutex> lock(m_handoffMutex);
    m_pendingOsc.append(message);
    // One posted drain serves everything queued before it runs. If three messages arrive first,
    // the first one posts the drain and the other two only join the list. The flag is shared with
    // refreshLater, so a refresh does not post a second drain either.
    if (!m_drainPosted) {
        m_drainPosted = true;
        postDrain();
    }
}

// Queues the mappings whatever the calling thread; the choice between now and later is made in
// refreshRouted.
void QtVexMappingManager::refreshLater(const QVector<CTriggerMapping *> &mappings)
{
    std::lock_guard<std::mutex> lock(m_handoffMutex);
    // Element by element: appending the vector itself to an empty one would
    // share the caller's buffer across threads through the reference count
    // alone, outside the hand-off lock.
    m_pendingRefresh.reserve(m_pendingRefresh.size() + mappings.size());
    for (CTriggerMapping *mapping : mappings)
        m_pendingRefresh.append(mapping);
    if (!m_drainPosted) {
        m_drainPosted = true;
        postDrain();
    }
}

// Called with the hand-off mutex held. The queued connection matters even on the manager's own
// thread: a direct call would enter drainHandoffs at once and block on the same mutex. The slot is
// looked up by name, so renaming it means changing this string too.
void QtVexMappingManager::postDrain()
{
    QtVexMappingQueuedPost post;
    QMetaObject::invokeMethod(this, "drainHandoffs", Qt::QueuedConnection);
}

void QtVexMappingManager::drainHandoffs()
{
    QVector<CTriggerMapping *> refresh;
    QVector<QOscMessage> messages;
    {
        // The lists are taken and the flag is cleared under one lock. Whatever is added afterwards
        // finds the flag down and posts a new drain, so nothing is left waiting. Refreshing and
        // sending happen after the lock is released, so other threads can go on queueing
        // meanwhile.
        std::lock_guard<std::mutex> lock(m_handoffMutex);
        refresh.swap(m_pendingRefresh);
        messages.swap(m_pendingOsc);
        m_drainPosted = false;
    }
    // A mapping may have been deleted or parked since it was handed over;
    // only those still listed are touched.
    for (CTriggerMapping *mapping : qAsConst(refresh)) {
        if (isListed(mapping))
            mapping->refreshFeedback();
    }
    if (m_osc) {
        for (const QOscMessage &message : qAsConst(messages))
            m_osc->send(message);
    }
}

// Compares addresses and never reads the mapping, so it can be asked about a pointer whose mapping
// is already deleted. The cast is there only because the list's contains takes a non-const
// pointer.
bool QtVexMappingManager::isListed(const CTriggerMapping *mapping) const
{
    for (const KindLists &lists : m_lists) {
        if (lists.activeMappings.contains(const_cast<CTriggerMapping *>(mapping)))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- mappings and actions

void QtVexMappingManager::addMapping(int kind, CTriggerMapping *mapping)
{
    if (!validKind(kind) || !mapping)
        return;
    QtVexMappingEngineLock engine("QtVexMappingManager::addMapping ");
    m_lists[kind].activeMappings.append(mapping);
}

void QtVexMappingManager::addMapping(CTriggerMapping *mapping)
{
    addMapping(kindOf(mapping), mapping);
}

void QtVexMappingManager::removeMapping(int kind, CTriggerMapping *mapping)
{
    if (!validKind(kind))
        return;
    QtVexMappingEngineLock engine("QtVexMappingManager::removeMapping ");
    // Takes the mapping out of the active list without deleting it; its owner still has to keep or
    // free it.
    m_lists[kind].activeMappings.removeAll(mapping);
}

void QtVexMappingManager::registerAction(CTriggerAction *action)
{
    // An action stays in one pool only. Registering it twice would have it deleted twice, and one
    // that is parked stays parked.
    if (!action || m_globalActions.contains(action) || m_targetActions.contains(action)
        || m_parkedActions.contains(action))
        return;
    // Code 36 goes to the global pool, code 37 to the target pool.
    if (action->getType() < kFirstTargetCode)
        m_globalActions.append(action);
    else
        m_targetActions.append(action);
}

// Returns null when makeAction refuses the control's target; registerAction ignores that null. On
// success the new action is already in its pool.
CTriggerAction *QtVexMappingManager::createAction(const CTriggerMappingControl *control)
{
    if (!control)
        return nullptr;
    CTriggerAction *action = makeAction(control->actionType(), control->actionTarget());
    registerAction(action);
    return action;
}

// The code alone decides which class is built; the kind stored in the target is not consulted.
// Null means that the target lacks what the code needs. The result is in no pool yet, so the
// caller has to register or delete it.
CTriggerAction *QtVexMappingManager::makeAction(int code, const CTriggerTarget &target) const
{
    CTriggerAction *action = nullptr;
    switch (actionTypeCategory(code)) {
    case CTriggerTarget::Global:
        action = new CTriggerActionGlobal(code);
        // Only this global code needs an argument, and it is carried in the index. The others keep
        // the action's default target.
        if (code == TriggerCode::FeatureGroupSelect)
            action->setTarget(CTriggerTarget::fromIndex(target.index, CTriggerTarget::Global));
        return action;
    case CTriggerTarget::Bank: {
        // The target stores a UUID, so the bank is resolved now. A bank that is gone yields no
        // action, and the new target is built from the bank that was found.
        CSceneBank *bank = target.bank();
        if (!bank)
            return nullptr;
        action = new CTriggerActionBank(code);
        action->setTarget(CTriggerTarget::fromBank(bank));
        return action;
    }
    case CTriggerTarget::Scene:
        if (!target.getSceneLive())
            return nullptr;
        action = new CTriggerActionScene(code);
        // The target is passed on whole, because a scene parameter also needs its index2, which a
        // target rebuilt from the scene alone would not have.
        action->setTarget(target);
        return action;
    case CTriggerTarget::Feature:
        // Fader needs a channel and FeaturePreset a preset. The other listed codes are accepted
        // with whatever the target holds, and a feature code missing from this list gets no
        // action, so a new one has to be added here.
        switch (code) {
        case TriggerCode::Fader:
            if (!target.channel)
                return nullptr;
            break;
        case TriggerCode::FeaturePreset:
            if (!target.preset)
                return nullptr;
            break;
        case TriggerCode::FaderSwitch:
        case TriggerCode::FeatureFan:
        case TriggerCode::FeatureColor:
        case TriggerCode::FeaturePanTilt:
        case TriggerCode::FeaturePresetSwitch:
        case TriggerCode::FeatureColorSwitch:
        case TriggerCode::FeaturePanTiltSwitch:
        case TriggerCode::PreviousPreset:
        case TriggerCode::NextPreset:
        case TriggerCode::FeatureValue:
        case TriggerCode::FavoriteColor:
            break;
        default:
            return nullptr;
        }
        action = new CTriggerActionFeature(code);
        action->setTarget(target);
        return action;
    case CTriggerTarget::Group: {
        action = new CTriggerActionGroup(code);
        CFixtureGroup *group = target.group();
        if (group) {
            action->setTarget(CTriggerTarget::fromGroup(group));
        } else {
            // Without its group the action keeps what the target says of it,
            // so that a mapping by index still finds its control.
            CTriggerTarget kept = target;
            // The rest of the copy is left as it came, but the kind is forced, so that
            // mappingsForTargets files the action with the groups whatever kind the caller had
            // set.
            kept.kind = CTriggerTarget::Group;
            action->setTarget(kept);
        }
        return action;
    }
    case CTriggerTarget::Selection:
        if (code == TriggerCode::BeamSelection || code == TriggerCode::BeamSelectOne) {
            if (!target.valid)
                return nullptr;
            auto *selection = new CTriggerActionSelection(code);
            CTriggerTarget kept = CTriggerTarget::fromIndex(target.index, CTriggerTarget::Selection);
            // Only BeamSelection carries the object along. BeamSelectOne is known by its index
            // alone, and mappingsForTargets relies on this difference to choose its lookup table.
            if (code == TriggerCode::BeamSelection)
                kept.object = target.object;
            selection->setTarget(kept);
            selection->namedSelection();
            return selection;
        }
        // Relies on the plan codes being numbered without gaps between these two, both ends
        // included.
        if (code >= TriggerCode::PlanSelectAll && code <= TriggerCode::PlanShiftUpSelection)
            return new CTriggerActionSelection(code);
        return nullptr;
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------- controls

void QtVexMappingManager::registerControl(CTriggerMappingControl *control)
{
    if (!control)
        return;
    // The same control may be registered more than once. Each call adds an entry, and the count
    // tells unregisterControl how many there are to remove.
    m_controls.append(control);
    ++m_controlCounts[control];
}

void QtVexMappingManager::unregisterControl(CTriggerMappingControl *control)
{
    // The count is looked up before the list is searched, so an unknown control costs one hash
    // lookup. All entries of the control go in this one call, however often it was registered.
    const auto counted = m_controlCounts.find(control);
    if (counted == m_controlCounts.end())
        return;
    int left = counted.value();
    m_controlCounts.erase(counted);

    // Record targets name controls by their place in the list: the targets
    // of a control that goes away go with it, and those after it move down,
    // so an input still lands in the control that was selected.
    const auto removeAt = [this](int i) {
        m_controls.removeAt(i);
        // Walked from the end, so removing a target does not shift those still to be checked. With
        // targets at 2, 5 and 7 and control 5 removed, 2 stays, 5 is dropped and 7 becomes 6.
        for (int t = m_recordTargets.size() - 1; t >= 0; --t) {
            QPoint &target = m_recordTargets[t];
            if (target.x() == i)
                m_recordTargets.removeAt(t);
            else if (target.x() > i)
                target.rx() -= 1;
        }
    };
    if (left == 1) {
        // A screen of thousands of controls (the plan's beams) goes away
        // oldest or newest first: looked for from both ends, each is found
        // at once instead of after a walk through all the others.
        for (int front = 0, back = m_controls.size() - 1; front <= back; ++front, --back) {
            if (m_controls.at(back) == control) {
                removeAt(back);
                return;
            }
            if (m_controls.at(front) == control) {
                removeAt(front);
                return;
            }
        }
        return;
    }
    // Going backwards keeps the lower positions valid after each removal, and the walk ends as
    // soon as the counted entries are found.
    for (int i = m_controls.size() - 1; i >= 0 && left > 0; --i) {
        if (m_controls.at(i) != control)
            continue;
        --left;
        removeAt(i);
    }
}

CTriggerMappingControl *QtVexMappingManager::controlAt(int index) const
{
    if (m_controls.isEmpty())
        return nullptr;
    // An index out of range gives the first control instead of null, so null means only that no
    // control is registered.
    return index >= 0 && index < m_controls.size() ? m_controls.at(index) : m_controls.first();
}

// Gives the first control, in order of registration, whose code and target fit the mapping. Only
// active mappings can be found. Each control costs a pass over the mappings of that kind, so avoid
// calling this in a loop.
CTriggerMappingControl *QtVexMappingManager::controlForMapping(CTriggerMapping *mapping) const
{
    if (!mapping)
        return nullptr;
    const int kind = kindOf(mapping);
    for (CTriggerMappingControl *control : m_controls) {
        if (mappingsForTarget(control, kind).contains(mapping))
            return control;
    }
    return nullptr;
}

// ---------------------------------------------------------------- lookups

QList<CTriggerMapping *> QtVexMappingManager::mappingsOfKind(int kind) const
{
    // Kinds outside 1 to 5 give the keyboard list. The result is a copy, so it stays unchanged
    // when mappings are added or removed later.
    return listsOf(kind >= 1 && kind <= 5 ? kind : TriggerEventKeyboard).activeMappings;
}

QList<CTriggerMapping *> QtVexMappingManager::parkedMappingsOfKind(int kind) const
{
    return listsOf(kind >= 1 && kind <= 5 ? kind : TriggerEventKeyboard).parkedMappings;
}

QList<CTriggerMapping *> QtVexMappingManager::mappingsForTarget(const CTriggerMappingControl *control, int kind) const
{
    QList<CTriggerMapping *> found;
    if (!control || !validKind(kind))
        return found;
    const int code = control->actionType();
    const CTriggerTarget &target = control->actionTarget();
    for (CTriggerMapping *mapping : m_lists[kind].activeMappings) {
        const CTriggerAction *action = mapping->getAction();
        // The stored target has to be the receiver of matches, with the control's target as the
        // argument; the two sides are not interchangeable. The settings come from the mapping, so
        // two mappings of the same action can answer differently.
        if (action && action->getType() == code && action->getTarget().matches(target, mapping->getSettings()))
            found.append(mapping);
    }
    return found;
}

// Finds for many controls what mappingsForTarget finds for one, without comparing each control
// with each mapping. Controls with no mapping have no entry in the result. The rules for choosing
// a table have to stay in line with CTriggerTarget::matches, or the two lookups will disagree.
QHash<const CTriggerMappingControl *, QList<CTriggerMapping *>>
QtVexMappingManager::mappingsForTargets(const QList<CTriggerMappingControl *> &controls, int kind) const
{
    QHash<const CTriggerMappingControl *, QList<CTriggerMapping *>> found;
    if (!validKind(kind))
        return found;
    const QList<CTriggerMapping *> &mappings = m_lists[kind].activeMappings;
    // Most targets match on their index alone, and a selection naming its
    // object on that object when the control names one too: those are
    // found by key. Banks, scenes, features and groups depend on settings
    // and on the show, and are matched one by one.
    using Key = QPair<int, qintptr>;
    QHash<Key, QVector<int>> byIndex;
    QHash<Key, QVector<int>> withObjectByIndex;
    QHash<Key, QVector<int>> withObjectByObject;
    QVector<int> oneByOne;
    for (int i = 0; i < mappings.size(); ++i) {
        const CTriggerAction *action = mappings.at(i)->getAction();
        if (!action)
            continue;
        const CTriggerTarget &target = action->getTarget();
        const int code = action->getType();
        switch (target.kind) {
        case CTriggerTarget::Bank:
        case CTriggerTarget::Scene:
        case CTriggerTarget::Feature:
        case CTriggerTarget::Group:
            oneByOne.append(i);
            break;
        case CTriggerTarget::Selection:
            if (target.object) {
                // Filed under both keys, because the control decides which one counts. A mapping
                // with index 3 and object X is found by a control naming X, or by one with index 3
                // and no object, but not by one with index 3 and object Y.
                withObjectByIndex[Key(code, target.index)].append(i);
                withObjectByObject[Key(code, qintptr(target.object))].append(i);
                break;
            }
            Q_FALLTHROUGH();
        default:
            byIndex[Key(code, target.index)].append(i);
            break;
        }
    }
    for (const CTriggerMappingControl *control : controls) {
        if (!control)
            continue;
        const int code = control->actionType();
        const CTriggerTarget &target = control->actionTarget();
        // Mappings filed by index alone fit whether or not the control names an object. Only one
        // of the two object tables is asked, so no position comes up twice.
        QVector<int> positions = byIndex.value(Key(code, target.index));
        positions += target.object ? withObjectByObject.value(Key(code, qintptr(target.object)))
                                   : withObjectByIndex.value(Key(code, target.index));
        for (int i : qAsConst(oneByOne)) {
            const CTriggerMapping *mapping = mappings.at(i);
            const CTriggerAction *action = mapping->getAction();
            if (action->getType() == code && action->getTarget().matches(target, mapping->getSettings()))
                positions.append(i);
        }
        if (positions.isEmpty())
            continue;
        // Positions were collected table by table. Sorting them restores the order of the active
        // list, which is also the order mappingsForTarget returns.
        std::sort(positions.begin(), positions.end());
        QList<CTriggerMapping *> &list = found[control];
        list.reserve(positions.size());
        for (int i : qAsConst(positions))
            list.append(mappings.at(i));
    }
    return found;
}

// Covers MIDI, touch and OSC only; keyboard, DMX and port mappings of the control are not in the
// result.
QList<CTriggerMapping *> QtVexMappingManager::mappingsForControl(const CTriggerMappingControl *control) const
{
    QList<CTriggerMapping *> found;
    for (int kind : feedbackKinds)
        found += mappingsForTarget(control, kind);
    return found;
}

// The action's own mapping is normally among the results, since its target is compared with
// itself. dispatch counts on this to send a value back to the controller that moved it.
QList<CTriggerMapping *> QtVexMappingManager::mappingsSharingTarget(const CTriggerAction *action, int kind) const
{
    QList<CTriggerMapping *> found;
    if (!action || !validKind(kind))
        return found;
    const CTriggerTarget target = action->getTarget();
    for (CTriggerMapping *mapping : m_lists[kind].activeMappings) {
        const CTriggerAction *other = mapping->getAction();
        if (other && other->kind() == action->kind() && other->getType() == action->getType()
            && other->getTarget().matches(target, mapping->getSettings()))
            found.append(mapping);
    }
    return found;
}

QList<CTriggerMapping *> QtVexMappingManager::mappingsSharingTarget(const CTriggerAction *action) const
{
    QList<CTriggerMapping *> found;
    for (int kind : feedbackKinds)
        found += mappingsSharingTarget(action, kind);
    return found;
}

// Covers all six event kinds, unlike refreshFeedback, which picks by category too but only among
// the kinds that send feedback.
QList<CTriggerMapping *> QtVexMappingManager::mappingsOfCategory(int category) const
{
    QList<CTriggerMapping *> found;
    for (int kind : familyKinds) {
        for (CTriggerMapping *mapping : m_lists[kind].activeMappings) {
            if (mapping->getAction() && actionTypeCategory(codeOf(mapping)) == category)
                found.append(mapping);
        }
    }
    return found;
}

QList<CTriggerMapping *> QtVexMappingManager::feedbackMappingsFor(int typeCode, const CTriggerTarget &target) const
{
    QList<CTriggerMapping *> found;
    for (int kind : feedbackKinds) {
        for (CTriggerMapping *mapping : m_lists[kind].activeMappings) {
            const CTriggerAction *action = mapping->getAction();
            if (action && action->getType() == typeCode && action->getTarget().matches(target, mapping->getSettings()))
                found.append(mapping);
        }
    }
    return found;
}

// ---------------------------------------------------------------- feedback

void QtVexMappingManager::refreshRouted(const QList<CTriggerMapping *> &mappings, bool withTouchAndOsc)
{
    // Touch and OSC mappings are refreshed here only on the manager's own thread. Elsewhere they
    // are handed over with refreshLater, or left out when withTouchAndOsc is false. Mappings of
    // other kinds are refreshed at once on the calling thread.
    const bool onGuiThread = QThread::currentThread() == thread();
    QVector<CTriggerMapping *> later;
    for (CTriggerMapping *mapping : mappings) {
        if (!mapping)
            continue;
        const int kind = kindOf(mapping);
        if (!sendsOnGuiThread(kind) || onGuiThread)
            mapping->refreshFeedback();
        else if (withTouchAndOsc)
            later.append(mapping);
    }
    if (!later.isEmpty())
        refreshLater(later);
}

void QtVexMappingManager::refreshFeedbackOf(const QList<CTriggerMapping *> &mappings)
{
    refreshRouted(mappings);
}

void QtVexMappingManager::refreshFeedback(int category)
{
    QList<CTriggerMapping *> found;
    for (int kind : feedbackKinds) {
        for (CTriggerMapping *mapping : m_lists[kind].activeMappings) {
            if (mapping->getAction() && actionTypeCategory(codeOf(mapping)) == category)
                found.append(mapping);
        }
    }
    refreshRouted(found);
}

void QtVexMappingManager::refreshAllFeedback()
{
    CMidiManager *midi = CMidiManager::instance();
    // A full refresh sends more than a trimmed queue keeps.
    midi->setDropOldest(false);
    // MIDI mappings are refreshed directly on the calling thread, so their messages have been
    // issued before dropping is switched on again. Touch and OSC do not need the longer queue and
    // follow afterwards.
    refreshRouted(m_lists[TriggerEventMidi].activeMappings);
    midi->setDropOldest(true);
    refreshRouted(m_lists[TriggerEventTouch].activeMappings);
    refreshRouted(m_lists[TriggerEventOsc].activeMappings);
}

// ---------------------------------------------------------------- inputs

void QtVexMappingManager::flash(int kind) const
{
    if (m_indicator)
        m_indicator(kind);
}

// Follows the order shared by the input handlers: held inputs are refused before the indicator
// flashes, and recording is tested before an event is built, so an input being recorded never
// triggers its action.
bool QtVexMappingManager::handleKeyInput(const QString &key, int eventType, const QPointF &mouseDelta)
{
    if (inputsHeld())
        return false;
    flash(TriggerEventKeyboard);
    // Only the press records. The release of the same key returns false, as do mouse moves, and
    // neither reaches a mapping while recording is on.
    if (m_recording)
        return eventType == CTriggerEventKeyboard::KeyPress && recordKeyboardEvent(key);
    if (eventType != CTriggerEventKeyboard::KeyPress && eventType != CTriggerEventKeyboard::KeyRelease
        && eventType != CTriggerEventKeyboard::MouseMove)
        return false;
    CTriggerEventKeyboard event(key, mouseDelta, eventType);
    return dispatch(&event);
}

bool QtVexMappingManager::handleMidiInput(const CMidiMessage &message)
{
    if (inputsHeld())
        return false;
    flash(TriggerEventMidi);
    if (m_recording)
        return recordMidiEvent(message);
    CTriggerEventMidi event(message);
    return dispatch(&event);
}

bool QtVexMappingManager::processTouch(CTriggerTouchControl *control, double value)
{
    if (inputsHeld())
        return false;
    flash(TriggerEventTouch);
    if (m_recording)
        return recordTouchEvent(control);
    // Tested after the recording branch, so the recorder is also given a null control and has to
    // cope with it.
    if (!control)
        return false;
    CTriggerEventTouch event(control, value);
    return dispatch(&event);
}

bool QtVexMappingManager::handleOscInput(const QOscMessage &message)
{
    if (inputsHeld())
        return false;
    flash(TriggerEventOsc);
    if (m_recording)
        return recordOscEvent(message);
    CTriggerEventOSC event(message);
    return dispatch(&event);
}

bool QtVexMappingManager::handleDmxInput(const QList<CDmxTriggerKey> &keys)
{
    if (inputsHeld())
        return false;
    flash(TriggerEventDmx);
    if (keys.isEmpty())
        return false;
    // One notification can carry many changed channels, but only the first is recorded.
    if (m_recording)
        return recordDmxEvent(keys.first());
    // Each key is dispatched even after one has failed. With three keys of which the second has no
    // mapping, the first and third still act and the result is false.
    bool all = true;
    for (const CDmxTriggerKey &key : keys) {
        CTriggerEventDMX event(key);
        if (!dispatch(&event))
            all = false;
    }
    return all;
}

bool QtVexMappingManager::handlePortInput(const CPortTriggerKey &key)
{
    if (inputsHeld())
        return false;
    flash(TriggerEventPort);
    if (m_recording)
        return recordPortEvent(key);
    CTriggerEventPort event(key);
    return dispatch(&event);
}

// Works in two passes. The mappings first process the event one after another, in list order, and
// the feedback for those that acted follows in parallel. This way feedback shows the state after
// all actions have run. Returns true when at least one mapping acted.
bool QtVexMappingManager::dispatch(CTriggerEvent *event)
{
    if (!event || !validKind(event->kind()))
        return false;

    // A copy: an action may add mappings while the list is walked.
    const QList<CTriggerMapping *> mappings = m_lists[event->kind()].activeMappings;
    QList<CTriggerMapping *> acted;
    for (CTriggerMapping *mapping : mappings) {
        if (mapping->process(*event))
            acted.append(mapping);
    }
    if (acted.isEmpty())
        return false;

    struct FeedbackJob
    {
        CTriggerMapping *mapping;
        // Touch and OSC mappings, refreshed on this thread afterwards.
        QList<CTriggerMapping *> onGuiThread;
    };
    QVector<FeedbackJob> jobs;
    jobs.reserve(acted.size());
    for (CTriggerMapping *mapping : qAsConst(acted))
        jobs.append(FeedbackJob{mapping, {}});

    // The call returns only when all jobs are done, so they can refer to the local lists. Each job
    // appends to its own onGuiThread list and only reads acted, so the jobs need no lock between
    // them.
    QtConcurrent::blockingMap(jobs, [this, &acted](FeedbackJob &job) {
        CrashThreadStack::prepare();
        const CTriggerMapping *m = job.mapping;
        // Starting and stopping a scene refreshes its own play feedback.
        if (codeOf(m) == TriggerCode::ScenePlay)
            return;
        const int kind = kindOf(m);
        // A controller that moved the value gets it back; an OSC sender
        // would only hear its own message echoed.
        const bool echo = kind == TriggerEventMidi || kind == TriggerEventTouch;
        const QList<CTriggerMapping *> sharing = mappingsSharingTarget(m->getAction());
        for (CTriggerMapping *s : sharing) {
            const int code = codeOf(s);
            if (code == TriggerCode::ScenePlay || code == TriggerCode::FeaturePreset)
                continue;
            // Take a fader with a MIDI and an OSC mapping. Moving it by MIDI refreshes both, the
            // MIDI one included. Moving it by OSC refreshes the MIDI mapping but skips the OSC
            // one, which has acted and would only answer its sender.
            if (!echo && acted.contains(s))
                continue;
            if (sendsOnGuiThread(kindOf(s)))
                job.onGuiThread.append(s);
            else
                s->refreshFeedback();
        }
    });

    // Touch and OSC refreshes wait until the pool threads are finished and are then routed from
    // the thread that called dispatch.
    for (const FeedbackJob &job : qAsConst(jobs))
        refreshRouted(job.onGuiThread);
    return true;
}

// ---------------------------------------------------------------- record mode hand-off

void QtVexMappingManager::setRecordingState(bool recording, int kind)
{
    m_recording = recording;
    // Without recording, or with an invalid kind, the kind is NoKind. Recording with NoKind
    // matches none of the record methods, so inputs are then neither recorded nor dispatched.
    m_recordKind = recording && validKind(kind) ? kind : int(NoKind);
}

// Replaces the whole selection; null just clears it.
void QtVexMappingManager::selectMapping(CTriggerMapping *mapping)
{
    m_selectedMappings.clear();
    if (mapping)
        m_selectedMappings.append(mapping);
}

// Like its siblings below, takes an input only when its kind is the one being recorded and a
// recorder is set. While MIDI is recorded, a key press returns false here and does not trigger its
// mapping either.
bool QtVexMappingManager::recordKeyboardEvent(const QString &key)
{
    return m_recordKind == TriggerEventKeyboard && m_recorder && m_recorder->recordKeyboardEvent(key);
}

bool QtVexMappingManager::recordMidiEvent(const CMidiMessage &message)
{
    return m_recordKind == TriggerEventMidi && m_recorder && m_recorder->recordMidiEvent(message);
}

bool QtVexMappingManager::recordTouchEvent(CTriggerTouchControl *control)
{
    return m_recordKind == TriggerEventTouch && m_recorder && m_recorder->recordTouchEvent(control);
}

bool QtVexMappingManager::recordOscEvent(const QOscMessage &message)
{
    return m_recordKind == TriggerEventOsc && m_recorder && m_recorder->recordOscEvent(message);
}

bool QtVexMappingManager::recordDmxEvent(const CDmxTriggerKey &key)
{
    return m_recordKind == TriggerEventDmx && m_recorder && m_recorder->recordDmxEvent(key);
}

bool QtVexMappingManager::recordPortEvent(const CPortTriggerKey &key)
{
    return m_recordKind == TriggerEventPort && m_recorder && m_recorder->recordPortEvent(key);
}

// ---------------------------------------------------------------- slots

void QtVexMappingManager::onOSCMessage(const QOscMessage &message)
{
    // The input switch is tested only in this slot; a direct call to handleOscInput does not pass
    // through it.
    if (m_osc && m_osc->inputEnabled())
        handleOscInput(message);
}

void QtVexMappingManager::onMidiInMessage(const CMidiMessage &message)
{
    handleMidiInput(message);
}

// Repacks the port value into the key that port mappings are compared with. The label joins name
// and serial, so a device named Box with serial 12 reads as Box 12.
void QtVexMappingManager::onPortMessage(int type, CPortValue value)
{
    CPortTriggerKey key;
    key.portKind = type;
    key.deviceSerial = value.deviceSerial;
    key.port = value.port;
    key.value = value.value;
    key.deviceLabel = QStringLiteral("%1 %2").arg(value.deviceName).arg(value.deviceSerial);
    handlePortInput(key);
}

void QtVexMappingManager::onDmxInMessage(QString name, unsigned int nDeviceSerial, int iUniverseIndex,
                                         QList<QPair<int, uchar>> data)
{
    if (data.isEmpty())
        return;
    QList<CDmxTriggerKey> keys;
    keys.reserve(data.size());
    // Built once for the whole notification, since all its channels come from the same device and
    // universe. Each changed channel then becomes a key of its own, in the order received.
    const QString label = QStringLiteral("%1 %2").arg(name).arg(nDeviceSerial);
    for (const QPair<int, uchar> &pair : qAsConst(data)) {
        CDmxTriggerKey key;
        key.deviceSerial = nDeviceSerial;
        key.universe = iUniverseIndex;
        key.channel = pair.first;
        key.value = pair.second;
        key.deviceLabel = label;
        keys.append(key);
    }
    handleDmxInput(keys);
}

#include "moc_QtVexMappingManager.cpp"

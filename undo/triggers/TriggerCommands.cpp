/*
 * Builds the undo steps that add, delete, duplicate and modify trigger mappings. New mappings,
 * events and settings copies are made once, in the constructors; redo and undo then move the same
 * mapping objects in and out of the manager's lists, or swap the parts inside a mapping. A done
 * flag tells which side holds the objects at the moment, and the destructors free what is still on
 * the command's side. The list commands fetch the manager anew in each step and leave the lists
 * alone when there is none. The swap needs no manager, but takes the engine lock and counts on
 * redo and undo alternating.
 */
#include "TriggerCommands.h"

#include "CMidiMessage.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "CTriggerSettings.h"
#include "CTriggerTouchControl.h"
#include "QOscMessage.h"
#include "QtVexMappingManager.h"
#include "QtVexMappingManagerLock.h"

#include <algorithm>

namespace {

// The caller owns the new event; in this file it is passed straight on to a mapping or to
// addEntry, which take it over.
CTriggerEvent *keyEvent(const QString &key)
{
    return new CTriggerEventKeyboard(key, QPointF(), CTriggerEventKeyboard::KeyPress);
}

CTriggerEvent *touchEvent(CTriggerTouchControl *touch)
{
    return new CTriggerEventTouch(touch, 0.0);
}

// Note off is 0x80 to 0x8F and note on 0x90 to 0x9F, one value per channel, so a single range
// covers both. The -1 used below for an empty message falls outside it.
bool isNoteStatus(int status)
{
    return status >= 0x80 && status <= 0x9F;
}

// Every feedback message becomes the new input with its own value byte,
// and the modes follow a change between note and control change.
void followNewMidiInput(CTriggerSettings *settings, const CTriggerEvent *oldEvent, const CMidiMessage &input,
                        const CTriggerAction *action)
{
    // The cast gives null for null settings and for those of another kind, which have no MIDI
    // feedback to adapt.
    auto *midi = dynamic_cast<CTriggerSettingsMIDI *>(settings);
    if (!midi)
        return;
    for (CMidiMessage &feedback : midi->feedbackMessages) {
        // The value has to be read before the assignment overwrites the whole message. In hex,
        // feedback 90 3C 7F with the input B0 07 40 becomes B0 07 7F.
        const int value = feedback.data2();
        feedback = input;
        feedback.setValue(value);
    }
    const auto *oldMidi = dynamic_cast<const CTriggerEventMidi *>(oldEvent);
    // A mapping that had no MIDI event before gives no status to compare, so its feedback messages
    // are rewritten but its modes stay.
    if (!oldMidi)
        return;
    // An empty message is never asked for its status; -1 matches neither branch below, so the
    // modes stay as they are.
    const int oldStatus = oldMidi->key().bytes().isEmpty() ? -1 : oldMidi->key().status();
    const int newStatus = input.bytes().isEmpty() ? -1 : input.status();
    // Only a crossing between the two families touches the modes; note to note and control change
    // to control change enter neither branch. Towards control change the action decides, and a
    // null action counts as not analog.
    if (isNoteStatus(oldStatus) && newStatus == 0xB0) {
        const bool analog = action && action->isAnalog();
        midi->sMode = analog ? ButtonModeValue : ButtonModeToggle;
        midi->cMode = analog ? ControlModeAbsolute : ControlModeButton;
    } else if (oldStatus == 0xB0 && isNoteStatus(newStatus)) {
        // Towards a note the action is not asked: an analog one gets the toggle and button pair as
        // well.
        midi->sMode = ButtonModeToggle;
        midi->cMode = ControlModeButton;
    }
}

bool isListed(QtVexMappingManager *manager, CTriggerMapping *mapping, int kind)
{
    // Parked mappings count as listed too, since freeing one would leave a dangling pointer in the
    // parked list.
    return manager->mappingsOfKind(kind).contains(mapping) || manager->parkedMappingsOfKind(kind).contains(mapping);
}

// A mapping the command holds is freed unless a manager list holds it.
void freeHeldMapping(CTriggerMapping *mapping, int kind)
{
    if (!mapping)
        return;
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    // A kind of -1 means the mapping has no event and so no list to look in; it is then freed
    // without a check, as it is when there is no manager.
    if (manager && kind >= 0 && isListed(manager, mapping, kind))
        return;
    delete mapping;
}

int kindOf(const CTriggerMapping *mapping)
{
    // -1 stands for a null mapping or one without an event, the value freeHeldMapping tests for.
    return mapping && mapping->getEvent() ? mapping->getEvent()->kind() : -1;
}

// The redo of the commands that add one mapping: it goes into its kind's
// list and becomes the selected one. Answers whether it is in the list now.
bool insertNewMapping(QtVexMappingManager *manager, CTriggerAction *action, CTriggerMapping *mapping, int kind)
{
    // For a command built without an action this answers false, so its done flag stays false, undo
    // takes nothing out and the destructor frees the mapping.
    if (!manager || !action)
        return false;
    manager->addMapping(kind, mapping);
    manager->selectMapping(mapping);
    return true;
}

// Their undo: the mapping leaves the list again when their redo put it there.
void takeBackNewMapping(QtVexMappingManager *manager, CTriggerMapping *mapping, int kind, bool inserted)
{
    // Without the inserted test, undo would ask the manager to remove a mapping that redo had not
    // put in.
    if (manager && inserted)
        manager->removeMapping(kind, mapping);
}

} // namespace

// Finds the concrete class by trying the casts in turn and copy-constructs exactly that class; the
// caller owns the result. A new settings class needs its own branch here, because the last line
// copies just the base part and would drop its fields.
CTriggerSettings *copyTriggerSettings(const CTriggerSettings *settings)
{
    if (!settings)
        return nullptr;
    if (const auto *s = dynamic_cast<const CTriggerSettingsKeyboard *>(settings))
        return new CTriggerSettingsKeyboard(*s);
    if (const auto *s = dynamic_cast<const CTriggerSettingsMIDI *>(settings))
        return new CTriggerSettingsMIDI(*s);
    if (const auto *s = dynamic_cast<const CTriggerSettingsTouch *>(settings))
        return new CTriggerSettingsTouch(*s);
    if (const auto *s = dynamic_cast<const CTriggerSettingsOSC *>(settings))
        return new CTriggerSettingsOSC(*s);
    if (const auto *s = dynamic_cast<const CTriggerSettingsDMX *>(settings))
        return new CTriggerSettingsDMX(*s);
    if (const auto *s = dynamic_cast<const CTriggerSettingsPort *>(settings))
        return new CTriggerSettingsPort(*s);
    return new CTriggerSettings(*settings);
}

// ---------------------------------------------------------------- add

AddTriggerCommand::AddTriggerCommand(CTriggerMappingControl *control, const QString &key, IUndoCommandView *view,
                                     QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
{
    build(control, keyEvent(key));
}

AddTriggerCommand::AddTriggerCommand(CTriggerMappingControl *control, const CMidiMessage &message, IUndoCommandView *view,
                                     QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
{
    build(control, new CTriggerEventMidi(message));
}

AddTriggerCommand::AddTriggerCommand(CTriggerMappingControl *control, CTriggerTouchControl *touch, IUndoCommandView *view,
                                     QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
{
    build(control, touchEvent(touch));
    // Only a control that is not a toggle switches the touch control to flash mode; for a toggle
    // control this constructor leaves the mode alone.
    if (touch && control && !control->isToggleControl())
        touch->setFlashMode(true);
}

AddTriggerCommand::AddTriggerCommand(CTriggerMappingControl *control, const QOscMessage &message, IUndoCommandView *view,
                                     QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
{
    build(control, new CTriggerEventOSC(message));
}

AddTriggerCommand::AddTriggerCommand(CTriggerMappingControl *control, const CDmxTriggerKey &key, IUndoCommandView *view,
                                     QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
{
    build(control, new CTriggerEventDMX(key));
}

AddTriggerCommand::AddTriggerCommand(CTriggerMappingControl *control, const CPortTriggerKey &key, IUndoCommandView *view,
                                     QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
{
    build(control, new CTriggerEventPort(key));
}

void AddTriggerCommand::build(CTriggerMappingControl *control, CTriggerEvent *event)
{
    setText(tr("Add Mapping(s)"));
    // The kind is noted once here, so redo, undo and the destructor all work on the same list.
    m_kind = event->kind();
    // The action is made while the command is built, not in redo, so a caller that may still
    // refuse the input has to decide before it constructs the command. Repeated redos reuse this
    // one action.
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        m_action = manager->createAction(control);
    // Without an action there is nothing to map: the command changes no list.
    m_mapping = new CTriggerMapping(m_action, event);
}

AddTriggerCommand::~AddTriggerCommand()
{
    // A command that was never pushed, or was undone, still holds its mapping; once done, the
    // manager's list has it and it must outlive the command.
    if (!m_done)
        freeHeldMapping(m_mapping, m_kind);
}

void AddTriggerCommand::redo()
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    // The flag is set only after a real insert, so undo and the destructor can tell a finished
    // redo from one that changed nothing.
    if (insertNewMapping(manager, m_action, m_mapping, m_kind))
        m_done = true;
    // The signal follows the list change, so a view that rereads the mappings sees the new state;
    // undo keeps the same order.
    emit updateView();
    QVexUndoCommand::redo();
}

void AddTriggerCommand::undo()
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    takeBackNewMapping(manager, m_mapping, m_kind, m_done);
    // Cleared after the removal, which still needs it; from here on the destructor is the one to
    // free the mapping.
    m_done = false;
    emit updateView();
    QVexUndoCommand::undo();
}

// ---------------------------------------------------------------- delete

DeleteTriggerCommand::DeleteTriggerCommand(const QList<CTriggerMapping *> &mappings, IUndoCommandView *view,
                                           QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
{
    setText(tr("Delete Mapping(s)"));
    for (CTriggerMapping *mapping : mappings) {
        // Nulls and repeats are dropped, so {a, a, null} is kept as {a}. A repeat would make the
        // destructor free the same mapping twice.
        if (mapping && !m_mappings.contains(mapping))
            m_mappings.append(mapping);
    }
}

// Goes through the list constructor, so a null mapping gives a command with an empty list that
// removes nothing.
DeleteTriggerCommand::DeleteTriggerCommand(CTriggerMapping *mapping, IUndoCommandView *view, QUndoCommand *parent)
    : DeleteTriggerCommand(QList<CTriggerMapping *>{mapping}, view, parent)
{
}

DeleteTriggerCommand::~DeleteTriggerCommand()
{
    // Until redo has run, and again after undo, the mappings belong to the manager and must
    // survive the command.
    if (!m_done)
        return;
    for (CTriggerMapping *mapping : qAsConst(m_mappings))
        freeHeldMapping(mapping, kindOf(mapping));
}

void DeleteTriggerCommand::redo()
{
    if (QtVexMappingManager *manager = QtVexMappingManager::instance()) {
        // The kind is read from the mapping at each step instead of being stored. Later commands
        // that swapped its event are undone before this one, so undo finds the same kind that redo
        // used.
        for (CTriggerMapping *mapping : qAsConst(m_mappings))
            manager->removeMapping(kindOf(mapping), mapping);
        // Set only when a manager did the removing; otherwise the destructor would treat mappings
        // it never took out as its own.
        m_done = true;
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void DeleteTriggerCommand::undo()
{
    if (QtVexMappingManager *manager = QtVexMappingManager::instance()) {
        // Mappings that redo did not remove are not added again.
        if (m_done) {
            for (CTriggerMapping *mapping : qAsConst(m_mappings))
                manager->addMapping(kindOf(mapping), mapping);
        }
    }
    m_done = false;
    emit updateView();
    QVexUndoCommand::undo();
}

// ---------------------------------------------------------------- duplicate

DuplicateTriggerCommand::DuplicateTriggerCommand(CTriggerMappingControl *control, CTriggerTouchControl *touch,
                                                 const CTriggerMapping *source, IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
{
    setText(tr("Duplicate Mapping(s)"));
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        m_action = manager->createAction(control);
    m_mapping = new CTriggerMapping(m_action, touchEvent(touch));
    // The source's settings are assigned into the settings object the new mapping already has, so
    // the two mappings do not share one. The source is used only here and is not kept, so it may
    // go away later.
    if (source && source->getSettings() && m_mapping->getSettings())
        m_mapping->getSettings()->assign(*source->getSettings());
    if (touch && control && !control->isToggleControl())
        touch->setFlashMode(true);
}

DuplicateTriggerCommand::~DuplicateTriggerCommand()
{
    // The same ownership rule as for AddTriggerCommand: only a copy that is not in the list is the
    // command's to free.
    if (!m_done)
        freeHeldMapping(m_mapping, m_kind);
}

void DuplicateTriggerCommand::redo()
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (insertNewMapping(manager, m_action, m_mapping, m_kind))
        m_done = true;
    emit updateView();
    // Unlike the plain add, both directions also refresh the editor, after the list has changed
    // and the views were told.
    if (manager)
        manager->refreshEditor();
    QVexUndoCommand::redo();
}

void DuplicateTriggerCommand::undo()
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    takeBackNewMapping(manager, m_mapping, m_kind, m_done);
    m_done = false;
    emit updateView();
    if (manager)
        manager->refreshEditor();
    QVexUndoCommand::undo();
}

// ---------------------------------------------------------------- modify

ModifyTriggerCommand::ModifyTriggerCommand(IUndoCommandView *view, QUndoCommand *parent) : QVexUndoCommand(view, parent)
{
    setText(tr("Modify Mapping(s)"));
}

template<typename Key, typename MakeEvent>
void ModifyTriggerCommand::addEntries(const QList<CTriggerMapping *> &mappings, const QList<Key> &keys,
                                      const QList<CTriggerSettings *> &settings, MakeEvent makeEvent)
{
    // The shortest list sets the number of entries: 3 mappings, 2 keys and 3 settings give 2
    // entries, and the third mapping is left unchanged.
    const int count = std::min({mappings.size(), keys.size(), settings.size()});
    // An event is made even for a mapping that turns out unusable; addEntry then deletes it.
    for (int i = 0; i < count; ++i)
        addEntry(mappings.at(i), makeEvent(keys.at(i)), settings.at(i));
}

ModifyTriggerCommand::ModifyTriggerCommand(const QList<CTriggerMapping *> &mappings, const QStringList &keys,
                                           const QList<CTriggerSettings *> &settings, IUndoCommandView *view,
                                           QUndoCommand *parent)
    : ModifyTriggerCommand(view, parent)
{
    addEntries(mappings, keys, settings, [](const QString &key) { return keyEvent(key); });
}

ModifyTriggerCommand::ModifyTriggerCommand(const QList<CTriggerMapping *> &mappings, const QList<CMidiMessage> &keys,
                                           const QList<CTriggerSettings *> &settings, IUndoCommandView *view,
                                           QUndoCommand *parent)
    : ModifyTriggerCommand(view, parent)
{
    // The list form takes the settings as given; only the constructor for a single mapping adapts
    // feedback and modes to the new MIDI input.
    addEntries(mappings, keys, settings, [](const CMidiMessage &key) { return new CTriggerEventMidi(key); });
}

ModifyTriggerCommand::ModifyTriggerCommand(const QList<CTriggerMapping *> &mappings,
                                           const QList<CTriggerTouchControl *> &keys,
                                           const QList<CTriggerSettings *> &settings, IUndoCommandView *view,
                                           QUndoCommand *parent)
    : ModifyTriggerCommand(view, parent)
{
    addEntries(mappings, keys, settings, [](CTriggerTouchControl *key) { return touchEvent(key); });
}

ModifyTriggerCommand::ModifyTriggerCommand(const QList<CTriggerMapping *> &mappings, const QList<QOscMessage> &keys,
                                           const QList<CTriggerSettings *> &settings, IUndoCommandView *view,
                                           QUndoCommand *parent)
    : ModifyTriggerCommand(view, parent)
{
    addEntries(mappings, keys, settings, [](const QOscMessage &key) { return new CTriggerEventOSC(key); });
}

ModifyTriggerCommand::ModifyTriggerCommand(const QList<CTriggerMapping *> &mappings,
                                           const QList<CDmxTriggerKey> &keys,
                                           const QList<CTriggerSettings *> &settings, IUndoCommandView *view,
                                           QUndoCommand *parent)
    : ModifyTriggerCommand(view, parent)
{
    addEntries(mappings, keys, settings, [](const CDmxTriggerKey &key) { return new CTriggerEventDMX(key); });
}

ModifyTriggerCommand::ModifyTriggerCommand(const QList<CTriggerMapping *> &mappings,
                                           const QList<CPortTriggerKey> &keys,
                                           const QList<CTriggerSettings *> &settings, IUndoCommandView *view,
                                           QUndoCommand *parent)
    : ModifyTriggerCommand(view, parent)
{
    addEntries(mappings, keys, settings, [](const CPortTriggerKey &key) { return new CTriggerEventPort(key); });
}

ModifyTriggerCommand::ModifyTriggerCommand(CTriggerMapping *mapping, const QString &key,
                                           const CTriggerSettings *settings, IUndoCommandView *view, QUndoCommand *parent)
    : ModifyTriggerCommand(view, parent)
{
    addEntry(mapping, keyEvent(key), settings);
}

ModifyTriggerCommand::ModifyTriggerCommand(CTriggerMapping *mapping, const CMidiMessage &key,
                                           const CTriggerSettings *settings, IUndoCommandView *view, QUndoCommand *parent)
    : ModifyTriggerCommand(view, parent)
{
    addEntry(mapping, new CTriggerEventMidi(key), settings);
    // addEntry adds nothing for a null or incomplete mapping, so this test also guards the use of
    // mapping below. The change is made on the entry's own copy of the settings, and the mapping
    // still has its old event here, because nothing is swapped before redo.
    if (!m_entries.isEmpty())
        followNewMidiInput(m_entries.last().settings, mapping->getEvent(), key, mapping->getAction());
}

ModifyTriggerCommand::ModifyTriggerCommand(CTriggerMapping *mapping, CTriggerTouchControl *key,
                                           const CTriggerSettings *settings, IUndoCommandView *view, QUndoCommand *parent)
    : ModifyTriggerCommand(view, parent)
{
    addEntry(mapping, touchEvent(key), settings);
}

ModifyTriggerCommand::ModifyTriggerCommand(CTriggerMapping *mapping, const QOscMessage &key,
                                           const CTriggerSettings *settings, IUndoCommandView *view, QUndoCommand *parent)
    : ModifyTriggerCommand(view, parent)
{
    addEntry(mapping, new CTriggerEventOSC(key), settings);
}

ModifyTriggerCommand::ModifyTriggerCommand(CTriggerMapping *mapping, const CDmxTriggerKey &key,
                                           const CTriggerSettings *settings, IUndoCommandView *view, QUndoCommand *parent)
    : ModifyTriggerCommand(view, parent)
{
    addEntry(mapping, new CTriggerEventDMX(key), settings);
}

ModifyTriggerCommand::ModifyTriggerCommand(CTriggerMapping *mapping, const CPortTriggerKey &key,
                                           const CTriggerSettings *settings, IUndoCommandView *view, QUndoCommand *parent)
    : ModifyTriggerCommand(view, parent)
{
    addEntry(mapping, new CTriggerEventPort(key), settings);
}

void ModifyTriggerCommand::addEntry(CTriggerMapping *mapping, CTriggerEvent *newEvent,
                                    const CTriggerSettings *newSettings)
{
    // A mapping without both parts, or no settings to give it, cannot be
    // swapped back and forth.
    if (!mapping || !mapping->getEvent() || !mapping->getSettings() || !newSettings) {
        // The event became this method's to free or keep with the call, so a refused entry must
        // not leave it behind.
        delete newEvent;
        return;
    }
    Entry entry;
    entry.mapping = mapping;
    entry.event = newEvent;
    // The caller may pass the mapping's live settings, as the recorder does. With a copy, adapting
    // the entry does not alter the mapping before redo, and the destructor does not free an object
    // it was only lent.
    entry.settings = copyTriggerSettings(newSettings);
    m_entries.append(entry);
    // Filled in step with m_entries, so refused mappings appear in neither list.
    m_mappings.append(mapping);
}

ModifyTriggerCommand::~ModifyTriggerCommand()
{
    // Whatever the command holds now: the new parts while undone, the ones
    // the mapping had before while done. The mapping owns the other set.
    for (const Entry &entry : qAsConst(m_entries)) {
        delete entry.event;
        delete entry.settings;
    }
}

void ModifyTriggerCommand::apply(bool toNew)
{
    // The swap is its own inverse, so running it twice in the same direction would put the old
    // parts back. With mapping E1 and entry E2, redo leaves E2 in the mapping and E1 in the entry,
    // and undo reverses that.
    if (m_applied == toNew)
        return;
    m_applied = toNew;
    for (Entry &entry : m_entries) {
        // The input being left gets its off feedback first.
        entry.mapping->clearFeedback();
        {
            // The engine tick reads the mappings' parts for scene feedback.
            QtVexMappingEngineLock engine(toNew ? "ModifyTriggerCommand::redo " : "ModifyTriggerCommand::undo ");
            // Commands on one mapping are done and undone in stack order, so
            // each swaps back exactly the parts it swapped in.
            CTriggerEvent *leftEvent = entry.mapping->getEvent();
            // Both old pointers are taken before either setter runs; afterwards the mapping no
            // longer leads to them, and the entry could not hold them for the next swap.
            CTriggerSettings *leftSettings = entry.mapping->getSettings();
            // The setters have to leave the replaced objects alive, since the entry takes them
            // over just below.
            entry.mapping->setSettings(entry.settings);
            entry.mapping->setEvent(entry.event);
            entry.event = leftEvent;
            entry.settings = leftSettings;
        }
        // Runs after the block has released the lock and with both new parts in place, so the
        // feedback sent belongs to the input now bound.
        entry.mapping->refreshFeedback();
    }
}

void ModifyTriggerCommand::redo()
{
    // No manager is involved, as the mapping stays in its list and only its parts change. A
    // repeated redo swaps nothing but still tells the view.
    apply(true);
    emit updateView();
    QVexUndoCommand::redo();
}

void ModifyTriggerCommand::undo()
{
    // Gives each mapping back the very event and settings objects it had before, not copies, and
    // the entries hold the new ones again for a later redo.
    apply(false);
    emit updateView();
    QVexUndoCommand::undo();
}

#include "moc_TriggerCommands.cpp"

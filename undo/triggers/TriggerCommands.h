#pragma once

#include "QVexUndoCommand.h"

#include <QList>
#include <QString>
#include <QStringList>

class CMidiMessage;
class CTriggerAction;
class CTriggerEvent;
class CTriggerMapping;
class CTriggerMappingControl;
class CTriggerSettings;
class CTriggerTouchControl;
class QOscMessage;
struct CDmxTriggerKey;
struct CPortTriggerKey;

// The undoable changes of the trigger mappings. They run on the GUI thread,
// where the mapping manager keeps its lists, and take the engine lock only
// where the manager's lists or a mapping's parts are swapped.

// A new mapping from a mappable control's action and an input. The mapping
// is in the manager's list while the command is done and the command's own
// while it is undone.
class AddTriggerCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // A key as a key press.
    AddTriggerCommand(CTriggerMappingControl *control, const QString &key, IUndoCommandView *view = nullptr,
                      QUndoCommand *parent = nullptr);
    AddTriggerCommand(CTriggerMappingControl *control, const CMidiMessage &message, IUndoCommandView *view = nullptr,
                      QUndoCommand *parent = nullptr);
    // A touch control gets flash mode when the mapped control keeps no state.
    AddTriggerCommand(CTriggerMappingControl *control, CTriggerTouchControl *touch, IUndoCommandView *view = nullptr,
                      QUndoCommand *parent = nullptr);
    AddTriggerCommand(CTriggerMappingControl *control, const QOscMessage &message, IUndoCommandView *view = nullptr,
                      QUndoCommand *parent = nullptr);
    AddTriggerCommand(CTriggerMappingControl *control, const CDmxTriggerKey &key, IUndoCommandView *view = nullptr,
                      QUndoCommand *parent = nullptr);
    AddTriggerCommand(CTriggerMappingControl *control, const CPortTriggerKey &key, IUndoCommandView *view = nullptr,
                      QUndoCommand *parent = nullptr);
    ~AddTriggerCommand() override;

    void redo() override;
    void undo() override;

    CTriggerAction *action() const { return m_action; }
    CTriggerMapping *mapping() const { return m_mapping; }
    int eventKind() const { return m_kind; }

private:
    void build(CTriggerMappingControl *control, CTriggerEvent *event);

    CTriggerAction *m_action = nullptr;
    CTriggerMapping *m_mapping = nullptr;
    int m_kind = -1;
    bool m_done = false;
};

// Takes mappings out of the manager's lists; undo appends each to the end
// of its kind's list.
class DeleteTriggerCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    DeleteTriggerCommand(const QList<CTriggerMapping *> &mappings, IUndoCommandView *view = nullptr,
                         QUndoCommand *parent = nullptr);
    DeleteTriggerCommand(CTriggerMapping *mapping, IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    ~DeleteTriggerCommand() override;

    void redo() override;
    void undo() override;

    const QList<CTriggerMapping *> &mappings() const { return m_mappings; }

private:
    QList<CTriggerMapping *> m_mappings;
    bool m_done = false;
};

// The mapping of a duplicated touch control: a new action from the mappable
// control, the new touch control as input, the source's saved settings.
class DuplicateTriggerCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    DuplicateTriggerCommand(CTriggerMappingControl *control, CTriggerTouchControl *touch,
                            const CTriggerMapping *source, IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    ~DuplicateTriggerCommand() override;

    void redo() override;
    void undo() override;

    CTriggerAction *action() const { return m_action; }
    CTriggerMapping *mapping() const { return m_mapping; }
    int eventKind() const { return m_kind; }

private:
    CTriggerAction *m_action = nullptr;
    CTriggerMapping *m_mapping = nullptr;
    int m_kind = 2;
    bool m_done = false;
};

// Gives existing mappings a new input and new settings. The list forms take
// one key and one settings entry per mapping; the single forms serve record
// mode, and the single MIDI form makes the feedback follow the new input.
class ModifyTriggerCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ModifyTriggerCommand(const QList<CTriggerMapping *> &mappings, const QStringList &keys,
                         const QList<CTriggerSettings *> &settings, IUndoCommandView *view = nullptr,
                         QUndoCommand *parent = nullptr);
    ModifyTriggerCommand(const QList<CTriggerMapping *> &mappings, const QList<CMidiMessage> &keys,
                         const QList<CTriggerSettings *> &settings, IUndoCommandView *view = nullptr,
                         QUndoCommand *parent = nullptr);
    ModifyTriggerCommand(const QList<CTriggerMapping *> &mappings, const QList<CTriggerTouchControl *> &keys,
                         const QList<CTriggerSettings *> &settings, IUndoCommandView *view = nullptr,
                         QUndoCommand *parent = nullptr);
    ModifyTriggerCommand(const QList<CTriggerMapping *> &mappings, const QList<QOscMessage> &keys,
                         const QList<CTriggerSettings *> &settings, IUndoCommandView *view = nullptr,
                         QUndoCommand *parent = nullptr);
    ModifyTriggerCommand(const QList<CTriggerMapping *> &mappings, const QList<CDmxTriggerKey> &keys,
                         const QList<CTriggerSettings *> &settings, IUndoCommandView *view = nullptr,
                         QUndoCommand *parent = nullptr);
    ModifyTriggerCommand(const QList<CTriggerMapping *> &mappings, const QList<CPortTriggerKey> &keys,
                         const QList<CTriggerSettings *> &settings, IUndoCommandView *view = nullptr,
                         QUndoCommand *parent = nullptr);

    ModifyTriggerCommand(CTriggerMapping *mapping, const QString &key, const CTriggerSettings *settings,
                         IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    ModifyTriggerCommand(CTriggerMapping *mapping, const CMidiMessage &key, const CTriggerSettings *settings,
                         IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    ModifyTriggerCommand(CTriggerMapping *mapping, CTriggerTouchControl *key, const CTriggerSettings *settings,
                         IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    ModifyTriggerCommand(CTriggerMapping *mapping, const QOscMessage &key, const CTriggerSettings *settings,
                         IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    ModifyTriggerCommand(CTriggerMapping *mapping, const CDmxTriggerKey &key, const CTriggerSettings *settings,
                         IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    ModifyTriggerCommand(CTriggerMapping *mapping, const CPortTriggerKey &key, const CTriggerSettings *settings,
                         IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    ~ModifyTriggerCommand() override;

    void redo() override;
    void undo() override;

    bool isApplied() const { return m_applied; }
    const QList<CTriggerMapping *> &mappings() const { return m_mappings; }

private:
    ModifyTriggerCommand(IUndoCommandView *view, QUndoCommand *parent);
    // One mapping with its new input; the settings are copied.
    void addEntry(CTriggerMapping *mapping, CTriggerEvent *newEvent, const CTriggerSettings *newSettings);
    // Pairs the lists, as far as all three reach.
    template<typename Key, typename MakeEvent>
    void addEntries(const QList<CTriggerMapping *> &mappings, const QList<Key> &keys,
                    const QList<CTriggerSettings *> &settings, MakeEvent makeEvent);
    void apply(bool toNew);

    // The parts the mapping does not hold at the moment: the new ones
    // until the command is done, the mapping's earlier ones while it is.
    struct Entry
    {
        CTriggerMapping *mapping = nullptr;
        CTriggerEvent *event = nullptr;
        CTriggerSettings *settings = nullptr;
    };
    QList<Entry> m_entries;
    QList<CTriggerMapping *> m_mappings;
    bool m_applied = false;
};

// A copy of the settings of the same kind; null for null.
CTriggerSettings *copyTriggerSettings(const CTriggerSettings *settings);

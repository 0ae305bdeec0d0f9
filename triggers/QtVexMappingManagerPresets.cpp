// The manager's operations on many mappings at once: presets, clearing, and
// the mappings whose target an undoable command removed.

#include "QtVexMappingManager.h"

#include "CFixture.h"
#include "CFixtureBeamSelections.h"
#include "CTriggerAction.h"
#include "CTriggerActionSelection.h"
#include "CTriggerMapping.h"
#include "CTriggerSettings.h"
#include "CTriggerTarget.h"
#include "MappingFamilies.h"
#include "QVexUndoCommand.h"
#include "QtVexMappingManagerLock.h"
#include "WholeSave.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

constexpr int storageKinds[] = {TriggerEventKeyboard, TriggerEventPort, TriggerEventDmx,
                                TriggerEventMidi,     TriggerEventOsc,  TriggerEventTouch};

// Importing a preset never makes more mappings than this act the same way
// on the same target.
constexpr int kImportLimit = 10;

const CTriggerAction *actionOfKind(const CTriggerMapping *mapping, int kind)
{
    const CTriggerAction *action = mapping ? mapping->getAction() : nullptr;
    return action && action->kind() == kind ? action : nullptr;
}

// Whether a mapping's action targets the very object, one rule per family,
// shared by its park, restore and discard.
bool targetsBank(const CTriggerMapping *m, const CSceneBank *bank)
{
    const CTriggerAction *a = actionOfKind(m, CTriggerTarget::Bank);
    return a && bank && a->getTarget().bank() == bank;
}

bool targetsScene(const CTriggerMapping *m, const CSceneLive *scene)
{
    const CTriggerAction *a = actionOfKind(m, CTriggerTarget::Scene);
    return a && scene && a->getTarget().getSceneLive() == scene;
}

bool targetsGroup(const CTriggerMapping *m, const CFixtureGroup *group)
{
    const CTriggerAction *a = actionOfKind(m, CTriggerTarget::Group);
    return a && group && a->getTarget().group() == group;
}

bool targetsSelection(const CTriggerMapping *m, const CFixtureBeamSelectionsShow *selection)
{
    const CTriggerAction *a = actionOfKind(m, CTriggerTarget::Selection);
    return a && selection && a->getTarget().object == static_cast<const void *>(selection);
}

} // namespace

// ---------------------------------------------------------------- presets

void QtVexMappingManager::importPreset(int kind, const QString &fileName)
{
    if (!validKind(kind))
        return;
    QFile file(QDir::toNativeSeparators(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return;

    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.hasError())
            break;
        if (reader.isEndElement() && reader.name() == QLatin1String("SHORTCUTS"))
            break;
        if (!reader.isStartElement() || reader.name() != QLatin1String("SHORTCUT"))
            continue;
        auto *mapping = new CTriggerMapping;
        const bool loaded = mapping->load(reader);
        // The pool keeps every action that was read, also of a mapping that
        // is dropped: nothing else would free it.
        registerAction(mapping->getAction());
        const bool fits = loaded && mapping->getEvent() && mapping->getEvent()->kind() == kind;
        if (fits && mappingsSharingTarget(mapping->getAction(), kind).size() < kImportLimit)
            addMapping(kind, mapping);
        else
            delete mapping;
    }
    refreshAllFeedback();
}

bool QtVexMappingManager::exportPreset(int kind, const QString &fileName)
{
    if (!validKind(kind))
        return false;
    // Written beside the old file and renamed over it only once complete, so
    // a full disk or a folder the user may not write to keeps the old preset.
    QSaveFile file(QDir::toNativeSeparators(fileName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter writer(&file);
    writer.writeStartElement(QStringLiteral("SHORTCUTS"));
    for (CTriggerMapping *mapping : qAsConst(m_lists[kind].activeMappings)) {
        if (mapping->getEvent() && mapping->getAction() && mapping->getSettings())
            mapping->save(writer);
    }
    writer.writeEndElement();
    if (writer.hasError()) {
        file.cancelWriting();
        return false;
    }
    return commitWholeSave(file);
}

// ---------------------------------------------------------------- clearing

void QtVexMappingManager::deleteAllMappings()
{
    QtVexMappingEngineLock engine("QtVexMappingManager::deleteAllMappings ");
    for (KindLists &lists : m_lists) {
        qDeleteAll(lists.activeMappings);
        lists.activeMappings.clear();
    }
    m_recordTargets.clear();
    m_selectedMappings.clear();
}

void QtVexMappingManager::clearActions()
{
    QtVexMappingEngineLock engine("QtVexMappingManager::clearActions ");
    qDeleteAll(m_targetActions);
    m_targetActions.clear();
}

void QtVexMappingManager::clearMappingsOfKind(int kind)
{
    if (!validKind(kind))
        return;
    QList<CTriggerMapping *> gone;
    {
        QtVexMappingEngineLock engine("QtVexMappingManager::clearMappingsOfKind ");
        QList<CTriggerMapping *> &active = m_lists[kind].activeMappings;
        gone = active;
        active.clear();
        m_selectedMappings.erase(std::remove_if(m_selectedMappings.begin(), m_selectedMappings.end(),
                                                [&gone](CTriggerMapping *m) { return gone.contains(m); }),
                                 m_selectedMappings.end());
        qDeleteAll(gone);
    }
    // As for a control's mappings below.
    if (!gone.isEmpty())
        undoStackClear();
}

void QtVexMappingManager::deleteControlMappings(const CTriggerMappingControl *control, int kind, int position)
{
    if (!validKind(kind))
        return;
    const QList<CTriggerMapping *> found = mappingsForTarget(control, kind);
    QList<CTriggerMapping *> doomed;
    if (position < 0) {
        for (int i = found.size() - 1; i >= 0; --i)
            doomed.append(found.at(i));
    } else if (position < found.size()) {
        doomed.append(found.at(position));
    }
    if (doomed.isEmpty())
        return;
    {
        QtVexMappingEngineLock engine("QtVexMappingManager::deleteControlMappings ");
        for (CTriggerMapping *mapping : qAsConst(doomed)) {
            m_lists[kind].activeMappings.removeAll(mapping);
            m_selectedMappings.removeAll(mapping);
            delete mapping;
        }
    }
    // The cells after a deleted one move up: the targets name the selected
    // mappings' new cells, as after every command.
    m_recordTargets = targetsFromSelection();
    // Commands of the history may still hold a mapping deleted here (the
    // one that added it, those that changed it); undoing or ending them
    // would reach freed memory. The history goes, as on a project change:
    // its commands let go of what they hold once the lists no longer have
    // the deleted mappings.
    undoStackClear();
}

// ---------------------------------------------------------------- parking

void QtVexMappingManager::moveMappingsOfAction(KindLists &lists, CTriggerAction *action, bool park)
{
    QList<CTriggerMapping *> &from = park ? lists.activeMappings : lists.parkedMappings;
    QList<CTriggerMapping *> &to = park ? lists.parkedMappings : lists.activeMappings;
    for (int i = from.size() - 1; i >= 0; --i) {
        if (from.at(i)->getAction() == action)
            to.append(from.takeAt(i));
    }
}

void QtVexMappingManager::deleteMappingsOfAction(KindLists &lists, CTriggerAction *action)
{
    for (QList<CTriggerMapping *> *list : {&lists.parkedMappings, &lists.activeMappings}) {
        for (int i = list->size() - 1; i >= 0; --i) {
            if (list->at(i)->getAction() == action) {
                CTriggerMapping *mapping = list->takeAt(i);
                m_selectedMappings.removeAll(mapping);
                delete mapping;
            }
        }
    }
}

// Out of whichever pool holds it: actions of codes below 37 (group select,
// bank selection) sit in the global pool, and leaving them there as well
// would give a parked action two owners.
static void parkInPools(CTriggerAction *action, QList<CTriggerAction *> &target, QList<CTriggerAction *> &global,
                        QList<CTriggerAction *> &parked)
{
    target.removeAll(action);
    global.removeAll(action);
    if (!parked.contains(action))
        parked.append(action);
}

static void restoreInPools(CTriggerAction *action, QList<CTriggerAction *> &target, QList<CTriggerAction *> &global,
                           QList<CTriggerAction *> &parked)
{
    parked.removeAll(action);
    QList<CTriggerAction *> &pool = action->getType() < kFirstTargetCode ? global : target;
    if (!pool.contains(action))
        pool.append(action);
}

void QtVexMappingManager::parkFamily(const Belongs &belongs)
{
    for (int kind : familyKinds) {
        KindLists &lists = m_lists[kind];
        // Moving an action's mappings may shorten the list below the walk;
        // a mapping seen twice no longer belongs the second time.
        for (int i = lists.activeMappings.size() - 1; i >= 0; --i) {
            if (i >= lists.activeMappings.size())
                continue;
            CTriggerMapping *mapping = lists.activeMappings.at(i);
            CTriggerAction *action = mapping->getAction();
            if (!action || !belongs(mapping))
                continue;
            moveMappingsOfAction(lists, action, true);
            parkInPools(action, m_targetActions, m_globalActions, m_parkedActions);
        }
    }
}

void QtVexMappingManager::restoreFamily(const Belongs &belongs)
{
    for (int kind : familyKinds) {
        KindLists &lists = m_lists[kind];
        for (int i = lists.parkedMappings.size() - 1; i >= 0; --i) {
            if (i >= lists.parkedMappings.size())
                continue;
            CTriggerMapping *mapping = lists.parkedMappings.at(i);
            CTriggerAction *action = mapping->getAction();
            if (!action || !belongs(mapping))
                continue;
            moveMappingsOfAction(lists, action, false);
            restoreInPools(action, m_targetActions, m_globalActions, m_parkedActions);
        }
    }
}

void QtVexMappingManager::discardFamily(const Belongs &belongs)
{
    // The actions are freed only once no mapping of any kind refers to them.
    QList<CTriggerAction *> doomed;
    for (int kind : familyKinds) {
        KindLists &lists = m_lists[kind];
        for (int i = lists.parkedMappings.size() - 1; i >= 0; --i) {
            if (i >= lists.parkedMappings.size())
                continue;
            CTriggerMapping *mapping = lists.parkedMappings.at(i);
            CTriggerAction *action = mapping->getAction();
            if (!action || !belongs(mapping))
                continue;
            deleteMappingsOfAction(lists, action);
            if (!doomed.contains(action))
                doomed.append(action);
        }
    }
    for (CTriggerAction *action : qAsConst(doomed)) {
        for (KindLists &lists : m_lists)
            deleteMappingsOfAction(lists, action);
        m_parkedActions.removeAll(action);
        m_targetActions.removeAll(action);
        m_globalActions.removeAll(action);
        delete action;
    }
}

void QtVexMappingManager::parkBankMappings(CSceneBank *bank)
{
    QtVexMappingEngineLock engine("QtVexMappingManager::parkBankMappings ");
    parkFamily([bank](const CTriggerMapping *m) { return targetsBank(m, bank); });
}

void QtVexMappingManager::restoreBankMappings(CSceneBank *bank)
{
    QtVexMappingEngineLock engine("QtVexMappingManager::restoreBankMappings ");
    restoreFamily([bank](const CTriggerMapping *m) { return targetsBank(m, bank); });
}

void QtVexMappingManager::discardBankMappings(CSceneBank *bank)
{
    QtVexMappingEngineLock engine("QtVexMappingManager::discardBankMappings ");
    discardFamily([bank](const CTriggerMapping *m) { return targetsBank(m, bank); });
}

void QtVexMappingManager::parkSceneMappings(CSceneLive *scene)
{
    QtVexMappingEngineLock engine("QtVexMappingManager::parkSceneMappings ");
    // Mappings that choose their scene by selection, number or bank go on
    // working without it.
    parkFamily([scene](const CTriggerMapping *m) {
        return targetsScene(m, scene) && m->getSettings() && m->getSettings()->tMode == 0;
    });
}

void QtVexMappingManager::restoreSceneMappings(CSceneLive *scene)
{
    QtVexMappingEngineLock engine("QtVexMappingManager::restoreSceneMappings ");
    restoreFamily([scene](const CTriggerMapping *m) { return targetsScene(m, scene); });
}

void QtVexMappingManager::discardSceneMappings(CSceneLive *scene)
{
    QtVexMappingEngineLock engine("QtVexMappingManager::discardSceneMappings ");
    discardFamily([scene](const CTriggerMapping *m) { return targetsScene(m, scene); });
}

void QtVexMappingManager::parkGroupMappings(CFixtureGroup *group)
{
    QtVexMappingEngineLock engine("QtVexMappingManager::parkGroupMappings ");
    parkFamily([group](const CTriggerMapping *m) { return targetsGroup(m, group); });
}

void QtVexMappingManager::restoreGroupMappings(CFixtureGroup *group)
{
    QtVexMappingEngineLock engine("QtVexMappingManager::restoreGroupMappings ");
    restoreFamily([group](const CTriggerMapping *m) { return targetsGroup(m, group); });
}

void QtVexMappingManager::discardGroupMappings(CFixtureGroup *group)
{
    QtVexMappingEngineLock engine("QtVexMappingManager::discardGroupMappings ");
    discardFamily([group](const CTriggerMapping *m) { return targetsGroup(m, group); });
}

void QtVexMappingManager::parkSelectionMappings(CFixtureBeamSelectionsShow *selection)
{
    QtVexMappingEngineLock engine("QtVexMappingManager::parkSelectionMappings ");
    // Every Beam Selection action takes hold of its selection while the
    // list still reads as the indexes were written; afterwards the indexes
    // behind the parked one shift.
    for (int kind = 0; kind <= 5; ++kind) {
        for (CTriggerMapping *mapping : mappingsOfKind(kind)) {
            if (auto *action = dynamic_cast<CTriggerActionSelection *>(mapping->getAction()))
                action->namedSelection();
        }
    }
    parkFamily([selection](const CTriggerMapping *m) { return targetsSelection(m, selection); });
}

void QtVexMappingManager::restoreSelectionMappings(CFixtureBeamSelectionsShow *selection)
{
    QtVexMappingEngineLock engine("QtVexMappingManager::restoreSelectionMappings ");
    restoreFamily([selection](const CTriggerMapping *m) { return targetsSelection(m, selection); });
}

void QtVexMappingManager::discardSelectionMappings(CFixtureBeamSelectionsShow *selection)
{
    QtVexMappingEngineLock engine("QtVexMappingManager::discardSelectionMappings ");
    discardFamily([selection](const CTriggerMapping *m) { return targetsSelection(m, selection); });
}

void QtVexMappingManager::discardFixtureMappings(const QList<CFixture *> &fixtures)
{
    QSet<const CFixtureBeam *> beams;
    for (const CFixture *fixture : fixtures) {
        if (!fixture)
            continue;
        for (const CFixtureBeam *beam : fixture->beams())
            beams.insert(beam);
    }
    if (beams.isEmpty())
        return;
    QtVexMappingEngineLock engine("QtVexMappingManager::discardFixtureMappings ");
    discardFamily([&beams](const CTriggerMapping *m) {
        const CTriggerAction *a = actionOfKind(m, CTriggerTarget::Feature);
        if (!a)
            return false;
        const CTriggerTarget target = a->getTarget();
        for (const CFixtureBeam *beam : target.beams) {
            if (beams.contains(beam))
                return true;
        }
        return false;
    });
}

void QtVexMappingManager::parkAction(CTriggerAction *action)
{
    if (!action)
        return;
    for (int kind : storageKinds)
        moveMappingsOfAction(m_lists[kind], action, true);
    parkInPools(action, m_targetActions, m_globalActions, m_parkedActions);
}

void QtVexMappingManager::restoreAction(CTriggerAction *action)
{
    if (!action)
        return;
    for (int kind : storageKinds)
        moveMappingsOfAction(m_lists[kind], action, false);
    restoreInPools(action, m_targetActions, m_globalActions, m_parkedActions);
}

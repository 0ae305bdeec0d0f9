/*
 * Undoable edits of live scenes, with the helpers that keep the rest of the program in step with
 * them. A scene can be named by banks, selections, mapping areas, mappings, jump targets and super
 * scene blocks, so commands that add or remove one work through several of these. While a scene is
 * out of the project its command owns it; m_owns says so, and the destructor then frees it. Redo
 * and undo pass the same scene objects back and forth, so pointers held by other commands stay
 * valid. Changes to scenes run under a QTimerLocker, which holds off the tick.
 */
#include "LiveSceneCommands.h"

#include "CRackForSceneWithEffectMapping.h"
#include "CRackForSceneWithSteps.h"
#include "CRackForSceneWithTimeline.h"
#include "CSceneBank.h"
#include "CSuperSceneTLBlockScene.h"
#include "CTimeLine.h"
#include "CTimeTrigger.h"
#include "CTriggerHost.h"
#include "CSceneSelectionView.h"
#include "CZentrova5Project.h"
#include "LiveSceneReferences.h"
#include "QTimerLocker.h"
#include "QtVexMappingManager.h"
#include "UniqueCopyName.h"

#include <QDebug>

#include <algorithm>

using namespace LiveSceneReferences;

// --- shared look-ups ---------------------------------------------------------------------

CZentrova5Project *LiveSceneReferences::project()
{
    return CZentrova5Project::instance();
}

// Collects the areas of an effects scene's mapping racks, and nothing for a null scene or another
// type. The pointers are borrowed: the areas belong to the racks, so the list is good only while
// the racks live.
QList<CMappingItem *> LiveSceneReferences::mappingAreas(const CSceneLive *scene)
{
    QList<CMappingItem *> areas;
    if (!scene || scene->sceneType() != CSceneWithRack::TypeEffects)
        return areas;
    for (CRackForScene *rack : scene->racks()) {
        if (!rack || (rack->type() != CRackForScene::KindColorMapping && rack->type() != CRackForScene::KindValueMapping))
            continue;
        auto *mapping = dynamic_cast<CRackForSceneWithEffectMapping *>(rack);
        if (mapping && mapping->mappingItem())
            areas.append(mapping->mappingItem());
    }
    return areas;
}

void LiveSceneReferences::showMappingAreas(const CSceneLive *scene)
{
    CZentrova5Project *p = project();
    if (!p)
        return;
    for (CMappingItem *area : mappingAreas(scene)) {
        // An area already listed is skipped, so repeated calls do not list it twice and
        // UpdateMappingArea runs only for newly listed ones.
        if (p->containsMappingItem(area))
            continue;
        p->appendMappingItem(area);
        p->UpdateMappingArea(area);
    }
}

// Takes the areas off the project's list only. The racks keep them, so showMappingAreas finds them
// again on redo.
void LiveSceneReferences::hideMappingAreas(const CSceneLive *scene)
{
    CZentrova5Project *p = project();
    if (!p)
        return;
    for (CMappingItem *area : mappingAreas(scene))
        p->removeMappingItem(area);
}

// Calls visit for each scene block on the tracks of a super scene's first rack. Track and block
// are non-null when visit gets them; a scene of another type, or without a timeline rack, gives no
// calls.
void LiveSceneReferences::forEachSceneBlock(
    const CSceneLive *superScene, const std::function<void(CTimeLine *, CSuperSceneTLBlockScene *)> &visit)
{
    if (!superScene || superScene->sceneType() != CSceneWithRack::TypeSuperScene)
        return;
    const auto *rack = dynamic_cast<const CRackForSceneWithTimeline *>(superScene->rack(0));
    if (!rack)
        return;
    for (CTimeLine *track : rack->timeLines()) {
        if (!track)
            continue;
        // A copy: the visitor may take blocks off the track.
        const QList<CTimeLineBlock *> blocks = track->blocks();
        for (CTimeLineBlock *block : blocks) {
            if (block && block->kind() == CSuperSceneTLBlock::KindScene) {
                if (auto *played = dynamic_cast<CSuperSceneTLBlockScene *>(block))
                    visit(track, played);
            }
        }
    }
}

// The mappings of a scene pass through three steps: an undone add parks them here, a redo brings
// them back with restoreScene, and a destructor drops them with discardScene. Without a mapping
// manager all three do nothing.
void LiveSceneReferences::parkScene(CSceneLive *scene)
{
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->parkSceneMappings(scene);
}

void LiveSceneReferences::restoreScene(CSceneLive *scene)
{
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->restoreSceneMappings(scene);
}

void LiveSceneReferences::discardScene(CSceneLive *scene)
{
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->discardSceneMappings(scene);
}

// Clears the places that still point to a scene about to be deleted: the project's selection, the
// edited scene and the selection of the installed view. It compares pointers and reads nothing
// from the scene; a null scene is ignored.
void LiveSceneReferences::forgetScene(CSceneLive *scene)
{
    if (!scene)
        return;
    if (CZentrova5Project *p = project()) {
        p->selectedLiveScenes().removeAll(scene);
        if (p->editState().editedScene == scene) {
            QTimerLocker lock("LiveSceneReferences::forgetScene");
            p->editState().editedScene = nullptr;
        }
    }
    if (CSceneSelectionView *view = CSceneSelectionView::installed()) {
        QList<CSceneLive *> selection = view->selectedLiveScenes();
        // The view is written to only if it showed the scene. setSelectedLiveScenes is used, not
        // followSceneSelection, so the screen does not react as it would to a choice of the user.
        if (selection.removeAll(scene) > 0)
            view->setSelectedLiveScenes(selection);
    }
}

// The order matters: mappings and selections let go of the scene while it exists, then it is
// deleted. The caller must already have taken it out of the project.
void LiveSceneReferences::freeScene(CSceneLive *scene)
{
    discardScene(scene);
    forgetScene(scene);
    delete scene;
}

// --- Add ----------------------------------------------------------------------------------

AddPXRSceneCommand::AddPXRSceneCommand(CSceneBank *bank, QUndoCommand *parent, IUndoCommandView *view)
    : AddPXRSceneCommand(new CSceneLive, bank, parent, view)
{
}

AddPXRSceneCommand::AddPXRSceneCommand(CSceneLive *scene, CSceneBank *bank, QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_scene(scene)
    , m_bank(bank)
{
    setText(tr("Add Scene"));
    // The bank's colour is given when the command is made and not in redo, so a redo here does not
    // set it again.
    if (m_scene && m_bank)
        m_scene->setColor(m_bank->color());
}

AddPXRSceneCommand::~AddPXRSceneCommand()
{
    if (!m_owns)
        return;
    // Mappings parked for the scene would name it after it is gone.
    freeScene(m_scene);
}

void AddPXRSceneCommand::redo()
{
    QTimerLocker lock("AddPXRSceneCommand::redo");
    m_owns = false;
    if (CZentrova5Project *p = project())
        p->addScene(m_bank, m_scene);
    showMappingAreas(m_scene);
    restoreScene(m_scene);
    emit updateView();
    QVexUndoCommand::redo();
}

void AddPXRSceneCommand::undo()
{
    QTimerLocker lock("AddPXRSceneCommand::undo");
    m_owns = true;
    // deleteScene takes the scene out of the project without freeing it: the object is used again
    // right below and by the next redo.
    if (CZentrova5Project *p = project())
        p->deleteScene(m_scene);
    hideMappingAreas(m_scene);
    parkScene(m_scene);
    emit updateView();
    QVexUndoCommand::undo();
}

// --- Copy ---------------------------------------------------------------------------------

CopyPXRSceneCommand::CopyPXRSceneCommand(const QList<CSceneLive *> &scenes, CSceneBank *target, int index,
                                         QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_index(index)
{
    setText(tr("Copy Scene(s)"));
    CZentrova5Project *p = project();
    // The tick writes the sources' output tables and renders their racks.
    QTimerLocker lock("CopyPXRSceneCommand::CopyPXRSceneCommand");
    // The copies are made once, here, and not in redo, so each redo inserts the same objects and
    // later commands can keep pointers to them.
    for (CSceneLive *source : scenes) {
        CSceneLive *copy = p ? p->copyScene(source) : (source ? new CSceneLive(*source) : nullptr);
        if (!copy)
            continue;
        // The bank is set now because insertSceneInBank is given only the scene and a position.
        copy->setBank(target);
        m_copies.append(copy);
    }
    // An index of -1 asks for the end: a bank with 5 scenes gives 5. The number is fixed here, so
    // every redo aims at the same place.
    if (m_index == -1)
        m_index = target ? target->count() : 0;
}

CopyPXRSceneCommand::~CopyPXRSceneCommand()
{
    if (!m_owns)
        return;
    for (CSceneLive *copy : qAsConst(m_copies))
        freeScene(copy);
}

void CopyPXRSceneCommand::redo()
{
    QTimerLocker lock("CopyPXRSceneCommand::redo");
    m_owns = false;
    if (CZentrova5Project *p = project()) {
        int position = m_index;
        for (CSceneLive *copy : qAsConst(m_copies)) {
            p->insertSceneInBank(copy, position);
            showMappingAreas(copy);
            // With m_index 2 and three copies the positions are 2, 3 and 4, as long as each copy
            // lands at 2 or later; one that lands earlier does not move the position on.
            if (copy->indexInBank() >= m_index)
                ++position;
        }
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void CopyPXRSceneCommand::undo()
{
    QTimerLocker lock("CopyPXRSceneCommand::undo");
    m_owns = true;
    if (CZentrova5Project *p = project()) {
        for (int i = m_copies.size() - 1; i >= 0; --i) {
            p->deleteScene(m_copies.at(i));
            hideMappingAreas(m_copies.at(i));
        }
    }
    emit updateView();
    QVexUndoCommand::undo();
}

// --- Duplicate ----------------------------------------------------------------------------

DuplicatePXRSceneCommand::DuplicatePXRSceneCommand(const QList<CSceneLive *> &scenes, QUndoCommand *parent,
                                                   IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
{
    setText(tr("Duplicate Scene(s)"));
    CZentrova5Project *p = project();
    // The tick writes the sources' output tables and renders their racks.
    QTimerLocker lock("DuplicatePXRSceneCommand::DuplicatePXRSceneCommand");
    for (CSceneLive *source : scenes) {
        // Skipped before either list grows, so m_sources and m_copies keep matching entries at the
        // same index.
        if (!source)
            continue;
        QStringList names;
        if (const CSceneBank *bank = source->bank()) {
            for (const CScene *scene : *bank)
                names << (scene ? scene->name() : QString());
        }
        CSceneLive *copy = p ? p->copyScene(source) : new CSceneLive(*source);
        copy->setName(uniqueCopyName(source->name(), names));
        m_sources.append(source);
        m_copies.append(copy);
    }
}

DuplicatePXRSceneCommand::~DuplicatePXRSceneCommand()
{
    if (!m_owns)
        return;
    for (CSceneLive *copy : qAsConst(m_copies))
        freeScene(copy);
}

void DuplicatePXRSceneCommand::redo()
{
    QTimerLocker lock("DuplicatePXRSceneCommand::redo");
    m_owns = false;
    if (CZentrova5Project *p = project()) {
        for (int i = 0; i < m_copies.size(); ++i) {
            const CSceneBank *bank = m_sources.at(i)->bank();
            // Looked up on each redo and each turn, since earlier copies push later sources back.
            // With sources at 0 and 1 the first copy goes to 1; the second source is then at 2 and
            // its copy goes to 3.
            const int index = bank ? bank->indexOf(m_sources.at(i)) : -1;
            // A source no longer in a bank: the copy goes to the end.
            p->insertSceneInBank(m_copies.at(i), index < 0 ? -1 : index + 1);
            showMappingAreas(m_copies.at(i));
            restoreScene(m_copies.at(i));
        }
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void DuplicatePXRSceneCommand::undo()
{
    QTimerLocker lock("DuplicatePXRSceneCommand::undo");
    m_owns = true;
    CZentrova5Project *p = project();
    for (int i = m_copies.size() - 1; i >= 0; --i) {
        parkScene(m_copies.at(i));
        if (p)
            p->deleteScene(m_copies.at(i));
        hideMappingAreas(m_copies.at(i));
    }
    emit updateView();
    QVexUndoCommand::undo();
}

// --- Move ---------------------------------------------------------------------------------

MovePXRSceneCommand::MovePXRSceneCommand(const QList<CSceneLive *> &scenes, CSceneBank *target, int index,
                                         QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_target(target)
    , m_index(index)
{
    setText(tr("Move Scene(s)"));
    if (m_index == -1)
        m_index = target ? target->count() : 0;
    // The old bank is noted now, but the old index stays -1 until redo reads it at the moment of
    // the move.
    for (CSceneLive *scene : scenes)
        m_records.append({scene, scene ? scene->bank() : nullptr, -1});
}

void MovePXRSceneCommand::redo()
{
    QTimerLocker lock("MovePXRSceneCommand::redo");
    if (CZentrova5Project *p = project()) {
        // Scenes taken from before the target within its bank close up in
        // front of it; the others land at target, target + 1, and so on.
        int position = m_index - 1;
        for (Record &record : m_records) {
            if (!record.scene)
                continue;
            // Read just before this scene moves, so it includes the shifts made by the scenes
            // before it; undo depends on that.
            record.oldIndex = record.scene->indexInBank();
            // For target index 3 the position starts at 2. Scenes of the target bank that stand
            // before 3 are sent to the current position without raising it, because taking one out
            // closes the gap. A scene from another bank, or one that stands at 3 or later, first
            // raises the position, so the first such scene goes to 3 and the next to 4.
            if (record.oldIndex < m_index) {
                if (m_target != record.bank)
                    ++position;
            } else {
                ++position;
            }
            p->moveScene(record.scene, m_target, position);
        }
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void MovePXRSceneCommand::undo()
{
    QTimerLocker lock("MovePXRSceneCommand::undo");
    CZentrova5Project *p = project();
    // Strictly backwards: each old index was read after the moves before it, so it is right only
    // when the later moves have been undone.
    for (int i = m_records.size() - 1; i >= 0; --i) {
        const Record &record = m_records.at(i);
        if (!record.scene) {
            qWarning() << "pSceneMoved null!";
            return;
        }
        if (p)
            p->moveScene(record.scene, record.bank, record.oldIndex);
    }
    emit updateView();
    QVexUndoCommand::undo();
}

// --- Remove -------------------------------------------------------------------------------

RemovePXRSceneCommand::RemovePXRSceneCommand(const QList<CSceneLive *> &scenes, QUndoCommand *parent,
                                             IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
{
    setText(tr("Delete scene(s)"));
    CZentrova5Project *p = project();
    // Disabled scenes too: one that kept a block or jump target naming a
    // removed scene would reach it after this command has freed it, once the
    // scene is enabled, played or saved.
    const CScenes shown = p ? p->getScenes(false) : CScenes();
    for (CSceneLive *scene : scenes) {
        if (!scene)
            continue;
        Record record;
        record.scene = scene;
        record.index = scene->indexInBank();
        for (CScene *s : shown) {
            auto *other = dynamic_cast<CSceneLive *>(s);
            // Scenes that are removed together are not treated as referrers: their links leave and
            // return with them.
            if (!other || scenes.contains(other))
                continue;
            // Jump targets name a scene by uuid, while blocks hold a pointer, hence the two kinds
            // of test.
            if (other->releaseSettings().jumpTargets.contains(scene->uuid()))
                record.referrers.append(other);
            forEachSceneBlock(other, [&](CTimeLine *track, CSuperSceneTLBlockScene *block) {
                // m_blocks and m_timelines grow together: the block at an index belongs on the
                // track at the same index. One track may appear several times.
                if (block->scene() == scene) {
                    m_blocks.append(block);
                    m_timelines.append(track);
                }
            });
        }
        m_records.append(record);
    }
}

RemovePXRSceneCommand::~RemovePXRSceneCommand()
{
    // Only a removal that stands leaves scenes to free; after undo the scenes and blocks are in
    // use again.
    if (!m_owns)
        return;
    for (const Record &record : qAsConst(m_records))
        discardScene(record.scene);
    // The blocks name the scenes; they go first.
    qDeleteAll(m_blocks);
    // Each area belongs to its rack, which the scene deletes with it.
    for (const Record &record : qAsConst(m_records)) {
        forgetScene(record.scene);
        delete record.scene;
    }
}

void RemovePXRSceneCommand::redo()
{
    QTimerLocker lock("RemovePXRSceneCommand::redo");
    m_owns = true;
    CZentrova5Project *p = project();
    for (Record &record : m_records) {
        parkScene(record.scene);
        // Only the areas the plan lists come back on undo, and the plan must
        // not list an area that its scene takes along when it is freed.
        record.areas.clear();
        if (p) {
            p->deleteScene(record.scene);
            for (CMappingItem *area : mappingAreas(record.scene)) {
                if (p->containsMappingItem(area)) {
                    p->removeMappingItem(area);
                    record.areas.append(area);
                }
            }
        }
        const QString uuid = record.scene->uuid();
        for (CSceneLive *referrer : record.referrers) {
            referrer->removeJumpTarget(uuid);
            SceneReleaseSettings &release = referrer->releaseSettings();
            // Removing X from targets X and Y leaves Y and the mode as it is. When the last target
            // goes, the mode is switched to JumpNone and the scene is noted in m_clearedJumps, so
            // that undo changes the mode back only where redo changed it.
            if (release.jumpMode == SceneReleaseSettings::JumpTargets && release.jumpTargets.isEmpty()) {
                release.jumpMode = SceneReleaseSettings::JumpNone;
                m_clearedJumps.append(referrer);
            }
        }
    }
    // The blocks leave their tracks but are not freed; until undo they belong to this command
    // along with the scenes.
    for (int i = 0; i < m_blocks.size(); ++i)
        m_timelines.at(i)->removeBlock(m_blocks.at(i));
    emit updateView();
    QVexUndoCommand::redo();
}

void RemovePXRSceneCommand::undo()
{
    QTimerLocker lock("RemovePXRSceneCommand::undo");
    m_owns = false;
    CZentrova5Project *p = project();
    if (p) {
        // Back in increasing order of their old places, so that each lands
        // where it was whatever order the list named them in.
        QList<const Record *> byPlace;
        // Pointers are sorted instead of the records, which keeps m_records in its own order. They
        // stay valid because the list is not changed here.
        for (const Record &record : qAsConst(m_records))
            byPlace.append(&record);
        // Places 4 and 1 are filled as 1, then 4. The other way round, 4 would be counted in a
        // bank still short of one scene. Equal places, as from two banks, keep the list's order.
        std::stable_sort(byPlace.begin(), byPlace.end(),
                         [](const Record *a, const Record *b) { return a->index < b->index; });
        for (const Record *record : qAsConst(byPlace))
            p->insertSceneInBank(record->scene, record->index);
    }
    for (const Record &record : qAsConst(m_records)) {
        restoreScene(record.scene);
        if (p) {
            for (CMappingItem *area : record.areas)
                p->appendMappingItem(area);
        }
        const QString uuid = record.scene->uuid();
        for (CSceneLive *referrer : record.referrers) {
            referrer->releaseSettings().addJumpTarget(uuid, -1);
            // removeOne answers true only for a referrer that redo noted, and strikes it off, so
            // the next redo can note it afresh.
            if (m_clearedJumps.removeOne(referrer))
                referrer->releaseSettings().jumpMode = SceneReleaseSettings::JumpTargets;
        }
    }
    for (int i = 0; i < m_blocks.size(); ++i)
        m_timelines.at(i)->addBlock(m_blocks.at(i));
    emit updateView();
    QVexUndoCommand::undo();
}

// --- Edit ---------------------------------------------------------------------------------

EditPXRSceneCommand::EditPXRSceneCommand(const QList<CSceneLive *> &scenes,
                                         const QList<SceneLiveProperties> &properties, QUndoCommand *parent,
                                         IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_scenes(scenes)
{
    setText(tr("Edit scene(s)"));
    QList<SceneLiveProperties> old;
    for (const CSceneLive *scene : scenes)
        old.append(scene ? scene->getLiveProperties() : SceneLiveProperties());
    // Old and new records both get trigger copies of their own, so the command does not depend on
    // how long the original triggers live.
    m_old = keepTriggers(old);
    m_new = keepTriggers(properties);
}

EditPXRSceneCommand::EditPXRSceneCommand(CSceneLive *scene, const SceneLiveProperties &properties,
                                         QUndoCommand *parent, IUndoCommandView *view)
    : EditPXRSceneCommand(QList<CSceneLive *>{scene}, QList<SceneLiveProperties>{properties}, parent, view)
{
}

// The records hold plain pointers to their triggers. Each is replaced by a copy that m_triggers
// keeps alive as long as the command; a record without a trigger stays as it is. The list is
// passed by value, so the caller's records are not altered.
QList<SceneLiveProperties> EditPXRSceneCommand::keepTriggers(QList<SceneLiveProperties> records)
{
    for (SceneLiveProperties &record : records) {
        if (!record.timeTrigger)
            continue;
        QSharedPointer<CTimeTrigger> copy(new CTimeTrigger(*record.timeTrigger));
        m_triggers.append(copy);
        record.timeTrigger = copy.data();
    }
    return records;
}

void EditPXRSceneCommand::apply(const QList<SceneLiveProperties> &records)
{
    // The caller's list may be shorter: with 3 scenes and 2 records the third scene is left alone.
    const int n = qMin(m_scenes.size(), records.size());
    for (int i = 0; i < n; ++i) {
        if (m_scenes.at(i))
            m_scenes.at(i)->setLiveProperties(records.at(i));
    }
}

void EditPXRSceneCommand::redo()
{
    QTimerLocker lock("EditPXRSceneCommand::redo");
    apply(m_new);
    emit updateView();
    QVexUndoCommand::redo();
}

void EditPXRSceneCommand::undo()
{
    QTimerLocker lock("EditPXRSceneCommand::undo");
    apply(m_old);
    emit updateView();
    QVexUndoCommand::undo();
}

bool EditPXRSceneCommand::mergeWith(const QUndoCommand *other)
{
    if (other->id() != id())
        return false;
    const auto *next = dynamic_cast<const EditPXRSceneCommand *>(other);
    // An edit of other scenes is an edit of its own.
    if (!next || next->m_scenes != m_scenes)
        return false;
    // m_old stays, so undo goes back to before the first edit of the run. The trigger copies are
    // shared, not copied again, and so outlive the merged command, which the undo stack deletes.
    m_new = next->m_new;
    // The taken-over records point to the other command's trigger copies.
    m_triggers += next->m_triggers;
    return true;
}

// --- LTP priority -------------------------------------------------------------------------

EditPXRSceneLTPPriorityCommand::EditPXRSceneLTPPriorityCommand(const QList<CSceneLive *> &scenes, int priority,
                                                               QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_scenes(scenes)
    , m_priority(priority)
{
    setText(tr("Change scene priority(ies)"));
    for (const CSceneLive *scene : scenes)
        m_old.append(scene ? scene->ltpPriority() : 0);
}

void EditPXRSceneLTPPriorityCommand::redo()
{
    QTimerLocker lock("EditPXRSceneLTPPriorityCommand::redo");
    for (CSceneLive *scene : qAsConst(m_scenes)) {
        if (scene)
            scene->setLtpPriority(m_priority);
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void EditPXRSceneLTPPriorityCommand::undo()
{
    QTimerLocker lock("EditPXRSceneLTPPriorityCommand::undo");
    for (int i = 0; i < m_scenes.size(); ++i) {
        if (m_scenes.at(i))
            m_scenes.at(i)->setLtpPriority(m_old.at(i));
    }
    emit updateView();
    QVexUndoCommand::undo();
}

// --- Duration -----------------------------------------------------------------------------

ChangeSceneDurationCommand::ChangeSceneDurationCommand(CSceneLive *scene, const VEXTime &duration,
                                                       QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
{
    setText(tr("Change scene duration(s)"));
    // A null scene leaves all three lists empty, so redo and undo change no duration, and apply
    // needs no null test.
    if (scene) {
        m_scenes.append(scene);
        m_new.append(duration);
        m_old.append(scene->duration());
    }
}

void ChangeSceneDurationCommand::apply(const QList<VEXTime> &durations)
{
    const int n = qMin(m_scenes.size(), durations.size());
    for (int i = 0; i < n; ++i)
        m_scenes.at(i)->setDuration(durations.at(i));
}

void ChangeSceneDurationCommand::redo()
{
    QTimerLocker lock("ChangeSceneDurationCommand::redo");
    apply(m_new);
    emit updateView();
    QVexUndoCommand::redo();
}

void ChangeSceneDurationCommand::undo()
{
    QTimerLocker lock("ChangeSceneDurationCommand::undo");
    apply(m_old);
    emit updateView();
    QVexUndoCommand::undo();
}

bool ChangeSceneDurationCommand::mergeWith(const QUndoCommand *other)
{
    if (other->id() != id())
        return false;
    const auto *next = dynamic_cast<const ChangeSceneDurationCommand *>(other);
    if (!next || next->m_scenes != m_scenes)
        return false;
    // A change from 5 s to 6 s and one from 6 s to 8 s become one step from 5 s to 8 s, as m_old
    // is not touched.
    m_new = next->m_new;
    return true;
}

// --- Selection ----------------------------------------------------------------------------

ChangeSceneSelectionCommand::ChangeSceneSelectionCommand(const QList<CSceneLive *> &selection,
                                                         const QList<CSceneLive *> &oldSelection, IUndoCommandView *view,
                                                         QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_new(selection)
    , m_old(oldSelection)
{
    setText(tr("Change scene selection"));
    // Only a screen that shows the selection takes it; the connection ends
    // with that screen.
    if (auto *selectionView = dynamic_cast<CSceneSelectionView *>(view))
        connect(this, &ChangeSceneSelectionCommand::sceneSelectionChanged, viewLifetime(selectionView, this),
                [selectionView](const QList<CSceneLive *> &scenes) { selectionView->followSceneSelection(scenes); });
}

// Only the signal is sent. There is no lock and no call to QVexUndoCommand, unlike the other
// commands here, and without a connected receiver the step changes nothing.
void ChangeSceneSelectionCommand::redo()
{
    emit sceneSelectionChanged(m_new);
}

void ChangeSceneSelectionCommand::undo()
{
    emit sceneSelectionChanged(m_old);
}

// --- Type ---------------------------------------------------------------------------------

ChangeSceneTypeCommand::ChangeSceneTypeCommand(CSceneLive *scene, CRackForScene *rack, IUndoCommandView *view,
                                               QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_scene(scene)
    , m_rack(rack)
{
    setText(tr("Change Scene Rack"));
    if (!m_scene)
        return;
    if (m_scene->sceneType() == CSceneWithRack::TypeSuperScene) {
        // The tick may be playing the scene's tracks right now.
        QTimerLocker lock("ChangeSceneTypeCommand::ChangeSceneTypeCommand");
        m_scene->stop();
    }
    m_oldRacks = m_scene->racks();
    const CLiveSettings &settings = m_scene->liveSettings();
    m_loopMode = settings.loopMode();
    m_loop = int(settings.loopCount());
    m_bounceMode = settings.bounceMode();
    m_playDirection = settings.playDirection();
    m_playTrigger = settings.playTrigger();
    m_attributeValueMode = m_scene->attributeValueMode();
}

ChangeSceneTypeCommand::~ChangeSceneTypeCommand()
{
    // The command frees whichever side the scene is not using: the old racks after redo, the new
    // rack after undo. A redo with a null scene leaves m_ownsOld false, so the unused new rack is
    // the one freed.
    if (m_ownsOld)
        qDeleteAll(m_oldRacks);
    else
        delete m_rack;
}

// Runs after the scene's racks were exchanged, with added true from redo and false from undo. A
// mapping rack has its area put on the plan or taken off; a steps rack passes on its current step
// when added; other kinds need nothing.
void ChangeSceneTypeCommand::refreshNewRack(bool added)
{
    if (!m_rack)
        return;
    CZentrova5Project *p = project();
    const int type = m_rack->type();
    if (type == CRackForScene::KindColorMapping || type == CRackForScene::KindValueMapping) {
        auto *mapping = dynamic_cast<CRackForSceneWithEffectMapping *>(m_rack);
        if (p && mapping && mapping->mappingItem()) {
            if (added)
                p->appendMappingItem(mapping->mappingItem());
            else
                p->removeMappingItem(mapping->mappingItem());
        }
    } else if (type == CRackForScene::KindSteps) {
        // Once the steps rack has left the scene again none of its steps is
        // the edited scene's, so the selection empties.
        QList<CStep *> steps;
        auto *stepsRack = dynamic_cast<CRackForSceneWithSteps *>(m_rack);
        if (added && stepsRack) {
            if (CStep *step = stepsRack->step(stepsRack->currentStepIndex()))
                steps.append(step);
        }
        CTriggerHost::instance()->selectSteps(steps);
    }
}

void ChangeSceneTypeCommand::redo()
{
    QTimerLocker lock("ChangeSceneTypeCommand::redo");
    m_ownsOld = m_scene != nullptr;
    if (m_scene) {
        // The old racks' areas go off the plan with them: the plan must not
        // list an area that is freed with its rack when this command goes.
        if (CZentrova5Project *p = project()) {
            m_oldAreas.clear();
            // Must come before setRack, because mappingAreas reads the racks the scene has at that
            // moment. Only areas really on the plan are noted for undo.
            for (CMappingItem *area : mappingAreas(m_scene)) {
                if (p->containsMappingItem(area)) {
                    p->removeMappingItem(area);
                    m_oldAreas.append(area);
                }
            }
        }
        m_scene->setRack(m_rack);
        CLiveSettings &settings = m_scene->liveSettings();
        // Without a rack all five play settings are reset. With a timeline rack the scene keeps
        // its loop mode and count and has the other three reset. Any other rack leaves all five as
        // they are.
        if (!m_rack) {
            settings.setLoopMode(0);
            settings.setLoop(0);
            settings.setBounceMode(false);
            settings.setPlayDirection(1);
            settings.setPlayTrigger(0);
        } else if (m_rack->type() == CRackForScene::KindTimeline) {
            settings.setBounceMode(false);
            settings.setPlayDirection(1);
            settings.setPlayTrigger(0);
        }
        m_scene->setAttributeValueMode(0);
        refreshNewRack(true);
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void ChangeSceneTypeCommand::undo()
{
    QTimerLocker lock("ChangeSceneTypeCommand::undo");
    // The scene takes the old racks back, so the new one is the command's to free.
    m_ownsOld = false;
    if (m_scene) {
        m_scene->setRacks(m_oldRacks);
        CLiveSettings &settings = m_scene->liveSettings();
        settings.setLoopMode(m_loopMode);
        settings.setLoop(float(m_loop));
        settings.setBounceMode(m_bounceMode);
        settings.setPlayDirection(m_playDirection);
        settings.setPlayTrigger(m_playTrigger);
        m_scene->setAttributeValueMode(m_attributeValueMode);
        if (CZentrova5Project *p = project()) {
            for (CMappingItem *area : qAsConst(m_oldAreas))
                p->appendMappingItem(area);
        }
        m_oldAreas.clear();
        // Comes last, when m_rack is already out of the scene; its area leaves the plan, so
        // deleting the rack later leaves no stale entry there.
        refreshNewRack(false);
    }
    emit updateView();
    QVexUndoCommand::undo();
}

#include "moc_LiveSceneCommands.cpp"

/*
 * Undo commands that change which beams are selected: in the show's named selections, in the
 * plan's current selection, and in effect racks and scenes. The commands for adding, modifying and
 * removing a named selection wrap a base command for the show's list and between them keep the
 * fixture group, the mappings and the bound racks in step with it. The Change commands take or
 * read the old value when they are built and then swap between old and new in redo and undo.
 * Racks, scenes and named selections are held by plain pointer, so they must still exist whenever
 * the command runs.
 */
#include "ProgramBeamSelectionCommands.h"

#include "CFixtureGroup.h"
#include "CRack.h"
#include "CRackForSceneWithEffectAndPreset.h"
#include "CSceneLive.h"
#include "CShow.h"
#include "CZentrova5Project.h"
#include "QTimerLocker.h"
#include "QtVexMappingManager.h"

namespace {

// Every rack that follows the named selection, in disabled and setup-page
// scenes too: all of them are saved, and a rack left bound to a removed
// selection would write the selection after the command has freed it.
QList<CRackForScene *> racksBoundTo(const CFixtureBeamSelectionsShow *selection)
{
    QList<CRackForScene *> racks;
    CZentrova5Project *project = CZentrova5Project::instance();
    // A null selection has to stop here: racks on their own beams have a null link too, so the
    // comparison below would report them as bound.
    if (!project || !selection)
        return racks;
    QList<CScene *> scenes = project->getScenes(false);
    scenes += project->setupPageScenes();
    for (CScene *scene : qAsConst(scenes)) {
        // Scenes without racks cannot follow a selection and are passed over.
        auto *withRacks = dynamic_cast<CSceneWithRack *>(scene);
        if (!withRacks)
            continue;
        for (CRackForScene *rack : withRacks->racks()) {
            if (rack->linkedSelection() == selection)
                racks.append(rack);
        }
    }
    return racks;
}

// Limits the per-feature switching to four kinds of rack. Another kind keeps its feature entries
// as they are, even if the cast in switchFeatureBeams would succeed for it.
bool switchesFeatures(const CRackForScene *rack)
{
    switch (rack->type()) {
    case CRackForScene::KindChaser:
    case CRackForScene::KindValueMapping:
    case CRackForScene::KindValue:
    case CRackForScene::KindCurve:
        return true;
    default:
        return false;
    }
}

// The beams of `off` that a feature lists go off, then those of `on` go on.
void switchFeatureBeams(CRackForScene *rack, const CFixtureBeamSelections &off, const CFixtureBeamSelections &on)
{
    if (!switchesFeatures(rack))
        return;
    auto *features = dynamic_cast<CRackForSceneWithEffectAndPreset *>(rack);
    if (!features)
        return;
    const int count = features->presets().size();
    // A beam in both lists ends up on, because the second loop runs last. With `off` holding beams
    // 1 and 2 and `on` holding 2 and 3, beam 1 goes off, 2 goes off and on again, and 3 goes on.
    // Swapping the two loops would leave beam 2 dark.
    for (int f = 0; f < count; ++f) {
        for (int i = 0; i < off.count(); ++i)
            features->setFeatureBeamOn(f, off.itemAt(i)->beam, false);
        for (int i = 0; i < on.count(); ++i)
            features->setFeatureBeamOn(f, on.itemAt(i)->beam, true);
    }
}

} // namespace

// --- AddPXRBeamSelectionCommand ----------------------------------------------------

AddPXRBeamSelectionCommand::AddPXRBeamSelectionCommand(CFixtureGroup *group, CFixtureBeamSelectionsShow *selection,
                                                       int index, QUndoCommand *parent, IUndoCommandView *view)
    : AddBeamSelectionCommand(selection, index, parent, view)
    , m_group(group)
    , m_selection(selection)
{
}

// Mappings are discarded only if the command still owns the selection, that is, when the selection
// is not in the show. Otherwise they are in use and must stay. This runs before the base
// destructor, so m_selection can still be used to find them.
AddPXRBeamSelectionCommand::~AddPXRBeamSelectionCommand()
{
    if (!ownsSelection())
        return;
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->discardSelectionMappings(m_selection);
}

void AddPXRBeamSelectionCommand::redo()
{
    QTimerLocker lock("AddPXRBeamSelectionCommand::redo");
    if (m_group)
        m_group->insertBeamSelection(m_selection, -1);
    AddBeamSelectionCommand::redo();
    // Mappings come back last, once the selection is in its group and in the show again.
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->restoreSelectionMappings(m_selection);
}

void AddPXRBeamSelectionCommand::undo()
{
    QTimerLocker lock("AddPXRBeamSelectionCommand::undo");
    // The reverse of redo: mappings are parked while the selection is still in place, then it
    // leaves the group, and the base command takes it out of the show last.
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->parkSelectionMappings(m_selection);
    if (m_group)
        m_group->removeBeamSelection(m_selection);
    AddBeamSelectionCommand::undo();
}

// --- ModifyPXRBeamSelectionCommand -------------------------------------------------

ModifyPXRBeamSelectionCommand::ModifyPXRBeamSelectionCommand(CFixtureBeamSelectionsShow *selection,
                                                             const CFixtureBeamSelections &content,
                                                             QUndoCommand *parent, IUndoCommandView *view)
    : ModifyBeamSelectionCommand(selection, content, parent, view)
    , m_selection(selection)
    , m_racks(racksBoundTo(selection))
{
}

// The pointer is the same as before; setting it again is what makes the racks take up the changed
// contents. A shortcut in setLinkedSelection for an unchanged pointer would leave the effects
// sized for the old beams.
void ModifyPXRBeamSelectionCommand::rebind()
{
    for (CRackForScene *rack : qAsConst(m_racks))
        rack->setLinkedSelection(m_selection);
}

void ModifyPXRBeamSelectionCommand::redo()
{
    QTimerLocker lock("ModifyPXRBeamSelectionCommand::redo ");
    // The base command has to write the new contents first, since rebind() makes the racks read
    // them.
    ModifyBeamSelectionCommand::redo();
    rebind();
}

void ModifyPXRBeamSelectionCommand::undo()
{
    QTimerLocker lock("ModifyPXRBeamSelectionCommand::undo ");
    // Same order as in redo: the old contents are back before the racks read the selection again.
    ModifyBeamSelectionCommand::undo();
    rebind();
}

// --- RemovePXRBeamSelectionCommand -------------------------------------------------

RemovePXRBeamSelectionCommand::RemovePXRBeamSelectionCommand(CFixtureGroup *group,
                                                             CFixtureBeamSelectionsShow *selection,
                                                             QUndoCommand *parent, IUndoCommandView *view)
    : RemoveBeamSelectionCommand(selection, parent, view)
    , m_group(group)
    , m_selection(selection)
    , m_index(CShow::instance() ? CShow::instance()->beamSelections().indexOf(selection) : -1)
    , m_racks(racksBoundTo(selection))
{
}

// The mirror of the add command: here the selection is owned while the removal is in force. After
// an undo it belongs to the show again and its mappings are left alone.
RemovePXRBeamSelectionCommand::~RemovePXRBeamSelectionCommand()
{
    if (!ownsSelection())
        return;
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->discardSelectionMappings(m_selection);
}

void RemovePXRBeamSelectionCommand::redo()
{
    QTimerLocker lock("RemovePXRBeamSelectionCommand::redo ");
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->parkSelectionMappings(m_selection);
    if (m_group)
        m_group->removeBeamSelection(m_selection);
    // A null link puts each rack back on its own beams. It must happen before the selection is
    // gone for good, and m_racks is the only note of which racks to bind again on undo.
    for (CRackForScene *rack : qAsConst(m_racks))
        rack->setLinkedSelection(nullptr);
    // The plan reads the active selection: it must not name a removed one.
    CZentrova5Project *project = CZentrova5Project::instance();
    // Read on each redo rather than once in the constructor, because another selection may have
    // become active between an undo and the next redo.
    m_wasActive = project && project->activeBeamSelection() == m_selection;
    if (m_wasActive)
        project->setActiveBeamSelection(nullptr);
    RemoveBeamSelectionCommand::redo();
}

void RemovePXRBeamSelectionCommand::undo()
{
    QTimerLocker lock("RemovePXRBeamSelectionCommand::undo ");
    if (m_group)
        m_group->insertBeamSelection(m_selection, qMax(0, m_index));
    // Binds exactly the racks that followed the selection when the command was built.
    for (CRackForScene *rack : qAsConst(m_racks))
        rack->setLinkedSelection(m_selection);
    // The active selection is touched only if this command cleared it, so an undo does not
    // override a choice that had nothing to do with the removal.
    if (m_wasActive) {
        if (CZentrova5Project *project = CZentrova5Project::instance())
            project->setActiveBeamSelection(m_selection);
    }
    RemoveBeamSelectionCommand::undo();
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->restoreSelectionMappings(m_selection);
}

// --- ChangeBeamSelectionCommand ----------------------------------------------------

ChangeBeamSelectionCommand::ChangeBeamSelectionCommand(const CFixtureBeamSelections &selection,
                                                       const CFixtureBeamSelections &old, IUndoCommandView *view,
                                                       QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_new(selection)
    , m_old(old)
{
    setText(tr("Change beam selection"));
    connectView(view);
}

ChangeBeamSelectionCommand::ChangeBeamSelectionCommand(CFixtureBeamSelectionsShow *selection,
                                                       const CFixtureBeamSelections &old, IUndoCommandView *view,
                                                       QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_old(old)
    , m_active(selection)
{
    setText(tr("Change beam selection"));
    // The beams are copied, so a later edit of the named selection does not alter what redo
    // announces. With a null selection m_new stays empty and no selection becomes active.
    if (selection)
        m_new = *selection;
    connectView(view);
}

void ChangeBeamSelectionCommand::connectView(IUndoCommandView *view)
{
    // A view that is null or does not implement IBeamSelectionView fails the cast and gets no
    // connection. The lambda holds a bare pointer to the listener, so the context object from
    // viewLifetime has to end the connection before the listener dies.
    if (auto *listener = dynamic_cast<IBeamSelectionView *>(view))
        connect(this, &ChangeBeamSelectionCommand::beamSelectionChanged, viewLifetime(listener, this),
                [listener](const CFixtureBeamSelections &selection) {
                    listener->onFixtureBeamSelectionChanged(selection);
                });
}

void ChangeBeamSelectionCommand::redo()
{
    // Set before the signal, so that a listener asking the project for its active selection
    // already finds the new one. The constructor that takes plain beams leaves m_active null,
    // which clears the active selection.
    if (CZentrova5Project *project = CZentrova5Project::instance())
        project->setActiveBeamSelection(m_active);
    // QVexUndoCommand::redo() is left out on purpose of the rule in the header: choosing beams
    // must not count as a change to the project.
    emit beamSelectionChanged(m_new);
}

void ChangeBeamSelectionCommand::undo()
{
    if (CZentrova5Project *project = CZentrova5Project::instance())
        project->setActiveBeamSelection(nullptr);
    emit beamSelectionChanged(m_old);
}

// --- ChangeBeamSelectionFromFxCommand ----------------------------------------------

ChangeBeamSelectionFromFxCommand::ChangeBeamSelectionFromFxCommand(const QList<CRackForScene *> &racks,
                                                                   const CFixtureBeamSelections &selection,
                                                                   IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_new(selection)
{
    setText(tr("Change FX beam selection"));
    // m_racks and m_old run in parallel: a null rack is skipped in both, so index i names a rack
    // and its former beams. The old beams are stored by value and survive the setSelections call
    // in redo.
    for (CRackForScene *rack : racks) {
        if (!rack)
            continue;
        m_racks.append(rack);
        m_old.append(rack->beamSelection());
    }
}

// A null rack gives an empty list, and redo and undo then only send their signals.
ChangeBeamSelectionFromFxCommand::ChangeBeamSelectionFromFxCommand(CRackForScene *rack,
                                                                   const CFixtureBeamSelections &selection,
                                                                   IUndoCommandView *view, QUndoCommand *parent)
    : ChangeBeamSelectionFromFxCommand(QList<CRackForScene *>{rack}, selection, view, parent)
{
}

void ChangeBeamSelectionFromFxCommand::redo()
{
    QTimerLocker lock("ChangeBeamSelectionFromFxCommand::redo");
    for (int i = 0; i < m_racks.size(); ++i) {
        m_racks.at(i)->setSelections(m_new);
        // The beams that leave are this rack's own old ones, so racks that started with different
        // beams each switch off a different set.
        switchFeatureBeams(m_racks.at(i), m_old.at(i), m_new);
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void ChangeBeamSelectionFromFxCommand::undo()
{
    QTimerLocker lock("ChangeBeamSelectionFromFxCommand::undo");
    for (int i = 0; i < m_racks.size(); ++i) {
        m_racks.at(i)->setSelections(m_old.at(i));
        // The same call with the roles exchanged: the new beams go off, then the rack's old ones
        // go on.
        switchFeatureBeams(m_racks.at(i), m_new, m_old.at(i));
    }
    emit updateView();
    QVexUndoCommand::undo();
}

// --- ChangeBeamSelectionOfSceneCommand ---------------------------------------------

ChangeBeamSelectionOfSceneCommand::ChangeBeamSelectionOfSceneCommand(const QList<CSceneLive *> &scenes,
                                                                     const CFixtureBeamSelections &selection,
                                                                     IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_new(selection)
{
    setText(tr("Change Scene beam selection"));
    // Scenes and their former beams are kept at matching positions, with null scenes left out of
    // both lists.
    for (CSceneLive *scene : scenes) {
        if (!scene)
            continue;
        m_scenes.append(scene);
        m_old.append(scene->beamSelection());
    }
}

void ChangeBeamSelectionOfSceneCommand::redo()
{
    QTimerLocker lock("ChangeBeamSelectionOfSceneCommand::redo");
    for (CSceneLive *scene : qAsConst(m_scenes))
        scene->setBeamSelection(m_new);
    emit updateView();
    QVexUndoCommand::redo();
}

void ChangeBeamSelectionOfSceneCommand::undo()
{
    QTimerLocker lock("ChangeBeamSelectionOfSceneCommand::undo");
    // Redo gives the scenes one common selection, while undo has to hand each scene its own old
    // one, hence the loop by index.
    for (int i = 0; i < m_scenes.size(); ++i)
        m_scenes.at(i)->setBeamSelection(m_old.at(i));
    emit updateView();
    QVexUndoCommand::undo();
}

// --- ChangeBeamSelectionsShowFromFxCommand -----------------------------------------

ChangeBeamSelectionsShowFromFxCommand::ChangeBeamSelectionsShowFromFxCommand(CRackForScene *rack,
                                                                             CFixtureBeamSelectionsShow *selection,
                                                                             IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_rack(rack)
    , m_new(selection)
    , m_old(rack ? rack->linkedSelection() : nullptr)
{
    // The old link may be null, meaning the rack used its own beams; undo then sets null again and
    // so returns it to them.
    setText(tr("Change FX beam selection"));
}

void ChangeBeamSelectionsShowFromFxCommand::redo()
{
    QTimerLocker lock("ChangeBeamSelectionsShowFromFxCommand::redo");
    // Without a rack there is nothing to bind, but the view update and the base call still take
    // place.
    if (m_rack)
        m_rack->setLinkedSelection(m_new);
    emit updateView();
    QVexUndoCommand::redo();
}

void ChangeBeamSelectionsShowFromFxCommand::undo()
{
    QTimerLocker lock("ChangeBeamSelectionsShowFromFxCommand::undo");
    if (m_rack)
        m_rack->setLinkedSelection(m_old);
    emit updateView();
    QVexUndoCommand::undo();
}

#include "moc_ProgramBeamSelectionCommands.cpp"

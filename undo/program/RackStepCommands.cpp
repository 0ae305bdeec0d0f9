/*
 * Undoable edits to a live scene's list of racks and to the list of steps in a steps rack. The
 * commands hold raw pointers and move those objects in and out of the scene or rack; where objects
 * can end up outside, a flag flipped by redo and undo tells the destructor which ones to delete.
 * Commands that shift positions record indexes, and undo puts them back last first. Such an index
 * fits only the list as the command left it, so redo and undo must alternate in strict stack
 * order. The step commands finish by seeking and selecting through the shared helpers.
 */
#include "RackStepCommands.h"

#include "CRackForSceneWithEffectMapping.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneLive.h"
#include "CShowWithScene.h"
#include "CStep.h"
#include "CTriggerHost.h"
#include "QTimerLocker.h"
#include "QVexPoolWait.h"
#include "CrashThreadStack.h"

#include <QtConcurrent>

namespace {

// The racks whose pixel-mapping area the 2D view draws from the show's list.
CMappingItem *mappingAreaOf(const CRackForScene *rack)
{
    // The kind is tested before the cast, so a rack of another kind yields null even if its class
    // carries a mapping. Callers take null as no area to list.
    if (!rack || (rack->type() != CRackForScene::KindColorMapping && rack->type() != CRackForScene::KindValueMapping))
        return nullptr;
    auto *mapping = dynamic_cast<const CRackForSceneWithEffectMapping *>(rack);
    return mapping ? mapping->mappingItem() : nullptr;
}

// Null when there is no show or it is not a CShowWithScene; the callers then leave the list of
// areas alone.
CShowWithScene *currentShow()
{
    return dynamic_cast<CShowWithScene *>(CShow::instance());
}

void moveRackEntry(CSceneLive *scene, int from, int to)
{
    // The move is made on a copy, and the scene gets the new order in one call.
    QList<CRackForScene *> racks = scene->racks();
    // QList::move needs both positions in range. The test also makes a rack the scene does not
    // hold, whose indexOf is -1, a move that does nothing.
    if (from < 0 || from >= racks.size() || to < 0 || to >= racks.size())
        return;
    racks.move(from, to);
    scene->setRacks(racks);
}

// The scene editor follows the step commands: the play position goes to the
// time, and the main window selects the steps and loads the first.
void showSteps(CRackForSceneWithSteps *rack, const VEXTime &time, const QList<CStep *> &selection)
{
    // A rack without a scene skips the seek, but the selection is still handed on.
    if (CSceneLive *scene = rack->scene())
        scene->seek(time);
    CTriggerHost::instance()->selectSteps(selection);
}

// The time is looked up in the rack as it stands, so callers ask after their change, once the
// first step is at its new place. An empty list gives a default VEXTime.
VEXTime startOfFirst(const CRackForSceneWithSteps *rack, const QList<CStep *> &steps)
{
    return steps.isEmpty() ? VEXTime() : rack->stepStartTime(steps.first());
}

// A null entry when the rack has no step left, as the steps table expects.
void showRackStart(CRackForSceneWithSteps *rack)
{
    showSteps(rack, VEXTime(), QList<CStep *>{rack->step(0)});
}

} // namespace

// --- racks -------------------------------------------------------------------

AddSceneRackCommand::AddSceneRackCommand(CSceneLive *scene, CRackForScene *rack, int index, IUndoCommandView *view,
                                         QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_scene(scene)
    , m_rack(rack)
    , m_index(index)
{
    setText(tr("Add Scene Rack"));
}

AddSceneRackCommand::~AddSceneRackCommand()
{
    if (m_owns)
        delete m_rack;
}

void AddSceneRackCommand::redo()
{
    QTimerLocker lock("AddSceneRackCommand::redo");
    m_owns = false;
    m_scene->insertRack(m_rack, m_index);
    if (CMappingItem *area = mappingAreaOf(m_rack)) {
        if (CShowWithScene *show = currentShow())
            show->insertMappingItem(area, m_index < 0 ? -1 : m_index);
    }
    // The lock lives to the end of the function, so slots connected directly to this signal run
    // while it is held.
    emit updateView();
    QVexUndoCommand::redo();
}

void AddSceneRackCommand::undo()
{
    QTimerLocker lock("AddSceneRackCommand::undo");
    m_scene->removeRack(m_rack);
    // The area leaves the show's list together with its rack; otherwise the show would keep
    // listing the area of a rack the command may delete.
    if (CMappingItem *area = mappingAreaOf(m_rack)) {
        if (CShowWithScene *show = currentShow())
            show->removeMappingItem(area);
    }
    m_owns = true;
    emit updateView();
    QVexUndoCommand::undo();
}

MoveSceneRackCommand::MoveSceneRackCommand(CSceneLive *scene, const QList<CRackForScene *> &racks, int target,
                                           IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_scene(scene)
    , m_racks(racks)
    , m_target(target)
{
    setText(tr("Move Scene Rack"));
}

void MoveSceneRackCommand::redo()
{
    QTimerLocker lock("MoveSceneRackCommand::redo");
    // Redo can run again after an undo, and undo pairs these indexes with m_racks by position, so
    // old entries must go.
    m_oldIndexes.clear();
    int position = m_target;
    // With A B C D E, racks D and E and target 1, D goes from 3 to 1, the target becomes 2 and E
    // goes from 4 to 2: A D E B C. With A and B and target 3, both leave from index 0 and land at
    // 3: C D A B E.
    for (CRackForScene *rack : qAsConst(m_racks)) {
        const int old = m_scene->racks().indexOf(rack);
        m_oldIndexes.append(old);
        moveRackEntry(m_scene, old, position);
        // Moving down takes the entry out above the target, so the target
        // itself keeps the next one in list order.
        if (position < old)
            ++position;
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void MoveSceneRackCommand::undo()
{
    QTimerLocker lock("MoveSceneRackCommand::undo");
    // Each index was taken after the earlier racks had moved, so the last move is taken back
    // first: from A D E B C, E returns to 4, then D to 3.
    for (int i = m_racks.size() - 1; i >= 0; --i) {
        if (i < m_oldIndexes.size())
            moveRackEntry(m_scene, m_scene->racks().indexOf(m_racks.at(i)), m_oldIndexes.at(i));
    }
    emit updateView();
    QVexUndoCommand::undo();
}

// Place and value mode are read here and not in redo, so the rack must still be in the scene when
// the command is built.
RemoveSceneRackCommand::RemoveSceneRackCommand(CSceneLive *scene, CRackForScene *rack, IUndoCommandView *view,
                                               QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_scene(scene)
    , m_rack(rack)
    , m_index(scene->racks().indexOf(rack))
    , m_attributeValueMode(scene->attributeValueMode())
{
    setText(tr("Remove Scene Rack"));
}

RemoveSceneRackCommand::~RemoveSceneRackCommand()
{
    if (m_owns)
        delete m_rack;
}

void RemoveSceneRackCommand::redo()
{
    QTimerLocker lock("RemoveSceneRackCommand::redo");
    m_scene->removeRack(m_rack);
    m_owns = true;
    if (CMappingItem *area = mappingAreaOf(m_rack)) {
        if (CShowWithScene *show = currentShow()) {
            // Must be asked before the removal. It is -1 when the show does not list the area,
            // which tells undo to add nothing.
            m_areaIndex = show->mappingItems().indexOf(area);
            show->removeMappingItem(area);
        }
    }
    // A scene left without racks keeps its mode; in a relative scene that still has some, a single
    // position or curve rack is enough to stay relative.
    if (!m_scene->racks().isEmpty() && m_attributeValueMode == CScene::Relative) {
        bool relativeRackLeft = false;
        for (const CRackForScene *rack : m_scene->racks()) {
            if (rack->type() == CRackForScene::KindPosition || rack->type() == CRackForScene::KindCurve)
                relativeRackLeft = true;
        }
        if (!relativeRackLeft)
            m_scene->setAttributeValueMode(CScene::Absolute);
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void RemoveSceneRackCommand::undo()
{
    QTimerLocker lock("RemoveSceneRackCommand::undo");
    m_scene->insertRack(m_rack, m_index);
    m_owns = false;
    // An area the show did not list before the removal is not added now.
    CMappingItem *area = mappingAreaOf(m_rack);
    if (area && m_areaIndex >= 0) {
        if (CShowWithScene *show = currentShow())
            show->insertMappingItem(area, m_areaIndex);
    }
    if (m_attributeValueMode == CScene::Relative && m_scene->attributeValueMode() != CScene::Relative)
        m_scene->setAttributeValueMode(CScene::Relative);
    emit updateView();
    QVexUndoCommand::undo();
}

// --- steps -------------------------------------------------------------------

AddStepCommand::AddStepCommand(CRackForSceneWithSteps *rack, const QList<CStep *> &steps, int index,
                               IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_rack(rack)
    , m_steps(steps)
    , m_index(index)
{
    setText(tr("Add step(s)"));
}

AddStepCommand::AddStepCommand(CRackForSceneWithSteps *rack, CStep *step, int index, IUndoCommandView *view,
                               QUndoCommand *parent)
    : AddStepCommand(rack, QList<CStep *>{step}, index, view, parent)
{
}

AddStepCommand::~AddStepCommand()
{
    if (m_owns)
        qDeleteAll(m_steps);
}

void AddStepCommand::redo()
{
    QTimerLocker lock("AddStepCommand::redo");
    m_owns = false;
    // Inserting backwards at one fixed index keeps the order: for X and Y at 2, Y goes in at 2,
    // then X at 2 pushes Y to 3. Appending needs the forward order instead.
    if (m_index >= 0) {
        for (int i = m_steps.size() - 1; i >= 0; --i)
            m_rack->addStep(m_steps.at(i), m_index);
    } else {
        for (CStep *step : qAsConst(m_steps))
            m_rack->addStep(step, -1);
    }
    showSteps(m_rack, startOfFirst(m_rack, m_steps), m_steps);
    emit updateView();
    QVexUndoCommand::redo();
}

void AddStepCommand::undo()
{
    QTimerLocker lock("AddStepCommand::undo");
    m_owns = true;
    for (CStep *step : qAsConst(m_steps))
        m_rack->removeStep(step);
    // Moves the selection off the steps just taken out, which the destructor may now delete.
    showRackStart(m_rack);
    emit updateView();
    QVexUndoCommand::undo();
}

ModifyStepCommand::ModifyStepCommand(CRackForSceneWithSteps *rack, const QList<CStep *> &oldSteps,
                                     const QList<CStep *> &newSteps, IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_rack(rack)
    , m_oldSteps(oldSteps)
    , m_newSteps(newSteps)
{
    setText(tr("Modify step(s)"));
    // The old steps must be in the rack at this point. Replacing shifts nothing, so the same
    // indexes serve redo and undo.
    for (const CStep *step : oldSteps)
        m_indexes.append(rack->indexOfStep(step));
}

ModifyStepCommand::~ModifyStepCommand()
{
    qDeleteAll(m_done ? m_oldSteps : m_newSteps);
}

void ModifyStepCommand::apply(const QList<CStep *> &steps)
{
    const int n = qMin(m_indexes.size(), steps.size());
    for (int i = 0; i < n; ++i)
        m_rack->replaceStep(m_indexes.at(i), steps.at(i));
    showSteps(m_rack, startOfFirst(m_rack, steps), steps);
}

void ModifyStepCommand::redo()
{
    QTimerLocker lock("ModifyStepCommand::redo");
    m_done = true;
    apply(m_newSteps);
    emit updateView();
    QVexUndoCommand::redo();
}

void ModifyStepCommand::undo()
{
    QTimerLocker lock("ModifyStepCommand::undo");
    m_done = false;
    apply(m_oldSteps);
    emit updateView();
    QVexUndoCommand::undo();
}

// The -1 is resolved against the rack as it is at construction: with five steps it becomes 4.
MoveStepCommand::MoveStepCommand(CRackForSceneWithSteps *rack, const QList<CStep *> &steps, int target,
                                 IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_rack(rack)
    , m_steps(steps)
    , m_target(target == -1 ? rack->steps().size() - 1 : target)
{
    setText(tr("Move step(s)"));
}

void MoveStepCommand::redo()
{
    QTimerLocker lock("MoveStepCommand::redo");
    m_oldIndexes.clear();
    int position = m_target;
    // The target advances past each step that came from further down: steps at 4 and 6 moved to 2
    // land at 2 and 3.
    for (CStep *step : qAsConst(m_steps)) {
        const int old = m_rack->indexOfStep(step);
        m_oldIndexes.append(old);
        m_rack->moveStep(step, position);
        if (position < old)
            ++position;
    }
    showSteps(m_rack, startOfFirst(m_rack, m_steps), m_steps);
    emit updateView();
    QVexUndoCommand::redo();
}

void MoveStepCommand::undo()
{
    QTimerLocker lock("MoveStepCommand::undo");
    for (int i = m_steps.size() - 1; i >= 0; --i) {
        if (i < m_oldIndexes.size())
            m_rack->moveStep(m_steps.at(i), m_oldIndexes.at(i));
    }
    showSteps(m_rack, startOfFirst(m_rack, m_steps), m_steps);
    emit updateView();
    QVexUndoCommand::undo();
}

RemoveStepCommand::RemoveStepCommand(CRackForSceneWithSteps *rack, const QList<CStep *> &steps, IUndoCommandView *view,
                                     QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_rack(rack)
    , m_steps(steps)
{
    setText(tr("Delete step(s)"));
}

RemoveStepCommand::~RemoveStepCommand()
{
    // True only while the last call was redo; before the first redo the steps still belong to the
    // rack.
    if (m_owns)
        qDeleteAll(m_steps);
}

void RemoveStepCommand::redo()
{
    QTimerLocker lock("RemoveStepCommand::redo");
    m_owns = true;
    m_indexes.clear();
    // Each index is read just before its own removal, in the list already shortened: taking B and
    // C out of A B C D records 1 for both.
    for (CStep *step : qAsConst(m_steps)) {
        m_indexes.append(m_rack->indexOfStep(step));
        m_rack->removeStep(step);
    }
    showRackStart(m_rack);
    emit updateView();
    QVexUndoCommand::redo();
}

void RemoveStepCommand::undo()
{
    QTimerLocker lock("RemoveStepCommand::undo");
    m_owns = false;
    // Last first, C goes back at 1 for A C D, then B at 1 for A B C D. Forward order would leave
    // the two swapped.
    for (int i = m_steps.size() - 1; i >= 0; --i) {
        if (i < m_indexes.size())
            m_rack->addStep(m_steps.at(i), m_indexes.at(i));
    }
    showSteps(m_rack, startOfFirst(m_rack, m_steps), m_steps);
    emit updateView();
    QVexUndoCommand::undo();
}

CompressStepsCommand::CompressStepsCommand(CRackForSceneWithSteps *rack, float tolerance, IUndoCommandView *view,
                                           QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
    , m_rack(rack)
    , m_oldSteps(rack->steps())
{
    QTimerLocker lock("compressSteps ");
    QList<CStep *> &result = m_newSteps;
    // The task writes straight into m_newSteps by reference, which holds because the constructor
    // waits for it to finish before going on.
    QVexPoolWait::waitFor(QtConcurrent::run([rack, tolerance, &result] {
        CrashThreadStack::prepare();
        rack->compressSteps(result, tolerance);
    }));
    setText(tr("Compress list of steps"));
}

CompressStepsCommand::~CompressStepsCommand()
{
    // The two lists must not share step objects, or this would delete steps the rack still holds.
    qDeleteAll(m_applied ? m_oldSteps : m_newSteps);
}

void CompressStepsCommand::exchange(const QList<CStep *> &out, const QList<CStep *> &in)
{
    // The outgoing steps leave first, so the incoming list, appended as a whole, keeps its own
    // order from the start of the emptied rack.
    for (CStep *step : out)
        m_rack->removeStep(step);
    m_rack->insertSteps(in, -1);
    showRackStart(m_rack);
}

void CompressStepsCommand::redo()
{
    QTimerLocker lock("CompressStepsCommand::redo");
    m_applied = true;
    exchange(m_oldSteps, m_newSteps);
    emit updateView();
    QVexUndoCommand::redo();
}

void CompressStepsCommand::undo()
{
    QTimerLocker lock("CompressStepsCommand::undo");
    m_applied = false;
    exchange(m_newSteps, m_oldSteps);
    emit updateView();
    QVexUndoCommand::undo();
}

#include "moc_RackStepCommands.cpp"

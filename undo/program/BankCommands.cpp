/*
 * Undoable edits of the project's bank list: adding, recolouring, duplicating, moving, removing
 * and renaming a bank. Constructors gather old values and build new banks, while the list itself
 * changes in redo and undo. In the add, duplicate and remove commands m_owns says whether the bank
 * is outside the project, and the destructor frees it only then. Taking a bank out parks its
 * mappings and those of its scenes, and putting it back restores them. Each redo and undo ends
 * with updateView and then the base call, which marks the project modified.
 */
#include "BankCommands.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CSuperSceneTLBlockScene.h"
#include "CTimeLine.h"
#include "CZentrova5Project.h"
#include "LiveSceneReferences.h"
#include "QTimerLocker.h"
#include "QtVexMappingManager.h"
#include "UniqueCopyName.h"
#include "Zentrova5Engine.h"

#include <QCoreApplication>

using namespace LiveSceneReferences;

namespace {

// Scenes of another type are skipped, and a null bank gives an empty list. The result is a list of
// its own, so freeBank can free the scenes while walking it.
QList<CSceneLive *> scenesOf(const CSceneBank *bank)
{
    QList<CSceneLive *> scenes;
    if (!bank)
        return scenes;
    for (CScene *scene : *bank) {
        if (auto *live = dynamic_cast<CSceneLive *>(scene))
            scenes.append(live);
    }
    return scenes;
}

// The bank's own mappings and, when given, those of its scenes.
void parkBank(CSceneBank *bank, const QList<CSceneLive *> &scenes)
{
    // Without a manager the bank's own mappings are skipped, but the scenes are still parked.
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->parkBankMappings(bank);
    for (CSceneLive *scene : scenes)
        parkScene(scene);
}

// The counterpart of parkBank; pass the same scenes to both, or a scene's mappings stay parked.
void restoreBank(CSceneBank *bank, const QList<CSceneLive *> &scenes)
{
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->restoreBankMappings(bank);
    for (CSceneLive *scene : scenes)
        restoreScene(scene);
}

// A bank out of the project goes with its scenes and whatever is parked for
// them.
void freeBank(CSceneBank *bank)
{
    // The scenes are listed first because the bank is the way to reach them. Parked mappings are
    // discarded while the bank pointer is still valid, and the bank is deleted last.
    const QList<CSceneLive *> scenes = scenesOf(bank);
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->discardBankMappings(bank);
    for (CSceneLive *scene : scenes)
        freeScene(scene);
    delete bank;
}

} // namespace

// --- Add ----------------------------------------------------------------------------------

AddBankCommand::AddBankCommand(QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
{
    setText(tr("Add Bank"));
    CZentrova5Project *p = project();
    // Built once here and not in redo, so a redo after an undo brings back the same objects and
    // pointers held by later commands stay valid.
    m_bank = new CSceneBank;
    auto *scene = new CSceneLive;
    m_bank->addScene(scene);
    const QString name = p ? p->newBankName(m_bank->name())
                           : QCoreApplication::translate("CZentrova5Project", "Bank") + QStringLiteral(" 1");
    m_bank->setUniqueName(name);
    // The new bank is not in the list yet, so bankCount() is the index it will get: with 3 banks
    // present it takes colour 3, counted from 0. Its scene starts with the same colour.
    m_bank->setColor(Zentrova5Engine::defaultColorAt(p ? p->bankCount() : 0));
    scene->setColor(m_bank->color());
}

AddBankCommand::~AddBankCommand()
{
    // m_owns starts true, so a command destroyed before its first redo frees its bank as well.
    if (m_owns)
        freeBank(m_bank);
}

void AddBankCommand::redo()
{
    QTimerLocker lock("AddBankCommand::redo");
    m_owns = false;
    if (CZentrova5Project *p = project())
        p->appendBank(m_bank);
    // value(0) gives null instead of failing when the bank has no live scene. Undo parks by the
    // same rule, so the two calls match.
    CSceneLive *first = scenesOf(m_bank).value(0);
    restoreBank(m_bank, first ? QList<CSceneLive *>{first} : QList<CSceneLive *>());
    emit updateView();
    QVexUndoCommand::redo();
}

void AddBankCommand::undo()
{
    QTimerLocker lock("AddBankCommand::undo");
    // From here until the next redo, this command is what keeps the bank alive.
    m_owns = true;
    if (CZentrova5Project *p = project())
        p->removeBank(m_bank);
    CSceneLive *first = scenesOf(m_bank).value(0);
    parkBank(m_bank, first ? QList<CSceneLive *>{first} : QList<CSceneLive *>());
    emit updateView();
    QVexUndoCommand::undo();
}

// --- Colour -------------------------------------------------------------------------------

ChangeColorBankCommand::ChangeColorBankCommand(CSceneBank *bank, const QColor &color, QUndoCommand *parent,
                                               IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_bank(bank)
    , m_new(color)
    , m_old(bank ? bank->color() : QColor())
{
    setText(tr("Change Bank Color"));
}

void ChangeColorBankCommand::redo()
{
    // A null bank is left out, but the view refresh and the modified mark still follow.
    if (m_bank)
        m_bank->setColor(m_new);
    emit updateView();
    QVexUndoCommand::redo();
}

void ChangeColorBankCommand::undo()
{
    if (m_bank)
        m_bank->setColor(m_old);
    emit updateView();
    QVexUndoCommand::undo();
}

// --- Duplicate ----------------------------------------------------------------------------

DuplicateBankCommand::DuplicateBankCommand(int index, QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_index(index + 1)
{
    // The copy goes one place after its source: duplicating bank 2 inserts at index 3.
    setText(tr("Duplicate Bank"));
    CZentrova5Project *p = project();
    const CSceneBank *source = p ? p->bankAt(index) : nullptr;
    // m_bank stays null for an index without a bank, and redo and undo then skip their bank work.
    if (!source)
        return;
    // The source's own name is in the list too, so the copy's name is chosen against every bank
    // present.
    QStringList names;
    for (int i = 0; i < p->bankCount(); ++i)
        names << p->bankAt(i)->name();
    m_bank = new CSceneBank;
    m_bank->setUniqueName(uniqueCopyName(source->name(), names));
    m_bank->setColor(source->color());
    // The tick writes the sources' output tables and renders their racks.
    QTimerLocker lock("DuplicateBankCommand::DuplicateBankCommand");
    // The lock taken above lasts to the end of the constructor and so covers all the copying; redo
    // takes its own later.
    for (CSceneLive *scene : scenesOf(source))
        m_bank->addScene(p->copyScene(scene));
}

DuplicateBankCommand::~DuplicateBankCommand()
{
    if (m_owns)
        freeBank(m_bank);
}

void DuplicateBankCommand::redo()
{
    QTimerLocker lock("DuplicateBankCommand::redo");
    m_owns = false;
    if (m_bank) {
        if (CZentrova5Project *p = project())
            p->insertBank(m_bank, m_index);
        // The areas are shown once the bank is in the project; undo hides them after it has left.
        // Both take all live scenes of the copy, not just the first as AddBankCommand does.
        for (const CSceneLive *scene : scenesOf(m_bank))
            showMappingAreas(scene);
        restoreBank(m_bank, scenesOf(m_bank));
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void DuplicateBankCommand::undo()
{
    QTimerLocker lock("DuplicateBankCommand::undo");
    m_owns = true;
    if (m_bank) {
        if (CZentrova5Project *p = project())
            p->removeBank(m_bank);
        for (const CSceneLive *scene : scenesOf(m_bank))
            hideMappingAreas(scene);
        parkBank(m_bank, scenesOf(m_bank));
    }
    emit updateView();
    QVexUndoCommand::undo();
}

// --- Move ---------------------------------------------------------------------------------

MoveBankCommand::MoveBankCommand(int from, int to, QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_from(from)
    , m_to(to)
{
    // Only the two indexes are kept, so undo is right only while the list is in the order redo
    // left it.
    setText(tr("Move Bank"));
}

void MoveBankCommand::redo()
{
    QTimerLocker lock("MoveBankCommand::redo");
    if (CZentrova5Project *p = project())
        p->moveBank(m_from, m_to);
    // Sent after the move, when m_to is already the bank's place, and before updateView. The lock
    // is still held, so directly connected slots run under it.
    emit setCurrentIndex(m_to);
    emit updateView();
    QVexUndoCommand::redo();
}

void MoveBankCommand::undo()
{
    QTimerLocker lock("MoveBankCommand::undo");
    // The same call with the indexes swapped: a move from 1 to 3 is reversed by one from 3 to 1.
    if (CZentrova5Project *p = project())
        p->moveBank(m_to, m_from);
    emit setCurrentIndex(m_from);
    emit updateView();
    QVexUndoCommand::undo();
}

// --- Remove -------------------------------------------------------------------------------

RemoveBankCommand::RemoveBankCommand(CSceneBank *bank, int index, QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_index(index)
    , m_bank(bank)
{
    setText(tr("Delete Bank"));
    CZentrova5Project *p = project();
    if (!p || !bank)
        return;
    // The constructor only records references from outside the bank; redo detaches them.
    const QList<CSceneLive *> targets = scenesOf(bank);
    // Disabled scenes too: a block left on one would reach the bank's scenes
    // after this command has freed them, once the scene is played or saved.
    for (CScene *s : p->getScenes(false)) {
        // Scenes of the bank itself are passed over: their references to each other leave and
        // return with it.
        auto *scene = dynamic_cast<CSceneLive *>(s);
        if (!scene || scene->bank() == bank)
            continue;
        for (CSceneLive *target : targets) {
            // One pair per referrer and target, so a scene that jumps to two of the bank's scenes
            // is recorded twice.
            if (scene->releaseSettings().jumpTargets.contains(target->uuid()))
                m_jumps.append(qMakePair(scene, target));
        }
        // Blocks are collected with their track, which undo needs to put them back. Nothing is
        // removed here, so the tracks do not change while they are walked.
        forEachSceneBlock(scene, [&](CTimeLine *track, CSuperSceneTLBlockScene *block) {
            const CSceneLive *played = block->scene();
            if (played && played->bank() == bank)
                m_blocks.append(qMakePair(track, static_cast<CTimeLineBlock *>(block)));
        });
    }
}

RemoveBankCommand::~RemoveBankCommand()
{
    // When not owning, the bank is in the project and the recorded blocks are on their tracks, so
    // neither may be deleted.
    if (!m_owns)
        return;
    // The blocks name the bank's scenes; they go first.
    for (const auto &pair : qAsConst(m_blocks))
        delete pair.second;
    freeBank(m_bank);
}

void RemoveBankCommand::redo()
{
    QTimerLocker lock("RemoveBankCommand::redo");
    m_owns = true;
    const QList<CSceneLive *> scenes = scenesOf(m_bank);
    parkBank(m_bank, scenes);
    CZentrova5Project *p = project();
    if (p) {
        p->removeBank(m_bank);
        // The list is rebuilt on each redo, and only areas the project really held go in, so undo
        // adds back no others.
        m_areas.clear();
        for (const CSceneLive *scene : scenes) {
            for (CMappingItem *area : mappingAreas(scene)) {
                if (p->containsMappingItem(area)) {
                    p->removeMappingItem(area);
                    m_areas.append(area);
                }
            }
        }
    }
    for (const auto &pair : qAsConst(m_blocks))
        pair.first->removeBlock(pair.second);
    for (const auto &pair : qAsConst(m_jumps)) {
        CSceneLive *referrer = pair.first;
        referrer->removeJumpTarget(pair.second->uuid());
        SceneReleaseSettings &release = referrer->releaseSettings();
        // The mode is cleared only when the last target goes. With two recorded targets and no
        // others, the first pass leaves one and the second empties the list, so the referrer
        // enters m_clearedJumps once.
        if (release.jumpMode == SceneReleaseSettings::JumpTargets && release.jumpTargets.isEmpty()) {
            release.jumpMode = SceneReleaseSettings::JumpNone;
            m_clearedJumps.append(referrer);
        }
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void RemoveBankCommand::undo()
{
    QTimerLocker lock("RemoveBankCommand::undo");
    m_owns = false;
    if (CZentrova5Project *p = project()) {
        // The bank returns before the blocks and jump targets that name its scenes, so none of
        // them is put back while those scenes are still outside the project.
        p->insertBank(m_bank, m_index);
        for (CMappingItem *area : qAsConst(m_areas))
            p->appendMappingItem(area);
    }
    m_areas.clear();
    restoreBank(m_bank, scenesOf(m_bank));
    for (const auto &pair : qAsConst(m_blocks))
        pair.first->addBlock(pair.second);
    for (const auto &pair : qAsConst(m_jumps)) {
        CSceneLive *referrer = pair.first;
        referrer->releaseSettings().addJumpTarget(pair.second->uuid(), -1);
        // removeOne succeeds once per cleared referrer: of two pairs for one scene, the first
        // restores the mode and the second only adds its target. Referrers whose mode redo left
        // alone keep it.
        if (m_clearedJumps.removeOne(referrer))
            referrer->releaseSettings().jumpMode = SceneReleaseSettings::JumpTargets;
    }
    emit updateView();
    QVexUndoCommand::undo();
}

// --- Rename -------------------------------------------------------------------------------

RenameBankCommand::RenameBankCommand(CSceneBank *bank, const QString &name, QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_bank(bank)
    , m_old(bank ? bank->name() : QString())
    , m_new(name)
{
    setText(tr("Rename Bank"));
}

void RenameBankCommand::redo()
{
    QTimerLocker lock("RenameBankCommand::redo");
    // m_new stays the requested name, so each redo asks for it again and lets the bank make it
    // unique.
    if (m_bank)
        m_bank->setUniqueName(m_new);
    emit updateView();
    QVexUndoCommand::redo();
}

void RenameBankCommand::undo()
{
    QTimerLocker lock("RenameBankCommand::undo");
    // The old name was read in the constructor and passes through the same uniqueness step on its
    // way back.
    if (m_bank)
        m_bank->setUniqueName(m_old);
    emit updateView();
    QVexUndoCommand::undo();
}

#include "moc_BankCommands.cpp"

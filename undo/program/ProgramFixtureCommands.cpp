/*
 * Undo commands that add, delete and duplicate fixtures and keep the rest of the project in step
 * with the patch. Deleting does the most: the constructor notes each place that refers to the
 * fixtures, such as groups, racks, scenes, data tables and mapping actions; redo clears these
 * places on a pool thread, and undo writes them back from the notes. Duplicating picks the
 * addresses and builds the copies in the constructor, so redo and undo only move them into and out
 * of the show. Completed changes are announced with patchChanged, after the data has been updated.
 */
#include "ProgramFixtureCommands.h"

#include "CChannel.h"
#include "CDmxFixture.h"
#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CFixtureGroup.h"
#include "CRackForSceneWithEffectAndPreset.h"
#include "CRackForSceneWithSteps.h"
#include "CRackForSceneWithTimelineLive.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "CSuperSceneTimeline.h"
#include "CTriggerAction.h"
#include "CTriggerMapping.h"
#include "CTriggerTarget.h"
#include "CZentrova5Project.h"
#include "QTimerLocker.h"
#include "QVexPoolWait.h"
#include "QZentrovaRemoteManager.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "QtVexMappingManager.h"
#include "CrashThreadStack.h"

#include <QDebug>
#include <QPair>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

// Channels count from 1, so a fixture with n channels can start at 513 - n at the latest. With 10
// channels that is 503, which fills 503 to 512.
constexpr int ChannelsPerUniverse = 512;

// The main window hears of patch changes; the remote app reloads its
// controls after every refresh of the views.
template <typename Command>
void connectPatchListeners(Command *command, IUndoCommandView *view)
{
    // A template because patchChanged belongs to the concrete command class, not to
    // QVexUndoCommand. The context object from viewLifetime ends the connection when it is
    // destroyed, which must happen before the listener goes, as the lambda keeps a bare pointer to
    // it.
    if (auto *listener = dynamic_cast<IPatchView *>(view))
        QObject::connect(command, &Command::patchChanged, viewLifetime(listener, command),
                         [listener] { listener->onPatchChanged(); });
    if (QZentrovaRemoteManager *remote = QZentrovaRemoteManager::instance())
        QObject::connect(command, &QVexUndoCommand::updateView, remote,
                         &QZentrovaRemoteManager::onReinitRemoteControls);
}

CDmxAddr dmxAddress(int channel, int universe)
{
    // Both values are cut to 16 bits, so callers must pass numbers that fit.
    CDmxAddr address;
    address.address = quint16(channel);
    address.universe = quint16(universe);
    return address;
}

// Live timelines keep the data their scene blocks computed, which may hold
// records of the fixtures that leave.
void clearOutputCache(CRackForScene *rack)
{
    // Racks without a live timeline, and tracks that are not super scene tracks, have nothing to
    // clear. Undo does not refill the cache, since it holds computed data only.
    auto *timeline = dynamic_cast<CRackForSceneWithTimelineLive *>(rack);
    if (!timeline)
        return;
    for (CTimeLine *track : timeline->timeLines()) {
        if (auto *superTrack = dynamic_cast<CSuperSceneTimeline *>(track))
            clearFixtureDataHash(superTrack->fixtureData());
    }
}

// Beams of the fixtures that the selection holds, each with its number there.
CFixtureBeamSelections beamsOf(const QList<CFixture *> &fixtures, const CFixtureBeamSelections &selection)
{
    // The result follows the order of the fixtures and their beams, not that of the selection; the
    // number stored with each beam keeps its old position. Beams that are not in the selection
    // give a negative index and are skipped.
    CFixtureBeamSelections found;
    for (CFixture *fixture : fixtures) {
        for (CFixtureBeam *beam : fixture->beams()) {
            const int i = selection.indexOf(beam);
            if (i >= 0)
                found.addBeam(beam, selection.itemAt(i)->number);
        }
    }
    return found;
}

DuplicateFixtureCommand::MessageHandler &messageHandler()
{
    // One handler serves the whole program. It is returned by reference so that setMessageHandler
    // can replace it; until then it is empty and showMessage writes to the log.
    static DuplicateFixtureCommand::MessageHandler handler;
    return handler;
}

void showMessage(const QString &title, const QString &text)
{
    if (messageHandler()) {
        messageHandler()(title, text);
        return;
    }
    // No screen to tell: the log keeps it.
    qWarning().noquote() << title << ':' << text;
}

} // namespace

// --- AddPXRFixtureCommand ----------------------------------------------------------

AddPXRFixtureCommand::AddPXRFixtureCommand(CFPXFixture *profile, const CFixtureAddr &start, int firstIndex, int size,
                                           int count, int groupIndex, QUndoCommand *parent, IUndoCommandView *view)
    : AddDmxFixtureCommand(profile, start, firstIndex, count, parent, view)
{
    // Index 0 or below means no extra group. Redo puts the fixtures in the first group anyway, so
    // naming that group here as well would list them twice.
    if (groupIndex > 0) {
        if (CZentrova5Project *project = CZentrova5Project::instance())
            m_group = project->fixtureGroupAt(groupIndex);
    }
    for (CFixture *fixture : qAsConst(m_fixtures))
        fixture->setSize(size);
    connectPatchListeners(this, view);
}

AddPXRFixtureCommand::AddPXRFixtureCommand(const QList<CFixture *> &sources, const CFixtureAddr &start,
                                           int firstIndex, int count, QUndoCommand *parent, IUndoCommandView *view)
    : AddDmxFixtureCommand(sources, start, firstIndex, count, parent, view)
{
    const int n = qMin(sources.size(), m_fixtures.size());
    for (int i = 0; i < n; ++i)
        m_fixtures.at(i)->setSize(sources.at(i)->size());
    connectPatchListeners(this, view);
}

void AddPXRFixtureCommand::redo()
{
    QTimerLocker lock("AddPXRFixtureCommand::redo");
    CZentrova5Project *project = CZentrova5Project::instance();
    CFixtureGroup *all = project && project->fixtureGroupCount() > 0 ? project->firstFixtureGroup() : nullptr;
    for (CFixture *fixture : qAsConst(m_fixtures)) {
        // The first group receives each added fixture, in addition to the group that was asked
        // for.
        if (all)
            all->append(fixture);
        if (m_group)
            m_group->append(fixture);
    }
    AddDmxFixtureCommand::redo();
    emit patchChanged();
}

void AddPXRFixtureCommand::undo()
{
    QTimerLocker lock("AddPXRFixtureCommand::undo");
    CZentrova5Project *project = CZentrova5Project::instance();
    CFixtureGroup *all = project && project->fixtureGroupCount() > 0 ? project->firstFixtureGroup() : nullptr;
    for (CFixture *fixture : qAsConst(m_fixtures)) {
        // Takes out the single entry that redo appended, so the groups are as they were before it.
        if (all)
            all->removeOne(fixture);
        if (m_group)
            m_group->removeOne(fixture);
    }
    if (project) {
        for (CScene *scene : project->getScenes(true)) {
            for (CFixture *fixture : qAsConst(m_fixtures))
                delete scene->outputFixtureDatas().take(fixture);
        }
    }
    AddDmxFixtureCommand::undo();
    emit patchChanged();
}

// --- DeletePXRFixtureCommand -------------------------------------------------------

DeletePXRFixtureCommand::DeletePXRFixtureCommand(const QList<CFixture *> &fixtures, QUndoCommand *parent,
                                                 IUndoCommandView *view)
    : DeleteDmxFixtureCommand(fixtures, parent, view)
{
    // Must run while the fixtures are still in place: the notes describe the state before the
    // first redo, and later redos and undos work from the same notes.
    collect();
    connectPatchListeners(this, view);
}

DeletePXRFixtureCommand::~DeletePXRFixtureCommand()
{
    // After the first redo no table holds a kept record: a later undo
    // merges copies of them.
    if (m_dataTaken) {
        for (const DataRecord &record : qAsConst(m_data))
            delete record.data;
    }
    // If the deletion has been undone, the fixtures are in the show again and their mappings must
    // stay.
    if (!m_deleted)
        return;
    if (QtVexMappingManager *manager = QtVexMappingManager::instance()) {
        // An emptied action names none of the fixtures any more; with its
        // beams back the discard recognises its mappings.
        for (const ActionRecord &record : qAsConst(m_actions)) {
            if (!record.parked)
                continue;
            // The beams have to be in the target before discardFixtureMappings runs. Actions that
            // kept other beams were never parked and are not touched.
            CTriggerTarget target = record.action->getTarget();
            target.beams = record.before;
            record.action->setTarget(target);
        }
        manager->discardFixtureMappings(m_fixtures);
    }
}

void DeletePXRFixtureCommand::collect()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    // One entry per fixture, in the order of m_fixtures, so the same index serves both lists.
    // Without a project the lists stay empty, and the loops in redo and undo, bounded by them, do
    // nothing.
    for (CFixture *fixture : qAsConst(m_fixtures))
        m_memberships.append(project->groupsContaining(fixture));

    // Guards against noting the same table and fixture twice. A double entry would make the
    // destructor delete one record two times.
    QSet<QPair<FixtureDataHash *, CFixture *>> noted;
    auto noteTable = [&](FixtureDataHash &table) {
        for (CFixture *fixture : qAsConst(m_fixtures)) {
            CDmxFixtureData *data = table.value(fixture);
            if (!data || noted.contains({&table, fixture}))
                continue;
            noted.insert({&table, fixture});
            // The table is kept by address, so its owner, a scene, step or the project, must not
            // move or free it while the command can still run.
            m_data.append({&table, fixture, data});
        }
    };

    // Disabled scenes too: they are saved with the project, and saving
    // would follow whatever they keep of the fixtures once these are freed.
    QList<CScene *> examined = project->getScenes(false);
    examined += project->setupPageScenes();
    for (CScene *scene : qAsConst(examined)) {
        auto *live = dynamic_cast<CSceneLive *>(scene);
        if (!live)
            continue;
        // Each rack gets a record, even one that holds none of the beams, because deleteInTask
        // clears the output cache of them all.
        for (CRackForScene *rack : live->racks()) {
            RackRecord record{rack, beamsOf(m_fixtures, rack->beamSelection()), {}, {}};
            if (!record.beams.isEmpty())
                record.before = rack->beamSelection();
            // A rack bound to a named selection has features listing that
            // selection's beams, not its own: every deleted beam a feature
            // lists is switched off, as saving reaches the fixture of each
            // beam that is on.
            if (auto *features = dynamic_cast<CRackForSceneWithEffectAndPreset *>(rack)) {
                const QVector<EffectFeature> &list = features->presets();
                for (int i = 0; i < list.size(); ++i) {
                    for (CFixture *fixture : qAsConst(m_fixtures)) {
                        for (CFixtureBeam *beam : fixture->beams()) {
                            // constFind tells a beam that is listed but off from one that is not
                            // listed at all. Only listed beams are noted, each with its old state,
                            // so undo does not switch on a beam that was off. The feature is noted
                            // by position, which has to be the same when the flags are written
                            // back.
                            const auto it = list.at(i).beams.constFind(beam);
                            if (it != list.at(i).beams.constEnd())
                                record.flags.append({i, beam, it.value()});
                        }
                    }
                }
            }
            m_racks.append(record);
        }
        SceneRecord sceneRecord{live, beamsOf(m_fixtures, live->beamSelection()), {}};
        // Unlike racks, scenes are noted only when they hold some of the beams; there is nothing
        // else to do for them.
        if (!sceneRecord.beams.isEmpty()) {
            sceneRecord.before = live->beamSelection();
            m_scenes.append(sceneRecord);
        }
        noteTable(live->fixtureDatas());
        // Each step of a step scene has an edit table of its own, which may hold records of the
        // fixtures besides the scene's table.
        if (live->sceneType() == CSceneWithRack::TypeSteps) {
            if (auto *steps = dynamic_cast<CRackForSceneWithSteps *>(live->rack(0))) {
                for (CStep *step : steps->steps())
                    noteTable(step->editFixtureDatas());
            }
        }
    }
    // The project's own four tables are searched in the same way as those of the scenes.
    noteTable(project->setupPageData());
    noteTable(project->editData());
    noteTable(project->liveEditData());
    noteTable(project->fixtureData());

    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager)
        return;
    QSet<CTriggerAction *> seen;
    for (CTriggerMapping *mapping : manager->mappingsOfCategory(CTriggerTarget::Feature)) {
        CTriggerAction *action = mapping->getAction();
        // Several mappings share one action; its beams are taken once.
        if (!action || seen.contains(action))
            continue;
        seen.insert(action);
        // The full list is copied, since redo shortens the action's target and undo needs the
        // beams in their old order, including those of fixtures that stay.
        const QList<CFixtureBeam *> targetBeams = action->getTarget().beams;
        QList<CFixtureBeam *> found;
        for (CFixture *fixture : qAsConst(m_fixtures)) {
            for (CFixtureBeam *beam : fixture->beams()) {
                if (targetBeams.contains(beam))
                    found.append(beam);
            }
        }
        if (!found.isEmpty())
            m_actions.append({action, found, targetBeams, false});
    }
}

void DeletePXRFixtureCommand::runOnPool(void (DeletePXRFixtureCommand::*work)())
{
    // The task uses `this` and the caller's state, so the caller must not go on before it has
    // finished: redo sets m_dataTaken and calls the base command directly afterwards.
    QVexPoolWait::waitFor(QtConcurrent::run(QThreadPool::globalInstance(), [this, work] {
        CrashThreadStack::prepare();
        (this->*work)();
    }));
}

void DeletePXRFixtureCommand::deleteInTask()
{
    // Every entry goes: one left behind would still point at the fixture
    // after the command has freed it. Undo appends it once.
    for (int i = 0; i < m_memberships.size(); ++i) {
        for (CFixtureGroup *group : m_memberships.at(i))
            group->removeAll(m_fixtures.at(i));
    }

    QtVexMappingManager *manager = QtVexMappingManager::instance();
    for (ActionRecord &record : m_actions) {
        CTriggerTarget target = record.action->getTarget();
        for (CFixtureBeam *beam : qAsConst(record.beams))
            target.beams.removeAll(beam);
        record.action->setTarget(target);
        // An action is parked only when it has no beam left. If it targets beams a and b and only
        // the fixture of a goes, it stays active with b; if both go, it is parked. The flag tells
        // the destructor which actions need their beams back.
        record.parked = target.beams.isEmpty();
        if (record.parked && manager)
            manager->parkAction(record.action);
    }

    for (const DataRecord &record : qAsConst(m_data)) {
        // On the first redo the table hands over the noted record itself, which the command keeps
        // as its master copy. On a later redo it hands over the copy made by undo, which has no
        // other owner and is deleted.
        CDmxFixtureData *entry = record.table->take(record.fixture);
        // After an undo the table holds a copy of the kept record.
        if (entry != record.data)
            delete entry;
    }

    for (const RackRecord &record : qAsConst(m_racks)) {
        clearOutputCache(record.rack);
        if (!record.beams.isEmpty()) {
            record.rack->removeBeams(record.beams);
            // Effect racks leave gaps in the numbering when beams go.
            record.rack->setSelections(CFixtureBeamSelections(record.rack->beamSelection()));
        }
        if (auto *features = dynamic_cast<CRackForSceneWithEffectAndPreset *>(record.rack)) {
            // The flags are cleared even if the rack's own beams were not affected, because
            // features can list beams of a bound selection.
            for (const FeatureFlag &flag : record.flags)
                features->setFeatureBeamOn(flag.feature, flag.beam, false);
        }
    }

    for (const SceneRecord &record : qAsConst(m_scenes)) {
        // Works on a copy, so the scene gets the finished selection in one call and not one change
        // per beam.
        CFixtureBeamSelections selection(record.scene->beamSelection());
        for (int i = 0; i < record.beams.count(); ++i)
            selection.removeBeam(record.beams.itemAt(i)->beam);
        // Closes the gaps in the numbering that the removed beams leave.
        selection.sortAndCompact();
        record.scene->setBeamSelection(selection);
    }
}

void DeletePXRFixtureCommand::restoreInTask()
{
    for (int i = 0; i < m_memberships.size(); ++i) {
        for (CFixtureGroup *group : m_memberships.at(i)) {
            // The check avoids a second entry for a fixture that is in the group already.
            if (!group->contains(m_fixtures.at(i)))
                group->append(m_fixtures.at(i));
        }
    }

    QtVexMappingManager *manager = QtVexMappingManager::instance();
    for (ActionRecord &record : m_actions) {
        CTriggerTarget target = record.action->getTarget();
        // The beams are put back before restoreAction, so the action is never restored with an
        // empty target.
        target.beams = record.before;
        record.action->setTarget(target);
        if (manager)
            manager->restoreAction(record.action);
        record.parked = false;
    }

    for (const DataRecord &record : qAsConst(m_data)) {
        // The table always receives a copy, never the noted record, which stays with the command
        // for further undos and is freed in the destructor. If an entry for the fixture has
        // appeared meanwhile, it is overwritten in place, so pointers to it stay valid.
        if (CDmxFixtureData *entry = record.table->value(record.fixture))
            *entry = *record.data;
        else
            record.table->insert(record.fixture, new CDmxFixtureData(*record.data));
    }

    // The selections as they were: adding the beams back with their old
    // numbers would share numbers with the beams renumbered meanwhile.
    for (const RackRecord &record : qAsConst(m_racks)) {
        // With beams numbered 1, 2 and 3 and the middle one deleted, the last may have become
        // number 2. Setting the whole noted selection gives it back its 3.
        if (!record.beams.isEmpty())
            record.rack->setSelections(record.before);
        if (auto *features = dynamic_cast<CRackForSceneWithEffectAndPreset *>(record.rack)) {
            // Written after the selection, so that the noted flags have the last word over the
            // features.
            for (const FeatureFlag &flag : record.flags)
                features->setFeatureBeamOn(flag.feature, flag.beam, flag.on);
        }
    }

    for (const SceneRecord &record : qAsConst(m_scenes))
        record.scene->setBeamSelection(record.before);
}

void DeletePXRFixtureCommand::redo()
{
    QTimerLocker lock("DeletePXRFixtureCommand::redo");
    // The show's selection is cleared first, so that it does not go on naming fixtures that are
    // about to leave.
    if (CShow *show = CShow::instance())
        show->ClearSelection();
    runOnPool(&DeletePXRFixtureCommand::deleteInTask);
    // From here on the records in m_data belong to the command. The flag is not reset by undo,
    // since undo gives the tables copies.
    m_dataTaken = true;
    // Called here and not inside the pool task, so it runs on the thread that called redo and sees
    // the finished mappings.
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->refreshEditor();
    DeleteDmxFixtureCommand::redo();
    emit patchChanged();
}

void DeletePXRFixtureCommand::undo()
{
    QTimerLocker lock("DeletePXRFixtureCommand::undo");
    // The references are restored before the base command brings the fixtures back. This works
    // because the command still holds the fixture objects, so the pointers written into groups and
    // tables are valid.
    runOnPool(&DeletePXRFixtureCommand::restoreInTask);
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->refreshEditor();
    DeleteDmxFixtureCommand::undo();
    emit patchChanged();
}

// --- DuplicateFixtureCommand -------------------------------------------------------

DuplicateFixtureCommand::DuplicateFixtureCommand(const QList<CFixture *> &sources, const CDmxAddr &start,
                                                 int firstIndex, int copies, QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
{
    setText(tr("Duplicate Fixture(s)"));
    connectPatchListeners(this, view);
    CShow *show = CShow::instance();
    if (!show)
        return;
    CZentrova5Project *project = CZentrova5Project::instance();
    QtVexCoreBuilder *builder = QtVexCore::instance()->coreBuilder();
    const int universes = show->GetUniverseCount();

    // An address or universe below 1 is raised to 1, the first valid one.
    int channel = qMax(1, int(start.address));
    int universe = qMax(1, int(start.universe));
    int index = firstIndex;
    for (int pass = 0; pass < copies; ++pass) {
        for (CFixture *source : sources) {
            // Null sources and those of another kind are skipped and use up neither an address nor
            // an index.
            if (!source || source->fixtureKind() != 0)
                continue;
            // Ends the later passes as well after a failure, so the message appears only once.
            if (m_placementFailed)
                break;
            const int n = source->channelCount();
            int candidateChannel = channel;
            int candidateUniverse = universe;
            // A fixture may not straddle two universes. With 10 channels, 503 still fits (10 + 503
            // = 513), while 504 moves the search to channel 1 of the next universe.
            if (n + candidateChannel > ChannelsPerUniverse + 1) {
                candidateChannel = 1;
                ++candidateUniverse;
            }
            int foundChannel = 0;
            int foundUniverse = 0;
            // Searches upwards from the candidate and does not return to addresses before it. Only
            // the first universe starts at the candidate channel; the following ones start at 1. A
            // fixture too large for a universe never enters the inner loop and ends as a failed
            // placement.
            for (int u = candidateUniverse; u <= universes && foundChannel == 0; ++u) {
                const int from = u == candidateUniverse ? candidateChannel : 1;
                for (int c = from; c <= ChannelsPerUniverse + 1 - n; ++c) {
                    if (show->IsAddressFree(dmxAddress(c, u), n)) {
                        foundChannel = c;
                        foundUniverse = u;
                        break;
                    }
                }
            }
            if (foundChannel == 0) {
                showMessage(tr("Error"), tr("Not enough free addresses to insert all fixtures"));
                m_placementFailed = true;
                break;
            }

            CFixture *copy = builder ? builder->createFixture(source->profile()) : new CDmxFixture(source->profile());
            copy->setAddress(dmxAddress(foundChannel, foundUniverse));
            // Raised only for copies that were placed, so their indexes have no gaps.
            copy->setIndex(index++);
            // The builder may return a fixture with a different number of channels than the
            // source; the smaller count keeps both lookups in range.
            const int channels = qMin(copy->channelCount(), source->channelCount());
            for (int c = 0; c < channels; ++c) {
                copy->channelAt(c)->setDimmer(source->channelAt(c)->isDimmer());
                copy->channelAt(c)->setFade(source->channelAt(c)->isFade());
            }
            copy->setName(source->name());
            copy->setSize(source->size());
            m_fixtures.append(copy);
            // Adds an entry for each copy, even an empty one, since redo and undo read this list
            // with the index of the fixture.
            m_memberships.append(project ? project->groupsContaining(source) : QList<CFixtureGroup *>());

            // Counts channels from 0 across universes to find the one after this copy. The copies
            // are not in the show yet, so IsAddressFree does not know them, and only this step
            // forward keeps them from overlapping. A 10-channel copy at 503 in universe 1 gives
            // 512, so the next search starts at channel 1 of universe 2.
            const int next = (foundUniverse - 1) * ChannelsPerUniverse + foundChannel - 1 + n;
            channel = next % ChannelsPerUniverse + 1;
            universe = next / ChannelsPerUniverse + 1;
        }
    }
}

DuplicateFixtureCommand::~DuplicateFixtureCommand()
{
    // Frees the copies unless the show has them. This includes those built before a placement
    // failed, which were never added.
    if (m_ownsFixtures)
        qDeleteAll(m_fixtures);
}

void DuplicateFixtureCommand::setMessageHandler(MessageHandler handler)
{
    messageHandler() = std::move(handler);
}

void DuplicateFixtureCommand::redo()
{
    QTimerLocker lock("DuplicateFixtureCommand::redo ");
    // An inert command keeps its copies to free them.
    if (m_placementFailed)
        return;
    // Ownership passes to the show along with the fixtures; the destructor must not free them from
    // now on.
    m_ownsFixtures = false;
    if (CShow *show = CShow::instance())
        show->AddFixtures(m_fixtures);
    for (int i = 0; i < m_fixtures.size(); ++i) {
        for (CFixtureGroup *group : m_memberships.at(i))
            group->append(m_fixtures.at(i));
    }
    emit patchChanged();
    emit updateView();
    QVexUndoCommand::redo();
}

void DuplicateFixtureCommand::undo()
{
    QTimerLocker lock("DuplicateFixtureCommand::undo ");
    // Matches the early return in redo: nothing was added, so there is nothing to take back.
    if (m_placementFailed)
        return;
    // The command takes the copies back. DeleteFixtures must therefore only remove them from the
    // show and not free them, as the next redo adds the same objects again.
    m_ownsFixtures = true;
    for (int i = 0; i < m_fixtures.size(); ++i) {
        for (CFixtureGroup *group : m_memberships.at(i))
            group->removeOne(m_fixtures.at(i));
    }
    if (CShow *show = CShow::instance())
        show->DeleteFixtures(m_fixtures);
    emit patchChanged();
    emit updateView();
    QVexUndoCommand::undo();
}

#include "moc_ProgramFixtureCommands.cpp"

#include "FixturePatchCommands.h"

#include "CChannel.h"
#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CShow.h"
#include "QTimerLocker.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

constexpr int ChannelsPerUniverse = 512;

// Long additions keep the window painted, but no key or click is taken
// meanwhile: a shortcut would reach the undo stack (or the macro the command
// is built for) before the command is pushed. Input waits for the event loop.
void processPendingEvents()
{
    QTimerLocker::processEventsWhenFree();
}

bool isDefaultAddress(const CFixtureAddr &address)
{
    return address == CDmxAddr::null();
}

CDmxAddr dmxAddress(int channel, int universe)
{
    CDmxAddr address;
    address.address = quint16(channel);
    address.universe = quint16(universe);
    return address;
}

CDmxAddr fromLinear(int linear)
{
    return dmxAddress(linear % ChannelsPerUniverse + 1, linear / ChannelsPerUniverse + 1);
}

bool isFree(const CDmxAddr &address, int channelCount)
{
    CShow *show = CShow::instance();
    return show && show->IsAddressFree(address, channelCount);
}

} // namespace

// --- adding --------------------------------------------------------------------

AddFixtureCommand::AddFixtureCommand(QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
{
}

AddFixtureCommand::~AddFixtureCommand()
{
    if (m_ownsFixtures)
        qDeleteAll(m_fixtures);
}

void AddFixtureCommand::redo()
{
    QTimerLocker lock("AddFixtureCommand::redo");
    m_ownsFixtures = false;
    if (CShow *show = CShow::instance())
        show->AddFixtures(m_fixtures);
    // No events are processed here: under the engine lock and inside the
    // stack's push, undo or redo, a queued shortcut would move the stack under
    // the running command. updateView refreshes the screens.
    emit updateView();
    QVexUndoCommand::redo();
}

void AddFixtureCommand::undo()
{
    QTimerLocker lock("AddFixtureCommand::undo");
    m_ownsFixtures = true;
    if (CShow *show = CShow::instance())
        show->DeleteFixtures(m_fixtures);
    emit updateView();
    QVexUndoCommand::undo();
}

AddDmxFixtureCommand::AddDmxFixtureCommand(CFPXFixture *profile, const CFixtureAddr &start, int firstIndex,
                                           int count, QUndoCommand *parent, IUndoCommandView *view)
    : AddFixtureCommand(parent, view)
{
    setText(tr("Add ") + (profile ? profile->fileBaseName() : QString()));
    if (!profile)
        return;
    const bool patched = !isDefaultAddress(start);
    const int n = profile->channelCount();
    int channel = start.address;
    int universe = start.universe;
    int index = firstIndex;
    for (int turn = 0; turn < count; ++turn) {
        if (patched) {
            if (channel + n - 1 > ChannelsPerUniverse) {
                channel = 1;
                ++universe;
            }
            // Also after a fixture that ended exactly on channel 512 of the
            // last universe: the next one would stand past it.
            if (universe > int(CFixtureAddr::universeMaximum()))
                break;
            // An occupied block stays occupied for every later turn too.
            if (!isFree(dmxAddress(channel, universe), n))
                continue;
        }
        CFixture *fixture = makeFixture(profile, index);
        fixture->setName(profile->fileBaseName());
        if (patched) {
            fixture->setAddress(dmxAddress(channel, universe));
            const CDmxAddr next = fromLinear(n + (universe - 1) * ChannelsPerUniverse + channel - 1);
            channel = next.address;
            universe = next.universe;
        }
        processPendingEvents();
    }
}

AddDmxFixtureCommand::AddDmxFixtureCommand(const QList<CFixture *> &sources, const CFixtureAddr &start,
                                           int firstIndex, int copies, QUndoCommand *parent, IUndoCommandView *view)
    : AddFixtureCommand(parent, view)
{
    setText(tr("Add Fixture(s)"));
    int index = firstIndex;
    if (isDefaultAddress(start)) {
        for (CFixture *source : sources) {
            for (int i = 0; i < copies; ++i) {
                makeCopy(source, index);
                processPendingEvents();
            }
        }
        return;
    }
    int channel = start.address;
    int universe = start.universe;
    for (int pass = 0; pass < copies; ++pass) {
        for (CFixture *source : sources) {
            // Copies past the last universe could never be output.
            if (universe > int(CFixtureAddr::universeMaximum()))
                return;
            const int n = source->channelCount();
            int found = 0;
            for (int c = channel; c <= ChannelsPerUniverse + 1 - n; ++c) {
                if (isFree(dmxAddress(c, universe), n)) {
                    found = c;
                    break;
                }
                processPendingEvents();
            }
            if (found == 0)
                continue;
            CFixture *copy = makeCopy(source, index);
            copy->setAddress(dmxAddress(found, universe));
            channel = found + n;
            // A next block of the same size that would pass channel 512 goes
            // to the next universe; one that ends on it still fits here.
            if (channel + n - 1 > ChannelsPerUniverse) {
                channel = 1;
                ++universe;
            }
        }
    }
}

CFixture *AddDmxFixtureCommand::makeFixture(CFPXFixture *profile, int &index)
{
    QtVexCoreBuilder *builder = QtVexCore::instance()->coreBuilder();
    CFixture *fixture = builder ? builder->createFixture(profile) : new CDmxFixture(profile);
    fixture->setColorIndex(quint8(index % 8));
    fixture->setIndex(index);
    m_fixtures.append(fixture);
    ++index;
    return fixture;
}

CFixture *AddDmxFixtureCommand::makeCopy(CFixture *source, int &index)
{
    CFixture *copy = makeFixture(source->profile(), index);
    const int channels = qMin(copy->channelCount(), source->channelCount());
    for (int c = 0; c < channels; ++c) {
        copy->channelAt(c)->setDimmer(source->channelAt(c)->isDimmer());
        copy->channelAt(c)->setFade(source->channelAt(c)->isFade());
    }
    copy->setProperties(source->properties());
    copy->setControlPoints(source->controlPoints());
    copy->setPosition(source->position() + QPoint(20, 20));
    return copy;
}

// --- deleting ------------------------------------------------------------------

DeleteFixtureCommand::DeleteFixtureCommand(QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
{
}

DeleteFixtureCommand::~DeleteFixtureCommand()
{
    if (m_deleted)
        qDeleteAll(m_fixtures);
    for (const SelectionSnapshot &snapshot : qAsConst(m_snapshots))
        delete snapshot.copy;
}

void DeleteFixtureCommand::takeFixtures(const QList<CFixture *> &fixtures)
{
    m_fixtures = fixtures;
    for (CFixture *fixture : fixtures) {
        for (CFixtureBeam *beam : fixture->beams()) {
            for (CFixtureBeamSelectionsShow *selection : beam->selectionsShow()) {
                if (selection->contains(beam))
                    m_snapshots.append({selection, new CFixtureBeamSelections(*selection)});
            }
        }
    }
}

void DeleteFixtureCommand::redo()
{
    QTimerLocker lock("DeleteFixtureCommand::redo");
    m_deleted = true;
    if (CShow *show = CShow::instance())
        show->DeleteFixtures(m_fixtures);
    emit updateView();
    QVexUndoCommand::redo();
}

void DeleteFixtureCommand::undo()
{
    QTimerLocker lock("DeleteFixtureCommand::undo");
    m_deleted = false;
    if (CShow *show = CShow::instance())
        show->AddFixtures(m_fixtures);
    // Re-adding numbered the beams anew; the copies give each selection back
    // its own numbers and its highest one.
    for (const SelectionSnapshot &snapshot : qAsConst(m_snapshots)) {
        snapshot.selection->clear();
        snapshot.selection->appendSelections(*snapshot.copy);
    }
    emit updateView();
    QVexUndoCommand::undo();
}

DeleteDmxFixtureCommand::DeleteDmxFixtureCommand(const QList<CFixture *> &fixtures, QUndoCommand *parent,
                                                 IUndoCommandView *view)
    : DeleteFixtureCommand(parent, view)
{
    setText(tr("Delete Fixture(s)"));
    takeFixtures(fixtures);
}

// --- moving --------------------------------------------------------------------

ChangeDmxFixtureAddressCommand::ChangeDmxFixtureAddressCommand(const QList<CFixture *> &fixtures,
                                                               int channelOffset, int universeOffset, bool force,
                                                               QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_fixtures(fixtures)
    , m_channelOffset(channelOffset)
    , m_universeOffset(universeOffset)
    , m_force(force)
{
    setText(tr("Change Fixture(s) Address"));
}

void ChangeDmxFixtureAddressCommand::redo()
{
    QTimerLocker lock("ChangeDmxFixtureAddressCommand::redo");
    m_before.clear();
    QList<CFixture *> moving;
    QVector<CDmxAddr> targets;
    for (CFixture *fixture : qAsConst(m_fixtures)) {
        const CFixtureAddr &at = *fixture->addr();
        m_before.append(dmxAddress(at.address, at.universe));
        const int linear = m_channelOffset + ChannelsPerUniverse * (int(at.universe) - 1) + int(at.address) - 1;
        const int universe = (linear >= 0 ? linear / ChannelsPerUniverse + 1 : 0) + m_universeOffset;
        // Nothing lies before channel 1 of universe 1 or past the last
        // universe; such a fixture stays where it is, as the show keeps one
        // asked to go past channel 512.
        if (linear < 0 || universe < 1 || universe > int(CFixtureAddr::universeMaximum()))
            continue;
        const CDmxAddr target = dmxAddress(linear % ChannelsPerUniverse + 1, universe);
        moving.append(fixture);
        targets.append(target);
    }
    if (CShow *show = CShow::instance())
        show->ChangeAddresses(moving, targets, m_force);
    emit updateView();
    QVexUndoCommand::redo();
}

void ChangeDmxFixtureAddressCommand::undo()
{
    QTimerLocker lock("ChangeDmxFixtureAddressCommand::undo");
    // Exactly back: the old places were taken by these fixtures before the
    // move, and a scan for a free block would only push them elsewhere.
    if (CShow *show = CShow::instance())
        show->ChangeAddresses(m_fixtures, m_before, true);
    emit updateView();
    QVexUndoCommand::undo();
}

#include "moc_FixturePatchCommands.cpp"

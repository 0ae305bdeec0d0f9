/*
 * Undoable changes to fixtures, either one kind of setting on a list or a new address for a single
 * fixture. The settings command takes a snapshot of each fixture when it is built, applies one
 * field on redo and writes the whole snapshot back on undo. The address command goes through the
 * show instead and notes the old address each time it is done. Both keep plain fixture pointers,
 * so the fixtures must outlive the commands.
 */
#include "ChangeFixtureSettingsCommand.h"

#include "CKoFixture.h"
#include "CShow.h"
#include "INodeObserver.h"
#include "QTimerLocker.h"

#include <QCoreApplication>

// Takes a snapshot that does not follow later changes; kind keeps its default, Address, whatever
// the caller means to change.
SFixtureSettings SFixtureSettings::of(const CKoFixture *fixture)
{
    SFixtureSettings settings;
    settings.address = CDmxAddr(fixture->dmxAddr().address, fixture->dmxAddr().universe);
    settings.patched = fixture->patched();
    settings.invertPan = fixture->invertPan();
    settings.invertTilt = fixture->invertTilt();
    settings.filterColor = fixture->filterColor();
    return settings;
}

ChangeFixtureSettingsCommand::ChangeFixtureSettingsCommand(CKoFixture *fixture, const SFixtureSettings &settings,
                                                           QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_fixtures{fixture}
    , m_settings(settings)
{
    capture();
}

ChangeFixtureSettingsCommand::ChangeFixtureSettingsCommand(const QList<CKoFixture *> &fixtures,
                                                           const SFixtureSettings &settings, QUndoCommand *parent,
                                                           IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_fixtures(fixtures)
    , m_settings(settings)
{
    capture();
}

// Has to run in the constructor: QUndoStack calls redo as soon as a command is pushed, and by then
// the old values would be lost. Entry i of m_saved belongs to fixture i.
void ChangeFixtureSettingsCommand::capture()
{
    setText(QCoreApplication::translate("ChangeFixtureSettingsCommand", "Fixture(s) settings changed"));
    m_saved.reserve(m_fixtures.size());
    for (const CKoFixture *fixture : qAsConst(m_fixtures))
        m_saved.append(SFixtureSettings::of(fixture));
}

// Only the field named by kind is read; the others in m_settings are ignored.
void ChangeFixtureSettingsCommand::redo()
{
    for (CKoFixture *fixture : qAsConst(m_fixtures)) {
        switch (m_settings.kind) {
        case eFixtureSetting::Address:
            fixture->setAddress(m_settings.address);
            break;
        case eFixtureSetting::Patched:
            fixture->setPatched(m_settings.patched);
            break;
        case eFixtureSetting::InvertPan:
            fixture->setInvertPan(m_settings.invertPan);
            break;
        case eFixtureSetting::InvertTilt:
            fixture->setInvertTilt(m_settings.invertTilt);
            break;
        case eFixtureSetting::FilterColor:
            fixture->setFilterColor(m_settings.filterColor);
            break;
        }
        INodeObserver::notifyAll(fixture, INodeObserver::VisualAspectChanged);
    }
}

// Writes all five settings whatever the kind, so a setting changed outside the undo stack since
// the command was built is reset as well.
void ChangeFixtureSettingsCommand::undo()
{
    for (int i = 0; i < m_fixtures.size(); ++i) {
        CKoFixture *fixture = m_fixtures.at(i);
        const SFixtureSettings &saved = m_saved.at(i);
        fixture->setAddress(saved.address);
        fixture->setPatched(saved.patched);
        fixture->setInvertPan(saved.invertPan);
        fixture->setInvertTilt(saved.invertTilt);
        fixture->setFilterColor(saved.filterColor);
        INodeObserver::notifyAll(fixture, INodeObserver::VisualAspectChanged);
    }
}

ReaddressFixtureCommand::ReaddressFixtureCommand(CFixture *fixture, const CDmxAddr &target, QUndoCommand *parent)
    : QVexUndoCommand(nullptr, parent)
    , m_fixture(fixture)
    , m_target(target)
{
    // The controller's own name for the step, and its translation.
    setText(QCoreApplication::translate("ChangeDmxFixtureAddressCommand", "Change Fixture(s) Address"));
}

// The old address is copied before the move, because the reference shows the fixture's live
// address. It is taken afresh on each redo, even when the target universe lies outside 1 to the
// maximum and nothing moves.
void ReaddressFixtureCommand::redo()
{
    QTimerLocker lock("ReaddressFixtureCommand::redo");
    const CFixtureAddr &at = *m_fixture->addr();
    m_before = CDmxAddr(at.address, at.universe);
    const bool reachable = m_target.universe >= 1 && m_target.universe <= CFixtureAddr::universeMaximum();
    if (CShow *show = CShow::instance(); show && reachable)
        show->ChangeAddress(m_fixture, m_target, true);
    QVexUndoCommand::redo();
}

// Needs no range check, since m_before came from the fixture itself; after a redo that moved
// nothing it is the address the fixture already had.
void ReaddressFixtureCommand::undo()
{
    QTimerLocker lock("ReaddressFixtureCommand::undo");
    if (CShow *show = CShow::instance())
        show->ChangeAddress(m_fixture, m_before, true);
    QVexUndoCommand::undo();
}

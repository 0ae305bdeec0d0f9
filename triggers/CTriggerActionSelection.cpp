/*
 * Turns a trigger into a change of the current beam selection, or into an entry of the plan view's
 * select menu. The target is a place in the current group: for a stored selection it is resolved
 * once to an object and followed from then on, for a single beam it is counted afresh at each use.
 * Save turns the followed object back into an index, and load starts again from the index alone.
 * Perform acts only on the On state and reaches the project through the trigger host.
 */
#include "CTriggerActionSelection.h"

#include "CFixture.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CShow.h"
#include "CTriggerHost.h"
#include "CTriggerSettings.h"
#include "QtVexWord.h"
#include "TriggerActionCode.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The plan view's select-menu entry of the codes 252 to 258: its menu runs
// "Shift up" before "Shift down", the codes the other way round.
int selectMenuEntry(int code)
{
    // Code 257 gives place 5 and so entry 6, code 258 gives place 6 and entry 5. The index is not
    // checked, so only the seven plan codes that perform lists may come here.
    static const int entries[] = {0, 1, 2, 3, 4, 6, 5};
    return entries[code - 252];
}

} // namespace

CTriggerActionSelection::CTriggerActionSelection(int type) : CTriggerAction(type)
{
    m_target = CTriggerTarget::fromIndex(-1, CTriggerTarget::Selection);
}

CTriggerActionSelection::CTriggerActionSelection(int index, int type) : CTriggerAction(type)
{
    m_target = CTriggerTarget::fromIndex(index, CTriggerTarget::Selection);
}

CFixtureGroup *CTriggerActionSelection::currentGroup()
{
    CTriggerHost *host = CTriggerHost::instance();
    return host->fixtureGroupAt(host->currentFixtureGroupIndex());
}

CFixtureBeam *CTriggerActionSelection::beamOfGroup(const CFixtureGroup *group, int n)
{
    if (!group || n < 0)
        return nullptr;
    int passed = 0;
    // Passed holds the number of beams in the fixtures already left behind. With fixtures of 4 and
    // 3 beams, n = 5 skips the first (0 + 4 is not above 5) and gives beam 1 of the second. Null
    // entries use up no numbers.
    for (const CFixture *fixture : *group) {
        if (!fixture)
            continue;
        const int count = fixture->beamCount();
        if (passed + count > n)
            return fixture->beamAt(n - passed);
        passed += count;
    }
    return nullptr;
}

QStringList CTriggerActionSelection::targetModes() const
{
    return {};
}

QStringList CTriggerActionSelection::stateLabels() const
{
    if (m_type == TriggerCode::BeamSelectOne)
        return {QtVexWord::tr("Not selected"), QtVexWord::tr("Selected")};
    return {};
}

bool CTriggerActionSelection::save(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("ACTION"));
    writeTypeAttribute(writer);
    // The file names a stored selection by its place in the list as it is
    // now.
    if (CFixtureBeamSelectionsShow *named = namedSelection()) {
        // If the selection was found at index 2 and one before it has since been removed, 1 is
        // written. When it is not in the current group's list, the last known index stays.
        CFixtureGroup *group = currentGroup();
        const int now = group ? group->beamSelections().indexOf(named) : -1;
        if (now >= 0)
            m_target.index = now;
    }
    if (m_target.index >= 0)
        writer.writeAttribute(QStringLiteral("TARGETINDEX"), QString::number(m_target.index));
    writer.writeEndElement();
    return true;
}

bool CTriggerActionSelection::load(QXmlStreamReader &reader)
{
    readTypeAttribute(reader);
    const QXmlStreamAttributes a = reader.attributes();
    // A negative index is written as no attribute at all; read as 0 it
    // would pick the first stored selection.
    bool hasIndex = false;
    const int index = a.value(QLatin1String("TARGETINDEX")).toInt(&hasIndex);
    m_target = CTriggerTarget::fromIndex(hasIndex ? index : -1, CTriggerTarget::Selection);
    return true;
}

CFixtureBeamSelectionsShow *CTriggerActionSelection::namedSelection()
{
    if (m_type != TriggerCode::BeamSelection)
        return nullptr;
    // The index is looked up only while no object is held. A failed lookup stores nothing, so a
    // later call tries again, perhaps with another current group.
    if (!m_target.object) {
        CFixtureGroup *group = currentGroup();
        const QList<CFixtureBeamSelectionsShow *> stored =
            group ? group->beamSelections() : QList<CFixtureBeamSelectionsShow *>();
        if (m_target.index >= 0 && m_target.index < stored.size())
            m_target.object = stored.at(m_target.index);
    }
    return static_cast<CFixtureBeamSelectionsShow *>(m_target.object);
}

float CTriggerActionSelection::currentValue(const CTriggerSettings &)
{
    if (m_type != TriggerCode::BeamSelectOne || m_target.index < 0)
        return NoValue;
    CFixtureBeam *beam = beamOfGroup(currentGroup(), m_target.index);
    CShow *show = CShow::instance();
    if (!beam || !show)
        return NoValue;
    // Selected means the beam is part of the current selection; other beams may be selected with
    // it.
    return show->currentBeamSelection().contains(beam) ? 1.0f : 0.0f;
}

bool CTriggerActionSelection::perform(const CTriggerEvent &event, CTriggerSettings &settings)
{
    // Anything but On ends here, so a release does not select a second time.
    if (event.stateFor(&settings) != TriggerStateOn)
        return false;
    CTriggerHost *host = CTriggerHost::instance();
    const int index = m_target.index;

    switch (m_type) {
    case TriggerCode::BeamSelection: {
        CFixtureGroup *group = currentGroup();
        if (index < 0 || !group)
            return false;
        CFixtureBeamSelectionsShow *named = namedSelection();
        // The object may have been found in a group that is no longer current, or have left the
        // list since. It is dereferenced only when the current group still lists it.
        if (named && group->beamSelections().contains(named))
            host->changeBeamSelection(*named);
        syncControl(1.0, settings);
        return false;
    }
    case TriggerCode::BeamSelectOne: {
        CFixtureGroup *group = currentGroup();
        if (index < 0 || !group || group->isEmpty())
            return false;
        CFixtureBeam *beam = beamOfGroup(group, index);
        if (!beam)
            return false;
        CFixtureBeamSelections selection;
        // The new selection holds this one beam and nothing of the previous selection.
        selection.addBeam(beam, 0);
        host->changeBeamSelection(selection);
        return true;
    }
    case TriggerCode::PlanSelectAll:
    case TriggerCode::PlanInvertSelection:
    case TriggerCode::PlanSelectOneInTwo:
    case TriggerCode::PlanSelectOneInThree:
    case TriggerCode::PlanSelectOneInFour:
    case TriggerCode::PlanShiftDownSelection:
    case TriggerCode::PlanShiftUpSelection:
        host->planSelectMenu(selectMenuEntry(m_type));
        syncControl(1.0, settings);
        return true;
    default:
        return false;
    }
}

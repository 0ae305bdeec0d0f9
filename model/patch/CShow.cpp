/*
 * Keeps the show's ordered list of owned named selections in step with the list each beam holds of
 * the selections it belongs to. Insertion and removal update both sides, so changing one side
 * alone would split them. Destruction frees the selections and the fixture-data records.
 */
#include "CShow.h"

#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"

namespace {
CShow *g_instance = nullptr;
} // namespace

CShow::CShow()
{
    g_instance = this;
}

CShow::~CShow()
{
    qDeleteAll(m_namedSelections);
    m_namedSelections.clear();
    freeFixtureDataHash(m_fixtureData);
    // Never leave the current show pointing at freed memory.
    if (g_instance == this)
        g_instance = nullptr;
}

CShow *CShow::instance()
{
    return g_instance;
}

void CShow::insertBeamSelection(CFixtureBeamSelectionsShow *selection, int position)
{
    if (!selection)
        return;
    if (position < 0 || position > m_namedSelections.size())
        position = m_namedSelections.size();
    m_namedSelections.insert(position, selection);
    for (int i = 0; i < selection->count(); ++i) {
        if (CFixtureBeam *beam = selection->itemAt(i)->beam)
            beam->selectionsShow().append(selection);
    }
}

void CShow::removeBeamSelection(CFixtureBeamSelectionsShow *selection)
{
    if (!m_namedSelections.removeOne(selection))
        return;
    for (int i = 0; i < selection->count(); ++i) {
        if (CFixtureBeam *beam = selection->itemAt(i)->beam)
            beam->selectionsShow().removeOne(selection);
    }
}

CDmxFixtureData *CShow::GetFixtureData(FixtureDataHash &table, CFixture *fixture)
{
    // A reference to the table's slot: operator[] adds a null pointer for a new key, and assigning
    // through the reference fills it without a second lookup.
    CDmxFixtureData *&record = table[fixture];
    if (!record)
        record = new CDmxFixtureData(fixture);
    return record;
}

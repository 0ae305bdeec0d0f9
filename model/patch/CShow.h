#pragma once

#include "CDmxFixtureData.h"

#include <QList>

class CFixture;
class CFixtureBeamSelectionsShow;

// The patch container: profiles, fixtures, named beam selections and the
// show's fixture-data table.
class CShow
{
public:
    CShow();
    CShow(const CShow &) = delete;
    CShow &operator=(const CShow &) = delete;
    virtual ~CShow();

    // The fixture's record in a table, created empty and inserted when the
    // table has none.
    static CDmxFixtureData *GetFixtureData(FixtureDataHash &table, CFixture *fixture);

    FixtureDataHash &fixtureData() { return m_fixtureData; }

    // The current show: the one constructed last, until it is destroyed.
    static CShow *instance();

    // Owned named selections. Inserting at a negative position (or past the
    // end) appends; every beam of the selection then lists it. Removing does
    // not delete.
    const QList<CFixtureBeamSelectionsShow *> &beamSelections() const { return m_namedSelections; }
    void insertBeamSelection(CFixtureBeamSelectionsShow *selection, int position);
    void removeBeamSelection(CFixtureBeamSelectionsShow *selection);

protected:
    QList<CFixtureBeamSelectionsShow *> m_namedSelections;
    FixtureDataHash m_fixtureData;
};

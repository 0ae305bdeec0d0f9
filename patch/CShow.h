#pragma once

#include "CDmxFixtureData.h"
#include "CFixtureAddr.h"
#include "CFixtureBeamSelections.h"
#include "CFixtures.h"

#include <QList>
#include <atomic>
#include <memory>
#include <QVector>

class QXmlStreamReader;
class QXmlStreamWriter;
class CFixture;
class CFixtureBeam;
class CFixtureBeamSelectionsShow;
class CFPXFixture;

// The patch: the fixtures of a show with their profiles, the beams the user
// has selected, the named beam selections and the show's own channel data.
// Fixtures are kept in one canonical order: kind, then address, then number.
// The show classes of scenes and projects build on it.
class CShow
{
public:
    CShow();
    CShow(const CShow &) = delete;
    CShow &operator=(const CShow &) = delete;
    virtual ~CShow();

    // The current show of the process: the one made last; null once it is
    // deleted.
    static CShow *instance();
    // Makes a show that stayed alive the current one again: a reader that
    // made a new show and failed gives the open one back.
    static void makeCurrent(CShow *show);

    virtual bool AddFixture(CFixture *fixture);
    virtual bool AddFixtures(const QList<CFixture *> &fixtures);
    // Takes the fixture out of the patch without deleting it; its beams keep
    // their named selections in mind, so adding it again restores them.
    virtual bool DeleteFixture(CFixture *fixture);
    virtual bool DeleteFixtureAt(const CFixtureAddr &address);
    virtual bool DeleteFixtures(const QList<CFixture *> &fixtures);
    // Moves the fixture to the address, or without force to the first free
    // block from there on. True when it moved; a request that cannot be met
    // (an address past 512, a universe past the maximum, or no free block
    // left in the universe) leaves the fixture where it is.
    virtual bool ChangeAddress(CFixture *fixture, const CFixtureAddr &address, bool force);
    // The number of fixtures that moved.
    virtual int ChangeAddresses(const QList<CFixture *> &fixtures, const QVector<CDmxAddr> &addresses, bool force);
    virtual int ChangeDmxAddresses(const QList<CFixture *> &fixtures, const QVector<CDmxAddr> &addresses, bool force);
    virtual void ClearSelection();
    virtual bool IsBeamSelected(const CFixtureBeam *beam) const;
    virtual void AddToSelection(const CFixtureBeamSelections &selection);
    virtual void SelectBeam(CFixtureBeam *beam);
    virtual void DeleteUniverse();
    virtual void AddUniverse();
    virtual void SetUniverseCount(int count);
    virtual bool LoadFile(QXmlStreamReader &reader);
    virtual bool LoadPatch(QXmlStreamReader &reader);
    virtual bool LoadFixture(QXmlStreamReader &reader);
    virtual bool Save(QXmlStreamWriter &writer);
    // Refreshes every beam's look from the show's channel data.
    virtual void RenderFixtureBeams();
    // The colours the last refresh left, as QColor::rgba() gives them, one
    // per beam it refreshed: a view that paints every beam reads them here,
    // on a few lines, rather than from the beams the refresh just wrote.
    // Null before the first refresh. A beam's place is planSlot(beam), -1
    // for a beam the refresh does not list; the places hold for as long as
    // planListing() stays (a change of patch or table lists them anew).
    quint64 planListing() const;
    const QRgb *planColours() const;
    int planSlot(const CFixtureBeam *beam) const;

    const CFixtures &GetFixtures() const { return m_fixtures; }
    int GetFixtureCount() const { return m_fixtures.size(); }
    // 0 without fixtures.
    int GetHighestFixtureNumber() const;
    int GetUniverseCount() const { return CFixtureAddr::universeCount(); }
    // Null outside the list.
    CFixture *GetFixtureByIndex(int position) const;
    CFixture *GetFixtureByAddress(const CFixtureAddr &address) const;
    bool IsAddressFree(const CFixtureAddr &address, int channelCount) const;

    const CFixtureBeamSelections &currentBeamSelection() const { return m_currentSelection; }
    const QList<CFixture *> &selectedFixtures() const { return m_selectedFixtures; }
    const QList<CFPXFixture *> &selectedProfiles() const { return m_selectedProfiles; }
    QList<CFixtureBeam *> selectedBeamsOfProfile(const CFPXFixture *profile) const;

    const QList<CFixtureBeamSelectionsShow *> &beamSelections() const { return m_namedSelections; }
    // A negative position appends. The show owns the selection from then on.
    void insertBeamSelection(CFixtureBeamSelectionsShow *selection, int position = -1);
    // The selection leaves the show and its beams; it is not deleted.
    void removeBeamSelection(CFixtureBeamSelectionsShow *selection);

    const QList<CFPXFixture *> &profiles() const { return m_profiles; }
    const QList<CFPXFixture *> &customProfiles() const { return m_customProfiles; }
    // The profile for a library path in a mode, read and kept once; null
    // when it cannot be read, has no such mode, or the mode has no channel.
    CFPXFixture *GetProfile(const QString &path, int mode);
    CFPXFixture *GetMatrixProfile(CFPXFixture *base, int columns, int rows, int arrangement);
    CFPXFixture *GetStripProfile(CFPXFixture *base, int cells);
    bool LoadCustomProfiles(QXmlStreamReader &reader);
    bool savePatch(QXmlStreamWriter &writer) const;

    // The fixture's record in a table, created empty and inserted when the
    // table has none.
    static CDmxFixtureData *GetFixtureData(FixtureDataHash &table, CFixture *fixture);
    // Puts a table in the order of the current show's own: the patch's as
    // read, and the table the engine merges every scene into. False when
    // nothing moved (no show, or the table already lies that way).
    static bool arrangeInPatchOrder(FixtureDataHash &table);
    // Whoever takes the table to write may change what the plan shows.
    FixtureDataHash &fixtureData()
    {
        noteTableChanged();
        return m_fixtureData;
    }
    // Moves on whenever the table may have changed; the plan reads the
    // table again only then.
    quint64 tableGeneration() const { return m_tableGeneration.load(std::memory_order_acquire); }
    void noteTableChanged() { m_tableGeneration.fetch_add(1, std::memory_order_acq_rel); }

protected:
    void sortFixtures();
    void adoptFixture(CFixture *fixture);
    void noteSelected(CFixtureBeam *beam);
    void readGroupSelections(QXmlStreamReader &reader);
    CFPXFixture *generatedProfile(const QString &fileName, const std::function<CFPXFixture *()> &generate);

    QList<CFixtureBeamSelectionsShow *> m_namedSelections;
    CFixtureBeamSelections m_currentSelection;
    QList<CFixture *> m_selectedFixtures;
    QList<CFPXFixture *> m_selectedProfiles;
    CFixtures m_fixtures;
    QList<CFPXFixture *> m_profiles;
    QList<CFPXFixture *> m_customProfiles;
    FixtureDataHash m_fixtureData;
    std::atomic<quint64> m_tableGeneration{0};
    bool m_parallelRender = true;

private:
    // What the plan's refresh keeps from one refresh to the next: every beam
    // it refreshes, in patch order, with its record and its fixture's facts.
    struct PlanRefresh;
    void rebuildPlanRefresh(PlanRefresh &plan);
    // Every beam still alive that holds a look of the listing holds it
    // itself again.
    void returnPlanLooks();
    std::unique_ptr<PlanRefresh> m_planRefresh;
};

#pragma once

#include "CRackForSceneWithEffect.h"

#include <vector>

class CDmxFixtureData;
struct SBeamSelectionItem;

// Lays a pixel effect's colours over its beams: the beam numbered n takes
// pixel n - 1 of the effect's row.
class CRackForSceneWithEffectColor : public CRackForSceneWithEffect
{
public:
    explicit CRackForSceneWithEffectColor(CSceneLive *owner);
    CRackForSceneWithEffectColor(const CRackForSceneWithEffectColor &source, CSceneLive *owner);

    QString typeText() const override { return kindText(KindColor); }
    void render(FixtureDataHash &output, qint64 positionMs, float phase) override;
    // Each record is cleared as the walk first reaches it, where the beams
    // met before show that the walk reaches every record of the table, each
    // in one run of beams; otherwise the table is cleared first.
    void renderAfresh(FixtureDataHash &output, qint64 positionMs, float phase) override;
    int type() const override { return KindColor; }
    CRackForScene *clone(CSceneLive *owner) const override;

protected:
    // The pixel of the beam numbered n; the colour kind blends it over the
    // beam's colour, the value kind drives its features with its level.
    virtual void writePixel(FixtureDataHash &output, CFixtureBeam *beam, CEffectColor &effect, float t, quint32 x);

private:
    // What the last render found for each selection item: the beam's
    // fixture, its place in it and the fixture's record in the table. A
    // beam keeps its fixture and index for life and a record stands while
    // the table's stamp does, so a render that finds the same item with the
    // same beam and number skips the beam, the fixture and the look-up,
    // which lie far apart in memory and are most of a render's time.
    struct KnownBeam
    {
        const SBeamSelectionItem *item = nullptr;
        CFixtureBeam *beam = nullptr;
        CFixture *fixture = nullptr;
        CDmxFixtureData *record = nullptr;
        int index = 0;
        quint16 number = 0;
    };
    void renderColours(FixtureDataHash &output, qint64 positionMs, bool afresh);
    // Clears the records of the table but those of the first items known.
    void clearRecordsNotReached(FixtureDataHash &output, int reached);
    // Whether the known records lie in runs, no record in two, and how many.
    void noteKnownRuns();

    std::vector<KnownBeam> m_known;
    quint64 m_knownStamp = 0;
    quint64 m_knownEdits = 0;
    bool m_knownValid = false;
    // The known beams' records form runs (-1: not so, or not known) and
    // each record is in only one of them: a walk that clears a record when
    // it starts its run clears every record it writes, once.
    int m_knownRuns = -1;
    std::vector<const CDmxFixtureData *> m_runFirsts;
};

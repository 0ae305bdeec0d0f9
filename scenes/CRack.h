#pragma once

#include "CFixtureBeamSelections.h"
#include "CDmxFixtureData.h"
#include "VEXTime.h"

#include <QList>
#include <QMutex>
#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;
class CFixtureBeam;
class CRackForScene;
class CRackForSceneGuard;
class CSceneLive;

// The beams a layer of a scene acts on: its own selection, or a named
// selection of the show it follows instead.
class CRack
{
public:
    CRack() = default;
    CRack(const CRack &) = delete;
    CRack &operator=(const CRack &) = delete;
    virtual ~CRack();

    virtual CFixtureBeamSelections &selections() { return m_selection; }
    // Each answers the item count afterwards.
    virtual int appendSelections(const CFixtureBeamSelections &selection);
    virtual int addBeam(CFixtureBeam *beam);
    virtual void clearSelections();
    virtual VEXTime duration() const;
    virtual QString typeText() const = 0;
    virtual void onSceneTick() {}
    virtual void onSceneStop() {}
    virtual int removeBeam(CFixtureBeam *beam);
    virtual int removeBeams(const CFixtureBeamSelections &selection);
    virtual void setDuration(const VEXTime &) {}
    virtual int setSelections(const CFixtureBeamSelections &selection);
    virtual void setLinkedSelection(CFixtureBeamSelectionsShow *selection) { m_linkedSelection = selection; }
    virtual bool readXml(QXmlStreamReader &) { return false; }
    virtual bool writeXml(QXmlStreamWriter &) { return false; }

    const CFixtureBeamSelections &beamSelection() const { return m_selection; }
    CFixtureBeamSelectionsShow *linkedSelection() const { return m_linkedSelection; }

protected:
    CFixtureBeamSelections m_selection;
    CFixtureBeamSelectionsShow *m_linkedSelection = nullptr;
};

// A layer of a live scene. The scene owns it; the kind decides what it
// writes into the scene's output table on every tick.
class CRackForScene : public CRack
{
public:
    enum Kind {
        KindTimeline = 1,
        KindColor = 2,
        KindChaser = 3,
        KindPosition = 4,
        KindColorMapping = 5,
        KindValueMapping = 6,
        KindValue = 7,
        KindCurve = 8,
        KindSteps = 9
    };

    explicit CRackForScene(CSceneLive *owner);
    // The basis of the effect racks' copies: the new owner, the source's
    // expanded state, an empty selection and no link.
    CRackForScene(const CRackForScene &source, CSceneLive *owner);
    // Clears the guards that still point here.
    ~CRackForScene() override;

    bool readXml(QXmlStreamReader &reader) override;
    bool writeXml(QXmlStreamWriter &writer) override;

    virtual void onSceneStart() {}
    // Asks a timeline layer to bring its players back in step with the
    // scene position at its next render; other layers keep no such state.
    virtual void requestResync() {}
    // Called with the rack's scene output table, the scene position in whole
    // milliseconds and the phase the scene hands to its layers.
    virtual void render(FixtureDataHash &output, qint64 positionMs, float phase) = 0;
    // The same into a table whose values are cleared first; a rack that can
    // write every value afresh skips the clearing.
    virtual void renderAfresh(FixtureDataHash &output, qint64 positionMs, float phase)
    {
        clearFixtureDataValues(output);
        render(output, positionMs, phase);
    }
    // What a render at the position reads, where the rack can tell it
    // cheaply: two renders with equal keys write the same values as long as
    // the model is not edited in between. False when the render depends on
    // more (the clock of an effect or a timeline) and must always run.
    struct RenderKey
    {
        const void *from = nullptr;
        const void *to = nullptr;
        float progress = 0.0f;
        // For a rack that tells renders apart by what it read: a count it
        // moves whenever that changed.
        quint64 serial = 0;
        bool operator==(const RenderKey &o) const
        {
            return from == o.from && to == o.to && progress == o.progress && serial == o.serial;
        }
    };
    virtual bool renderKey(qint64 positionMs, RenderKey *key)
    {
        Q_UNUSED(positionMs)
        Q_UNUSED(key)
        return false;
    }
    virtual int type() const = 0;
    virtual CRackForScene *clone(CSceneLive *owner) const = 0;

    CSceneLive *scene() const { return m_scene; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded) { m_expanded = expanded; }

    // The upper-case text of a kind code, empty for codes outside 1..9.
    static QString kindText(int type);
    // An empty rack of the kind, owned by the scene; null for codes outside
    // 1..9.
    static CRackForScene *create(int type, CSceneLive *owner);

protected:
    QMutex m_mutex;

private:
    friend class CRackForSceneGuard;

    CSceneLive *m_scene = nullptr;
    bool m_expanded = true;
    QList<CRackForSceneGuard *> m_guards;
};

// A rack remembered by a screen while the model may delete it behind the
// screen's back (an undo command that owned it goes with the stack): null
// from the moment the rack is destroyed. GUI thread only, as are the racks'
// deletions that matter to it.
class CRackForSceneGuard
{
public:
    CRackForSceneGuard() = default;
    ~CRackForSceneGuard() { reset(nullptr); }
    CRackForSceneGuard(const CRackForSceneGuard &) = delete;
    CRackForSceneGuard &operator=(const CRackForSceneGuard &) = delete;

    void reset(CRackForScene *rack);
    CRackForScene *get() const { return m_rack; }

private:
    friend class CRackForScene;
    CRackForScene *m_rack = nullptr;
};

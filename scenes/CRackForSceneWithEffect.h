#pragma once

#include "CRack.h"
// Whole, for the QSharedPointer<CEffect> a caller of setEffect makes: see
// EffectCatalogue.h.
#include "CEffect.h"

#include <QList>
#include <QSharedPointer>

class CEffectColor;

// A layer that plays one effect of the catalogue on its beams. The scene
// reaches the effect through it (phase, size centre, the trigger's effect
// parameters); each kind says how the effect's values become channel data.
//
// A beam with selection number n takes the effect's value at index n - 1,
// so the effect is kept counting as many indexes as the own selection's
// highest number ("re-count"), and the scene's output follows every change
// of the selection at once ("refresh").
class CRackForSceneWithEffect : public CRackForScene
{
public:
    explicit CRackForSceneWithEffect(CSceneLive *owner);
    CRackForSceneWithEffect(const CRackForSceneWithEffect &source, CSceneLive *owner);
    ~CRackForSceneWithEffect() override;

    int appendSelections(const CFixtureBeamSelections &selection) override;
    void clearSelections() override;
    VEXTime duration() const override;
    int removeBeams(const CFixtureBeamSelections &selection) override;
    void setDuration(const VEXTime &duration) override;
    int setSelections(const CFixtureBeamSelections &selection) override;
    void setLinkedSelection(CFixtureBeamSelectionsShow *selection) override;
    bool readXml(QXmlStreamReader &reader) override;
    bool writeXml(QXmlStreamWriter &writer) override;

    QSharedPointer<CEffect> effect() const { return m_effect; }
    // Sizes the effect to the selection and to the scene's length.
    virtual void setEffect(QSharedPointer<CEffect> effect);

protected:
    // The linked selection when there is one, else the own one.
    const CFixtureBeamSelections &activeSelection() const;
    void recount();
    void refresh();
    // Effect time of a scene position: P / 40 in ticks; the effect's
    // position becomes its whole part.
    float effectTime(qint64 positionMs) const;

    // A twin of the source's effect from the catalogue, its parameters
    // copied, its computation started once; null without a source effect or
    // for an id the catalogue lacks.
    static QSharedPointer<CEffect> twinEffect(const QSharedPointer<CEffect> &source);
    // The clone steps that all effect kinds share, after construction.
    void copyContentFrom(const CRackForSceneWithEffect &source);

    // Hooks of the shared RACK reader and writer. The reader calls readChild
    // for every child element it does not know itself, standing on its start
    // tag; it must consume the element.
    virtual bool readChild(QXmlStreamReader &reader);
    virtual bool writeBeforeBeams(QXmlStreamWriter &writer);
    // Whether BEAMS and SELECTIONS set the effect's count (not so for the
    // mapping kinds, whose effects keep their grid).
    virtual bool countsFromSelection() const { return true; }

    QSharedPointer<CEffect> m_effect;
};

#pragma once

#include "CRack.h"

#include <QSharedPointer>

class CEffect;

// A layer that plays one effect of the catalogue on its beams. The scene
// reaches the effect through it (phase, size centre, the trigger's effect
// parameters); each kind says how the effect's values become channel data.
class CRackForSceneWithEffect : public CRackForScene
{
public:
    explicit CRackForSceneWithEffect(CSceneLive *owner);
    CRackForSceneWithEffect(const CRackForSceneWithEffect &source, CSceneLive *owner);
    ~CRackForSceneWithEffect() override;

    VEXTime duration() const override;
    void setDuration(const VEXTime &duration) override;

    QSharedPointer<CEffect> effect() const { return m_effect; }
    // Sizes the effect to the selection and to the scene's length.
    virtual void setEffect(QSharedPointer<CEffect> effect);

protected:
    QSharedPointer<CEffect> m_effect;
};

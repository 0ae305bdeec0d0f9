#include "CRackForSceneWithEffect.h"

#include "CEffect.h"
#include "CSceneLive.h"

CRackForSceneWithEffect::CRackForSceneWithEffect(CSceneLive *owner)
    : CRackForScene(owner)
{
}

CRackForSceneWithEffect::CRackForSceneWithEffect(const CRackForSceneWithEffect &source, CSceneLive *owner)
    : CRackForScene(source, owner)
{
}

CRackForSceneWithEffect::~CRackForSceneWithEffect() = default;

VEXTime CRackForSceneWithEffect::duration() const
{
    return m_effect ? VEXTime::fromMSecs(int(m_effect->duration())) : VEXTime();
}

void CRackForSceneWithEffect::setDuration(const VEXTime &duration)
{
    if (m_effect)
        m_effect->setDuration(quint32(qMax(0, duration.msecs())));
}

void CRackForSceneWithEffect::setEffect(QSharedPointer<CEffect> effect)
{
    m_effect = effect;
    if (!m_effect)
        return;
    m_effect->setCount(m_selection.highest());
    const bool sceneHasRacks = scene() && !scene()->racks().isEmpty();
    m_effect->setDuration(sceneHasRacks ? quint32(qMax(0, scene()->duration().msecs())) : 5000u);
}

/*
 * Samples a colour effect along a single row, y = 0, and applies the level found to the rack's
 * features. Loading and saving add the presets to what the colour effect rack handles, and cloning
 * carries the features over too.
 */
#include "CRackForSceneWithEffectValue.h"

#include "CEffectColor.h"

#include <QXmlStreamReader>

CRackForSceneWithEffectValue::CRackForSceneWithEffectValue(CSceneLive *owner)
    : CRackForSceneWithEffectColor(owner)
{
}

CRackForSceneWithEffectValue::CRackForSceneWithEffectValue(const CRackForSceneWithEffectValue &source,
                                                           CSceneLive *owner)
    : CRackForSceneWithEffectColor(source, owner)
{
}

void CRackForSceneWithEffectValue::writePixel(FixtureDataHash &output, CFixtureBeam *beam, CEffectColor &effect,
                                              float t, quint32 x)
{
    applyFeatures(output, beam, effect.levelAtTime(t, x, 0));
}

bool CRackForSceneWithEffectValue::readChild(QXmlStreamReader &reader)
{
    // PRESETS is picked out first; other elements go on to the colour effect's reader, whose
    // answer is passed back unchanged.
    if (reader.name() == QLatin1String("PRESETS"))
        return readPresets(reader);
    return CRackForSceneWithEffectColor::readChild(reader);
}

bool CRackForSceneWithEffectValue::writeBeforeBeams(QXmlStreamWriter &writer)
{
    return writePresets(writer);
}

CRackForScene *CRackForSceneWithEffectValue::clone(CSceneLive *owner) const
{
    auto *copy = new CRackForSceneWithEffectValue(*this, owner);
    copy->copyContentFrom(*this);
    copy->m_features = m_features;
    return copy;
}

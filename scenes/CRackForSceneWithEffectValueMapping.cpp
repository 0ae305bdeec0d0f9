/*
 * Samples a colour effect at a beam's x and y and applies the level found to the rack's features.
 * The stored form holds the mapping's own part first and the presets after it, and a clone needs
 * content, area and features copied one by one.
 */
#include "CRackForSceneWithEffectValueMapping.h"

#include "CEffectColor.h"

#include <QXmlStreamReader>

CRackForSceneWithEffectValueMapping::CRackForSceneWithEffectValueMapping(CSceneLive *owner)
    : CRackForSceneWithEffectMapping(owner)
{
}

CRackForSceneWithEffectValueMapping::CRackForSceneWithEffectValueMapping(
    const CRackForSceneWithEffectValueMapping &source, CSceneLive *owner)
    : CRackForSceneWithEffectMapping(source, owner)
{
}

void CRackForSceneWithEffectValueMapping::writePixel(FixtureDataHash &output, CFixtureBeam *beam,
                                                     CEffectColor &effect, float t, quint32 x, quint32 y)
{
    applyFeatures(output, beam, effect.levelAtTime(t, x, y));
}

bool CRackForSceneWithEffectValueMapping::readChild(QXmlStreamReader &reader)
{
    if (reader.name() == QLatin1String("PRESETS"))
        return readPresets(reader);
    return CRackForSceneWithEffectMapping::readChild(reader);
}

bool CRackForSceneWithEffectValueMapping::writeBeforeBeams(QXmlStreamWriter &writer)
{
    // The mapping part is written first and its result kept. With writePresets on the left of the
    // &&, the presets are still written when that part failed.
    const bool area = CRackForSceneWithEffectMapping::writeBeforeBeams(writer);
    return writePresets(writer) && area;
}

CRackForScene *CRackForSceneWithEffectValueMapping::clone(CSceneLive *owner) const
{
    auto *copy = new CRackForSceneWithEffectValueMapping(*this, owner);
    copy->copyContentFrom(*this);
    copy->copyAreaFrom(*this);
    copy->m_features = m_features;
    return copy;
}

#pragma once

#include "CRackForSceneWithEffect.h"

class CMappingItem;

// Lays a mapping effect's square picture over an area of the plan: a beam
// inside the area takes the pixel under its plan position; selection
// numbers play no part. The rack owns its area.
class CRackForSceneWithEffectMapping : public CRackForSceneWithEffect
{
public:
    explicit CRackForSceneWithEffectMapping(CSceneLive *owner);
    CRackForSceneWithEffectMapping(const CRackForSceneWithEffectMapping &source, CSceneLive *owner);
    ~CRackForSceneWithEffectMapping() override;

    QString typeText() const override { return kindText(KindColorMapping); }
    void render(FixtureDataHash &output, qint64 positionMs, float phase) override;
    int type() const override { return KindColorMapping; }
    CRackForScene *clone(CSceneLive *owner) const override;
    // The effect keeps its grid; a new one lasts 5 s whatever the scene.
    void setEffect(QSharedPointer<CEffect> effect) override;

    CMappingItem *mappingItem() const { return m_mappingItem; }
    // Takes the area; the one held before is deleted.
    void setMappingItem(CMappingItem *item);

    // The pixel (x, y) of an N x N grid laid over the unturned rectangle of
    // an area, for a plan point inside the area: kept inside the grid, since
    // the turned outline reaches beyond the rectangle. False for an area
    // under 1 wide or high (a new one is -1 x -1 until placed).
    static bool pixelOf(const QPoint &point, const QPoint &areaPos, const QSize &areaSize, int n, int &x, int &y);

protected:
    virtual void writePixel(FixtureDataHash &output, CFixtureBeam *beam, CEffectColor &effect, float t, quint32 x,
                            quint32 y);
    bool readChild(QXmlStreamReader &reader) override;
    bool writeBeforeBeams(QXmlStreamWriter &writer) override;
    bool countsFromSelection() const override { return false; }
    void copyAreaFrom(const CRackForSceneWithEffectMapping &source);

    CMappingItem *m_mappingItem = nullptr;
};

/*
 * Colours the beams that stand inside an area of the plan from a pixel effect's grid. Each render
 * takes the area's position, size and outline once, then tests each selected beam's plan position
 * and blends the pixel found there into the beam's record. The area is owned through one raw
 * pointer, so loading, cloning and replacing it all go through setMappingItem.
 */
#include "CRackForSceneWithEffectMapping.h"

#include "CEffectColor.h"
#include "CFixtureBeam.h"
#include "CMappingItem.h"
#include "CShow.h"

#include <QMutexLocker>
#include <QXmlStreamReader>

CRackForSceneWithEffectMapping::CRackForSceneWithEffectMapping(CSceneLive *owner)
    : CRackForSceneWithEffect(owner)
{
}

CRackForSceneWithEffectMapping::CRackForSceneWithEffectMapping(const CRackForSceneWithEffectMapping &source,
                                                               CSceneLive *owner)
    : CRackForSceneWithEffect(source, owner)
{
}

CRackForSceneWithEffectMapping::~CRackForSceneWithEffectMapping()
{
    delete m_mappingItem;
}

void CRackForSceneWithEffectMapping::setEffect(QSharedPointer<CEffect> effect)
{
    m_effect = effect;
    if (m_effect)
        m_effect->setDuration(5000);
}

// Passing the area already held changes nothing; without that check it would be deleted and then
// kept as a dangling pointer. Null leaves the rack without an area, and render then writes
// nothing.
void CRackForSceneWithEffectMapping::setMappingItem(CMappingItem *item)
{
    if (item == m_mappingItem)
        return;
    delete m_mappingItem;
    m_mappingItem = item;
}

bool CRackForSceneWithEffectMapping::pixelOf(const QPoint &point, const QPoint &areaPos, const QSize &areaSize, int n,
                                             int &x, int &y)
{
    if (areaSize.width() < 1 || areaSize.height() < 1 || n < 1)
        return false;
    // With n = 10 and an area 200 wide at x = 100, a point at 150 gives 2.5 and so column 2; a
    // point at 300 gives 10, held to 9.
    const double px = double(n) / areaSize.width() * (point.x() - areaPos.x());
    const double py = double(n) / areaSize.height() * (point.y() - areaPos.y());
    x = qBound(0, int(px), n - 1);
    y = qBound(0, int(py), n - 1);
    return true;
}

void CRackForSceneWithEffectMapping::render(FixtureDataHash &output, qint64 positionMs, float)
{
    QMutexLocker locker(&m_mutex);
    auto *effect = qobject_cast<CEffectColor *>(m_effect.data());
    if (!effect || !m_mappingItem)
        return;
    const float t = effectTime(positionMs);
    const QPoint areaPos = m_mappingItem->pos();
    const QSize areaSize = m_mappingItem->size();
    // The grid is square, cut to the shorter side: a 16 by 9 effect gives n = 9, so columns past 8
    // are not read.
    const int n = int(qMin(effect->gridWidth(), effect->gridHeight()));
    int x = 0;
    int y = 0;
    // Probes with the area's own corner: success depends only on the size and n, so the loop below
    // can ignore the result.
    if (!pixelOf(areaPos, areaPos, areaSize, n, x, y))
        return;
    const QPainterPath area = m_mappingItem->areaPath();
    const CFixtureBeamSelections &selection = activeSelection();
    for (int i = 0; i < selection.count(); ++i) {
        CFixtureBeam *beam = selection.itemAt(i)->beam;
        if (!beam)
            continue;
        const QPoint q = beam->position2D();
        if (!area.contains(QPointF(q)))
            continue;
        pixelOf(q, areaPos, areaSize, n, x, y);
        writePixel(output, beam, *effect, t, quint32(x), quint32(y));
    }
}

void CRackForSceneWithEffectMapping::writePixel(FixtureDataHash &output, CFixtureBeam *beam, CEffectColor &effect,
                                                float t, quint32 x, quint32 y)
{
    CDmxFixtureData *record = CShow::GetFixtureData(output, beam->fixture());
    const QVexColor pixel = effect.colorAtTime(t, x, y);
    QVexColor colour = record->beamColor(beam->index());
    // With no component set there is nothing to blend over, so the pixel is taken as it is.
    if (colour.hasAnyComponent())
        colour.blend(pixel);
    else
        colour = pixel;
    record->setBeamColor(colour, beam->index());
}

bool CRackForSceneWithEffectMapping::readChild(QXmlStreamReader &reader)
{
    if (reader.name() != QLatin1String("MAPPING"))
        return CRackForSceneWithEffect::readChild(reader);
    auto *area = new CMappingItem;
    const bool ok = area->load(&reader);
    reader.skipCurrentElement();
    // The rack takes the area even when loading failed; the result only reports it.
    setMappingItem(area);
    return ok;
}

bool CRackForSceneWithEffectMapping::writeBeforeBeams(QXmlStreamWriter &writer)
{
    return m_mappingItem ? m_mappingItem->save(&writer) : true;
}

void CRackForSceneWithEffectMapping::copyAreaFrom(const CRackForSceneWithEffectMapping &source)
{
    // A copy of its own, since each rack deletes its area: a shared pointer would be deleted
    // twice.
    setMappingItem(source.m_mappingItem ? new CMappingItem(*source.m_mappingItem) : nullptr);
}

CRackForScene *CRackForSceneWithEffectMapping::clone(CSceneLive *owner) const
{
    auto *copy = new CRackForSceneWithEffectMapping(*this, owner);
    copy->copyContentFrom(*this);
    copy->copyAreaFrom(*this);
    return copy;
}

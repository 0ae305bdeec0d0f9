/*
 * Adds full-height columns for a frame, placed at the x of points from the base class, which
 * supplies the rest of the sparkle behaviour.
 */
#include "CTubeEffect.h"

#include "CEffectParameter.h"

CTubeEffect::CTubeEffect(const EffectCatalogueEntry &entry)
    : CSparklesEffect(entry, false)
{
}

CTubeEffect::~CTubeEffect()
{
    waitForCompute();
}

void CTubeEffect::spawn(int a)
{
    // Adds nothing until the point list has its full size, as pointFor() is used below.
    if (sparklePoints().size() != PointCount)
        return;
    const int w = qMin(widthParameter()->intValue(), 99);
    const int h = int(gridHeight());
    const float decay = sparkleDecay();
    const double gw = gridWidth();
    for (int i = 0; i < numberParameter()->intValue(); ++i)
        addSparkle(i, int(gw * pointFor(i, a).x()), 0, w, h, decay);
}

#include "moc_CTubeEffect.cpp"

/*
 * Picks the runner kind with one beam per lane; the base class does all the work.
 */
#include "CChaserType1Effect.h"

CChaserType1Effect::CChaserType1Effect(EffectCatalogueEntry entry)
    : CChaserRunnerEffect(std::move(entry), Kind::Single)
{
}

CEffect *CChaserType1Effect::create(EffectCatalogueEntry entry)
{
    return new CChaserType1Effect(std::move(entry));
}

#include "moc_CChaserType1Effect.cpp"

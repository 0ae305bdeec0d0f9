/*
 * Picks the mirrored kind whose one-way run starts at the ends; the base class moves it.
 */
#include "CChaserType3Effect.h"

CChaserType3Effect::CChaserType3Effect(EffectCatalogueEntry entry)
    : CChaserRunnerEffect(std::move(entry), Kind::Inwards)
{
}

CEffect *CChaserType3Effect::create(EffectCatalogueEntry entry)
{
    return new CChaserType3Effect(std::move(entry));
}

#include "moc_CChaserType3Effect.cpp"

/*
 * Picks the mirrored kind that starts one-way runs in the middle; back and forth starts at the
 * ends.
 */
#include "CChaserType4Effect.h"

CChaserType4Effect::CChaserType4Effect(EffectCatalogueEntry entry)
    : CChaserRunnerEffect(std::move(entry), Kind::Outwards)
{
}

CEffect *CChaserType4Effect::create(EffectCatalogueEntry entry)
{
    return new CChaserType4Effect(std::move(entry));
}

#include "moc_CChaserType4Effect.cpp"

/*
 * Adds no behaviour to CEffect; create() hands out a new instance through the base pointer.
 */
#include "CBasicBlockEffect.h"

CBasicBlockEffect::CBasicBlockEffect(EffectCatalogueEntry entry)
    : CEffect(entry)
{
}

CEffect *CBasicBlockEffect::create(EffectCatalogueEntry entry)
{
    return new CBasicBlockEffect(std::move(entry));
}

#include "moc_CBasicBlockEffect.cpp"

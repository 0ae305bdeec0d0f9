/*
 * Asks the catalogue for a new effect by id and hands it on already owned.
 */
#include "CatalogueOnlyOwner.h"

#include "EffectCatalogue.h"

QSharedPointer<CEffect> sharedFromCatalogueOnly(qint32 effectId)
{
    return effectCatalogue().createEffect(effectId);
}

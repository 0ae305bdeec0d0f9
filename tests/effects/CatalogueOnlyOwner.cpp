#include "CatalogueOnlyOwner.h"

#include "EffectCatalogue.h"

QSharedPointer<CEffect> sharedFromCatalogueOnly(qint32 effectId)
{
    return QSharedPointer<CEffect>(effectCatalogue().createEffect(effectId));
}

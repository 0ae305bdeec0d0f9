#include "EffectResources.h"

#include <QtGlobal>

// Outside any namespace: the macro declares the bundle's initialiser where
// it stands.
static bool registerEffectBundle()
{
    Q_INIT_RESOURCE(effectpictures);
    return true;
}

void initEffectResources()
{
    static const bool registered = registerEffectBundle();
    Q_UNUSED(registered);
}

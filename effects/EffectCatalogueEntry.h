#pragma once

#include <QString>
#include <QtGlobal>

class CEffect;

// One line of the effect catalogue. Effects keep a copy of it so that a rack
// can make another effect of the same kind without going back to the list.
struct EffectCatalogueEntry
{
    using Factory = CEffect *(*)(EffectCatalogueEntry);

    QString name;
    QString description;
    QString iconPath;
    qint32 effectId = 0;
    qint32 effectType = 0;
    Factory factory = nullptr;
};

#pragma once

// The whole effect, not a declaration: callers use the effect createEffect
// gives, and some hand it on as a plain pointer to a QSharedPointer of their
// own, which where the type is incomplete frees the effect without running
// its destructor.
#include "CEffect.h"
#include "EffectCatalogueEntry.h"

#include <QList>
#include <QSharedPointer>

// Every effect a user can put into a scene, in the order the menus list
// them; the first entry of a type is that type's default. Ids are stored in
// project files and never change. The list is filled once and only read
// afterwards, so any thread may read it.
class EffectCatalogue
{
public:
    EffectCatalogue();

    const QList<EffectCatalogueEntry> &entries() const { return m_entries; }

    // A new effect of the first entry with this id, with a duration of
    // 5000 ms, deleted through CEffect::destroy(); null for an unknown id.
    QSharedPointer<CEffect> createEffect(qint32 effectId) const;

    // The entries of one type in catalogue order; type 0 gives them all.
    QList<EffectCatalogueEntry> effectCatalogueOfType(qint32 effectType) const;

private:
    QList<EffectCatalogueEntry> m_entries;
};

// The one catalogue, built on first use, so no order of static
// initialisation can reach it unbuilt.
const EffectCatalogue &effectCatalogue();

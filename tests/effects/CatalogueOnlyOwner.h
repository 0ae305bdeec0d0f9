#pragma once

#include <QSharedPointer>
#include <QtGlobal>

class CEffect;

// A new catalogue effect put into a shared pointer by a file that includes
// the catalogue and nothing else of the effects, as a tool that only picks
// effects by id does: what the pointer does with the effect at the end is
// fixed where it is made, not where it is let go.
QSharedPointer<CEffect> sharedFromCatalogueOnly(qint32 effectId);

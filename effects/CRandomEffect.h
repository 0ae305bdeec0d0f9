#pragma once

#include "CEffectCurve.h"

#include <QByteArray>

// Levels drawn from a table of 400 random values that every cycle walks the
// same way. The table is not saved: a loaded curve draws a new one.
class CRandomEffect : public CEffectCurve
{
    Q_OBJECT
public:
    static constexpr int TableSize = 400;

    explicit CRandomEffect(EffectCatalogueEntry entry);

    static CEffect *create(EffectCatalogueEntry entry) { return new CRandomEffect(entry); }

    EffectValue valueAtTick(quint32 tick) override;

    const QByteArray &randomTable() const { return m_randomTable; }

private:
    QByteArray m_randomTable;
};

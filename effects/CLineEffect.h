#pragma once

#include "CEffectColor.h"

// "Lines": pairs of vertical bars crossing each other over their segment.
class CLineEffect : public CEffectColor
{
    Q_OBJECT
public:
    explicit CLineEffect(const EffectCatalogueEntry &entry);
    ~CLineEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CLineEffect(entry); }

    void renderFrame(int frame) override;

    CEffectParameter *sizeParameter() const { return m_size; }

private:
    CEffectParameter *m_size = nullptr;
};

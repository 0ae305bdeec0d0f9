/*
 * Declares a colour effect that supplies its own frame drawing and two parameters, read again for
 * every frame, and leaves the rest to CEffectColor.
 */
#pragma once

#include "CEffectColor.h"

// "Grid": vertical and horizontal bars closing in from the edges.
class CGridEffect : public CEffectColor
{
    Q_OBJECT
public:
    explicit CGridEffect(const EffectCatalogueEntry &entry);
    ~CGridEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CGridEffect(entry); }

    void renderFrame(int frame) override;

    CEffectParameter *sizeParameter() const { return m_size; }
    CEffectParameter *widthParameter() const { return m_width; }

private:
    CEffectParameter *m_size = nullptr;
    CEffectParameter *m_width = nullptr;
};

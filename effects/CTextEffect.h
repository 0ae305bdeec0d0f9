#pragma once

#include "CEffectColor.h"

#include <QImage>
#include <QPointF>

// "Text": a text drawn once, one palette colour per character, moved
// across the grid in one of eight directions; what leaves on one side comes
// back on the other.
class CTextEffect : public CEffectColor
{
    Q_OBJECT
public:
    enum ParameterId {
        TextId = 10, TextSizeId = 11, AntiAliasId = 12, DirectionId = 13,
        VerticalId = 14, VerticalOffsetId = 15, HorizontalOffsetId = 16
    };

    explicit CTextEffect(const EffectCatalogueEntry &entry);
    ~CTextEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CTextEffect(entry); }

    void recompute(CEffectParameter *changed) override;
    void renderFrame(int frame) override;

    // The text as drawn at the last recompute, in colour references.
    const QImage &textImage() const { return m_textImage; }

    CEffectParameter *textParameter() const { return m_text; }
    CEffectParameter *textSizeParameter() const { return m_textSize; }
    CEffectParameter *directionParameter() const { return m_direction; }
    CEffectParameter *verticalParameter() const { return m_vertical; }
    CEffectParameter *verticalOffsetParameter() const { return m_verticalOffset; }
    CEffectParameter *horizontalOffsetParameter() const { return m_horizontalOffset; }

private:
    void buildTextImage();
    void blit(QImage *layer, int left, int top) const;

    QImage m_textImage;
    QPointF m_textOffset;
    CEffectParameter *m_text = nullptr;
    CEffectParameter *m_textSize = nullptr;
    CEffectParameter *m_antiAlias = nullptr;
    CEffectParameter *m_direction = nullptr;
    CEffectParameter *m_vertical = nullptr;
    CEffectParameter *m_verticalOffset = nullptr;
    CEffectParameter *m_horizontalOffset = nullptr;
};

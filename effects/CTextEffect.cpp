/*
 * Draws a text once into an image of its own and then, for each frame, copies that image to a
 * shifted place on the grid. recompute() rebuilds the image before the base class goes on, and
 * renderFrame() only reads it. The shift grows evenly with the frame number, and over all frames
 * it adds up to the text size plus the grid size, which closes the loop. Pixels hold palette
 * references, so they are copied whole and not blended.
 */
#include "CTextEffect.h"

#include "CEffectParameter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QStaticText>

namespace {

// An empty description keeps the default font. One without a comma, or one that cannot be parsed,
// is used whole as the family name.
QFont textFont(const QString &description)
{
    QFont font;
    if (description.isEmpty())
        return font;
    // A full description carries more than the family; only the family is
    // taken, the size comes from "Text Size".
    QFont parsed;
    if (description.contains(QLatin1Char(',')) && parsed.fromString(description))
        font.setFamily(parsed.family());
    else
        font.setFamily(description);
    return font;
}

} // namespace

CTextEffect::CTextEffect(const EffectCatalogueEntry &entry)
    : CEffectColor(entry)
{
    // The grid size at construction fixes the ranges of both offsets below.
    const int w = int(gridWidth());
    const int h = int(gridHeight());
    m_text = new CEffectParameter;
    m_text->initText(QStringLiteral("Text"), QStringLiteral("Text"), this, TextId);
    m_textSize = new CEffectParameter;
    m_textSize->initInt(8, 5, 80, QStringLiteral("Text Size"), this, TextSizeId);
    m_antiAlias = new CEffectParameter;
    m_antiAlias->initBool(false, QStringLiteral("Activate Anti Alias"), this, AntiAliasId);
    m_direction = new CEffectParameter;
    m_direction->initDirection(1, QStringLiteral("Direction"), this, DirectionId);
    m_vertical = new CEffectParameter;
    m_vertical->initBool(false, QStringLiteral("Write Vertically"), this, VerticalId);
    m_verticalOffset = new CEffectParameter;
    m_verticalOffset->initInt(0, -h, h, QStringLiteral("Vertical Offset"), this, VerticalOffsetId);
    m_horizontalOffset = new CEffectParameter;
    m_horizontalOffset->initInt(0, -w, w, QStringLiteral("Horizontal  Offset"), this,
                                HorizontalOffsetId);

    // Black becomes reference 0, the background, and white the first character colour.
    setDefaultColors({rgb(0, 0, 0), rgb(255, 255, 255)}, 2, paletteParameter()->colorMaxCount());
}

CTextEffect::~CTextEffect()
{
    // Waits here because by the time a base destructor runs, the members and overrides of this
    // class are gone.
    waitForCompute();
}

void CTextEffect::buildTextImage()
{
    QFont font = textFont(m_text->font());
    if (!m_antiAlias->boolValue())
        font.setStyleStrategy(QFont::NoAntialias);
    font.setPointSize(m_textSize->intValue());
    const QFontMetrics metrics(font);
    QStaticText staticText;
    staticText.prepare(QTransform(), font);

    const QString text = m_text->text();
    const bool vertical = m_vertical->boolValue();
    const int lineHeight = metrics.height();
    const int width = metrics.horizontalAdvance(text);
    // Three characters with a line height of 12 need 41 pixels vertically and 17 horizontally. The
    // added 5 also keeps the image from being empty when the text is.
    const int height = vertical ? text.size() * lineHeight + 5 : lineHeight + 5;
    m_textImage = QImage(width + 5, height, QImage::Format_RGBA64);
    // The same value as the layer fill in renderFrame(), so the box around the text does not stand
    // out from the uncovered grid.
    m_textImage.fill(QColor::fromRgba64(0, 65535, 0, 65535));

    // Colour 0 is the background; the characters cycle through the others.
    const int colours = qMax(1, paletteParameter()->colors().size() - 1);
    QPainter painter(&m_textImage);
    painter.setFont(font);
    QPoint at(0, 0);
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A palette of three colours gives the characters references 1, 2, 1, 2 and so on.
        painter.setPen(QColor::fromRgba64(indexColor(quint32(i % colours + 1))));
        staticText.setText(QString(ch));
        if (vertical) {
            // The image is as wide as the text written in one line, so each character is centred
            // in it by its own width.
            at.setX(m_textImage.width() / 2 - metrics.horizontalAdvance(ch) / 2);
            painter.drawStaticText(at, staticText);
            at.ry() += lineHeight;
        } else {
            painter.drawStaticText(at, staticText);
            at.rx() += metrics.horizontalAdvance(ch);
        }
    }
}

void CTextEffect::recompute(CEffectParameter *changed)
{
    // The image is rebuilt whichever parameter changed, and before the base class call, because
    // frames rendered from then on copy m_textImage.
    m_textOffset = QPointF(0, 0);
    buildTextImage();
    CEffectColor::recompute(changed);
}

// Replaces the covered pixels: the text image is opaque references.
void CTextEffect::blit(QImage *layer, int left, int top) const
{
    // Clips the text to the layer. A text 10 wide at left = -3 on a layer 8 wide gives x0 = 0 and
    // x1 = 7, so source columns 3 to 9 land on columns 0 to 6.
    const int x0 = qMax(0, left);
    const int y0 = qMax(0, top);
    const int x1 = qMin(layer->width(), left + m_textImage.width());
    const int y1 = qMin(layer->height(), top + m_textImage.height());
    // A text wholly outside would give a reversed range, which std::copy must not get.
    if (x0 >= x1 || y0 >= y1)
        return;
    for (int y = y0; y < y1; ++y) {
        const QRgba64 *src = reinterpret_cast<const QRgba64 *>(m_textImage.constScanLine(y - top));
        QRgba64 *dst = reinterpret_cast<QRgba64 *>(layer->scanLine(y));
        std::copy(src + (x0 - left), src + (x1 - left), dst + x0);
    }
}

void CTextEffect::renderFrame(int a)
{
    if (!beginFrame(a))
        return;
    QImage *layer = renderImage(a, 0);
    m_currentLayerImage = layer;
    if (!layer)
        return;
    layer->fill(QColor::fromRgba64(0, 65535, 0, 65535));

    const int gw = int(gridWidth());
    const int gh = int(gridHeight());
    const int tw = m_textImage.width();
    const int th = m_textImage.height();
    // At least 1, so the divisions below stay defined.
    const float frames = float(qMax(frameCount(), 1));
    // A text 30 wide on a grid 10 wide moves 40 pixels in all, which over 80 frames is 0.5 per
    // frame.
    const float r = float(tw + gw) / frames;
    const float s = float(th + gh) / frames;
    float dx = 0.0f;
    float dy = 0.0f;
    // Negative dx moves left and negative dy up; 0 stands still, and values without a case of
    // their own go right and down.
    switch (m_direction->direction()) {
    case 0: break;
    case 1: dx = -r; break;
    case 2: dx = r; break;
    case 3: dx = -r; dy = -s; break;
    case 4: dy = -s; break;
    case 5: dy = s; break;
    case 6: dx = r; dy = -s; break;
    case 7: dx = -r; dy = s; break;
    default: dx = r; dy = s; break;
    }
    float ox = float(a) * dx;
    float oy = float(a) * dy;

    // The resting place: the text centred on the grid, then moved by the user's offsets.
    const int hx = gw / 2 - tw / 2 + m_horizontalOffset->intValue();
    const int hy = gh / 2 - th / 2 + m_verticalOffset->intValue();
    // Once the text has left, it jumps by text plus grid size to just outside the opposite edge.
    // With text 30, grid 10 and direction 1, frame 40 has hx = -10 and ox = -20, so the right edge
    // is at 0; ox becomes 20 and the text waits at x = 10. A still text pushed off the grid by its
    // offset wraps too.
    if (float(hx) + ox + float(tw) <= 0.0f)
        ox += float(tw + gw);
    else if (float(hx) + ox >= float(gw))
        ox -= float(tw + gw);
    if (float(hy) + oy + float(th) <= 0.0f)
        oy += float(th + gh);
    else if (float(hy) + oy >= float(gh))
        oy -= float(th + gh);
    m_textOffset = QPointF(double(ox), double(oy));

    blit(layer, int(float(hx) + ox), int(float(hy) + oy));
    applyTransform(layer);
}

#include "moc_CTextEffect.cpp"

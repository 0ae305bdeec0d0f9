#pragma once

#include "QVexStyle.h"

#include <QColor>
#include <QIcon>

class QFont;

// The visualizer's dark look: the seven colours of its style sheet and
// palette, a few metrics, no focus rectangles, the small text font and the
// glyph icons of its own icon font.
class Ko2_Style : public QVexStyle
{
public:
    // The code points of the icon font.
    enum { FirstGlyph = 0xE900, LastGlyph = 0xEA2D, GlyphCount = LastGlyph - FirstGlyph + 1 };

    Ko2_Style();
    ~Ko2_Style() override;

    static Ko2_Style *instance() { return s_instance; }
    // Makes the style and its sheet the application's.
    static void setInstance(Ko2_Style *style);

    // The caller applies the sheet again.
    void reloadStyleSheet();
    // Owned by the style; a font that cannot be loaded ends the program.
    QFont *textFont();
    // Made once per code point and kept; outside the font an empty icon.
    QIcon *glyphIcon(int codePoint);
    virtual const QColor &glyphColor(QIcon::Mode mode, QIcon::State state) const;

    QString iconFontPath() const override;
    QPalette standardPalette() const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    void initColors() override;

    QColor selectionRectColor;
    QColor selectedObjectColor;

private:
    static Ko2_Style *s_instance;

    QFont *m_textFont = nullptr;
    QIcon *m_glyphIcons[GlyphCount] = {};
    QIcon m_noIcon;
};

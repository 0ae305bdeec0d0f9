/*
 * Builds flat, fixed-size push buttons with a hand cursor, then gives them an object name for
 * style sheets to select by, and an icon or text. When a style instance is null the button is
 * still made, without the glyph or font that style supplies.
 */
#include "Ko_Buttons.h"

#include "Ko2_Style.h"

#include <QPushButton>

namespace {

QPushButton *koButtonsFlat(const QSize &size, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(size);
    button->setFlat(true);
    return button;
}

} // namespace

QPushButton *makeIconicButton(int codePoint, int iconSize, const QSize &size, QWidget *parent, bool checkable)
{
    QPushButton *button = koButtonsFlat(size, parent);
    button->setCheckable(checkable);
    button->setObjectName(checkable ? QStringLiteral("iconicChk") : QStringLiteral("iconic"));
    if (Ko2_Style *style = Ko2_Style::instance())
        button->setIcon(*style->glyphIcon(codePoint));
    // An iconSize of 20 gives a 16-pixel icon, and 0 gives 12.
    const int side = iconSize > 0 ? iconSize - 4 : 12;
    button->setIconSize(QSize(side, side));
    return button;
}

QPushButton *makeStandardButton(const QString &text, int codePoint, int iconSize, const QColor &iconColor,
                                const QSize &size, QWidget *parent)
{
    QPushButton *button = koButtonsFlat(size, parent);
    if (Ko2_Style *style = Ko2_Style::instance())
        button->setFont(*style->textFont());
    button->setObjectName(QStringLiteral("std"));
    button->setText(text);
    // The -1 must be caught here: the ushort cast below would turn it into code point 65535.
    if (iconSize > 0 && codePoint != -1) {
        QVexStyle *style = QVexStyle::instance();
        if (style)
            button->setIcon(QIcon(style->glyphPixmap(ushort(codePoint), QSize(iconSize, iconSize), iconColor)));
        button->setIconSize(QSize(iconSize, iconSize));
    }
    return button;
}

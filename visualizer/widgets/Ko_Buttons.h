#pragma once

#include <QSize>

class QColor;
class QPushButton;
class QString;
class QWidget;

// A flat button showing one glyph of the icon font; iconSize 0 or less
// gives the small 12-pixel glyph.
QPushButton *makeIconicButton(int codePoint, int iconSize, const QSize &size, QWidget *parent,
                              bool checkable = false);
// A flat text button, with a glyph in the given colour when iconSize is
// positive and codePoint is not -1.
QPushButton *makeStandardButton(const QString &text, int codePoint, int iconSize, const QColor &iconColor,
                                const QSize &size, QWidget *parent);

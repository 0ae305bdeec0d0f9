#pragma once

#include <QString>

class QAbstractButton;
class QAction;

// A window whose texts follow the language, the unit system or the name of
// the controlling software. Each one registers while it lives, so that one
// call re-applies every text. GUI thread only.
class ITranslatable
{
public:
    ITranslatable();
    virtual ~ITranslatable();

    virtual void retranslate() {}

    // Objects made while the texts are re-applied are reached in the same
    // pass; objects destroyed meanwhile are not called.
    static void retranslateAll();
};

// Gives a menu action and its tool button the glyph and texts in one step;
// the button is enabled as the action is. Either may be null.
void setupAction(QAction *action, ushort glyph, const QString &text, const QString &tip,
                 QAbstractButton *button);

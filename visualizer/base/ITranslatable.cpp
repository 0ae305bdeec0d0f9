/*
 * Keeps a list of the living translatable windows and asks each in turn to apply its texts again.
 * Also dresses an action and its button alike, so that a retranslation can set both in one call.
 */
#include "ITranslatable.h"

#include "Ko2_Style.h"

#include <QAbstractButton>
#include <QAction>
#include <QVector>

namespace {

QVector<ITranslatable *> &translatableRegistry()
{
    static QVector<ITranslatable *> registry;
    return registry;
}

} // namespace

ITranslatable::ITranslatable()
{
    translatableRegistry().append(this);
}

ITranslatable::~ITranslatable()
{
    translatableRegistry().removeAll(this);
}

void ITranslatable::retranslateAll()
{
    // A reference, not a copy: the loop has to see windows that come or go during the pass.
    const QVector<ITranslatable *> &registry = translatableRegistry();
    for (int i = 0; i < registry.size(); ++i)
        registry.at(i)->retranslate();
}

void setupAction(QAction *action, ushort glyph, const QString &text, const QString &tip, QAbstractButton *button)
{
    if (action) {
        if (Ko2_Style *style = Ko2_Style::instance()) {
            if (const QIcon *icon = style->glyphIcon(glyph))
                action->setIcon(*icon);
        }
        action->setIconText(text);
        action->setText(text);
        action->setToolTip(tip);
        action->setStatusTip(tip);
    }
    if (button) {
        // The state is copied once; enabling the action later does not reach the button through
        // this call.
        if (action)
            button->setEnabled(action->isEnabled());
        // The button draws the glyph with the icon font.
        button->setText(QString(QChar(glyph)));
        button->setToolTip(tip);
        button->setStatusTip(tip);
    }
}

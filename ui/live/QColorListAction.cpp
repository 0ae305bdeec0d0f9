/*
 * Builds the row of preset colour swatches and wraps it as a menu entry that passes on the chosen
 * colour.
 */
#include "QColorListAction.h"

#include "QColorListSelector.h"
#include "QVexStyle.h"
#include "Zentrova5Engine.h"

#include <QLayout>

QColorListSelector *createPresetColorSelector(QWidget *parent)
{
    auto *selector = new QColorListSelector(parent, QColor());
    selector->setSpacing(QVexStyle::scaledLength(3));
    const int margin = QVexStyle::scaledLength(5);
    selector->layout()->setContentsMargins(margin, margin, margin, margin);
    selector->setColors(Zentrova5Engine::defaultColors());
    return selector;
}

QColorListAction::QColorListAction(QObject *parent) : QWidgetAction(parent) {}

QWidget *QColorListAction::createWidget(QWidget *parent)
{
    QColorListSelector *selector = createPresetColorSelector(parent);
    // trigger() makes the menu treat the click as a chosen entry, which a click inside an embedded
    // widget does not do by itself. The colour needs its own signal, since triggered() carries
    // none.
    connect(selector, &QColorListSelector::colorChanged, this, [this](const QColor &color) {
        trigger();
        emit colorChanged(color);
    });
    return selector;
}

#include "moc_QColorListAction.cpp"

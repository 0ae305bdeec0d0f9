/*
 * Stores the mixer panel's fold state and schedules a repaint whenever it is set.
 */
#include "QMixerWidget.h"

QMixerWidget::QMixerWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QMixerWidget"));
}

void QMixerWidget::updateView()
{
    update();
}

void QMixerWidget::setAllFolded(bool folded)
{
    m_allFolded = folded;
    updateView();
}

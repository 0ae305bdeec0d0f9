/*
 * Shows an existing action as an auto-raised button and keeps the code passed in.
 */
#include "QTMCActionButton.h"

#include <QAction>

QTMCActionButton::QTMCActionButton(QAction *action, int triggerActionCode, QWidget *parent)
    : QToolButton(parent)
    , m_triggerActionCode(triggerActionCode)
{
    setDefaultAction(action);
    setAutoRaise(true);
}

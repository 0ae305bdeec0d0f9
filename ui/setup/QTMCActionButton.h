#pragma once

#include <QToolButton>

// A tool button over its action that names the global trigger action a
// mapping made from it performs (turn beams off, on, centre them...).
class QTMCActionButton : public QToolButton
{
    Q_OBJECT

public:
    QTMCActionButton(QAction *action, int triggerActionCode, QWidget *parent = nullptr);

    int triggerActionCode() const { return m_triggerActionCode; }

private:
    int m_triggerActionCode;
};

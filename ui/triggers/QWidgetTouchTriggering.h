#pragma once

#include <QList>
#include <QWidget>

class CTriggerMapping;

// Stands in for the touch settings editor of the mapping editor until that
// editor is built: it keeps the mappings it is given and shows nothing.
class QWidgetTouchTriggering : public QWidget
{
public:
    explicit QWidgetTouchTriggering(QWidget *parent) : QWidget(parent) {}

    void setMappings(QList<CTriggerMapping *> &mappings) { m_mappings = mappings; }
    const QList<CTriggerMapping *> &editedMappings() const { return m_mappings; }

private:
    QList<CTriggerMapping *> m_mappings;
};

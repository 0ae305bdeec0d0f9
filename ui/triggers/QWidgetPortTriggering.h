#pragma once

#include <QList>
#include <QWidget>

class CTriggerMapping;

// Stands in for the port settings editor of the mapping editor until that
// editor is built: it keeps the mappings it is given and shows nothing.
class QWidgetPortTriggering : public QWidget
{
public:
    explicit QWidgetPortTriggering(QWidget *parent) : QWidget(parent) {}

    void setMappings(QList<CTriggerMapping *> &mappings) { m_mappings = mappings; }
    const QList<CTriggerMapping *> &editedMappings() const { return m_mappings; }

private:
    QList<CTriggerMapping *> m_mappings;
};

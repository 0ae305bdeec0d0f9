#pragma once

#include "CTriggerSettings.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>

class CTriggerMapping;
class TriggerSettingsForm;

// The settings of touch mappings. The rows follow the kind of the touch
// control a mapping listens to; the control itself is fixed when the
// mapping is made.
class QWidgetTouchTriggering : public QWidget
{
    Q_OBJECT
public:
    explicit QWidgetTouchTriggering(QWidget *parent);
    ~QWidgetTouchTriggering() override;

    void setMappings(QList<CTriggerMapping *> &mappings);

    const QList<CTriggerMapping *> &editedMappings() const { return m_editedMappings; }
    // The UUIDs of the mappings' controls. A control can be destroyed while
    // its mapping is shown (the undo stack owns removed controls), so it is
    // looked up again whenever a command is built.
    const QStringList &editedKeys() const { return m_editedKeys; }
    const QList<CTriggerSettingsTouch> &editedSettings() const { return m_editedSettings; }
    TriggerSettingsForm *form() const { return m_form.get(); }

private:
    void buildUi();
    void connectControls();
    void showMapping(CTriggerMapping *mapping);
    void pushModification();

    QList<CTriggerMapping *> m_editedMappings;
    QStringList m_editedKeys;
    QList<CTriggerSettingsTouch> m_editedSettings;
    std::unique_ptr<TriggerSettingsForm> m_form;
};

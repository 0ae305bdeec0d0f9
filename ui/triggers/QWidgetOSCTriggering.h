#pragma once

#include "CTriggerSettings.h"
#include "QOscMessage.h"

#include <QList>
#include <QWidget>

#include <memory>

class CTriggerMapping;
class TriggerSettingsForm;

// The settings of OSC mappings: the common form with a range and increment
// for analog actions, or a mode and button mode for on/off ones. The
// message that keys a mapping is handed back unchanged with every change.
class QWidgetOSCTriggering : public QWidget
{
    Q_OBJECT
public:
    explicit QWidgetOSCTriggering(QWidget *parent);
    ~QWidgetOSCTriggering() override;

    void setMappings(QList<CTriggerMapping *> &mappings);

    const QList<CTriggerMapping *> &editedMappings() const { return m_editedMappings; }
    const QList<QOscMessage> &editedKeys() const { return m_editedKeys; }
    const QList<CTriggerSettingsOSC> &editedSettings() const { return m_editedSettings; }
    TriggerSettingsForm *form() const { return m_form.get(); }

private:
    void buildUi();
    void connectControls();
    void showMapping(CTriggerMapping *mapping);
    void pushModification();

    QList<CTriggerMapping *> m_editedMappings;
    QList<QOscMessage> m_editedKeys;
    QList<CTriggerSettingsOSC> m_editedSettings;
    std::unique_ptr<TriggerSettingsForm> m_form;
};

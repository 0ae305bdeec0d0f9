#pragma once

#include "CTriggerEvent.h"
#include "CTriggerSettings.h"

#include <QList>
#include <QWidget>

#include <memory>

class CTriggerMapping;
class QCustomComboBox;
class TriggerSettingsForm;

// The settings of hardware-port mappings: the device listened to, and the
// Toggle or Value reading of the on/off contact. The port itself is fixed
// when the mapping is made.
class QWidgetPortTriggering : public QWidget
{
    Q_OBJECT
public:
    explicit QWidgetPortTriggering(QWidget *parent);
    ~QWidgetPortTriggering() override;

    void setMappings(QList<CTriggerMapping *> &mappings);

    const QList<CTriggerMapping *> &editedMappings() const { return m_editedMappings; }
    const QList<CPortTriggerKey> &editedKeys() const { return m_editedKeys; }
    const QList<CTriggerSettingsPort> &editedSettings() const { return m_editedSettings; }
    TriggerSettingsForm *form() const { return m_form.get(); }
    QCustomComboBox *inputCombo() const { return m_inputCombo; }

private:
    void buildUi();
    void connectControls();
    void showMapping(CTriggerMapping *mapping);
    void pushModification();

    QList<CTriggerMapping *> m_editedMappings;
    QList<CPortTriggerKey> m_editedKeys;
    QList<CTriggerSettingsPort> m_editedSettings;
    std::unique_ptr<TriggerSettingsForm> m_form;
    QCustomComboBox *m_inputCombo = nullptr;
};

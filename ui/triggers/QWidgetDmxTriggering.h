#pragma once

#include "CTriggerEvent.h"
#include "CTriggerSettings.h"

#include <QList>
#include <QWidget>

#include <memory>

class CTriggerMapping;
class QCustomComboBox;
class TriggerSettingsForm;

// The settings of DMX-input mappings: the common form plus the input
// device, universe and channel of the event. Every change goes to all
// edited mappings as one undoable command.
class QWidgetDmxTriggering : public QWidget
{
    Q_OBJECT
public:
    explicit QWidgetDmxTriggering(QWidget *parent);
    ~QWidgetDmxTriggering() override;

    void setMappings(QList<CTriggerMapping *> &mappings);

    const QList<CTriggerMapping *> &editedMappings() const { return m_editedMappings; }
    const QList<CDmxTriggerKey> &editedKeys() const { return m_editedKeys; }
    const QList<CTriggerSettingsDMX> &editedSettings() const { return m_editedSettings; }
    TriggerSettingsForm *form() const { return m_form.get(); }
    QCustomComboBox *inputCombo() const { return m_inputCombo; }
    QCustomComboBox *universeCombo() const { return m_universeCombo; }
    QCustomComboBox *channelCombo() const { return m_channelCombo; }

private:
    void buildUi();
    void connectControls();
    void showMapping(CTriggerMapping *mapping = nullptr);
    void showCommonMapping();
    void pushModification();

    QList<CTriggerMapping *> m_editedMappings;
    QList<CDmxTriggerKey> m_editedKeys;
    QList<CTriggerSettingsDMX> m_editedSettings;
    std::unique_ptr<TriggerSettingsForm> m_form;
    QCustomComboBox *m_inputCombo = nullptr;
    QCustomComboBox *m_universeCombo = nullptr;
    QCustomComboBox *m_channelCombo = nullptr;
};

#pragma once

#include "CMidiMessage.h"
#include "CTriggerSettings.h"

#include <QList>
#include <QWidget>

#include <memory>

class CTriggerMapping;
class QCustomComboBox;
class QLabel;
class TriggerSettingsForm;

// The settings of MIDI mappings: the common form plus the event's device,
// channel and note or controller, and the feedback sent back to the
// controller per state of the action. Every change goes to all edited
// mappings as one undoable command.
class QWidgetMidiTriggering : public QWidget
{
    Q_OBJECT
public:
    explicit QWidgetMidiTriggering(QWidget *parent);
    ~QWidgetMidiTriggering() override;

    void setMappings(QList<CTriggerMapping *> &mappings);

    const QList<CTriggerMapping *> &editedMappings() const { return m_editedMappings; }
    const QList<CMidiMessage> &editedKeys() const { return m_editedKeys; }
    const QList<CTriggerSettingsMIDI> &editedSettings() const { return m_editedSettings; }
    TriggerSettingsForm *form() const { return m_form.get(); }
    QCustomComboBox *inputCombo() const { return m_inputCombo; }
    QCustomComboBox *channelCombo() const { return m_channelCombo; }
    QCustomComboBox *noteCombo() const { return m_noteCombo; }
    QCustomComboBox *controllerCombo() const { return m_controllerCombo; }
    QCustomComboBox *outputDeviceCombo() const { return m_outputDeviceCombo; }
    QCustomComboBox *controlStateCombo() const { return m_controlStateCombo; }
    QCustomComboBox *feedbackChannelCombo() const { return m_feedbackChannelCombo; }
    QCustomComboBox *feedbackValueCombo() const { return m_feedbackValueCombo; }

private:
    void buildUi();
    void connectControls();
    void showMapping(CTriggerMapping *mapping = nullptr);
    void showCommonMapping();
    void fillInputs(const CMidiMessage &key);
    void selectInput(const CMidiMessage &key);
    void fillFeedbackChoices(const CMidiMessage &key);
    void addFeedbackRows(const QStringList &states, const CTriggerSettingsMIDI &settings);
    void showFeedbackOf(const CTriggerSettingsMIDI &settings, int state);
    // The new key into every copy; each copy's feedback follows it.
    void writeKeys(int channel, int number, bool numberGiven);
    // One state's feedback message of every copy that has one.
    void writeFeedback(const std::function<void(CMidiMessage &)> &change);
    void pushModification();

    QList<CTriggerMapping *> m_editedMappings;
    QList<CMidiMessage> m_editedKeys;
    QList<CTriggerSettingsMIDI> m_editedSettings;
    std::unique_ptr<TriggerSettingsForm> m_form;
    QCustomComboBox *m_inputCombo = nullptr;
    QCustomComboBox *m_channelCombo = nullptr;
    QCustomComboBox *m_noteCombo = nullptr;
    QCustomComboBox *m_controllerCombo = nullptr;
    QLabel *m_midiOutLabel = nullptr;
    QCustomComboBox *m_outputDeviceCombo = nullptr;
    QCustomComboBox *m_controlStateCombo = nullptr;
    QCustomComboBox *m_feedbackChannelCombo = nullptr;
    QCustomComboBox *m_feedbackValueCombo = nullptr;
};

/*
 * Edits the DMX trigger settings of the selected mappings through undo commands. setMappings
 * copies their keys and settings into lists and builds the form rows from them. A change in a
 * control is written to every copy and then pushed as one ModifyTriggerCommand by
 * pushModification, so the mappings are not written to here directly. With several mappings
 * selected, the form shows the last one's values. The mapping, key and settings lists share one
 * index, so they must be filled together.
 */
#include "QWidgetDmxTriggering.h"

#include "CTriggerAction.h"
#include "CTriggerMapping.h"
#include "QCustomComboBox.h"
#include "QVexFloatEdit.h"
#include "QFxLimitsSlider.h"
#include "QVexSlider.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QtVexMappingManager.h"
#include "TriggerCommands.h"
#include "TriggerSettingsForm.h"

#include <QCheckBox>
#include <QSignalBlocker>

QWidgetDmxTriggering::QWidgetDmxTriggering(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QWidgetDmxTriggering"));
    buildUi();
    connectControls();
}

QWidgetDmxTriggering::~QWidgetDmxTriggering() = default;

void QWidgetDmxTriggering::buildUi()
{
    m_form = std::make_unique<TriggerSettingsForm>(this);
    m_form->setOptions({m_form->invertCheck, m_form->loopCheck});
    // The order of the items matters, because showMapping uses cMode directly as the index to
    // select.
    m_form->modeCombo->addItems({tr("Button"), tr("Absolute"), tr("Incremental")});
    m_form->buttonModeCombo->addItems({tr("Toggle"), tr("Value")});
    // The boxes start hidden; showMapping puts them into rows when there is a mapping to show.
    for (QCustomComboBox **combo : {&m_inputCombo, &m_universeCombo, &m_channelCombo}) {
        *combo = new QCustomComboBox(this);
        (*combo)->setMaximumWidth(QVexStyle::scaledLength(180));
        (*combo)->hide();
    }
    // Labels count from 1 while the stored universe and channel are box indexes from 0: universe
    // "1" is stored as 0 and channel "512" as 511.
    for (int universe = 1; universe <= 6; ++universe)
        m_universeCombo->addItem(QString::number(universe));
    for (int channel = 1; channel <= 512; ++channel)
        m_channelCombo->addItem(QString::number(channel));
}

void QWidgetDmxTriggering::connectControls()
{
    // The loop takes each settings copy by reference, so the change lands in m_editedSettings
    // before pushModification reads it. The form's shared controls all write through this one
    // function.
    const TriggerSettingsForm::Write write = [this](const std::function<void(CTriggerSettings &)> &change) {
        for (CTriggerSettingsDMX &settings : m_editedSettings)
            change(settings);
        pushModification();
    };
    m_form->connectControls(write);
    m_form->connectModeReset(write);
    m_form->connectButtonMode(write, true);
    connect(m_inputCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        const QString label = TriggerSettingsForm::deviceInputLabel(m_inputCombo, index);
        // The first entry, like an empty selection with index -1, stores serial 0; later entries
        // carry their serial as item data.
        const uint serial = index > 0 ? m_inputCombo->itemData(index).toUInt() : 0;
        for (CDmxTriggerKey &key : m_editedKeys) {
            key.deviceLabel = label;
            key.deviceSerial = serial;
        }
        pushModification();
    });
    connect(m_universeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        // Only the universe is replaced in each key, so mappings that differ in device or channel
        // keep those differences.
        for (CDmxTriggerKey &key : m_editedKeys)
            key.universe = index;
        pushModification();
    });
    connect(m_channelCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        for (CDmxTriggerKey &key : m_editedKeys)
            key.channel = index;
        pushModification();
    });
}

void QWidgetDmxTriggering::setMappings(QList<CTriggerMapping *> &mappings)
{
    // The copies are taken before any row is built, since showMapping reads the keys and settings
    // from them and not from the mappings.
    TriggerSettingsForm::copyMappings<CTriggerEventDMX>(mappings, m_editedKeys, m_editedSettings,
                                                        [](const CTriggerEventDMX &event) { return event.key(); });
    m_editedMappings = mappings;
    m_form->clearRows({m_form->buttonModeCombo, m_form->valueSlider, m_form->rangeSlider, m_form->invertCheck,
                       m_form->loopCheck});
    if (m_editedMappings.size() == 1)
        showMapping(m_editedMappings.first());
    else if (m_editedMappings.size() > 1)
        showCommonMapping();
    m_form->restoreFocus();
}

void QWidgetDmxTriggering::showCommonMapping()
{
    // Mappings with different action types have no common set of rows, so the form stays without
    // any.
    if (TriggerSettingsForm::oneActionType(m_editedMappings))
        showMapping();
}

void QWidgetDmxTriggering::showMapping(CTriggerMapping *mapping)
{
    // Called without a mapping, as for a multiple selection, this shows the last one in the list.
    if (!mapping)
        mapping = m_editedMappings.isEmpty() ? nullptr : m_editedMappings.last();
    if (!mapping)
        return;
    // value() returns a default-built entry for an index outside the list, so a mapping that is
    // not being edited shows defaults instead of reading out of bounds.
    const int at = m_editedMappings.lastIndexOf(mapping);
    const CTriggerSettingsDMX settings = m_editedSettings.value(at);
    const CDmxTriggerKey key = m_editedKeys.value(at);
    const CTriggerAction *action = mapping->getAction();
    // Held until the function returns, so filling and selecting in these boxes does not run their
    // handlers, which would push an undo command just for showing a mapping.
    const auto blockers = m_form->blockSignals({m_inputCombo, m_universeCombo, m_channelCombo});

    m_form->addTargetRow(action, settings);
    TriggerSettingsForm::fillDeviceInputs(m_inputCombo, key.deviceLabel, key.deviceSerial);
    m_form->addRow(tr("Input"), m_inputCombo);
    m_form->addRow(tr("Universe"), m_universeCombo);
    m_form->addRow(tr("Channel"), m_channelCombo);
    // The rows depend on the action: an analog one gets a mode and that mode's controls, one with
    // a feedback state gets a button mode, and a missing or other action keeps just the target and
    // input rows.
    if (action && action->isAnalog()) {
        m_form->addRow(tr("Mode"), m_form->modeCombo);
        switch (settings.cMode) {
        case ControlModeAbsolute:
            m_form->addRow(tr("Range"), m_form->rangeSlider);
            m_form->addOptionsRow({m_form->invertCheck});
            break;
        case ControlModeIncremental:
            m_form->addRow(tr("Increment"), m_form->incrementEdit);
            m_form->addOptionsRow({m_form->invertCheck, m_form->loopCheck});
            break;
        case ControlModeButton:
            m_form->addRow(tr("Button Mode"), m_form->buttonModeCombo);
            m_form->addOptionsRow({});
            // The button mode decides between one fixed value and a range: sMode 0 shows the range
            // slider, anything else the value slider.
            if (settings.sMode != 0)
                m_form->addRow(tr("Value"), m_form->valueSlider);
            else
                m_form->addRow(tr("Range"), m_form->rangeSlider);
            break;
        default:
            break;
        }
    } else if (action && action->hasFeedbackState()) {
        m_form->addRow(tr("Button Mode"), m_form->buttonModeCombo);
        // A non-analog action takes its value from a list of states instead of a slider, and needs
        // it only when sMode is not 0.
        if (settings.sMode != 0)
            m_form->addRow(tr("Value"), m_form->stateCombo);
        m_form->addOptionsRow({});
    }

    m_form->setValues(settings);
    m_form->modeCombo->setCurrentIndex(settings.cMode);
    // Selected only now, because the entries had to be filled in first.
    TriggerSettingsForm::selectDeviceInput(m_inputCombo, key.deviceLabel);
    m_universeCombo->setCurrentIndex(key.universe);
    m_channelCombo->setCurrentIndex(key.channel);
    m_form->showRows();
}

void QWidgetDmxTriggering::pushModification()
{
    // The list holds pointers into m_editedSettings, not copies, so they hold good only while that
    // list is left unchanged.
    QList<CTriggerSettings *> settings;
    for (CTriggerSettingsDMX &copy : m_editedSettings)
        settings.append(&copy);
    pushUndoCommand(
        new ModifyTriggerCommand(m_editedMappings, m_editedKeys, settings, QtVexMappingManager::instance()));
}

#include "moc_QWidgetDmxTriggering.cpp"

/*
 * Edits hardware-port mappings on copies of their keys and settings. Two routes lead to
 * pushModification: the form's controls change every copied setting, and the device combo changes
 * the device in every copied key. Each route ends in one undo command that carries both lists,
 * whichever of them changed. setMappings must run first to fill the copies; it also picks the one
 * mapping whose action and settings decide the rows.
 */
#include "QWidgetPortTriggering.h"

#include "CTriggerAction.h"
#include "CTriggerMapping.h"
#include "QCustomComboBox.h"
#include "QFxLimitsSlider.h"
#include "QVexFloatEdit.h"
#include "QVexSlider.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QtVexMappingManager.h"
#include "TriggerCommands.h"
#include "TriggerSettingsForm.h"

#include <QCheckBox>

QWidgetPortTriggering::QWidgetPortTriggering(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QWidgetPortTriggering"));
    buildUi();
    connectControls();
}

QWidgetPortTriggering::~QWidgetPortTriggering() = default;

void QWidgetPortTriggering::buildUi()
{
    m_form = std::make_unique<TriggerSettingsForm>(this);
    m_form->setOptions({m_form->flashCheck, m_form->invertCheck});
    m_form->buttonModeCombo->addItems({tr("Toggle"), tr("Value")});
    m_inputCombo = new QCustomComboBox(this);
    m_inputCombo->setMaximumWidth(QVexStyle::scaledLength(180));
    // It has no row yet, and a visible child without a layout place would sit in the widget's top
    // left corner.
    m_inputCombo->hide();
}

void QWidgetPortTriggering::connectControls()
{
    const TriggerSettingsForm::Write write = [this](const std::function<void(CTriggerSettings &)> &change) {
        for (CTriggerSettingsPort &settings : m_editedSettings)
            change(settings);
        pushModification();
    };
    m_form->connectControls(write);
    m_form->connectButtonMode(write, true);
    connect(m_inputCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        const QString label = TriggerSettingsForm::deviceInputLabel(m_inputCombo, index);
        // Index 0, and -1 for no selection, give serial 0; from 1 on the serial is the item's
        // data. With index 2 and data 41, every edited key gets 41, whatever device it had.
        const int serial = index > 0 ? m_inputCombo->itemData(index).toInt() : 0;
        for (CPortTriggerKey &key : m_editedKeys) {
            key.deviceLabel = label;
            key.deviceSerial = serial;
        }
        pushModification();
    });
}

void QWidgetPortTriggering::setMappings(QList<CTriggerMapping *> &mappings)
{
    TriggerSettingsForm::copyMappings<CTriggerEventPort>(mappings, m_editedKeys, m_editedSettings,
                                                         [](const CTriggerEventPort &event) { return event.key(); });
    m_editedMappings = mappings;
    m_form->clearRows({m_form->buttonModeCombo, m_form->flashCheck, m_form->invertCheck, m_form->valueSlider,
                       m_form->rangeSlider});
    if (CTriggerMapping *shown = TriggerSettingsForm::shownMapping(m_editedMappings))
        showMapping(shown);
    m_form->restoreFocus();
}

void QWidgetPortTriggering::showMapping(CTriggerMapping *mapping)
{
    const int at = m_editedMappings.lastIndexOf(mapping);
    const CTriggerSettingsPort settings = m_editedSettings.value(at);
    const CPortTriggerKey key = m_editedKeys.value(at);
    const CTriggerAction *action = mapping->getAction();
    // The input combo is blocked as well: refilling it moves its index, which would otherwise
    // write one mapping's device into all edited keys and push a command.
    const auto blockers = m_form->blockSignals({m_inputCombo});

    TriggerSettingsForm::fillDeviceInputs(m_inputCombo, key.deviceLabel, uint(key.deviceSerial));
    m_form->addTargetRow(action, settings);
    m_form->addRow(tr("Input"), m_inputCombo);
    if (action && action->isAnalog()) {
        m_form->addRow(tr("Mode"), m_form->buttonModeCombo);
        // An sMode of 0 offers flash and a range, 1 a single value; another one adds no row below
        // the mode.
        if (settings.sMode == 0) {
            m_form->addOptionsRow({m_form->flashCheck});
            m_form->addRow(tr("Range"), m_form->rangeSlider);
        } else if (settings.sMode == 1) {
            m_form->addOptionsRow({});
            m_form->addRow(tr("Value"), m_form->valueSlider);
        }
    } else if (action && action->hasFeedbackState()) {
        m_form->addOptionsRow({m_form->flashCheck});
    }

    m_form->setValues(settings);
    // Comes after fillDeviceInputs, because the item to select has to be in the list by then.
    TriggerSettingsForm::selectDeviceInput(m_inputCombo, key.deviceLabel);
    m_form->showRows();
}

void QWidgetPortTriggering::pushModification()
{
    pushUndoCommand(new ModifyTriggerCommand(m_editedMappings, m_editedKeys,
                                             TriggerSettingsForm::pointers(m_editedSettings),
                                             QtVexMappingManager::instance()));
}

#include "moc_QWidgetPortTriggering.cpp"

/*
 * Lets a group of OSC mappings be edited through one shared form. setMappings copies their keys
 * and settings and lays out the rows for a single one of them, chosen by shownMapping. An edit in
 * the form changes all copied settings, and pushModification then passes mappings, keys and
 * settings to one undo command. The three lists are matched by index, so they have to be replaced
 * together.
 */
#include "QWidgetOSCTriggering.h"

#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "QCustomComboBox.h"
#include "QFxLimitsSlider.h"
#include "QVexFloatEdit.h"
#include "QVexSlider.h"
#include "QOscValue.h"
#include "QVexUndoCommand.h"
#include "QtVexMappingManager.h"
#include "TriggerCommands.h"
#include "TriggerSettingsForm.h"

#include <QCheckBox>

QWidgetOSCTriggering::QWidgetOSCTriggering(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QWidgetOSCTriggering"));
    // The form has to exist before it is connected. Filling the combos first also keeps their
    // first index change, from -1 to 0, from being taken as an edit.
    buildUi();
    connectControls();
}

// Defined here, where TriggerSettingsForm is complete: the unique_ptr in the class cannot delete a
// type that is only declared.
QWidgetOSCTriggering::~QWidgetOSCTriggering() = default;

void QWidgetOSCTriggering::buildUi()
{
    m_form = std::make_unique<TriggerSettingsForm>(this);
    m_form->setOptions({m_form->flashCheck, m_form->invertCheck, m_form->loopCheck});
    m_form->modeCombo->addItems({tr("Button"), tr("Absolute")});
    m_form->buttonModeCombo->addItems({tr("Toggle"), tr("Value")});
}

void QWidgetOSCTriggering::connectControls()
{
    const TriggerSettingsForm::Write write = [this](const std::function<void(CTriggerSettings &)> &change) {
        for (CTriggerSettingsOSC &settings : m_editedSettings)
            change(settings);
        pushModification();
    };
    m_form->connectControls(write);
    m_form->connectModeReset(write);
    m_form->connectButtonMode(write, false);
}

void QWidgetOSCTriggering::setMappings(QList<CTriggerMapping *> &mappings)
{
    TriggerSettingsForm::copyMappings<CTriggerEventOSC>(mappings, m_editedKeys, m_editedSettings,
                                                        [](const CTriggerEventOSC &event) { return event.key(); });
    m_editedMappings = mappings;
    m_form->clearRows({m_form->flashCheck, m_form->invertCheck, m_form->loopCheck});
    if (CTriggerMapping *shown = TriggerSettingsForm::shownMapping(m_editedMappings))
        showMapping(shown);
    m_form->restoreFocus();
}

void QWidgetOSCTriggering::showMapping(CTriggerMapping *mapping)
{
    const int at = m_editedMappings.lastIndexOf(mapping);
    const CTriggerSettingsOSC settings = m_editedSettings.value(at);
    const QOscMessage key = m_editedKeys.value(at);
    const CTriggerAction *action = mapping->getAction();
    // Held until the function returns, so that filling the controls is not taken for an edit and
    // pushed as a command.
    const auto blockers = m_form->blockSignals({});

    m_form->addTargetRow(action, settings);
    if (action && action->isAnalog()) {
        // A key without argument reads like a float one: a plain range.
        const bool counted = !key.isEmpty() && key.first().type() == QOscValue::Infinitum;
        m_form->addRow(tr("Range").leftJustified(20, QLatin1Char(' ')), m_form->rangeSlider);
        // The first argument decides: Infinitum adds the increment and loop, while a float key, or
        // one without argument, gets the range and invert only.
        if (counted) {
            m_form->addRow(tr("Increment"), m_form->incrementEdit);
            m_form->addOptionsRow({m_form->invertCheck, m_form->loopCheck});
        } else {
            m_form->addOptionsRow({m_form->invertCheck});
        }
    } else if (action && action->hasFeedbackState()) {
        m_form->addOnOffModeRows(settings);
    }

    m_form->setValues(settings);
    m_form->modeCombo->setCurrentIndex(settings.cMode);
    m_form->showRows();
}

void QWidgetOSCTriggering::pushModification()
{
    pushUndoCommand(new ModifyTriggerCommand(m_editedMappings, m_editedKeys,
                                             TriggerSettingsForm::pointers(m_editedSettings),
                                             QtVexMappingManager::instance()));
}

#include "moc_QWidgetOSCTriggering.cpp"

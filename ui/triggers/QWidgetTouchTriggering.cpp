/*
 * Edits touch mappings on copies of their settings, with a row layout that depends on both the
 * touch control and the action. Keys are turned into controls by resolveTouchControl at two
 * points: in showMapping to choose the rows, and in pushModification to build the undo command. A
 * mapping whose control cannot be found gets no rows and is left out of the command. Edits still
 * reach its copied settings, because the writer goes through the whole list.
 */
#include "QWidgetTouchTriggering.h"

#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerHost.h"
#include "CTriggerMapping.h"
#include "CTriggerTouchControl.h"
#include "QCustomComboBox.h"
#include "QFxLimitsSlider.h"
#include "QVexFloatEdit.h"
#include "QVexSlider.h"
#include "QVexUndoCommand.h"
#include "QtVexMappingManager.h"
#include "TriggerCommands.h"
#include "TriggerSettingsForm.h"

#include <QCheckBox>

QWidgetTouchTriggering::QWidgetTouchTriggering(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QWidgetTouchTriggering"));
    buildUi();
    connectControls();
}

QWidgetTouchTriggering::~QWidgetTouchTriggering() = default;

void QWidgetTouchTriggering::buildUi()
{
    m_form = std::make_unique<TriggerSettingsForm>(this);
    m_form->setOptions({m_form->flashCheck, m_form->invertCheck, m_form->loopCheck});
    // An item's position is the cMode it stands for: 0 is Button, 1 Absolute. With two items, a
    // cMode of 2 leaves the combo without a current one.
    m_form->modeCombo->addItems({tr("Button"), tr("Absolute")});
    m_form->buttonModeCombo->addItems({tr("Toggle"), tr("Value")});
}

void QWidgetTouchTriggering::connectControls()
{
    const TriggerSettingsForm::Write write = [this](const std::function<void(CTriggerSettings &)> &change) {
        for (CTriggerSettingsTouch &settings : m_editedSettings)
            change(settings);
        pushModification();
    };
    m_form->connectControls(write);
    m_form->connectModeReset(write);
    m_form->connectButtonMode(write, false);
}

void QWidgetTouchTriggering::setMappings(QList<CTriggerMapping *> &mappings)
{
    TriggerSettingsForm::copyMappings<CTriggerEventTouch>(mappings, m_editedKeys, m_editedSettings,
                                                          [](const CTriggerEventTouch &event) { return event.key(); });
    m_editedMappings = mappings;
    // Cleared before showMapping, which only adds rows and may return early; the form then stays
    // empty instead of keeping the previous mapping's rows.
    m_form->clearRows({m_form->flashCheck, m_form->invertCheck, m_form->loopCheck});
    if (CTriggerMapping *shown = TriggerSettingsForm::shownMapping(m_editedMappings))
        showMapping(shown);
    m_form->restoreFocus();
}

void QWidgetTouchTriggering::showMapping(CTriggerMapping *mapping)
{
    const int at = m_editedMappings.lastIndexOf(mapping);
    const CTriggerSettingsTouch settings = m_editedSettings.value(at);
    const CTriggerTouchControl *control = resolveTouchControl(m_editedKeys.value(at));
    if (!control)
        return;
    const CTriggerAction *action = mapping->getAction();
    const bool analog = action && action->isAnalog();
    // Analog wins: an action that is analog and has a feedback state too is treated as analog
    // only.
    const bool onOff = !analog && action && action->hasFeedbackState();
    const auto blockers = m_form->blockSignals({});

    m_form->addTargetRow(action, settings);
    switch (control->controlType()) {
    case CTriggerTouchControl::Button:
        if (analog) {
            m_form->addRow(tr("Mode"), m_form->buttonModeCombo);
            if (settings.sMode != 0) {
                m_form->addOptionsRow({});
                m_form->addRow(tr("Value"), m_form->valueSlider);
            } else {
                m_form->addRow(tr("Range"), m_form->rangeSlider);
            }
        } else if (onOff) {
            m_form->addRow(tr("Button Mode"), m_form->buttonModeCombo);
            if (settings.sMode != 0)
                m_form->addRow(tr("Value"), m_form->stateCombo);
            m_form->addOptionsRow({});
        }
        break;
    case CTriggerTouchControl::Fader:
    case CTriggerTouchControl::Dial:
    case CTriggerTouchControl::IncrementalWheel:
        if (analog) {
            m_form->addRow(tr("Range"), m_form->rangeSlider);
            // Of these three, only the wheel gets an increment and loop; a Fader or Dial has the
            // range and invert.
            if (control->controlType() == CTriggerTouchControl::IncrementalWheel) {
                m_form->addRow(tr("Increment"), m_form->incrementEdit);
                m_form->addOptionsRow({m_form->invertCheck, m_form->loopCheck});
            } else {
                m_form->addOptionsRow({m_form->invertCheck});
            }
        } else if (onOff) {
            m_form->addOnOffModeRows(settings);
        }
        break;
    default:
        break;
    }

    m_form->setValues(settings);
    // Relative (kept by older mappings) is not offered: no item is current.
    m_form->modeCombo->setCurrentIndex(settings.cMode < m_form->modeCombo->count() ? settings.cMode : -1);
    m_form->showRows();
}

void QWidgetTouchTriggering::pushModification()
{
    QList<CTriggerMapping *> mappings;
    QList<CTriggerTouchControl *> controls;
    QList<CTriggerSettings *> settings;
    // The three lists are filled in step, so entry i of each belongs to the same mapping. Of three
    // mappings with the second control gone, entries 0 and 2 go in, at positions 0 and 1.
    for (int i = 0; i < m_editedMappings.size(); ++i) {
        CTriggerTouchControl *control = resolveTouchControl(m_editedKeys.at(i));
        if (!control)
            continue;
        mappings.append(m_editedMappings.at(i));
        controls.append(control);
        // Points into m_editedSettings, so it holds only as long as that list is neither resized
        // nor replaced.
        settings.append(&m_editedSettings[i]);
    }
    // With no control left there is nothing to change, so no empty command is pushed.
    if (mappings.isEmpty())
        return;
    pushUndoCommand(new ModifyTriggerCommand(mappings, controls, settings, QtVexMappingManager::instance()));
}

#include "moc_QWidgetTouchTriggering.cpp"

/*
 * Edits the trigger settings of one or more keyboard mappings through working copies. setMappings
 * copies keys and settings into lists that run parallel to the mappings, then showMapping picks
 * the rows that suit the action and its modes. A change in a control is written to every copy, and
 * pushModification sends all the lists as one undo command. Filling the controls must not set off
 * those handlers, so showMapping blocks signals while it works.
 */
#include "QWidgetKeyTriggering.h"

#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "QCustomComboBox.h"
#include "QFxLimitsSlider.h"
#include "QVexSlider.h"
#include "QVexFloatEdit.h"
#include "QVexUndoCommand.h"
#include "QtVexMappingManager.h"
#include "TriggerCommands.h"
#include "TriggerSettingsForm.h"

#include <QCheckBox>

QWidgetKeyTriggering::QWidgetKeyTriggering(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QWidgetKeyTriggering"));
    buildUi();
    connectControls();
}

// Defined here, where TriggerSettingsForm is a complete type: the header only declares it, and the
// unique_ptr could not delete it there.
QWidgetKeyTriggering::~QWidgetKeyTriggering() = default;

void QWidgetKeyTriggering::buildUi()
{
    // The form comes first because the two axis boxes are children of its options row. They stay
    // hidden until showMapping asks for them.
    m_form = std::make_unique<TriggerSettingsForm>(this);
    m_horizontalCheck = new QCheckBox(tr("Horizontal"), m_form->optionsRow);
    m_verticalCheck = new QCheckBox(tr("Vertical"), m_form->optionsRow);
    m_horizontalCheck->hide();
    m_verticalCheck->hide();
    m_form->setOptions(
        {m_form->flashCheck, m_form->invertCheck, m_form->loopCheck, m_horizontalCheck, m_verticalCheck});
    // These positions are not ControlMode values. The handler in connectControls and the index
    // worked out in showMapping translate between the two and must be changed together with this
    // list.
    m_form->modeCombo->addItems({tr("Button"), tr("Incremental")});
}

void QWidgetKeyTriggering::connectControls()
{
    // The form hands over its edits as a function on the base settings, so one handler covers all
    // the controls it connects itself.
    m_form->connectControls([this](const std::function<void(CTriggerSettings &)> &change) {
        for (CTriggerSettingsKeyboard &settings : m_editedSettings)
            change(settings);
        pushModification();
    });
    // A change of mode resets the increment and the range, so limits set for the old mode do not
    // carry over. Going back to Button also resets the button mode to Toggle, because Mouse
    // belongs with Relative and not with Button.
    connect(m_form->modeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        for (CTriggerSettingsKeyboard &settings : m_editedSettings) {
            if (index == 0) {
                settings.sMode = ButtonModeToggle;
                settings.cMode = ControlModeButton;
            } else {
                settings.cMode = ControlModeIncremental;
            }
            settings.increment = 0.1f;
            settings.minValue = 0.0f;
            settings.maxValue = 1.0f;
        }
        pushModification();
    });
    connect(m_form->buttonModeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        for (CTriggerSettingsKeyboard &settings : m_editedSettings) {
            // The index is stored as it is, so the items Toggle, Value and Mouse must stay in the
            // order of the ButtonMode constants.
            settings.sMode = index;
            settings.minValue = 0.0f;
            settings.maxValue = 1.0f;
            // Mouse is the one button mode that works as a relative control. Choosing it sets
            // cMode to Relative, and leaving it for Toggle or Value sets cMode back to Button.
            settings.cMode = index == ButtonModeMouse ? ControlModeRelative : ControlModeButton;
        }
        pushModification();
    });
    // Horizontal and Vertical are one choice of axis.
    connect(m_horizontalCheck, &QCheckBox::stateChanged, this, [this](int state) {
        // Both flags are written together so that exactly one axis is on: unchecking Horizontal
        // turns Vertical on instead of leaving neither.
        for (CTriggerSettingsKeyboard &settings : m_editedSettings) {
            settings.useX = state != Qt::Unchecked;
            settings.useY = !settings.useX;
        }
        pushModification();
    });
    connect(m_verticalCheck, &QCheckBox::stateChanged, this, [this](int state) {
        for (CTriggerSettingsKeyboard &settings : m_editedSettings) {
            settings.useY = state != Qt::Unchecked;
            settings.useX = !settings.useY;
        }
        pushModification();
    });
}

// Takes over a new selection. The copies are made first, then the rows of the previous selection
// are removed before new ones are added. An empty list leaves the form without rows.
void QWidgetKeyTriggering::setMappings(QList<CTriggerMapping *> &mappings)
{
    TriggerSettingsForm::copyMappings<CTriggerEventKeyboard>(
        mappings, m_editedKeys, m_editedSettings, [](const CTriggerEventKeyboard &event) { return event.key().text; });
    m_editedMappings = mappings;
    m_form->clearRows({m_form->flashCheck, m_form->invertCheck, m_form->loopCheck, m_horizontalCheck,
                       m_verticalCheck});
    if (m_editedMappings.size() == 1)
        showMapping(m_editedMappings.first());
    else if (m_editedMappings.size() > 1)
        showCommonMapping();
    m_form->restoreFocus();
}

// Several mappings share one set of rows only if their actions are of one type. Otherwise nothing
// is shown, as there are no settings rows that would suit them all.
void QWidgetKeyTriggering::showCommonMapping()
{
    if (TriggerSettingsForm::oneActionType(m_editedMappings))
        showMapping();
}

// Without an argument the last edited mapping stands for the whole selection. Its values are
// displayed, but an edit still goes to every copy.
void QWidgetKeyTriggering::showMapping(CTriggerMapping *mapping)
{
    if (!mapping)
        mapping = m_editedMappings.isEmpty() ? nullptr : m_editedMappings.last();
    if (!mapping)
        return;
    // The index ties the mapping to its copy, so the lists must stay parallel. value() gives
    // default settings instead of failing when there is no such entry.
    const CTriggerSettingsKeyboard settings = m_editedSettings.value(m_editedMappings.lastIndexOf(mapping));
    const CTriggerAction *action = mapping->getAction();
    // Held until the method returns. Without it, setting the controls below would run their
    // handlers and push an undo command just for showing a mapping.
    const auto blockers = m_form->blockSignals({m_horizontalCheck, m_verticalCheck});
    const bool analog = action && action->isAnalog();

    m_form->addTargetRow(action, settings);
    // The list is rebuilt each time because Mouse is offered for analog actions only, always as
    // the third item.
    m_form->buttonModeCombo->clear();
    m_form->buttonModeCombo->addItems({tr("Toggle"), tr("Value")});
    if (analog)
        m_form->buttonModeCombo->addItem(tr("Mouse"));
    if (analog) {
        m_form->addRow(tr("Mode"), m_form->modeCombo);
        // Absolute is not among the items of the mode list, but settings that hold it still get
        // their Invert option.
        if (settings.cMode == ControlModeAbsolute) {
            m_form->addOptionsRow({m_form->invertCheck});
        } else if (settings.cMode == ControlModeIncremental) {
            m_form->addRow(tr("Increment"), m_form->incrementEdit);
            m_form->addOptionsRow({m_form->invertCheck, m_form->loopCheck});
        } else if (settings.cMode == ControlModeButton || settings.cMode == ControlModeRelative) {
            m_form->addRow(tr("Button Mode"), m_form->buttonModeCombo);
            if (settings.sMode == ButtonModeToggle) {
                m_form->addOptionsRow({m_form->flashCheck});
                m_form->addRow(tr("Range"), m_form->rangeSlider);
            } else if (settings.sMode == ButtonModeValue) {
                m_form->addOptionsRow({});
                m_form->addRow(tr("Value"), m_form->valueSlider);
            } else if (settings.sMode == ButtonModeMouse) {
                m_form->addOptionsRow({m_form->invertCheck, m_verticalCheck, m_horizontalCheck});
                m_form->addRow(tr("Range"), m_form->rangeSlider);
            }
        }
    } else if (action && action->hasFeedbackState()) {
        // An action that is not analog but has a feedback state gets no Mode row, and its value is
        // chosen from the list of states instead of with a slider. An action with neither keeps
        // just its target row.
        m_form->addRow(tr("Button Mode"), m_form->buttonModeCombo);
        if (settings.sMode == ButtonModeToggle) {
            m_form->addOptionsRow({m_form->flashCheck});
        } else {
            m_form->addRow(tr("Value"), m_form->stateCombo);
            m_form->addOptionsRow({});
        }
    }

    m_form->setValues(settings);
    // Relative counts as Button here because it is what the Mouse button mode stores, so Mouse
    // settings show index 0. Incremental shows 1, and anything else, such as Absolute, shows no
    // selection.
    const int mode = settings.cMode == ControlModeButton || settings.cMode == ControlModeRelative ? 0
                     : settings.cMode == ControlModeIncremental                                   ? 1
                                                                                                  : -1;
    m_form->modeCombo->setCurrentIndex(mode);
    m_horizontalCheck->setChecked(settings.useX);
    m_verticalCheck->setChecked(settings.useY);
    m_form->showRows();
}

// Called after each edit, with every edited mapping, key and settings copy in matching order. The
// pointers lead into m_editedSettings, so that list must not be resized while they are in use.
void QWidgetKeyTriggering::pushModification()
{
    QList<CTriggerSettings *> settings;
    for (CTriggerSettingsKeyboard &copy : m_editedSettings)
        settings.append(&copy);
    pushUndoCommand(
        new ModifyTriggerCommand(m_editedMappings, m_editedKeys, settings, QtVexMappingManager::instance()));
}

#include "moc_QWidgetKeyTriggering.cpp"

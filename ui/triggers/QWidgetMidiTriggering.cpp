/*
 * Edits the trigger settings and the feedback messages of one or more MIDI mappings. setMappings
 * copies their keys and settings into parallel lists, and showMapping builds the rows from the
 * kind of key, the kind of action and the modes set. Handlers write a change to every copy and
 * push all of them as one undo command. Most lists are read by position, so the order of their
 * items is part of the data. The fill and select helpers do not block signals themselves: their
 * callers must, or showing a mapping would count as an edit.
 */
#include "QWidgetMidiTriggering.h"

#include "CGenericDeviceConfig.h"
#include "CMidiDevice.h"
#include "CMidiManager.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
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
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace {

// The device name an input item stands for: the "*" item of a device that
// is not connected stands for the name without its marker.
constexpr int MidiTriggeringNameRole = Qt::UserRole + 1;

// The name stored in a key that listens to every device. It stays untranslated because it is
// compared and saved as data, while the list shows the translated "Any device".
const QString &midiTriggeringAny()
{
    static const QString any = QStringLiteral("Any");
    return any;
}

// Without a MIDI manager the list is empty, so callers can loop over it without a test.
QList<CMidiDevice *> midiTriggeringDevices()
{
    CMidiManager *manager = CMidiManager::instance();
    return manager ? manager->devices() : QList<CMidiDevice *>();
}

// Both ends are included. From 0 to 127 the position equals the number, while from 1 to 16
// position 0 reads "1", which suits channels counted from 0 inside a message.
QStringList midiTriggeringNumbers(int first, int last)
{
    QStringList numbers;
    for (int n = first; n <= last; ++n)
        numbers << QString::number(n);
    return numbers;
}

} // namespace

QWidgetMidiTriggering::QWidgetMidiTriggering(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QWidgetMidiTriggering"));
    buildUi();
    connectControls();
}

QWidgetMidiTriggering::~QWidgetMidiTriggering() = default;

void QWidgetMidiTriggering::buildUi()
{
    m_form = std::make_unique<TriggerSettingsForm>(this);
    m_form->setOptions({m_form->flashCheck, m_form->invertCheck, m_form->loopCheck});
    // The loop goes over the addresses of the members, so it can create each combo and store it in
    // one place. All stay hidden until a mapping needs them.
    for (QCustomComboBox **combo : {&m_inputCombo, &m_channelCombo, &m_noteCombo, &m_controllerCombo,
                                    &m_outputDeviceCombo, &m_controlStateCombo, &m_feedbackChannelCombo,
                                    &m_feedbackValueCombo}) {
        *combo = new QCustomComboBox(this);
        (*combo)->setMaximumWidth(QVexStyle::scaledLength(180));
        (*combo)->hide();
    }
    // These three lists never change, so they are filled once, before the handlers are connected.
    // Notes and controllers stand at their own number, channels at their number minus one.
    m_channelCombo->addItems(midiTriggeringNumbers(1, 16));
    for (int note = 0; note < 128; ++note)
        m_noteCombo->addItem(CMidiMessage::noteName(note));
    m_controllerCombo->addItems(midiTriggeringNumbers(0, 127));
    m_midiOutLabel = new QLabel(tr("MIDI Out"), this);
    m_midiOutLabel->hide();
}

void QWidgetMidiTriggering::connectControls()
{
    m_form->connectControls([this](const std::function<void(CTriggerSettings &)> &change) {
        for (CTriggerSettingsMIDI &settings : m_editedSettings)
            change(settings);
        pushModification();
    });
    connect(m_form->modeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        for (CTriggerSettingsMIDI &settings : m_editedSettings) {
            // The index is the mode itself, so the items that showMapping adds must follow the
            // order of the ControlMode constants.
            settings.cMode = index;
            // The two relative modes start with a step ten times larger than the others. The range
            // goes back to the full 0 to 1 as well.
            settings.increment =
                index == ControlModeRelative || index == ControlModeVRelative ? 0.01f : 0.001f;
            settings.minValue = 0.0f;
            settings.maxValue = 1.0f;
        }
        pushModification();
    });
    connect(m_form->buttonModeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        for (CTriggerSettingsMIDI &settings : m_editedSettings)
            settings.sMode = index;
        pushModification();
    });
    connect(m_inputCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        // The name comes from the item's data and not from its text, so choosing "*Pad", a device
        // that is not connected, stores "Pad".
        const QString name =
            index > 0 ? m_inputCombo->itemData(index, MidiTriggeringNameRole).toString() : midiTriggeringAny();
        for (CMidiMessage &key : m_editedKeys)
            key.name = name;
        pushModification();
    });
    // Passes a channel and leaves each key's own number alone. The 0 is ignored because the last
    // argument is false.
    connect(m_channelCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { writeKeys(index, 0, false); });
    // The note and controller lists both set the first data byte, so they share a handler. The -1
    // is ignored, and each key keeps its channel.
    for (QCustomComboBox *numbers : {m_noteCombo, m_controllerCombo}) {
        connect(numbers, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this](int index) { writeKeys(-1, index, true); });
    }
    connect(m_outputDeviceCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        // The first two items are stored as the fixed words "No" and "All", whatever language the
        // list shows. From index 2 on the text is the device's own name.
        const QString device = index <= 0   ? QStringLiteral("No")
                               : index == 1 ? QStringLiteral("All")
                                            : m_outputDeviceCombo->itemText(index);
        for (CTriggerSettingsMIDI &settings : m_editedSettings)
            settings.deviceOut = device;
        pushModification();
    });
    connect(m_feedbackChannelCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        writeFeedback([index](CMidiMessage &message) {
            message.set(message.status(), index, message.data1(), message.data2());
        });
    });
    connect(m_feedbackValueCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        writeFeedback([index](CMidiMessage &message) {
            // The first item, "None", is stored as 255, and the others are one above their
            // velocity: index 65 stores 64. showFeedbackOf does the reverse.
            message.set(message.status(), message.channel(), message.data1(), index <= 0 ? 255 : index - 1);
        });
    });
    connect(m_controlStateCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        // Choosing another control state only changes what is displayed. The two blockers keep
        // that from being written back as an edit of the feedback.
        const QSignalBlocker channel(m_feedbackChannelCombo);
        const QSignalBlocker value(m_feedbackValueCombo);
        if (m_editedSettings.isEmpty()) {
            m_feedbackChannelCombo->setCurrentIndex(-1);
            m_feedbackValueCombo->setCurrentIndex(-1);
            return;
        }
        // Shows the last copy, the same one showMapping uses for a selection of several mappings.
        showFeedbackOf(m_editedSettings.last(), index);
    });
}

// Changes either the channel or the number of every key, as numberGiven says, and keeps the other
// part as each key has it. The key's own velocity becomes 0.
void QWidgetMidiTriggering::writeKeys(int channel, int number, bool numberGiven)
{
    for (int i = 0; i < m_editedKeys.size(); ++i) {
        CMidiMessage &key = m_editedKeys[i];
        key.set(key.status(), numberGiven ? key.channel() : channel, numberGiven ? number : key.data1(), 0);
        // A key without matching settings is still changed, but there is no feedback to move with
        // it.
        if (i >= m_editedSettings.size())
            continue;
        // The feedback goes to the new note or controller, each state with
        // its own velocity.
        for (CMidiMessage &feedback : m_editedSettings[i].feedbackMessages) {
            const int velocity = feedback.data2();
            // Starting from the key also brings its device name along. Say the states have
            // velocities 0 and 127 on note 60: after a change to note 62 both messages address 62
            // and still hold 0 and 127. A feedback channel chosen separately is replaced by the
            // key's channel.
            CMidiMessage follows = key;
            follows.set(key.status(), key.channel(), key.data1(), velocity);
            feedback = follows;
        }
    }
    pushModification();
}

// Applies the change to the message of the selected control state in every copy. No selection
// counts as state 0, which also covers actions whose state row is not shown.
void QWidgetMidiTriggering::writeFeedback(const std::function<void(CMidiMessage &)> &change)
{
    const int state = m_controlStateCombo->currentIndex() < 0 ? 0 : m_controlStateCombo->currentIndex();
    // A copy without a message for the state is left as it is.
    for (CTriggerSettingsMIDI &settings : m_editedSettings) {
        if (state < settings.feedbackMessages.size())
            change(settings.feedbackMessages[state]);
    }
    pushModification();
    // Comes after the push so that the mappings refresh once the new messages have been handed
    // over. qAsConst keeps the loop from detaching the list.
    for (CTriggerMapping *mapping : qAsConst(m_editedMappings))
        mapping->refreshFeedback();
}

// The keys are whole MIDI messages, copied along with the settings before any row is built. Old
// rows are cleared first, and focus is restored only once the new ones are in place.
void QWidgetMidiTriggering::setMappings(QList<CTriggerMapping *> &mappings)
{
    TriggerSettingsForm::copyMappings<CTriggerEventMidi>(mappings, m_editedKeys, m_editedSettings,
                                                         [](const CTriggerEventMidi &event) { return event.key(); });
    m_editedMappings = mappings;
    m_form->clearRows({m_form->flashCheck, m_form->invertCheck, m_form->loopCheck});
    if (m_editedMappings.size() == 1)
        showMapping(m_editedMappings.first());
    else if (m_editedMappings.size() > 1)
        showCommonMapping();
    m_form->restoreFocus();
}

void QWidgetMidiTriggering::showCommonMapping()
{
    // With one action type the last mapping's rows can serve for all.
    if (TriggerSettingsForm::oneActionType(m_editedMappings)) {
        showMapping();
        return;
    }
    // Mappings of different actions share only their input device.
    const CMidiMessage key = m_editedKeys.last();
    // Needed because clearing, filling and selecting would each change the index and run the
    // handler, which writes the device to every key.
    const QSignalBlocker blocker(m_inputCombo);
    fillInputs(key);
    m_form->addRow(tr("Input"), m_inputCombo);
    selectInput(key);
    m_form->showRows();
}

// Builds the list as "Any device", then the devices with an open input, then, if the key names a
// device not among them, that name with a star. The extra item keeps the stored name visible and
// selectable while the device is away.
void QWidgetMidiTriggering::fillInputs(const CMidiMessage &key)
{
    m_inputCombo->clear();
    m_inputCombo->addItem(tr("Any device"));
    for (const CMidiDevice *device : midiTriggeringDevices()) {
        if (!device->isInputOpen())
            continue;
        m_inputCombo->addItem(device->fullName());
        m_inputCombo->setItemData(m_inputCombo->count() - 1, device->fullName(), MidiTriggeringNameRole);
    }
    if (key.name != midiTriggeringAny()
        && m_inputCombo->findText(key.name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        // For a key named "Pad" the text is "*Pad" and the data "Pad".
        m_inputCombo->addItem(QStringLiteral("*") + key.name);
        m_inputCombo->setItemData(m_inputCombo->count() - 1, key.name, MidiTriggeringNameRole);
    }
}

// Relies on fillInputs having run for the same key, since that is what guarantees the starred
// item.
void QWidgetMidiTriggering::selectInput(const CMidiMessage &key)
{
    if (key.name == midiTriggeringAny()) {
        m_inputCombo->setCurrentIndex(0);
        return;
    }
    const int found = m_inputCombo->findText(key.name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Index 0 does not count as a match: it is the "Any device" item, even if a device happened to
    // bear that text.
    m_inputCombo->setCurrentIndex(
        found >= 1 ? found : m_inputCombo->findText(QStringLiteral("*") + key.name, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Offers plain numbers unless the key's device has a controller configuration, which then supplies
// its own names. The handler takes the velocity from the position, so in either list the item for
// velocity v has to stand at v + 1.
void QWidgetMidiTriggering::fillFeedbackChoices(const CMidiMessage &key)
{
    const int side = QVexStyle::scaledLength(15);
    m_feedbackValueCombo->setIconSize(QSize(side, side));
    m_feedbackValueCombo->clear();
    m_feedbackChannelCombo->clear();
    CMidiManager *midi = CMidiManager::instance();
    const CMidiDevice *device = midi ? midi->deviceByName(key.name) : nullptr;
    if (!device || !device->controllerConfig()) {
        // With "None" in front the list has 129 items, and velocity 0 stands at index 1.
        m_feedbackValueCombo->addItem(QStringLiteral("None"));
        m_feedbackValueCombo->addItems(midiTriggeringNumbers(0, 127));
        m_feedbackChannelCombo->addItems(midiTriggeringNumbers(1, 16));
        return;
    }
    const CGenericDeviceConfig *config = device->controllerConfig();
    for (const QString &entry : config->valueChoices(key)) {
        // An entry may carry a colour before the bar: "red|Full" becomes a red swatch with the
        // text " - Full". An entry without a bar is shown as it is, with no icon.
        const int bar = entry.indexOf(QLatin1Char('|'));
        if (bar < 0) {
            m_feedbackValueCombo->addItem(entry);
            continue;
        }
        QPixmap swatch(side, side);
        swatch.fill(QColor(entry.left(bar)));
        m_feedbackValueCombo->addItem(QIcon(swatch), QStringLiteral(" - ") + entry.mid(bar + 1));
    }
    m_feedbackChannelCombo->addItems(config->channelNames(key));
}

// A state that has no message clears both selections instead of showing those of another state.
void QWidgetMidiTriggering::showFeedbackOf(const CTriggerSettingsMIDI &settings, int state)
{
    if (state < 0 || state >= settings.feedbackMessages.size()) {
        m_feedbackChannelCombo->setCurrentIndex(-1);
        m_feedbackValueCombo->setCurrentIndex(-1);
        return;
    }
    const CMidiMessage &message = settings.feedbackMessages.at(state);
    m_feedbackChannelCombo->setCurrentIndex(message.channel());
    // The signed cast turns 255 into -1, so adding 1 gives index 0, "None". A velocity of 64 stays
    // positive and gives 65.
    m_feedbackValueCombo->setCurrentIndex(int(qint8(quint8(message.data2()))) + 1);
}

void QWidgetMidiTriggering::addFeedbackRows(const QStringList &states, const CTriggerSettingsMIDI &settings)
{
    // Read before the list is cleared, which would lose it. The user thus stays on the state being
    // edited when the rows are rebuilt, as long as the new action has that many states; otherwise
    // the first one is taken.
    const int remembered = qMax(0, m_controlStateCombo->currentIndex());
    m_controlStateCombo->clear();
    m_controlStateCombo->addItems(states);
    const int state = remembered < m_controlStateCombo->count() ? remembered : 0;
    m_controlStateCombo->setCurrentIndex(state);
    // A single state needs no choice, so its row is left out. The combo is still filled, because
    // writeFeedback reads its index.
    if (states.size() > 1)
        m_form->addRow(tr("Control state"), m_controlStateCombo);
    m_form->addRow(tr("Channel"), m_feedbackChannelCombo);
    m_form->addRow(tr("Velocity"), m_feedbackValueCombo);
    if (state < settings.feedbackMessages.size())
        showFeedbackOf(settings, state);
}

// Fills the lists that depend on devices, adds the rows for the key and action, and sets the
// values last, when the items they select exist. A null mapping means the last edited one.
void QWidgetMidiTriggering::showMapping(CTriggerMapping *mapping)
{
    if (!mapping)
        mapping = m_editedMappings.isEmpty() ? nullptr : m_editedMappings.last();
    if (!mapping)
        return;
    const int at = m_editedMappings.lastIndexOf(mapping);
    const CMidiMessage key = m_editedKeys.value(at);
    const CTriggerSettingsMIDI settings = m_editedSettings.value(at);
    const CTriggerAction *action = mapping->getAction();
    TriggerSettingsForm &form = *m_form;
    // Covers the whole method. The lists are cleared and refilled below, and each index change
    // would otherwise reach a handler that changes the copies.
    const auto blockers = form.blockSignals({m_inputCombo, m_channelCombo, m_noteCombo, m_controllerCombo,
                                             m_outputDeviceCombo, m_controlStateCombo, m_feedbackChannelCombo,
                                             m_feedbackValueCombo});

    fillInputs(key);
    m_outputDeviceCombo->clear();
    // These two must stay first: the handler and the selection at the end both treat index 2 and
    // above as device names.
    m_outputDeviceCombo->addItems({tr("No Output"), tr("All devices")});
    for (const CMidiDevice *device : midiTriggeringDevices()) {
        if (device->isOutputOpen())
            m_outputDeviceCombo->addItem(device->fullName());
    }
    fillFeedbackChoices(key);
    form.addTargetRow(action, settings);
    form.addRow(tr("Input"), m_inputCombo);

    const bool analog = action && action->isAnalog();
    // An action is treated as analog or as on/off, never both. One that is neither gets no mode
    // rows.
    const bool onOff = !analog && action && action->hasFeedbackState();
    const QStringList states = action ? action->stateLabels() : QStringList();
    // The mode list is refilled each time because notes, analog controllers and on/off controllers
    // offer different modes.
    const auto modeRow = [&form](const QStringList &items) {
        form.modeCombo->clear();
        form.modeCombo->addItems(items);
        form.addRow(tr("Mode"), form.modeCombo);
    };
    const auto buttonModeRow = [&form] {
        form.buttonModeCombo->clear();
        form.buttonModeCombo->addItems({tr("Toggle"), tr("Value")});
        form.addRow(tr("Button Mode"), form.buttonModeCombo);
    };
    const auto midiOut = [&] {
        form.addSpanningRow(m_midiOutLabel);
        form.addRow(tr("Device"), m_outputDeviceCombo);
    };
    if (key.isNote()) {
        form.addRow(tr("Channel"), m_channelCombo);
        form.addRow(tr("Note"), m_noteCombo);
        if (analog) {
            // A note has no relative modes. The three items are the first three of the
            // controller's five, so an index means the same mode in both lists.
            modeRow({tr("Button"), tr("Absolute"), tr("Incremental")});
            if (settings.cMode == ControlModeButton) {
                buttonModeRow();
                // Toggle moves between the two ends of a range and so shows the range slider,
                // while the other button mode sends one fixed value.
                if (settings.sMode == 0) {
                    form.addOptionsRow({form.flashCheck});
                    form.addRow(tr("Range"), form.rangeSlider);
                } else {
                    form.addOptionsRow({});
                    form.addRow(tr("Value"), form.valueSlider);
                }
            } else if (settings.cMode == ControlModeAbsolute) {
                form.addOptionsRow({form.invertCheck});
            } else if (settings.cMode == ControlModeIncremental) {
                form.addRow(tr("Increment"), form.incrementEdit);
                form.addOptionsRow({form.invertCheck, form.loopCheck});
            }
        } else if (onOff) {
            // A note on an on/off action is always a button, so it has no Mode row and goes
            // straight to the button mode.
            buttonModeRow();
            if (settings.sMode == 0) {
                form.addOptionsRow({form.flashCheck});
            } else {
                form.addRow(tr("Value"), form.stateCombo);
                form.addOptionsRow({});
            }
        }
        // A note gets the output rows whatever its action is. A controller gets them only for an
        // analog or on/off action.
        midiOut();
        if (!states.isEmpty())
            addFeedbackRows(states, settings);
    } else if (key.isControlChange()) {
        form.addRow(tr("Channel"), m_channelCombo);
        form.addRow(tr("Controller"), m_controllerCombo);
        if (analog) {
            modeRow({tr("Button"), tr("Absolute"), tr("Incremental"), tr("Relative"), tr("v Relative")});
            if (settings.cMode == ControlModeButton) {
                buttonModeRow();
                // Unlike a note, a controller used as a button for an analog action has no Flash
                // option.
                form.addOptionsRow({});
                if (settings.sMode != 0)
                    form.addRow(tr("Value"), form.valueSlider);
                else
                    form.addRow(tr("Range"), form.rangeSlider);
            } else if (settings.cMode == ControlModeAbsolute) {
                form.addRow(tr("Range"), form.rangeSlider);
                form.addOptionsRow({form.invertCheck});
            } else if (settings.cMode >= ControlModeIncremental && settings.cMode <= ControlModeVRelative) {
                form.addRow(tr("Increment"), form.incrementEdit);
                form.addOptionsRow({form.invertCheck, form.loopCheck});
            }
            // An analog action on a controller gets the output device but no feedback rows, which
            // a note does get if its action has states.
            midiOut();
        } else if (onOff) {
            // For an on/off action the controller offers only the first two modes. The button mode
            // rows make sense only under Button, so Absolute shows just Invert.
            modeRow({tr("Button"), tr("Absolute")});
            if (settings.cMode != ControlModeButton) {
                form.addOptionsRow({form.invertCheck});
            } else if (settings.sMode == 0) {
                buttonModeRow();
                form.addOptionsRow({form.flashCheck});
            } else {
                buttonModeRow();
                form.addRow(tr("Value"), form.stateCombo);
                form.addOptionsRow({});
            }
            midiOut();
            if (!states.isEmpty())
                addFeedbackRows(states, settings);
        }
    }

    // A key of another kind has only its target and input rows, and its bytes are not read as a
    // channel or number.
    if (key.isNote() || key.isControlChange()) {
        m_channelCombo->setCurrentIndex(key.channel());
        // Both number lists are set from the same byte, though only one of them is in a row, so
        // neither keeps the number of an earlier mapping.
        m_controllerCombo->setCurrentIndex(key.data1());
        m_noteCombo->setCurrentIndex(key.data1());
        form.setValues(settings);
        // A mode the list does not offer, such as Relative on a note, leaves the list without a
        // selection. The stored mode is not changed by that.
        form.modeCombo->setCurrentIndex(settings.cMode);
    }
    selectInput(key);
    if (settings.deviceOut == QLatin1String("No")) {
        m_outputDeviceCombo->setCurrentIndex(0);
    } else if (settings.deviceOut == QLatin1String("All")) {
        m_outputDeviceCombo->setCurrentIndex(1);
    } else {
        const int found = m_outputDeviceCombo->findText(settings.deviceOut, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // An output device that is not open has no item, so "No Output" is displayed. The copy
        // keeps the device's name until the user picks another item.
        m_outputDeviceCombo->setCurrentIndex(found >= 2 ? found : 0);
    }
    form.showRows();
}

// Sends every copy, not just the one on display, so that undo takes back the edit for the whole
// selection in one step. The pointers refer to the elements of m_editedSettings and not to
// temporary objects.
void QWidgetMidiTriggering::pushModification()
{
    QList<CTriggerSettings *> settings;
    for (CTriggerSettingsMIDI &copy : m_editedSettings)
        settings.append(&copy);
    pushUndoCommand(
        new ModifyTriggerCommand(m_editedMappings, m_editedKeys, settings, QtVexMappingManager::instance()));
}

#include "moc_QWidgetMidiTriggering.cpp"

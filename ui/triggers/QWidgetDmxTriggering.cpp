#include "QWidgetDmxTriggering.h"

#include "CDevice.h"
#include "CTriggerAction.h"
#include "CTriggerMapping.h"
#include "CZentrova5Project.h"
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

namespace {

// The device label an item stands for: the "*" item of a device no longer
// listed stands for the label without its marker.
constexpr int DmxTriggeringLabelRole = Qt::UserRole + 1;

const QString &dmxTriggeringAnyLabel()
{
    static const QString any = QStringLiteral("Any");
    return any;
}

} // namespace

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
    m_form->modeCombo->addItems({tr("Button"), tr("Absolute"), tr("Incremental")});
    m_form->buttonModeCombo->addItems({tr("Toggle"), tr("Value")});
    for (QCustomComboBox **combo : {&m_inputCombo, &m_universeCombo, &m_channelCombo}) {
        *combo = new QCustomComboBox(this);
        (*combo)->setMaximumWidth(QVexStyle::scaledLength(180));
        (*combo)->hide();
    }
    for (int universe = 1; universe <= 6; ++universe)
        m_universeCombo->addItem(QString::number(universe));
    for (int channel = 1; channel <= 512; ++channel)
        m_channelCombo->addItem(QString::number(channel));
}

void QWidgetDmxTriggering::connectControls()
{
    m_form->connectControls([this](const std::function<void(CTriggerSettings &)> &change) {
        for (CTriggerSettingsDMX &settings : m_editedSettings)
            change(settings);
        pushModification();
    });
    connect(m_form->modeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        for (CTriggerSettingsDMX &settings : m_editedSettings) {
            settings.cMode = index;
            settings.increment = 0.001f;
            settings.minValue = 0.0f;
            settings.maxValue = 1.0f;
        }
        pushModification();
    });
    connect(m_form->buttonModeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        for (CTriggerSettingsDMX &settings : m_editedSettings) {
            settings.sMode = index;
            settings.minValue = 0.0f;
            settings.maxValue = 1.0f;
            settings.cMode = ControlModeButton;
        }
        pushModification();
    });
    connect(m_inputCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        const QString label = index > 0 ? m_inputCombo->itemData(index, DmxTriggeringLabelRole).toString()
                                        : dmxTriggeringAnyLabel();
        const uint serial = index > 0 ? m_inputCombo->itemData(index).toUInt() : 0;
        for (CDmxTriggerKey &key : m_editedKeys) {
            key.deviceLabel = label;
            key.deviceSerial = serial;
        }
        pushModification();
    });
    connect(m_universeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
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
    m_editedMappings.clear();
    m_editedKeys.clear();
    m_editedSettings.clear();
    for (CTriggerMapping *mapping : mappings) {
        const auto *event = dynamic_cast<const CTriggerEventDMX *>(mapping->getEvent());
        const auto *settings = dynamic_cast<const CTriggerSettingsDMX *>(mapping->getSettings());
        m_editedKeys.append(event ? event->key() : CDmxTriggerKey());
        m_editedSettings.append(settings ? *settings : CTriggerSettingsDMX());
    }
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
    const CTriggerAction *first = m_editedMappings.first()->getAction();
    const int type = first ? first->getType() : -1;
    for (const CTriggerMapping *mapping : qAsConst(m_editedMappings)) {
        if (!mapping->getAction() || mapping->getAction()->getType() != type)
            return;
    }
    showMapping();
}

void QWidgetDmxTriggering::fillInputs(const CDmxTriggerKey &key)
{
    m_inputCombo->clear();
    m_inputCombo->addItem(tr("Any device"));
    if (CZentrova5Project *project = CZentrova5Project::instance()) {
        const CDeviceList &devices = project->devices();
        for (int i = 0; i < devices.deviceCount(); ++i) {
            const CDevice *device = devices.deviceAt(i);
            if (!device->isActive())
                continue;
            const uint serial = device->getSerial().toUInt();
            const QString text = QStringLiteral("%1 %2").arg(device->getName()).arg(serial);
            m_inputCombo->addItem(text, serial);
            m_inputCombo->setItemData(m_inputCombo->count() - 1, text, DmxTriggeringLabelRole);
        }
    }
    if (key.deviceLabel != dmxTriggeringAnyLabel() && m_inputCombo->findText(key.deviceLabel, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        // A device that left the project or is switched off stays visible;
        // choosing it again gives the key back exactly as it was.
        m_inputCombo->addItem(QStringLiteral("*") + key.deviceLabel, key.deviceSerial);
        m_inputCombo->setItemData(m_inputCombo->count() - 1, key.deviceLabel, DmxTriggeringLabelRole);
    }
}

void QWidgetDmxTriggering::showMapping(CTriggerMapping *mapping)
{
    if (!mapping)
        mapping = m_editedMappings.isEmpty() ? nullptr : m_editedMappings.last();
    if (!mapping)
        return;
    const int at = m_editedMappings.lastIndexOf(mapping);
    const CTriggerSettingsDMX settings = m_editedSettings.value(at);
    const CDmxTriggerKey key = m_editedKeys.value(at);
    const CTriggerAction *action = mapping->getAction();
    const auto blockers = m_form->blockSignals({m_inputCombo, m_universeCombo, m_channelCombo});

    m_form->addTargetRow(action, settings);
    fillInputs(key);
    m_form->addRow(tr("Input"), m_inputCombo);
    m_form->addRow(tr("Universe"), m_universeCombo);
    m_form->addRow(tr("Channel"), m_channelCombo);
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
        if (settings.sMode != 0)
            m_form->addRow(tr("Value"), m_form->stateCombo);
        m_form->addOptionsRow({});
    }

    m_form->setValues(settings);
    m_form->modeCombo->setCurrentIndex(settings.cMode);
    if (key.deviceLabel == dmxTriggeringAnyLabel()) {
        m_inputCombo->setCurrentIndex(0);
    } else {
        const int found = m_inputCombo->findText(key.deviceLabel, Qt::MatchExactly | Qt::MatchCaseSensitive);
        m_inputCombo->setCurrentIndex(found >= 1 ? found : m_inputCombo->count() - 1);
    }
    m_universeCombo->setCurrentIndex(key.universe);
    m_channelCombo->setCurrentIndex(key.channel);
    m_form->showRows();
}

void QWidgetDmxTriggering::pushModification()
{
    QList<CTriggerSettings *> settings;
    for (CTriggerSettingsDMX &copy : m_editedSettings)
        settings.append(&copy);
    pushUndoCommand(
        new ModifyTriggerCommand(m_editedMappings, m_editedKeys, settings, QtVexMappingManager::instance()));
}

#include "moc_QWidgetDmxTriggering.cpp"

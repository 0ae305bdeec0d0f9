/*
 * Shows one DMX channel as a column and turns fader drags, preset picks and mode-button clicks
 * into valueChanging and valueChanged. setChannel comes first, since the channel decides how
 * setValue splits a value, which preset is looked up and what the mapping targets are. setValue,
 * refresh and setModeState move the fader with its signals blocked, so a programmed change is not
 * reported as a drag. The channel and preset pointers are used but not deleted here: before a
 * profile goes away, setChannel needs another channel or nullptr.
 */
#include "QFeatureItemChannel.h"

#include "CFPXChannel.h"
#include "CFPXPreset.h"
#include "CTriggerTarget.h"
#include "FeatureBoardAccess.h"
#include "FeatureMappingControls.h"
#include "FeatureSliderLook.h"
#include "QPreset.h"
#include "QTMCEffectControls.h"
#include "QVexSlider.h"
#include "TriggerActionCode.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QVBoxLayout>

using FeatureBoardAccess::scaled;

namespace {

QPixmap featureChannelPresetIcon(const CFPXPreset *preset)
{
    if (preset->type() == CFPXPreset::DimmerFixed || preset->type() == CFPXPreset::EmitterExtra) {
        QPixmap pixmap(16, 16);
        pixmap.fill(preset->color1());
        return pixmap;
    }
    return QPixmap::fromImage(preset->icon(16));
}

} // namespace

QFeatureItemChannel::QFeatureItemChannel(QWidget *parent)
    : QFeatureItem(false, parent)
{
    mainLayout->setAlignment(Qt::AlignHCenter);
    topRow->setAlignment(Qt::AlignHCenter);
    topRow->setContentsMargins(0, 0, 0, 0);
    setFixedWidth(scaled(42));

    m_channelColumn = new QVBoxLayout;
    m_channelColumn->setContentsMargins(0, 0, 0, 0);
    m_numberLabel = new QLabel(this);
    m_numberLabel->setObjectName(QStringLiteral("FeatureTitleLabel"));
    m_numberLabel->setAlignment(Qt::AlignCenter);
    m_presetButton = new QPreset(this);
    m_presetButton->setBackgroundColor(Qt::transparent);

    m_fader = new QTMCSliderWithText(3, QVexSliderWithText::IntegerType, TriggerCode::Fader, this);
    m_fader->setObjectName(QStringLiteral("PresetSlider"));
    m_fader->setSpacing(scaled(5));
    featureStyleSlider(m_fader->slider());
    m_fader->setRange(0, 255);
    m_fader->textField()->setText(QStringLiteral("OFF"));

    m_channelColumn->addWidget(m_numberLabel, 0, Qt::AlignHCenter);
    m_channelColumn->addWidget(m_presetButton, 0, Qt::AlignHCenter);
    m_channelColumn->addWidget(m_fader, 0, Qt::AlignHCenter);
    topRow->addLayout(m_channelColumn);

    modeButton()->setActionType(TriggerCode::FaderSwitch);
    // An empty target, without beams or channel, until setChannel builds one.
    modeButton()->setActionTarget(CTriggerTarget::fromChannel({}, nullptr));

    connect(m_fader, QOverload<int>::of(&QVexSliderWithText::valueChanging), this,
            &QFeatureItemChannel::onSliderValueChanging);
    connect(m_fader, &QVexSliderWithText::valueHasChanged, this, &QFeatureItemChannel::onSliderValueHasChanged);
    connect(m_presetButton, &QPreset::showMenu, this, &QFeatureItemChannel::onPresetMenu);
}

void QFeatureItemChannel::setChannel(CFPXChannel *channel)
{
    m_dmxValue = -1;
    // Assigned before setValue below, which asks the channel which half of a pair it is.
    m_channel = channel;
    const QString name = channel ? channel->getName() : QString();
    setToolTip(name);
    modeButton()->setToolTip(QStringLiteral("ON/OFF ") + name);
    m_numberLabel->setText(channel ? QString::number(channel->index() + 1) : QString());
    setValue(0);
    // Built from the beams selected at this moment, not from later selections.
    const CTriggerTarget target = CTriggerTarget::fromChannel(FeatureBoardAccess::selectedBeams(), channel);
    m_fader->setActionTarget(target);
    modeButton()->setActionTarget(target);
    m_fader->setProperty("TouchName", name);
}

void QFeatureItemChannel::setValue(int value)
{
    if (!m_channel) {
        m_dmxValue = value & 255;
        m_channelPreset = nullptr;
        refresh();
        return;
    }
    // Each half shows its own byte of the 16-bit value, but both look up the preset by the high
    // byte: the MSB on its paired channel, the LSB on itself. For 0x1234 the MSB fader reads 18,
    // the LSB fader reads 52, and both look up 18.
    if (m_channel->isMsb()) {
        m_dmxValue = (value >> 8) & 255;
        CFPXChannel *paired = m_channel->pairedChannel();
        m_channelPreset = paired ? paired->presetForValue(quint8(m_dmxValue)) : nullptr;
    } else if (m_channel->isLsb()) {
        m_dmxValue = value & 255;
        m_channelPreset = m_channel->presetForValue(quint8((value >> 8) & 255));
    } else {
        // Kept unmasked, so a negative value stays negative and refresh then shows no preset.
        m_dmxValue = value;
        m_channelPreset = m_channel->presetForValue(quint8(value & 255));
    }
    refresh();
}

void QFeatureItemChannel::refresh()
{
    QFeatureItem::refresh();
    if (m_fader->value() != m_dmxValue)
        setFaderQuietly(m_dmxValue);
    if (!m_channel)
        return;
    m_presetButton->setFineMarkerVisible(m_channel->isLsb());
    m_presetButton->setPreset(m_channel, m_dmxValue < 0 ? nullptr : m_channelPreset, m_dmxValue);
    m_presetButton->update();
}

void QFeatureItemChannel::setFaderQuietly(int value)
{
    m_fader->blockSignals(true);
    m_fader->setValue(value);
    m_fader->blockSignals(false);
}

void QFeatureItemChannel::showOff()
{
    m_fader->slider()->setActive(false);
    m_fader->textField()->setText(QStringLiteral("OFF"));
}

void QFeatureItemChannel::onSliderValueChanging(int value)
{
    // m_channelPreset keeps its old value until the next setValue. The number reported is this
    // fader's own byte, not a 16-bit value: handing 200 straight back to setValue on an MSB
    // channel would give 200 >> 8 = 0.
    m_dmxValue = value;
    emit valueChanging(value);
}

void QFeatureItemChannel::onSliderValueHasChanged()
{
    emit valueChanged();
}

void QFeatureItemChannel::onModeButtonClicked()
{
    if (!sentByModeButton())
        return;
    if (modeState() != 0) {
        emit modeButtonToggled();
        return;
    }
    // Colour-mixing channels subtract: their "on" is full.
    const int type = m_channel ? m_channel->getType() : -1;
    // Without a channel the type is -1, so 0 is reported. m_dmxValue stays as it was and no
    // valueChanged follows from here.
    emit valueChanging(type >= 28 && type <= 30 ? 255 : 0);
}

void QFeatureItemChannel::onPresetMenu()
{
    if (!m_channel || m_channel->isLsb())
        return;
    QMenu menu(this);
    for (CFPXPreset *preset : m_channel->presetList(-1)) {
        QAction *action = menu.addAction(QIcon(featureChannelPresetIcon(preset)), preset->name());
        // The pointer travels as void * and is cast back to the same type below; the preset has to
        // stay alive while the menu is open.
        action->setData(QVariant::fromValue(static_cast<void *>(preset)));
    }
    connect(&menu, &QMenu::triggered, this, [this](QAction *chosen) {
        auto *preset = static_cast<CFPXPreset *>(chosen->data().value<void *>());
        // The fader reports the move as a drag would.
        m_fader->setValue(preset->dmxDefault());
    });
    menu.exec(m_presetButton->mapToGlobal(m_presetButton->rect().center()));
}

void QFeatureItemChannel::setModeState(int state)
{
    QFeatureItem::setModeState(state);
    if (state != 0) {
        m_fader->slider()->setActive(true);
        m_fader->textField()->setEnabled(true);
        setFaderQuietly(m_dmxValue);
        return;
    }
    // State 0 discards the value instead of keeping it for the next switch-on. showOff comes last
    // because refresh may still write to the fader.
    setValue(0);
    refresh();
    showOff();
}

void QFeatureItemChannel::setActive(bool active)
{
    setEnabled(active);
    // Enabling restores nothing: after setActive(false) the item stays in state 0 until
    // setModeState is called.
    if (active)
        return;
    setModeState(0);
    showOff();
}

/*
 * Offers the presets of a feature as a grid of buttons, with a level slider from 0 to 1 and a fan
 * that spreads the level. State is held in m_mainPreset, m_level and m_fanValue; user input
 * changes these, and the result is reported as two range ends, level minus fan and level plus fan,
 * with the preset. refresh brings the widgets in line with that state. Presets are entered with
 * addPreset, and a refresh is needed afterwards to place the step buttons and show the effect
 * buttons. m_presetButtons and m_fxButtons run in parallel: the same position belongs to the same
 * preset.
 */
#include "QFeatureItemPreset.h"

#include "CFPXPreset.h"
#include "CTriggerTarget.h"
#include "CZentrovaTouchPage.h"
#include "FeatureBoardAccess.h"
#include "FeatureMappingControls.h"
#include "FeatureSliderLook.h"
#include "IControllerWindow.h"
#include "QElideLabel.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTMCEffectControls.h"
#include "QTMCIconButton.h"
#include "QVexDial.h"
#include "QVexLabelDial.h"
#include "QVexSlider.h"
#include "TriggerActionCode.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

using FeatureBoardAccess::scaled;

namespace {

// The grid fills downwards and then to the right, in columns of six.
constexpr int kFeaturePresetRows = 6;
constexpr int kFeatureTouchPresetKind = 3;

} // namespace

QFeatureItemPreset::QFeatureItemPreset(QWidget *parent)
    : QFeatureItem(true, parent)
{
    m_levelSlider = new QTMCSliderWithText(3, QVexSliderWithText::FloatType, TriggerCode::FeatureValue, this);
    m_levelSlider->setObjectName(QStringLiteral("PresetSlider"));
    m_levelSlider->setFixedWidth(scaled(42));
    m_levelSlider->setSpacing(scaled(5));
    m_levelSlider->setSuffix(QStringLiteral("%"));
    featureStyleSlider(m_levelSlider->slider());
    m_levelSlider->setFloatRange(0.0f, 1.0f, -1, 100);
    m_levelSlider->setFloatValue(0.0f);
    m_levelSlider->textField()->setText(tr("OFF"));
    connect(m_levelSlider, QOverload<float>::of(&QVexSliderWithText::valueChanging), this,
            &QFeatureItemPreset::onValueChanging);
    connect(m_levelSlider, &QVexSliderWithText::valueHasChanged, this, &QFeatureItemPreset::onSliderValueHasChanged);
    m_sliderColumn = new QVBoxLayout;
    m_sliderColumn->setContentsMargins(0, 0, 0, 0);
    m_sliderColumn->setAlignment(Qt::AlignHCenter);
    m_sliderColumn->addWidget(m_levelSlider);

    m_presetGrid = new QGridLayout;
    m_presetGrid->setSpacing(scaled(4));
    m_presetGrid->setContentsMargins(0, 0, 0, 0);
    m_presetGrid->setOriginCorner(Qt::TopLeftCorner);
    auto *gridColumn = new QVBoxLayout;
    gridColumn->setSpacing(0);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->setAlignment(Qt::AlignRight);
    gridColumn->addLayout(m_presetGrid);
    gridColumn->addStretch();
    topRow->setSpacing(scaled(4));
    topRow->addLayout(gridColumn);
    topRow->addLayout(m_sliderColumn);

    m_fanDial = new QVexLabelDial(this, tr("Fan value") + QStringLiteral(": "), QStringLiteral("DialLabel"));
    QVexDial *dial = m_fanDial->dial();
    dial->setDialSize(scaled(28));
    dial->setArcMode(2);
    // The fan is half the distance between the two range ends, so 0.5 around a level of 0.5
    // already spans the full 0 to 1.
    dial->setFloatRange(-0.5f, 0.5f, 10000);
    dial->setSingleStep(100);
    dial->setPageStep(100);
    dial->setDefaultFloatValue(0.0f);
    {
        const QSignalBlocker blocker(dial);
        dial->setFloatValue(0.0f);
    }
    connect(dial, &QVexDial::valueChanged, this, &QFeatureItemPreset::onFanValueChanged);

    m_fanTypeButton = new QPXR5AdvancedPushButton(this);
    m_fanTypeButton->setObjectName(QStringLiteral("QDualIconButton"));
    m_fanTypeButton->setToolTip(tr("Fan from start"));
    m_fanTypeButton->setStyleIcons(135, 134);
    m_fanTypeButton->setFixedSize(scaled(25), scaled(25));
    m_fanTypeButton->setCheckable(true);
    connect(m_fanTypeButton, &QAbstractButton::toggled, this, &QFeatureItemPreset::onFanTypeButtonToggled);

    bottomRow->addStretch();
    bottomRow->addWidget(m_fanDial);
    bottomRow->addWidget(m_fanTypeButton);

    m_previousPresetButton = new QTMCIconButton(this, TriggerCode::PreviousPreset);
    m_nextPresetButton = new QTMCIconButton(this, TriggerCode::NextPreset);
    m_previousPresetButton->setToolTip(tr("Activate previous preset"));
    m_nextPresetButton->setToolTip(tr("Activate next preset"));
    m_previousPresetButton->setStyleIcon(131, QSize(10, 10));
    m_nextPresetButton->setStyleIcon(132, QSize(10, 10));
    m_stepButtons = new QHBoxLayout;
    m_stepButtons->setContentsMargins(0, 0, 0, 0);
    m_stepButtons->setSpacing(0);
    for (QTMCIconButton *button : {m_previousPresetButton, m_nextPresetButton}) {
        button->setObjectName(QStringLiteral("SceneGroupButton"));
        button->setFixedSize(scaled(12), scaled(12));
        m_stepButtons->addWidget(button);
    }

    refresh();
    m_levelSlider->textField()->setText(tr("OFF"));

    // Both the composite control and its inner slider are watched, since either may receive the
    // right click or Alt+click.
    m_levelSlider->installEventFilter(this);
    m_levelSlider->slider()->installEventFilter(this);
    m_levelSlider->setActionTarget(CTriggerTarget::fromIndex(0, CTriggerTarget::Feature));
}

QVexDial *QFeatureItemPreset::fanDial() const
{
    return m_fanDial->dial();
}

bool QFeatureItemPreset::isFanFromCenter() const
{
    return m_fanTypeButton->isChecked();
}

CFPXChannel *QFeatureItemPreset::channel() const
{
    // The last preset speaks for the whole item, as it also does for the mode button's mapping
    // target.
    return m_presetButtons.isEmpty() || !m_presetButtons.last()->preset() ? nullptr
                                                                          : m_presetButtons.last()->preset()->channel();
}

float QFeatureItemPreset::presetPosition(const CFPXPreset *preset)
{
    const int start = preset->dmxStart();
    const int end = preset->dmxEnd();
    // A preset with a single DMX value would divide by zero below.
    if (end == start)
        return 0.0f;
    // Where the default lies within the preset's DMX range, rounded to whole percent. A range of 0
    // to 255 with default 128 gives 0.50196 and so 0.5.
    const float position = float(preset->dmxDefault() - start) / float(end - start);
    return float(qRound(position * 100.0f)) / 100.0f;
}

// --- level and fan -------------------------------------------------------------------------------

void QFeatureItemPreset::setLevel(float x)
{
    // An unchanged level returns without a refresh; callers that changed something else have to
    // refresh themselves.
    if (x == m_level)
        return;
    m_level = x;
    const float f = m_fanValue;
    // The level wins here and the fan shrinks until level plus and minus fan fit into 0 to 1.
    // Level 0.7 with fan 0.5 would reach 1.2, so the fan becomes 0.3 and the range 0.4 to 1. A
    // negative fan is shortened the same way and keeps its sign: level 0.2 with fan -0.5 gives
    // -0.2.
    if (f + x > 1.0f)
        m_fanValue = 1.0f - x;
    else if (x - f < 0.0f)
        m_fanValue = x;
    else if (x - f > 1.0f)
        m_fanValue = x - 1.0f;
    else if (f + x < 0.0f)
        m_fanValue = -x;
    refresh();
}

void QFeatureItemPreset::setFanValue(float f)
{
    m_fanValue = f;
    const float v = m_level;
    // The reverse of setLevel: the fan wins and the level gives way. Level 0.8 with fan 0.3 would
    // reach 1.1, so the level drops to 0.7; level 0.1 would start at -0.2, so it rises to 0.3.
    if (v + f > 1.0f)
        m_level = 1.0f - f;
    else if (v - f < 0.0f)
        m_level = f;
    else if (v - f > 1.0f)
        m_level = f + 1.0f;
    else if (v + f < 0.0f)
        m_level = -f;
    // Reports but does not refresh; onFanValueChanged does that afterwards so the slider follows a
    // moved level.
    emitRange(true);
}

void QFeatureItemPreset::emitRange(bool changed)
{
    // The sign of the fan sets the direction. Level 0.5 with fan 0.2 goes from 0.3 to 0.7, with
    // fan -0.2 from 0.7 to 0.3.
    if (changed)
        emit presetValueChanged(m_level - m_fanValue, m_level + m_fanValue, m_mainPreset);
    else
        emit presetValueChanging(m_level - m_fanValue, m_level + m_fanValue, m_mainPreset);
}

void QFeatureItemPreset::onFanValueChanged(double value)
{
    setFanValue(float(value));
    refresh();
}

void QFeatureItemPreset::onFanTypeButtonToggled(bool checked)
{
    m_fanTypeButton->setToolTip(checked ? tr("Fan from center") : tr("Fan from start"));
    // The signals do not carry the fan type, so the same range is sent again and listeners read
    // isFanFromCenter(). With no fan both ends are equal and nothing is sent.
    if (m_fanValue != 0.0f)
        emitRange(true);
}

// --- reports -------------------------------------------------------------------------------------

bool QFeatureItemPreset::chooseDefaultPreset()
{
    // Takes the first preset marked as default; returns false and leaves m_mainPreset alone if
    // there is none.
    for (QTMCPreset *button : qAsConst(m_presetButtons)) {
        if (button->preset() && button->preset()->isDefault()) {
            m_mainPreset = button->preset();
            // A selection signal would run onPresetSelectionChanged, which replaces the level the
            // user is setting with the preset's own position.
            const QSignalBlocker blocker(button);
            button->setSelected(true);
            return true;
        }
    }
    return false;
}

void QFeatureItemPreset::onValueChanging(float value)
{
    setLevel(value);
    // Moving the slider with no preset chosen picks the default one. If there are presets but no
    // default, the level is kept and nothing is reported; an item without any presets still
    // reports, with a null preset.
    if (!m_mainPreset && !m_presetButtons.isEmpty() && !chooseDefaultPreset())
        return;
    emitRange(false);
}

void QFeatureItemPreset::onSliderValueHasChanged()
{
    emitRange(true);
}

void QFeatureItemPreset::onPresetSelectionChanged(QPreset *button, Qt::MouseButton)
{
    if (!button || !button->preset())
        return;
    m_mainPreset = button->preset();
    setLevel(presetPosition(m_mainPreset));
    // setLevel skips its refresh when the level is unchanged, but the highlighted button has to
    // move anyway.
    refresh();
    emit presetValueChanged(m_level, m_level, m_mainPreset);
}

void QFeatureItemPreset::onModeButtonClicked()
{
    if (!sentByModeButton())
        return;
    if (modeState() != 0) {
        emit modeButtonToggled();
        return;
    }
    // Switching on needs a default preset; without one the click has no effect.
    if (!chooseDefaultPreset())
        return;
    const float position = presetPosition(m_mainPreset);
    // Both ends are the same, so no fan is applied. m_level is not changed here.
    emit presetValueChanging(position, position, m_mainPreset);
}

// --- presets -------------------------------------------------------------------------------------

void QFeatureItemPreset::addPreset(CFPXPreset *preset)
{
    // Presets whose icon path contains "nofunction" get no button, so the item can hold fewer
    // buttons than presets offered to it.
    if (!preset || preset->iconPath().contains(QLatin1String("nofunction")))
        return;
    const int n = m_presetButtons.size();
    auto *button = new QTMCPreset(this);
    button->setSelectable(true);
    button->setPreset(preset->channel(), preset, m_level);
    button->setBackgroundColor(Qt::transparent);
    // Lets eventFilter see the button move and carry its effect button along.
    button->installEventFilter(this);
    m_presetButtons.append(button);
    connect(button, &QPreset::selectionChanged, this, &QFeatureItemPreset::onPresetSelectionChanged);
    // The eighth button has n = 7 and lands in row 1 of column 1. The step buttons may occupy this
    // cell until the next refresh moves them on.
    const int row = n % kFeaturePresetRows;
    const int column = n / kFeaturePresetRows;
    m_presetGrid->addWidget(button, row, column, Qt::AlignTop | Qt::AlignLeft);
    m_presetGrid->setRowStretch(row, 0);
    m_presetGrid->setColumnStretch(column, 0);

    // Built once from a temporary button and shared by the effect buttons of all presets, so the
    // style icon is not looked up again for each one.
    static const QIcon fxIcon = [] {
        QPXR5AdvancedPushButton probe;
        probe.setStyleIcon(133, QSize(11, 11));
        return probe.icon();
    }();
    auto *fx = new QPXR5AdvancedPushButton(this);
    fx->setObjectName(QStringLiteral("FX_Preset"));
    fx->setToolTip(tr("Add feature to effect"));
    // The position in m_presetButtons, read back by onFxClicked. It stays right because buttons
    // are only appended, or all removed together by clearPresets.
    fx->setProperty("Preset", n);
    fx->setFixedSize(scaled(13), scaled(13));
    fx->setIcon(fxIcon);
    fx->setIconSize(QSize(scaled(11), scaled(11)));
    fx->hide();
    connect(fx, &QAbstractButton::clicked, this, &QFeatureItemPreset::onFxClicked);
    m_fxButtons.append(fx);

    const QList<CFixtureBeam *> beams = FeatureBoardAccess::selectedBeams();
    button->setActionTarget(CTriggerTarget::fromPreset(beams, preset));
    // Overwritten with each preset added, so the last one remains as the target.
    modeButton()->setActionTarget(CTriggerTarget::fromPreset(beams, preset));
    // index is read now, so it has to be set before the presets are added; updateMappingTargets
    // does not renew this target.
    m_levelSlider->setActionTarget(CTriggerTarget::fromIndex(index, CTriggerTarget::Feature));
}

void QFeatureItemPreset::clearPresets()
{
    m_mainPreset = nullptr;
    // From the back, so that i stays a valid position in both lists while they shrink.
    for (int i = m_presetButtons.size() - 1; i >= 0; --i) {
        QTMCPreset *button = m_presetButtons.takeAt(i);
        m_presetGrid->removeWidget(button);
        // deleteLater waits for the event loop, so the button is hidden now. Deleting it at once
        // could destroy a button whose own signal led here.
        button->hide();
        button->deleteLater();
        if (i < m_fxButtons.size()) {
            QPXR5AdvancedPushButton *fx = m_fxButtons.takeAt(i);
            fx->hide();
            fx->deleteLater();
        }
    }
}

QTMCPreset *QFeatureItemPreset::mainPresetButton() const
{
    for (QTMCPreset *button : m_presetButtons) {
        // A null m_mainPreset matches nothing, even a button without a preset.
        if (m_mainPreset && button->preset() == m_mainPreset)
            return button;
    }
    return nullptr;
}

void QFeatureItemPreset::onFxClicked()
{
    // A direct call has no sender; -1 then fails the range check.
    const int i = sender() ? sender()->property("Preset").toInt() : -1;
    if (i >= 0 && i < m_presetButtons.size())
        emit fxAdded(m_presetButtons.at(i)->preset());
}

void QFeatureItemPreset::updateFxButtons()
{
    const CRackForScene *rack = FeatureBoardAccess::currentEffectRack();
    for (int i = 0; i < m_fxButtons.size(); ++i) {
        const CFPXPreset *preset = i < m_presetButtons.size() ? m_presetButtons.at(i)->preset() : nullptr;
        // Shown only for presets the current effect rack takes.
        m_fxButtons.at(i)->setVisible(preset && FeatureBoardAccess::rackTakesFeature(rack, preset));
    }
}

// --- refresh and state ---------------------------------------------------------------------------

void QFeatureItemPreset::fitTitleWidth()
{
    if (!titleLabel())
        return;
    // Buttons added since the last layout pass are not in the cached hint.
    m_presetGrid->invalidate();
    topRow->invalidate();
    // Caps the title at the width of the row below, but not under the slider's 42, so a long title
    // cannot widen the item.
    titleLabel()->setMaximumWidth(qMax(topRow->sizeHint().width(), scaled(42)));
}

void QFeatureItemPreset::showEvent(QShowEvent *event)
{
    // Until now the layout left the buttons out as hidden.
    fitTitleWidth();
    QFeatureItem::showEvent(event);
}

void QFeatureItemPreset::refresh()
{
    fitTitleWidth();
    QFeatureItem::refresh();
    {
        m_fanDial->blockSignals(true);
        m_fanDial->dial()->setFloatValue(m_fanValue);
        m_fanDial->blockSignals(false);
    }
    // The slider shows how wide the fan is, not its direction, so the sign is dropped.
    m_levelSlider->slider()->setSpread(qAbs(m_fanValue));
    m_sliderColumn->setAlignment(Qt::AlignLeft);
    m_levelSlider->setEnabled(true);
    if (m_levelSlider->floatValue() != m_level) {
        // Otherwise showing a level could come back through onValueChanging as a drag.
        m_levelSlider->blockSignals(true);
        m_levelSlider->setFloatValue(m_level);
        m_levelSlider->blockSignals(false);
    }
    for (QTMCPreset *button : qAsConst(m_presetButtons)) {
        // Selecting a button here is not a user's choice; its signal would change the level and
        // call refresh again.
        const QSignalBlocker blocker(button);
        button->setSelected(m_mainPreset && button->preset() == m_mainPreset);
    }
    updateFxButtons();

    const int n = m_presetButtons.size();
    // The step buttons follow the last preset: with six presets they go to row 0 of column 1. The
    // layout is taken out first because Qt refuses to add one that still has a parent.
    m_presetGrid->removeItem(m_stepButtons);
    m_presetGrid->addLayout(m_stepButtons, n % kFeaturePresetRows, n / kFeaturePresetRows,
                            Qt::AlignTop | Qt::AlignLeft);
    const bool recording = FeatureBoardAccess::isRecordingMappings();
    for (QTMCIconButton *button : {m_previousPresetButton, m_nextPresetButton}) {
        button->setActionTarget(CTriggerTarget::fromIndex(index, CTriggerTarget::Feature));
        // The step buttons appear only while mappings are being recorded.
        button->setVisible(recording);
    }
}

void QFeatureItemPreset::setModeState(int state)
{
    QFeatureItem::setModeState(state);
    if (state != 0) {
        m_levelSlider->slider()->setActive(true);
        m_fanDial->setEnabled(true);
        m_fanTypeButton->setEnabled(true);
    } else {
        // Going down to level 0 also closes an open fan: from level 0.5 and fan 0.3, setLevel
        // finds 0 - 0.3 below 0 and sets the fan to 0.
        setLevel(0.0f);
        m_mainPreset = nullptr;
        // Needed although setLevel may have refreshed: the selection was cleared after it, and at
        // level 0 it returns early.
        refresh();
        m_levelSlider->slider()->setActive(false);
        m_fanDial->setEnabled(false);
        m_fanTypeButton->setEnabled(false);
        // Written after the refresh, which may set the slider's value and with it the text.
        m_levelSlider->textField()->setText(tr("OFF"));
    }
    m_levelSlider->textField()->setEnabled(state != 0);
}

void QFeatureItemPreset::setValue(CFPXPreset *preset, float level, bool unset)
{
    if (unset) {
        // Clears the selection and level without a report; the fan value is left as it is.
        m_mainPreset = nullptr;
        m_level = 0.0f;
        refresh();
        return;
    }
    if (preset == m_mainPreset && level == m_level) {
        updateFxButtons();
        refresh();
        return;
    }
    // While a fan is set, the incoming preset and level are ignored and the user's own stay. The
    // level can be assigned directly because a fan of 0 needs no fitting.
    if (m_fanValue == 0.0f) {
        m_level = level;
        m_mainPreset = preset;
    }
    refresh();
}

void QFeatureItemPreset::updateMappingTargets()
{
    const QList<CFixtureBeam *> beams = FeatureBoardAccess::selectedBeams();
    // Only targets that depend on the selected beams are renewed; the slider and the step buttons
    // are addressed by index.
    for (QTMCPreset *button : qAsConst(m_presetButtons))
        button->setActionTarget(CTriggerTarget::fromPreset(beams, button->preset()));
    if (!m_presetButtons.isEmpty())
        modeButton()->setActionTarget(CTriggerTarget::fromPreset(beams, m_presetButtons.last()->preset()));
}

// --- slider menu and touch copy ------------------------------------------------------------------

bool QFeatureItemPreset::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move) {
        // The cast serves just as a pointer to compare: any other watched object gives -1 and is
        // left alone.
        const int i = m_presetButtons.indexOf(static_cast<QTMCPreset *>(watched));
        if (i >= 0 && i < m_fxButtons.size()) {
            // The effect button is a child of this item and not in the grid, so it is placed by
            // hand at the preset button's top right and raised above it.
            const QPoint corner = m_presetButtons.at(i)->mapTo(this, QPoint(0, 0));
            m_fxButtons.at(i)->move(corner + QPoint(scaled(20), -scaled(4)));
            m_fxButtons.at(i)->raise();
        }
        return QFeatureItem::eventFilter(watched, event);
    }
    const bool slider = watched == m_levelSlider || watched == m_levelSlider->slider();
    if (!slider || !m_levelSlider->isEnabled())
        return QFeatureItem::eventFilter(watched, event);
    if (event->type() == QEvent::ContextMenu) {
        runSliderMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        IControllerWindow *window = IControllerWindow::installed();
        // Alt must be the only modifier, and an installed controller window must not be locked.
        // The press is swallowed even when no preset is chosen, so Alt+click does not move the
        // slider.
        if (mouse->modifiers() == Qt::AltModifier && (!window || window->lockIndex() == 0)) {
            if (mainPresetButton())
                copyToTouch();
            return true;
        }
    }
    return QFeatureItem::eventFilter(watched, event);
}

void QFeatureItemPreset::runSliderMenu(const QPoint &globalPos)
{
    QMenu menu(this);
    const bool haveSelection = !FeatureBoardAccess::selectedBeams().isEmpty();
    static const float levels[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f};
    for (float level : levels) {
        QAction *action = menu.addAction(QStringLiteral("%1%").arg(qRound(level * 100.0f)));
        // A level needs beams to act on, so the entries are greyed out without a selection.
        action->setEnabled(haveSelection);
        connect(action, &QAction::triggered, this, [this, level] {
            m_levelSlider->blockSignals(true);
            m_levelSlider->slider()->setValue(level == 1.0f ? 1 : 0);
            m_levelSlider->blockSignals(false);
            // Same route as a drag and its release: first presetValueChanging, then
            // presetValueChanged, including the choice of a default preset.
            onValueChanging(level);
            onSliderValueHasChanged();
        });
    }
    menu.addSeparator();
    // QMenu shows the text after the tab in its shortcut column; the click itself is handled in
    // eventFilter.
    QAction *touch = menu.addAction(tr("Add control to Touch view") + QStringLiteral("\tAlt+click"));
    IControllerWindow *window = IControllerWindow::installed();
    QTMCPreset *button = mainPresetButton();
    touch->setEnabled(window && window->lockIndex() == 0 && button && button->isTouchable());
    connect(touch, &QAction::triggered, this, &QFeatureItemPreset::copyToTouch);
    menu.exec(globalPos);
}

void QFeatureItemPreset::copyToTouch()
{
    IControllerWindow *window = IControllerWindow::installed();
    QTMCPreset *button = mainPresetButton();
    if (!window || !button)
        return;
    CZentrovaTouchControl *touch = window->createTouchControl(kFeatureTouchPresetKind);
    if (!touch)
        return;
    // m_mainPreset cannot be null here, since mainPresetButton found a button for it.
    touch->setName(m_mainPreset->name());
    window->linkTouchControl(touch, button);
    window->OnUpdateView();
}

/*
 * Builds one mixer strip for a fixture group and keeps its fader, dials and flag buttons in step
 * with that group. Changes by the user arrive as signals, and their handlers write to the group.
 * updateFromGroup() goes the other way, with signals blocked on the fader, the flag buttons and
 * the strobe dial so that a refresh is not taken for an edit. The group may be null, in which case
 * the handlers that write to it return early. Which strip is highlighted is not stored here:
 * painting and mouse presses ask the controller window for the current group index.
 */
#include "QMixerElementWidget.h"

#include "CFixtureGroup.h"
#include "CTriggerTarget.h"
#include "CZentrovaTouchPage.h"
#include "QElideLabel.h"
#include "QMixerWidget.h"
#include "FeatureMappingControls.h"
#include "IControllerWindow.h"
#include "QTMCDial.h"
#include "QTMCIconButton.h"
#include "QTMCSlider.h"
#include "QVexLabelDial.h"
#include "QVexStyle.h"
#include "TriggerActionCode.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

int mixerScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

// Gives an invalid colour while no style is installed.
QColor mixerColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor();
}

// What sets one flag button apart: its trigger action code, style icon and tool tip. The tip is
// kept as a plain literal marked for translation, because the table is built before a translator
// can be asked; makeFlagButton() passes it through tr().
struct MixerFlagLook
{
    int code;
    int icon;
    const char *tip;
};

// In flag order, which is also the order of the group's toggle modes.
const MixerFlagLook kMixerFlags[QMixerElementWidget::FlagCount] = {
    {235, 10, QT_TRANSLATE_NOOP("QMixerElementWidget", "Blackout")},
    {236, 11, QT_TRANSLATE_NOOP("QMixerElementWidget", "Strobe")},
    {237, 15, QT_TRANSLATE_NOOP("QMixerElementWidget", "Full")},
    {238, 16, QT_TRANSLATE_NOOP("QMixerElementWidget", "Exclusive Full")},
    {239, 12, QT_TRANSLATE_NOOP("QMixerElementWidget", "Flash")},
    {240, 13, QT_TRANSLATE_NOOP("QMixerElementWidget", "Exclusive Flash")},
};

// Dial positions shown while the group has no colour of its own, which it reports as a negative
// hue or saturation.
constexpr float kMixerHueDefault = 0.0f;
constexpr float kMixerSatDefault = 1.0f;

// The labelled dial is mappable when the trigger editor's factory made it.
CTriggerMappingControl *mixerMappableDial(QVexLabelDial *dial)
{
    // A plain dial gives null here, so callers must test the result before using it.
    return dynamic_cast<CTriggerMappingControl *>(dial->dial());
}

QVexLabelDial *makeMixerColorDial(QWidget *parent, const QString &name, const QString &objectName,
                                  const QString &tip, float defaultValue, int code)
{
    auto *dial = new QVexLabelDial(parent, name, QStringLiteral("BigDialLabel"));
    if (CTriggerMappingControl *mappable = mixerMappableDial(dial))
        mappable->setActionType(code);
    dial->setObjectName(objectName);
    dial->setToolTip(tip);
    dial->setFixedSize(mixerScaled(42), mixerScaled(59));
    dial->dial()->setFloatRange(0.0f, 1.0f, 10000);
    dial->dial()->setDefaultFloatValue(defaultValue);
    // The constructor connects valueChanged later, so this starting value reaches no handler.
    dial->dial()->setFloatValue(defaultValue);
    return dial;
}

} // namespace

// Creates the controls, connects them and takes the group last, because binding and refreshing use
// the controls and their toggle groups without null checks. Whether the two exclusive buttons are
// enabled is settled here from the index passed in; setGroup() does not change it.
QMixerElementWidget::QMixerElementWidget(CFixtureGroup *group, int index, QWidget *parent)
    : QWidget(parent), m_firstGroup(index == 0)
{
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    const int margin = mixerScaled(10);
    layout->setContentsMargins(margin, margin, margin, margin);

    m_titleRow = new QWidget(this);
    // The row is a plain widget, so the strip watches its events to catch the double click and the
    // right click handled in eventFilter().
    m_titleRow->installEventFilter(this);
    auto *titleLayout = new QHBoxLayout(m_titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    m_modeButton = new QTMCModeButton(m_titleRow);
    m_modeButton->setActionType(TriggerCode::MixerReset);
    m_modeButton->setToolTip(tr("Clear Live Edit"));
    m_titleLabel = new QElideLabel(m_titleRow);
    m_titleLabel->setObjectName(QStringLiteral("MixerTitleLabel"));
    titleLayout->addWidget(m_modeButton);
    titleLayout->addWidget(m_titleLabel, 1);
    layout->addWidget(m_titleRow);
    layout->addSpacing(mixerScaled(16));

    auto *controls = new QWidget(this);
    controls->setFixedHeight(mixerScaled(250));
    auto *grid = new QGridLayout(controls);
    // Keeps the margin at one pixel or more, whatever the scale makes of 0.
    const int gridMargin = qMax(1, mixerScaled(0));
    grid->setContentsMargins(gridMargin, gridMargin, gridMargin, gridMargin);
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;

    auto *faderHolder = new QWidget(controls);
    faderHolder->setFixedWidth(mixerScaled(47));
    auto *faderLayout = new QVBoxLayout(faderHolder);
    faderLayout->setContentsMargins(0, 0, 0, 0);
    m_fader = new QTMCSlider(Qt::Vertical, faderHolder, TriggerCode::MixerDimmer);
    m_fader->setObjectName(QStringLiteral("FaderSlider"));
    m_fader->setValueTipPrefix(tr("Dimmer") + QLatin1String(": "));
    m_fader->setProperty("TouchName", QStringLiteral("Dimmer"));
    m_fader->setFixedSize(mixerScaled(24), mixerScaled(190));
    m_fader->setGroove(mixerScaled(6), mixerColor(41), 0);
    m_fader->setHandleMetrics(mixerScaled(42), mixerScaled(3), mixerScaled(3));
    m_fader->setColors(mixerColor(30), mixerColor(31), mixerColor(33), mixerColor(41), QColor());
    m_fader->setIndicatorMetrics(mixerScaled(11), mixerScaled(4), mixerScaled(3));
    m_fader->setIndicatorColors(mixerColor(34), mixerColor(35), mixerColor(37));
    m_fader->setFloatRange(0.0f, 1.0f, 10000);
    m_fader->setDefaultFloatValue(1.0f);
    m_fader->setFloatValue(1.0f);
    faderLayout->addWidget(m_fader, 0, Qt::AlignHCenter);
    // The fader takes rows 0 to 2 of column 0, which leaves row 3 of that column for the blackout
    // button. The colour dials then span columns 1 and 2 of row 0.
    grid->addWidget(faderHolder, 0, 0, 3, 1, centred);

    auto *dialRow = new QWidget(controls);
    dialRow->setFixedHeight(mixerScaled(59));
    auto *dialLayout = new QHBoxLayout(dialRow);
    dialLayout->setContentsMargins(0, 0, 0, 0);
    dialLayout->setSpacing(0);
    m_hueDial = makeMixerColorDial(dialRow, tr("HUE"), QStringLiteral("HueDial"), tr("Hue"), kMixerHueDefault,
                                   TriggerCode::MixerHue);
    m_hueDial->dial()->setAngles(360, 90);
    // Hue 0 and hue 1 are the same red, so the value can run past either end without a jump in
    // colour.
    m_hueDial->dial()->setWrapping(true);
    // The whole ring, not only the turned part: it is the colour chart.
    m_hueDial->dial()->setArcMode(0);
    // Turning the ring shows the colour it gives: red at a quarter turn.
    m_hueGradient.setColorAt(0.0, QColor::fromHsvF(0.25, 1.0, 1.0));
    // A stop at position p holds hue 0.25 - p, wrapped into 0 to 1: 1/12 gives 1/6, which is
    // yellow, and 7/12 gives -1/3, so 2/3, which is blue. The first and last stops share one
    // colour, so no edge shows where the ring closes. Any new stop has to follow the same formula
    // to match the colour the dial sends.
    m_hueGradient.setColorAt(1.0 / 12, Qt::yellow);
    m_hueGradient.setColorAt(3.0 / 12, Qt::red);
    m_hueGradient.setColorAt(5.0 / 12, Qt::magenta);
    m_hueGradient.setColorAt(7.0 / 12, Qt::blue);
    m_hueGradient.setColorAt(9.0 / 12, Qt::cyan);
    m_hueGradient.setColorAt(11.0 / 12, Qt::green);
    m_hueGradient.setColorAt(1.0, QColor::fromHsvF(0.25, 1.0, 1.0));
    m_hueDial->dial()->setGradient(m_hueGradient);
    m_satDial = makeMixerColorDial(dialRow, tr("SAT"), QStringLiteral("SatDial"), tr("Saturation"), kMixerSatDefault,
                                   TriggerCode::MixerSaturation);

    auto *colorColumn = new QVBoxLayout;
    colorColumn->setContentsMargins(0, 0, 0, mixerScaled(2));
    colorColumn->setAlignment(Qt::AlignBottom);
    m_colorButton = new QTMCIconButton(dialRow, TriggerCode::MixerColor);
    m_colorButton->setObjectName(QStringLiteral("ColorButton"));
    m_colorButton->setFixedSize(mixerScaled(19), mixerScaled(12));
    m_colorButton->setToolTip(tr("Reset Color"));
    colorColumn->addWidget(m_colorButton);
    dialLayout->addWidget(m_hueDial);
    dialLayout->addLayout(colorColumn);
    dialLayout->addWidget(m_satDial);
    grid->addWidget(dialRow, 0, 1, 1, 2, centred);

    // Built in flag order, so one flag number indexes the buttons, their toggle groups and the
    // look table alike. The grid below places them in a different order.
    for (int flag = 0; flag < FlagCount; ++flag)
        m_flagButtons[size_t(flag)] = makeFlagButton(flag, controls);

    m_strobeDial = new QTMCDial(controls, TriggerCode::MixerStrobeSpeed);
    m_strobeDial->setObjectName(QStringLiteral("StrobeDial"));
    m_strobeDial->setValueTipPrefix(tr("Strobe frequency") + QLatin1String(": "));
    m_strobeDial->setFixedSize(mixerScaled(42), mixerScaled(59));
    m_strobeDial->setFloatRange(0.0f, 1.0f, 10000);
    m_strobeDial->setDefaultFloatValue(0.0f);
    m_strobeDial->setFloatValue(0.0f);

    grid->addWidget(flagButton(FlagStrobe), 1, 1, centred);
    grid->addWidget(m_strobeDial, 1, 2, centred);
    grid->addWidget(flagButton(FlagFull), 2, 1, centred);
    grid->addWidget(flagButton(FlagExclusiveFull), 2, 2, centred);
    grid->addWidget(flagButton(FlagBlackout), 3, 0, centred);
    grid->addWidget(flagButton(FlagFlash), 3, 1, centred);
    grid->addWidget(flagButton(FlagExclusiveFlash), 3, 2, centred);
    layout->addWidget(controls);

    // The group of all fixtures cannot single itself out.
    if (m_firstGroup) {
        for (int flag : {FlagExclusiveFull, FlagExclusiveFlash})
            flagButton(flag)->setEnabled(false);
    }

    connect(m_hueDial->dial(), &QVexDial::valueChanged, this, &QMixerElementWidget::onHueValueChanged);
    connect(m_satDial->dial(), &QVexDial::valueChanged, this, &QMixerElementWidget::onSatValueChanged);
    connect(m_fader, qOverload<float>(&QVexSlider::valueChanged), this,
            &QMixerElementWidget::onDimmerValueChanged);
    connect(m_fader, &QTMCSlider::touchCtrlAdded, this, &QMixerElementWidget::onTouchCtrlAdded);
    connect(m_colorButton, &QPushButton::clicked, this, &QMixerElementWidget::onColorButtonClicked);
    connect(flagButton(FlagBlackout), &QPushButton::toggled, this, &QMixerElementWidget::onBlackoutToggled);
    connect(flagButton(FlagStrobe), &QPushButton::toggled, this, &QMixerElementWidget::onStrobeToggled);
    connect(flagButton(FlagFull), &QPushButton::toggled, this, &QMixerElementWidget::onFullToggled);
    connect(flagButton(FlagExclusiveFull), &QPushButton::toggled, this,
            &QMixerElementWidget::onExclusiveFullToggled);
    connect(flagButton(FlagFlash), &QPushButton::toggled, this, &QMixerElementWidget::onFlashToggled);
    connect(flagButton(FlagExclusiveFlash), &QPushButton::toggled, this,
            &QMixerElementWidget::onExclusiveFlashToggled);
    connect(m_strobeDial, &QVexDial::valueChanged, this, &QMixerElementWidget::onFreqStrobeValueChanged);
    connect(m_modeButton, &QAbstractButton::clicked, this, &QMixerElementWidget::onModeButtonClicked);

    setMinimumHeight(mixerScaled(340));
    setGroup(group, index);
}

QTMCIconButton *QMixerElementWidget::makeFlagButton(int flag, QWidget *parent)
{
    const MixerFlagLook &look = kMixerFlags[flag];
    auto *button = new QTMCIconButton(parent, look.code);
    button->setObjectName(QStringLiteral("NormalButton"));
    button->setFixedSize(mixerScaled(47), mixerScaled(47));
    button->setStyleIcon(look.icon, QSize(40, 40));
    button->setToolTip(tr(look.tip));
    button->setLatching(false);
    button->setLatchModifiers(Qt::ControlModifier);

    auto *modes = new QActionGroup(button);
    modes->setExclusive(true);
    // The order of these two matters: hold becomes action 0 of the group and latch action 1, and
    // updateFromGroup() picks them by that index.
    auto *hold = new QAction(tr("Hold Button"), modes);
    auto *latch = new QAction(tr("Toggle Button"), modes);
    for (QAction *action : {hold, latch}) {
        action->setCheckable(true);
        button->addAction(action);
    }
    hold->setChecked(true);
    // With this policy Qt builds the context menu from the button's own actions, so no slot is
    // needed to show it.
    button->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The triggered signal comes from a choice in the menu and not from setChecked(), so a refresh
    // can check an action without ending up here. Without a group the choice still changes the
    // button, but nothing stores it.
    connect(modes, &QActionGroup::triggered, this, [this, flag, latch](QAction *action) {
        const bool latching = action == latch;
        if (m_group)
            m_group->setToggle(flag, latching);
        applyToggleMode(flag, latching);
    });
    m_toggleGroups[size_t(flag)] = modes;
    return button;
}

void QMixerElementWidget::applyToggleMode(int flag, bool latching)
{
    flagButton(flag)->setLatching(latching);
}

// Targets are bound again only when the group or its index differs, while the refresh runs on
// every call. Calling this with the same group is therefore a way to pick up changes made to it
// elsewhere.
void QMixerElementWidget::setGroup(CFixtureGroup *group, int index)
{
    if (group != m_group || index != m_groupIndex) {
        m_group = group;
        m_groupIndex = index;
        bindTargets();
    }
    updateFromGroup();
}

// A target holds both the group and its index, so a change of either needs a new bind. The colour
// dials can be plain ones, and their null entries are skipped.
void QMixerElementWidget::bindTargets()
{
    CTriggerTarget target = CTriggerTarget::fromGroup(m_group);
    target.index = m_groupIndex;
    CTriggerMappingControl *controls[] = {m_modeButton, m_fader, mixerMappableDial(m_hueDial),
                                          mixerMappableDial(m_satDial), m_colorButton, m_strobeDial};
    for (CTriggerMappingControl *control : controls) {
        if (control)
            control->setActionTarget(target);
    }
    for (QTMCIconButton *button : m_flagButtons)
        button->setActionTarget(target);
}

void QMixerElementWidget::setTitle(const QString &text)
{
    if (m_titleLabel->text() != text)
        m_titleLabel->setText(text);
}

// Copies the group's state into the controls. With a null group the title and the width are still
// brought up to date, but the fader, dials and buttons keep what they last showed.
void QMixerElementWidget::updateFromGroup()
{
    const QString name = m_group ? m_group->name() : QString();
    // Index 0 shows the bare name, folded or not. For index 3 and a group named Wash, the title is
    // "3" when folded and "3 - Wash" when unfolded.
    if (m_groupIndex <= 0)
        setTitle(name);
    else if (m_reduced)
        setTitle(QString::number(m_groupIndex));
    else
        setTitle(QStringLiteral("%1 - %2").arg(m_groupIndex).arg(name));

    const int width = mixerScaled(m_reduced ? 70 : 179);
    // The last width applied also records the fold state, so the nine controls below are shown or
    // hidden only when it changes. The title row, the fader and the blackout button stay visible
    // in a folded strip.
    const bool sizeChanged = width != m_shownWidth;
    if (sizeChanged) {
        m_shownWidth = width;
        setFixedWidth(width);
        for (QWidget *w : std::initializer_list<QWidget *>{
                 flagButton(FlagStrobe), flagButton(FlagFull), flagButton(FlagExclusiveFull), flagButton(FlagFlash),
                 flagButton(FlagExclusiveFlash), m_strobeDial, m_hueDial, m_satDial, m_colorButton})
            w->setVisible(!m_reduced);
    }

    if (m_group) {
        {
            const QSignalBlocker b(m_fader);
            if (m_fader->floatValue() != m_group->dimmer())
                m_fader->setFloatValue(m_group->dimmer());
        }
        // A negative value means that no colour is set, as stored by onColorButtonClicked(); the
        // dials then show hue 0 and saturation 1.
        const float hue = m_group->hue();
        const float saturation = m_group->saturation();
        m_hueDial->blockSignals(true);
        m_hueDial->setFloatValue(hue < 0.0f ? kMixerHueDefault : hue);
        m_hueDial->blockSignals(false);
        m_satDial->blockSignals(true);
        m_satDial->setFloatValue(saturation < 0.0f ? kMixerSatDefault : saturation);
        m_satDial->blockSignals(false);
        // This list must keep the order of the flag numbers, since the loop below uses one index
        // for both the value and its button.
        const bool flags[FlagCount] = {m_group->blackout(),      m_group->strobe(), m_group->full(),
                                       m_group->exclusiveFull(), m_group->flash(),  m_group->exclusiveFlash()};
        for (int flag = 0; flag < FlagCount; ++flag) {
            QTMCIconButton *button = flagButton(flag);
            if (button->isChecked() != flags[flag]) {
                // Without the blocker, setting a flag such as full would emit toggled, run
                // setFlag() and come straight back into this method.
                const QSignalBlocker b(button);
                button->setChecked(flags[flag]);
            }
        }
        {
            const QSignalBlocker b(m_strobeDial);
            m_strobeDial->setFloatValue(m_group->strobeFrequency());
        }
        // An unset hue turns the swatch black, although the dial rests at red. Otherwise the
        // colour is read from the dials, where a negative saturation has already become 1: hue 0.5
        // with saturation 1 gives cyan.
        m_color = hue < 0.0f ? QColor(Qt::black)
                             : QColor::fromHsvF(qreal(m_hueDial->floatValue()), qreal(m_satDial->floatValue()), 1.0);
        updateModeButton();
        for (int flag = 0; flag < FlagCount; ++flag) {
            const bool latching = m_group->toggle(flag);
            // Action 1 is the latch mode and action 0 the hold mode, in the order in which
            // makeFlagButton() created them.
            QAction *action = m_toggleGroups[size_t(flag)]->actions().at(latching ? 1 : 0);
            if (!action->isChecked())
                action->setChecked(true);
            applyToggleMode(flag, latching);
        }
    }

    if (sizeChanged)
        updateGeometry();
    update();
    updateColorButton();
}

void QMixerElementWidget::updateColorButton()
{
    // QColor::name() gives the form #rrggbb without alpha, for example #000000 for the unset
    // colour. The finished text doubles as the key for spotting a change.
    const QString sheet = QStringLiteral("QPushButton {background-color: %1;}").arg(m_color.name());
    // Setting a style sheet re-polishes the button: only when it changes.
    if (sheet == m_colorSheet)
        return;
    m_colorSheet = sheet;
    m_colorButton->setStyleSheet(sheet);
}

// Mode 2 stands for an active group and 0 for an inactive or null one. onModeButtonClicked()
// relies on this, as it accepts a click only in mode 2.
void QMixerElementWidget::updateModeButton()
{
    const int mode = m_group && m_group->active() ? 2 : 0;
    if (m_modeButton->mode() != mode)
        m_modeButton->setMode(mode);
}

void QMixerElementWidget::onDimmerValueChanged(float value)
{
    if (!m_group)
        return;
    m_group->setDimmer(value);
    updateModeButton();
}

// Hue and saturation are written as a pair, because the group may still hold -1 for both. After a
// colour reset, turning this dial to 0.5 stores hue 0.5 together with the shown saturation of 1,
// so the group gets cyan and not half a colour.
void QMixerElementWidget::onHueValueChanged(double value)
{
    if (!m_group)
        return;
    m_group->setHue(float(value));
    m_group->setSaturation(m_satDial->floatValue());
    m_color = QColor::fromHsvF(value, qreal(m_satDial->floatValue()), 1.0, 1.0);
    updateColorButton();
    updateModeButton();
}

// The counterpart of onHueValueChanged(), writing the shown hue along with the new saturation.
// From an unset colour, turning to 0.5 stores hue 0 as well, which gives a light red.
void QMixerElementWidget::onSatValueChanged(double value)
{
    if (!m_group)
        return;
    m_group->setHue(m_hueDial->floatValue());
    m_group->setSaturation(float(value));
    m_color = QColor::fromHsvF(qreal(m_hueDial->floatValue()), value, 1.0, 1.0);
    updateColorButton();
    updateModeButton();
}

void QMixerElementWidget::onColorButtonClicked()
{
    if (!m_group)
        return;
    // -1 marks the colour as not set, which differs from storing the defaults: hue 0 with
    // saturation 1 would be a real red.
    m_group->setHue(-1.0f);
    m_group->setSaturation(-1.0f);
    m_hueDial->blockSignals(true);
    m_hueDial->setFloatValue(kMixerHueDefault);
    m_hueDial->blockSignals(false);
    m_satDial->blockSignals(true);
    m_satDial->setFloatValue(kMixerSatDefault);
    m_satDial->blockSignals(false);
    // The HSV value of 0 makes this black, matching what updateFromGroup() shows for a negative
    // hue.
    m_color = QColor::fromHsvF(qreal(kMixerHueDefault), qreal(kMixerSatDefault), 0.0, 1.0);
    updateColorButton();
    updateModeButton();
}

// Shared path of the five flag handlers below. The setter changes the group first and the refresh
// then reads all flags back, so a button whose flag was cleared by the setter pops up too. The
// refresh blocks the buttons' signals, which ends the chain after one pass.
void QMixerElementWidget::setFlag(void (CFixtureGroup::*setter)(bool), bool on)
{
    if (!m_group)
        return;
    (m_group->*setter)(on);
    // The five intensity flags clear each other: every button follows.
    updateFromGroup();
}

void QMixerElementWidget::onBlackoutToggled(bool on) { setFlag(&CFixtureGroup::setBlackout, on); }
void QMixerElementWidget::onFullToggled(bool on) { setFlag(&CFixtureGroup::setFull, on); }
void QMixerElementWidget::onExclusiveFullToggled(bool on) { setFlag(&CFixtureGroup::setExclusiveFull, on); }
void QMixerElementWidget::onFlashToggled(bool on) { setFlag(&CFixtureGroup::setFlash, on); }
void QMixerElementWidget::onExclusiveFlashToggled(bool on) { setFlag(&CFixtureGroup::setExclusiveFlash, on); }

// Strobe is not one of the flags that clear each other, so the other buttons need no refresh and
// the mode button is enough.
void QMixerElementWidget::onStrobeToggled(bool on)
{
    if (!m_group)
        return;
    m_group->setStrobe(on);
    updateModeButton();
}

// The dial's position from 0 to 1 is passed on as it is, with no conversion to a rate here.
void QMixerElementWidget::onFreqStrobeValueChanged(double value)
{
    if (m_group)
        m_group->setStrobeFrequency(float(value));
}

// A touch control added from the fader is named after the group, so it can be told from those of
// other strips.
void QMixerElementWidget::onTouchCtrlAdded(CTouchControl *control)
{
    if (control && m_group)
        control->setName(m_group->name());
}

// Only an active group can be reset; in mode 0 the click does nothing. The refresh is needed
// because reset() changes the group without going through the controls.
void QMixerElementWidget::onModeButtonClicked()
{
    if (!m_group || m_modeButton->mode() != 2)
        return;
    // Also puts every flag button back to acting while held.
    m_group->reset();
    updateFromGroup();
}

// The field must change before the refresh, which reads it for the title, the width and the
// visible controls. Folding belongs to the strip and is not stored in the group.
void QMixerElementWidget::onReducedMixerToggled(bool reduced)
{
    m_reduced = reduced;
    updateFromGroup();
}

// popup() returns at once, and the menu deletes itself when it closes, so a caller must not keep
// the returned pointer beyond that.
QMenu *QMixerElementWidget::showFoldMenu(const QPoint &globalPos)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *fold = menu->addAction(m_reduced ? tr("Unfold") : tr("Fold"));
    menu->addSeparator();
    QAction *foldAll = menu->addAction(tr("Fold All"));
    QAction *unfoldAll = menu->addAction(tr("Unfold All"));
    connect(fold, &QAction::triggered, this, [this] { onReducedMixerToggled(!m_reduced); });
    // The panel that holds the strips is the tool bar's mixer.
    auto foldPanel = [this](bool folded) {
        // Searches upwards, so the strip may sit at any depth inside the panel. A strip outside a
        // panel folds only itself.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *panel = qobject_cast<QMixerWidget *>(w)) {
                panel->setAllFolded(folded);
                return;
            }
        }
        onReducedMixerToggled(folded);
    };
    // The panel helper is captured by copy, because this function has returned by the time an
    // action is chosen.
    connect(foldAll, &QAction::triggered, this, [foldPanel] { foldPanel(true); });
    connect(unfoldAll, &QAction::triggered, this, [foldPanel] { foldPanel(false); });
    menu->popup(globalPos);
    return menu;
}

// Returning true ends the event here. A right click on the title row thus opens the menu without
// reaching mousePressEvent(), so the current group stays as it is. A left press is passed on and
// can select the group, including the first press of a double click.
bool QMixerElementWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleRow) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            onReducedMixerToggled(!m_reduced);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            showFoldMenu(static_cast<QMouseEvent *>(event)->globalPos());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Makes this strip's group the current one in the controller window. Nothing is sent without a
// window, for a negative index or when the group is current already.
void QMixerElementWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    IControllerWindow *window = IControllerWindow::installed();
    if (!window || m_groupIndex < 0 || window->currentFixtureGroupIndex() == m_groupIndex)
        return;
    window->setCurrentFixtureGroupIndex(m_groupIndex);
    // Every strip's highlight follows the control panel.
    if (parentWidget())
        parentWidget()->update();
}

void QMixerElementWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    IControllerWindow *window = IControllerWindow::installed();
    // Read afresh on each paint, so a strip shows a change of the current group only once it is
    // repainted.
    const bool current = window && window->currentFixtureGroupIndex() == m_groupIndex;
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), mixerColor(current ? 4 : 1));
    // The lines below join controls that are hidden in a folded strip.
    if (m_reduced)
        return;

    QPen pen(mixerColor(16), mixerScaled(2), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The button lies in nested child widgets, so its centre has to be mapped into the strip's
    // coordinates. Unscaled, the line reaches 17 to each side of a button 19 wide, so about 7 show
    // on either side, pointing at the two dials.
    const QPointF colorCentre = m_colorButton->mapTo(this, m_colorButton->rect().center());
    const qreal half = mixerScaled(34) / 2.0;
    painter.drawLine(colorCentre, colorCentre - QPointF(half, 0));
    painter.drawLine(colorCentre, colorCentre + QPointF(half, 0));
    QTMCIconButton *strobe = flagButton(FlagStrobe);
    const QPointF strobeCentre = strobe->mapTo(this, strobe->rect().center());
    const QPointF dialCentre = m_strobeDial->mapTo(this, m_strobeDial->rect().center());
    // Unscaled, the line starts 33 from the centre of a button 47 wide and ends 30 before the
    // centre of a dial 42 wide, leaving a gap of about 9 at both ends. Both points use the
    // button's height, which keeps the line level.
    painter.drawLine(QPointF(strobeCentre.x() + mixerScaled(33), strobeCentre.y()),
                     QPointF(dialCentre.x() - mixerScaled(30), strobeCentre.y()));
}

/*
 * Builds the panel of playback, driving, duration and fade controls for the selected live scenes,
 * and answers questions about that selection. The constructor lays out four sections from top to
 * bottom and connects signals only at the end, so the start values set on the way reach none of
 * the slots connected there. Controls that can be driven from outside carry a trigger code: some
 * are mapping controls themselves, others get a small adapter kept in m_mappings, and
 * mappingControl searches both kinds. The selection is asked from the installed controller window
 * on each call and is not cached here.
 */
#include "QSceneProperties.h"

#include "CRackForSceneWithSteps.h"
#include "CRackForSceneWithTimeline.h"
#include "CShow.h"
#include "CTriggerMappingControl.h"
#include "CTriggerTarget.h"
#include "QCustomComboBox.h"
#include "QElideLabel.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTMCIconButton.h"
#include "QVexDial.h"
#include "QVexIntEdit.h"
#include "QVexLabelDial.h"
#include "QTMCSlider.h"
#include "QVexSlider.h"
#include "QVexSliderWithText.h"
#include "QVexStyle.h"
#include "QVexTimeEdit.h"
#include "IControllerWindow.h"
#include "StepsWindowAccess.h"
#include "TriggerActionCode.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Sizes and margins go through this wrapper, so a literal such as 11 further down is a length
// before scaling, not the final pixel count.
int scenePropertiesScaled(int length)
{
    return StepsWindowAccess::scaled(length);
}

// Without a style instance the result is an invalid QColor, so the panel can still be built before
// the style exists.
QColor scenePropertiesColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor();
}

// The row is put into the column before it is returned, so the column owns it and the caller only
// has to fill it.
QHBoxLayout *scenePropertiesRow(QVBoxLayout *column, int spacing = -2)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The marker for "use the usual gap" is -2 because -1 already has a meaning in Qt: it tells
    // the layout to take its default spacing. The row of time labels passes -1 for just that, and
    // 0 would be a real gap of nothing.
    row->setSpacing(spacing == -2 ? scenePropertiesScaled(5) : spacing);
    column->addLayout(row);
    return row;
}

// The shared object name lets one style sheet rule cover the row labels. The fade speed label is
// of another class and sets the same name by hand.
QLabel *scenePropertiesLabel(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("PropertiesSubMenuLabel"));
    return label;
}

// The duration, fade and phase fields are all made here, so they share the same constructor
// argument and behave alike.
QVexTimeEdit *scenePropertiesTimeEdit(QWidget *parent)
{
    return new QVexTimeEdit(parent, 2);
}

// The mappable part of a dial or slider: a mapping sets the control's
// value as a fraction of its travel, as the user would.
class ScenePropertiesMapping : public CTriggerMappingControl
{
public:
    // Passes the code to the base class, where mappingControl later compares it through
    // actionType().
    ScenePropertiesMapping(QAbstractSlider *control, int code)
        : CTriggerMappingControl(control, code)
        , m_control(control)
    {
    }

    void setMappingValue(float value) override
    {
        // The range is read on each call, so a range changed later is followed. The value is
        // clamped to 0 to 1 first, then spread over the range and rounded to the nearest step:
        // with a range of 0 to 200, 0.25 lands on 50 and 1.7 ends at 200.
        const int span = m_control->maximum() - m_control->minimum();
        m_control->setValue(m_control->minimum() + qRound(qBound(0.0f, value, 1.0f) * span));
    }
    float mappingValue() const override
    {
        // The inverse of setMappingValue: in a range of 100 to 300, a position of 150 gives 50 /
        // 200 = 0.25. When minimum and maximum are equal the span is 0, and the check returns 0
        // instead of dividing by it.
        const int span = m_control->maximum() - m_control->minimum();
        return span > 0 ? float(m_control->value() - m_control->minimum()) / span : 0.0f;
    }

private:
    // Borrowed from the widget tree, which deletes it; the mapping must not be used after the
    // control is gone.
    QAbstractSlider *m_control;
};

} // namespace

// Child widgets and button groups get a parent when they are created and are deleted with it, so
// the raw pointer members need no cleanup of their own.
QSceneProperties::QSceneProperties(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QSceneProperties"));
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    // Returns the section's widget together with its column: the widget serves as parent for the
    // controls, the column takes their rows.
    const auto section = [this](int spacing) {
        auto *widget = new QWidget(this);
        widget->setObjectName(QStringLiteral("PropertyWidget"));
        auto *column = new QVBoxLayout(widget);
        column->setAlignment(Qt::AlignTop);
        column->setSpacing(scenePropertiesScaled(spacing));
        const int margin = scenePropertiesScaled(11);
        column->setContentsMargins(margin, margin, margin, margin);
        // The count is 0 just for the first section, so the thin gap falls between sections and
        // not above the first. The main layout has no spacing or margins of its own, which makes
        // this the only space between them.
        if (m_mainLayout->count() > 0)
            m_mainLayout->addSpacing(scenePropertiesScaled(1));
        m_mainLayout->addWidget(widget);
        return std::make_pair(widget, column);
    };

    // Playback.
    auto [playback, playColumn] = section(5);
    auto *dials = new QHBoxLayout;
    dials->setContentsMargins(0, 0, 0, 0);
    playColumn->addLayout(dials);
    m_dimmerDial = makeDial(playback, tr("DIMMER"), QStringLiteral("Dimmer Dial"), TriggerCode::SceneDimmer);
    m_speedDial = makeDial(playback, tr("SPEED"), QStringLiteral("Speed Dial"), TriggerCode::SceneSpeed);
    m_phaseDial = makeDial(playback, tr("PHASE"), QStringLiteral("Phase Dial"), TriggerCode::ScenePhase);
    m_sizeDial = makeDial(playback, tr("SIZE"), QStringLiteral("Size Dial"), TriggerCode::SceneSize);
    for (QVexLabelDial *dial : {m_dimmerDial, m_speedDial, m_phaseDial, m_sizeDial})
        dials->addWidget(dial);
    // Default and current value are set separately, since setting the one is not relied on to move
    // the other. The phase dial below gets a default alone and keeps the position it was created
    // with.
    m_dimmerDial->dial()->setDefaultFloatValue(1.0f);
    m_dimmerDial->dial()->setFloatValue(1.0f);
    m_speedDial->dial()->setArcMode(2);
    m_speedDial->dial()->setValueTipEnabled(false);
    m_speedDial->dial()->setDefaultFloatValue(0.5f);
    m_speedDial->dial()->setFloatValue(0.5f);
    // Routes the speed dial's events through this panel's eventFilter before the dial itself sees
    // them.
    m_speedDial->dial()->installEventFilter(this);
    m_phaseDial->dial()->setDefaultFloatValue(0.0f);
    // The size range is set before its values. With 0 to 2 the default of 1.0 sits in the middle,
    // leaving as much room to enlarge as to shrink.
    m_sizeDial->dial()->setFloatRange(0.0f, 2.0f);
    m_sizeDial->dial()->setDefaultFloatValue(1.0f);
    m_sizeDial->dial()->setFloatValue(1.0f);
    // Qt emits customContextMenuRequested only under this policy. Without it the menu slots
    // connected below for the dimmer and phase dials would not be called.
    m_dimmerDial->dial()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_phaseDial->dial()->setContextMenuPolicy(Qt::CustomContextMenu);

    // The slider takes its trigger code directly and is a mapping control itself, so it needs no
    // entry in m_mappings.
    m_timeSlider = new QTMCSlider(Qt::Horizontal, playback, TriggerCode::SceneProgress);
    m_timeSlider->setValueTipVisible(false);
    m_timeSlider->setProperty("TouchName", tr("Scene Time"));
    m_timeSlider->setFixedHeight(scenePropertiesScaled(26));
    m_timeSlider->setHandleMetrics(scenePropertiesScaled(14), scenePropertiesScaled(2), scenePropertiesScaled(2));
    m_timeSlider->setIndicatorMetrics(scenePropertiesScaled(10), scenePropertiesScaled(4), scenePropertiesScaled(3));
    m_timeSlider->setGroove(scenePropertiesScaled(12), scenePropertiesColor(41), scenePropertiesScaled(6));
    m_timeSlider->setColors(scenePropertiesColor(30), scenePropertiesColor(31), scenePropertiesColor(33),
                            scenePropertiesColor(34), scenePropertiesColor(35));
    m_timeSlider->setIndicatorColors(scenePropertiesColor(36), scenePropertiesColor(37), scenePropertiesColor(38));
    // With tracking on, valueChanged fires at each step of a drag and not just on release, so
    // onTimeSliderChanged can follow a scrub while it happens.
    m_timeSlider->setTracking(true);
    playColumn->addWidget(m_timeSlider);

    QHBoxLayout *times = scenePropertiesRow(playColumn, -1);
    m_positionLabel = new QLabel(playback);
    m_positionLabel->setObjectName(QStringLiteral("PropertiesTimeLabel"));
    m_positionLabel->setAlignment(Qt::AlignCenter);
    m_lengthLabel = new QLabel(playback);
    m_lengthLabel->setObjectName(QStringLiteral("PropertiesTimeLabel"));
    times->addWidget(m_positionLabel);
    // A spacer with no width but a fixed height: it keeps the row at least that tall while both
    // labels are still empty, so the buttons below do not jump when text arrives.
    times->addSpacerItem(new QSpacerItem(0, scenePropertiesScaled(24), QSizePolicy::Fixed, QSizePolicy::Fixed));
    times->addStretch();
    times->addWidget(m_lengthLabel);
    playColumn->addSpacing(scenePropertiesScaled(2));

    QHBoxLayout *buttons = scenePropertiesRow(playColumn);
    m_previousDivisionButton =
        makePlayButton(playback, "StepButton", tr("Previous Division"), 131, TriggerCode::ScenePrevious);
    m_nextDivisionButton = makePlayButton(playback, "StepButton", tr("Next Division"), 132, TriggerCode::SceneNext);
    m_playBackwardsButton =
        makePlayButton(playback, "PlayGroupButton", tr("Play Backwards"), 123, TriggerCode::ScenePlayBackwards);
    m_pauseButton = makePlayButton(playback, "PlayGroupButton", tr("Pause Playback"), 32, TriggerCode::ScenePause);
    m_playForwardsButton =
        makePlayButton(playback, "PlayGroupButton", tr("Play Forwards"), 122, TriggerCode::ScenePlayForwards);
    m_backAndForthButton =
        makePlayButton(playback, "PlayGroupButton", tr("Move Back and Forth"), 124, TriggerCode::ScenePlayBackAndForth);
    // The two division buttons are left out because they are single steps with no state to show;
    // these four stay down to show how the scene plays.
    for (QTMCIconButton *button : {m_playBackwardsButton, m_pauseButton, m_playForwardsButton, m_backAndForthButton})
        button->setCheckable(true);
    buttons->addWidget(m_previousDivisionButton);
    buttons->addWidget(m_nextDivisionButton);
    buttons->addStretch();
    buttons->addWidget(m_playBackwardsButton);
    buttons->addWidget(m_pauseButton);
    buttons->addWidget(m_playForwardsButton);
    buttons->addWidget(m_backAndForthButton);
    // The pause button is deliberately not a member. A QButtonGroup is exclusive by default, so
    // pausing would otherwise release the chosen direction; outside the group, pause and direction
    // can both be down.
    m_playModeGroup = new QButtonGroup(this);
    // These ids are what idClicked hands to onPlayingModeChanged: 0 backwards, 1 forwards, 2 back
    // and forth.
    m_playModeGroup->addButton(m_playBackwardsButton, 0);
    m_playModeGroup->addButton(m_playForwardsButton, 1);
    m_playModeGroup->addButton(m_backAndForthButton, 2);

    // Driving and starting.
    auto [driving, drivingColumn] = section(8);
    QHBoxLayout *drivingRow = scenePropertiesRow(drivingColumn);
    m_drivingModeLabel = scenePropertiesLabel(driving, tr("Driving mode"));
    m_drivingModeCombo = new QCustomComboBox(driving);
    m_drivingModeCombo->setObjectName(QStringLiteral("Play Trigger ComboBox"));
    m_drivingModeCombo->setFixedSize(scenePropertiesScaled(95), scenePropertiesScaled(25));
    // Each item's data equals its row. The connected signal passes the row, so an item inserted in
    // the middle would change what the slot receives for the later ones, even if their data stayed
    // the same.
    m_drivingModeCombo->addItem(tr("Off"), 0);
    m_drivingModeCombo->addItem(tr("Beat GO"), 1);
    m_drivingModeCombo->addItem(tr("BPM"), 2);
    m_drivingModeCombo->addItem(tr("Pulse"), 3);
    drivingRow->addWidget(m_drivingModeLabel);
    drivingRow->addStretch();
    drivingRow->addWidget(m_drivingModeCombo);

    QHBoxLayout *divisionRow = scenePropertiesRow(drivingColumn);
    m_divisionLabel = scenePropertiesLabel(driving, tr("Beat Division"));
    m_divisionEdit = new QVexIntEdit(driving);
    m_divisionEdit->setObjectName(QStringLiteral("SceneDivisionLineEdit"));
    // The lower bound of 1 keeps a division of 0 from being entered, which would stop beat-driven
    // play.
    m_divisionEdit->setRange(1, 10000);
    m_divisionEdit->setDefaultValue(8);
    m_divisionEdit->setValue(8);
    m_divisionEdit->setAlignment(Qt::AlignCenter);
    m_divisionEdit->setFixedSize(scenePropertiesScaled(45), scenePropertiesScaled(20));
    // Shared by the two division buttons and the three starting mode buttons. They differ in tip,
    // icon and object name, and the name is what style sheets can select on.
    const auto smallButton = [driving](const QString &toolTip, int icon, const char *name) {
        auto *button = new QPXR5AdvancedPushButton(driving);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(toolTip);
        button->setStyleIcon(icon, QSize(15, 15));
        button->setFixedSize(scenePropertiesScaled(20), scenePropertiesScaled(20));
        return button;
    };
    m_divideDivisionButton = smallButton(tr("Divide by 2"), 29, "StandardButton");
    m_multiplyDivisionButton = smallButton(tr("Multiply by 2"), 30, "StandardButton");
    divisionRow->addWidget(m_divisionLabel);
    divisionRow->addStretch();
    divisionRow->addWidget(m_divisionEdit);
    divisionRow->addWidget(m_divideDivisionButton);
    divisionRow->addWidget(m_multiplyDivisionButton);

    QHBoxLayout *startRow = scenePropertiesRow(drivingColumn);
    m_startingModeLabel = scenePropertiesLabel(driving, tr("Starting mode"));
    m_pauseAtBeginningButton = smallButton(tr("Pause the scene at the beginning"), 127, "Button_Group");
    m_playFromBeginningButton = smallButton(tr("Play from the beginning"), 125, "Button_Group");
    m_playFromLastPositionButton = smallButton(tr("Play from the last position"), 126, "Button_Group");
    // The ids are the CLiveSettings play modes themselves, so the clicked id can be used as a mode
    // without a lookup table. lastSceneValue answers StartingModeValue in the same terms.
    m_startingModeGroup = new QButtonGroup(this);
    m_startingModeGroup->addButton(m_pauseAtBeginningButton, CLiveSettings::PauseAtStart);
    m_startingModeGroup->addButton(m_playFromBeginningButton, CLiveSettings::PlayFromStart);
    m_startingModeGroup->addButton(m_playFromLastPositionButton, CLiveSettings::PlayFromLastPosition);
    startRow->addWidget(m_startingModeLabel);
    startRow->addStretch();
    for (QPXR5AdvancedPushButton *button :
         {m_pauseAtBeginningButton, m_playFromBeginningButton, m_playFromLastPositionButton}) {
        // Checkable buttons in an exclusive group stay down until another is clicked, so the row
        // shows the current mode.
        button->setCheckable(true);
        startRow->addWidget(button);
    }

    // Duration.
    auto [durationSection, durationColumn] = section(8);
    QHBoxLayout *durationRow = scenePropertiesRow(durationColumn);
    m_durationLabel = scenePropertiesLabel(durationSection, tr("Duration"));
    m_durationEdit = scenePropertiesTimeEdit(durationSection);
    durationRow->addWidget(m_durationLabel);
    durationRow->addStretch();
    durationRow->addWidget(m_durationEdit);

    // Fades and phases.
    auto [fades, fadeColumn] = section(8);
    // The stretch between label and edit pushes the edit to the right edge, so the fields line up
    // whatever the label lengths are.
    const auto timeRow = [fades, fadeColumn](QLabel *label, QVexTimeEdit *edit) {
        QHBoxLayout *row = scenePropertiesRow(fadeColumn);
        row->addWidget(label);
        row->addStretch();
        row->addWidget(edit);
        Q_UNUSED(fades)
    };
    m_fadeInLabel = scenePropertiesLabel(fades, tr("Fade in"));
    m_fadeInEdit = scenePropertiesTimeEdit(fades);
    timeRow(m_fadeInLabel, m_fadeInEdit);
    m_fadeOutLabel = scenePropertiesLabel(fades, tr("Fade out"));
    m_fadeOutEdit = scenePropertiesTimeEdit(fades);
    timeRow(m_fadeOutLabel, m_fadeOutEdit);

    QHBoxLayout *speedRow = scenePropertiesRow(fadeColumn);
    m_fadeSpeedLabel = new QElideLabel(tr("Fade speed"), fades);
    m_fadeSpeedLabel->setObjectName(QStringLiteral("PropertiesSubMenuLabel"));
    m_fadeSpeedSlider = new QVexSliderWithText(0, QVexSliderWithText::FloatType, fades);
    m_fadeSpeedSlider->setFixedSize(scenePropertiesScaled(150), scenePropertiesScaled(16));
    QVexSlider *fadeSlider = m_fadeSpeedSlider->slider();
    fadeSlider->setFixedSize(scenePropertiesScaled(116), scenePropertiesScaled(16));
    fadeSlider->setObjectName(QStringLiteral("EffectPanelSlider"));
    fadeSlider->setProperty("TouchName", m_fadeSpeedLabel->text());
    fadeSlider->setHandleMetrics(scenePropertiesScaled(7), scenePropertiesScaled(2), scenePropertiesScaled(4));
    // The mapping is tied to the inner slider, not to the slider with text, because the adapter
    // needs a QAbstractSlider to read the range from and to move.
    m_mappings.emplace_back(new ScenePropertiesMapping(fadeSlider, TriggerCode::FadeSpeed));
    // Mutes the outer control alone while its range and start value are set. blockSignals acts on
    // one object, so signals of the inner slider still go out.
    m_fadeSpeedSlider->blockSignals(true);
    m_fadeSpeedSlider->setFloatRange(0.0f, 10.0f, 10000, 1);
    m_fadeSpeedSlider->setFloatValue(1.0f);
    m_fadeSpeedSlider->setDefaultFloatValue(1.0f);
    m_fadeSpeedSlider->blockSignals(false);
    speedRow->addWidget(m_fadeSpeedLabel);
    speedRow->addStretch();
    speedRow->addWidget(m_fadeSpeedSlider);

    m_phaseInEdit = scenePropertiesTimeEdit(fades);
    m_phaseInEdit->setToolTip(tr("Interval time between beam when a scene start"));
    timeRow(scenePropertiesLabel(fades, tr("Phase in")), m_phaseInEdit);
    m_phaseOutEdit = scenePropertiesTimeEdit(fades);
    m_phaseOutEdit->setToolTip(tr("Interval time between beam when a scene stop"));
    timeRow(scenePropertiesLabel(fades, tr("Phase out")), m_phaseOutEdit);
    fadeColumn->addStretch();

    // Connections.
    for (QVexLabelDial *dial : {m_dimmerDial, m_speedDial, m_phaseDial, m_sizeDial}) {
        // A drag comes in as one press, a run of value changes and one release. All four dials
        // share the press and release slots, while each has its own slot for the value.
        connect(dial->dial(), &QAbstractSlider::sliderPressed, this, &QSceneProperties::onDialPressed);
        connect(dial->dial(), &QAbstractSlider::sliderReleased, this, &QSceneProperties::onDialReleased);
    }
    connect(m_dimmerDial->dial(), &QVexDial::valueChanged, this, &QSceneProperties::onSceneDimmerChanged);
    connect(m_dimmerDial->dial(), &QWidget::customContextMenuRequested, this, &QSceneProperties::onSceneDimmerMenu);
    connect(m_speedDial->dial(), &QVexDial::valueChanged, this, &QSceneProperties::onSceneSpeedChanged);
    connect(m_phaseDial->dial(), &QVexDial::valueChanged, this, &QSceneProperties::onScenePhaseChanged);
    connect(m_phaseDial->dial(), &QWidget::customContextMenuRequested, this, &QSceneProperties::onScenePhaseMenu);
    connect(m_sizeDial->dial(), &QVexDial::valueChanged, this, &QSceneProperties::onSceneSizeChanged);
    connect(m_timeSlider, &QSlider::valueChanged, this, &QSceneProperties::onTimeSliderChanged);
    connect(m_timeSlider, &QSlider::sliderPressed, this, &QSceneProperties::onTimeSliderPressed);
    connect(m_timeSlider, &QSlider::sliderReleased, this, &QSceneProperties::onTimeSliderReleased);
    connect(m_previousDivisionButton, &QAbstractButton::clicked, this,
            &QSceneProperties::onPreviousDivisionButtonClicked);
    connect(m_nextDivisionButton, &QAbstractButton::clicked, this, &QSceneProperties::onNextDivisionButtonClicked);
    // idClicked reports user clicks and not setChecked, so code may set the checked button of
    // either group without running these slots.
    connect(m_playModeGroup, &QButtonGroup::idClicked, this, &QSceneProperties::onPlayingModeChanged);
    connect(m_startingModeGroup, &QButtonGroup::idClicked, this, &QSceneProperties::onPlayStartModeChanged);
    // Unlike the groups above, toggled also fires when code changes the state. Code that merely
    // shows a scene's paused state has to block the signal if the slot is not to run; the same
    // goes for currentIndexChanged of the combo box below.
    connect(m_pauseButton, &QAbstractButton::toggled, this, &QSceneProperties::onPauseButtonToggled);
    connect(m_drivingModeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QSceneProperties::onDrivingModeChanged);
    connect(m_divisionEdit, &QVexIntEdit::valueChanging, this, &QSceneProperties::onSceneLineEditDivisionChanging);
    connect(m_divisionEdit, &QVexIntEdit::valueChanged, this, &QSceneProperties::onSceneLineEditDivisionChanged);
    // Both buttons lead to the same slot, which takes no argument, so the slot has to find out for
    // itself which one was clicked.
    connect(m_multiplyDivisionButton, &QAbstractButton::clicked, this, &QSceneProperties::onSceneDivisionChanged);
    connect(m_divideDivisionButton, &QAbstractButton::clicked, this, &QSceneProperties::onSceneDivisionChanged);
    connect(m_fadeInEdit, &QVexTimeEdit::userTimeChanged, this, &QSceneProperties::onFadeInTimeChanged);
    connect(m_fadeOutEdit, &QVexTimeEdit::userTimeChanged, this, &QSceneProperties::onFadeOutTimeChanged);
    connect(m_phaseInEdit, &QVexTimeEdit::userTimeChanged, this, &QSceneProperties::onPhaseInTimeChanged);
    connect(m_phaseOutEdit, &QVexTimeEdit::userTimeChanged, this, &QSceneProperties::onPhaseOutTimeChanged);
    connect(m_durationEdit, &QVexTimeEdit::userTimeChanged, this, &QSceneProperties::onDurationChanged);
    connect(m_fadeSpeedSlider, QOverload<float>::of(&QVexSliderWithText::valueChanging), this,
            &QSceneProperties::onFadeSpeedChanged);
    // Looked up once, here. If the controller window or its timer does not exist when the panel is
    // built, no timer connection is made, so the window has to be installed first for
    // onTimerUpdate to run.
    if (IControllerWindow *window = IControllerWindow::installed()) {
        if (window->refreshTimer())
            connect(window->refreshTimer(), &QTimer::timeout, this, &QSceneProperties::onTimerUpdate);
    }
}

// The mappings are members and go first; the QWidget base deletes the child controls afterwards,
// so a mapping is not left pointing at a control deleted by this teardown.
QSceneProperties::~QSceneProperties() = default;

// Makes a dial with its caption and ensures that mappingControl can find it by its code. Range,
// values and connections are left to the constructor.
QVexLabelDial *QSceneProperties::makeDial(QWidget *parent, const QString &title, const QString &objectName, int code)
{
    auto *dial = new QVexLabelDial(parent, title, QStringLiteral("BigDialLabel"));
    dial->setObjectName(objectName);
    dial->setFixedSize(scenePropertiesScaled(48), scenePropertiesScaled(59));
    dial->dial()->setFixedSize(scenePropertiesScaled(42), scenePropertiesScaled(42));
    // Turns the capitals of the caption into a tool tip: "DIMMER" becomes "dimmer", then "Dimmer".
    // The empty check protects the access to the first character.
    QString tip = title.toLower();
    if (!tip.isEmpty())
        tip[0] = tip.at(0).toUpper();
    dial->label()->setToolTip(tip);
    dial->dial()->setProperty("TouchName", title);
    // A dial made by the trigger editor's factory is mappable already.
    if (!dynamic_cast<CTriggerMappingControl *>(dial->dial()))
        m_mappings.emplace_back(new ScenePropertiesMapping(dial->dial(), code));
    else
        dynamic_cast<CTriggerMappingControl *>(dial->dial())->setActionType(code);
    return dial;
}

// The code makes the button a mapping control of its own. Making it checkable, placing it and
// connecting it is up to the caller.
QTMCIconButton *QSceneProperties::makePlayButton(QWidget *parent, const char *name, const QString &toolTip, int icon,
                                                 int code)
{
    auto *button = new QTMCIconButton(parent, code);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(toolTip);
    button->setStyleIcon(icon);
    button->setFixedSize(scenePropertiesScaled(32), scenePropertiesScaled(32));
    return button;
}

// The first control with a matching code wins, so codes have to be unique within the panel. The
// pointer stays owned by the panel or its widgets, and an unknown code gives null.
CTriggerMappingControl *QSceneProperties::mappingControl(int code) const
{
    if (m_timeSlider->actionType() == code)
        return m_timeSlider;
    for (const auto &mapping : m_mappings) {
        if (mapping->actionType() == code)
            return mapping.get();
    }
    for (QTMCIconButton *button : {m_previousDivisionButton, m_nextDivisionButton, m_pauseButton,
                                   m_playBackwardsButton, m_playForwardsButton, m_backAndForthButton}) {
        if (button->actionType() == code)
            return button;
    }
    // Reaches the dials that are mapping controls themselves and so have no entry in m_mappings.
    // For a dial with an adapter the cast gives null, and the loop over m_mappings has already
    // covered it.
    for (QVexLabelDial *dial : {m_dimmerDial, m_speedDial, m_phaseDial, m_sizeDial}) {
        auto *control = dynamic_cast<CTriggerMappingControl *>(dial->dial());
        if (control && control->actionType() == code)
            return control;
    }
    return nullptr;
}

// Without an installed window the list is empty, so callers handle that case just like an empty
// selection.
QList<CSceneLive *> QSceneProperties::selectedScenes() const
{
    IControllerWindow *window = IControllerWindow::installed();
    return window ? window->selectedLiveScenes() : QList<CSceneLive *>();
}

CSceneLive *QSceneProperties::currentScene() const
{
    const QList<CSceneLive *> scenes = selectedScenes();
    return scenes.size() == 1 ? scenes.first() : nullptr;
}

// With several scenes selected, the last one in the window's list speaks for all. An empty
// selection and an unknown kind both give the integer -1, so a caller asking for a time has to
// rule that out before reading a QTime.
QVariant QSceneProperties::lastSceneValue(int kind) const
{
    const QList<CSceneLive *> scenes = selectedScenes();
    if (scenes.isEmpty())
        return -1;
    const CSceneLive *scene = scenes.last();
    const CLiveSettings &settings = scene->liveSettings();
    switch (kind) {
    case StartingModeValue:
        return settings.playMode();
    case DrivingModeValue:
        return settings.playTrigger();
    case DivisionValue:
        // The cast fixes the type held by the QVariant to double, whatever type the settings use.
        return double(settings.playDivision());
    case FadeInValue:
        // Fade times are read from the scene's own properties, while fade speed and the phase
        // intervals come from its live settings.
        return scene->getProperties().fadeInTime.toQTime();
    case FadeOutValue:
        return scene->getProperties().fadeOutTime.toQTime();
    case FadeSpeedValue:
        return double(settings.fadeSpeed());
    case PhaseInValue:
        return settings.phaseIn().toQTime();
    case PhaseOutValue:
        return settings.phaseOut().toQTime();
    default:
        return -1;
    }
}

int QSceneProperties::superSceneBeats(const CSceneLive *scene)
{
    // The one null check below covers a null scene, no rack at index 0 and a rack of another kind,
    // since dynamic_cast passes null through. Each of them counts as one beat.
    const auto *rack = scene ? dynamic_cast<const CRackForSceneWithTimeline *>(scene->rack(0)) : nullptr;
    if (!rack)
        return 1;
    // Milliseconds times beats per minute, divided by the 60000 ms in a minute: 10000 ms at 120
    // BPM is 20 beats. Halves round up, so 1250 ms gives 2.5 and then 3, while 200 ms gives 0.4,
    // rounds to 0 and is raised to 1.
    const double beats = double(scene->duration().msecs()) * rack->gridBpm() / 60000.0;
    // A scene shorter than half a beat still counts one: a division of 0
    // would stop the beat-driven play.
    return qMax(1, int(std::lround(beats)));
}

// Colours the direction button that is checked right now and the pause button. A direction checked
// later does not get the colour until this runs again. The rule applies to the checked state
// alone, so a released pause button keeps its normal look.
void QSceneProperties::restylePlayButtons(const QColor &color)
{
    m_playButtonColor = color;
    const QString sheet = QStringLiteral("QAdvancedPushButton:checked{background-color: %0;}").arg(color.name());
    // No direction may be checked, in which case checkedButton() is null and only the pause button
    // is styled.
    if (QAbstractButton *checked = m_playModeGroup->checkedButton())
        checked->setStyleSheet(sheet);
    m_pauseButton->setStyleSheet(sheet);
}

// The IUndoCommandView hook goes through updateView, so a refresh asked for by a command takes the
// same path as a direct one.
void QSceneProperties::OnUpdateView()
{
    updateView();
}

// A QWidget subclass does not draw a style sheet background by itself. Painting PE_Widget through
// the style makes rules for this panel's object name visible.
void QSceneProperties::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

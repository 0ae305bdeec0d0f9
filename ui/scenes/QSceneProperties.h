/*
 * Ties a column of controls to whichever live scenes are selected at the moment. Widget signals
 * come in through the public slots, while updateView and OnUpdateView are the way to bring the
 * controls back in line with the scenes. Slots and refreshes can look the selection up through
 * selectedScenes or currentScene, as the class has no member that stores it. State that has to
 * last between calls, such as a running drag or a pause made by the slider, sits in the members at
 * the end.
 */
#pragma once

#include "CSceneLive.h"
#include "IUndoCommandView.h"

#include <QColor>
#include <QList>
#include <QTime>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// Forward declarations are enough because the class holds these types by pointer, which keeps the
// widget headers out of every file that includes this one.
class CTriggerMappingControl;
class QActionGroup;
class QButtonGroup;
class QCustomComboBox;
class QElideLabel;
class QLabel;
class QPXR5AdvancedPushButton;
class QTMCIconButton;
class QVBoxLayout;
class QVexDial;
class QVexIntEdit;
class QVexLabelDial;
class QTMCSlider;
class QVexSliderWithText;
class QVexTimeEdit;

// The play settings of the live scenes selected on the CONTROL page: the
// four dials, the scene time slider, divisions and play direction, driving
// and starting mode, duration, fades, fade speed and phase intervals.
// Changes go through the scene commands, apart from the settings a drag or
// a scrub writes live.
class QSceneProperties : public QWidget, public IUndoCommandView
{
    Q_OBJECT

public:
    // What lastSceneValue answers.
    enum ValueKind {
        // lastSceneValue takes the kind as a plain int, and a number outside this list gets -1. A
        // new kind therefore needs its own case there.
        StartingModeValue = 0,
        DrivingModeValue = 1,
        DivisionValue = 2,
        FadeInValue = 3,
        FadeOutValue = 4,
        FadeSpeedValue = 5,
        PhaseInValue = 6,
        PhaseOutValue = 7
    };

    explicit QSceneProperties(QWidget *parent = nullptr);
    // Defined in the .cpp file because destroying the unique_ptr elements needs the full
    // CTriggerMappingControl type, which is only declared here.
    ~QSceneProperties() override;

    void updateView();
    // The scenes come in the order the controller window lists them, and the list is empty when
    // there is no window. The pointers are borrowed, so ask again rather than keep them, as the
    // selection can change.
    QList<CSceneLive *> selectedScenes() const;
    // The only selected scene; null for none or several.
    CSceneLive *currentScene() const;
    // The variant's type depends on the kind: division and fade speed hold a double, fade and
    // phase times a QTime. No selection gives the integer -1.
    QVariant lastSceneValue(int kind) const;

    // The beats of a super scene's length at its grid tempo, at least 1.
    static int superSceneBeats(const CSceneLive *scene);

    // The widgets returned here are set once the constructor has finished and stay owned by the
    // panel, so callers may use them without a null check but must not delete them.
    QVexLabelDial *dimmerDial() const { return m_dimmerDial; }
    QVexLabelDial *speedDial() const { return m_speedDial; }
    QVexLabelDial *phaseDial() const { return m_phaseDial; }
    QVexLabelDial *sizeDial() const { return m_sizeDial; }
    QTMCSlider *timeSlider() const { return m_timeSlider; }
    QTMCIconButton *previousDivisionButton() const { return m_previousDivisionButton; }
    QTMCIconButton *nextDivisionButton() const { return m_nextDivisionButton; }
    QTMCIconButton *pauseButton() const { return m_pauseButton; }
    QTMCIconButton *playBackwardsButton() const { return m_playBackwardsButton; }
    QTMCIconButton *playForwardsButton() const { return m_playForwardsButton; }
    QTMCIconButton *backAndForthButton() const { return m_backAndForthButton; }
    QButtonGroup *playModeGroup() const { return m_playModeGroup; }
    QCustomComboBox *drivingModeCombo() const { return m_drivingModeCombo; }
    QVexIntEdit *divisionEdit() const { return m_divisionEdit; }
    QPXR5AdvancedPushButton *multiplyDivisionButton() const { return m_multiplyDivisionButton; }
    QPXR5AdvancedPushButton *divideDivisionButton() const { return m_divideDivisionButton; }
    QButtonGroup *startingModeGroup() const { return m_startingModeGroup; }
    QLabel *positionLabel() const { return m_positionLabel; }
    QLabel *lengthLabel() const { return m_lengthLabel; }
    QVexSliderWithText *fadeSpeedSlider() const { return m_fadeSpeedSlider; }
    QVexTimeEdit *fadeInEdit() const { return m_fadeInEdit; }
    QVexTimeEdit *fadeOutEdit() const { return m_fadeOutEdit; }
    QVexTimeEdit *durationEdit() const { return m_durationEdit; }
    QVexTimeEdit *phaseInEdit() const { return m_phaseInEdit; }
    QVexTimeEdit *phaseOutEdit() const { return m_phaseOutEdit; }
    // The mappable part of a control, by its trigger code (100 to 112).
    CTriggerMappingControl *mappingControl(int code) const;
    int timeSliderDivisions() const { return m_timeSliderDivisions; }

public slots:
    // The index is the id of the clicked button, which is a CLiveSettings play mode and not a
    // position in the row.
    void onPlayStartModeChanged(int index);
    // The index is the row of the combo box: 0 off, 1 beat GO, 2 BPM, 3 pulse.
    void onDrivingModeChanged(int index);
    void onTimeSliderChanged(int value);
    void onTimeSliderPressed();
    void onTimeSliderReleased();
    void onPreviousDivisionButtonClicked();
    void onNextDivisionButtonClicked();
    // Two slots for one field: this one is connected to the edit's valueChanging signal and takes
    // the number, the next to valueChanged and takes nothing.
    void onSceneLineEditDivisionChanging(int value);
    void onSceneLineEditDivisionChanged();
    void onSceneDivisionChanged();
    // 0 is backwards, 1 forwards and 2 back and forth, as numbered in m_playModeGroup.
    void onPlayingModeChanged(int index);
    void onPauseButtonToggled(bool checked);
    void onSceneDimmerChanged(double value);
    void onSceneSpeedChanged(double value);
    void onScenePhaseChanged(double value);
    void onSceneSizeChanged(double value);
    void onFadeSpeedChanged(float value);
    void onFadeInTimeChanged(const QTime &time);
    void onFadeOutTimeChanged(const QTime &time);
    void onPhaseInTimeChanged(const QTime &time);
    void onPhaseOutTimeChanged(const QTime &time);
    void onDurationChanged(const QTime &time);
    void onScenePhaseMenu(QPoint pos);
    void onSceneDimmerMenu(QPoint pos);
    void onDialPressed();
    void onDialReleased();
    void onPhaseContextMenu(QAction *action);
    void onTimerUpdate();
    void OnUpdateView() override;

protected:
    // Sees the speed dial's events before the dial does. By Qt's contract, returning true keeps an
    // event from the dial, so anything not handled here has to go on to the base class.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QVexLabelDial *makeDial(QWidget *parent, const QString &title, const QString &objectName, int code);
    QTMCIconButton *makePlayButton(QWidget *parent, const char *name, const QString &toolTip, int icon, int code);
    // A dial value written live, wrapped in a press and a release when no
    // drag is under way.
    void writeDialValue(const std::function<void(CSceneLive *)> &write);
    // The change edits a CLiveSettings in place, so a caller states one edit and the same edit can
    // serve a whole list of scenes.
    void pushSettings(const QList<CSceneLive *> &scenes, const std::function<void(CLiveSettings &)> &change);
    void changeFade(bool fadeIn, const QTime &time);
    void changePhase(bool phaseIn, const QTime &time);
    void restylePlayButtons(const QColor &color);
    void linkDialToTouch(QVexDial *dial);
    void showSpeedText();
    void refreshEmpty();
    void refreshOne(CSceneLive *scene, bool locked);
    void refreshSeveral();

    // These pointers have no initialiser: the constructor assigns every control, label, group and
    // layout declared from here down to the phase edits. Code added to the constructor must not
    // read one before its line has run.
    QTMCSlider *m_timeSlider;
    QTMCIconButton *m_previousDivisionButton;
    QTMCIconButton *m_pauseButton;
    QTMCIconButton *m_nextDivisionButton;
    QTMCIconButton *m_playBackwardsButton;
    QTMCIconButton *m_playForwardsButton;
    QTMCIconButton *m_backAndForthButton;
    // The last colour given to restylePlayButtons; invalid until the first call.
    QColor m_playButtonColor;
    QButtonGroup *m_playModeGroup;
    QLabel *m_drivingModeLabel;
    QCustomComboBox *m_drivingModeCombo;
    QLabel *m_divisionLabel;
    QVexIntEdit *m_divisionEdit;
    QPXR5AdvancedPushButton *m_multiplyDivisionButton;
    QPXR5AdvancedPushButton *m_divideDivisionButton;
    QLabel *m_startingModeLabel;
    QPXR5AdvancedPushButton *m_pauseAtBeginningButton;
    QPXR5AdvancedPushButton *m_playFromBeginningButton;
    QPXR5AdvancedPushButton *m_playFromLastPositionButton;
    QButtonGroup *m_startingModeGroup;
    QLabel *m_positionLabel;
    QColor m_sceneColor;
    QLabel *m_lengthLabel;
    QVBoxLayout *m_mainLayout;
    QVexLabelDial *m_dimmerDial;
    QVexLabelDial *m_speedDial;
    QVexLabelDial *m_phaseDial;
    QVexLabelDial *m_sizeDial;
    QElideLabel *m_fadeSpeedLabel;
    QVexSliderWithText *m_fadeSpeedSlider;
    QLabel *m_fadeInLabel;
    QVexTimeEdit *m_fadeInEdit;
    QLabel *m_fadeOutLabel;
    QVexTimeEdit *m_fadeOutEdit;
    QLabel *m_durationLabel;
    QVexTimeEdit *m_durationEdit;
    QVexTimeEdit *m_phaseInEdit;
    QVexTimeEdit *m_phaseOutEdit;
    // Holds property values and not scene pointers, apart from the scenes that a drag writes to
    // live.
    QList<SceneLiveProperties> m_dragStartProperties;
    bool m_pausedBySlider = false;
    bool m_lastPlaying = false;
    QVector<float> m_phaseMenuValues;
    // Null at first, unlike the pointers above that the constructor fills, so it needs a check
    // before use.
    QActionGroup *m_phaseMenuGroup = nullptr;
    bool m_sliderDragging = false;
    // Stays 0 until a count is stored, so code that divides by it has to allow for 0.
    int m_timeSliderDivisions = 0;
    // The mappable parts of the dials and sliders, made here until the
    // controls carry their own.
    std::vector<std::unique_ptr<CTriggerMappingControl>> m_mappings;
};

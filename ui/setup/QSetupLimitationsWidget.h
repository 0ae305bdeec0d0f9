#pragma once

#include "CFixture.h"

#include <QWidget>

class CSceneLive;
class QAction;
class QLimitsSlider;
class QPanTiltGridWidget;
class QToolBar;
class QTMCActionButton;

// The limits of the selected fixtures under the 2D view of the SETUP page:
// the dimmer range, the pan and tilt ranges and their flags, each change an
// undo step. Its tool bar tests the selected beams on the real output
// through the project's setup-page data and scenes, which the engine plays
// only while SETUP shows.
class QSetupLimitationsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QSetupLimitationsWidget(QWidget *parent = nullptr);

    void updateFromSelection();

    QLimitsSlider *dimmerSlider() const { return m_dimmerSlider; }
    QPanTiltGridWidget *panTiltGrid() const { return m_panTiltGrid; }
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *beamOffAction() const { return m_beamOff; }
    QAction *beamOnAction() const { return m_beamOn; }
    QAction *beamCenterAction() const { return m_beamCenter; }
    QAction *panMovementAction() const { return m_panMovement; }
    QAction *tiltMovementAction() const { return m_tiltMovement; }

public slots:
    void onMinDimmerValueChanging(float value);
    void onMaxDimmerValueChanging(float value);
    void onDimmerRangeChanged();
    void onPanTiltRangeChanging(float panMin, float panMax, float tiltMin, float tiltMax);
    void onPanTiltRangeChanging(int kindOfChange, float panMin, float panMax, float tiltMin, float tiltMax,
                                bool bInvPan, bool bInvTilt, bool swapPanTilt);
    void onPanTiltRangeChanged();
    void onInvertPanValueChanged(bool bValue);
    void onInvertTiltValueChanged(bool bValue);
    void onSwapPanTiltValueChanged(bool bValue);
    void onBeamOffButtonClicked();
    void onBeamOnButtonClicked();
    void onBeamCenterButtonClicked();
    void onBeamPanButtonClicked(bool checked);
    void onBeamTiltButtonClicked(bool checked);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QAction *addTestButton(const QString &text, const char *icon, int triggerActionCode);
    void pushDimmerRanges(bool minimum, float value);
    void pushFixtureFlag(bool SFixtureProperties::*flag, bool value);
    void endMergeChain();
    void driveSelectedBeams(const QPointF &position);
    void startSweep(bool pan);
    void removeSweep();

    QToolBar *m_toolBar;
    QLimitsSlider *m_dimmerSlider;
    QPanTiltGridWidget *m_panTiltGrid;
    QAction *m_beamOff = nullptr;
    QAction *m_beamOn = nullptr;
    QAction *m_beamCenter = nullptr;
    QAction *m_panMovement = nullptr;
    QAction *m_tiltMovement = nullptr;
};

#pragma once

#include "VEXTime.h"

#include <QTime>
#include <QWidget>

class QCheckBox;
class QRadioButton;
class QVexTimeEdit;

// The page of the steps table's "Time" dialog: a wait time and a fade time,
// each applied or not, for the selected steps or all steps. Fade and wait
// are never both 0: a step always lasts at least one engine tick.
class QTimeStepWindow : public QWidget
{
    Q_OBJECT

public:
    explicit QTimeStepWindow(QWidget* parent = nullptr);

    // Shows a steps-rack step's fade and wait times. A template over the
    // step type, so that the controls need not link the scenes.
    template <class Step>
    void setStep(const Step& step)
    {
        showTimes(step.fadeTime(), step.waitTime());
    }

    VEXTime fadeTime() const;
    VEXTime waitTime() const;
    bool isFadeTimeApplied() const;
    bool isWaitTimeApplied() const;
    bool isSelectedStepsOnly() const;

public slots:
    void onTimeChanged(QTime time);

private:
    void showTimes(const VEXTime& fade, const VEXTime& wait);

    QVexTimeEdit* m_waitEdit;
    QVexTimeEdit* m_fadeEdit;
    QCheckBox* m_waitApplied;
    QCheckBox* m_fadeApplied;
    QRadioButton* m_selectedSteps;
    QRadioButton* m_allSteps;
};

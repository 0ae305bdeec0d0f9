#pragma once

#include "VEXTime.h"

#include <QLineEdit>
#include <QTimer>

// A masked line edit for a time: hours and minutes ("99:99") or, in the long
// format, hours, minutes, seconds and hundredths ("99:99:99.99"). What is
// typed is taken when editing finishes and again 2 s after the last key.
class QTimeEditingWidget : public QLineEdit
{
    Q_OBJECT

public:
    explicit QTimeEditingWidget(QWidget *parent = nullptr);

    // The text follows at the next setTime.
    void setLongFormat(bool longFormat);
    // The name the time-trigger dialog knows it by.
    void setShowSeconds(bool show) { setLongFormat(show); }
    void setTime(const VEXTime &time);
    VEXTime time() const { return m_time; }

    // The deferred commit, for tests that drive it without waiting.
    QTimer *commitTimer() { return &m_timer; }

signals:
    void timeChanged(VEXTime time);

private slots:
    void onTimeChanged(const QString &text);
    void onTimeEdited();
    void onTimerTimeOut();

private:
    void applyTextFormat();
    void writeText();

    bool m_longFormat = true;
    VEXTime m_time;
    QTimer m_timer;
};

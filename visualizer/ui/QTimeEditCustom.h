#pragma once

#include <QSpinBox>
#include <QWidget>

class QLineEdit;
class QTimeEditCustom;

// Only the arrows of a spin box; the down arrow can be switched off at zero.
class QSpinBoxTime : public QSpinBox
{
    Q_OBJECT
public:
    explicit QSpinBoxTime(QTimeEditCustom *parent);

    void setDownEnabled(bool enabled);
    bool isDownEnabled() const { return m_downEnabled; }

protected:
    StepEnabled stepEnabled() const override;

private:
    bool m_downEnabled = true;
};

// A duration in seconds and hundredths, shown as "05s40" and stepped with
// two arrow pairs, the hundredths by the engine's 40 ms tick.
class QTimeEditCustom : public QWidget
{
    Q_OBJECT
public:
    explicit QTimeEditCustom(QWidget *parent = nullptr);

    // Milliseconds; the hundredths keep what a step of theirs reaches.
    void setTime(int milliseconds);
    int time() const;

    QSpinBoxTime *secondsSpin() const { return m_secondsSpin; }
    QSpinBoxTime *hundredthsSpin() const { return m_hundredthsSpin; }
    QLineEdit *display() const { return m_display; }

public slots:
    // In hundredths; -4 and 100 carry into the seconds.
    void setMSeconds(int value);
    void setSeconds(int value);
    void setFocus();

private:
    void refreshDisplay();

    int m_seconds = 0;
    int m_hundredths = 0;
    QSpinBoxTime *m_secondsSpin;
    QSpinBoxTime *m_hundredthsSpin;
    QLineEdit *m_display;
};

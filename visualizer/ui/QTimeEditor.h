#pragma once

#include "VEXTime.h"

#include <QLineEdit>
#include <QTimer>
#include <QWidget>

class QButtonGroup;

// The editor's text field, which reports losing the focus.
class QTimeEditorText : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void focusOut(QFocusEvent *event);

protected:
    void focusOutEvent(QFocusEvent *event) override;
};

// A duration between a minimum and a maximum, typed as seconds ("90"),
// seconds and a fraction ("5.4", "5s25") or minutes, seconds and hundredths
// ("01m05s40"), or stepped with plus and minus buttons for minutes, seconds
// and 40 ms ticks that repeat, faster and faster, while held.
class QTimeEditor : public QWidget
{
    Q_OBJECT
public:
    QTimeEditor(QWidget *parent, const VEXTime &minimum, const VEXTime &maximum);

    // Clamped to the bounds; emits nothing.
    void setTime(const VEXTime &time);
    VEXTime time() const { return m_time; }
    void focusText();

    QTimeEditorText *text() const { return m_text; }
    QButtonGroup *buttons() const { return m_buttons; }
    QTimer *repeatTimer() { return &m_repeatTimer; }
    int repeatCount() const { return m_repeatCount; }

    // The time a text stands for, or the given one when the text is none
    // of the three notations.
    static VEXTime parse(const QString &text, const VEXTime &unchanged);

signals:
    void timeChanged(const VEXTime &time);
    void validate();

public slots:
    void buttonGroupPressed(int id);
    void buttonGroupReleased(int id);
    void onTextChanged();
    void onValidate();
    void timerSpinButtons();
    void timeEditTextFocusOut(QFocusEvent *event);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void step(int id);
    void parseText();

    QTimer m_repeatTimer;
    quint8 m_repeatCount = 0;
    int m_repeatButton = -1;
    VEXTime m_time;
    VEXTime m_minimum;
    VEXTime m_maximum;
    QTimeEditorText *m_text;
    QButtonGroup *m_buttons;
};

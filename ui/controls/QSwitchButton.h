#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>

class QPropertyAnimation;

// An on/off switch drawn from pictures: a background and a knob that slides
// to the other end in 100 ms when the switch is toggled.
class QSwitchButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(int cursorPos READ cursorPos WRITE setCursorPos)

public:
    explicit QSwitchButton(QWidget* parent = nullptr);

    // The knob's distance from the left, in pixels.
    int cursorPos() const { return m_cursorPos; }
    void setCursorPos(int pos);

public slots:
    void onToggled(bool checked);
    void setEnabled(bool enabled);
    void animationFinished();

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void loadImages();
    // From one end of the background to the other, in pixels.
    int travel() const;

    QPixmap m_background;
    QPixmap m_knobOff;
    QPixmap m_knobOn;
    QPixmap m_knob;
    int m_cursorPos = 0;
    bool m_hovered = false;
    bool m_animationFinished = true;
    QPointer<QPropertyAnimation> m_animation;
};

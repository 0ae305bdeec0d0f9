/*
 * Draws a switch whose colours are chosen ahead of painting: refresh() picks the current groove
 * and knob from the state, and paintEvent fills the shapes and places the knob. A change of state,
 * hover or colours therefore has to go through refresh(). The undetermined look is a flag beside
 * the checked state and lasts until setState gets another value.
 */
#include "QVexSwitchButton.h"

#include "QVexStyle.h"

#include <QEvent>
#include <QPainter>

QVexSwitchButton::QVexSwitchButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    // Called from the constructor, this virtual runs as the version here; a subclass must call its
    // own.
    applyDefaultLook();
}

void QVexSwitchButton::applyDefaultLook()
{
    setFixedSize(QVexStyle::scaledLength(30), QVexStyle::scaledLength(18));
    const QVexStyle* style = QVexStyle::instance();
    if (!style)
        return;
    setColors(style->color(46), style->color(47), style->color(46), style->color(48), style->color(46),
              style->color(49), style->color(50), style->color(51));
}

void QVexSwitchButton::setColors(const QColor& offGroove, const QColor& offKnob, const QColor& onGroove,
                                 const QColor& onKnob, const QColor& hoverGroove, const QColor& hoverKnob,
                                 const QColor& nonCheckableGroove, const QColor& nonCheckableKnob)
{
    m_offGroove = offGroove;
    m_offKnob = offKnob;
    m_onGroove = onGroove;
    m_onKnob = onKnob;
    m_hoverGroove = hoverGroove;
    m_hoverKnob = hoverKnob;
    m_nonCheckableGroove = nonCheckableGroove;
    m_nonCheckableKnob = nonCheckableKnob;
    // refresh() leaves the groove as it is on a disabled switch, so the new one is put in first.
    m_groove = m_offGroove;
    m_knob = m_offKnob;
    refresh();
}

void QVexSwitchButton::setState(int value)
{
    if (value == undeterminedValue) {
        if (!m_undetermined) {
            m_undetermined = true;
            refresh();
        }
        return;
    }
    const bool on = value != 0;
    // The checked state may already match: -1 and then 0 on an unchecked switch still has to move
    // the knob back.
    if (on != isChecked() || m_undetermined) {
        setChecked(on);
        m_undetermined = false;
        refresh();
    }
}

void QVexSwitchButton::setCheckableState(bool checkable)
{
    setCheckable(checkable);
    refresh();
}

void QVexSwitchButton::setEnabledState(bool enabled)
{
    setEnabled(enabled);
    refresh();
}

// The first case that holds wins: disabled, not checkable, hovered, then on or off. When disabled,
// the groove stays and the knob takes the off colour at alpha 100 of 255.
void QVexSwitchButton::refresh()
{
    // The first two follow a change Qt repaints for anyway.
    if (!isEnabled()) {
        m_knob = m_offKnob;
        m_knob.setAlpha(100);
        return;
    }
    if (!isCheckable()) {
        m_groove = m_nonCheckableGroove;
        m_knob = m_nonCheckableKnob;
        return;
    }
    if (m_hovered) {
        m_groove = m_hoverGroove;
        m_knob = m_hoverKnob;
    } else if (isChecked() && !m_undetermined) {
        m_groove = m_onGroove;
        m_knob = m_onKnob;
    } else {
        m_groove = m_offGroove;
        m_knob = m_offKnob;
    }
    update();
}

void QVexSwitchButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        refresh();
    QAbstractButton::changeEvent(event);
}

void QVexSwitchButton::enterEvent(QEvent* event)
{
    if (isEnabled()) {
        m_hovered = true;
        refresh();
    }
    QAbstractButton::enterEvent(event);
}

void QVexSwitchButton::leaveEvent(QEvent* event)
{
    if (isEnabled()) {
        m_hovered = false;
        refresh();
    }
    QAbstractButton::leaveEvent(event);
}

void QVexSwitchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int w = width();
    const int h = height();
    painter.setBrush(m_groove);
    painter.drawRoundedRect(QRect(0, 0, w, h), h / 2, h / 2);

    // In a 30 by 18 switch the knob is 16 wide and starts at 1 for off, 7 for the middle and 13
    // for on.
    int x = 1;
    if (m_undetermined)
        x = 1 + (w - h) / 2;
    else if (isChecked())
        x = w - h + 1;
    painter.setBrush(m_knob);
    painter.drawEllipse(QRect(x, 1, h - 2, h - 2));
}

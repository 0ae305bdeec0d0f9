/*
 * Paints a small circle whose fill stands for a mode and whose border changes under the pointer.
 * setMode and the enter and leave handlers only store colours and ask for a repaint; paintEvent
 * works from those. The button is checkable, but its checked state is not drawn.
 */
#include "QModeButton.h"

#include "QVexStyle.h"

#include <QPainter>

namespace {

QColor modeButtonStyleColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor();
}

} // namespace

QModeButton::QModeButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_fill(modeColor(0))
    , m_hover(modeButtonStyleColor(20))
    , m_border(modeButtonStyleColor(30))
{
    setCheckable(true);
    const int side = QVexStyle::scaledLength(14);
    setFixedSize(side, side);
}

QColor QModeButton::modeColor(int mode)
{
    // The feature board's tab buttons mark their corners in the same colours.
    static const QColor colours[] = {QColor(QStringLiteral("#211E1C")), QColor(QStringLiteral("#53C736")),
                                     QColor(QStringLiteral("#d8bf37")), QColor(QStringLiteral("#EC1A53"))};
    // The bounds match the four entries of the table; any other mode gets an invalid colour
    // instead of a read past its end.
    if (mode < 0 || mode > 3)
        return QColor();
    return colours[mode];
}

void QModeButton::setMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_fill = modeColor(mode);
    update();
}

void QModeButton::enterEvent(QEvent *event)
{
    if (isEnabled())
        m_border = m_hover;
    update();
    QAbstractButton::enterEvent(event);
}

void QModeButton::leaveEvent(QEvent *event)
{
    m_border = modeButtonStyleColor(30);
    update();
    QAbstractButton::leaveEvent(event);
}

void QModeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor pen = m_border;
    // Transparency is applied to copies, so the stored colours stay as set.
    pen.setAlphaF(0.6);
    painter.setPen(QPen(pen, 1));
    QColor fill = m_fill;
    if (!isEnabled())
        fill.setAlphaF(0.5);
    painter.setBrush(fill);
    // Drawn one pixel in from each side, so the smoothed border is not cut off at the widget's
    // edge.
    painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
}

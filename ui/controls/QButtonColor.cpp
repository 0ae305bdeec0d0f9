/*
 * Paints one colour as a rounded swatch and reports that colour on left presses and double-clicks.
 * The stored colour, the display type and the hover flag decide what paintEvent draws: a white
 * ring when checked or hovered, then the colour, then a corner mark or a temperature label.
 * Painting also stores the label's text, so that text is only as recent as the last paint.
 */
#include "QButtonColor.h"

#include "QVexStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

QButtonColor::QButtonColor(QWidget *parent)
    : QAbstractButton(parent)
    , m_color(QVexColor::fromQColor(QColor(0, 0, 0)))
{
}

void QButtonColor::setColor(const QVexColor &color)
{
    m_color = color;
    // This repaint also brings a display type set beforehand onto the screen.
    update();
}

void QButtonColor::mousePressEvent(QMouseEvent *event)
{
    // The signal goes out on the press, not on the release that completes a click.
    QAbstractButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit buttonToggled(m_color);
}

void QButtonColor::mouseDoubleClickEvent(QMouseEvent *event)
{
    // QWidget hands the double-click to the press handler first, so the
    // colour is reported as toggled once more before the double-click.
    QWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit buttonDoubleClicked(m_color);
}

void QButtonColor::enterEvent(QEvent *event)
{
    // A disabled swatch never takes on the hover ring, while leaveEvent clears the flag in either
    // state.
    if (!isEnabled())
        return;
    m_hover = true;
    QAbstractButton::enterEvent(event);
    update();
}

void QButtonColor::leaveEvent(QEvent *event)
{
    m_hover = false;
    QAbstractButton::leaveEvent(event);
    update();
}

void QButtonColor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QVexStyle *vexStyle = QVexStyle::instance();
    const float s = vexStyle ? vexStyle->scaled(1, false) : 1.0f;
    // Set before anything is drawn, so the style's background, the swatch and its marks all fade
    // together.
    if (!isEnabled())
        painter.setOpacity(0.3);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    int inset = 0;
    // The ring is a full-size white shape that the colour then covers except for the inset. At a
    // scale of 1.25 the inset is int(2.5) = 2 pixels.
    if (isChecked() || m_hover) {
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(rect(), 2 * s, 2 * s);
        inset = int(2 * s);
    }
    painter.setBrush(m_color.toQColor(false));
    painter.drawRoundedRect(rect().adjusted(inset, inset, -inset, -inset), 2 * s, 2 * s);

    if ((m_displayType == 1 || m_displayType == 5) && m_color.hasExtraEmitter()) {
        const int w = width();
        const int h = height();
        // Shifts the two diagonals apart: in a 20 by 20 swatch with t = 1, the white triangle
        // starts at x = 9 on the bottom edge and the grey one at x = 11.
        const int t = QVexStyle::scaledLength(1);
        // The grey corner over a slightly larger white one leaves a white
        // edge along the diagonal.
        const QPoint white[] = {{w / 2 - t, h}, {w, h}, {w, h / 2 - t}};
        painter.setBrush(Qt::white);
        painter.drawPolygon(white, 3);
        const QPoint grey[] = {{w / 2 + t, h}, {w, h}, {w, h / 2 + t}};
        painter.setBrush(QColor(0x95, 0x98, 0x9A));
        painter.drawPolygon(grey, 3);
    }

    if (m_displayType == 3) {
        m_temperatureText = QStringLiteral("%1k").arg(m_color.temperature() / 1000);
        QFont font = painter.font();
        font.setBold(false);
        font.setPixelSize(QVexStyle::scaledLength(10));
        painter.setFont(font);
        painter.setPen(QColor(0x55, 0x55, 0x55));
        const QFontMetrics metrics(font);
        const int textWidth = metrics.horizontalAdvance(m_temperatureText);
        painter.drawText(QRect((width() - textWidth) / 2, (height() - metrics.height()) / 2, textWidth,
                               metrics.height()),
                         Qt::AlignCenter, m_temperatureText);
    }
}

/*
 * Shows a preset as a square picture and turns mouse presses into signals for the owner. setPreset
 * prepares m_image ahead of time, and paintEvent then layers the frame colour, that image and the
 * optional marker without touching the preset object. Selection, hover and enabled state decide
 * the frame colour. setSelected changes the state silently; the signal comes from mousePressEvent,
 * so selecting from code does not call the owner back.
 */
#include "QPreset.h"

#include "CFPXPreset.h"
#include "QVexStyle.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

int presetScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

const QColor kPresetEmptyBackground(20, 20, 20);

} // namespace

QPreset::QPreset(QWidget *parent)
    : QWidget(parent)
{
    const int side = presetScaled(32);
    setFixedSize(side, side);
}

QSize QPreset::imageSize() const
{
    // The margins are plain pixels, not scaled: a side of 32 gives 28 by 27.
    return contentsRect().adjusted(2, 2, -2, -3).size();
}

void QPreset::setPreset(CFPXChannel *, CFPXPreset *preset, double)
{
    if (!preset) {
        m_preset = nullptr;
        m_backgroundColor = kPresetEmptyBackground;
        setToolTip(QString());
        m_image = QImage(imageSize(), QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::black);
        return;
    }
    // The same preset again keeps its image: the icon is looked up once.
    if (preset != m_preset) {
        m_preset = preset;
        setToolTip(preset->name());
        // These two types are shown as a flat fill of color1(); the others get an icon.
        if (preset->type() == CFPXPreset::DimmerFixed || preset->type() == CFPXPreset::EmitterExtra) {
            m_image = QImage(imageSize(), QImage::Format_ARGB32_Premultiplied);
            m_image.fill(preset->color1());
        } else {
            const qreal ratio = devicePixelRatioF();
            // The icon is requested in device pixels, so a width of 28 at a ratio of 2 asks for
            // 56. The ratio set on the image below brings its logical size back to 28.
            m_image = preset->icon(int(ratio * imageSize().width()));
            m_image.setDevicePixelRatio(ratio);
        }
    }
    update();
}

void QPreset::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void QPreset::setBackgroundColor(const QColor &color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    update();
}

void QPreset::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_selectable) {
        // Toggled before the signal, so a receiver already reads the new state from isSelected().
        setSelected(!m_selected);
        event->accept();
        emit selectionChanged(this, event->button());
        return;
    }
    if (event->button() == Qt::RightButton) {
        event->accept();
        emit showMenu(this);
        return;
    }
    // A left press on a button that is not selectable ends here and goes on to the parent widget.
    event->ignore();
}

// The owner opens its menu on showMenu, from the press.
void QPreset::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}

void QPreset::enterEvent(QEvent *event)
{
    if (m_selectable) {
        m_hovered = true;
        update();
    }
    QWidget::enterEvent(event);
}

void QPreset::leaveEvent(QEvent *event)
{
    if (m_selectable) {
        m_hovered = false;
        update();
    }
    QWidget::leaveEvent(event);
}

void QPreset::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    const QRect r = contentsRect();
    QColor fill = m_backgroundColor;
    // Selection wins over hover, and a disabled button shows neither.
    if (isEnabled() && m_selected)
        fill = QColor(255, 255, 255);
    else if (isEnabled() && m_hovered)
        fill = QColor(65, 65, 65);
    painter.setBrush(fill);
    painter.drawRoundedRect(r, 3, 3);
    // Set after the frame is drawn, so disabling fades the image and the marker but not the frame.
    if (!isEnabled())
        painter.setOpacity(0.2);
    if (m_image.isNull())
        return;
    const int inset = presetScaled(2);
    painter.drawImage(QRectF(r.adjusted(inset, inset, -inset, -inset)), m_image);
    if (!m_fineMarker)
        return;
    // With a side of 32 at scale 1 the band runs from y 13 to 23, just below the middle.
    const QRectF band(r.left(), QRectF(r).center().y() - presetScaled(3), r.width(), presetScaled(10));
    painter.fillRect(band, QColor(0, 0, 0, 200));
    QFont font = painter.font();
    font.setPixelSize(presetScaled(10));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band.translated(0, -presetScaled(2)), Qt::AlignCenter, QString(QChar(0x00B5)));
}

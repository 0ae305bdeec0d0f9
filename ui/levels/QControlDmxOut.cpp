/*
 * Paints the levels of a DMX universe as a grid of numbered cells and lets the mouse give single
 * channels a custom value. showUniverse fills m_levels, while m_customValues is kept apart, with
 * -1 for no custom value, and wins over the level when painting. A vertical drag or a double click
 * changes the custom value and reports it by signal. The numbers and grid lines are cached in
 * m_background, so a normal repaint adds just the bars and values on top.
 */
#include "QControlDmxOut.h"

#include "QPinnedPointer.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

namespace {

int scaledLength(int length)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? int(style->scaled(float(length))) : length;
}

QColor styleColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor(Qt::gray);
}

QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

} // namespace

QControlDmxOut::QControlDmxOut(QWidget *parent)
    : QOpenGLWidget(parent)
    , m_levels(kChannels, '\0')
    , m_cellWidth(scaledLength(22))
    , m_cellHeight(scaledLength(32))
{
    m_customValues.fill(-1.0f);
}

QControlDmxOut::~QControlDmxOut() = default;

void QControlDmxOut::showUniverse(const QByteArray &universe)
{
    // A longer universe is cut at kChannels and a shorter one is filled up with zeros, so no old
    // level stays behind.
    const int n = std::min(int(universe.size()), kChannels);
    std::copy(universe.constBegin(), universe.constBegin() + n, m_levels.begin());
    std::fill(m_levels.begin() + n, m_levels.end(), '\0');
    m_hasData = true;
    update();
}

// Drops the custom values silently; clearAllCustomValues does the same and also emits
// customValueCleared.
void QControlDmxOut::resetCustomValues()
{
    m_customValues.fill(-1.0f);
    update();
}

void QControlDmxOut::clearAllCustomValues()
{
    m_customValues.fill(-1.0f);
    update();
    emit customValueCleared();
}

// Returns a cell number starting at 1, as painted, so callers subtract 1 for the array index. With
// cells of 22 by 32, the point (50, 10) is column 2 of row 0, cell 3. The clamp keeps points
// outside the grid on a valid cell.
int QControlDmxOut::cellAt(const QPoint &point) const
{
    const int cell = (point.y() / m_cellHeight) * kColumns + point.x() / m_cellWidth + 1;
    return std::clamp(cell, 1, kChannels);
}

// Takes an index starting at 0, unlike cellAt's result. An index out of range reads as no custom
// value.
float QControlDmxOut::customValue(int channel) const
{
    return channel >= 0 && channel < kChannels ? m_customValues[size_t(channel)] : -1.0f;
}

quint8 QControlDmxOut::level(int channel) const
{
    return channel >= 0 && channel < kChannels ? quint8(m_levels.at(channel)) : 0;
}

void QControlDmxOut::mousePressEvent(QMouseEvent *event)
{
    // The right button belongs to the context menu and must not hide the cursor.
    if (event->button() == Qt::RightButton)
        return;
    m_pressPoint = event->pos();
    m_dragButton = event->button();
    setCursor(Qt::BlankCursor);
}

void QControlDmxOut::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    endDrag();
}

void QControlDmxOut::focusOutEvent(QFocusEvent *event)
{
    // The release may go elsewhere once focus is lost, so the drag ends here and the cursor comes
    // back.
    endDrag();
    QOpenGLWidget::focusOutEvent(event);
}

void QControlDmxOut::endDrag()
{
    m_dragButton = Qt::NoButton;
    unsetCursor();
}

void QControlDmxOut::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragButton != Qt::LeftButton)
        return;
    const QPoint d = event->pos() - m_pressPoint;

    // The pointer goes back to where the drag began, so each move reports
    // its distance from there and the drag never runs into a screen edge.
    QPinnedPointer::hide(this);
    QPinnedPointer::moveTo(this, m_pressPoint);

    // The channel comes from the press point, so it stays the same for the whole drag.
    const int channel = cellAt(m_pressPoint) - 1;
    float &value = m_customValues[size_t(channel)];
    if (value < 0.0f) {
        // The first move only takes over what the channel sends now.
        value = float(quint8(m_levels.at(channel)));
    } else {
        const float step = (event->modifiers() & Qt::ShiftModifier) ? 0.1f * float(d.y()) : float(d.y());
        // Moving up gives a negative step and raises the value: 5 pixels up takes 100 to 105, or
        // to 100.5 with Shift. The clamp keeps a drag from reaching -1, so clearing needs a double
        // click or the menu.
        value = std::clamp(value - step, 0.0f, 255.0f);
    }
    update();
    // The signal carries the whole part, while the fraction stays in m_customValues so that small
    // Shift steps add up.
    emit customValuedChanged(channel, qint16(value));
}

void QControlDmxOut::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int channel = cellAt(event->pos()) - 1;
    m_customValues[size_t(channel)] = -1.0f;
    update();
    // A value of -1 tells receivers that the channel has no custom value any more.
    emit customValuedChanged(channel, qint16(-1));
}

void QControlDmxOut::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *clear = menu.addAction(QtVexWord::tr("Clear all custom values"));
    connect(clear, &QAction::triggered, this, &QControlDmxOut::clearAllCustomValues);
    menu.exec(event->globalPos());
}

void QControlDmxOut::initializeGL()
{
    initializeOpenGLFunctions();
}

void QControlDmxOut::resizeEvent(QResizeEvent *event)
{
    QOpenGLWidget::resizeEvent(event);
    // A null image makes the next paintGL render the background at the new size.
    m_background = QImage();
}

// Painting happens in paintGL rather than in paintEvent: a frame buffer
// grab renders through paintGL, so the grabbed frame is always the painted one.
void QControlDmxOut::paintGL()
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    // Raw GL calls have to sit between these two calls, because QPainter keeps GL state of its
    // own.
    painter.beginNativePainting();
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    painter.endNativePainting();

    // The ratio is compared as well, since moving to another screen can change it without a
    // resize.
    if (m_background.isNull() || !qFuzzyCompare(m_backgroundRatio, devicePixelRatioF()))
        renderBackground();
    painter.drawImage(rect(), m_background);
    paintLevels(painter);
}

void QControlDmxOut::renderBackground()
{
    const qreal ratio = devicePixelRatioF();
    // The image is allocated in device pixels but painted in logical ones: 100 by 50 at a ratio of
    // 2 makes 200 by 100 pixels.
    m_background = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    m_background.setDevicePixelRatio(ratio);
    m_backgroundRatio = ratio;
    m_background.fill(styleColor(28));

    QPainter painter(&m_background);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setPixelSize(scaledLength(8));
    painter.setFont(font);
    painter.setPen(styleColor(7));

    const int strip = scaledLength(10);
    const QColor stripColor = styleColor(26);
    for (int c = 0; c < kChannels; ++c) {
        const QRect cell((c % kColumns) * m_cellWidth, (c / kColumns) * m_cellHeight, m_cellWidth, m_cellHeight);
        // QRect::bottom() is the last row inside the cell, hence the + 1: a cell of height 32 at
        // the top with a strip of 10 has it from 22 to 31.
        painter.fillRect(QRect(cell.left(), cell.bottom() + 1 - strip, cell.width(), strip), stripColor);
        painter.drawText(cell, Qt::AlignHCenter | Qt::AlignBottom, QString::number(c + 1));
    }

    QPen grid(withAlpha(styleColor(30), 100), scaledLength(1), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(grid);
    const int w = width();
    const int h = height();
    for (int k = 1; k < kRows; ++k)
        painter.drawLine(0, k * m_cellHeight, w, k * m_cellHeight);
    for (int k = 1; k < kColumns; ++k)
        painter.drawLine(k * m_cellWidth, 0, k * m_cellWidth, h);
}

void QControlDmxOut::paintLevels(QPainter &painter)
{
    if (!m_hasData)
        return;
    QFont upright = painter.font();
    upright.setPixelSize(scaledLength(8));
    upright.setItalic(false);
    QFont italic = upright;
    italic.setItalic(true);

    const QColor levelBar = withAlpha(styleColor(72), 150);
    const QColor levelText = styleColor(7);
    const QColor customBar(kCustomColor);
    const QColor customText(Qt::white);
    const qreal strip = scaledLength(10);

    for (int c = 0; c < kChannels; ++c) {
        // The inset of one pixel on each side keeps the bars off the grid lines.
        const QRectF r((c % kColumns) * m_cellWidth + 1, (c / kColumns) * m_cellHeight + 1,
                       m_cellWidth - 2, m_cellHeight - 2);
        const int custom = int(m_customValues[size_t(c)]);
        const bool isCustom = custom >= 0;
        const int shown = isCustom ? custom : int(quint8(m_levels.at(c)));
        // A channel at 0 stays empty, but a custom value of 0 is still written out, so it can be
        // told from no custom value.
        if (!isCustom && shown == 0)
            continue;

        const qreal base = r.bottom() - strip;
        // The bar grows up from the number strip. In a top cell of height 32, r runs from 1 to 31
        // and the base is 21, so 255 fills 20 units and 128 about 10.
        const qreal height = (base - r.top()) * shown / 255.0;
        painter.fillRect(QRectF(r.left(), base - height, r.width(), height), isCustom ? customBar : levelBar);
        painter.setFont(isCustom ? italic : upright);
        painter.setPen(isCustom ? customText : levelText);
        painter.drawText(r, Qt::AlignCenter, QString::number(shown));
    }
}

#include "moc_QControlDmxOut.cpp"

#include "QBusyIndicator.h"

#include "QTimerLocker.h"
#include "QVexStyle.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

namespace {

int scaledOr(int length)
{
    return QVexStyle::scaledLength(length);
}

// Outer radius and bar length of a spinner of that diameter.
void spinnerGeometry(int size, int *radius, int *length)
{
    const double e = (size - 1) * 0.5;
    *radius = int(e);
    *length = *radius - int(e * 0.38);
}

} // namespace

QBusyIndicator::QBusyIndicator(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("QBusyIndicator"));
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
    m_size = scaledOr(80);
    connect(m_timer, &QTimer::timeout, this, &QBusyIndicator::perform);
}

bool QBusyIndicator::isRunning() const
{
    return m_timer->isActive();
}

void QBusyIndicator::startTimer()
{
    m_timer->start(100);
    if (QWidget *parent = parentWidget())
        m_background = parent->grab();
}

void QBusyIndicator::start(const QString &message)
{
    if (!m_timer->isActive())
        startTimer();
    m_messages.append(message);
    show();
    raise();
    // The caller usually blocks the event loop next: paint now. Keys and
    // clicks wait: the work the indicator stands for (a patch, a load) is
    // often half done in an open undo step that a shortcut would break into.
    QTimerLocker::processEventsWhenFree();
}

void QBusyIndicator::setMessage(const QString &message)
{
    if (!m_timer->isActive())
        startTimer();
    if (m_messages.isEmpty())
        m_messages.append(message);
    else
        m_messages.first() = message;
    update();
    show();
    QTimerLocker::processEventsWhenFree();
}

void QBusyIndicator::addMessage(const QString &message)
{
    m_messages.append(message);
    if (m_messages.size() >= 5)
        m_messages.removeFirst();
    update();
}

void QBusyIndicator::stop(bool paintNow)
{
    m_messages.clear();
    m_timer->stop();
    hide();
    if (paintNow)
        QTimerLocker::processEventsWhenFree();
}

QRect QBusyIndicator::spinnerRect() const
{
    int radius = 0;
    int length = 0;
    spinnerGeometry(m_size, &radius, &length);
    // A bar turned by any angle stays within its outer radius; antialiasing
    // may touch one pixel more.
    const int reach = radius + barWidth(m_size) / 2 + 2;
    const QPoint centre = rect().center() + QPoint(0, m_spinnerBelowCenter ? m_size / 2 : 0);
    return QRect(centre.x() - reach, centre.y() - reach, 2 * reach + 1, 2 * reach + 1);
}

void QBusyIndicator::perform()
{
    m_angle = (m_angle + 30) % 360;
    // Only the spinner turns: the dimmed picture and the messages around it
    // stay, and a whole-window repaint per step cost more than the work the
    // indicator stands for.
    update(spinnerRect());
}

int QBusyIndicator::messageAlpha(int indexFromNewest)
{
    // A fifth line, which only start() adds, stays at the faintest.
    return std::max(75, 255 - 60 * indexFromNewest);
}

int QBusyIndicator::barWidth(int size)
{
    int radius = 0;
    int length = 0;
    spinnerGeometry(size, &radius, &length);
    return size > scaledOr(32) ? int(length * 0.23) : int(length * 0.35);
}

void QBusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), m_background);
    QColor dim = QApplication::palette().color(QPalette::Window);
    dim.setAlpha(190);
    painter.fillRect(rect(), dim);

    const QColor textColour = QApplication::palette().color(QPalette::WindowText);
    QFont font = painter.font();
    font.setPixelSize(scaledOr(15));
    painter.setFont(font);
    const QPoint centre = rect().center();
    const int gap = scaledOr(10);
    const int margin = scaledOr(14);
    const int below = m_spinnerBelowCenter ? 0 : m_size / 2;
    const int count = m_messages.size();
    for (int i = 0; i < count; ++i) {
        const QString &message = m_messages.at(count - 1 - i);
        QRect box = painter.fontMetrics().boundingRect(
            rect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextWordWrap, message);
        QColor colour = textColour;
        colour.setAlpha(messageAlpha(i));
        painter.setPen(colour);
        box.translate(0, centre.y() - i * (box.height() + gap) - below - margin - box.height());
        painter.drawText(box, Qt::AlignHCenter | Qt::TextWordWrap, message);
    }

    painter.setRenderHint(QPainter::Antialiasing);
    int radius = 0;
    int length = 0;
    spinnerGeometry(m_size, &radius, &length);
    const int width = barWidth(m_size);
    if (m_spinnerBelowCenter)
        painter.translate(0, m_size / 2);
    painter.setPen(Qt::NoPen);
    for (int j = 0; j < 12; ++j) {
        QColor colour = textColour;
        colour.setAlphaF(1.0 - j / 12.0);
        painter.setBrush(colour);
        painter.save();
        painter.translate(centre);
        painter.rotate(m_angle - 30.0 * j);
        painter.drawRoundedRect(QRectF(int(-width * 0.5), -radius, width, length), width / 2, width / 2);
        painter.restore();
    }
}

#include "moc_QBusyIndicator.cpp"

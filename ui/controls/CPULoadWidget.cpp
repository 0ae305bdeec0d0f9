/*
 * Samples a load figure on a 100 ms timer, smooths it and paints it as a bar or a percentage.
 * updateCpuLoad averages each sample into the shown load and marks the picture dirty when the
 * result changes; paintEvent then composes the background and the value into one image and copies
 * it to the widget. Once the engine's figure has settled the timer stops, and the watch registered
 * with QVexTimer posts wakeSampling to start it again.
 */
#include "CPULoadWidget.h"

#include "QVexStyle.h"
#include "QVexTimer.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

int cpuLoadEngineFigure()
{
    const QVexTimer* timer = QVexTimer::instance();
    return timer ? timer->load() : -1;
}

} // namespace

CPULoadWidget::CPULoadWidget(QWidget* parent)
    : QWidget(parent), m_timer(new QTimer(this)), m_source(&cpuLoadEngineFigure)
{
    const QVexStyle* style = QVexStyle::instance();
    const float a = style ? style->scaled(1.0f, false) : 1.0f;
    m_scale = a;
    // Comes before the rectangles, which read width(). At a scale of 1.5 the gauge is 51 pixels
    // square and the bar lies at (3, 30), 45 wide and 15 high.
    setFixedSize(int(34 * a), int(34 * a));
    m_textRect = QRect(int(2 * a), int(7 * a), int(width() - 4 * a), int(10 * a));
    m_barRect = QRect(int(2 * a), int(20 * a), int(width() - 4 * a), int(10 * a));
    makeImages(devicePixelRatioF());
    m_font = font();
    m_font.setPixelSize(int(10 * a));
    m_font.setWeight(QFont::Bold);
    paintBackground(int(2 * a));
    connect(m_timer, &QTimer::timeout, this, &CPULoadWidget::updateCpuLoad);
    m_timer->start(100);
    m_font.setPixelSize(int(8 * a));
    // Called on the engine thread: only posts.
    m_engineLoad.setWake([this] { QMetaObject::invokeMethod(this, &CPULoadWidget::wakeSampling, Qt::QueuedConnection); });
    // Registered after the wake callback is set, so the engine cannot reach a watch that has none.
    QVexTimer::setLoadWatch(&m_engineLoad);
}

CPULoadWidget::~CPULoadWidget()
{
    // No engine call reaches the watch once this returns.
    QVexTimer::dropLoadWatch(&m_engineLoad);
}

void CPULoadWidget::setLoadSource(LoadSource source)
{
    m_source = std::move(source);
    m_engineSource = false;
    QVexTimer::dropLoadWatch(&m_engineLoad);
    // With the watch dropped nothing else would restart a resting gauge, so it is woken here.
    if (m_resting)
        wakeSampling();
}

void CPULoadWidget::wakeSampling()
{
    m_engineLoad.awake();
    // A posted wake can arrive when setLoadSource has already restarted the sampling; the running
    // timer is then left alone.
    if (!m_resting)
        return;
    m_resting = false;
    m_timer->start(100);
}

QSize CPULoadWidget::imagePixels(qreal ratio) const
{
    // Rounded up so that a fractional ratio still covers the whole widget: 34 at 1.25 gives 43
    // pixels. paintEvent compares against this same size to notice a changed ratio.
    return QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
}

void CPULoadWidget::makeImages(qreal ratio)
{
    const QSize pixels = imagePixels(ratio);
    m_background = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_background.setDevicePixelRatio(ratio);
    m_background.fill(Qt::transparent);
    // Left unfilled here; paintEvent clears it before drawing, which relies on m_dirty being set
    // whenever the images are new.
    m_composed = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_composed.setDevicePixelRatio(ratio);
}

void CPULoadWidget::paintBackground(int cornerRadius)
{
    QPainter painter(&m_background);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setBrush(m_backColor);
    painter.setPen(m_textColor);
    painter.setFont(m_font);
    painter.drawText(m_textRect, Qt::AlignHCenter, tr("LOAD"));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(m_barRect, cornerRadius, cornerRadius);
}

QString CPULoadWidget::valueText() const
{
    // Padded to two digits: 7 reads 07%, 100 reads 100%.
    return QStringLiteral("%1%").arg(m_load, 2, 10, QLatin1Char('0'));
}

void CPULoadWidget::updateCpuLoad()
{
    // Read before the figure: a change after this point refuses the sleep.
    const quint64 seen = m_engineLoad.ticks();
    const int sample = m_source();
    // Without an engine the last load stays shown and the timer keeps running, so sampling resumes
    // by itself.
    if (sample < 0)
        return;
    // Integer halves: from 0 with a steady sample of 50 the load goes 25, 37, 43, 46, 48, 49 and
    // rests at 49, while coming down from 100 it reaches 50.
    const int load = (sample + m_load) / 2;
    if (load == m_load) {
        // Settled: the same figure would be averaged into the same value
        // every 100 ms. Only a change of the figure can move it again.
        if (m_engineSource && QVexTimer::loadWatch() == &m_engineLoad && m_engineLoad.sleep(seen)) {
            m_timer->stop();
            m_resting = true;
        }
        return;
    }
    m_load = load;
    m_dirty = true;
    update();
}

void CPULoadWidget::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    if (m_composed.size() != imagePixels(ratio)) {
        makeImages(ratio);
        paintBackground(int(2 * ratio));
        m_dirty = true;
    }
    // A repaint without a change, such as after being uncovered, skips this and copies the
    // finished image.
    if (m_dirty) {
        m_dirty = false;
        m_composed.fill(Qt::transparent);
        QPainter painter(&m_composed);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.drawImage(0, 0, m_background);
        if (m_valueDisplay) {
            painter.setFont(m_font);
            painter.setPen(m_load > 94 ? QColor(Qt::red) : m_barColor);
            painter.drawText(m_barRect, Qt::AlignHCenter, valueText());
        } else {
            const int inset = int(2 * m_scale);
            // At scale 1 the 30 by 10 groove leaves a bar of 26 by 6; a load of 50 fills 13
            // pixels, and 130 fills 26. Red starts at 95, as in the value display.
            QRect bar = m_barRect.adjusted(inset, inset, -inset, -inset);
            // An overloaded engine reads above 100: the bar stays in its groove.
            bar.setWidth(bar.width() * qMin(m_load, 100) / 100);
            painter.fillRect(bar, m_load < 95 ? m_barColor : QColor(Qt::red));
        }
    }
    QPainter(this).drawImage(0, 0, m_composed);
}

void CPULoadWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* display = menu.addAction(tr("Display value"));
    display->setCheckable(true);
    display->setChecked(m_valueDisplay);
    // Dismissing the menu returns null, which matches no action and changes nothing.
    if (menu.exec(event->globalPos()) == display) {
        m_valueDisplay = !m_valueDisplay;
        m_dirty = true;
        update();
    }
}

/*
 * Converts audio peaks into a number of lit segments and paints them in the slider's groove,
 * beneath the handle. onPeakValueChanged sets m_currentLevel, the target, and raises
 * m_displayedLevel, the painted level, to it at once. onUpdateVuMeter then steps the painted level
 * down on the timer. setSegments supplies the colours and thresholds both depend on; until it is
 * called the meter stays at zero.
 */
#include "QPulseSlider.h"

#include "AudioManager.h"

#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Each segment stands this many decibels below the next.
constexpr int kPulseSliderSegmentDb = 3;

QBrush pulseSliderBrush(const QColor& color)
{
    // An invalid colour would otherwise paint as black; here it paints nothing.
    return color.isValid() ? QBrush(color) : QBrush(Qt::NoBrush);
}

} // namespace

QPulseSlider::QPulseSlider(Qt::Orientation orientation, QWidget* parent)
    : QVexSlider(orientation, parent)
    , m_decayTimer(new QTimer(this))
{
    // Runs only while the meter stands above the last peak: a meter at rest
    // wakes no one.
    m_decayTimer->setInterval(decayIntervalMs);
    connect(m_decayTimer, &QTimer::timeout, this, &QPulseSlider::onUpdateVuMeter);
    if (AudioManager* audio = AudioManager::instance())
        connect(audio, &AudioManager::audioPeakValueChanged, this, &QPulseSlider::onPeakValueChanged);
}

void QPulseSlider::setSegments(const QMap<double, QColor>& colors, double gap, int count)
{
    m_segmentGap = gap;
    m_segmentCount = count;
    m_segmentColors.clear();

    m_segmentColors.append(colors.value(0.0));
    QVariantAnimation gradient;
    // With a duration of 100, a position along the meter in hundredths serves directly as the
    // animation's time. The animation is never started, just asked for values.
    gradient.setDuration(100);
    for (auto stop = colors.cbegin(); stop != colors.cend(); ++stop)
        gradient.setKeyValueAt(stop.key(), stop.value());
    for (int i = 1; i <= count - 2; ++i) {
        // With 4 segments the inner two sit at 0.25 and 0.5. The first and last colours are
        // appended outside the loop, so the list matches the segments from a count of 2 up.
        const double position = i * (1.0 / count);
        if (colors.contains(position)) {
            m_segmentColors.append(colors.value(position));
        } else {
            gradient.setCurrentTime(int(std::floor(position * 100.0)));
            m_segmentColors.append(gradient.currentValue().value<QColor>());
        }
    }
    m_segmentColors.append(colors.value(1.0));

    m_thresholds.clear();
    // Prepending gives ascending order, as the search in onPeakValueChanged needs: 4 segments give
    // -9, -6, -3, 0.
    for (int i = 0; i < count; ++i)
        m_thresholds.prepend(-kPulseSliderSegmentDb * i);
}

void QPulseSlider::onPeakValueChanged(float fValue)
{
    if (fValue <= 0.0f) {
        m_currentLevel = 0;
    } else if (fValue >= 1.0f) {
        // Handled apart because no threshold lies above 0 dB, so the search below would find
        // nothing. The zero case above likewise keeps the logarithm defined.
        m_currentLevel = m_segmentCount;
    } else {
        const double decibels = 20.0 * std::log10(double(fValue));
        for (int i = 0; i < m_thresholds.size(); ++i) {
            // The level is the number of thresholds at or below the peak. With -9, -6, -3, 0 a
            // peak of 0.6 is about -4.4 dB; the first threshold above it is -3 at index 2, so two
            // segments light.
            if (m_thresholds.at(i) > decibels) {
                m_currentLevel = i;
                break;
            }
        }
    }
    // Only the decay timer lowers the meter.
    if (m_currentLevel > m_displayedLevel) {
        m_displayedLevel = m_currentLevel;
        update();
    }
    // Starting a running timer would restart its interval, and peaks arriving faster than that
    // would hold the meter up.
    if (m_currentLevel < m_displayedLevel && !m_decayTimer->isActive())
        m_decayTimer->start();
}

void QPulseSlider::onUpdateVuMeter()
{
    if (m_currentLevel < m_displayedLevel) {
        --m_displayedLevel;
        update();
    }
    // Checked after the step, so the timer stops on the tick that reaches the level, or on the
    // next one if a newer peak has overtaken it.
    if (m_currentLevel >= m_displayedLevel)
        m_decayTimer->stop();
}

void QPulseSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    const bool vertical = orientation() == Qt::Vertical;
    const double length = vertical ? height() : width();
    const double breadth = vertical ? width() : height();
    // A band along the slider, centred across it.
    const auto band = [&](double start, double extent, double thickness) {
        const double side = (breadth - thickness) / 2;
        return vertical ? QRectF(side, start, thickness, extent) : QRectF(start, side, extent, thickness);
    };

    const double grooveThickness = grooveWidth();
    painter.setBrush(pulseSliderBrush(grooveColor()));
    const QRectF groove = band(0, length, grooveThickness);
    if (grooveRadius() != 0.0)
        painter.drawRoundedRect(groove, grooveRadius(), grooveRadius());
    else
        painter.drawRect(groove);

    if (m_segmentCount > 0) {
        const double gap = m_segmentGap;
        // One gap is set aside for the far end. A length of 101 with a gap of 1 and 10 segments
        // gives a pitch of 10: segments 9 long, starting at 1, 11 and so on to 91.
        const double pitch = (length - gap) / m_segmentCount;
        for (int i = 0; i < m_displayedLevel && i < m_segmentColors.size(); ++i) {
            painter.setBrush(pulseSliderBrush(m_segmentColors.at(i)));
            painter.drawRect(band(gap + i * pitch, pitch - gap, grooveThickness - 2 * gap));
        }
    }

    const QRectF handle = handleRect();
    const QColor border = currentBorderColor();
    const double borderWidth = handleBorderWidth();
    if (border.isValid() && borderWidth > 0.0)
        painter.setPen(QPen(border, borderWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(pulseSliderBrush(currentHandleFillColor()));
    painter.drawRoundedRect(handle, handleRadius(), handleRadius());

    const QSizeF indicator = indicatorMetrics();
    if (indicator.width() > 0.0 && indicator.height() > 0.0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(pulseSliderBrush(border));
        // The indicator's size is given for a vertical slider; a horizontal one swaps width and
        // height.
        QRectF mark(QPointF(), vertical ? indicator : indicator.transposed());
        mark.moveCenter(handle.center());
        painter.drawRoundedRect(mark, indicatorRadius(), indicatorRadius());
    }
}

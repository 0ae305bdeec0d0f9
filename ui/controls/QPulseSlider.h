#pragma once

#include "QVexSlider.h"

#include <QList>
#include <QMap>

class QTimer;

// A slider whose groove is a segmented level meter of the audio input's
// peak: the main tool bar's pulse-threshold slider shows beside the handle
// how loud the input is. The segments stand 3 dB apart, the last at 0 dB.
// The meter rises with each peak at once and falls one segment per tick of
// its decay timer, so a short loud peak stays readable. The timer runs only
// while the meter falls.
class QPulseSlider : public QVexSlider
{
    Q_OBJECT

public:
    static constexpr int decayIntervalMs = 50;

    // Follows the audio manager's peaks when there is one already.
    explicit QPulseSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Colours at positions 0 to 1 along the meter, the gap between segments
    // and at the ends (already scaled), and the number of segments. The
    // inner segments take the colour between the stops; the two ends take
    // the stops at 0 and at 1, and none without them.
    void setSegments(const QMap<double, QColor>& colors, double gap, int count);

    // Lit segments.
    int displayedLevel() const { return m_displayedLevel; }
    // The level of the last peak, which the meter falls towards.
    int currentLevel() const { return m_currentLevel; }
    const QList<QColor>& segmentColors() const { return m_segmentColors; }
    // One level in decibels per segment, ascending to 0.
    const QList<int>& thresholds() const { return m_thresholds; }
    // Tests stop it and step the meter themselves.
    QTimer* decayTimer() const { return m_decayTimer; }

public slots:
    void onPeakValueChanged(float fValue);
    // One step of the fall.
    void onUpdateVuMeter();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_segmentGap = 0.0;
    int m_segmentCount = 0;
    int m_displayedLevel = 0;
    int m_currentLevel = 0;
    QList<QColor> m_segmentColors;
    QList<int> m_thresholds;
    QTimer* m_decayTimer;
};

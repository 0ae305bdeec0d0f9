// The pulse slider's level meter: peaks to lit segments, the fall one
// segment a step (the test steps the decay timer's slot itself), the timer
// running only while the meter falls, the
// segment colours along the gradient and where they are painted, and the
// peaks of a real audio manager.
#include "AudioManager.h"
#include "QGlobalIni.h"
#include "QPulseSlider.h"
#include "ZenTestMain.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

using ColorStops = QMap<double, QColor>;

// The tool bar's meter: 13 segments along three colour stops.
const ColorStops kToolBarGradient{
    {0.0, QColor(0x53, 0xC7, 0x36)}, {0.5, QColor(0xFF, 0x93, 0x00)}, {1.0, QColor(0xFF, 0x31, 0x00)}};

// A meter whose decay only the test steps.
struct Meter
{
    QPulseSlider slider{Qt::Horizontal};

    Meter()
    {
        slider.setSegments(kToolBarGradient, 2, 13);
        slider.decayTimer()->stop();
    }

    void peaks(const QList<float>& values)
    {
        for (float value : values)
            slider.onPeakValueChanged(value);
    }
};

QStringList names(const QList<QColor>& colors)
{
    QStringList list;
    for (const QColor& color : colors)
        list << (color.isValid() ? color.name() : QStringLiteral("invalid"));
    return list;
}

} // namespace

class tst_QPulseSlider : public QObject
{
    Q_OBJECT

private slots:
    void peakLightsSegments_data()
    {
        QTest::addColumn<float>("peak");
        QTest::addColumn<int>("lit");

        QTest::newRow("0.5, -6.02 dB") << 0.5f << 10;
        QTest::newRow("0.001, -60 dB: none") << 0.001f << 0;
        QTest::newRow("1: all") << 1.0f << 13;
        QTest::newRow("above 1: all") << 1.5f << 13;
        QTest::newRow("0: none") << 0.0f << 0;
        QTest::newRow("negative: none") << -0.25f << 0;
        QTest::newRow("just below -36 dB") << 0.0158f << 0;
        QTest::newRow("just above -36 dB") << 0.016f << 1;
        QTest::newRow("just below -3 dB") << 0.7f << 11;
        QTest::newRow("just above -3 dB") << 0.708f << 12;
        QTest::newRow("just below 1") << 0.99f << 12;
    }

    void peakLightsSegments()
    {
        QFETCH(float, peak);
        QFETCH(int, lit);

        Meter meter;
        QCOMPARE(meter.slider.thresholds(),
                 QList<int>({-36, -33, -30, -27, -24, -21, -18, -15, -12, -9, -6, -3, 0}));
        meter.peaks({peak});
        QCOMPARE(meter.slider.currentLevel(), lit);
        QCOMPARE(meter.slider.displayedLevel(), lit);
    }

    // The meter rises at once; a lower peak leaves it where it is, and each
    // step of the decay timer lowers it one segment towards the last peak.
    void fallsOneSegmentAStep_data()
    {
        QTest::addColumn<QList<float>>("peaks");
        QTest::addColumn<QList<int>>("afterSteps");

        QTest::newRow("1 then 0: dark after 13 steps")
            << QList<float>({1.0f, 0.0f}) << QList<int>({12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0});
        QTest::newRow("1 alone stays lit") << QList<float>({1.0f}) << QList<int>({13, 13, 13});
        QTest::newRow("1 then 0.5: down to 10") << QList<float>({1.0f, 0.5f}) << QList<int>({12, 11, 10, 10});
        QTest::newRow("rising peaks") << QList<float>({0.001f, 0.5f, 1.0f}) << QList<int>({13});
    }

    void fallsOneSegmentAStep()
    {
        QFETCH(QList<float>, peaks);
        QFETCH(QList<int>, afterSteps);

        Meter meter;
        meter.peaks(peaks);
        QCOMPARE(meter.slider.displayedLevel(), 13);
        QList<int> levels;
        for (int i = 0; i < afterSteps.size(); ++i) {
            meter.slider.onUpdateVuMeter();
            levels << meter.slider.displayedLevel();
        }
        QCOMPARE(levels, afterSteps);
    }

    // The decay timer runs every 50 ms while the meter stands above the
    // last peak, and only then: a meter at rest wakes no one.
    void decayRunsOnlyWhileFalling_data()
    {
        QTest::addColumn<QList<float>>("peaks");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("lit");

        QTest::newRow("at rest") << QList<float>() << 0 << false << 0;
        QTest::newRow("a peak rises at once") << QList<float>({1.0f}) << 0 << false << 13;
        QTest::newRow("silence after a peak") << QList<float>({1.0f, 0.0f}) << 0 << true << 13;
        QTest::newRow("half way down") << QList<float>({1.0f, 0.5f}) << 2 << true << 11;
        QTest::newRow("down at the last peak") << QList<float>({1.0f, 0.5f}) << 3 << false << 10;
        QTest::newRow("a peak meets the falling meter") << QList<float>({1.0f, 0.0f, 1.0f}) << 1 << false << 13;
        QTest::newRow("falling again after it") << QList<float>({1.0f, 0.0f, 1.0f, 0.5f}) << 1 << true << 12;
    }
    void decayRunsOnlyWhileFalling()
    {
        QFETCH(QList<float>, peaks);
        QFETCH(int, steps);
        QFETCH(bool, running);
        QFETCH(int, lit);

        QPulseSlider slider(Qt::Vertical);
        slider.setSegments(kToolBarGradient, 2, 13);
        QVERIFY(!slider.decayTimer()->isActive());
        for (float peak : peaks)
            slider.onPeakValueChanged(peak);
        for (int i = 0; i < steps; ++i)
            slider.onUpdateVuMeter();
        QCOMPARE(slider.decayTimer()->isActive(), running);
        QCOMPARE(slider.decayTimer()->interval(), 50);
        QCOMPARE(slider.displayedLevel(), lit);
    }

    // Left to its own timer, the meter falls to the last peak and stops.
    void fallsByItself()
    {
        QPulseSlider slider(Qt::Vertical);
        slider.setSegments(kToolBarGradient, 2, 13);
        slider.onPeakValueChanged(1.0f);
        slider.onPeakValueChanged(0.5f);
        QTRY_COMPARE(slider.displayedLevel(), 10);
        QTRY_VERIFY(!slider.decayTimer()->isActive());
        QCOMPARE(slider.displayedLevel(), 10);
    }

    // The ends take the stops at 0 and 1; the inner segments the gradient
    // at their start, whole milliseconds of a 100 ms colour animation.
    void segmentColours_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<ColorStops>("stops");
        QTest::addColumn<QStringList>("colors");

        QTest::newRow("13: gradient at 46 and 53 ms") << 13 << kToolBarGradient
                                                      << QStringList({"#53c736", "#f19704", "#ff8d00", "#ff3100"});
        QTest::newRow("4: a segment on a stop") << 4 << kToolBarGradient
                                                << QStringList({"#53c736", "#a9ad1b", "#ff9300", "#ff3100"});
        ColorStops inner{{0.25, Qt::red}, {0.75, Qt::blue}};
        QTest::newRow("no stops at the ends") << 2 << inner << QStringList({"invalid", "invalid"});
    }

    void segmentColours()
    {
        QFETCH(int, count);
        QFETCH(ColorStops, stops);
        QFETCH(QStringList, colors);

        QPulseSlider slider(Qt::Horizontal);
        slider.setSegments(stops, 2, count);
        QStringList shown = names(slider.segmentColors());
        QCOMPARE(shown.size(), count);
        // Of 13, the ends and the two beside the middle stop.
        if (count == 13)
            shown = QStringList({shown.at(0), shown.at(6), shown.at(7), shown.at(12)});
        QCOMPARE(shown, colors);
    }

    // Segments along the groove, pitch (length - gap) / count, the lit ones
    // in their colours and the rest showing the groove.
    void paintsLitSegments()
    {
        Meter meter;
        const QColor groove(40, 40, 40);
        // 30 pixels a segment.
        meter.slider.setFixedSize(2 + 13 * 30, 20);
        meter.slider.setGroove(10, groove, 2);
        meter.slider.setHandleMetrics(8, 2, 4);
        meter.slider.setColors(Qt::gray, Qt::gray, Qt::gray, Qt::darkGray, Qt::darkGray);
        meter.slider.setFloatRange(0.0f, 1.0f, 10000);
        meter.slider.setFloatValue(0.0f);
        meter.peaks({0.5f});

        const QImage picture = meter.slider.grab().toImage();
        QStringList painted;
        QStringList expected;
        for (int i = 0; i < 13; ++i) {
            // Inside the segment, clear of the handle at the far left.
            painted << picture.pixelColor(2 + i * 30 + 14, 10).name();
            expected << (i < 10 ? meter.slider.segmentColors().at(i) : groove).name();
        }
        QCOMPARE(painted, expected);
        // Across the slider the segment stops 2 inside the groove.
        QCOMPARE(picture.pixelColor(2 + 30 + 14, 6), groove);
        QCOMPARE(picture.pixelColor(2 + 30 + 14, 7), meter.slider.segmentColors().at(1));
        // Between two segments.
        QCOMPARE(picture.pixelColor(2 + 30 + 29, 10), groove);
    }

    void followsTheAudioManager()
    {
        QTemporaryDir home;
        QGlobalIni::setFilePath(home.filePath(QStringLiteral("_global.ini")));
        {
            // No capture: the test hands the manager its peaks.
            QGlobalIni ini;
            ini.setValue(QStringLiteral("AudioInput"), -1);
        }
        auto audio = std::make_unique<AudioManager>();
        Meter meter;
        emit audio->audioPeakValueChanged(0.5f);
        QCOMPARE(meter.slider.displayedLevel(), 10);
        emit audio->audioPeakValueChanged(1.0f);
        QCOMPARE(meter.slider.displayedLevel(), 13);
        emit audio->audioPeakValueChanged(0.0f);
        QCOMPARE(meter.slider.currentLevel(), 0);
        QCOMPARE(meter.slider.displayedLevel(), 13);
        audio.reset();
        meter.slider.onUpdateVuMeter();
        QCOMPARE(meter.slider.displayedLevel(), 12);
        QGlobalIni::setFilePath(QString());
    }
};

ZEN_TEST_MAIN(tst_QPulseSlider)
#include "tst_QPulseSlider.moc"

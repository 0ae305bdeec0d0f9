// The tempo manager on a clock and a link the tests drive: taps, the MIDI
// clock, the network link's reports and phase, audio onsets and blocks,
// the choice of source and the tempo setter.
#include "BpmManager.h"
#include "CMidiDevice.h"
#include "CMidiManager.h"
#include "CMidiMessage.h"
#include "CTempoEstimator.h"
#include "ClickTrack.h"
#include "FakeBpmServices.h"
#include "FakeMidiBackend.h"
#include "QGlobalIni.h"
#include "ZenTestMain.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The dialogs and view refreshes the manager asks for, written down
// instead of shown.
struct BpmRig : FakeBpmRig
{
    BpmRig()
    {
        BpmManager::UserInterface ui;
        ui.information = [this](const QString &title, const QString &text) { dialogs << title + ": " + text; };
        ui.updateView = [this] { ++refreshes; };
        manager->setUserInterface(std::move(ui));
    }

    // The gaps between the timeouts of the next `count` beats.
    QList<qint64> nextGaps(int count)
    {
        QList<qint64> gaps;
        qint64 last = clock.now;
        for (int i = 0; i < count && clock.timer->isActive(); ++i) {
            clock.advance(clock.timer->remainingTime());
            gaps << clock.now - last;
            last = clock.now;
        }
        return gaps;
    }

    QStringList dialogs;
    int refreshes = 0;
};

class FakeAudioInput : public QObject, public IBpmAudioInput
{
    Q_OBJECT
public:
    bool hasInputDevice() const override { return device; }
    int sampleRate() const override { return rate; }
    QObject *blockSource() override { return this; }
    bool device = true;
    int rate = 44100;
signals:
    void audioDataReady(int count, float *samples);
    void audioSilenceReady(int count);
};

class FakeEstimator : public IBpmEstimator
{
public:
    explicit FakeEstimator(double estimate) : m_estimate(estimate) {}
    void reset() override { ++resets; }
    void process(const float *s, int count) override
    {
        samples += count;
        silent += int(std::count(s, s + count, 0.0f));
    }
    double estimateTempo() const override { return m_estimate; }
    int resets = 0;
    int samples = 0;
    int silent = 0;

private:
    double m_estimate;
};

CMidiMessage clockMessage(int status, double time)
{
    CMidiMessage message(CMidiMessageData(QByteArray(1, char(status))), QStringLiteral("Clock"));
    message.data.time = time;
    return message;
}

const QString kNoClockText =
    QStringLiteral("MIDI Error: No MIDI Clock is selected. Please select a MIDI clock input in your MIDI Devices.");
const QString kNoAudioText =
    QStringLiteral("Bpm source Error: No audio input device selected. Go to the Settings window to select it.");

} // namespace

class TestBpmManager : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static int storedSource()
    {
        const QGlobalIni ini;
        return ini.value(QStringLiteral("BPMSource"), -1).toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
    }
    void init()
    {
        QGlobalIni ini;
        ini.clear();
    }
    // Choosing the MIDI clock makes the MIDI manager.
    void cleanup() { CMidiManager::deleteInstance(); }

    void fresh()
    {
        BpmRig rig;
        QCOMPARE(BpmManager::instance(), rig.manager.get());
        QCOMPARE(rig.manager->tempo(), 120.0);
        QCOMPARE(rig.manager->source(), int(BpmManager::Tap));
        QCOMPARE(rig.nextGaps(3), (QList<qint64>{500, 500, 500}));
        QCOMPARE(rig.manager->beatCount(), 3);
        QVERIFY(!rig.link->enabled);
        rig.manager.reset();
        QCOMPARE(BpmManager::instance(), nullptr);
    }

    // Gaps in ms between taps (the first tap comes first), starting from
    // 90 BPM; the tempo after each tap.
    void taps_data()
    {
        QTest::addColumn<QList<int>>("gaps");
        QTest::addColumn<QList<double>>("tempi");
        QTest::addColumn<int>("interval");
        QTest::newRow("500 ms: 120 from the second tap") << QList<int>{500, 500} << QList<double>{90, 120, 120} << 500;
        QTest::newRow("a pause of 1600 ms keeps the tempo, then starts anew")
            << QList<int>{400, 1600, 500} << QList<double>{90, 150, 150, 120} << 500;
        QTest::newRow("150 ms starts a series") << QList<int>{400, 150, 500} << QList<double>{90, 150, 150, 120} << 500;
        QTest::newRow("1500 ms still counts") << QList<int>{1500} << QList<double>{90, 40} << 1500;
        QTest::newRow("200 ms still counts") << QList<int>{200} << QList<double>{90, 300} << 200;
        QList<int> twelve{1000};
        QList<double> twelveTempi{90, 60};
        for (int i = 0; i < 11; ++i) {
            twelve << 400;
            // The mean of the series until the 1000 ms gap drops out.
            twelveTempi << (i < 9 ? 60000.0 / double((1000 + 400 * (i + 1)) / (i + 2)) : 150.0);
        }
        QTest::newRow("a 1000 ms gap, then 12 taps 400 ms apart: only the last 10 gaps count") << twelve << twelveTempi << 400;
        QTest::newRow("333, 333, 334: the mean is truncated")
            << QList<int>{333, 333, 334} << QList<double>{90, 60000.0 / 333, 60000.0 / 333, 60000.0 / 333} << 333;
    }
    void taps()
    {
        QFETCH(QList<int>, gaps);
        QFETCH(QList<double>, tempi);
        QFETCH(int, interval);
        BpmRig rig;
        QVERIFY(rig.manager->setTempo(90, false));
        rig.manager->resetBeatCount();
        QSignalSpy changes(rig.manager.get(), SIGNAL(tempoChanged(qreal)));

        QList<double> seen;
        rig.manager->tap();
        seen << rig.manager->tempo();
        for (int i = 0; i < gaps.size(); ++i) {
            // The timer's own beats stay out of the count: only taps beat here.
            rig.clock.now += gaps.at(i);
            rig.manager->tap();
            seen << rig.manager->tempo();
            QCOMPARE(rig.manager->beatCount(), i + 2);
            // The beat falls on the tap: the timer starts over from it.
            QCOMPARE(rig.clock.timer->remainingTime(), rig.clock.timer->interval());
        }
        QCOMPARE(seen, tempi);
        QCOMPARE(rig.manager->interval(), qint64(interval));
        QCOMPARE(rig.clock.timer->interval(), interval);
        QCOMPARE(changes.size(), std::count_if(gaps.begin(), gaps.end(), [](int g) { return g >= 200 && g <= 1500; }));
    }

    // Taps in the other sources: the audio source is re-phased once onto
    // the tap, MIDI clock and link ignore it.
    void tapInOtherSources_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("beats");
        QTest::addColumn<QList<qint64>>("gaps");
        QTest::newRow("audio") << 1 << 1 << QList<qint64>{500, 600, 600};
        QTest::newRow("MIDI clock") << 2 << 0 << QList<qint64>{};
        QTest::newRow("link") << 3 << 0 << QList<qint64>{100, 500, 500};
    }
    void tapInOtherSources()
    {
        QFETCH(int, source);
        QFETCH(int, beats);
        QFETCH(QList<qint64>, gaps);
        BpmRig rig;
        FakeAudioInput input;
        rig.manager->setAudioInput(&input, nullptr);
        rig.manager->setSource(source);
        rig.clock.advance(100);
        // A new tempo that the running timer has not taken yet.
        QVERIFY(rig.manager->setTempo(100, false));
        rig.manager->resetBeatCount();
        rig.manager->tap();
        rig.clock.now += 300;
        rig.manager->tap();
        QCOMPARE(rig.manager->beatCount(), 2 * beats);
        QCOMPARE(rig.manager->tempo(), 100.0);
        QCOMPARE(rig.nextGaps(3), gaps);
    }

    // A script of clock messages: "FA", "FB", "FC", "beat s" (24 ticks spread
    // over s seconds), "ticks n s" (n ticks over s seconds), "wait s".
    void midiClock_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QList<double>>("tempi"); // after each step
        QTest::addColumn<int>("beats");
        QTest::addColumn<int>("interval");
        QTest::newRow("0.5 s beats: 120 from the second")
            << QStringList{"FA", "beat 0.5", "beat 0.5", "beat 0.5"} << QList<double>{90, 90, 120, 120} << 4 << 500;
        QTest::newRow("three-beat mean")
            << QStringList{"FA", "beat 0.5", "beat 0.5", "beat 0.5", "beat 0.4", "beat 0.4", "beat 0.4"}
            << QList<double>{90, 90, 120, 120, 60 / 0.46666667, 60 / 0.43333333, 150} << 7 << 400;
        QTest::newRow("FA beats at once and restarts the mean")
            << QStringList{"FA", "beat 0.5", "beat 0.4", "beat 0.4", "ticks 12 0.2", "FA", "beat 0.5", "beat 0.5"}
            << QList<double>{90, 90, 150, 150, 150, 150, 150, 120} << 7 << 500;
        QTest::newRow("FC: the pause after a stop is no beat")
            << QStringList{"FA", "beat 0.5", "beat 0.5", "FC", "wait 10", "beat 0.4", "beat 0.4"}
            << QList<double>{90, 90, 120, 120, 120, 120, 60 / 0.45} << 5 << 450;
        QTest::newRow("FB does nothing")
            << QStringList{"FA", "beat 0.5", "FB", "beat 0.5"} << QList<double>{90, 90, 90, 120} << 3 << 500;
        QTest::newRow("equal time stamps change nothing")
            << QStringList{"FA", "beat 0.5", "beat 0.5", "beat 0", "beat 0.5"} << QList<double>{90, 90, 120, 120, 120}
            << 5 << 500;
        QTest::newRow("tempi outside 20 to 999 BPM are glitches")
            << QStringList{"FA", "beat 0.5", "beat 0.5", "beat 3.5", "beat 0.05", "beat 0.5"}
            << QList<double>{90, 90, 120, 120, 120, 120} << 6 << 500;
    }
    void midiClock()
    {
        QFETCH(QStringList, script);
        QFETCH(QList<double>, tempi);
        QFETCH(int, beats);
        QFETCH(int, interval);
        BpmRig rig;
        QVERIFY(rig.manager->setTempo(90, false));
        rig.manager->setSource(BpmManager::MidiClock);
        rig.manager->resetBeatCount();

        double time = 1.0;
        QList<double> seen;
        for (const QString &step : script) {
            const QStringList words = step.split(' ');
            const QString kind = words.at(0);
            if (kind == "FA" || kind == "FB" || kind == "FC") {
                rig.manager->onMidiClockReceived(clockMessage(kind.toInt(nullptr, 16), time));
            } else if (kind == "wait") {
                time += words.at(1).toDouble();
            } else {
                const int ticks = kind == "beat" ? 24 : words.at(1).toInt();
                const double span = words.last().toDouble();
                for (int i = 1; i <= ticks; ++i)
                    rig.manager->onMidiClockReceived(clockMessage(0xF8, time + span * i / ticks));
                time += span;
            }
            seen << rig.manager->tempo();
        }
        QCOMPARE(seen.size(), tempi.size());
        for (int i = 0; i < seen.size(); ++i)
            QVERIFY2(std::abs(seen.at(i) - tempi.at(i)) < 1e-4,
                     qPrintable(QStringLiteral("step %1: %2").arg(i).arg(seen.at(i), 0, 'g', 10)));
        QCOMPARE(rig.manager->beatCount(), beats);
        QCOMPARE(rig.manager->interval(), qint64(interval));
        // Beats come from the clock only.
        QVERIFY(!rig.clock.timer->isActive());
    }

    // Over a long run each beat stands where the clock's 24th tick puts it:
    // nothing carries the beat on at a rounded interval between clock beats,
    // so a tempo whose beat is no whole number of milliseconds does not walk
    // away from the clock, with or without jitter on the ticks.
    void midiClockHoldsPhase_data()
    {
        QTest::addColumn<double>("bpm");
        QTest::addColumn<double>("jitter"); // seconds, alternating sign
        QTest::newRow("126 BPM, 476.19 ms beats") << 126.0 << 0.0;
        QTest::newRow("133.7 BPM") << 133.7 << 0.0;
        QTest::newRow("90.5 BPM") << 90.5 << 0.0;
        QTest::newRow("126 BPM, ticks 0.3 ms early and late") << 126.0 << 0.0003;
    }
    void midiClockHoldsPhase()
    {
        QFETCH(double, bpm);
        QFETCH(double, jitter);
        constexpr int kBeats = 64;
        BpmRig rig;
        QVERIFY(rig.manager->setTempo(120, false));
        rig.manager->setSource(BpmManager::MidiClock);
        QList<qint64> beats;
        QObject::connect(rig.manager.get(), &BpmManager::beat, [&] { beats << rig.clock.now; });

        const double start = double(rig.clock.now) / 1000.0;
        const double beatLength = 60.0 / bpm;
        rig.manager->onMidiClockReceived(clockMessage(0xFA, start));
        for (int tick = 1; tick <= kBeats * 24; ++tick) {
            const double time = start + beatLength * tick / 24 + (tick % 2 ? jitter : -jitter);
            // A timer running between the clock's beats would time out on the way.
            rig.clock.advance(qRound64(time * 1000.0) - rig.clock.now);
            rig.manager->onMidiClockReceived(clockMessage(0xF8, time));
        }

        QCOMPARE(beats.size(), kBeats + 1);
        qint64 drift = 0;
        for (int n = 0; n <= kBeats; ++n)
            drift = qMax(drift, qAbs(beats.at(n) - qRound64((start + n * beatLength) * 1000.0)));
        QVERIFY2(drift <= 1, qPrintable(QStringLiteral("%1 ms off the clock").arg(drift)));
        QVERIFY(std::abs(rig.manager->tempo() - bpm) < 0.01);
    }

    // The clock reaches the manager through the MIDI manager while the
    // source is 2, and no longer once another source is chosen.
    void midiClockThroughTheMidiManager()
    {
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Clock")};
        CMidiManager *midi = CMidiManager::instance();
        midi->scan();
        CMidiDevice *device = midi->deviceByName(QStringLiteral("Clock"));
        QVERIFY(device && device->openClock());
        midi->setClockInput(device->input());

        BpmRig rig;
        rig.manager->setSource(BpmManager::MidiClock);
        QVERIFY(rig.dialogs.isEmpty());
        rig.manager->resetBeatCount();
        QVERIFY(backend.deliver(0, QByteArray::fromHex("fa"), 0.1));
        for (int i = 0; i < 48; ++i)
            QVERIFY(backend.deliver(0, QByteArray::fromHex("f8"), 0.4 / 24));
        QCOMPARE(rig.manager->beatCount(), 3);
        QVERIFY(std::abs(rig.manager->tempo() - 150.0) < 1e-3);

        rig.manager->setSource(BpmManager::Tap);
        for (int i = 0; i < 24; ++i)
            QVERIFY(backend.deliver(0, QByteArray::fromHex("f8"), 0.5 / 24));
        QCOMPARE(rig.manager->beatCount(), 3);
        rig.manager.reset();
        CMidiManager::deleteInstance();
    }

    // Choosing a source: what starts, what the user is told, what is stored.
    void setSource_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("clockInput");
        QTest::addColumn<bool>("audioDevice");
        QTest::addColumn<bool>("timerRuns");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("linkCalls");
        QTest::addColumn<int>("stored");
        QTest::newRow("tap") << 0 << false << true << true << QString() << QStringList() << 0;
        QTest::newRow("audio") << 1 << false << true << true << QString() << QStringList() << 1;
        QTest::newRow("audio without a device") << 1 << false << false << false << kNoAudioText << QStringList() << 1;
        QTest::newRow("MIDI clock") << 2 << true << true << false << QString() << QStringList() << 2;
        QTest::newRow("MIDI clock without a clock input") << 2 << false << true << false << kNoClockText << QStringList()
                                                          << 2;
        QTest::newRow("link") << 3 << false << true << false << QString() << QStringList{"enable 1", "sync 1"} << 3;
        QTest::newRow("no such source") << 7 << false << true << false << QString() << QStringList() << -1;
    }
    void setSource()
    {
        QFETCH(int, source);
        QFETCH(bool, clockInput);
        QFETCH(bool, audioDevice);
        QFETCH(bool, timerRuns);
        QFETCH(QString, dialog);
        QFETCH(QStringList, linkCalls);
        QFETCH(int, stored);
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Clock")};
        if (clockInput) {
            CMidiManager::instance()->scan();
            CMidiDevice *device = CMidiManager::instance()->deviceByName(QStringLiteral("Clock"));
            QVERIFY(device && device->openClock());
            CMidiManager::instance()->setClockInput(device->input());
        }
        BpmRig rig;
        FakeAudioInput input;
        input.device = audioDevice;
        rig.manager->setAudioInput(&input, nullptr);
        // Stopped first, to see what the source starts.
        rig.clock.timer->stop();
        rig.manager->setSource(source);
        QCOMPARE(rig.clock.timer->isActive(), timerRuns);
        QCOMPARE(rig.dialogs, dialog.isEmpty() ? QStringList() : QStringList{dialog});
        QCOMPARE(rig.link->log, linkCalls);
        QCOMPARE(rig.refreshes, linkCalls.isEmpty() ? 0 : 1);
        QCOMPARE(storedSource(), stored);
        QCOMPARE(rig.manager->source(), stored < 0 ? 0 : stored);

        // Leaving the source undoes what choosing it did.
        rig.link->log.clear();
        rig.manager->setSource(BpmManager::Tap);
        QVERIFY(rig.clock.timer->isActive());
        QCOMPARE(rig.link->log, source == 3 ? (QStringList{"enable 0", "sync 0"}) : QStringList());
        QCOMPARE(rig.link->enabled, false);
        rig.manager->resetBeatCount();
        CMidiManager::instance()->onMessage(clockMessage(0xFA, 1.0));
        QCOMPARE(rig.manager->beatCount(), 0);
        rig.manager.reset();
    }

    // The tempo itself: what is refused leaves tempo and timer alone;
    // with atNextBeat the running beat ends at the old interval.
    void setTempo_data()
    {
        QTest::addColumn<double>("bpm");
        QTest::addColumn<bool>("atNextBeat");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QList<qint64>>("gaps");
        const QList<qint64> unchanged{500, 500, 500};
        QTest::newRow("100") << 100.0 << false << true << unchanged;
        QTest::newRow("100 at the next beat") << 100.0 << true << true << QList<qint64>{500, 600, 600};
        QTest::newRow("60000: 1 ms") << 60000.0 << true << true << QList<qint64>{500, 1, 1};
        QTest::newRow("0") << 0.0 << true << false << unchanged;
        QTest::newRow("negative") << -120.0 << true << false << unchanged;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << true << false << unchanged;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << true << false << unchanged;
        QTest::newRow("above 60000: 0 ms") << 60001.0 << true << false << unchanged;
    }
    void setTempo()
    {
        QFETCH(double, bpm);
        QFETCH(bool, atNextBeat);
        QFETCH(bool, accepted);
        QFETCH(QList<qint64>, gaps);
        BpmRig rig;
        QSignalSpy changes(rig.manager.get(), SIGNAL(tempoChanged(qreal)));
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Tempo refused")));
        QCOMPARE(rig.manager->setTempo(bpm, atNextBeat), accepted);
        QCOMPARE(changes.size(), accepted ? 1 : 0);
        QCOMPARE(rig.manager->tempo(), accepted ? bpm : 120.0);
        QCOMPARE(rig.manager->interval(), accepted ? qint64(60000.0 / bpm) : qint64(500));
        QCOMPARE(rig.nextGaps(3), gaps);
    }

    // Link's reports, each made on a thread of the link's.
    void linkPeerAndTempo_data()
    {
        QTest::addColumn<double>("phase");
        QTest::addColumn<QList<qint64>>("gaps");
        QTest::newRow("on the beat") << 0.0 << QList<qint64>{487, 487};
        QTest::newRow("a quarter past") << 0.25 << QList<qint64>{365, 487, 487};
    }
    void linkPeerAndTempo()
    {
        QFETCH(double, phase);
        QFETCH(QList<qint64>, gaps);
        BpmRig rig;
        rig.manager->setSource(BpmManager::NetworkLink);
        rig.clock.advance(200);
        rig.link->sessionTempo = 123;
        rig.link->sessionPhase = phase;
        QSignalSpy peers(rig.manager.get(), &BpmManager::changeNumPeers);
        rig.link->reportPeers(1);
        QCOMPARE(peers.size(), 1);
        QCOMPARE(rig.manager->tempo(), 123.0);
        QCOMPARE(rig.manager->interval(), qint64(487));
        QCOMPARE(rig.nextGaps(gaps.size()), gaps);

        // The link's own report of the same tempo changes nothing more.
        QSignalSpy changes(rig.manager.get(), SIGNAL(tempoChanged(qreal)));
        rig.link->reportTempo(123);
        QCOMPARE(changes.size(), 0);
        // A second peer neither.
        rig.link->sessionTempo = 90;
        rig.link->reportPeers(2);
        QCOMPARE(rig.manager->tempo(), 123.0);
    }

    void linkTempoShortensOneInterval()
    {
        BpmRig rig;
        rig.manager->setSource(BpmManager::NetworkLink);
        QVERIFY(rig.manager->setTempo(90, false));
        rig.link->sessionPhase = 0.25;
        rig.link->reportTempo(120);
        QCOMPARE(rig.manager->tempo(), 120.0);
        QCOMPARE(rig.nextGaps(3), (QList<qint64>{375, 500, 500}));
    }

    // The phase check falls on the beat that ends an interval cut for a
    // tempo report: the check's own cut holds for the beat after it.
    void linkCheckRightAfterACut()
    {
        BpmRig rig;
        rig.manager->setSource(BpmManager::NetworkLink);
        rig.link->playing = true;
        QCOMPARE(rig.nextGaps(11).count(500), 11);
        QCOMPARE(rig.link->phaseReads, 0);
        rig.link->sessionPhase = 0.25;
        rig.link->reportTempo(125);
        rig.link->sessionPhase = 0.5;
        QCOMPARE(rig.nextGaps(3), (QList<qint64>{360, 240, 480}));
        QCOMPARE(rig.link->phaseReads, 2);
    }

    void linkAloneAgainRestarts()
    {
        BpmRig rig;
        rig.manager->setSource(BpmManager::NetworkLink);
        rig.link->log.clear();
        rig.link->reportPeers(0);
        QCOMPARE(rig.link->log, (QStringList{"enable 0", "enable 1"}));
        QVERIFY(rig.link->enabled);
        // Not while the link is off.
        rig.link->enabled = false;
        rig.link->log.clear();
        rig.link->reportPeers(0);
        QCOMPARE(rig.link->log, QStringList());
    }

    void linkStartStop()
    {
        BpmRig rig;
        rig.manager->setSource(BpmManager::NetworkLink);
        rig.link->reportPlaying(false);
        QVERIFY(!rig.clock.timer->isActive());
        QCOMPARE(rig.clock.advance(2000), QList<qint64>());
        rig.link->sessionPhase = 0.5;
        rig.link->reportPlaying(true);
        QCOMPARE(rig.nextGaps(3), (QList<qint64>{250, 500, 500}));
        rig.link->sessionPhase = 0.0;
        rig.link->reportPlaying(false);
        rig.link->reportPlaying(true);
        QCOMPARE(rig.nextGaps(2), (QList<qint64>{500, 500}));
    }

    // Reports already on their way when the link was switched off change
    // nothing in the source chosen since.
    void linkReportsAfterLeaving()
    {
        BpmRig rig;
        rig.manager->setSource(BpmManager::NetworkLink);
        rig.manager->setSource(BpmManager::Tap);
        rig.link->sessionTempo = 140;
        rig.link->reportPeers(1);
        rig.link->reportTempo(140);
        rig.link->reportPlaying(false);
        QCOMPARE(rig.manager->tempo(), 120.0);
        QVERIFY(rig.clock.timer->isActive());
    }

    // While the link plays, every eleventh beat reads the phase, and only a
    // phase well away from the beat shortens the next interval.
    void linkPhaseCheck_data()
    {
        QTest::addColumn<double>("phase");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("corrected");
        QTest::newRow("0.5") << 0.5 << true << true;
        QTest::newRow("0.11") << 0.11 << true << true;
        QTest::newRow("0.89") << 0.89 << true << true;
        QTest::newRow("0.1") << 0.1 << true << false;
        QTest::newRow("0.9") << 0.9 << true << false;
        QTest::newRow("0.05") << 0.05 << true << false;
        QTest::newRow("0.95") << 0.95 << true << false;
        QTest::newRow("0.5, not playing") << 0.5 << false << false;
    }
    void linkPhaseCheck()
    {
        QFETCH(double, phase);
        QFETCH(bool, playing);
        QFETCH(bool, corrected);
        BpmRig rig;
        rig.manager->setSource(BpmManager::NetworkLink);
        rig.link->playing = playing;
        rig.link->sessionPhase = phase;
        const QList<qint64> gaps = rig.nextGaps(40);
        QCOMPARE(gaps.size(), 40);
        QList<int> shortened;
        for (int i = 0; i < gaps.size(); ++i) {
            if (gaps.at(i) != 500) {
                QCOMPARE(gaps.at(i), qint64(500 * (1.0 - phase)));
                shortened << i;
            }
        }
        // Beats 12, 23 and 34 read the phase; the gap after each is the one cut.
        QCOMPARE(shortened, corrected ? (QList<int>{12, 23, 34}) : QList<int>());
        QCOMPARE(rig.link->phaseReads, playing ? 3 : 0);
    }

    // A beat the event loop hands over late moves none after it: an
    // interval cut to meet the session's phase, and the one set back after
    // it, count from when their beats were due.
    void lateBeatKeepsTheGrid_data()
    {
        QTest::addColumn<int>("lateBeat"); // 0 the cut beat, 1 the one after
        QTest::addColumn<qint64>("late");
        QTest::newRow("on time") << 0 << qint64(0);
        QTest::newRow("cut beat 1 ms late") << 0 << qint64(1);
        QTest::newRow("cut beat 60 ms late") << 0 << qint64(60);
        QTest::newRow("cut beat 300 ms late") << 0 << qint64(300);
        QTest::newRow("next beat 105 ms late") << 1 << qint64(105);
        QTest::newRow("next beat 499 ms late") << 1 << qint64(499);
    }
    void lateBeatKeepsTheGrid()
    {
        QFETCH(int, lateBeat);
        QFETCH(qint64, late);
        BpmRig rig;
        rig.manager->setSource(BpmManager::NetworkLink);
        rig.link->playing = true;
        rig.link->sessionPhase = 0.3;
        // Beat 12 reads the phase and cuts the interval after it.
        rig.nextGaps(12);
        QCOMPARE(rig.link->phaseReads, 1);
        rig.link->sessionPhase = 0.0;
        const qint64 cutBeat = rig.clock.timer->deadline();
        QCOMPARE(cutBeat - rig.clock.now, qint64(350));
        QList<qint64> due;
        for (int beat = 0; beat < 4; ++beat)
            due << rig.clock.fireLate(beat == lateBeat ? late : 0);
        due << rig.clock.timer->deadline();
        for (int beat = 0; beat < due.size(); ++beat) {
            const qint64 off = due.at(beat) - (cutBeat + 500 * beat);
            QVERIFY2(qAbs(off) <= 2, qPrintable(QStringLiteral("beat %1 is %2 ms off").arg(beat).arg(off)));
        }
        QCOMPARE(rig.manager->beatCount(), 16);
    }

    // Every 50th onset moves the beat onto itself, unless it is within
    // 100 ms of the timer's beat; then the next onset tries again.
    void onsets_data()
    {
        QTest::addColumn<QList<int>>("offsets"); // of the 50th and later onsets, ms after the timer's beat
        QTest::addColumn<int>("rephasedAt");     // index into offsets; -1 none
        QTest::newRow("mid-beat") << QList<int>{250} << 0;
        QTest::newRow("101 ms after") << QList<int>{101} << 0;
        QTest::newRow("101 ms before") << QList<int>{399} << 0;
        QTest::newRow("100 ms after, then mid-beat") << QList<int>{100, 250} << 1;
        QTest::newRow("100 ms before, then mid-beat") << QList<int>{400, 250} << 1;
        QTest::newRow("on the beat three times") << QList<int>{10, 30, 480, 200} << 3;
    }
    void onsets()
    {
        QFETCH(QList<int>, offsets);
        QFETCH(int, rephasedAt);
        BpmRig rig;
        FakeAudioInput input;
        rig.manager->setAudioInput(&input, nullptr);
        rig.manager->setSource(BpmManager::AudioInput);
        for (int i = 0; i < 49; ++i) {
            rig.clock.advance(20);
            rig.manager->onAudioOnset();
        }
        rig.clock.advance(rig.clock.timer->remainingTime());
        for (int i = 0; i < offsets.size(); ++i) {
            const qint64 beatAt = rig.clock.now;
            rig.clock.advance(offsets.at(i));
            rig.manager->resetBeatCount();
            rig.manager->onAudioOnset();
            const bool rephased = i == rephasedAt;
            QCOMPARE(rig.manager->beatCount(), rephased ? 1 : 0);
            QCOMPARE(rig.clock.timer->remainingTime(), rephased ? 500 : int(beatAt + 500 - rig.clock.now));
            if (!rephased)
                rig.clock.advance(rig.clock.timer->remainingTime());
        }
        // The count starts over: the next 49 onsets leave the beat alone.
        rig.manager->resetBeatCount();
        for (int i = 0; i < 49; ++i) {
            rig.clock.now += 5;
            rig.manager->onAudioOnset();
        }
        QCOMPARE(rig.manager->beatCount(), 0);
        QCOMPARE(rig.manager->source(), int(BpmManager::AudioInput));
    }

    // Every 200th block asks the estimator, loud or quiet: a quiet block is
    // silence to the estimator, and time passes in it. A new estimate
    // becomes the tempo from the next beat on.
    void audioBlocks_data()
    {
        QTest::addColumn<int>("loudEvery"); // one loud block in so many; 0 none
        QTest::newRow("all loud") << 1;
        QTest::newRow("one loud in five, as a click track") << 5;
        QTest::newRow("all quiet") << 0;
    }
    void audioBlocks()
    {
        QFETCH(int, loudEvery);
        BpmRig rig;
        FakeAudioInput input;
        FakeEstimator *estimator = nullptr;
        int made = 0;
        rig.manager->setAudioInput(&input, [&](int rate, double low, double high) {
            ++made;
            auto e = std::make_unique<FakeEstimator>(rate == 44100 && low == 60 && high == 500 ? 100.0 : 0.0);
            estimator = e.get();
            return e;
        });
        rig.manager->setSource(BpmManager::AudioInput);
        QCOMPARE(made, 1);
        QVector<float> loud(64, 0.5f);
        int loudBlocks = 0;
        const auto block = [&](int i) {
            if (loudEvery > 0 && i % loudEvery == 0) {
                ++loudBlocks;
                emit input.audioDataReady(loud.size(), loud.data());
            } else {
                emit input.audioSilenceReady(loud.size());
            }
        };
        rig.clock.advance(100);
        for (int i = 0; i < 199; ++i)
            block(i);
        QCOMPARE(rig.manager->tempo(), 120.0);
        QCOMPARE(estimator->resets, 0);
        block(199);
        QCOMPARE(rig.manager->tempo(), 100.0);
        QCOMPARE(estimator->samples, 200 * 64);
        QCOMPARE(estimator->silent, (200 - loudBlocks) * 64);
        QCOMPARE(estimator->resets, 1);
        QCOMPARE(rig.nextGaps(3), (QList<qint64>{400, 600, 600}));
        // Choosing the source again reuses the estimator.
        rig.manager->setSource(BpmManager::AudioInput);
        QCOMPARE(made, 1);
        QCOMPARE(estimator->resets, 2);

        // Another source hears no block.
        rig.manager->setSource(BpmManager::Tap);
        emit input.audioDataReady(loud.size(), loud.data());
        emit input.audioSilenceReady(loud.size());
        QCOMPARE(estimator->samples, 200 * 64);
    }

    // Chosen without an input, the audio source starts with the first block
    // once there is one, whether or not an earlier start made its estimator.
    void audioSourceStartsWithTheFirstBlock_data()
    {
        QTest::addColumn<bool>("startedBefore");
        QTest::addColumn<bool>("quiet");
        QTest::newRow("first start, quiet block") << false << true;
        QTest::newRow("first start, loud block") << false << false;
        QTest::newRow("started before, quiet block") << true << true;
        QTest::newRow("started before, loud block") << true << false;
    }
    void audioSourceStartsWithTheFirstBlock()
    {
        QFETCH(bool, startedBefore);
        QFETCH(bool, quiet);
        BpmRig rig;
        FakeAudioInput input;
        FakeEstimator *estimator = nullptr;
        int made = 0;
        rig.manager->setAudioInput(&input, [&](int, double, double) {
            ++made;
            auto e = std::make_unique<FakeEstimator>(100.0);
            estimator = e.get();
            return e;
        });
        if (startedBefore) {
            rig.manager->setSource(BpmManager::AudioInput);
            rig.manager->setSource(BpmManager::Tap);
        }
        QCOMPARE(made, startedBefore ? 1 : 0);
        // As a MIDI clock leaves it.
        rig.clock.timer->stop();
        input.device = false;
        rig.manager->setSource(BpmManager::AudioInput);
        QCOMPARE(rig.dialogs, QStringList{kNoAudioText});
        QCOMPARE(storedSource(), int(BpmManager::AudioInput));
        QVERIFY(!rig.clock.timer->isActive());

        input.device = true;
        float samples[64] = {0.5f};
        for (int i = 0; i < 200; ++i) {
            if (quiet)
                emit input.audioSilenceReady(64);
            else
                emit input.audioDataReady(64, samples);
            QVERIFY(rig.clock.timer->isActive());
        }
        QCOMPARE(made, 1);
        QCOMPARE(rig.dialogs.size(), 1);
        QCOMPARE(rig.manager->tempo(), 100.0);
    }

    // The estimator hears every input at 44.1 kHz: another input at another
    // rate starts its stretch over, its samples converted, and a block
    // counts for its length in time, so a stretch lasts as long at any rate.
    void estimatorFollowsTheRate()
    {
        BpmRig rig;
        FakeAudioInput input;
        QList<int> rates;
        FakeEstimator *estimator = nullptr;
        rig.manager->setAudioInput(&input, [&](int rate, double, double) {
            rates << rate;
            auto e = std::make_unique<FakeEstimator>(100.0);
            estimator = e.get();
            return e;
        });
        rig.manager->setSource(BpmManager::AudioInput);
        for (int i = 0; i < 150; ++i)
            emit input.audioSilenceReady(64);
        QCOMPARE(estimator->samples, 150 * 64);
        input.rate = 48000;
        // 200 blocks at 44.1 kHz last as long as 217.7 at 48 kHz.
        for (int i = 0; i < 217; ++i)
            emit input.audioSilenceReady(64);
        QCOMPARE(rates, QList<int>{44100});
        QCOMPARE(estimator->resets, 1);
        QCOMPARE(rig.manager->tempo(), 120.0);
        emit input.audioSilenceReady(64);
        QCOMPARE(rig.manager->tempo(), 100.0);
        const int converted = estimator->samples - 150 * 64;
        QVERIFY2(qAbs(converted - 218 * 64 * 44100 / 48000) <= 1, qPrintable(QString::number(converted)));
    }

    // The same click track captured at 44.1, 48 and 96 kHz, in the audio
    // manager's blocks of 1024 (a block quieter than 0.001 sent as
    // silence), read by the real estimator: the same tempo at every rate.
    void clickTrackAtEveryRate_data()
    {
        QTest::addColumn<int>("bpm");
        for (const int bpm : {90, 128, 174})
            QTest::addRow("%d BPM", bpm) << bpm;
    }
    void clickTrackAtEveryRate()
    {
        QFETCH(int, bpm);
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QFAIL("ffmpeg is missing (scripts/install-deps.sh installs it)");
        QList<double> tempi;
        for (const int rate : {44100, 48000, 96000}) {
            const QString file = m_dir.filePath(QStringLiteral("click%1_%2.f32").arg(bpm).arg(rate));
            const QString error = writeClickTrack(bpm, {"-ac", "1", "-f", "f32le", file}, rate);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVector<float> samples = readClickTrack(file);
            QCOMPARE(samples.size(), 20 * rate);

            BpmRig rig;
            FakeAudioInput input;
            input.rate = rate;
            rig.manager->setAudioInput(&input, CTempoEstimator::factory());
            rig.manager->setSource(BpmManager::AudioInput);
            constexpr int kBlock = 1024;
            for (int at = 0; at + kBlock <= samples.size(); at += kBlock) {
                float *block = samples.data() + at;
                const float peak = std::abs(*std::max_element(block, block + kBlock, [](float a, float b) {
                    return std::abs(a) < std::abs(b);
                }));
                if (peak >= 0.001f)
                    emit input.audioDataReady(kBlock, block);
                else
                    emit input.audioSilenceReady(kBlock);
            }
            tempi << rig.manager->tempo();
        }
        const QString seen = QStringLiteral("%1, %2, %3").arg(tempi.at(0)).arg(tempi.at(1)).arg(tempi.at(2));
        QVERIFY2(std::fabs(tempi.at(0) - bpm) <= 1.0, qPrintable(seen));
        QVERIFY2(std::fabs(tempi.at(1) - tempi.at(0)) <= 0.5, qPrintable(seen));
        QVERIFY2(std::fabs(tempi.at(2) - tempi.at(0)) <= 0.5, qPrintable(seen));
    }
};

ZEN_TEST_GUILESS_MAIN(TestBpmManager)
#include "tst_BpmManager.moc"

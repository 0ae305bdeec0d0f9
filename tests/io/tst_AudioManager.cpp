// The audio manager on capture devices the test describes (a Qt audio
// plugin of the tests' own, FakeAudioSystem): device lists and selections
// with their settings, blocks of any granted format read as mono floats,
// peaks, quiet blocks, onset pulses and the detector's threshold, and the
// tempo manager fed from the input: beats re-phased on the onsets, and the
// tempo of a click track (ClickTrack.h) estimated from the blocks.
#include "AudioManager.h"

#include "BpmManager.h"
#include "CBpmBeatTimer.h"
#include "ClickTrack.h"
#include "FakeAudioSystem.h"
#include "FakeBpmServices.h"
#include "QGlobalIni.h"
#include "ThreadNames.h"
#include "ZenTestMain.h"

#include <QAudioInput>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr int kFrames = AudioManager::kBlockFrames;

// What one manager published, block by block.
struct Published
{
    QList<float> peaks;
    QList<QVector<float>> data;
    QList<int> dataBlocks;
    QList<int> silentBlocks;
    int silentFrames = 0;
    QList<bool> pulses;
    int onsets = 0;

    explicit Published(AudioManager &audio)
    {
        QObject::connect(&audio, &AudioManager::audioDataReady, &audio, [this](int count, float *samples) {
            data.append(QVector<float>(samples, samples + count));
            dataBlocks.append(peaks.size());
        });
        QObject::connect(&audio, &AudioManager::audioSilenceReady, &audio, [this](int count) {
            silentBlocks.append(peaks.size());
            silentFrames += count;
        });
        QObject::connect(&audio, &AudioManager::audioPeakValueChanged, &audio,
                         [this](float peak) { peaks.append(peak); });
        QObject::connect(&audio, &AudioManager::peakAboveThresholdDetected, &audio,
                         [this](bool above) { pulses.append(above); });
        QObject::connect(&audio, &AudioManager::onsetDetected, &audio, [this] { ++onsets; });
    }
};

// A test signal whose every sample differs: two tones, at most 0.6.
QVector<float> twoTones(int frames, int rate)
{
    QVector<float> s(frames);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        s[i] = float(0.4 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * 3100 * t + 0.3));
    }
    return s;
}

// The mono signal as the device's frames. Channels carry half, once and
// one and a half times the signal, whose mean is the signal itself.
QByteArray encode(const QVector<float> &mono, const QAudioFormat &format)
{
    const int channels = format.channelCount();
    const int bytes = format.sampleSize() / 8;
    const bool big = format.byteOrder() == QAudioFormat::BigEndian;
    QByteArray out(mono.size() * channels * bytes, '\0');
    uchar *p = reinterpret_cast<uchar *>(out.data());
    for (const float s : mono) {
        for (int c = 0; c < channels; ++c, p += bytes) {
            const double gain = (channels % 2 == 1 && c == channels - 1) ? 1.0 : (c % 2 == 0 ? 0.5 : 1.5);
            const double x = s * gain;
            quint32 v = 0;
            if (format.sampleType() == QAudioFormat::Float) {
                const float f = float(x);
                std::memcpy(&v, &f, 4);
            } else {
                const double scale = double(quint64(1) << (format.sampleSize() - 1));
                qint64 i = qRound64(x * scale);
                i = qBound(qint64(-scale), i, qint64(scale - 1));
                if (format.sampleType() == QAudioFormat::UnSignedInt)
                    i += qint64(scale);
                v = quint32(i);
            }
            if (bytes == 1)
                p[0] = uchar(v);
            else if (bytes == 2)
                big ? qToBigEndian(quint16(v), p) : qToLittleEndian(quint16(v), p);
            else
                big ? qToBigEndian(v, p) : qToLittleEndian(v, p);
        }
    }
    return out;
}

QByteArray floatBlock(const QVector<float> &mono)
{
    return encode(mono, FakeAudio::floatFormat(44100, 1));
}

// A 10 ms burst of 1 kHz at 0.8 inside an otherwise silent block.
QVector<float> clickBlock()
{
    QVector<float> s(kFrames, 0.0f);
    for (int i = 0; i < 441; ++i)
        s[300 + i] = float(0.8 * std::sin(2 * M_PI * 1000 * i / 44100.0));
    return s;
}

QVector<float> noiseBlock(float amplitude, quint32 seed)
{
    QVector<float> s(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        s[i] = amplitude * (float(seed >> 8) / float(1 << 24) * 2.0f - 1.0f);
    }
    return s;
}

const FakeAudio::Input kMic{QStringLiteral("Mic"), FakeAudio::floatFormat(44100, 1)};
const FakeAudio::Input kLine{QStringLiteral("Line"),
                             FakeAudio::intFormat(48000, 2, 16, QAudioFormat::SignedInt)};
const FakeAudio::Input kUsb{QStringLiteral("USB"), FakeAudio::floatFormat(96000, 2)};

// The tempo of the click track the tempo manager is to find.
constexpr int kClickBpm = 128;
const QString kNoAudioText =
    QStringLiteral("Bpm source Error: No audio input device selected. Go to the Settings window to select it.");

} // namespace

class tst_AudioManager : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString iniPath() const { return m_dir.filePath(QStringLiteral("_global.ini")); }
    void writeSetting(const QString &key, const QVariant &value)
    {
        QGlobalIni ini;
        ini.setValue(key, value);
    }
    QVariant setting(const QString &key) const { return QGlobalIni().value(key); }

    // The click track as mono floats at a rate.
    QString clickPath(int rate) const { return m_dir.filePath(QStringLiteral("click%1.f32").arg(rate)); }
    QVector<float> clickTrack(int rate) const { return readClickTrack(clickPath(rate)); }

private slots:
    void initTestCase()
    {
        FakeAudio::install();
        QVERIFY(m_dir.isValid());
        QGlobalIni::setFilePath(iniPath());
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QFAIL("ffmpeg is missing (scripts/install-deps.sh installs it)");
        for (const int rate : {44100, 22050}) {
            const QString error = writeClickTrack(
                kClickBpm, {"-ac", "1", "-ar", QString::number(rate), "-f", "f32le", clickPath(rate)});
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(clickTrack(rate).size(), 20 * rate);
        }
    }
    void cleanupTestCase() { QGlobalIni::setFilePath(QString()); }

    void init()
    {
        QFile::remove(iniPath());
        FakeAudio::setDevices({kMic, kLine, kUsb}, {QStringLiteral("Speakers"), QStringLiteral("HDMI")});
    }

    // --- devices ------------------------------------------------------

    void deviceLists()
    {
        AudioManager audio;
        QStringList inputs;
        for (const QAudioDeviceInfo &device : audio.inputDevices())
            inputs << device.deviceName();
        // The system's default first, then every input again.
        QCOMPARE(inputs, QStringList({"Mic", "Mic", "Line", "USB"}));
        QCOMPARE(audio.inputDevices().first().realm(), FakeAudio::realm());
        const QString r = FakeAudio::realm() + QLatin1Char(':');
        const QList<AudioManager::OutputDevice> outputs{
            {QString(), QStringLiteral("Default Output Device")},
            {r + "Speakers", QStringLiteral("Speakers")},
            {r + "HDMI", QStringLiteral("HDMI")}};
        QCOMPARE(audio.outputDevices(), outputs);
    }

    void storedInput_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("captured");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("rate");
        QTest::newRow("none stored: the default") << QVariant() << "Mic" << 0 << 44100;
        QTest::newRow("the default's second entry") << QVariant(1) << "Mic" << 0 << 44100;
        QTest::newRow("int16 stereo device") << QVariant(2) << "Line" << 2 << 48000;
        QTest::newRow("last") << QVariant(3) << "USB" << 3 << 96000;
        QTest::newRow("beyond the list: the first") << QVariant(7) << "Mic" << 0 << 44100;
        QTest::newRow("no input") << QVariant(-1) << "" << -1 << 0;
    }
    void storedInput()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, captured);
        QFETCH(int, index);
        QFETCH(int, rate);
        if (stored.isValid())
            writeSetting(QStringLiteral("AudioInput"), stored);
        if (captured != QLatin1String("Mic") && !captured.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, "Default format not supported - trying to use nearest");
        AudioManager audio;
        QCOMPARE(FakeAudio::capturingDevice(), captured);
        QCOMPARE(audio.inputDeviceIndex(), index);
        QCOMPARE(audio.audioInput() ? audio.audioInput()->format().sampleRate() : 0, rate);
        QCOMPARE(audio.onsetSampleRate(), rate);
        // The number stays as the user chose it, even where no device is.
        QCOMPARE(setting(QStringLiteral("AudioInput")).toInt(), stored.isValid() ? stored.toInt() : 0);
    }

    // A manager that lists its devices later (the program's, once the first
    // frame is out) tells the stored output before, opens nothing before,
    // and afterwards holds what one that listed them at once holds; also
    // when the system is asked on a thread of its own, where a choice made
    // before the answer is in waits for it, and the answer changes nothing
    // on this thread until it is taken here.
    void laterScan_data()
    {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("output");
        QTest::addColumn<bool>("background");
        QTest::addColumn<int>("firstCall");
        QTest::newRow("nothing stored, scanned") << QVariant() << QVariant() << false << 0;
        QTest::newRow("line and HDMI, scanned") << QVariant(2) << QVariant(2) << false << 0;
        QTest::newRow("no input, no output, scanned") << QVariant(-1) << QVariant(-1) << false << 0;
        QTest::newRow("beyond both lists, scanned") << QVariant(9) << QVariant(9) << false << 0;
        QTest::newRow("output chosen first") << QVariant(3) << QVariant(1) << false << 1;
        QTest::newRow("input chosen first") << QVariant(3) << QVariant(1) << false << 2;
        QTest::newRow("lists refreshed first") << QVariant(2) << QVariant(2) << false << 3;
        QTest::newRow("nothing stored, listed aside") << QVariant() << QVariant() << true << 4;
        QTest::newRow("line and HDMI, listed aside") << QVariant(2) << QVariant(2) << true << 4;
        QTest::newRow("beyond both lists, listed aside") << QVariant(9) << QVariant(9) << true << 4;
        QTest::newRow("output chosen while listing") << QVariant(3) << QVariant(1) << true << 1;
        QTest::newRow("input chosen while listing") << QVariant(3) << QVariant(1) << true << 2;
        QTest::newRow("lists refreshed while listing") << QVariant(2) << QVariant(2) << true << 3;
        QTest::newRow("scanned while listing") << QVariant(2) << QVariant(2) << true << 0;
    }
    void laterScan()
    {
        QFETCH(QVariant, input);
        QFETCH(QVariant, output);
        QFETCH(bool, background);
        QFETCH(int, firstCall);
        if (input.isValid())
            writeSetting(QStringLiteral("AudioInput"), input);
        if (output.isValid())
            writeSetting(QStringLiteral("AudioOutput"), output);

        int wantInput = 0;
        int wantOutput = 0;
        int wantCurrent = 0;
        QString wantCaptured;
        QList<AudioManager::OutputDevice> wantOutputs;
        QStringList wantInputs;
        {
            AudioManager now;
            for (const QAudioDeviceInfo &device : now.inputDevices())
                wantInputs << device.deviceName();
            wantOutputs = now.outputDevices();
            if (firstCall == 1)
                now.selectOutput(0);
            else if (firstCall == 2)
                now.selectInput(-1);
            wantInput = now.inputDeviceIndex();
            wantOutput = now.outputDeviceIndex();
            wantCurrent = now.currentOutputDevice();
            wantCaptured = FakeAudio::capturingDevice();
            // Both store what they select: the later one reads the same.
            if (input.isValid())
                writeSetting(QStringLiteral("AudioInput"), input);
            if (output.isValid())
                writeSetting(QStringLiteral("AudioOutput"), output);
        }

        const int starts = FakeAudio::captureStarts();
        AudioManager later(nullptr, AudioManager::DeviceScan::Later);
        QSignalSpy listed(&later, &AudioManager::devicesListed);
        QVERIFY(!later.devicesScanned());
        QVERIFY(later.inputDevices().isEmpty());
        QVERIFY(later.outputDevices().isEmpty());
        QVERIFY(!later.audioInput());
        QCOMPARE(FakeAudio::captureStarts(), starts);
        // Players made while a project is read ask this before the scan.
        QCOMPARE(later.currentOutputDevice(), output.isValid() ? output.toInt() : 0);

        if (background) {
            later.scanDevicesInBackground();
            // Asked twice, the system is still asked once.
            later.scanDevicesInBackground();
            QVERIFY(!later.devicesScanned());
            QVERIFY(later.inputDevices().isEmpty());
            QVERIFY(later.outputDevices().isEmpty());
            QCOMPARE(FakeAudio::captureStarts(), starts);
        }
        switch (firstCall) {
        case 1: later.selectOutput(0); break;
        case 2: later.selectInput(-1); break;
        case 3: later.refreshDevices(); break;
        case 4: QVERIFY(listed.wait(10000)); break;
        default: later.scanDevices(); break;
        }
        later.scanDevices();
        // The answer's own arrival, when a call before it took the answer.
        QCoreApplication::sendPostedEvents(&later, QEvent::MetaCall);
        QVERIFY(later.devicesScanned());
        QCOMPARE(listed.size(), 1);
        QStringList inputs;
        for (const QAudioDeviceInfo &device : later.inputDevices())
            inputs << device.deviceName();
        QCOMPARE(inputs, wantInputs);
        QCOMPARE(later.outputDevices(), wantOutputs);
        QCOMPARE(later.inputDeviceIndex(), wantInput);
        QCOMPARE(later.outputDeviceIndex(), wantOutput);
        QCOMPARE(later.currentOutputDevice(), wantCurrent);
        QCOMPARE(FakeAudio::capturingDevice(), wantCaptured);
    }

    // A manager that goes while the system is asked waits for the answer
    // first, and nothing of it reaches a manager that is gone.
    void goneWhileListing()
    {
        const int starts = FakeAudio::captureStarts();
        {
            AudioManager later(nullptr, AudioManager::DeviceScan::Later);
            later.scanDevicesInBackground();
        }
        QCoreApplication::sendPostedEvents();
        QCOMPARE(FakeAudio::captureStarts(), starts);
        QVERIFY(!AudioManager::instance());
    }

    // A sound system that answers only after the manager gave up waiting
    // for it, as the program ends: the listing asks it nothing more (the
    // program may be taking Qt's sound system down by then), and its thread
    // ends.
    void abandonedListingAsksNothingMore()
    {
        const int before = FakeAudio::listQuestions();
        FakeAudio::holdListQuestions(true);
        auto release = qScopeGuard([] { FakeAudio::holdListQuestions(false); });
        {
            AudioManager later(nullptr, AudioManager::DeviceScan::Later);
            later.scanDevicesInBackground();
            QTRY_VERIFY(FakeAudio::listQuestionWaiting());
        }
        QCOMPARE(FakeAudio::listQuestions(), before + 1);
        // Still running: the program's end waits for it before Qt's sound
        // system goes.
        QVERIFY(zentest::threadNames().contains(QStringLiteral("AudioDevices")));
        release.dismiss();
        FakeAudio::holdListQuestions(false);
        QTRY_VERIFY(!zentest::threadNames().contains(QStringLiteral("AudioDevices")));
        QCOMPARE(FakeAudio::listQuestions(), before + 1);
    }

    void noInputStopsTheCapture()
    {
        AudioManager audio;
        QCOMPARE(FakeAudio::capturingDevice(), QStringLiteral("Mic"));
        Published published(audio);
        audio.selectInput(-1);
        QCOMPARE(FakeAudio::capturingDevice(), QString());
        QVERIFY(!audio.audioInput());
        QCOMPARE(published.peaks, QList<float>{0.0f});
        QVERIFY(!FakeAudio::push(floatBlock(clickBlock())));
        QCOMPARE(audio.inputDeviceIndex(), -1);
        QCOMPARE(setting(QStringLiteral("AudioInput")).toInt(), -1);

        // Another device at another rate: the detector follows the rate.
        QTest::ignoreMessage(QtWarningMsg, "Default format not supported - trying to use nearest");
        audio.selectInput(2);
        QCOMPARE(FakeAudio::capturingDevice(), QStringLiteral("Line"));
        QCOMPARE(audio.onsetSampleRate(), 48000);
        QCOMPARE(published.peaks, QList<float>({0.0f, 0.0f}));
    }

    void outputSelection_data()
    {
        QTest::addColumn<int>("select");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("nextRun");
        QTest::newRow("default") << 0 << 0 << 0 << 0;
        QTest::newRow("HDMI") << 2 << 2 << 2 << 2;
        QTest::newRow("off") << -1 << -1 << -1 << -1;
        // Beyond the list the output in use stays (Speakers, from before);
        // a new manager keeps its default.
        QTest::newRow("beyond the list") << 5 << 1 << 5 << 0;
    }
    void outputSelection()
    {
        QFETCH(int, select);
        QFETCH(int, index);
        QFETCH(int, current);
        QFETCH(int, nextRun);
        AudioManager audio;
        audio.selectOutput(1);
        audio.selectOutput(select);
        QCOMPARE(audio.outputDeviceIndex(), index);
        QCOMPARE(audio.currentOutputDevice(), current);
        QCOMPARE(setting(QStringLiteral("AudioOutput")).toInt(), select);

        // A new manager selects the stored number again.
        AudioManager later;
        QCOMPARE(later.outputDeviceIndex(), nextRun);
    }

    // The output in use is found again by identifier and name after the
    // system reorders its list.
    void outputFollowsTheDevice()
    {
        AudioManager audio;
        audio.selectOutput(1);
        FakeAudio::setDevices({kMic}, {QStringLiteral("HDMI"), QStringLiteral("Speakers")});
        audio.refreshDevices();
        QCOMPARE(audio.outputDevices().at(2).second, QStringLiteral("Speakers"));
        QCOMPARE(audio.outputDeviceIndex(), 2);
        FakeAudio::setDevices({kMic}, {QStringLiteral("HDMI")});
        audio.refreshDevices();
        QCOMPARE(audio.outputDeviceIndex(), 0);
    }

    void noSoundDevices()
    {
        FakeAudio::setDevices({}, {});
        const int starts = FakeAudio::captureStarts();
        AudioManager audio;
        QVERIFY(audio.inputDevices().isEmpty());
        QCOMPARE(audio.outputDevices().size(), 1);
        QVERIFY(!audio.audioInput());
        audio.selectInput(3);
        audio.selectOutput(2);
        QVERIFY(!audio.audioInput());
        QCOMPARE(audio.inputDeviceIndex(), 0);
        QCOMPARE(audio.outputDeviceIndex(), 0);
        QCOMPARE(FakeAudio::captureStarts(), starts);
        QCOMPARE(audio.onsetThreshold(), 0.0f);
    }

    // --- blocks -------------------------------------------------------

    void blocks_data()
    {
        QTest::addColumn<QList<QVector<float>>>("blocks");
        QTest::addColumn<float>("pulseThreshold");
        QTest::addColumn<int>("source");
        QTest::addColumn<QList<int>>("dataBlocks");
        QTest::addColumn<int>("firstPulse");
        QTest::addColumn<int>("lastPulse");
        QTest::addColumn<int>("onsets");
        const QVector<float> zero(kFrames, 0.0f);
        QList<QVector<float>> silence;
        for (int i = 0; i < 6; ++i)
            silence << zero;
        const QList<QVector<float>> click{zero, zero, zero, clickBlock(), zero, zero, zero};
        QList<QVector<float>> hiss;
        for (int i = 0; i < 8; ++i)
            hiss << noiseBlock(0.0009f, quint32(i + 1));
        // No pulse before or after the block that holds the burst: the
        // detector reports a little late, never early and never twice.
        QTest::newRow("silence") << silence << 0.5f << 1 << QList<int>() << -1 << -1 << 0;
        QTest::newRow("click, audio source") << click << 0.5f << 1 << QList<int>{3} << 3 << 5 << 1;
        QTest::newRow("click, tap source") << click << 0.5f << 0 << QList<int>{3} << 3 << 5 << 0;
        QTest::newRow("click at the most sensitive") << click << 0.0f << 1 << QList<int>{3} << 3 << 5 << 1;
        // Under the quiet level nothing counts, however sensitive the user.
        QTest::newRow("hiss below the quiet level") << hiss << 0.0f << 1 << QList<int>() << -1 << -1 << 0;
    }
    void blocks()
    {
        QFETCH(QList<QVector<float>>, blocks);
        QFETCH(float, pulseThreshold);
        QFETCH(int, source);
        QFETCH(QList<int>, dataBlocks);
        QFETCH(int, firstPulse);
        QFETCH(int, lastPulse);
        QFETCH(int, onsets);
        std::unique_ptr<BpmManager> tempo(BpmManager::create());
        tempo->setSource(source);
        AudioManager audio;
        audio.setPulseThreshold(pulseThreshold);
        Published published(audio);
        for (const QVector<float> &block : qAsConst(blocks))
            QVERIFY(FakeAudio::push(floatBlock(block)));

        QCOMPARE(published.peaks.size(), blocks.size());
        for (int i = 0; i < blocks.size(); ++i) {
            float peak = 0.0f;
            for (const float s : blocks.at(i))
                peak = std::max(peak, std::fabs(s));
            QCOMPARE(published.peaks.at(i), peak);
        }
        QCOMPARE(published.dataBlocks, dataBlocks);
        for (int i = 0; i < dataBlocks.size(); ++i)
            QCOMPARE(published.data.at(i), blocks.at(dataBlocks.at(i)));
        // Every other block is silence to the tempo estimator.
        QList<int> silentBlocks;
        for (int i = 0; i < blocks.size(); ++i) {
            if (!dataBlocks.contains(i))
                silentBlocks << i;
        }
        QCOMPARE(published.silentBlocks, silentBlocks);
        QCOMPARE(published.silentFrames, silentBlocks.size() * kFrames);

        QCOMPARE(published.pulses.size(), blocks.size());
        QCOMPARE(published.pulses.count(true), firstPulse < 0 ? 0 : 1);
        const int pulse = published.pulses.indexOf(true);
        QVERIFY2(pulse >= firstPulse && pulse <= lastPulse, qPrintable(QString::number(pulse)));
        QCOMPARE(published.onsets, onsets);
    }

    void threshold_data()
    {
        QTest::addColumn<float>("set");
        QTest::addColumn<float>("stored");
        QTest::addColumn<float>("detector");
        QTest::newRow("0") << 0.0f << 0.0f << 0.1f;
        QTest::newRow("0.5") << 0.5f << 0.5f << 2.05f;
        QTest::newRow("1") << 1.0f << 1.0f << 4.0f;
        QTest::newRow("1.5 is 1") << 1.5f << 1.0f << 4.0f;
        QTest::newRow("-0.2 is 0") << -0.2f << 0.0f << 0.1f;
    }
    void threshold()
    {
        QFETCH(float, set);
        QFETCH(float, stored);
        QFETCH(float, detector);
        {
            AudioManager audio;
            QVERIFY(FakeAudio::push(floatBlock(QVector<float>(kFrames, 0.0f))));
            audio.setPulseThreshold(set);
            QCOMPARE(audio.pulseThreshold(), stored);
            // The detector takes it with the next block.
            QVERIFY(FakeAudio::push(floatBlock(QVector<float>(kFrames, 0.0f))));
            QCOMPARE(audio.onsetThreshold(), detector);
        }
        // Written at exit, as a number a person can read, and read by the
        // next manager.
        QFile ini(iniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray line = "PulseThreshold=" + QByteArray::number(stored);
        QVERIFY2(ini.readAll().contains(line), line.constData());
        AudioManager next;
        QCOMPARE(next.pulseThreshold(), stored);
    }

    void storedThresholdIsBounded()
    {
        writeSetting(QStringLiteral("PulseThreshold"), 3.5);
        AudioManager audio;
        QCOMPARE(audio.pulseThreshold(), 1.0f);
    }

    // --- formats ------------------------------------------------------

    void grantedFormats_data()
    {
        QTest::addColumn<QAudioFormat>("format");
        QTest::addColumn<float>("step");
        QTest::newRow("float mono 44.1 kHz, as asked") << FakeAudio::floatFormat(44100, 1) << 0.0f;
        QTest::newRow("float mono 48 kHz") << FakeAudio::floatFormat(48000, 1) << 0.0f;
        QTest::newRow("int16 stereo 48 kHz")
            << FakeAudio::intFormat(48000, 2, 16, QAudioFormat::SignedInt) << 1.0f / 32768;
        QTest::newRow("int16 stereo 48 kHz big-endian")
            << FakeAudio::intFormat(48000, 2, 16, QAudioFormat::SignedInt, QAudioFormat::BigEndian) << 1.0f / 32768;
        QTest::newRow("uint8 mono 22.05 kHz")
            << FakeAudio::intFormat(22050, 1, 8, QAudioFormat::UnSignedInt) << 1.0f / 128;
        QTest::newRow("int32 three channels 96 kHz")
            << FakeAudio::intFormat(96000, 3, 32, QAudioFormat::SignedInt) << 1.0f / 8388608;
        QTest::newRow("float stereo 48 kHz") << FakeAudio::floatFormat(48000, 2) << 1e-7f;
    }
    void grantedFormats()
    {
        QFETCH(QAudioFormat, format);
        QFETCH(float, step);
        FakeAudio::setDevices({{QStringLiteral("Card"), format}}, {});
        if (format != FakeAudio::floatFormat(44100, 1))
            QTest::ignoreMessage(QtWarningMsg, "Default format not supported - trying to use nearest");
        AudioManager audio;
        QVERIFY(audio.audioInput());
        QCOMPARE(audio.audioInput()->format(), format);
        QCOMPARE(audio.onsetSampleRate(), format.sampleRate());
        Published published(audio);

        const QVector<float> signal = twoTones(2 * kFrames, format.sampleRate());
        QVERIFY(FakeAudio::push(encode(signal, format)));
        QCOMPARE(published.data.size(), 2);
        for (int b = 0; b < 2; ++b) {
            for (int i = 0; i < kFrames; ++i) {
                const float expected = signal.at(b * kFrames + i);
                const float got = published.data.at(b).at(i);
                if (std::fabs(got - expected) > step)
                    QFAIL(qPrintable(QStringLiteral("block %1 frame %2: %3, not %4").arg(b).arg(i).arg(got).arg(expected)));
            }
        }
    }

    void noCaptureWithoutAFormat_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("warning");
        // 24-bit integers: nothing the manager reads.
        QTest::newRow("24-bit integers") << true << "^Audio input \"Card\" offers no format to read";
        // Not even the nearest format: the device is gone.
        QTest::newRow("cannot be opened") << false << "^Audio input \"Card\" cannot be opened$";
    }
    void noCaptureWithoutAFormat()
    {
        QFETCH(bool, opens);
        QFETCH(QString, warning);
        FakeAudio::setDevices(
            {{QStringLiteral("Card"), FakeAudio::intFormat(48000, 2, 24, QAudioFormat::SignedInt), opens}}, {});
        const int starts = FakeAudio::captureStarts();
        QTest::ignoreMessage(QtWarningMsg, "Default format not supported - trying to use nearest");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        AudioManager audio;
        QVERIFY(!audio.audioInput());
        QCOMPARE(FakeAudio::captureStarts(), starts);
        QCOMPARE(audio.inputDeviceIndex(), 0);
    }

    // However the bytes arrive, frames and blocks keep their boundaries.
    void bytesInPieces_data()
    {
        QTest::addColumn<int>("piece");
        QTest::newRow("one byte at a time") << 1;
        QTest::newRow("3 bytes") << 3;
        QTest::newRow("1001 bytes") << 1001;
        QTest::newRow("a block less one byte") << 4095;
        QTest::newRow("a block and a half") << 6145;
    }
    void bytesInPieces()
    {
        QFETCH(int, piece);
        const QAudioFormat format = FakeAudio::intFormat(48000, 2, 16, QAudioFormat::SignedInt);
        FakeAudio::setDevices({{QStringLiteral("Card"), format}}, {});
        QTest::ignoreMessage(QtWarningMsg, "Default format not supported - trying to use nearest");
        AudioManager audio;
        Published published(audio);
        const QVector<float> signal = twoTones(3 * kFrames, 48000);
        const QByteArray bytes = encode(signal, format);
        for (int at = 0; at < bytes.size(); at += piece)
            QVERIFY(FakeAudio::push(bytes.mid(at, piece)));
        QCOMPARE(published.data.size(), 3);
        QCOMPARE(published.peaks.size(), 3);
        for (int b = 0; b < 3; ++b) {
            for (int i = 0; i < kFrames; ++i)
                QVERIFY(std::fabs(published.data.at(b).at(i) - signal.at(b * kFrames + i)) <= 1.0f / 32768);
        }
    }

    // --- the tempo manager's input ------------------------------------

    // The onsets reach the tempo manager, which puts its beat on the 50th.
    void onsetsRephaseTheBeat()
    {
        FakeBpmRig rig;
        AudioManager audio;
        audio.serveTempoManager(rig.manager.get());
        rig.manager->setSource(BpmManager::AudioInput);
        Published published(audio);
        // Far enough from the timer's beats either way.
        rig.clock.advance(250);
        rig.manager->resetBeatCount();
        const QByteArray click = floatBlock(clickBlock());
        const QByteArray zero = floatBlock(QVector<float>(kFrames, 0.0f));
        for (int i = 0; i < 100 && published.onsets < 50; ++i) {
            QCOMPARE(rig.manager->beatCount(), 0);
            QVERIFY(FakeAudio::push(click));
            for (int j = 0; j < 3; ++j)
                QVERIFY(FakeAudio::push(zero));
        }
        QCOMPARE(published.onsets, 50);
        QCOMPARE(rig.manager->beatCount(), 1);
        QCOMPARE(rig.clock.timer->remainingTime(), 500);
    }

    // The 128 BPM click track through the capture to the tempo manager,
    // whose estimates every 200 blocks all land within 1 BPM: a click is
    // one loud block in ten, the rest reach the estimator as silence, and
    // the estimator runs at the rate granted (read at 44.1 kHz, the track
    // at 22.05 kHz would be 64 BPM). The inputs are selected in turn: each
    // but the last plays 250 blocks of the track, the last the whole
    // track; -1 is no input, which the user is told of.
    void tempoFromTheInput_data()
    {
        QTest::addColumn<QList<int>>("inputs");
        QTest::newRow("float mono 44.1 kHz") << QList<int>{0};
        QTest::newRow("int16 stereo 22.05 kHz") << QList<int>{2};
        QTest::newRow("44.1 kHz, then 22.05 kHz while listening") << QList<int>{0, 2};
        QTest::newRow("no input, then one") << QList<int>{-1, 0};
    }
    void tempoFromTheInput()
    {
        QFETCH(QList<int>, inputs);
        FakeAudio::setDevices(
            {kMic, {QStringLiteral("Low"), FakeAudio::intFormat(22050, 2, 16, QAudioFormat::SignedInt)}}, {});
        writeSetting(QStringLiteral("AudioInput"), inputs.first());
        if (inputs.contains(2))
            QTest::ignoreMessage(QtWarningMsg, "Default format not supported - trying to use nearest");
        std::unique_ptr<BpmManager> tempo(BpmManager::create());
        QStringList dialogs;
        BpmManager::UserInterface ui;
        ui.information = [&dialogs](const QString &title, const QString &text) { dialogs << title + ": " + text; };
        tempo->setUserInterface(std::move(ui));
        AudioManager audio;
        audio.serveTempoManager(tempo.get());
        tempo->beatTimer()->stop();
        tempo->setSource(BpmManager::AudioInput);
        QCOMPARE(setting(QStringLiteral("BPMSource")).toInt(), int(BpmManager::AudioInput));
        QSignalSpy estimates(tempo.get(), &BpmManager::tempoChanged);

        for (int i = 0; i < inputs.size(); ++i) {
            if (i > 0)
                audio.selectInput(inputs.at(i));
            if (inputs.at(i) == -1) {
                QCOMPARE(dialogs, QStringList{kNoAudioText});
                QVERIFY(!tempo->beatTimer()->isActive());
                continue;
            }
            QVERIFY(audio.audioInput());
            const QAudioFormat format = audio.audioInput()->format();
            const QVector<float> track = clickTrack(format.sampleRate());
            const int blocks = i + 1 < inputs.size() ? 250 : track.size() / kFrames;
            const int before = estimates.size();
            for (int b = 0; b < blocks; ++b)
                QVERIFY(FakeAudio::push(encode(track.mid(b * kFrames, kFrames), format)));
            QVERIFY(tempo->beatTimer()->isActive());
            QVERIFY2(estimates.size() > before, qPrintable(QString::number(inputs.at(i))));
        }
        QCOMPARE(dialogs.size(), inputs.count(-1));
        for (const QList<QVariant> &estimate : qAsConst(estimates))
            QVERIFY2(std::fabs(estimate.first().toDouble() - kClickBpm) <= 1.0, qPrintable(estimate.first().toString()));
        QVERIFY(std::fabs(tempo->tempo() - kClickBpm) <= 1.0);
    }
};

ZEN_TEST_GUILESS_MAIN(tst_AudioManager)
#include "tst_AudioManager.moc"

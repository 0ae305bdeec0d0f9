// The running controller's audio input on a real sound server: PulseAudio,
// started by the test (PulseAudioServer.h). With the sink's monitor as the
// input and the audio input as the tempo source, a 128 BPM click track
// played into the sink raises the engine's audio pulse through the main
// window once a click and sets the tempo the scenes play by.
#include "../io/ClickTrack.h"
#include "../io/FakeMidiBackend.h"
#include "../io/PulseAudioServer.h"

#include "AudioManager.h"
#include "BpmManager.h"
#include "CMidiManager.h"
#include "QGlobalIni.h"
#include "QZentrova5MainWindow.h"
#include "QtVexRemoteProtocolManager.h"
#include "Zentrova5.h"
#include "ZenTestMain.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>

namespace {

constexpr int kZentrova5AudioBpm = 128;
// Beats of the 20 s click track.
constexpr int kZentrova5AudioClicks = 43;
// The engine's tick.
constexpr int kZentrova5AudioTickMs = 40;

} // namespace

class TestZentrova5Audio : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    PulseAudioServer m_server;
    QStringList m_boxes;

    Zentrova5 *app() { return Zentrova5::instance(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // The remote-app server listens on loopback only, on any free port.
        QtVexRemoteProtocolManager::instance()->setDiscoveryAddress(QHostAddress(QHostAddress::LocalHost));
        QtVexRemoteProtocolManager::instance()->setDiscoveryPort(0);
        QVERIFY(app());
        QVERIFY(m_dir.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QFAIL("ffmpeg is missing (scripts/install-deps.sh installs it)");
        const QString started = m_server.start(m_dir.path());
        QVERIFY2(started.isEmpty(), qPrintable(started));
        const QString error = writeClickTrack(kZentrova5AudioBpm, {"-ac", "1", path(QStringLiteral("click.wav"))});
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QGlobalIni::setFilePath(path(QStringLiteral("_global.ini")));
        app()->setMessageAnswer([this](QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                                       QMessageBox::StandardButtons) {
            m_boxes << title + QStringLiteral(": ") + text;
            return int(QMessageBox::Ok);
        });
    }

    void cleanupTestCase()
    {
        // The capture ends before its server does.
        if (AudioManager *audio = AudioManager::instance())
            audio->selectInput(-1);
        m_server.stop();
        QGlobalIni::setFilePath(QString());
    }

    void clickTrackDrivesPulsesAndTempo()
    {
        FakeMidiBackend backend;
        app()->createServices();
        AudioManager *audio = AudioManager::instance();
        BpmManager *tempo = BpmManager::instance();
        QVERIFY(audio && tempo);
        // The program lists the devices once its first frame has gone out.
        QVERIFY(audio->inputDevices().isEmpty());
        QVERIFY(!audio->audioInput());
        // The audio input stored as the tempo source waits for the devices
        // rather than telling the user that none is chosen.
        QGlobalIni().setValue(QStringLiteral("BPMSource"), int(BpmManager::AudioInput));
        app()->openMidiAndOscDevices();
        QCOMPARE(m_boxes, QStringList());
        QVERIFY(tempo->source() != BpmManager::AudioInput);
        // Listed on a thread of their own: the lists come whole, at once.
        QSignalSpy listed(audio, &AudioManager::devicesListed);
        app()->scanAudioDevices();
        QVERIFY(audio->inputDevices().isEmpty());
        QVERIFY(listed.wait(20000));
        QCOMPARE(listed.size(), 1);
        QCOMPARE(tempo->source(), int(BpmManager::AudioInput));
        QVERIFY(audio->audioInput());
        QCOMPARE(m_boxes, QStringList());

        // As the user chooses them in the settings.
        int monitor = -1;
        for (int i = 0; i < audio->inputDevices().size() && monitor < 0; ++i) {
            if (audio->inputDevices().at(i).deviceName() == QLatin1String("v.monitor"))
                monitor = i;
        }
        QVERIFY(monitor >= 0);
        audio->selectInput(monitor);
        tempo->setSource(BpmManager::AudioInput);
        QCOMPARE(m_boxes, QStringList());
        QSignalSpy estimates(tempo, &BpmManager::tempoChanged);
        // The main window's tool bar turns the onsets into pulses.
        QZentrova5MainWindow window;
        connect(audio, &AudioManager::peakAboveThresholdDetected, &window,
                &QZentrova5MainWindow::onPeakAboveThreshold);

        // Taken once a tick, as the engine does.
        int pulses = 0;
        app()->audioPeakPulse.store(0);
        QTimer tick;
        tick.setInterval(kZentrova5AudioTickMs);
        connect(&tick, &QTimer::timeout, this, [&] { pulses += app()->audioPeakPulse.exchange(0); });
        tick.start();
        int blocks = 0;
        connect(audio, &AudioManager::audioPeakValueChanged, this, [&blocks] { ++blocks; });

        QProcess player;
        PulseAudioServer::play(player, path(QStringLiteral("click.wav")));
        QVERIFY(player.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(player.state() == QProcess::NotRunning, 40000);
        QVERIFY2(player.exitCode() == 0, player.readAll().constData());
        // What the server still held when the player ended.
        const int played = blocks;
        QTRY_VERIFY_WITH_TIMEOUT(blocks >= played + 20, 10000);
        tick.stop();
        disconnect(audio, nullptr, this, nullptr);
        pulses += app()->audioPeakPulse.exchange(0);

        QVERIFY2(pulses >= kZentrova5AudioClicks - 3 && pulses <= kZentrova5AudioClicks,
                 qPrintable(QString::number(pulses)));
        // An estimate every 200 blocks, 4.6 s: three at least in the 20 s.
        QVERIFY2(estimates.size() >= 3, qPrintable(QString::number(estimates.size())));
        for (const QList<QVariant> &estimate : qAsConst(estimates))
            QVERIFY2(std::fabs(estimate.first().toDouble() - kZentrova5AudioBpm) <= 1.0,
                     qPrintable(estimate.first().toString()));
        QVERIFY2(std::fabs(tempo->tempo() - kZentrova5AudioBpm) <= 1.0, qPrintable(QString::number(tempo->tempo())));
        QCOMPARE(m_boxes, QStringList());
        CMidiManager::deleteInstance();
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Zentrova5 app(argc, argv);
    TestZentrova5Audio test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Zentrova5Audio.moc"

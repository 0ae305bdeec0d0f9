// The tempo manager against real peers: Ableton Link sessions inside a
// private network namespace of the test's own (a helper program of ours,
// and a second Link instance in the same process), and a MIDI clock sent by
// python-rtmidi over JACK's dummy server.
#include "BpmManager.h"
#include "CBpmBeatTimer.h"
#include "CMidiBackend.h"
#include "CMidiDevice.h"
#include "CMidiManager.h"
#include "IBpmLink.h"
#include "JackTestServer.h"
#include "QGlobalIni.h"
#include "TestRequirements.h"
#include "ZenTestMain.h"

#include <ableton/Link.hpp>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>

namespace {

// Link's clock on Linux.
qint64 linkMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
    return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void report(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Inside `unshare -rn`: only the namespace's own loopback is up, and
// Link's multicast goes there.
bool setUpLoopback()
{
    const QList<QStringList> setup = {
        {"link", "set", "lo", "up", "multicast", "on"},
        {"route", "add", "224.0.0.0/4", "dev", "lo"},
    };
    for (const QStringList &args : setup) {
        QProcess ip;
        ip.start("ip", args);
        if (!ip.waitForFinished(10000) || ip.exitCode() != 0) {
            report("SETUP-FAILED " + args.join(' ') + " " + QString::fromLocal8Bit(ip.readAllStandardError()));
            return false;
        }
    }
    return true;
}

// The real link, through which the test also reads the phase the manager's
// own link gives each of its beats.
class WatchedLink : public IBpmLink
{
public:
    WatchedLink() : m_link(createAbletonLink(120.0)) {}
    void setCallbacks(Callbacks callbacks) override { m_link->setCallbacks(std::move(callbacks)); }
    bool isEnabled() const override { return m_link->isEnabled(); }
    void enable(bool on) override { m_link->enable(on); }
    bool isStartStopSyncEnabled() const override { return m_link->isStartStopSyncEnabled(); }
    void enableStartStopSync(bool on) override { m_link->enableStartStopSync(on); }
    int numPeers() const override { return m_link->numPeers(); }
    double tempo() const override { return m_link->tempo(); }
    bool isPlaying() const override { return m_link->isPlaying(); }
    double phase() const override { return m_link->phase(); }

private:
    std::unique_ptr<IBpmLink> m_link;
};

// The manager on its real clock, timer and link, following the session on
// source 3, and the Link clock time of each of its beats.
class LinkedManager
{
public:
    LinkedManager()
    {
        QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
        BpmManager::Services services;
        auto link = std::make_unique<WatchedLink>();
        m_link = link.get();
        services.link = std::move(link);
        m_manager.reset(BpmManager::create(std::move(services)));
        QObject::connect(m_manager.get(), &BpmManager::beat, m_manager.get(), [this] {
            m_beats << linkMicros();
            const double phase = m_link->phase();
            m_ownErrors << qMin(phase, 1.0 - phase) * 60000.0 / m_link->tempo();
        });
        QObject::connect(m_manager.get(), &BpmManager::changeNumPeers, m_manager.get(),
                         [this](int count) { m_peerReports << count; });
        m_manager->setSource(BpmManager::NetworkLink);
    }

    BpmManager &manager() { return *m_manager; }
    const QList<int> &peerReports() const { return m_peerReports; }

    // Link keeps a tempo as microseconds a beat, so 123 comes back as
    // 122.99997.
    bool followsTo(double bpm)
    {
        return QTest::qWaitFor([&] { return qAbs(m_manager->tempo() - bpm) < 0.01; }, zentest::kWaitGuardMs);
    }

    // Lets two beats settle, then the distances in ms of the next `count`
    // beats from the session's beats, as errorMsAt measures them; empty
    // when the beats or the session's do not come.
    QList<double> beatErrors(int count, const std::function<bool(qint64)> &sessionKnownUntil,
                             const std::function<double(qint64)> &errorMsAt)
    {
        m_beats.clear();
        m_ownErrors.clear();
        if (!QTest::qWaitFor([&] { return m_beats.size() >= count + 2; }, (count + 2) * 1000 + zentest::kWaitGuardMs))
            return {};
        const QList<qint64> beats = m_beats.mid(2, count);
        m_lastOwnErrors = m_ownErrors.mid(2, count);
        if (!QTest::qWaitFor([&] { return sessionKnownUntil(beats.last() + 100000); }, zentest::kWaitGuardMs))
            return {};
        QList<double> errors;
        for (qint64 t : beats)
            errors << errorMsAt(t);
        return errors;
    }

    // The phase errors in ms of the same beats by the manager's own link.
    const QList<double> &lastOwnErrors() const { return m_lastOwnErrors; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<BpmManager> m_manager;
    WatchedLink *m_link = nullptr;
    QList<qint64> m_beats;
    QList<double> m_ownErrors;
    QList<double> m_lastOwnErrors;
    QList<int> m_peerReports;
};

// Of two sessions that meet, Link keeps the one that has run longer, by
// more than half a second; younger by less, a random number decides. The
// peer's session must be the one the manager's link joins.
void waitUntilTheSessionIsOlder()
{
    QTest::qWait(1500);
}

// Phase errors up to a tenth of a beat are left alone.
double beatTolerance(double bpm)
{
    return 0.1 * 60000.0 / bpm + 10.0;
}

constexpr int kMeasuredBeats = 8;
// Enough for the manager's periodic phase check to come round twice.
constexpr int kMeasuredWindows = 3;

// The peer at 123 BPM, as the session test drives and measures it.
struct LinkPeer
{
    std::function<void(double bpm)> setTempo;
    std::function<void()> leave;
    // Whether the peer's beats up to a Link clock time are known yet.
    std::function<bool(qint64 micros)> beatsKnownUntil;
    // Milliseconds from a Link clock time to the peer's nearest beat.
    std::function<double(qint64 micros)> errorMsAt;
};

// The manager joins the peer's session, follows it from 123 to 122 BPM
// with its beats on the peer's, and hears of the peer leaving.
int followSession(const LinkPeer &peer)
{
    waitUntilTheSessionIsOlder();
    LinkedManager linked;
    const bool joined = linked.followsTo(123);
    // The session's tempo and its peer count come by separate callbacks: on
    // a loaded machine the tempo can be followed before the count arrives.
    const bool peerReported = QTest::qWaitFor([&] { return linked.peerReports().contains(1); }, 5000);
    report(QStringLiteral("joined %1 tempo %2 peers %3")
               .arg(int(joined))
               .arg(qRound(linked.manager().tempo()))
               .arg(int(peerReported)));
    for (double bpm : {123.0, 122.0}) {
        if (bpm != 123.0) {
            peer.setTempo(bpm);
            report(QStringLiteral("followed %1 %2").arg(bpm).arg(int(linked.followsTo(bpm))));
        }
        // Link measures its peers' clocks again and again, and a loaded
        // machine makes the first measures poor: the session's beats can move
        // after the manager aligned to them, until its next check of the
        // phase. A few windows of beats are measured until one agrees.
        QStringList errors;
        for (int window = 0; window < kMeasuredWindows; ++window) {
            errors.clear();
            double nearest = std::numeric_limits<double>::max();
            for (double e : linked.beatErrors(kMeasuredBeats, peer.beatsKnownUntil, peer.errorMsAt)) {
                errors << QString::number(e, 'f', 1);
                nearest = qMin(nearest, e);
            }
            if (nearest <= beatTolerance(bpm))
                break;
        }
        QStringList own;
        for (double e : linked.lastOwnErrors())
            own << QString::number(e, 'f', 1);
        report(QStringLiteral("aligned %1 limit %2 errors %3").arg(bpm).arg(beatTolerance(bpm)).arg(errors.join(',')));
        report(QStringLiteral("own %1 errors %2").arg(bpm).arg(own.join(',')));
    }
    peer.leave();
    const bool alone = QTest::qWaitFor([&] { return linked.peerReports().contains(0); }, zentest::kWaitGuardMs);
    report(QStringLiteral("alone %1").arg(int(alone)));
    return 0;
}

int runLinkWithHelper(const QString &helper)
{
    if (!setUpLoopback())
        return 3;
    QProcess process;
    QList<qint64> beats;
    bool ready = false;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [&] {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith("beat "))
                beats << line.mid(5).toLongLong();
            ready = ready || line == "ready";
        }
    });
    process.start(helper, {QStringLiteral("123")});
    if (!process.waitForStarted(5000) || !QTest::qWaitFor([&] { return ready; }, 5000)) {
        report("helper did not start");
        return 1;
    }
    LinkPeer peer;
    peer.setTempo = [&](double bpm) { process.write(QByteArray("tempo ") + QByteArray::number(bpm) + '\n'); };
    peer.leave = [&] { process.write("quit\n"); };
    peer.beatsKnownUntil = [&](qint64 until) { return !beats.isEmpty() && beats.last() >= until; };
    peer.errorMsAt = [&](qint64 t) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (qint64 b : qAsConst(beats))
            best = qMin(best, qAbs(b - t));
        return double(best) / 1000.0;
    };
    const int result = followSession(peer);
    process.waitForFinished(5000);
    return result;
}

int runTwoLinks()
{
    if (!setUpLoopback())
        return 3;
    ableton::Link link(123.0);
    link.enableStartStopSync(true);
    link.enable(true);
    auto commit = [&](const std::function<void(ableton::Link::SessionState &)> &change) {
        auto state = link.captureAppSessionState();
        change(state);
        link.commitAppSessionState(state);
    };
    commit([&](ableton::Link::SessionState &state) { state.setIsPlaying(true, link.clock().micros()); });

    LinkPeer peer;
    peer.setTempo = [&](double bpm) {
        commit([&](ableton::Link::SessionState &state) { state.setTempo(bpm, link.clock().micros()); });
    };
    peer.leave = [&] { link.enable(false); };
    peer.beatsKnownUntil = [](qint64) { return true; };
    peer.errorMsAt = [&](qint64 t) {
        const auto state = link.captureAppSessionState();
        const double phase = state.phaseAtTime(std::chrono::microseconds(t), 1.0);
        return qMin(phase, 1.0 - phase) * 60000.0 / state.tempo();
    };
    return followSession(peer);
}

// Python with the system's rtmidi module.
QString systemPython()
{
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Six beats of MIDI clock at 120 BPM after a start message, ticks sent on
// time by the monotonic clock, once the test says "go".
const char *const kClockSender = R"(
import rtmidi, sys, time
out = rtmidi.MidiOut(rtapi=rtmidi.API_UNIX_JACK, name="zenclock")
out.open_virtual_port("out")
print("ready", flush=True)
sys.stdin.readline()
tick = 60.0 / 120 / 24
out.send_message([0xFA])
start = time.monotonic()
for i in range(1, 24 * 6 + 1):
    target = start + i * tick
    while True:
        left = target - time.monotonic()
        if left <= 0:
            break
        if left > 0.003:
            time.sleep(left - 0.002)
    out.send_message([0xF8])
time.sleep(0.3)
print("done", flush=True)
)";

} // namespace

class TestBpmManagerPeers : public QObject
{
    Q_OBJECT

    QProcess m_jack;

    // The child's report, a line per first word, with its exit code and
    // standard error.
    static QMap<QString, QString> runInNamespace(const QString &mode, const QStringList &extra = {})
    {
        QProcess child;
        child.start("unshare", QStringList{"-rn", QCoreApplication::applicationFilePath()}
                                   + zentest::childArguments(QStringList{mode} + extra));
        if (!child.waitForFinished(180000)) {
            child.kill();
            child.waitForFinished(5000);
        }
        QMap<QString, QString> lines;
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        for (const QString &line : out.split('\n', Qt::SkipEmptyParts)) {
            const int space = line.indexOf(' ');
            lines.insert(line.left(space), line.mid(space + 1));
        }
        lines.insert(QStringLiteral("exit"), QString::number(child.exitCode()));
        lines.insert(QStringLiteral("stderr"), QString::fromLocal8Bit(child.readAllStandardError()));
        lines.insert(QStringLiteral("all"), out);
        return lines;
    }

    // Why the namespace could not be had, if it could not.
    static QString namespaceMissing(const QMap<QString, QString> &out)
    {
        if (out.value("exit") != "0" && out.value("stderr").contains("unshare"))
            return "no user network namespace here: " + out.value("stderr").trimmed();
        if (out.contains("SETUP-FAILED"))
            return "the namespace could not be set up: " + out.value("SETUP-FAILED");
        return QString();
    }

    static void checkSession(const QMap<QString, QString> &out)
    {
        const QString all = out.value("all") + out.value("stderr");
        QVERIFY2(out.value("exit") == "0", qPrintable(all));
        // One peer, and the manager on the peer's tempo.
        QVERIFY2(out.value("joined") == "1 tempo 123 peers 1", qPrintable(all));
        QVERIFY2(out.value("followed") == "122 1", qPrintable(all));
        const QStringList aligned = all.split('\n').filter(QRegularExpression("^aligned "));
        QCOMPARE(aligned.size(), 2);
        // "aligned <bpm> limit <ms> errors <ms>,<ms>,...": a phase error of
        // the manager's stays until corrected and shows in every beat, the
        // one nearest the session's too; a loaded machine only wakes beats
        // up late, as many of them as it likes.
        for (const QString &line : aligned) {
            const QStringList words = line.split(' ');
            const double limit = words.value(3).toDouble();
            const QStringList errors = words.value(5).split(',', Qt::SkipEmptyParts);
            QVERIFY2(errors.size() == kMeasuredBeats, qPrintable(all));
            const auto nearest = std::min_element(errors.begin(), errors.end(), [](const QString &a, const QString &b) {
                return a.toDouble() < b.toDouble();
            });
            QVERIFY2(nearest->toDouble() <= limit, qPrintable(all));
        }
        // The session's last peer leaving is reported.
        QVERIFY2(out.value("alone") == "1", qPrintable(all));
    }

    static bool isConnected(const QString &port)
    {
        QProcess lsp;
        lsp.start(QStringLiteral("jack_lsp"), {QStringLiteral("-c"), port});
        if (!lsp.waitForFinished(2000))
            return false;
        // The port's line, then one indented line per connection.
        return lsp.readAllStandardOutput().contains("\n   ");
    }

private slots:
    void cleanupTestCase()
    {
        CMidiManager::deleteInstance();
        jacktest::stop(m_jack);
    }

    // A helper program of ours at 123 BPM, then 122: the manager follows its
    // tempo and its beats fall on the helper's.
    void linkHelperPeer()
    {
        if (QStandardPaths::findExecutable("unshare").isEmpty() || QStandardPaths::findExecutable("ip").isEmpty())
            QSKIP("unshare or ip is not installed");
        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/zen_link_peer");
        QVERIFY2(QFileInfo(helper).isExecutable(), qPrintable(helper));
        const QMap<QString, QString> out = runInNamespace(QStringLiteral("--link-helper"), {helper});
        if (!namespaceMissing(out).isEmpty())
            ZEN_SKIP_WITHOUT("netns", namespaceMissing(out));
        checkSession(out);
    }

    // The same with a second Link instance of this process as the peer.
    void linkTwoInstances()
    {
        if (QStandardPaths::findExecutable("unshare").isEmpty() || QStandardPaths::findExecutable("ip").isEmpty())
            QSKIP("unshare or ip is not installed");
        const QMap<QString, QString> out = runInNamespace(QStringLiteral("--link-two-instances"));
        if (!namespaceMissing(out).isEmpty())
            ZEN_SKIP_WITHOUT("netns", namespaceMissing(out));
        checkSession(out);
    }

    // FA then 24 ticks a beat at 120 BPM: one beat at the start and one per
    // 24 ticks, and the clock's tempo.
    void midiClockFromJack()
    {
        for (const char *tool : {"jackd", "jack_lsp"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
        }
        QProcess probe;
        probe.start(systemPython(), {QStringLiteral("-c"), QStringLiteral("import rtmidi")});
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
            QSKIP("python3-rtmidi is not installed");

        const QByteArray name = jacktest::serverName();
        QVERIFY2(!name.isEmpty(), "no JACK server name came free within 120 s");
        qputenv("JACK_DEFAULT_SERVER", name);
        qputenv("JACK_NO_AUDIO_RESERVATION", "1");
        qputenv(CMidiBackend::apiVariable(), "jack");
        m_jack.setProcessChannelMode(QProcess::MergedChannels);
        const jacktest::StartTurn turn;
        // Synchronous: a client that a loaded machine runs late holds the
        // cycle up instead of losing the events it sends in it.
        m_jack.start(QStringLiteral("jackd"), {QStringLiteral("-S"), QStringLiteral("-n"), QString::fromLatin1(name), QStringLiteral("-r"),
                                               QStringLiteral("-d"), QStringLiteral("dummy"), QStringLiteral("-r"),
                                               QStringLiteral("48000"), QStringLiteral("-p"), QStringLiteral("128")});
        if (!m_jack.waitForStarted(5000))
            QSKIP("jackd cannot be started here");
        QTRY_VERIFY_WITH_TIMEOUT(jacktest::serverAnswers() || m_jack.state() != QProcess::Running, 10000);
        QVERIFY2(jacktest::serverAnswers(), m_jack.readAll().constData());

        QProcess sender;
        sender.start(systemPython(), {QStringLiteral("-c"), QString::fromLatin1(kClockSender)});
        QVERIFY(sender.waitForStarted(5000));
        QVERIFY2(QTest::qWaitFor([&] { return sender.canReadLine(); }, 10000), sender.readAllStandardError().constData());
        QCOMPARE(sender.readLine().trimmed(), QByteArray("ready"));

        CMidiManager *midi = CMidiManager::instance();
        CMidiDevice *clock = nullptr;
        {
            const jacktest::HangGuard guard("opening the clock's port", {&m_jack, &sender});
            midi->scan();
            clock = midi->deviceByName(QStringLiteral("zenclockout"));
            QVERIFY(clock);
            QVERIFY(clock->openClock());
        }
        midi->setClockInput(clock->input());
        QTRY_VERIFY_WITH_TIMEOUT(isConnected(QStringLiteral("zenclock:out")), 10000);

        QTemporaryDir dir;
        QGlobalIni::setFilePath(dir.filePath(QStringLiteral("_global.ini")));
        std::unique_ptr<BpmManager> manager(BpmManager::create());
        QStringList dialogs;
        BpmManager::UserInterface ui;
        ui.information = [&](const QString &title, const QString &) { dialogs << title; };
        manager->setUserInterface(ui);
        manager->setSource(BpmManager::MidiClock);
        QVERIFY(dialogs.isEmpty());
        QVERIFY(!manager->beatTimer()->isActive());
        QSignalSpy beats(manager.get(), &BpmManager::beat);
        // The stamps of the ticks that end a beat, as the manager is given
        // them: a loaded machine stamps ticks late, and the tempo is the
        // one of these stamps, not of the sender's schedule.
        QList<double> beatStamps;
        int ticks = 0;
        connect(midi, &CMidiManager::midiClockReceived, this, [&](const CMidiMessage &m) {
            if (m.bytes().startsWith(char(0xF8)) && ++ticks % 24 == 0)
                beatStamps << m.data.time;
        });

        sender.write("go\n");
        QVERIFY2(QTest::qWaitFor([&] { return sender.canReadLine(); }, zentest::kWaitGuardMs),
                 sender.readAllStandardError().constData());
        QCOMPARE(sender.readLine().trimmed(), QByteArray("done"));
        // The last ticks cross threads before they count.
        QTRY_COMPARE(beats.size(), 7);
        QTRY_COMPARE(beatStamps.size(), 6);
        // The mean of the last three beats' lengths.
        const double stampedBpm = 60.0 * 3 / (beatStamps.last() - beatStamps.at(2));
        const QString tempos = QStringLiteral("%1 from stamps %2").arg(manager->tempo()).arg(stampedBpm);
        QVERIFY2(qAbs(manager->tempo() - stampedBpm) <= 0.01 * stampedBpm, qPrintable(tempos));
        // Late stamps move the tempo by a few beats a minute, a miscounted
        // beat by a twenty-fourth or more.
        QVERIFY2(qAbs(stampedBpm - 120.0) <= 12.0, qPrintable(tempos));
        QVERIFY(!manager->beatTimer()->isActive());
        sender.waitForFinished(5000);

        manager.reset();
        clock->closeClock();
        CMidiManager::deleteInstance();
        jacktest::stop(m_jack);
    }
};

ZEN_TEST_ENTRY(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--link-helper") == 0)
        return runLinkWithHelper(QString::fromLocal8Bit(argv[2]));
    if (argc > 1 && std::strcmp(argv[1], "--link-two-instances") == 0)
        return runTwoLinks();
    TestBpmManagerPeers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_BpmManagerPeers.moc"

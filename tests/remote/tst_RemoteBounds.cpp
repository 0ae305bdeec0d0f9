#include <QtTest>

#include "RemoteTestClient.h"
#include "ZenTestMain.h"

#include <QJsonArray>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>

#include <memory>
#include <vector>

using namespace remotetest;

namespace {

// The server's threads say at debug level why they close a connection.
class LogCatcher
{
public:
    LogCatcher()
    {
        QMutexLocker lock(&mutex());
        lines().clear();
        previous() = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type == QtDebugMsg) {
                QMutexLocker locker(&mutex());
                lines().append(text);
            } else {
                previous()(type, context, text);
            }
        });
    }
    ~LogCatcher() { qInstallMessageHandler(previous()); }

    bool saw(const QString &start) const
    {
        QMutexLocker lock(&mutex());
        for (const QString &line : lines()) {
            if (line.startsWith(start))
                return true;
        }
        return false;
    }

private:
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler h = nullptr;
        return h;
    }
};

QByteArray faderUpdate(const QString &uuid, double value, const QByteArray &padding = QByteArray())
{
    QJsonObject control{{QStringLiteral("uuid"), uuid}, {QStringLiteral("value"), value}};
    if (!padding.isEmpty())
        control.insert(QStringLiteral("pad"), QString::fromLatin1(padding));
    return requestHeader("update.json")
           + QJsonDocument(QJsonObject{{QStringLiteral("controls"), QJsonArray{control}}}).toJson(QJsonDocument::Compact);
}

// A server with one control of the kind and an app connected to it from
// 127.0.0.1; the control, or null when the app could not connect.
CTouchControl *serveOneControl(LoopbackServer &server, int kind, const QString &name, QTcpSocket &app)
{
    if (!server.start())
        return nullptr;
    auto *control = new CZentrovaTouchControl(kind, server.page.get(), name);
    server.page->addControl(control);
    if (!server.discover(QHostAddress::LocalHost) || !connectFrom(app, QHostAddress::LocalHost, server.tcpPort))
        return nullptr;
    return control;
}

} // namespace

class TestRemoteBounds : public QObject
{
    Q_OBJECT

private slots:
    // Eight connections an app and 32 in all: the fifth app of eight
    // connections each finds the server full.
    void connectionCaps()
    {
        LoopbackServer server;
        QVERIFY(server.start());
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int app = 1; app <= 5; ++app) {
            const QHostAddress address(QStringLiteral("127.0.4.%1").arg(app));
            QVERIFY(server.discover(address));
            for (int i = 0; i < 9; ++i) {
                sockets.push_back(std::make_unique<QTcpSocket>());
                QVERIFY(connectFrom(*sockets.back(), address, server.tcpPort));
            }
        }
        QTest::qWait(300);
        QCoreApplication::processEvents();
        QStringList open;
        for (int app = 0; app < 5; ++app) {
            int count = 0;
            for (int i = 0; i < 9; ++i)
                count += sockets[size_t(app * 9 + i)]->state() == QAbstractSocket::ConnectedState;
            open << QString::number(count);
        }
        QCOMPARE(open, (QStringList{"8", "8", "8", "8", "0"}));
    }

    // A request as large as an app sends is served; an unfinished one past
    // the bound costs the peer its connection.
    void requestSize_data()
    {
        QTest::addColumn<int>("padding");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("update of 200 KB") << 200 * 1024 << true << false;
        QTest::newRow("unfinished 200 KB") << 200 * 1024 << false << false;
        QTest::newRow("unfinished past the bound") << RemoteWire::ReceiveLimit + 1024 << false << true;
    }
    void requestSize()
    {
        QFETCH(int, padding);
        QFETCH(bool, complete);
        QFETCH(bool, dropped);
        LogCatcher log;
        LoopbackServer server;
        QTcpSocket app;
        CTouchControl *fader = serveOneControl(server, TouchControlFader, QStringLiteral("Dimmer"), app);
        QVERIFY(fader);
        QByteArray request = faderUpdate(fader->uuid(), 0.5, QByteArray(padding, 'p'));
        if (!complete)
            request.chop(3);
        app.write(request);
        if (dropped) {
            QVERIFY(closedByServer(app));
            QVERIFY(log.saw(QStringLiteral("Remote request too long from")));
            return;
        }
        if (complete)
            QTRY_COMPARE(fader->value(), 0.5f);
        QTest::qWait(300);
        QCOMPARE(app.state(), QAbstractSocket::ConnectedState);
    }

    // A request begun and never finished is given up after its time; a
    // connection with nothing half sent stays as long as the app likes.
    void halfSentRequestTimesOut()
    {
        LogCatcher log;
        LoopbackServer server;
        QVERIFY(server.start());
        QVERIFY(server.discover(QHostAddress::LocalHost));
        QTcpSocket stalled, idle;
        QVERIFY(connectFrom(stalled, QHostAddress::LocalHost, server.tcpPort));
        QVERIFY(connectFrom(idle, QHostAddress::LocalHost, server.tcpPort));
        QElapsedTimer waited;
        waited.start();
        stalled.write(requestHeader("show.json").left(20));
        QVERIFY(closedByServer(stalled, CRemoteTcpObject::RequestTimeoutMs + 5000));
        QVERIFY(waited.elapsed() >= CRemoteTcpObject::RequestTimeoutMs - 500);
        QVERIFY(log.saw(QStringLiteral("Remote request not finished in time from")));
        QCOMPARE(idle.state(), QAbstractSocket::ConnectedState);
        idle.write(requestHeader("show.json"));
        QByteArray resource, data;
        QVERIFY(readResource(idle, &resource, &data));
    }

    // An app that never reads is dropped once its replies pile up; an app
    // that reads is served all along.
    void slowReaderDropped()
    {
        LogCatcher log;
        LoopbackServer server;
        QVERIFY(server.start());
        for (int i = 0; i < 3000; ++i)
            server.page->addControl(
                new CZentrovaTouchControl(i % 8, server.page.get(), QStringLiteral("Control number %1").arg(i)));
        QVERIFY(server.discover(QHostAddress("127.0.5.1")));
        QVERIFY(server.discover(QHostAddress("127.0.5.2")));

        // A small window, so that the system's buffers hold little of it.
        const int slow = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(slow >= 0);
        const auto closeSlow = qScopeGuard([slow] { ::close(slow); });
        const int small = 4096;
        ::setsockopt(slow, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.5.1", &local.sin_addr);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(server.tcpPort);
        inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
        QCOMPARE(::bind(slow, reinterpret_cast<sockaddr *>(&local), sizeof local), 0);
        QCOMPARE(::connect(slow, reinterpret_cast<sockaddr *>(&target), sizeof target), 0);

        QTcpSocket reader;
        QVERIFY(connectFrom(reader, QHostAddress("127.0.5.2"), server.tcpPort));
        QByteArray resource, data;
        int served = 0;
        for (int round = 0; round < 60 && !log.saw(QStringLiteral("Remote app not reading, dropped:")); ++round) {
            reader.write(requestHeader("show.json"));
            QVERIFY(readResource(reader, &resource, &data));
            ++served;
        }
        QVERIFY2(log.saw(QStringLiteral("Remote app not reading, dropped:")), qPrintable(QString::number(served)));
        QVERIFY(data.size() * served > CRemoteTcpObject::MaxUnsentBytes);
        reader.write(requestHeader("show.json"));
        QVERIFY(readResource(reader, &resource, &data));
        QCOMPARE(resource, QByteArray("show.json"));
    }

    // Thousands of updates of one fader in a burst: the GUI thread applies
    // them at most once a period, ends on the last value and is never held
    // up for longer than a period's work.
    void updateFloodCoalesced()
    {
        LoopbackServer server;
        QTcpSocket app;
        CTouchControl *fader = serveOneControl(server, TouchControlFader, QStringLiteral("Dimmer"), app);
        QVERIFY(fader);

        QSignalSpy applied(server.protocol.get(), &QtVexRemoteProtocolManager::updateControls);
        constexpr int updates = 20000;
        QByteArray burst;
        for (int i = 1; i <= updates; ++i)
            burst += faderUpdate(fader->uuid(), double(i) / updates);
        QElapsedTimer flood;
        flood.start();
        qint64 longestGap = 0;
        QElapsedTimer gap;
        gap.start();
        QTimer beat;
        connect(&beat, &QTimer::timeout, this, [&] {
            longestGap = qMax(longestGap, gap.restart());
        });
        beat.start(5);
        app.write(burst);
        QTRY_COMPARE_WITH_TIMEOUT(fader->value(), 1.0f, 30000);
        beat.stop();
        const qint64 elapsed = flood.elapsed();
        qInfo("%d updates in %lld ms: %d applications, longest wait of the GUI thread %lld ms", updates, elapsed,
              int(applied.count()), longestGap);
        QVERIFY(applied.count() <= elapsed / QtVexRemoteProtocolManager::RequestPeriodMs + 2);
        // Each application holds the fader once, with its latest value.
        for (const QList<QVariant> &args : qAsConst(applied))
            QCOMPARE(args.at(0).toJsonObject().value("controls").toArray().size(), 1);
        QVERIFY2(longestGap < 500, qPrintable(QString::number(longestGap)));
    }

    // A button pressed and released in one burst is pressed, then released
    // a period later: coalescing never swallows a press.
    void pressAndReleaseBothApplied()
    {
        LoopbackServer server;
        QTcpSocket app;
        CTouchControl *button = serveOneControl(server, TouchControlButton, QStringLiteral("Flash"), app);
        QVERIFY(button);
        QList<float> seen;
        QSignalSpy applied(server.protocol.get(), &QtVexRemoteProtocolManager::updateControls);
        connect(server.protocol.get(), &QtVexRemoteProtocolManager::updateControls, this,
                [&] { seen.append(button->value()); }, Qt::QueuedConnection);
        const auto state = [&](const char *on) {
            return requestHeader("update.json")
                   + QJsonDocument(QJsonObject{{"controls", QJsonArray{QJsonObject{{"uuid", button->uuid()}, {"state", on}}}}})
                         .toJson(QJsonDocument::Compact);
        };
        app.write(state("on") + state("off") + state("on") + state("off"));
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen, (QList<float>{1.0f, 0.0f}));
    }

    // With no file descriptor left the server cannot take a connection;
    // it waits and tries again instead of giving up or spinning, and serves
    // the app once descriptors are free.
    void acceptBacksOffWithoutDescriptors()
    {
        LoopbackServer server;
        QVERIFY(server.start());
        QVERIFY(server.discover(QHostAddress::LocalHost));
        QTcpSocket app;
        app.bind(QHostAddress(QHostAddress::LocalHost), 0);

        std::vector<int> held;
        const auto release = qScopeGuard([&held] {
            for (int fd : held)
                ::close(fd);
        });
        for (int fd; held.size() < 100000 && (fd = ::dup(0)) >= 0;)
            held.push_back(fd);
        QVERIFY(!held.empty());
        // Room for the app's socket alone: the server's accept fails.
        ::close(held.back());
        held.pop_back();
        app.connectToHost(QHostAddress::LocalHost, server.tcpPort);
        QVERIFY(app.waitForConnected(5000));
        app.write(requestHeader("show.json"));
        app.flush();

        const clock_t cpuBefore = std::clock();
        QTest::qWait(1000);
        const double cpuSeconds = double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
        qInfo("%.3f s of CPU in 1 s without descriptors", cpuSeconds);
        QVERIFY2(cpuSeconds < 0.5, qPrintable(QString::number(cpuSeconds)));

        for (int fd : held)
            ::close(fd);
        held.clear();
        QByteArray resource, data;
        QVERIFY(readResource(app, &resource, &data, CRemoteTcpObject::MaxAcceptBackoffMs + 3000));
        QCOMPARE(resource, QByteArray("show.json"));
    }

    // A flood of discovery requests from hundreds of sources: few replies,
    // and a new app is still answered.
    void discoveryFlood()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        LoopbackServer server;
        QVERIFY(server.start());
        const QString script = QStringLiteral(R"(
import socket, struct, sys, time
port = int(sys.argv[1])
request = b"Zentrova" + b"\0\0" + struct.pack("<I", 18)
sources = []
for i in range(400):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.%d.%d" % (10 + i // 200, 1 + i % 200), 0))
    s.setblocking(False)
    sources.append(s)
start = time.time()
for _ in range(50):
    for s in sources:
        try:
            s.sendto(request, ("127.0.0.1", port))
        except BlockingIOError:
            pass
time.sleep(0.5)
seconds = time.time() - start
replies, most = 0, 0
for s in sources:
    n = 0
    while True:
        try:
            s.recv(100)
            n += 1
        except BlockingIOError:
            break
    replies += n
    most = max(most, n)
print(replies, most, seconds)
)");
        QProcess flood;
        flood.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, QString::number(server.discoveryPort())});
        QVERIFY(flood.waitForStarted());
        // The server's own event loop keeps running meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(flood.state() == QProcess::NotRunning, 30000);
        QCOMPARE(flood.exitCode(), 0);
        const QList<QByteArray> figures = flood.readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(figures.size(), 3);
        const int replies = figures.at(0).toInt();
        const int most = figures.at(1).toInt();
        const double seconds = figures.at(2).toDouble();
        qInfo("20000 requests from 400 sources in %.2f s: %d replies, at most %d to one source", seconds, replies, most);
        const int wholeSeconds = int(seconds) + 1;
        QVERIFY(replies > 0);
        QVERIFY(replies <= CRemoteUdpThread::MaxReplies * wholeSeconds);
        QVERIFY(most <= CRemoteUdpThread::MaxRepliesPerSource * wholeSeconds);
        QVERIFY(server.discover(QHostAddress("127.0.20.1")));
    }
};

ZEN_TEST_MAIN(TestRemoteBounds)

#include "tst_RemoteBounds.moc"

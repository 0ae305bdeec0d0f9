#include <QtTest>

#include "RemoteTestClient.h"
#include "ZenTestMain.h"

#include <QJsonArray>
#include <QMutex>
#include <QNetworkDatagram>
#include <QProcess>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <limits>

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

// A connection from `from` that never reads, with a small window, so that
// the system's buffers hold little of what the server sends it; -1 when it
// could not be made. Its own address goes to `local`.
int connectNonReader(const char *from, quint16 port, sockaddr_in *local)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    *local = sockaddr_in{};
    local->sin_family = AF_INET;
    inet_pton(AF_INET, from, &local->sin_addr);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
    socklen_t length = sizeof *local;
    if (::bind(fd, reinterpret_cast<sockaddr *>(local), sizeof *local) != 0
        || ::connect(fd, reinterpret_cast<sockaddr *>(&target), sizeof target) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(local), &length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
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

        sockaddr_in local{};
        const int slow = connectNonReader("127.0.5.1", server.tcpPort, &local);
        QVERIFY(slow >= 0);
        const auto closeSlow = qScopeGuard([slow] { ::close(slow); });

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

    // An app that never reads is dropped by the reply that takes what waits
    // for it past the unsent bound, not later and not earlier. What waits
    // is what the server was given for it less what the system took: the
    // app's receive queue and the server side's send queue, both read here.
    void nonReaderDroppedAtTheBound()
    {
        LogCatcher log;
        LoopbackServer server;
        QVERIFY(server.start());
        for (int i = 0; i < 1500; ++i)
            server.page->addControl(
                new CZentrovaTouchControl(i % 8, server.page.get(), QStringLiteral("Control number %1").arg(i)));
        QVERIFY(server.discover(QHostAddress("127.0.7.1")));
        QVERIFY(server.discover(QHostAddress("127.0.7.2")));

        sockaddr_in local{};
        const int slow = connectNonReader("127.0.7.1", server.tcpPort, &local);
        QVERIFY(slow >= 0);
        const auto closeSlow = qScopeGuard([slow] { ::close(slow); });

        // The server's end of it, in this process.
        int serverEnd = -1;
        QElapsedTimer waited;
        waited.start();
        while (serverEnd < 0 && waited.elapsed() < 10000) {
            for (int fd = 0; fd < 4096 && serverEnd < 0; ++fd) {
                sockaddr_in peer{};
                socklen_t size = sizeof peer;
                if (fd != slow && ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) == 0
                    && peer.sin_family == AF_INET && peer.sin_addr.s_addr == local.sin_addr.s_addr
                    && peer.sin_port == local.sin_port)
                    serverEnd = fd;
            }
            if (serverEnd < 0)
                QTest::qWait(20);
        }
        QVERIFY(serverEnd >= 0);
        const auto taken = [slow, serverEnd] {
            int received = 0;
            int queued = 0;
            if (::ioctl(slow, FIONREAD, &received) != 0 || ::ioctl(serverEnd, SIOCOUTQ, &queued) != 0)
                return qint64(-1);
            return qint64(received) + queued;
        };

        QTcpSocket reader;
        QVERIFY(connectFrom(reader, QHostAddress("127.0.7.2"), server.tcpPort));
        QByteArray resource, data;
        qint64 replySize = 0;
        qint64 takenBefore = 0;
        int served = 0;
        const QString dropped = QStringLiteral("Remote app not reading, dropped:");
        while (served < 200 && !log.saw(dropped)) {
            if (served > 0) {
                takenBefore = taken();
                QVERIFY(takenBefore >= 0);
            }
            reader.write(requestHeader("show.json"));
            QVERIFY(readResource(reader, &resource, &data));
            ++served;
            if (!replySize) {
                for (const QByteArray &chunk : RemoteWire::replyChunks(RemoteWire::tagBytes(), resource, data))
                    replySize += chunk.size();
            }
        }
        QVERIFY(log.saw(dropped));
        const qint64 bound = CRemoteTcpObject::MaxUnsentBytes;
        qInfo("replies of %lld bytes: dropped by reply %d, the system holding %lld bytes", replySize, served,
              takenBefore);
        // Replies small beside the bound, so that one reply more or less
        // shows.
        QVERIFY2(replySize * 2 < bound, qPrintable(QString::number(replySize)));
        QVERIFY(served >= 2);
        QVERIFY2((served - 1) * replySize - takenBefore <= bound, "kept past the bound");
        QVERIFY2(served * replySize - takenBefore > bound, "dropped before the bound");
    }

    // The time a request may take counts from the last complete one: a
    // connection whose every write finishes a request and begins the next
    // stays past the time (the first half it left has waited longer), and
    // goes the time after its last complete one.
    void requestTimeCountsFromTheLastComplete()
    {
        LogCatcher log;
        LoopbackServer server;
        QVERIFY(server.start());
        QVERIFY(server.discover(QHostAddress::LocalHost));
        QTcpSocket busy;
        QVERIFY(connectFrom(busy, QHostAddress::LocalHost, server.tcpPort));
        // An image request is its header alone, and the bytes after it stay
        // (a show request would clear them).
        const QByteArray request = requestHeader("image/none");
        const int half = request.size() / 2;
        busy.write(request + request.left(half));
        QVERIFY(busy.waitForBytesWritten(5000));
        QElapsedTimer sinceComplete;
        sinceComplete.start();
        for (int round = 0; round < 2; ++round) {
            QTest::qWait(CRemoteTcpObject::RequestTimeoutMs / 2);
            busy.write(request.mid(half) + request.left(half));
            QVERIFY(busy.waitForBytesWritten(5000));
            sinceComplete.start();
        }
        const QString timedOut = QStringLiteral("Remote request not finished in time from");
        QVERIFY(!log.saw(timedOut));
        QVERIFY(closedByServer(busy, CRemoteTcpObject::RequestTimeoutMs * 2 + 5000));
        QVERIFY2(sinceComplete.elapsed() >= CRemoteTcpObject::RequestTimeoutMs - 500,
                 qPrintable(QString::number(sinceComplete.elapsed())));
        QVERIFY(log.saw(timedOut));
    }

    // One source asking again and again is answered exactly the
    // per-source number of times in a second, and as many again in the
    // next. A burst whose replies did not all come within a second of its
    // start (a busy machine) proves nothing and is tried again.
    void discoveryRepliesPerSourceEachSecond()
    {
        LoopbackServer server;
        QVERIFY(server.start());
        QUdpSocket app;
        QVERIFY(app.bind(QHostAddress("127.0.8.1"), 0));
        const int limit = CRemoteUdpThread::MaxRepliesPerSource;
        // The replies to a burst of three times the limit, and how long
        // from the burst to the last of them.
        const auto burst = [&](qint64 *span) {
            // A late reply to the burst before is no reply to this one.
            bool stale = false;
            while (app.hasPendingDatagrams()) {
                app.receiveDatagram();
                stale = true;
            }
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < 3 * limit; ++i)
                app.writeDatagram(discoveryRequest(RemoteWire::LowestProtocol), QHostAddress::LocalHost,
                                  server.discoveryPort());
            int replies = 0;
            qint64 last = 0;
            QElapsedTimer quiet;
            quiet.start();
            while (timer.elapsed() < 5000 && (replies < limit || quiet.elapsed() < 300)) {
                if (app.hasPendingDatagrams() || app.waitForReadyRead(20)) {
                    while (app.hasPendingDatagrams()) {
                        app.receiveDatagram();
                        ++replies;
                        last = timer.elapsed();
                        quiet.start();
                    }
                }
            }
            *span = stale ? std::numeric_limits<qint64>::max() : last;
            return replies;
        };
        int checked = 0;
        for (int attempt = 0; attempt < 6 && checked < 2; ++attempt) {
            // A second after the last burst: its window has ended.
            QTest::qWait(1100);
            qint64 span = 0;
            const int replies = burst(&span);
            if (span >= 900)
                continue;
            QCOMPARE(replies, limit);
            ++checked;
        }
        QCOMPARE(checked, 2);
    }
};

ZEN_TEST_MAIN(TestRemoteBounds)

#include "tst_RemoteBounds.moc"

#include <QtTest>

#include "LogLimit.h"
#include "RemoteTestClient.h"
#include "ZenTestMain.h"

#include <QDir>
#include <QJsonArray>
#include <QMutex>
#include <QNetworkDatagram>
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
        // Each test sees its own lines, not what an earlier one left of the
        // budget of their kind.
        CLogLimit::reset();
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
    // As an app does first: a connection that never asks is closed after a
    // few seconds.
    QByteArray resource, data;
    app.write(requestHeader("show.json"));
    if (!readResource(app, &resource, &data))
        return nullptr;
    return control;
}

// A connection from `from` that reads only when told, with a small window
// so that the system's buffers hold little; -1 when it could not be made.
int slowConnection(const char *from, quint16 port, int window)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || ::connect(fd, reinterpret_cast<sockaddr *>(&target), sizeof target) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// `count` connections of each app 127.0.<net>.1 .. <apps>, discovered
// first; false when an app was not answered or could not connect.
bool connectApps(LoopbackServer &server, int net, int apps, int count,
                 std::vector<std::unique_ptr<QTcpSocket>> &sockets)
{
    for (int app = 1; app <= apps; ++app) {
        const QHostAddress address(QStringLiteral("127.0.%1.%2").arg(net).arg(app));
        if (!server.discover(address))
            return false;
        for (int i = 0; i < count; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            if (!connectFrom(*sockets.back(), address, server.tcpPort))
                return false;
        }
    }
    return true;
}

} // namespace

class TestRemoteBounds : public QObject
{
    Q_OBJECT

private slots:
    // Eight connections an app and 32 in all: an app's ninth is refused;
    // the fifth app finds the server full of idle connections and takes the
    // places of the longest idle, the first app's.
    void connectionCaps()
    {
        LoopbackServer server;
        QVERIFY(server.start());
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        QVERIFY(connectApps(server, 4, 5, 9, sockets));
        QTest::qWait(300);
        QCoreApplication::processEvents();
        QStringList open;
        for (int app = 0; app < 5; ++app) {
            int count = 0;
            for (int i = 0; i < 9; ++i)
                count += sockets[size_t(app * 9 + i)]->state() == QAbstractSocket::ConnectedState;
            open << QString::number(count);
        }
        QCOMPARE(open, (QStringList{"0", "8", "8", "8", "8"}));
    }

    // Four addresses hold every place with connections that send nothing: a
    // new app is served at once, and the idle ones go after their time
    // while one that asked stays.
    void idleConnectionsGiveWay()
    {
        LogCatcher log;
        LoopbackServer server;
        QVERIFY(server.start());
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        QVERIFY(connectApps(server, 7, 4, 10, idle));
        QTest::qWait(200);
        QElapsedTimer fresh;
        fresh.start();
        QVERIFY(server.discover(QHostAddress("127.0.7.9")));
        QTcpSocket app;
        QVERIFY(connectFrom(app, QHostAddress("127.0.7.9"), server.tcpPort));
        app.write(requestHeader("show.json"));
        QByteArray resource, data;
        QVERIFY(readResource(app, &resource, &data));
        QCOMPARE(resource, QByteArray("show.json"));
        qInfo("a new app beside 40 idle connections served in %lld ms", fresh.elapsed());
        QVERIFY(log.saw(QStringLiteral("Remote connection replaced, longest idle:")));

        // Every idle one is closed once its first request is overdue.
        QElapsedTimer waited;
        waited.start();
        for (auto &socket : idle)
            QVERIFY(closedByServer(*socket, CRemoteTcpObject::FirstRequestMs + 10000));
        QVERIFY(waited.elapsed() >= CRemoteTcpObject::FirstRequestMs - 1000);
        QVERIFY(log.saw(QStringLiteral("Remote connection idle, dropped:")));
        QCOMPARE(app.state(), QAbstractSocket::ConnectedState);
        app.write(requestHeader("show.json"));
        QVERIFY(readResource(app, &resource, &data));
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
        // An app that has asked may then be quiet for up to the idle time.
        QByteArray resource, data;
        idle.write(requestHeader("show.json"));
        QVERIFY(readResource(idle, &resource, &data));
        QElapsedTimer waited;
        waited.start();
        stalled.write(requestHeader("show.json").left(20));
        QVERIFY(closedByServer(stalled, CRemoteTcpObject::RequestTimeoutMs + 5000));
        QVERIFY(waited.elapsed() >= CRemoteTcpObject::RequestTimeoutMs - 500);
        QVERIFY(log.saw(QStringLiteral("Remote request not finished in time from")));
        QCOMPARE(idle.state(), QAbstractSocket::ConnectedState);
        idle.write(requestHeader("show.json"));
        QVERIFY(readResource(idle, &resource, &data));
    }

    // An app that never reads is dropped once it has taken nothing for the
    // first request's time, its replies waiting; an app that reads is served
    // all along. What waits for the one that does not read is one copy of
    // the show, however often the other asks.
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

        const int slow = slowConnection("127.0.5.1", server.tcpPort, 4096);
        QVERIFY(slow >= 0);
        const auto closeSlow = qScopeGuard([slow] { ::close(slow); });

        QTcpSocket reader;
        QVERIFY(connectFrom(reader, QHostAddress("127.0.5.2"), server.tcpPort));
        QByteArray resource, data;
        int served = 0;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < CRemoteTcpObject::FirstRequestMs + 20000
               && !log.saw(QStringLiteral("Remote app not reading, dropped:"))) {
            reader.write(requestHeader("show.json"));
            QVERIFY(readResource(reader, &resource, &data));
            ++served;
        }
        QVERIFY2(log.saw(QStringLiteral("Remote app not reading, dropped:")), qPrintable(QString::number(served)));
        QVERIFY(waited.elapsed() >= CRemoteTcpObject::FirstRequestMs - 1000);
        reader.write(requestHeader("show.json"));
        QVERIFY(readResource(reader, &resource, &data));
        QCOMPARE(resource, QByteArray("show.json"));
    }

    // App A reads at 1 MB/s and asks for nothing; app B asks for a 1.4 MB
    // image every 50 ms and reads at full speed. Neither is dropped, and A
    // gets whole copies of the image on its way.
    void slowReaderKeepsItsLink()
    {
        LogCatcher log;
        QtVexRemoteProtocolManager manager;
        CRemoteTcpObject object(&manager);
        const quint16 port = freeTcpPort();
        QVERIFY(object.onTcpListening(QHostAddress::LocalHost, port));
        const QHostAddress slowAddress("127.0.8.1"), fastAddress("127.0.8.2");
        manager.noteDiscoveredApp(slowAddress);
        manager.noteDiscoveredApp(fastAddress);

        const int slow = slowConnection("127.0.8.1", port, 16384);
        QVERIFY(slow >= 0);
        const auto closeSlow = qScopeGuard([slow] { ::close(slow); });
        QTcpSocket fast;
        QVERIFY(connectFrom(fast, fastAddress, port));
        QTRY_COMPARE(object.connectionCount(), 2);

        const QString imageId = QStringLiteral("00000000000000000000000001");
        const QByteArray image(1400 * 1024, 'i');
        const QByteArray name = "image/" + imageId.toUtf8();
        qint64 slowBytes = 0, fastBytes = 0;
        QByteArray slowTail;
        int slowImages = 0;
        QElapsedTimer clock;
        clock.start();
        // Four seconds: long enough for the old bound to drop A within its
        // first 150 ms many times over, and for A to read two images.
        QByteArray chunk(64 * 1024, '\0');
        for (int round = 0; clock.elapsed() < 4000 && round < 400; ++round) {
            fast.write(requestHeader(name));
            fast.flush();
            QTest::qWait(50);
            object.onImageReady(imageId, image);
            fastBytes += fast.readAll().size();
            // 1 MB/s, however long the round took.
            for (;;) {
                const qint64 allowed = qMin<qint64>(clock.elapsed() * 1024 - slowBytes, chunk.size());
                const ssize_t got = allowed > 0 ? ::recv(slow, chunk.data(), size_t(allowed), MSG_DONTWAIT) : 0;
                if (got <= 0)
                    break;
                slowBytes += got;
                slowTail += chunk.left(int(got));
                // Whole images as the chunk headers tell.
                while (slowTail.size() >= RemoteWire::HeaderSize) {
                    RemoteWire::SRemoteHeader header;
                    RemoteWire::SRemoteHeader::decode(slowTail, &header);
                    if (slowTail.size() < RemoteWire::HeaderSize + header.length)
                        break;
                    QCOMPARE(header.resource, name);
                    slowTail.remove(0, RemoteWire::HeaderSize + header.length);
                    slowImages += header.moreFollows ? 0 : 1;
                }
            }
        }
        qInfo("in %lld ms: A read %lld bytes (%d whole images), B %lld bytes", clock.elapsed(), slowBytes,
              slowImages, fastBytes);
        QVERIFY(!log.saw(QStringLiteral("Remote app not reading, dropped:")));
        QCOMPARE(object.connectionCount(), 2);
        QVERIFY(slowImages >= 1);
        QVERIFY(fastBytes >= 2 * image.size());
    }

    // An image far over the least bound, asked for by one app alone, is
    // served whole; so is the show description beside it.
    void largeImageServed()
    {
        LogCatcher log;
        QtVexRemoteProtocolManager manager;
        CRemoteTcpObject object(&manager);
        const quint16 port = freeTcpPort();
        QVERIFY(object.onTcpListening(QHostAddress::LocalHost, port));
        manager.noteDiscoveredApp(QHostAddress::LocalHost);
        QTcpSocket app;
        QVERIFY(connectFrom(app, QHostAddress::LocalHost, port));
        QTRY_COMPARE(object.connectionCount(), 1);
        const QString imageId = QStringLiteral("00000000000000000000000002");
        QByteArray image(3001978, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 31 + i / 65535);
        app.write(requestHeader("image/" + imageId.toUtf8()));
        app.flush();
        QTRY_VERIFY(manager.isServedApp(QHostAddress::LocalHost));
        object.onImageReady(imageId, image);
        QByteArray resource, data;
        QVERIFY(readResource(app, &resource, &data, 20000));
        QCOMPARE(resource, "image/" + imageId.toUtf8());
        QCOMPARE(data.size(), image.size());
        QVERIFY(data == image);
        QVERIFY(object.unsentBound() >= 2 * qint64(image.size()));
        QVERIFY(!log.saw(QStringLiteral("Remote app not reading, dropped:")));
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

    // Out of descriptors with connections held and dozens more waiting to
    // be accepted: the server's thread waits instead of spinning, and a new
    // app is served once descriptors are free.
    void noSpinWithoutDescriptors()
    {
        LoopbackServer server;
        QVERIFY(server.start());
        std::vector<std::unique_ptr<QTcpSocket>> held;
        QVERIFY(connectApps(server, 11, 4, 4, held));
        // The sockets of the connections still to come exist before the
        // descriptors run out; connecting them takes none.
        std::vector<int> waiting;
        const auto closeWaiting = qScopeGuard([&waiting] {
            for (int fd : waiting)
                ::close(fd);
        });
        for (int i = 0; i < 60; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            QVERIFY(fd >= 0);
            waiting.push_back(fd);
        }
        // The server thread's statistics, opened while a descriptor is to be
        // had and read again later.
        QFile tcpStat;
        QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("CRemoteTcpThr"))
                tcpStat.setFileName(tasks.filePath(task + QStringLiteral("/stat")));
        }
        QVERIFY(tcpStat.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        const auto readTicks = [](QFile &stat) {
            if (!stat.seek(0))
                return qint64(-1);
            const QList<QByteArray> fields = stat.read(4096).split(')').last().split(' ');
            return fields.value(12).toLongLong() + fields.value(13).toLongLong();
        };
        std::vector<int> spent;
        const auto release = qScopeGuard([&spent] {
            for (int fd : spent)
                ::close(fd);
        });
        for (int fd; spent.size() < 100000 && (fd = ::dup(0)) >= 0;)
            spent.push_back(fd);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(server.tcpPort);
        inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
        for (int fd : waiting)
            ::connect(fd, reinterpret_cast<sockaddr *>(&target), sizeof target);

        const qint64 before = readTicks(tcpStat);
        QVERIFY(before >= 0);
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(2000);
        const qint64 after = readTicks(tcpStat);
        const double share = double(after - before) / double(sysconf(_SC_CLK_TCK)) / (double(clock.elapsed()) / 1000.0);
        qInfo("the server's thread took %.0f %% of a core out of descriptors", share * 100.0);
        QVERIFY2(share < 0.2, qPrintable(QString::number(share)));

        for (int fd : spent)
            ::close(fd);
        spent.clear();
        QTcpSocket app;
        QVERIFY(server.discover(QHostAddress("127.0.11.9")));
        QVERIFY(connectFrom(app, QHostAddress("127.0.11.9"), server.tcpPort));
        app.write(requestHeader("show.json"));
        QByteArray resource, data;
        QVERIFY(readResource(app, &resource, &data, CRemoteTcpObject::MaxAcceptBackoffMs + 5000));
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

    // An app served over TCP keeps being answered while hundreds of other
    // sources flood discovery: their replies come out of budgets it does
    // not share.
    void knownAppAnsweredDuringFlood()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        LoopbackServer server;
        QVERIFY(server.start());
        const QHostAddress known("127.0.30.1");
        QVERIFY(server.discover(known));
        QTcpSocket app;
        QVERIFY(connectFrom(app, known, server.tcpPort));
        app.write(requestHeader("show.json"));
        QByteArray resource, data;
        QVERIFY(readResource(app, &resource, &data));

        // 20,000 datagrams a second from 400 sources, for four seconds.
        const QString script = QStringLiteral(R"(
import socket, struct, sys, time
port = int(sys.argv[1])
request = b"Zentrova" + b"\0\0" + struct.pack("<I", 18)
sources = []
for i in range(400):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.%d.%d" % (40 + i // 200, 1 + i % 200), 0))
    s.setblocking(False)
    sources.append(s)
start = time.time()
sent = 0
while time.time() - start < 4.0:
    if sent > (time.time() - start) * 20000:
        time.sleep(0.001)
        continue
    for s in sources[:50]:
        try:
            s.sendto(request, ("127.0.0.1", port))
        except BlockingIOError:
            pass
    sources = sources[50:] + sources[:50]
    sent += 50
print(sent)
)");
        QProcess flood;
        flood.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, QString::number(server.discoveryPort())});
        QVERIFY(flood.waitForStarted());
        QTest::qWait(1000);
        QUdpSocket probe;
        QVERIFY(probe.bind(known, 0));
        int answered = 0;
        // Three a second: within the app's own budget.
        for (int attempt = 0; attempt < 10; ++attempt) {
            QElapsedTimer period;
            period.start();
            probe.writeDatagram(discoveryRequest(RemoteWire::LowestProtocol), QHostAddress::LocalHost,
                                server.discoveryPort());
            if (probe.waitForReadyRead(300)) {
                while (probe.hasPendingDatagrams())
                    probe.receiveDatagram();
                ++answered;
            }
            QTest::qWait(int(qMax<qint64>(0, 330 - period.elapsed())));
        }
        const bool floodRan = flood.state() == QProcess::Running;
        QTRY_VERIFY_WITH_TIMEOUT(flood.state() == QProcess::NotRunning, 30000);
        qInfo("%d of 10 discovery requests of a known app answered during a flood of %s datagrams", answered,
              flood.readAllStandardOutput().trimmed().constData());
        QVERIFY(floodRan);
        QVERIFY(answered >= 3);
    }
};

ZEN_TEST_MAIN(TestRemoteBounds)

#include "tst_RemoteBounds.moc"

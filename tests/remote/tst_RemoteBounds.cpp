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

    bool saw(const QString &start) const { return first(start) >= 0; }

    // Where the first line that starts so stands among the lines; -1 when
    // there is none.
    int first(const QString &start) const
    {
        QMutexLocker lock(&mutex());
        for (int i = 0; i < lines().size(); ++i) {
            if (lines().at(i).startsWith(start))
                return i;
        }
        return -1;
    }

    QString line(int index) const
    {
        QMutexLocker lock(&mutex());
        return lines().value(index);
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
// so that the system's buffers hold little of what the server sends it; -1
// when it could not be made. Its own address goes to `local` when given.
int slowConnection(const char *from, quint16 port, int window, sockaddr_in *local = nullptr)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    sockaddr_in own{};
    own.sin_family = AF_INET;
    inet_pton(AF_INET, from, &own.sin_addr);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
    socklen_t length = sizeof own;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&own), sizeof own) != 0
        || ::connect(fd, reinterpret_cast<sockaddr *>(&target), sizeof target) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&own), &length) != 0) {
        ::close(fd);
        return -1;
    }
    if (local)
        *local = own;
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
        // Closing only takes connections away: the counts come to these
        // once the server has got to every connection, however slowly.
        const auto open = [&sockets] {
            QStringList counts;
            for (int app = 0; app < 5; ++app) {
                int count = 0;
                for (int i = 0; i < 9; ++i)
                    count += sockets[size_t(app * 9 + i)]->state() == QAbstractSocket::ConnectedState;
                counts << QString::number(count);
            }
            return counts;
        };
        QTRY_COMPARE_WITH_TIMEOUT(open(), (QStringList{"0", "8", "8", "8", "8"}), 30000);
    }

    // Four addresses hold every place with connections that send nothing: a
    // new app is served, in the place of the longest idle, the first app's
    // first; the idle ones go after their time, none before, while one that
    // asked stays.
    void idleConnectionsGiveWay()
    {
        const QString replaced = QStringLiteral("Remote connection replaced, longest idle:");
        const QString idleDropped = QStringLiteral("Remote connection idle, dropped:");
        // The new app has to come while every place is still held; on a
        // machine so busy that the idle ones ran out of time first, the
        // round is played again.
        for (int round = 0; round < 3; ++round) {
            LogCatcher log;
            LoopbackServer server;
            QVERIFY(server.start());
            std::vector<std::unique_ptr<QTcpSocket>> idle;
            // Started before the first of them connects: the server counts
            // each one's time from later.
            QElapsedTimer sinceConnecting;
            sinceConnecting.start();
            QVERIFY(connectApps(server, 7, 4, 10, idle));
            QVERIFY(server.discover(QHostAddress("127.0.7.9")));
            QTcpSocket app;
            QVERIFY(connectFrom(app, QHostAddress("127.0.7.9"), server.tcpPort));
            app.write(requestHeader("show.json"));
            QByteArray resource, data;
            const bool served = readResource(app, &resource, &data, 30000);
            if (!log.saw(replaced) && log.saw(idleDropped)) {
                qInfo("round %d: the idle connections ran out of time before the new app came", round);
                continue;
            }
            QVERIFY(served);
            QCOMPARE(resource, QByteArray("show.json"));
            qInfo("a new app beside 40 idle connections served %lld ms after they began to connect",
                  sinceConnecting.elapsed());
            QCOMPARE(log.line(log.first(replaced)), replaced + QStringLiteral(" 127.0.7.1"));

            // Every idle one is closed once its first request is overdue.
            // Closed before that are only the two of each app past its
            // limit and the one that gave its place.
            int early = 0;
            for (auto &socket : idle) {
                QVERIFY(closedByServer(*socket, CRemoteTcpObject::FirstRequestMs + 30000));
                early += sinceConnecting.elapsed() < CRemoteTcpObject::FirstRequestMs ? 1 : 0;
            }
            QVERIFY2(early <= 4 * 2 + 1, qPrintable(QString::number(early)));
            QVERIFY(log.first(replaced) < log.first(idleDropped));
            QCOMPARE(app.state(), QAbstractSocket::ConnectedState);
            app.write(requestHeader("show.json"));
            QVERIFY(readResource(app, &resource, &data, 30000));
            return;
        }
        QFAIL("the new app never came while the idle connections held every place");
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

    // Another app keeps asking for a large image, which every app is sent:
    // the show a new app asks for comes after the copy already under way,
    // not behind every copy still waiting.
    void askedReplyGoesAheadOfOthersImages()
    {
        QtVexRemoteProtocolManager manager;
        CRemoteTcpObject object(&manager);
        const quint16 port = listenOnFreePort(object);
        QVERIFY(port != 0);
        manager.noteDiscoveredApp(QHostAddress("127.0.8.3"));
        const int app = slowConnection("127.0.8.3", port, 16384);
        QVERIFY(app >= 0);
        const auto closeApp = qScopeGuard([app] { ::close(app); });
        QTRY_COMPARE(object.connectionCount(), 1);

        // Larger than the kernel takes into the socket's send buffer, so
        // that the first copy is still under way when the show is asked for.
        qint64 kernelBuffer = 4 * 1024 * 1024;
        QFile wmem(QStringLiteral("/proc/sys/net/ipv4/tcp_wmem"));
        if (wmem.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> sizes = wmem.readAll().simplified().split(' ');
            kernelBuffer = qBound<qint64>(kernelBuffer, sizes.value(2).toLongLong(), 32 * 1024 * 1024);
        }
        const QString imageId = QStringLiteral("00000000000000000000000002");
        const QByteArray image(int(kernelBuffer + 2 * 1024 * 1024), 'i');
        for (int copy = 0; copy < 3; ++copy)
            object.onImageReady(imageId, image);
        QSignalSpy asked(&manager, &QtVexRemoteProtocolManager::requestShow);
        const QByteArray request = requestHeader("show.json");
        QCOMPARE(::send(app, request.constData(), size_t(request.size()), 0), ssize_t(request.size()));
        QTRY_VERIFY(!asked.isEmpty());
        object.onShowReady(QByteArrayLiteral("{\"show\":1}"));

        QByteArray tail, chunk(64 * 1024, '\0');
        QList<QByteArray> whole;
        QElapsedTimer clock;
        clock.start();
        while (!whole.contains("show.json") && clock.elapsed() < zentest::kWaitGuardMs) {
            const ssize_t got = ::recv(app, chunk.data(), size_t(chunk.size()), MSG_DONTWAIT);
            QVERIFY(got != 0);
            if (got < 0) {
                QTest::qWait(5);
                continue;
            }
            tail += chunk.left(int(got));
            while (tail.size() >= RemoteWire::HeaderSize) {
                RemoteWire::SRemoteHeader header;
                RemoteWire::SRemoteHeader::decode(tail, &header);
                if (tail.size() < RemoteWire::HeaderSize + header.length)
                    break;
                tail.remove(0, RemoteWire::HeaderSize + header.length);
                if (!header.moreFollows)
                    whole.append(header.resource);
            }
        }
        QVERIFY(whole.contains("show.json"));
        QVERIFY2(whole.indexOf("show.json") <= 1, qPrintable(QString::fromLatin1(whole.join(' '))));
    }

    // App A reads at 1 MB/s and asks for nothing; app B asks for a 1.4 MB
    // image every 50 ms and reads at full speed. Neither is dropped until A
    // has two whole copies of the image and B two images' worth.
    void slowReaderKeepsItsLink()
    {
        LogCatcher log;
        QtVexRemoteProtocolManager manager;
        CRemoteTcpObject object(&manager);
        const quint16 port = listenOnFreePort(object);
        QVERIFY(port != 0);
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
        bool slowOpen = true;
        QElapsedTimer clock;
        clock.start();
        // Two images at A's pace take three seconds, long enough for the
        // old bound to drop A within its first 150 ms many times over. The
        // clock paces the apps; its limit only catches a hang.
        QByteArray chunk(64 * 1024, '\0');
        while ((slowImages < 2 || fastBytes < 2 * image.size()) && clock.elapsed() < 120000) {
            fast.write(requestHeader(name));
            fast.flush();
            QTest::qWait(50);
            object.onImageReady(imageId, image);
            fastBytes += fast.readAll().size();
            // 1 MB/s, however long the round took.
            for (;;) {
                const qint64 allowed = qMin<qint64>(clock.elapsed() * 1024 - slowBytes, chunk.size());
                if (allowed <= 0)
                    break;
                const ssize_t got = ::recv(slow, chunk.data(), size_t(allowed), MSG_DONTWAIT);
                // The end of the stream: the server closed A's link.
                slowOpen = slowOpen && got != 0;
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
            if (!slowOpen || object.connectionCount() != 2 || fast.state() != QAbstractSocket::ConnectedState)
                break;
        }
        qInfo("in %lld ms: A read %lld bytes (%d whole images), B %lld bytes", clock.elapsed(), slowBytes, slowImages,
              fastBytes);
        QVERIFY(!log.saw(QStringLiteral("Remote app not reading, dropped:")));
        QVERIFY(slowOpen);
        QCOMPARE(object.connectionCount(), 2);
        QVERIFY(slowImages >= 2);
        QVERIFY(fastBytes >= 2 * image.size());
    }

    // An image far over the least bound, asked for by one app alone, is
    // served whole; so is the show description beside it.
    void largeImageServed()
    {
        LogCatcher log;
        QtVexRemoteProtocolManager manager;
        CRemoteTcpObject object(&manager);
        const quint16 port = listenOnFreePort(object);
        QVERIFY(port != 0);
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
    // them at most once a period, each time the one control with its latest
    // value, and ends on the last value. How long it was kept from its
    // other work is reported; its limit only catches a thread held up for
    // good, far past what a busy machine's scheduling costs.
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
        QVERIFY2(longestGap < 10000, qPrintable(QString::number(longestGap)));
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
        QVERIFY(readResource(app, &resource, &data, zentest::kWaitGuardMs));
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
        QVERIFY(readResource(app, &resource, &data, zentest::kWaitGuardMs));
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

    // An app served over TCP keeps being answered while other sources flood
    // discovery: their replies come out of budgets it does not share. Ahead
    // of each of its requests the flood has asked for twice the replies of
    // a whole second, so a reply the app gets is one the flood left it.
    void knownAppAnsweredDuringFlood()
    {
        LoopbackServer server;
        QVERIFY(server.start());
        const QHostAddress known("127.0.30.1");
        const QByteArray request = discoveryRequest(RemoteWire::LowestProtocol);
        QUdpSocket probe;
        QVERIFY(probe.bind(known, 0));
        // A reply comes at once or never: the wait only catches a hang.
        const auto asked = [&] {
            probe.writeDatagram(request, QHostAddress::LocalHost, server.discoveryPort());
            if (!probe.waitForReadyRead(30000))
                return false;
            while (probe.hasPendingDatagrams())
                probe.receiveDatagram();
            return true;
        };
        // Each request waits for the reply to the one before and comes at
        // least this long after it: however late the server reads them, no
        // second of its holds more than the app's own limit.
        const int spacingMs = 1000 / (CRemoteUdpThread::MaxRepliesPerSource - 1) + 20;
        QElapsedTimer paced;
        paced.start();
        QVERIFY(asked());
        QTcpSocket app;
        QVERIFY(connectFrom(app, known, server.tcpPort));
        app.write(requestHeader("show.json"));
        QByteArray resource, data;
        QVERIFY(readResource(app, &resource, &data, 30000));
        QVERIFY(server.protocol->isServedApp(known));

        std::vector<std::unique_ptr<QUdpSocket>> flood;
        const int sources = 2 * CRemoteUdpThread::MaxReplies / CRemoteUdpThread::MaxRepliesPerSource;
        for (int i = 0; i < sources; ++i) {
            flood.push_back(std::make_unique<QUdpSocket>());
            QVERIFY(flood.back()->bind(QHostAddress(QStringLiteral("127.0.40.%1").arg(i + 1)), 0));
        }
        int answered = 0;
        qint64 sent = 0;
        for (int attempt = 0; attempt < 10; ++attempt) {
            QTest::qWait(int(qMax<qint64>(0, spacingMs - paced.elapsed())));
            paced.start();
            // In the server's queue ahead of the app's request.
            for (int copy = 0; copy < CRemoteUdpThread::MaxRepliesPerSource; ++copy) {
                for (const auto &source : flood)
                    sent += source->writeDatagram(request, QHostAddress::LocalHost, server.discoveryPort()) > 0;
            }
            if (!asked())
                break;
            ++answered;
        }
        int floodReplies = 0;
        for (const auto &source : flood) {
            while (source->hasPendingDatagrams()) {
                source->receiveDatagram();
                ++floodReplies;
            }
        }
        qInfo("%d of 10 discovery requests of a known app answered, each behind %d of %lld datagrams from %d "
              "sources, which had %d replies",
              answered, sources * CRemoteUdpThread::MaxRepliesPerSource, sent, sources, floodReplies);
        QCOMPARE(answered, 10);
        QVERIFY(floodReplies > 0);
    }

    // Known apps are bounded: new ones by the thousand push out the oldest
    // that never made a request, not an app in use, which keeps the budget
    // of its own.
    void knownAppsForgetTheOldestUnserved()
    {
        QtVexRemoteProtocolManager manager;
        const QHostAddress served("10.1.0.1"), unserved("10.1.0.2");
        manager.noteDiscoveredApp(served);
        manager.noteDiscoveredApp(unserved);
        manager.noteServedApp(served);
        const auto flood = [](int i) { return QHostAddress(QHostAddress("10.2.0.0").toIPv4Address() + quint32(i)); };
        const int count = 4 * QtVexRemoteProtocolManager::MaxKnownApps;
        for (int i = 0; i < count; ++i)
            manager.noteDiscoveredApp(flood(i));
        QVERIFY(manager.isDiscoveredApp(served));
        QVERIFY(manager.isServedApp(served));
        QVERIFY(!manager.isDiscoveredApp(unserved));
        // The served one and the newest of the rest.
        const int oldestKept = count - QtVexRemoteProtocolManager::MaxKnownApps + 1;
        QVERIFY(!manager.isDiscoveredApp(flood(oldestKept - 1)));
        QVERIFY(manager.isDiscoveredApp(flood(oldestKept)));
        QVERIFY(manager.isDiscoveredApp(flood(count - 1)));
        QVERIFY(!manager.isServedApp(flood(count - 1)));
    }

    // The names an app asked for are kept up to a bound, the oldest going
    // first. An image it had before is owed again only while its request is
    // remembered: forgotten, the copy is left out past the unsent bound.
    // The app asks for A, then for names nobody serves, then for B.
    void askedNamesForgetTheOldest_data()
    {
        QTest::addColumn<int>("between");
        QTest::addColumn<bool>("firstOwed");
        QTest::newRow("as many as are kept") << CRemoteTcpSocket::MaxRemembered - 2 << true;
        QTest::newRow("one more") << CRemoteTcpSocket::MaxRemembered - 1 << false;
        QTest::newRow("many more") << 4 * CRemoteTcpSocket::MaxRemembered << false;
    }
    void askedNamesForgetTheOldest()
    {
        QFETCH(int, between);
        QFETCH(bool, firstOwed);
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        QTcpSocket app;
        app.connectToHost(QHostAddress::LocalHost, listener.serverPort());
        QVERIFY(app.waitForConnected(30000));
        QVERIFY(listener.waitForNewConnection(30000));
        CRemoteTcpSocket wrapper(listener.nextPendingConnection(), RemoteWire::tagBytes());
        const QByteArray first = "image/0000000000000000000000000A", last = "image/0000000000000000000000000B";
        const QByteArray image(1000, 'i');
        // Each had once, and all of it taken.
        for (const QByteArray &name : {first, last}) {
            wrapper.offer(name, image, CRemoteTcpObject::MaxUnsentBytes);
            QByteArray resource, data;
            QVERIFY(readResource(app, &resource, &data, 30000));
            QCOMPARE(resource, name);
        }
        QTRY_COMPARE_WITH_TIMEOUT(wrapper.unsent(), qint64(0), 30000);

        wrapper.noteAsked(first);
        for (int i = 0; i < between; ++i)
            wrapper.noteAsked("image/unknown" + QByteArray::number(i));
        wrapper.noteAsked(last);
        // With no room at all, only what is owed is queued.
        wrapper.offer(first, image, 0);
        QCOMPARE(wrapper.unsent() > 0, firstOwed);
        const qint64 before = wrapper.unsent();
        wrapper.offer(last, image, 0);
        QVERIFY(wrapper.unsent() > before);
    }

    // An app that asks for images and never reads is dropped by the reply
    // that takes what it is owed past the unsent bound, not later and not
    // earlier. Each image is its own resource, so none takes another's
    // place. What it is owed is what the server was given for it less what
    // the system took: the app's receive queue and the server side's send
    // queue, both read here.
    void nonReaderDroppedAtTheBound()
    {
        LogCatcher log;
        QtVexRemoteProtocolManager manager;
        CRemoteTcpObject object(&manager);
        const quint16 port = listenOnFreePort(object);
        QVERIFY(port != 0);
        const QHostAddress address("127.0.7.1");
        manager.noteDiscoveredApp(address);
        sockaddr_in local{};
        const int slow = slowConnection("127.0.7.1", port, 4096, &local);
        QVERIFY(slow >= 0);
        const auto closeSlow = qScopeGuard([slow] { ::close(slow); });
        QTRY_COMPARE(object.connectionCount(), 1);

        // Images small beside the bound, so that one more or less shows.
        constexpr int images = 64;
        const QByteArray image(128 * 1024, 'i');
        const auto imageId = [](int i) { return QStringLiteral("%1").arg(i, 26, 10, QLatin1Char('0')); };
        QByteArray asks;
        for (int i = 0; i < images; ++i)
            asks += requestHeader("image/" + imageId(i).toUtf8());
        QCOMPARE(::send(slow, asks.constData(), size_t(asks.size()), 0), ssize_t(asks.size()));
        QTRY_VERIFY(manager.isServedApp(address));

        // The server's end of it, in this process.
        int serverEnd = -1;
        for (int fd = 0; fd < 4096 && serverEnd < 0; ++fd) {
            sockaddr_in peer{};
            socklen_t size = sizeof peer;
            if (fd != slow && ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) == 0
                && peer.sin_family == AF_INET && peer.sin_addr.s_addr == local.sin_addr.s_addr
                && peer.sin_port == local.sin_port)
                serverEnd = fd;
        }
        QVERIFY(serverEnd >= 0);
        const auto taken = [slow, serverEnd] {
            int received = 0;
            int queued = 0;
            if (::ioctl(slow, FIONREAD, &received) != 0 || ::ioctl(serverEnd, SIOCOUTQ, &queued) != 0)
                return qint64(-1);
            return qint64(received) + queued;
        };

        qint64 given = 0, givenBefore = 0, takenBefore = 0, headers = 0;
        int offered = 0;
        while (offered < images && object.connectionCount() == 1) {
            // Qt hands the system what it may between replies.
            QCoreApplication::processEvents();
            takenBefore = taken();
            QVERIFY(takenBefore >= 0);
            givenBefore = given;
            const QString id = imageId(offered);
            for (const QByteArray &chunk :
                 RemoteWire::replyChunks(RemoteWire::tagBytes(), "image/" + id.toUtf8(), image)) {
                given += chunk.size();
                headers += RemoteWire::HeaderSize;
            }
            object.onImageReady(id, image);
            ++offered;
        }
        const qint64 bound = object.unsentBound();
        qInfo("images of %d bytes: dropped by image %d, the system holding %lld bytes, bound %lld", int(image.size()),
              offered, takenBefore, bound);
        QCOMPARE(object.connectionCount(), 0);
        QVERIFY(log.saw(QStringLiteral("Remote app not reading, dropped:")));
        QVERIFY(offered >= 2);
        // The headers of chunks the server has not cut yet are not held
        // anywhere: they are all the difference allowed.
        QVERIFY2(givenBefore - takenBefore <= bound + headers, "kept past the bound");
        QVERIFY2(given - takenBefore > bound, "dropped before the bound");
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
    // next. An app served over TCP has that budget of its own: others that
    // spent the overall one in the same second take none of it. A burst
    // whose replies did not all come within a second of its start (a busy
    // machine) proves nothing and is tried again.
    void discoveryRepliesPerSourceEachSecond_data()
    {
        QTest::addColumn<bool>("served");
        QTest::newRow("new source") << false;
        QTest::newRow("served app, the overall budget spent") << true;
    }
    void discoveryRepliesPerSourceEachSecond()
    {
        QFETCH(bool, served);
        LoopbackServer server;
        QVERIFY(server.start());
        const QHostAddress address(QStringLiteral("127.0.8.1"));
        QTcpSocket session;
        if (served) {
            QVERIFY(server.discover(address));
            QVERIFY(connectFrom(session, address, server.tcpPort));
            session.write(requestHeader("show.json"));
            QByteArray resource, data;
            QVERIFY(readResource(session, &resource, &data));
        }
        QUdpSocket app;
        QVERIFY(app.bind(address, 0));
        const int limit = CRemoteUdpThread::MaxRepliesPerSource;
        // Enough sources asking the limit each to spend the overall budget.
        std::vector<std::unique_ptr<QUdpSocket>> others;
        if (served) {
            for (int i = 0; i <= CRemoteUdpThread::MaxReplies / limit; ++i) {
                others.push_back(std::make_unique<QUdpSocket>());
                QVERIFY(others.back()->bind(QHostAddress(QStringLiteral("127.0.9.%1").arg(i + 1)), 0));
            }
        }
        const auto drain = [](QUdpSocket &socket) {
            int count = 0;
            for (; socket.hasPendingDatagrams(); ++count)
                socket.receiveDatagram();
            return count;
        };
        // The replies to a burst of three times the limit, and how long
        // from the burst to the last of them.
        const auto burst = [&](qint64 *span, int *othersAnswered) {
            // A late reply to the burst before is no reply to this one.
            bool stale = drain(app) > 0;
            for (auto &other : others)
                stale = drain(*other) > 0 || stale;
            QElapsedTimer timer;
            timer.start();
            for (auto &other : others) {
                for (int i = 0; i < limit; ++i)
                    other->writeDatagram(discoveryRequest(RemoteWire::LowestProtocol), QHostAddress::LocalHost,
                                         server.discoveryPort());
            }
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
            // The server answers in the order it was asked: the others'
            // replies came before the app's.
            *othersAnswered = 0;
            for (auto &other : others)
                *othersAnswered += drain(*other);
            *span = stale ? std::numeric_limits<qint64>::max() : last;
            return replies;
        };
        int checked = 0;
        for (int attempt = 0; attempt < 6 && checked < 2; ++attempt) {
            // A second after the last burst: its window has ended.
            QTest::qWait(1100);
            qint64 span = 0;
            int othersAnswered = 0;
            const int replies = burst(&span, &othersAnswered);
            if (span >= 900)
                continue;
            QCOMPARE(othersAnswered, served ? CRemoteUdpThread::MaxReplies : 0);
            QCOMPARE(replies, limit);
            ++checked;
        }
        QCOMPARE(checked, 2);
    }
};

ZEN_TEST_MAIN(TestRemoteBounds)

#include "tst_RemoteBounds.moc"

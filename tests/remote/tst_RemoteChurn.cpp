/*
 * Puts a loopback server under many short-lived TCP peers at once and checks that those waiting
 * for a reply get it. Peer threads use plain blocking sockets bound to addresses of their own,
 * while the test's thread keeps the event loop turning that the replies depend on. An address has
 * to be discovered before its peers connect. The threads share a stop flag and atomic counters
 * with the test, which compares the counters once the threads have ended.
 */
#include <QtTest>

#include "RemoteTestClient.h"
#include "ZenTestMain.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace remotetest;

namespace {

// How long the peers keep at it; the server must outlive them all.
int churnSeconds()
{
    // `ok` stays false for an unset or unreadable variable, and zero or a negative count falls
    // back as well: "5" gives 5, "-5" and "abc" give 30.
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("ZEN_REMOTE_CHURN_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 30;
}

int connectFromAddress(const char *from, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    // Two seconds bound a blocked recv() or send(), so a peer gets back to its stop flag even when
    // no reply comes.
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || ::connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// send() may take part of the bytes, so the loop goes on from where it stopped. MSG_NOSIGNAL turns
// a write to a closed connection into an error; SIGPIPE would end the whole test process.
bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Reads chunks until one of show.json says no more follow.
bool readShow(int fd)
{
    QByteArray buffer;
    char part[65536];
    for (;;) {
        // One recv() can bring half a chunk or several: whole chunks are cut from the front, a
        // partial one stays buffered for the next read.
        while (buffer.size() >= RemoteWire::HeaderSize) {
            RemoteWire::SRemoteHeader header;
            RemoteWire::SRemoteHeader::decode(buffer, &header);
            if (buffer.size() < RemoteWire::HeaderSize + header.length)
                break;
            buffer.remove(0, RemoteWire::HeaderSize + header.length);
            if (header.resource == "show.json" && !header.moreFollows)
                return true;
        }
        const ssize_t n = ::recv(fd, part, sizeof part, 0);
        if (n <= 0)
            return false;
        buffer.append(part, int(n));
    }
}

} // namespace

class TestRemoteChurn : public QObject
{
    Q_OBJECT

private slots:
    // Peers that connect, ask for the show and go, some before the reply,
    // some tearing the connection down, while others wait for their reply:
    // the server lives through it and answers every request that waits.
    void connectRequestClose()
    {
        LoopbackServer server;
        QVERIFY(server.start());
        for (int i = 0; i < 40; ++i)
            server.page->addControl(
                new CZentrovaTouchControl(i % 8, server.page.get(), QStringLiteral("Control %1").arg(i)));

        // Three churning apps fill at most 24 of the 32 connections, so the
        // two waiting apps are never turned away.
        const std::vector<QByteArray> churners{"127.0.1.1", "127.0.1.2", "127.0.1.3"};
        const std::vector<QByteArray> waiters{"127.0.2.1", "127.0.2.2"};
        for (const auto &list : {churners, waiters}) {
            for (const QByteArray &address : list)
                QVERIFY2(server.discover(QHostAddress(QString::fromLatin1(address))), address.constData());
        }

        std::atomic<bool> stop{false};
        std::atomic<int> churned{0}, asked{0}, answered{0}, finished{0};
        const QByteArray show = requestHeader("show.json");
        const quint16 port = server.tcpPort;
        std::vector<std::thread> peers;
        // A failed check returns early, and destroying a joinable std::thread ends the program.
        // Declared after `peers` and the counters, the guard joins the threads while what they
        // refer to still exists.
        const auto joinAll = qScopeGuard([&] {
            stop = true;
            for (std::thread &peer : peers) {
                if (peer.joinable())
                    peer.join();
            }
        });
        for (size_t i = 0; i < churners.size(); ++i) {
            for (int twice = 0; twice < 2; ++twice) {
                // Six threads, two per address: one closes normally, the other resets. Loop
                // variables are copied in, since the thread outlives the iteration.
                peers.emplace_back([&, address = churners[i], reset = twice == 1] {
                    while (!stop) {
                        const int fd = connectFromAddress(address.constData(), port);
                        if (fd < 0)
                            continue;
                        sendAll(fd, show);
                        if (reset) {
                            // Lingering for zero seconds makes close() send a reset instead of an
                            // orderly end.
                            const linger abortive{1, 0};
                            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
                        }
                        ::close(fd);
                        ++churned;
                    }
                    ++finished;
                });
            }
        }
        for (const QByteArray &address : waiters) {
            peers.emplace_back([&, address] {
                while (!stop) {
                    const int fd = connectFromAddress(address.constData(), port);
                    if (fd < 0)
                        continue;
                    // Counted once connected, so an unanswered request leaves `answered` behind
                    // `asked`.
                    ++asked;
                    if (sendAll(fd, show) && readShow(fd))
                        ++answered;
                    ::close(fd);
                }
                ++finished;
            });
        }

        QElapsedTimer running;
        running.start();
        while (running.elapsed() < churnSeconds() * 1000)
            QTest::qWait(50);
        stop = true;
        // The last replies come from this thread's event loop.
        QTRY_COMPARE_WITH_TIMEOUT(int(finished), int(peers.size()), 10000);
        qInfo("%d connections came and went, %d of %d waiting requests answered", int(churned), int(answered),
              int(asked));
        // Without these floors the comparison below would also pass at 0 of 0.
        QVERIFY(churned > 100);
        QVERIFY(asked > 10);
        QCOMPARE(int(answered), int(asked));

        // And a new app is served at once.
        QVERIFY(server.discover(QHostAddress("127.0.3.1")));
        QTcpSocket app;
        QVERIFY(connectFrom(app, QHostAddress("127.0.3.1"), server.tcpPort));
        app.write(show);
        QByteArray resource, data;
        QVERIFY(readResource(app, &resource, &data, 1000));
        QCOMPARE(resource, QByteArray("show.json"));
    }
};

ZEN_TEST_MAIN(TestRemoteChurn)

#include "tst_RemoteChurn.moc"

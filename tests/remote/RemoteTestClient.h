#pragma once

// What the remote-server tests need of an app: request bytes, reading a
// reply back, and a server of their own on free ports of 127.0.0.1.

#include "CZentrovaTouchPage.h"
#include "QZentrovaRemoteManager.h"
#include "QtVexRemoteProtocolManager.h"
#include "RemoteWireProtocol.h"
#include "ZenTestWaits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAddressEntry>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <functional>
#include <memory>

namespace remotetest {

inline QJsonObject showObject(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// A port nobody listens on now.
inline quint16 freeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline QByteArray requestHeader(const QByteArray &resource)
{
    RemoteWire::SRemoteHeader header;
    header.tag = RemoteWire::tagBytes();
    header.code = RemoteWire::RequestCode;
    header.resource = resource;
    return header.encode();
}

inline QByteArray discoveryRequest(quint32 protocol)
{
    QByteArray datagram = RemoteWire::tagBytes() + QByteArray(2, '\0');
    for (int i = 0; i < 4; ++i)
        datagram.append(char((protocol >> (8 * i)) & 0xff));
    return datagram;
}

// Hands each reply chunk, header and all, to `take` as it comes, until
// `take` says it has what it waits for; false when that did not come in time.
inline bool readChunks(QTcpSocket &socket, int timeoutMs,
                       const std::function<bool(const RemoteWire::SRemoteHeader &, const QByteArray &)> &take)
{
    QByteArray buffer;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        RemoteWire::SRemoteHeader header;
        if (buffer.size() >= RemoteWire::HeaderSize && RemoteWire::SRemoteHeader::decode(buffer, &header)
            && buffer.size() >= RemoteWire::HeaderSize + header.length) {
            const QByteArray chunk = buffer.left(RemoteWire::HeaderSize + header.length);
            buffer.remove(0, chunk.size());
            if (take(header, chunk))
                return true;
            continue;
        }
        // The application side answers in this thread, through queued calls.
        QCoreApplication::processEvents();
        if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(20))
            buffer += socket.readAll();
    }
    return false;
}

// Reassembles one resource from reply chunks.
inline bool readResource(QTcpSocket &socket, QByteArray *resource, QByteArray *data, int timeoutMs = 5000)
{
    data->clear();
    return readChunks(socket, timeoutMs, [&](const RemoteWire::SRemoteHeader &header, const QByteArray &chunk) {
        *resource = header.resource;
        data->append(chunk.mid(RemoteWire::HeaderSize));
        return !header.moreFollows;
    });
}

// The server closes what it refuses.
inline bool closedByServer(QTcpSocket &socket, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents();
        if (socket.state() == QAbstractSocket::UnconnectedState)
            return true;
        socket.waitForReadyRead(20);
    }
    return false;
}

inline bool connectFrom(QTcpSocket &socket, const QHostAddress &from, quint16 port)
{
    socket.bind(from, 0);
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(5000);
}

// Makes a server object of the test's own listen on 127.0.0.1, on a port
// the system chooses; the port, or 0 when it could not listen.
inline quint16 listenOnFreePort(CRemoteTcpObject &object)
{
    if (!object.onTcpListening(QHostAddress::LocalHost, 0))
        return 0;
    const QTcpServer *server = object.findChild<QTcpServer *>();
    return server ? server->serverPort() : 0;
}

// An app at 127.0.0.1, known to the manager, connected to the object and
// served by it (in this thread's event loop); false when it was not. It
// has made a request, an update of no control, so that it may then be
// quiet for as long as an app that asked.
inline bool connectToObject(QtVexRemoteProtocolManager &manager, CRemoteTcpObject &object, QTcpSocket &app)
{
    manager.noteDiscoveredApp(QHostAddress::LocalHost);
    const quint16 port = listenOnFreePort(object);
    if (port == 0 || !connectFrom(app, QHostAddress::LocalHost, port))
        return false;
    app.write(requestHeader("update.json") + QByteArray(R"({"controls":[]})"));
    QElapsedTimer waited;
    waited.start();
    while (!manager.isServedApp(QHostAddress::LocalHost) && waited.elapsed() < zentest::kWaitGuardMs)
        QTest::qWait(10);
    return manager.isServedApp(QHostAddress::LocalHost) && object.connectionCount() > 0;
}

// The chunks the app received, each with its header, before the first
// chunk of `marker`; false when the marker did not come. A test offers the
// marker after what it checks: whatever was sent before it has arrived.
inline bool chunksBefore(QTcpSocket &socket, const QByteArray &marker, QList<QByteArray> *chunks,
                         int timeoutMs = zentest::kWaitGuardMs)
{
    chunks->clear();
    return readChunks(socket, timeoutMs, [&](const RemoteWire::SRemoteHeader &header, const QByteArray &chunk) {
        if (header.resource == marker)
            return true;
        chunks->append(chunk);
        return false;
    });
}

// A server on free ports of 127.0.0.1 that takes all of 127/8 for the app
// network, with 127.0.0.9 standing for an own address, serving one page.
struct LoopbackServer
{
    std::unique_ptr<QtVexRemoteProtocolManager> protocol;
    std::unique_ptr<QZentrovaRemoteManager> remote;
    std::unique_ptr<CZentrovaTouchPage> page;
    quint16 tcpPort = 0;

    // False when discovery did not bind.
    bool start()
    {
        tcpPort = freeTcpPort();
        protocol = std::make_unique<QtVexRemoteProtocolManager>();
        protocol->setDiscoveryPort(0);
        protocol->setDiscoveryAddress(QHostAddress(QHostAddress::LocalHost));
        protocol->setOwnAddressTest([](const QHostAddress &a) { return a == QHostAddress("127.0.0.9"); });
        protocol->setInterfaceList([] {
            QNetworkAddressEntry entry;
            entry.setIp(QHostAddress::LocalHost);
            entry.setPrefixLength(8);
            return QList<QNetworkAddressEntry>{entry};
        });
        page = std::make_unique<CZentrovaTouchPage>(QStringLiteral("Stage"));
        remote = std::make_unique<QZentrovaRemoteManager>(protocol.get());
        CTouchPage *served = page.get();
        remote->setPageSource([served] { return QList<CTouchPage *>{served}; });
        SRemoteConfig config = protocol->config();
        config.name = QStringLiteral("Rig");
        config.tcpPort = tcpPort;
        protocol->start(config);
        QElapsedTimer bound;
        bound.start();
        while (protocol->boundDiscoveryPort() == 0 && bound.elapsed() < 5000)
            QTest::qWait(10);
        return protocol->boundDiscoveryPort() != 0;
    }

    quint16 discoveryPort() const { return protocol->boundDiscoveryPort(); }

    // Introduces the app at `from` to the server, as its discovery does;
    // false when no reply came.
    bool discover(const QHostAddress &from) const
    {
        QUdpSocket app;
        if (!app.bind(from, 0))
            return false;
        // Asked again, as an app does, until a reply comes; a reply to any
        // of the requests counts, however late. The limit only catches a
        // server that never answers.
        bool answered = false;
        QElapsedTimer asking;
        asking.start();
        while (!answered && asking.elapsed() < zentest::kWaitGuardMs) {
            app.writeDatagram(discoveryRequest(RemoteWire::LowestProtocol), QHostAddress::LocalHost, discoveryPort());
            answered = app.waitForReadyRead(100);
        }
        // The server starts listening in its own thread after the reply.
        for (int attempt = 0; answered && attempt < 100; ++attempt) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, tcpPort);
            if (probe.waitForConnected(1000)) {
                probe.abort();
                return true;
            }
            QTest::qWait(20);
        }
        return false;
    }

    ~LoopbackServer()
    {
        remote.reset();
        page.reset();
        protocol.reset();
    }
};

} // namespace remotetest

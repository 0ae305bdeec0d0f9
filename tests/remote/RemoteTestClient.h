#pragma once

// What the remote-server tests need of an app: request bytes, reading a
// reply back, and a server of their own on free ports of 127.0.0.1.

#include "CZentrovaTouchPage.h"
#include "QZentrovaRemoteManager.h"
#include "QtVexRemoteProtocolManager.h"
#include "RemoteWireProtocol.h"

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

// Reassembles one resource from reply chunks.
inline bool readResource(QTcpSocket &socket, QByteArray *resource, QByteArray *data, int timeoutMs = 5000)
{
    QByteArray buffer;
    data->clear();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (buffer.size() >= RemoteWire::HeaderSize) {
            RemoteWire::SRemoteHeader header;
            RemoteWire::SRemoteHeader::decode(buffer, &header);
            if (buffer.size() >= RemoteWire::HeaderSize + header.length) {
                *resource = header.resource;
                data->append(buffer.mid(RemoteWire::HeaderSize, header.length));
                buffer.remove(0, RemoteWire::HeaderSize + header.length);
                if (!header.moreFollows)
                    return true;
                continue;
            }
        }
        // The application side answers in this thread, through queued calls.
        QCoreApplication::processEvents();
        if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(20))
            buffer += socket.readAll();
    }
    return false;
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
        bool answered = false;
        for (int attempt = 0; attempt < 20 && !answered; ++attempt) {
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

#pragma once

#include "RemoteWireProtocol.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QNetworkAddressEntry>
#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QUdpSocket;
class CRemoteTcpObject;

// What the controller announces and answers with.
struct SRemoteConfig
{
    QString tag = QStringLiteral("Zentrova");
    QString name;
    // Nothing on our side gives it a meaning; apps have only ever seen 0.
    quint16 value = 0;
    quint16 tcpPort = RemoteWire::TcpPort;
};

class CRemoteUdpThread;
class CRemoteTcpThread;

// The network side of the remote-control app: discovery on UDP, requests
// and replies on TCP, each in a thread of its own. It knows nothing of touch
// pages; the application side answers its requests through the signals.
class QtVexRemoteProtocolManager : public QObject
{
    Q_OBJECT
public:
    using AddressTest = std::function<bool(const QHostAddress &)>;
    using InterfaceList = std::function<QList<QNetworkAddressEntry>()>;

    // Tests make their own; the application uses instance().
    QtVexRemoteProtocolManager();
    ~QtVexRemoteProtocolManager() override;

    static QtVexRemoteProtocolManager *instance();

    void start(const SRemoteConfig &config);
    void stop();
    bool isConnected() const { return m_connected; }
    QString tag() const { return m_config.tag; }
    SRemoteConfig config() const { return m_config; }

    // Set before start: the discovery port (0 takes a free one) and address
    // (every address by default), the wait
    // between bind attempts, what counts as an own address and which local
    // addresses an app may be reached on (by default every IPv4 address but
    // loopback). Tests run beside a controller
    // this way.
    void setDiscoveryPort(quint16 port) { m_discoveryPort = port; }
    void setDiscoveryAddress(const QHostAddress &address) { m_discoveryAddress = address; }
    QHostAddress discoveryAddress() const { return m_discoveryAddress; }
    quint16 discoveryPort() const { return m_discoveryPort; }
    void setRetryInterval(int ms) { m_retryMs = ms; }
    int retryInterval() const { return m_retryMs; }
    void setOwnAddressTest(AddressTest test) { m_ownAddress = std::move(test); }
    void setInterfaceList(InterfaceList list) { m_interfaces = std::move(list); }
    bool isOwnAddress(const QHostAddress &address) const;
    QList<QNetworkAddressEntry> interfaceEntries() const;
    // The port the discovery socket got; 0 until it is bound.
    quint16 boundDiscoveryPort() const { return m_boundPort; }
    void setBoundDiscoveryPort(quint16 port) { m_boundPort = port; }

    // Apps that sent a valid discovery request; only they may connect.
    void noteDiscoveredApp(const QHostAddress &address);
    bool isDiscoveredApp(const QHostAddress &address) const;

signals:
    void askTcpListening(const QHostAddress &address, int port);
    void requestShow();
    void requestImage(const QString imageId);
    void updateControls(const QJsonObject &object);
    void imageReady(const QString imageId, const QByteArray &data);
    void showReady(const QByteArray &data);
    void updateReady(const QByteArray &data, const QString controlUID);
    void updateControlReady(const QJsonObject &object, const QString controlUID);

public slots:
    void onSocketsConnected(bool connected);

private:
    SRemoteConfig m_config;
    CRemoteUdpThread *m_udpThread = nullptr;
    CRemoteTcpThread *m_tcpThread = nullptr;
    std::atomic<bool> m_connected{false};
    quint16 m_discoveryPort = RemoteWire::DiscoveryPort;
    QHostAddress m_discoveryAddress{QHostAddress::AnyIPv4};
    std::atomic<quint16> m_boundPort{0};
    int m_retryMs = 5000;
    AddressTest m_ownAddress;
    InterfaceList m_interfaces;
    mutable QMutex m_appsMutex;
    QList<QHostAddress> m_discoveredApps;
};

// An app known from its discovery datagrams.
struct SRemotePeer
{
    QHostAddress address;
    QHostAddress localAddress;
    quint16 port = 0;
};

class CRemoteUdpThread : public QThread
{
    Q_OBJECT
public:
    explicit CRemoteUdpThread(QtVexRemoteProtocolManager *manager);
    ~CRemoteUdpThread() override;

protected:
    void run() override;

public slots:
    void readPendingDatagrams();

private:
    // The controller's address in the app's network; null when none.
    QHostAddress localAddressFor(const QHostAddress &app) const;

    QtVexRemoteProtocolManager *m_manager;
    QUdpSocket *m_socket = nullptr;
    QList<SRemotePeer *> m_peers;
};

class CRemoteTcpThread : public QThread
{
    Q_OBJECT
public:
    explicit CRemoteTcpThread(QtVexRemoteProtocolManager *manager);
    // Until the server object exists, so nothing sent to it is lost.
    void waitReady() { m_ready.acquire(); }

protected:
    void run() override;

private:
    QtVexRemoteProtocolManager *m_manager;
    QSemaphore m_ready;
};

// One accepted connection and the requests not yet complete on it.
class CRemoteTcpSocket : public QObject
{
    Q_OBJECT
public:
    CRemoteTcpSocket(QTcpSocket *socket, const QByteArray &tag, QObject *parent = nullptr);

    QTcpSocket *socket() const { return m_socket; }
    RemoteWire::CRemoteRequestCutter &cutter() { return m_cutter; }

signals:
    void dataReady(CRemoteTcpSocket *socket);
    void socketConnected(CRemoteTcpSocket *socket);
    void socketDisconnected(CRemoteTcpSocket *socket);

public slots:
    void slotReadyRead();
    void slotConnected();
    void slotDisconnected();
    void onWriteData(QByteArray data);

private:
    QTcpSocket *m_socket;
    RemoteWire::CRemoteRequestCutter m_cutter;
};

struct SRemoteUpdate
{
    QByteArray data;
    QString controlUID;
};

struct SRemoteJsonUpdate
{
    QJsonObject object;
    QString controlUID;
};

class CRemoteTcpObject : public QObject
{
    Q_OBJECT
public:
    // Connections per app address at most.
    static constexpr int MaxConnectionsPerApp = 8;

    explicit CRemoteTcpObject(QtVexRemoteProtocolManager *manager, QObject *parent = nullptr);
    ~CRemoteTcpObject() override;

    // Updates leave one a period at most; the timer runs only while some wait.
    static constexpr int UpdatePeriodMs = 100;

    // Tests drive the tick themselves.
    void setTicking(bool on);
    // Whether the update timer runs (only while updates wait).
    bool timerRunning() const;
    int connectionCount() const { return m_connections.size(); }
    QList<QByteArray> queuedUpdates() const;

signals:
    void sendData(QByteArray data);
    void socketsConnected(bool connected);

public slots:
    bool onTcpListening(const QHostAddress &address, int port);
    void onNewConnection();
    void onReadReady(CRemoteTcpSocket *socket);
    void onSlotDisconnectSocket(CRemoteTcpSocket *socket);
    void onShowReady(const QByteArray &data);
    void onImageReady(const QString imageId, const QByteArray &data);
    void onUpdateTimeOut();
    void onUpdateQueue(const QByteArray &data, const QString controlUID);
    void onUpdateQueue(const QJsonObject &object, const QString controlUID);

private:
    void sendResource(const QByteArray &resource, const QByteArray &data);
    // Starts the timer when updates wait and it does not run. Queue lock held.
    void scheduleUpdateLocked();
    int connectionsFrom(const QHostAddress &address) const;

    QtVexRemoteProtocolManager *m_manager;
    QByteArray m_tag;
    QMap<QString, QTcpServer *> m_servers;
    mutable QMutex m_queueMutex;
    QList<SRemoteUpdate> m_updates;
    QList<SRemoteJsonUpdate> m_objects;
    QTimer *m_timer;
    bool m_ticking = true;
    QElapsedTimer m_lastUpdate;
    QList<CRemoteTcpSocket *> m_connections;
};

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
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class QSocketNotifier;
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
    // Nothing on our side gives it a meaning; it goes out in every discovery
    // reply as it is set.
    quint16 value = 0;
    quint16 tcpPort = RemoteWire::TcpPort;
};

// What the apps asked for since the GUI thread last looked, merged: however
// fast the requests come, the GUI thread builds one show description, each
// image once and applies each control once a period. Filled by the TCP
// thread, emptied by the GUI thread.
class CRemoteRequestInbox
{
public:
    // Controls that wait at most; a flood of ever-new ids stops here.
    static constexpr int MaxControls = 4096;
    static constexpr int MaxImages = 1024;

    struct STaken
    {
        bool show = false;
        QStringList images;
        // {"controls": [...]}, one element per control; empty when none.
        QJsonObject update;
    };

    void addShow();
    void addImage(const QString &imageId);
    // Every element of the update's "controls" array.
    void addUpdate(const QJsonObject &update);
    STaken take();
    bool isEmpty() const;

private:
    void addControl(const QJsonObject &control);

    mutable QMutex m_mutex;
    bool m_show = false;
    QStringList m_images;
    // In order of first arrival; the index finds a control's slot.
    QList<QJsonObject> m_controls;
    QHash<QString, int> m_controlIndex;
    // A button pressed and released within one period: the release waits
    // for the next one, so that the press is not lost.
    QList<QJsonObject> m_later;
    QHash<QString, int> m_laterIndex;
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
    bool hasOwnAddressTest() const { return bool(m_ownAddress); }
    QList<QNetworkAddressEntry> interfaceEntries() const;
    // The port the discovery socket got; 0 until it is bound.
    quint16 boundDiscoveryPort() const { return m_boundPort; }
    void setBoundDiscoveryPort(quint16 port) { m_boundPort = port; }

    // Apps that sent a valid discovery request; only they may connect. Past
    // MaxKnownApps the oldest is forgotten, one never served before one
    // that was.
    void noteDiscoveredApp(const QHostAddress &address);
    bool isDiscoveredApp(const QHostAddress &address) const;
    // A known app made a request over TCP: its discovery has a budget of its
    // own, and a flood of new sources does not make it forgotten.
    void noteServedApp(const QHostAddress &address);
    bool isServedApp(const QHostAddress &address) const;

    // Apps remembered at most, by both threads.
    static constexpr int MaxKnownApps = 256;
    // The GUI thread hears of the apps' requests at most once a period,
    // one engine tick.
    static constexpr int RequestPeriodMs = 40;

    // From the TCP thread: the requests wait in the inbox and the GUI thread
    // is woken once for all of them.
    void postShowRequest();
    void postImageRequest(const QString &imageId);
    void postUpdate(const QJsonObject &update);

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

private slots:
    // Emits what waits in the inbox as the three request signals.
    void drainRequests();

private:
    void wakeForRequests();
    // Appends an app, forgetting one when the list is full. Apps lock held.
    void addAppLocked(quint32 ip, bool served);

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
    // The known apps, oldest first; the value says whether it was served.
    QList<quint32> m_appOrder;
    QHash<quint32, bool> m_apps;
    CRemoteRequestInbox m_inbox;
    std::atomic<bool> m_drainPosted{false};
    QElapsedTimer m_lastDrain;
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
    // Datagrams read in one pass before the event loop has a turn.
    static constexpr int MaxDatagramsPerPass = 1024;
    static constexpr int ReceiveBufferBytes = 1024 * 1024;
    // Replies at most, to one source and, but for apps served over TCP, in
    // all, a second.
    static constexpr int MaxRepliesPerSource = 4;
    static constexpr int MaxReplies = 100;
    // How long the list of own addresses and interfaces is trusted.
    static constexpr int InterfaceRefreshMs = 5000;

    explicit CRemoteUdpThread(QtVexRemoteProtocolManager *manager);
    ~CRemoteUdpThread() override;

protected:
    void run() override;

public slots:
    void readPendingDatagrams();

private:
    // The controller's address in the app's network; null when none.
    QHostAddress localAddressFor(const QHostAddress &app);
    bool isOwnAddress(const QHostAddress &address);
    void refreshInterfaces();
    // Counts a reply to the source against both budgets; false when either
    // is spent for this second.
    bool mayReply(const QHostAddress &source);
    SRemotePeer *peerFor(const QHostAddress &address);
    void handleDatagram(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort,
                        const SRemoteConfig &config, const QByteArray &tag);

    QtVexRemoteProtocolManager *m_manager;
    QUdpSocket *m_socket = nullptr;
    QList<SRemotePeer *> m_peers;
    QHash<quint32, SRemotePeer *> m_peerIndex;
    bool m_resumeArmed = false;
    QElapsedTimer m_replySecond;
    int m_replies = 0;
    QHash<quint32, int> m_repliesBySource;
    QElapsedTimer m_interfacesRead;
    QList<QNetworkAddressEntry> m_interfaces;
    QList<QHostAddress> m_ownAddresses;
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

// One accepted connection and the requests not yet complete on it. The
// wrapper owns its socket: the two go together, and once closed nothing is
// written to either.
//
// Replies wait here, each resource once, and go to the socket only as fast
// as the app takes them: a slow app costs memory of its own and no other
// app its link.
class CRemoteTcpSocket : public QObject
{
    Q_OBJECT
public:
    // Bytes handed to the system socket ahead of what the app has taken.
    static constexpr qint64 WriteWindow = 256 * 1024;
    // Resources remembered as sent once, at most.
    static constexpr int MaxRemembered = 4096;

    CRemoteTcpSocket(QTcpSocket *socket, const QByteArray &tag, QObject *parent = nullptr);

    QTcpSocket *socket() const { return m_socket; }
    RemoteWire::CRemoteRequestCutter &cutter() { return m_cutter; }
    // Ends the connection at once; later writes do nothing.
    void close();
    bool isClosed() const { return m_closed; }
    // Whether a request is half sent, and for how many milliseconds.
    bool hasPending() const { return m_pendingSince.isValid(); }
    qint64 pendingFor() const;
    // Bytes of replies not yet taken by the peer: waiting here and in the
    // system socket's buffer.
    qint64 unsent() const;
    // Feeds what the socket has to the cutter.
    QList<RemoteWire::SRemoteRequest> readRequests();

    // Milliseconds since the app last finished a request or took bytes;
    // since it connected when it did neither.
    qint64 idleFor() const { return m_active.elapsed(); }
    bool hasRequested() const { return m_requested; }
    // The app asked for the resource on this connection. Past
    // MaxRemembered names the oldest is forgotten: an app's latest
    // requests are the ones it waits for.
    void noteAsked(const QByteArray &resource);
    // Queues a reply. A copy of a resource already waiting unsent takes its
    // place; one the app did not ask for and has had before is left out
    // when it would take the connection past the bound. One it asked for
    // goes ahead of waiting resources it did not ask for.
    void offer(const QByteArray &resource, const QByteArray &data, qint64 bound);
    // Leaves out waiting copies the app has had before until it is within
    // the bound; false when what it is owed alone exceeds it.
    bool fitsAfterTrim(qint64 bound);

signals:
    void dataReady(CRemoteTcpSocket *socket);
    void socketConnected(CRemoteTcpSocket *socket);
    void socketDisconnected(CRemoteTcpSocket *socket);

public slots:
    void slotReadyRead();
    void slotConnected();
    void slotDisconnected();

private slots:
    void onBytesWritten();

private:
    struct SOutgoing
    {
        QByteArray resource;
        QByteArray data;
        int offset = 0;
        bool started = false;
        // Asked for, an update, or never sent to this app.
        bool owed = true;
        // Asked for by this app.
        bool asked = false;
    };
    // Hands chunks to the socket while its buffer is under the window.
    void pump();
    qint64 waiting() const;

    QTcpSocket *m_socket;
    QByteArray m_tag;
    RemoteWire::CRemoteRequestCutter m_cutter;
    QElapsedTimer m_pendingSince;
    QElapsedTimer m_active;
    bool m_requested = false;
    bool m_closed = false;
    QList<SOutgoing> m_outgoing;
    QSet<QByteArray> m_asked;
    QList<QByteArray> m_askedOrder;
    QSet<QByteArray> m_received;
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
    // Connections per app address and in all, at most. Past the overall
    // cap a new app's connection takes the place of the longest idle one.
    static constexpr int MaxConnections = 32;
    static constexpr int MaxConnectionsPerApp = 8;
    // A peer owed more than this unread is dropped; the bound grows to twice
    // the largest resource sent, so that any image of the show can be
    // served while another waits. A show description of a large project is
    // a few hundred kilobytes.
    static constexpr qint64 MaxUnsentBytes = 2 * 1024 * 1024;
    // A request begun must be complete within this.
    static constexpr int RequestTimeoutMs = 10000;
    // A connection that neither finished a request nor took a byte within
    // this of connecting, or for the idle time later, is closed.
    static constexpr int FirstRequestMs = 5000;
    static constexpr int IdleMs = 60000;
    // How often idle and stalled connections are looked for.
    static constexpr int HousekeepingMs = 1000;
    // After the system refused a connection (no file descriptors left),
    // accepting starts again after this, doubled while it keeps failing. The
    // most stays short: an app that arrives once a descriptor is free again
    // waits for the next try, and two tries a second cost nothing.
    static constexpr int AcceptBackoffMs = 100;
    static constexpr int MaxAcceptBackoffMs = 500;
    // Out of descriptors, a connection idle this long gives its place, and
    // accepting starts again after the short wait.
    static constexpr int ReclaimIdleMs = 200;
    static constexpr int ReclaimWaitMs = 20;
    static constexpr int MaxAcceptsPerPass = 64;
    // How long after a dropped connection its memory is given back.
    static constexpr int TrimDelayMs = 200;

    explicit CRemoteTcpObject(QtVexRemoteProtocolManager *manager, QObject *parent = nullptr);
    ~CRemoteTcpObject() override;

    // Updates leave one a period at most; the timer runs only while some wait.
    static constexpr int UpdatePeriodMs = 100;

    // Tests drive the tick themselves.
    void setTicking(bool on);
    // Whether the update timer runs (only while updates wait).
    bool timerRunning() const;
    int connectionCount() const { return m_connections.size(); }
    // What a connection may be owed unread before it is dropped.
    qint64 unsentBound() const;
    QList<QByteArray> queuedUpdates() const;

signals:
    void socketsConnected(bool connected);

public slots:
    bool onTcpListening(const QHostAddress &address, int port);
    // Accepts what waits on the server whose socket became readable.
    void onNewConnection();
    void onReadReady(CRemoteTcpSocket *socket);
    void onSlotDisconnectSocket(CRemoteTcpSocket *socket);
    void onShowReady(const QByteArray &data);
    void onImageReady(const QString imageId, const QByteArray &data);
    void onUpdateTimeOut();
    void onUpdateQueue(const QByteArray &data, const QString controlUID);
    void onUpdateQueue(const QJsonObject &object, const QString controlUID);

private slots:
    // Closes connections half sent too long, idle, or not reading.
    void dropStalled();

private:
    void sendResource(const QByteArray &resource, const QByteArray &data);
    // Starts the timer when updates wait and it does not run. Queue lock held.
    void scheduleUpdateLocked();
    int connectionsFrom(const QHostAddress &address) const;
    void dropConnection(CRemoteTcpSocket *wrapper, const QString &reason);
    // The connection to give its place: the longest idle of those that
    // never asked for anything, else the longest idle.
    CRemoteTcpSocket *longestIdle() const;
    // Wraps and keeps, or refuses, an accepted connection.
    void takeConnection(QTcpSocket *socket);
    // After a failed accept: how long to wait before the next.
    int acceptFailed(bool resources);
    // A debug line, at most a few a second of each kind.
    void logLimited(const QString &reason, const QHostAddress &peer);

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
    QTimer *m_stallTimer;
    int m_acceptBackoffMs = AcceptBackoffMs;
    bool m_trimPending = false;
    qint64 m_largestResource = 0;
};

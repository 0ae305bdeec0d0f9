#include "QtVexRemoteProtocolManager.h"

#include "LogLimit.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QPointer>
#include <QSocketNotifier>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#ifndef Q_OS_WIN
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

QHostAddress remoteProtocolIpv4(const QHostAddress &address)
{
    bool ok = false;
    const quint32 ip = address.toIPv4Address(&ok);
    return ok ? QHostAddress(ip) : address;
}

// Ends the thread's event loop even when it has not started it yet.
void remoteProtocolEndThread(QThread *thread)
{
    do {
        thread->quit();
    } while (!thread->wait(20));
}

// A control waits in the queue once, with its latest state, behind every
// control that changed after it.
template <typename Entry>
void remoteProtocolRequeue(QList<Entry> &queue, const Entry &entry)
{
    for (int i = 0; i < queue.size(); ++i) {
        if (queue.at(i).controlUID == entry.controlUID) {
            queue.removeAt(i);
            break;
        }
    }
    queue.append(entry);
}

} // namespace

void CRemoteRequestInbox::addShow()
{
    QMutexLocker lock(&m_mutex);
    m_show = true;
}

void CRemoteRequestInbox::addImage(const QString &imageId)
{
    QMutexLocker lock(&m_mutex);
    if (m_images.size() < MaxImages && !m_images.contains(imageId))
        m_images.append(imageId);
}

void CRemoteRequestInbox::addUpdate(const QJsonObject &update)
{
    const QJsonArray controls = update.value(QStringLiteral("controls")).toArray();
    QMutexLocker lock(&m_mutex);
    for (const QJsonValue &control : controls)
        addControl(control.toObject());
}

void CRemoteRequestInbox::addControl(const QJsonObject &control)
{
    // Elements without an id name no control; the application skips them.
    const QString uuid = control.value(QStringLiteral("uuid")).toString();
    if (uuid.isEmpty())
        return;
    const QString state = QStringLiteral("state");
    const auto waiting = m_controlIndex.constFind(uuid);
    if (waiting == m_controlIndex.constEnd()) {
        if (m_controls.size() >= MaxControls)
            return;
        m_controlIndex.insert(uuid, m_controls.size());
        m_controls.append(control);
        return;
    }
    QJsonObject &slot = m_controls[*waiting];
    if (!control.contains(state) || slot.value(state) == control.value(state)) {
        slot = control;
        return;
    }
    const auto later = m_laterIndex.constFind(uuid);
    if (later != m_laterIndex.constEnd()) {
        m_later[*later] = control;
    } else if (m_later.size() < MaxControls) {
        m_laterIndex.insert(uuid, m_later.size());
        m_later.append(control);
    }
}

CRemoteRequestInbox::STaken CRemoteRequestInbox::take()
{
    QMutexLocker lock(&m_mutex);
    STaken taken;
    taken.show = m_show;
    taken.images = m_images;
    if (!m_controls.isEmpty()) {
        QJsonArray controls;
        for (const QJsonObject &control : qAsConst(m_controls))
            controls.append(control);
        taken.update.insert(QStringLiteral("controls"), controls);
    }
    m_show = false;
    m_images.clear();
    m_controls.clear();
    m_controlIndex.clear();
    m_controls.swap(m_later);
    m_controlIndex.swap(m_laterIndex);
    return taken;
}

bool CRemoteRequestInbox::isEmpty() const
{
    QMutexLocker lock(&m_mutex);
    return !m_show && m_images.isEmpty() && m_controls.isEmpty();
}

QtVexRemoteProtocolManager::QtVexRemoteProtocolManager()
{
    qRegisterMetaType<QHostAddress>("QHostAddress");
}

void QtVexRemoteProtocolManager::postShowRequest()
{
    m_inbox.addShow();
    wakeForRequests();
}

void QtVexRemoteProtocolManager::postImageRequest(const QString &imageId)
{
    m_inbox.addImage(imageId);
    wakeForRequests();
}

void QtVexRemoteProtocolManager::postUpdate(const QJsonObject &update)
{
    m_inbox.addUpdate(update);
    wakeForRequests();
}

void QtVexRemoteProtocolManager::wakeForRequests()
{
    // One wake on its way at a time: the GUI thread is never more than one
    // pass behind the apps, however many requests they send.
    if (!m_drainPosted.exchange(true))
        QMetaObject::invokeMethod(this, "drainRequests", Qt::QueuedConnection);
}

void QtVexRemoteProtocolManager::drainRequests()
{
    if (m_lastDrain.isValid() && m_lastDrain.elapsed() < RequestPeriodMs) {
        QTimer::singleShot(int(RequestPeriodMs - m_lastDrain.elapsed()), this, &QtVexRemoteProtocolManager::drainRequests);
        return;
    }
    m_lastDrain.start();
    m_drainPosted = false;
    const CRemoteRequestInbox::STaken taken = m_inbox.take();
    if (taken.show)
        emit requestShow();
    for (const QString &imageId : taken.images)
        emit requestImage(imageId);
    if (!taken.update.isEmpty())
        emit updateControls(taken.update);
    // A release held back behind its press.
    if (!m_inbox.isEmpty())
        wakeForRequests();
}

QtVexRemoteProtocolManager::~QtVexRemoteProtocolManager()
{
    stop();
}

QtVexRemoteProtocolManager *QtVexRemoteProtocolManager::instance()
{
    static std::shared_ptr<QtVexRemoteProtocolManager> manager = std::make_shared<QtVexRemoteProtocolManager>();
    return manager.get();
}

void QtVexRemoteProtocolManager::start(const SRemoteConfig &config)
{
    stop();
    m_config = config;
    m_udpThread = new CRemoteUdpThread(this);
    m_tcpThread = new CRemoteTcpThread(this);
    m_tcpThread->start(QThread::InheritPriority);
    m_tcpThread->waitReady();
    m_udpThread->start(QThread::InheritPriority);
}

void QtVexRemoteProtocolManager::stop()
{
    if (m_tcpThread)
        remoteProtocolEndThread(m_tcpThread);
    if (m_udpThread) {
        m_udpThread->requestInterruption();
        remoteProtocolEndThread(m_udpThread);
    }
    delete m_tcpThread;
    m_tcpThread = nullptr;
    delete m_udpThread;
    m_udpThread = nullptr;
    m_connected = false;
    m_boundPort = 0;
    QMutexLocker lock(&m_appsMutex);
    m_appOrder.clear();
    m_apps.clear();
}

bool QtVexRemoteProtocolManager::isOwnAddress(const QHostAddress &address) const
{
    if (m_ownAddress)
        return m_ownAddress(address);
    for (const QHostAddress &own : QNetworkInterface::allAddresses()) {
        if (remoteProtocolIpv4(own) == address)
            return true;
    }
    return false;
}

QList<QNetworkAddressEntry> QtVexRemoteProtocolManager::interfaceEntries() const
{
    if (m_interfaces)
        return m_interfaces();
    QList<QNetworkAddressEntry> entries;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (!entry.ip().isLoopback())
                entries.append(entry);
        }
    }
    return entries;
}

void QtVexRemoteProtocolManager::noteDiscoveredApp(const QHostAddress &address)
{
    const quint32 ip = remoteProtocolIpv4(address).toIPv4Address();
    QMutexLocker lock(&m_appsMutex);
    if (!m_apps.contains(ip))
        addAppLocked(ip, false);
}

void QtVexRemoteProtocolManager::addAppLocked(quint32 ip, bool served)
{
    if (m_appOrder.size() >= MaxKnownApps) {
        // New sources by the thousand must not push out an app in use: the
        // oldest never served goes, and only among served apps alone the
        // oldest of them.
        int oldest = 0;
        while (oldest < m_appOrder.size() && m_apps.value(m_appOrder.at(oldest)))
            ++oldest;
        if (oldest == m_appOrder.size())
            oldest = 0;
        m_apps.remove(m_appOrder.takeAt(oldest));
    }
    m_appOrder.append(ip);
    m_apps.insert(ip, served);
}

bool QtVexRemoteProtocolManager::isDiscoveredApp(const QHostAddress &address) const
{
    const quint32 ip = remoteProtocolIpv4(address).toIPv4Address();
    QMutexLocker lock(&m_appsMutex);
    return m_apps.contains(ip);
}

void QtVexRemoteProtocolManager::noteServedApp(const QHostAddress &address)
{
    const quint32 ip = remoteProtocolIpv4(address).toIPv4Address();
    QMutexLocker lock(&m_appsMutex);
    // Only a known app connects; one forgotten while its connection stayed
    // open is known again by its request.
    const auto known = m_apps.find(ip);
    if (known != m_apps.end())
        *known = true;
    else
        addAppLocked(ip, true);
}

bool QtVexRemoteProtocolManager::isServedApp(const QHostAddress &address) const
{
    const quint32 ip = remoteProtocolIpv4(address).toIPv4Address();
    QMutexLocker lock(&m_appsMutex);
    return m_apps.value(ip, false);
}

void QtVexRemoteProtocolManager::onSocketsConnected(bool connected)
{
    m_connected = connected;
}

CRemoteUdpThread::CRemoteUdpThread(QtVexRemoteProtocolManager *manager)
    : m_manager(manager)
{
}

CRemoteUdpThread::~CRemoteUdpThread()
{
    qDeleteAll(m_peers);
    m_peerIndex.clear();
}

void CRemoteUdpThread::run()
{
    m_socket = new QUdpSocket;
    while (!isInterruptionRequested()) {
        if (m_socket->bind(m_manager->discoveryAddress(), m_manager->discoveryPort(),
                           QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
            break;
        qWarning(" CRemoteUdpThread bind error, try later");
        // In slices, so that stopping does not wait out the interval.
        QElapsedTimer waited;
        waited.start();
        while (!isInterruptionRequested() && waited.elapsed() < m_manager->retryInterval())
            msleep(20);
    }
    if (m_socket->state() == QAbstractSocket::BoundState) {
        // Room for a burst while the thread is busy with the one before.
        m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, ReceiveBufferBytes);
        m_manager->setBoundDiscoveryPort(m_socket->localPort());
        connect(m_socket, &QUdpSocket::readyRead, this, &CRemoteUdpThread::readPendingDatagrams,
                Qt::DirectConnection);
        if (!isInterruptionRequested())
            exec();
    }
    m_socket->close();
    delete m_socket;
    m_socket = nullptr;
}

void CRemoteUdpThread::refreshInterfaces()
{
    // Asking the system for its interfaces costs far more than a datagram:
    // a flood from ever-new sources must not ask it for each.
    if (m_interfacesRead.isValid() && m_interfacesRead.elapsed() < InterfaceRefreshMs)
        return;
    m_interfacesRead.start();
    m_interfaces = m_manager->interfaceEntries();
    m_ownAddresses.clear();
    for (const QHostAddress &own : QNetworkInterface::allAddresses())
        m_ownAddresses.append(remoteProtocolIpv4(own));
}

bool CRemoteUdpThread::isOwnAddress(const QHostAddress &address)
{
    if (m_manager->hasOwnAddressTest())
        return m_manager->isOwnAddress(address);
    refreshInterfaces();
    return m_ownAddresses.contains(address);
}

QHostAddress CRemoteUdpThread::localAddressFor(const QHostAddress &app)
{
    refreshInterfaces();
    for (const QNetworkAddressEntry &entry : qAsConst(m_interfaces)) {
        const QHostAddress ip = entry.ip();
        if (ip.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        if (app.isInSubnet(ip, entry.prefixLength()))
            return ip;
    }
    return QHostAddress();
}

bool CRemoteUdpThread::mayReply(const QHostAddress &source)
{
    if (!m_replySecond.isValid() || m_replySecond.elapsed() >= 1000) {
        m_replySecond.start();
        m_replies = 0;
        m_repliesBySource.clear();
    }
    const quint32 ip = source.toIPv4Address();
    // An app that made requests over TCP is answered on its own budget: a
    // flood from other sources cannot spend it.
    const bool served = m_manager->isServedApp(source);
    if (!served && m_replies >= MaxReplies)
        return false;
    if (!m_repliesBySource.contains(ip) && m_repliesBySource.size() >= QtVexRemoteProtocolManager::MaxKnownApps
        && !served)
        return false;
    int &count = m_repliesBySource[ip];
    if (count >= MaxRepliesPerSource)
        return false;
    ++count;
    if (!served)
        ++m_replies;
    return true;
}

SRemotePeer *CRemoteUdpThread::peerFor(const QHostAddress &address)
{
    return m_peerIndex.value(address.toIPv4Address(), nullptr);
}

void CRemoteUdpThread::readPendingDatagrams()
{
    const SRemoteConfig config = m_manager->config();
    const QByteArray tag = RemoteWire::tagBytes(config.tag);
    // A request is 14 bytes; nothing longer needs to be kept.
    QByteArray datagram(RemoteWire::DiscoveryRequestSize, Qt::Uninitialized);
    // Read as fast as they come, so that the system's buffer does not fill
    // with a flood and drop a known app's request; but in passes, so that
    // the thread's event loop (and stopping) gets its turn.
    for (int read = 0; read < MaxDatagramsPerPass; ++read) {
        QHostAddress sender;
        quint16 senderPort = 0;
        datagram.resize(RemoteWire::DiscoveryRequestSize);
        const qint64 size = m_socket->readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
        if (size < 0)
            return;
        datagram.truncate(int(size));
        handleDatagram(datagram, remoteProtocolIpv4(sender), senderPort, config, tag);
    }
    if (!m_resumeArmed) {
        m_resumeArmed = true;
        QTimer::singleShot(0, m_socket, [this] {
            m_resumeArmed = false;
            readPendingDatagrams();
        });
    }
}

void CRemoteUdpThread::handleDatagram(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort,
                                      const SRemoteConfig &config, const QByteArray &tag)
{
    // A datagram that is not answered must not hold back those behind it.
    if (isOwnAddress(sender))
        return;
    const RemoteWire::EDiscoveryResult result = RemoteWire::checkDiscovery(datagram, tag);
    if (result == RemoteWire::EDiscoveryResult::TooShort)
        return;
    SRemotePeer *peer = peerFor(sender);
    if (peer) {
        peer->port = senderPort;
    } else {
        const QHostAddress local = localAddressFor(sender);
        if (local.isNull()) {
            CLogLimit::warning(QStringLiteral("not found"), sender.toString() + QStringLiteral(" not found"));
            return;
        }
        // Forgetting the oldest app costs it nothing: its next datagram
        // makes it known again, and its server stays.
        if (m_peers.size() >= QtVexRemoteProtocolManager::MaxKnownApps) {
            SRemotePeer *oldest = m_peers.takeFirst();
            m_peerIndex.remove(oldest->address.toIPv4Address());
            delete oldest;
        }
        peer = new SRemotePeer{sender, local, senderPort};
        m_peers.append(peer);
        m_peerIndex.insert(sender.toIPv4Address(), peer);
        emit m_manager->askTcpListening(local, config.tcpPort);
    }
    if (result != RemoteWire::EDiscoveryResult::Answer)
        return;
    m_manager->noteDiscoveredApp(sender);
    if (!mayReply(sender))
        return;
    m_socket->writeDatagram(RemoteWire::discoveryReply(tag, config.name, config.value, config.tcpPort), peer->address,
                            peer->port);
}

CRemoteTcpThread::CRemoteTcpThread(QtVexRemoteProtocolManager *manager)
    : m_manager(manager)
{
    qRegisterMetaType<QHostAddress>("QHostAddress");
}

void CRemoteTcpThread::run()
{
    CRemoteTcpObject object(m_manager);
    m_ready.release();
    exec();
}

CRemoteTcpSocket::CRemoteTcpSocket(QTcpSocket *socket, const QByteArray &tag, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_tag(tag)
    , m_cutter(tag)
{
    // One owner for both: the socket goes when its wrapper goes, never
    // before it.
    socket->setParent(this);
    // Qt stops reading from the system when this much waits, so a peer that
    // floods is held back by TCP itself.
    socket->setReadBufferSize(RemoteWire::ReceiveLimit);
    connect(socket, &QTcpSocket::bytesWritten, this, &CRemoteTcpSocket::onBytesWritten);
    m_active.start();
}

void CRemoteTcpSocket::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_socket->disconnect(this);
    m_socket->abort();
    m_outgoing.clear();
}

qint64 CRemoteTcpSocket::pendingFor() const
{
    return m_pendingSince.isValid() ? m_pendingSince.elapsed() : 0;
}

qint64 CRemoteTcpSocket::waiting() const
{
    qint64 bytes = 0;
    for (const SOutgoing &entry : m_outgoing)
        bytes += entry.data.size() - entry.offset;
    return bytes;
}

qint64 CRemoteTcpSocket::unsent() const
{
    return m_socket->bytesToWrite() + waiting();
}

QList<RemoteWire::SRemoteRequest> CRemoteTcpSocket::readRequests()
{
    if (m_closed)
        return {};
    const QList<RemoteWire::SRemoteRequest> requests = m_cutter.feed(m_socket->readAll());
    if (m_cutter.pending() == 0)
        m_pendingSince.invalidate();
    else if (!requests.isEmpty() || !m_pendingSince.isValid())
        m_pendingSince.start();
    if (!requests.isEmpty()) {
        m_requested = true;
        m_active.start();
    }
    return requests;
}

void CRemoteTcpSocket::noteAsked(const QByteArray &resource)
{
    // The names come from the app: each is kept once, and names it asked
    // for that are never served cannot crowd out what it asks for now.
    if (m_asked.contains(resource))
        return;
    if (m_askedOrder.size() >= MaxRemembered)
        m_asked.remove(m_askedOrder.takeFirst());
    m_asked.insert(resource);
    m_askedOrder.append(resource);
}

void CRemoteTcpSocket::offer(const QByteArray &resource, const QByteArray &data, qint64 bound)
{
    if (m_closed)
        return;
    const bool update = resource == QByteArrayLiteral("update.json");
    const bool asked = m_asked.remove(resource);
    if (asked)
        m_askedOrder.removeOne(resource);
    // Every update carries controls of its own: none replaces another.
    if (!update) {
        for (SOutgoing &entry : m_outgoing) {
            if (!entry.started && entry.resource == resource) {
                entry.data = data;
                entry.owed = entry.owed || asked;
                entry.asked = entry.asked || asked;
                return;
            }
        }
    }
    const bool owed = asked || update || !m_received.contains(resource);
    if (!owed && unsent() + data.size() > bound)
        return;
    // What the app asked for goes ahead of the waiting resources other apps
    // asked for, so that a new app is not kept behind a busy one's images.
    // Never ahead of an update: each applies to the show the app holds.
    int at = m_outgoing.size();
    if (asked) {
        while (at > 0) {
            const SOutgoing &before = m_outgoing.at(at - 1);
            if (before.started || before.asked || before.resource == QByteArrayLiteral("update.json"))
                break;
            --at;
        }
    }
    m_outgoing.insert(at, SOutgoing{resource, data, 0, false, owed, asked});
    pump();
}

bool CRemoteTcpSocket::fitsAfterTrim(qint64 bound)
{
    if (unsent() <= bound)
        return true;
    for (int i = m_outgoing.size() - 1; i >= 0 && unsent() > bound; --i) {
        if (!m_outgoing.at(i).started && !m_outgoing.at(i).owed)
            m_outgoing.removeAt(i);
    }
    return unsent() <= bound;
}

void CRemoteTcpSocket::pump()
{
    if (m_closed || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    while (!m_outgoing.isEmpty() && m_socket->bytesToWrite() < WriteWindow) {
        SOutgoing &entry = m_outgoing.first();
        bool last = false;
        m_socket->write(RemoteWire::replyChunk(m_tag, entry.resource, entry.data, entry.offset, &last));
        entry.started = true;
        if (!last) {
            entry.offset += RemoteWire::MaxChunkSize;
            continue;
        }
        if (entry.resource != QByteArrayLiteral("update.json") && m_received.size() < MaxRemembered)
            m_received.insert(entry.resource);
        m_outgoing.removeFirst();
    }
}

void CRemoteTcpSocket::onBytesWritten()
{
    // Taking what it is sent is what an app does between requests.
    m_active.start();
    pump();
}

void CRemoteTcpSocket::slotReadyRead()
{
    emit dataReady(this);
}

void CRemoteTcpSocket::slotConnected()
{
    emit socketConnected(this);
}

void CRemoteTcpSocket::slotDisconnected()
{
    emit socketDisconnected(this);
}

CRemoteTcpObject::CRemoteTcpObject(QtVexRemoteProtocolManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_tag(RemoteWire::tagBytes(manager->tag()))
    , m_timer(new QTimer(this))
    , m_stallTimer(new QTimer(this))
{
    using Manager = QtVexRemoteProtocolManager;
    // The discovery reply waits until the server listens: an app that
    // connects as soon as it is answered must find the port open. A call
    // left undelivered when this thread ends frees its sender.
    connect(manager, &Manager::askTcpListening, this, &CRemoteTcpObject::onTcpListening,
            Qt::BlockingQueuedConnection);
    connect(manager, &Manager::showReady, this, &CRemoteTcpObject::onShowReady);
    connect(manager, &Manager::updateReady, this,
            QOverload<const QByteArray &, const QString>::of(&CRemoteTcpObject::onUpdateQueue));
    connect(manager, &Manager::updateControlReady, this,
            QOverload<const QJsonObject &, const QString>::of(&CRemoteTcpObject::onUpdateQueue));
    connect(manager, &Manager::imageReady, this, &CRemoteTcpObject::onImageReady);
    connect(this, &CRemoteTcpObject::socketsConnected, manager, &Manager::onSocketsConnected);
    connect(m_timer, &QTimer::timeout, this, &CRemoteTcpObject::onUpdateTimeOut);
    // Started by the first update queued: an idle controller has nothing to
    // send and its thread sleeps on its sockets alone.
    m_timer->setInterval(UpdatePeriodMs);
    // Runs only while connections are open.
    m_stallTimer->setInterval(HousekeepingMs);
    connect(m_stallTimer, &QTimer::timeout, this, &CRemoteTcpObject::dropStalled);
}

CRemoteTcpObject::~CRemoteTcpObject()
{
    // Each wrapper takes its socket with it; the servers hold none.
    for (CRemoteTcpSocket *wrapper : qAsConst(m_connections)) {
        wrapper->close();
        delete wrapper;
    }
    m_connections.clear();
    qDeleteAll(m_servers);
}

void CRemoteTcpObject::setTicking(bool on)
{
    m_ticking = on;
    if (!on) {
        m_timer->stop();
        return;
    }
    QMutexLocker lock(&m_queueMutex);
    scheduleUpdateLocked();
}

bool CRemoteTcpObject::timerRunning() const
{
    return m_timer->isActive();
}

void CRemoteTcpObject::scheduleUpdateLocked()
{
    if (!m_ticking || m_timer->isActive() || (m_updates.isEmpty() && m_objects.isEmpty()))
        return;
    // At most one update a period, as when the timer ran all the time; an
    // update after a quiet spell goes at once.
    const qint64 since = m_lastUpdate.isValid() ? m_lastUpdate.elapsed() : qint64(UpdatePeriodMs);
    m_timer->start(int(qBound<qint64>(0, UpdatePeriodMs - since, UpdatePeriodMs)));
}

QList<QByteArray> CRemoteTcpObject::queuedUpdates() const
{
    QMutexLocker lock(&m_queueMutex);
    QList<QByteArray> data;
    for (const SRemoteUpdate &update : m_updates)
        data.append(update.data);
    return data;
}

bool CRemoteTcpObject::onTcpListening(const QHostAddress &address, int port)
{
    const QString key = address.toString();
    if (m_servers.contains(key))
        return true;
    auto *server = new QTcpServer(this);
    if (!server->listen(address, quint16(port)))
        return false;
    m_servers.insert(key, server);
    // Qt's server takes running out of descriptors for a passing error and
    // tries again at once, for as long as it lasts: a thread spinning on
    // accept. The server only listens; accepting is done by onNewConnection,
    // with a pause after every failure.
    server->pauseAccepting();
    auto *notifier = new QSocketNotifier(server->socketDescriptor(), QSocketNotifier::Read, server);
    connect(notifier, &QSocketNotifier::activated, this, &CRemoteTcpObject::onNewConnection);
    return true;
}

void CRemoteTcpObject::onNewConnection()
{
    auto *notifier = qobject_cast<QSocketNotifier *>(sender());
    auto *server = notifier ? qobject_cast<QTcpServer *>(notifier->parent()) : nullptr;
    if (!server)
        return;
    // A pass takes a bounded number, so that a flood of connections leaves
    // the thread's other work its turn.
    for (int taken = 0; taken < MaxAcceptsPerPass; ++taken) {
        const int fd = ::accept4(int(server->socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            m_acceptBackoffMs = AcceptBackoffMs;
            auto *socket = new QTcpSocket;
            if (!socket->setSocketDescriptor(fd)) {
                ::close(fd);
                delete socket;
                continue;
            }
            takeConnection(socket);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // Out of descriptors or memory: nothing to gain by trying at once.
        const bool resources = errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
        notifier->setEnabled(false);
        QPointer<QSocketNotifier> guarded(notifier);
        QTimer::singleShot(acceptFailed(resources), this, [guarded] {
            if (guarded)
                guarded->setEnabled(true);
        });
        return;
    }
}

int CRemoteTcpObject::acceptFailed(bool resources)
{
    // Out of descriptors while connections sit idle: one of them gives its
    // place, so that an app waiting behind them is not locked out.
    CRemoteTcpSocket *idlest = longestIdle();
    if (resources && idlest && idlest->idleFor() >= ReclaimIdleMs) {
        dropConnection(idlest, QStringLiteral("Remote connection replaced, longest idle:"));
        return ReclaimWaitMs;
    }
    const int wait = m_acceptBackoffMs;
    m_acceptBackoffMs = qMin(m_acceptBackoffMs * 2, int(MaxAcceptBackoffMs));
    return wait;
}

int CRemoteTcpObject::connectionsFrom(const QHostAddress &address) const
{
    int count = 0;
    for (const CRemoteTcpSocket *wrapper : m_connections) {
        if (remoteProtocolIpv4(wrapper->socket()->peerAddress()) == address)
            ++count;
    }
    return count;
}

CRemoteTcpSocket *CRemoteTcpObject::longestIdle() const
{
    // A connection that never asked for anything goes before an app that
    // did, however long that app has been quiet.
    CRemoteTcpSocket *idlest = nullptr;
    for (CRemoteTcpSocket *wrapper : m_connections) {
        if (!idlest || (!wrapper->hasRequested() && idlest->hasRequested())
            || (wrapper->hasRequested() == idlest->hasRequested() && wrapper->idleFor() > idlest->idleFor()))
            idlest = wrapper;
    }
    return idlest;
}

void CRemoteTcpObject::logLimited(const QString &reason, const QHostAddress &peer)
{
    CLogLimit::debug(reason, reason + QLatin1Char(' ') + peer.toString());
}

void CRemoteTcpObject::takeConnection(QTcpSocket *socket)
{
    const QHostAddress peer = remoteProtocolIpv4(socket->peerAddress());
    // Only apps that introduced themselves, and not without bound.
    if (!m_manager->isDiscoveredApp(peer) || connectionsFrom(peer) >= MaxConnectionsPerApp) {
        logLimited(QStringLiteral("Remote connection refused from"), peer);
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Full: connections that sit idle must not lock a new app out.
    if (m_connections.size() >= MaxConnections)
        dropConnection(longestIdle(), QStringLiteral("Remote connection replaced, longest idle:"));
#ifndef Q_OS_WIN
    const struct linger noLinger = {1, 0};
    if (::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger, sizeof(noLinger)) != 0)
        qDebug("ERROR: Can't set SO_LINGER");
#endif
    auto *wrapper = new CRemoteTcpSocket(socket, m_tag, this);
    connect(socket, &QTcpSocket::readyRead, wrapper, &CRemoteTcpSocket::slotReadyRead);
    connect(socket, &QTcpSocket::disconnected, wrapper, &CRemoteTcpSocket::slotDisconnected);
    connect(socket, &QTcpSocket::connected, wrapper, &CRemoteTcpSocket::slotConnected);
    connect(wrapper, &CRemoteTcpSocket::dataReady, this, &CRemoteTcpObject::onReadReady);
    connect(wrapper, &CRemoteTcpSocket::socketDisconnected, this, &CRemoteTcpObject::onSlotDisconnectSocket);
    if (m_connections.isEmpty())
        emit socketsConnected(true);
    m_connections.append(wrapper);
    if (!m_stallTimer->isActive())
        m_stallTimer->start();
    // Bytes may have come with the connection.
    if (socket->bytesAvailable() > 0)
        onReadReady(wrapper);
}

void CRemoteTcpObject::onReadReady(CRemoteTcpSocket *wrapper)
{
    if (!m_connections.contains(wrapper))
        return;
    const QList<RemoteWire::SRemoteRequest> requests = wrapper->readRequests();
    if (!requests.isEmpty())
        m_manager->noteServedApp(wrapper->socket()->peerAddress());
    const RemoteWire::CRemoteRequestCutter::ERefusal refusal = wrapper->cutter().refusal();
    if (refusal != RemoteWire::CRemoteRequestCutter::NoRefusal)
        CLogLimit::debug(QStringLiteral("Remote request refused %1").arg(int(refusal)), wrapper->cutter().reason());
    for (const RemoteWire::SRemoteRequest &request : requests) {
        switch (request.kind) {
        case RemoteWire::SRemoteRequest::Show:
            wrapper->noteAsked(QByteArrayLiteral("show.json"));
            m_manager->postShowRequest();
            break;
        case RemoteWire::SRemoteRequest::Image:
            wrapper->noteAsked(QByteArrayLiteral("image/") + request.imageId.toUtf8());
            m_manager->postImageRequest(request.imageId);
            break;
        case RemoteWire::SRemoteRequest::Update:
            m_manager->postUpdate(request.update);
            break;
        }
    }
    if (refusal == RemoteWire::CRemoteRequestCutter::TooLong)
        dropConnection(wrapper, QStringLiteral("Remote request too long from"));
}

void CRemoteTcpObject::onSlotDisconnectSocket(CRemoteTcpSocket *wrapper)
{
    dropConnection(wrapper, QString());
}

void CRemoteTcpObject::dropConnection(CRemoteTcpSocket *wrapper, const QString &reason)
{
    if (!m_connections.removeAll(wrapper))
        return;
    if (!reason.isEmpty())
        logLimited(reason, remoteProtocolIpv4(wrapper->socket()->peerAddress()));
    // Nothing reaches it from now on: not the broadcast, not its socket.
    disconnect(this, nullptr, wrapper, nullptr);
    wrapper->close();
    if (m_connections.isEmpty()) {
        emit socketsConnected(false);
        m_stallTimer->stop();
    }
    // It may be inside one of its own signals: not before that returns.
    wrapper->deleteLater();
    // What a dropped peer left unread or unsent lies in this thread's heap
    // in pieces the allocator keeps for itself; once the wrapper has gone,
    // it is given back to the system, at most once a period.
    if (!m_trimPending) {
        m_trimPending = true;
        QTimer::singleShot(TrimDelayMs, this, [this] {
            m_trimPending = false;
#ifdef __GLIBC__
            malloc_trim(0);
#endif
        });
    }
}

void CRemoteTcpObject::dropStalled()
{
    const QList<CRemoteTcpSocket *> connections = m_connections;
    for (CRemoteTcpSocket *wrapper : connections) {
        // A request on its way has the time of one.
        if (wrapper->hasPending()) {
            if (wrapper->pendingFor() >= RequestTimeoutMs)
                dropConnection(wrapper, QStringLiteral("Remote request not finished in time from"));
            continue;
        }
        const qint64 idle = wrapper->idleFor();
        if (idle < FirstRequestMs || (wrapper->hasRequested() && idle < IdleMs))
            continue;
        // Replies that wait and are not taken: the app does not read.
        dropConnection(wrapper, wrapper->unsent() > 0 ? QStringLiteral("Remote app not reading, dropped:")
                                                      : QStringLiteral("Remote connection idle, dropped:"));
    }
}

qint64 CRemoteTcpObject::unsentBound() const
{
    // Room for what is on its way besides: the socket's window and the
    // chunk being cut.
    return qMax(MaxUnsentBytes, 2 * m_largestResource) + CRemoteTcpSocket::WriteWindow
           + 2 * (RemoteWire::MaxChunkSize + RemoteWire::HeaderSize);
}

void CRemoteTcpObject::sendResource(const QByteArray &resource, const QByteArray &data)
{
    // Every connected app gets every reply, each through its own queue.
    if (resource != QByteArrayLiteral("update.json"))
        m_largestResource = qMax(m_largestResource, qint64(data.size()));
    const qint64 bound = unsentBound();
    const QList<CRemoteTcpSocket *> connections = m_connections;
    for (CRemoteTcpSocket *wrapper : connections) {
        wrapper->offer(resource, data, bound);
        // A peer that does not read would hold every reply in memory.
        if (!wrapper->fitsAfterTrim(bound))
            dropConnection(wrapper, QStringLiteral("Remote app not reading, dropped:"));
    }
}

void CRemoteTcpObject::onShowReady(const QByteArray &data)
{
    sendResource(QByteArrayLiteral("show.json"), data);
}

void CRemoteTcpObject::onImageReady(const QString imageId, const QByteArray &data)
{
    sendResource(QByteArrayLiteral("image/") + imageId.toUtf8(), data);
}

void CRemoteTcpObject::onUpdateQueue(const QByteArray &data, const QString controlUID)
{
    QMutexLocker lock(&m_queueMutex);
    remoteProtocolRequeue(m_updates, SRemoteUpdate{data, controlUID});
    scheduleUpdateLocked();
}

void CRemoteTcpObject::onUpdateQueue(const QJsonObject &object, const QString controlUID)
{
    QMutexLocker lock(&m_queueMutex);
    remoteProtocolRequeue(m_objects, SRemoteJsonUpdate{object, controlUID});
    scheduleUpdateLocked();
}

void CRemoteTcpObject::onUpdateTimeOut()
{
    QMutexLocker lock(&m_queueMutex);
    m_lastUpdate.start();
    if (!m_updates.isEmpty())
        sendResource(QByteArrayLiteral("update.json"), m_updates.takeFirst().data);
    if (!m_objects.isEmpty()) {
        QJsonArray controls;
        for (const SRemoteJsonUpdate &update : qAsConst(m_objects))
            controls.append(update.object);
        m_objects.clear();
        QJsonObject document;
        document.insert(QStringLiteral("controls"), controls);
        sendResource(QByteArrayLiteral("update.json"), QJsonDocument(document).toJson(QJsonDocument::Indented));
    }
    if (!m_ticking)
        return;
    if (m_updates.isEmpty() && m_objects.isEmpty())
        m_timer->stop();
    else if (m_timer->interval() != UpdatePeriodMs)
        m_timer->start(UpdatePeriodMs);
}

#include "moc_QtVexRemoteProtocolManager.cpp"

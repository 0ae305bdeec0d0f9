#include "QtVexRemoteProtocolManager.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QPointer>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#ifndef Q_OS_WIN
#include <sys/socket.h>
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
    m_discoveredApps.clear();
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
    QMutexLocker lock(&m_appsMutex);
    if (m_discoveredApps.contains(address))
        return;
    if (m_discoveredApps.size() >= MaxKnownApps)
        m_discoveredApps.removeFirst();
    m_discoveredApps.append(address);
}

bool QtVexRemoteProtocolManager::isDiscoveredApp(const QHostAddress &address) const
{
    QMutexLocker lock(&m_appsMutex);
    return m_discoveredApps.contains(remoteProtocolIpv4(address));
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
    if (m_replies >= MaxReplies)
        return false;
    int &count = m_repliesBySource[source.toIPv4Address()];
    if (count >= MaxRepliesPerSource)
        return false;
    ++count;
    ++m_replies;
    return true;
}

SRemotePeer *CRemoteUdpThread::peerFor(const QHostAddress &address)
{
    for (SRemotePeer *known : qAsConst(m_peers)) {
        if (known->address == address)
            return known;
    }
    return nullptr;
}

void CRemoteUdpThread::readPendingDatagrams()
{
    if (!m_window.isValid() || m_window.elapsed() >= DatagramWindowMs) {
        m_window.start();
        m_windowDatagrams = 0;
    }
    QByteArray datagram;
    while (m_socket->hasPendingDatagrams()) {
        if (m_windowDatagrams >= MaxDatagramsPerWindow) {
            // Unread datagrams keep the socket quiet until the next window;
            // whatever the system cannot hold meanwhile it drops unread.
            if (!m_resumeArmed) {
                m_resumeArmed = true;
                QTimer::singleShot(int(qMax<qint64>(1, DatagramWindowMs - m_window.elapsed())), m_socket, [this] {
                    m_resumeArmed = false;
                    readPendingDatagrams();
                });
            }
            return;
        }
        ++m_windowDatagrams;
        // A request is 14 bytes; nothing longer needs to be kept.
        datagram.resize(RemoteWire::DiscoveryRequestSize);
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 size = m_socket->readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
        if (size < 0)
            continue;
        datagram.truncate(int(size));
        sender = remoteProtocolIpv4(sender);
        const SRemoteConfig config = m_manager->config();
        // A datagram that is not answered must not hold back those behind it.
        if (isOwnAddress(sender))
            continue;
        const RemoteWire::EDiscoveryResult result =
            RemoteWire::checkDiscovery(datagram, RemoteWire::tagBytes(config.tag));
        if (result == RemoteWire::EDiscoveryResult::TooShort)
            continue;
        SRemotePeer *peer = peerFor(sender);
        if (peer) {
            peer->port = senderPort;
        } else {
            const QHostAddress local = localAddressFor(sender);
            if (local.isNull()) {
                qWarning().noquote() << sender.toString() + QStringLiteral(" not found");
                continue;
            }
            // Forgetting the oldest app costs it nothing: its next datagram
            // makes it known again, and its server stays.
            if (m_peers.size() >= QtVexRemoteProtocolManager::MaxKnownApps)
                delete m_peers.takeFirst();
            peer = new SRemotePeer{sender, local, senderPort};
            m_peers.append(peer);
            emit m_manager->askTcpListening(local, config.tcpPort);
        }
        if (result != RemoteWire::EDiscoveryResult::Answer)
            continue;
        m_manager->noteDiscoveredApp(sender);
        if (!mayReply(sender))
            continue;
        m_socket->writeDatagram(
            RemoteWire::discoveryReply(RemoteWire::tagBytes(config.tag), config.name, config.value, config.tcpPort),
            peer->address, peer->port);
    }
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
    , m_cutter(tag)
{
    // One owner for both: the socket goes when its wrapper goes, never
    // before it.
    socket->setParent(this);
    // Qt stops reading from the system when this much waits, so a peer that
    // floods is held back by TCP itself.
    socket->setReadBufferSize(RemoteWire::ReceiveLimit);
}

void CRemoteTcpSocket::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_socket->disconnect(this);
    m_socket->abort();
}

qint64 CRemoteTcpSocket::pendingFor() const
{
    return m_pendingSince.isValid() ? m_pendingSince.elapsed() : 0;
}

qint64 CRemoteTcpSocket::unsent() const
{
    return m_socket->bytesToWrite();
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
    return requests;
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

void CRemoteTcpSocket::onWriteData(QByteArray data)
{
    if (m_closed || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->write(data);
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
    // Runs only while some request is half sent.
    m_stallTimer->setInterval(RequestTimeoutMs / 4);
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
    connect(server, &QTcpServer::newConnection, this, &CRemoteTcpObject::onNewConnection);
    connect(server, &QTcpServer::acceptError, this, &CRemoteTcpObject::onAcceptError);
    return true;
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

void CRemoteTcpObject::onAcceptError()
{
    // Qt pauses a server whose accept failed for want of resources, and
    // accepting at once again would only fail again: wait, then try.
    auto *server = qobject_cast<QTcpServer *>(sender());
    if (!server)
        return;
    server->pauseAccepting();
    const int wait = m_acceptBackoffMs;
    m_acceptBackoffMs = qMin(m_acceptBackoffMs * 2, int(MaxAcceptBackoffMs));
    QPointer<QTcpServer> guarded(server);
    QTimer::singleShot(wait, this, [guarded] {
        if (guarded)
            guarded->resumeAccepting();
    });
}

void CRemoteTcpObject::onNewConnection()
{
    auto *server = qobject_cast<QTcpServer *>(sender());
    if (!server)
        return;
    m_acceptBackoffMs = AcceptBackoffMs;
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        const QHostAddress peer = remoteProtocolIpv4(socket->peerAddress());
        // Only apps that introduced themselves, and not without bound.
        if (!m_manager->isDiscoveredApp(peer) || connectionsFrom(peer) >= MaxConnectionsPerApp
            || m_connections.size() >= MaxConnections) {
            qDebug().noquote() << QStringLiteral("Remote connection refused from") << peer.toString();
            socket->abort();
            socket->deleteLater();
            continue;
        }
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
        connect(this, &CRemoteTcpObject::sendData, wrapper, &CRemoteTcpSocket::onWriteData);
        if (m_connections.isEmpty())
            emit socketsConnected(true);
        m_connections.append(wrapper);
        // Bytes may have come with the connection.
        if (socket->bytesAvailable() > 0)
            onReadReady(wrapper);
    }
}

void CRemoteTcpObject::onReadReady(CRemoteTcpSocket *wrapper)
{
    if (!m_connections.contains(wrapper))
        return;
    const QList<RemoteWire::SRemoteRequest> requests = wrapper->readRequests();
    const RemoteWire::CRemoteRequestCutter::ERefusal refusal = wrapper->cutter().refusal();
    if (refusal != RemoteWire::CRemoteRequestCutter::NoRefusal)
        qDebug().noquote() << wrapper->cutter().reason();
    for (const RemoteWire::SRemoteRequest &request : requests) {
        switch (request.kind) {
        case RemoteWire::SRemoteRequest::Show:
            m_manager->postShowRequest();
            break;
        case RemoteWire::SRemoteRequest::Image:
            m_manager->postImageRequest(request.imageId);
            break;
        case RemoteWire::SRemoteRequest::Update:
            m_manager->postUpdate(request.update);
            break;
        }
    }
    if (refusal == RemoteWire::CRemoteRequestCutter::TooLong) {
        dropConnection(wrapper, QStringLiteral("Remote request too long from"));
        return;
    }
    if (wrapper->hasPending() && !m_stallTimer->isActive())
        m_stallTimer->start();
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
        qDebug().noquote() << reason << remoteProtocolIpv4(wrapper->socket()->peerAddress()).toString();
    // Nothing reaches it from now on: not the broadcast, not its socket.
    disconnect(this, nullptr, wrapper, nullptr);
    wrapper->close();
    if (m_connections.isEmpty())
        emit socketsConnected(false);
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
    bool waiting = false;
    const QList<CRemoteTcpSocket *> connections = m_connections;
    for (CRemoteTcpSocket *wrapper : connections) {
        if (wrapper->hasPending() && wrapper->pendingFor() >= RequestTimeoutMs)
            dropConnection(wrapper, QStringLiteral("Remote request not finished in time from"));
        else if (wrapper->hasPending())
            waiting = true;
    }
    if (!waiting)
        m_stallTimer->stop();
}

void CRemoteTcpObject::sendResource(const QByteArray &resource, const QByteArray &data)
{
    for (const QByteArray &chunk : RemoteWire::replyChunks(m_tag, resource, data))
        emit sendData(chunk);
    // A peer that does not read would hold every reply in memory.
    const QList<CRemoteTcpSocket *> connections = m_connections;
    for (CRemoteTcpSocket *wrapper : connections) {
        if (wrapper->unsent() > MaxUnsentBytes)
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

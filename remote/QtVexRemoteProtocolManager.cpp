#include "QtVexRemoteProtocolManager.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#ifndef Q_OS_WIN
#include <sys/socket.h>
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

QtVexRemoteProtocolManager::QtVexRemoteProtocolManager()
{
    qRegisterMetaType<QHostAddress>("QHostAddress");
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
    if (!m_discoveredApps.contains(address))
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

QHostAddress CRemoteUdpThread::localAddressFor(const QHostAddress &app) const
{
    for (const QNetworkAddressEntry &entry : m_manager->interfaceEntries()) {
        const QHostAddress ip = entry.ip();
        if (ip.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        if (app.isInSubnet(ip, entry.prefixLength()))
            return ip;
    }
    return QHostAddress();
}

void CRemoteUdpThread::readPendingDatagrams()
{
    while (m_socket->hasPendingDatagrams()) {
        QByteArray datagram(int(qMax<qint64>(0, m_socket->pendingDatagramSize())), '\0');
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 size = m_socket->readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
        if (size < 0)
            continue;
        datagram.truncate(int(size));
        sender = remoteProtocolIpv4(sender);
        const SRemoteConfig config = m_manager->config();
        // A datagram that is not answered must not hold back those behind it.
        if (m_manager->isOwnAddress(sender))
            continue;
        const RemoteWire::EDiscoveryResult result =
            RemoteWire::checkDiscovery(datagram, RemoteWire::tagBytes(config.tag));
        if (result == RemoteWire::EDiscoveryResult::TooShort)
            continue;
        SRemotePeer *peer = nullptr;
        for (SRemotePeer *known : qAsConst(m_peers)) {
            if (known->address == sender)
                peer = known;
        }
        if (peer) {
            peer->port = senderPort;
        } else {
            const QHostAddress local = localAddressFor(sender);
            if (local.isNull()) {
                qWarning().noquote() << sender.toString() + QStringLiteral(" not found");
                continue;
            }
            peer = new SRemotePeer{sender, local, senderPort};
            m_peers.append(peer);
            emit m_manager->askTcpListening(local, config.tcpPort);
        }
        if (result != RemoteWire::EDiscoveryResult::Answer)
            continue;
        m_manager->noteDiscoveredApp(sender);
        m_socket->writeDatagram(RemoteWire::discoveryReply(RemoteWire::tagBytes(config.tag), config.name, config.tcpPort),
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
    m_socket->write(data);
}

CRemoteTcpObject::CRemoteTcpObject(QtVexRemoteProtocolManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_tag(RemoteWire::tagBytes(manager->tag()))
    , m_timer(new QTimer(this))
{
    using Manager = QtVexRemoteProtocolManager;
    connect(manager, &Manager::askTcpListening, this, &CRemoteTcpObject::onTcpListening);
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
}

CRemoteTcpObject::~CRemoteTcpObject()
{
    // The servers take their sockets with them; the wrappers must not hear
    // of it half-way.
    for (CRemoteTcpSocket *wrapper : qAsConst(m_connections)) {
        wrapper->socket()->disconnect(wrapper);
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

void CRemoteTcpObject::onNewConnection()
{
    auto *server = qobject_cast<QTcpServer *>(sender());
    if (!server)
        return;
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        const QHostAddress peer = remoteProtocolIpv4(socket->peerAddress());
        // Only apps that introduced themselves, and not without bound.
        if (!m_manager->isDiscoveredApp(peer) || connectionsFrom(peer) >= MaxConnectionsPerApp) {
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
    const QList<RemoteWire::SRemoteRequest> requests = wrapper->cutter().feed(wrapper->socket()->readAll());
    if (wrapper->cutter().refusal() != RemoteWire::CRemoteRequestCutter::NoRefusal)
        qDebug().noquote() << wrapper->cutter().reason();
    for (const RemoteWire::SRemoteRequest &request : requests) {
        switch (request.kind) {
        case RemoteWire::SRemoteRequest::Show:
            emit m_manager->requestShow();
            break;
        case RemoteWire::SRemoteRequest::Image:
            emit m_manager->requestImage(request.imageId);
            break;
        case RemoteWire::SRemoteRequest::Update:
            emit m_manager->updateControls(request.update);
            break;
        }
    }
}

void CRemoteTcpObject::onSlotDisconnectSocket(CRemoteTcpSocket *wrapper)
{
    if (!m_connections.removeAll(wrapper))
        return;
    if (m_connections.isEmpty())
        emit socketsConnected(false);
    // Both from inside their own signals: not before they have returned.
    wrapper->socket()->deleteLater();
    wrapper->deleteLater();
}

void CRemoteTcpObject::sendResource(const QByteArray &resource, const QByteArray &data)
{
    for (const QByteArray &chunk : RemoteWire::replyChunks(m_tag, resource, data))
        emit sendData(chunk);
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

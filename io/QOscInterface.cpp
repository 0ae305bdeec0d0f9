/*
 * Receives OSC datagrams on a UDP socket, hands their messages to the registered methods and
 * signals them, and sends to one remote address through the same socket. Datagrams are read within
 * a time budget per period, and m_resumeTimer picks up what is left. A bundle with a future time
 * tag waits in m_waiting, sorted by due time, until m_timer dispatches it. The socket is bound
 * only by rebindSocket(), which runs when input is switched on or the port changes while it is on.
 */
#include "QOscInterface.h"

#include <QDateTime>
#include <QNetworkInterface>

#include <chrono>

namespace {

// A single QTimer interval is an int of milliseconds; bundles further ahead
// wait in steps of a day and the timer is armed again.
constexpr qint64 kLongestWaitMs = 24LL * 3600 * 1000;

QString senderText(const QHostAddress &sender)
{
    bool isV4 = false;
    const quint32 v4 = sender.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : sender.toString();
}

} // namespace

QOscInterface::QOscInterface(QObject *parent)
    : QObject(parent),
      m_remoteAddr(QHostAddress::LocalHost),
      m_localAddr(QHostAddress::LocalHost)
{
    // Queued connections can carry the two types in signals only once they are registered.
    qRegisterMetaType<QOscMessage>("QOscMessage");
    qRegisterMetaType<QOscBundle>("QOscBundle");
    connect(&m_socket, &QUdpSocket::readyRead, this, &QOscInterface::readPendingDatagrams);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QOscInterface::dispatchDueBundles);
    m_resumeTimer.setSingleShot(true);
    connect(&m_resumeTimer, &QTimer::timeout, this, &QOscInterface::readPendingDatagrams);
}

QOscInterface::~QOscInterface()
{
    m_timer.stop();
    m_socket.close();
    m_methods.clear();
}

QString QOscInterface::remoteAddr() const
{
    return m_remoteAddr.isNull() ? QString() : m_remoteAddr.toString();
}

// Compares parsed addresses, so another spelling of the same address changes nothing. Text that
// does not parse becomes a null address, which remoteAddr() returns as an empty string.
void QOscInterface::setRemoteAddr(const QString &addr)
{
    const QHostAddress parsed(addr);
    if (parsed == m_remoteAddr)
        return;
    m_remoteAddr = parsed;
    emit remoteAddrChanged(addr);
    updateLocalAddr();
}

void QOscInterface::setRemotePort(quint16 port)
{
    if (port == m_remotePort)
        return;
    m_remotePort = port;
    emit remotePortChanged(port);
}

QString QOscInterface::localAddr() const
{
    return m_localAddr.isNull() ? QString() : m_localAddr.toString();
}

// While input is off the port is only remembered; switching input on binds it.
void QOscInterface::setLocalPort(quint16 port)
{
    if (port == m_localPort)
        return;
    m_localPort = port;
    emit localPortChanged(port);
    if (m_inputEnabled)
        rebindSocket();
}

void QOscInterface::setInputEnabled(bool on)
{
    if (on == m_inputEnabled)
        return;
    m_inputEnabled = on;
    if (on)
        rebindSocket();
    else
        closeInput();
}

// Bundles already waiting are kept, and m_timer still dispatches them.
void QOscInterface::closeInput()
{
    m_resumeTimer.stop();
    m_socket.close();
    if (m_isListening) {
        m_isListening = false;
        emit isListeningChanged();
    }
}

void QOscInterface::rebindSocket()
{
    // A socket that is still bound cannot be bound again, so it has to be back in the unconnected
    // state first.
    if (m_socket.isValid() || m_socket.state() != QAbstractSocket::UnconnectedState) {
        m_socket.disconnectFromHost();
        if (m_socket.state() != QAbstractSocket::UnconnectedState)
            m_socket.waitForDisconnected(30000);
    }
    // Without address sharing a port held by another program fails to bind,
    // instead of splitting the incoming datagrams between the two.
    const bool bound = m_socket.bind(QHostAddress::Any, m_localPort, QUdpSocket::DontShareAddress);
    if (bound != m_isListening) {
        m_isListening = bound;
        emit isListeningChanged();
    }
    // For port 0 the system picks a free port, so the one really bound is read back and reported.
    const quint16 actual = m_socket.localPort();
    if (actual != m_localPort) {
        m_localPort = actual;
        emit localPortChanged(actual);
    }
}

void QOscInterface::updateLocalAddr()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (!(iface.flags() & QNetworkInterface::IsUp))
            continue;
        const auto entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            const auto subnet = QHostAddress::parseSubnet(
                QStringLiteral("%1/%2").arg(entry.ip().toString(), entry.netmask().toString()));
            if (!subnet.first.isNull() && m_remoteAddr.isInSubnet(subnet)) {
                setLocalAddr(entry.ip().toString());
                return;
            }
        }
    }
}

void QOscInterface::setLocalAddr(const QString &addr)
{
    const QHostAddress parsed(addr);
    if (parsed.isNull() || parsed.isEqual(m_localAddr, QHostAddress::TolerantConversion))
        return;
    m_localAddr = parsed;
    emit localAddrChanged(addr);
}

// Duplicates are not filtered: two methods at one address are both called for a matching message.
void QOscInterface::addMethod(const QString &address, QObject *receiver, const char *slot)
{
    m_methods.append(QSharedPointer<QOscMethod>(new QOscSlotMethod(address, receiver, slot)));
}

void QOscInterface::removeMethods(const QString &address)
{
    // Runs backwards so that a removal does not shift the entries still to be checked.
    for (int i = m_methods.size() - 1; i >= 0; --i) {
        if (m_methods.at(i)->address() == address)
            m_methods.removeAt(i);
    }
}

void QOscInterface::clearMethods()
{
    m_methods.clear();
}

void QOscInterface::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

qint64 QOscInterface::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

// Times of two different clocks cannot be compared, so the current period is dropped and the next
// read starts a new one.
void QOscInterface::setBudgetClock(BudgetClock clock)
{
    m_budgetClock = std::move(clock);
    m_periodStartNs.reset();
}

void QOscInterface::readPendingDatagrams()
{
    constexpr qint64 kNsPerMs = 1000000;
    const auto clockNs = [this] {
        return m_budgetClock ? m_budgetClock()
                             : qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
    };
    const qint64 start = clockNs();
    // Several calls can fall into one period and share its budget: if the first spent 6 ms, a
    // second one has 4 ms left.
    if (!m_periodStartNs || start - *m_periodStartNs >= ReadPeriodMs * kNsPerMs) {
        m_periodStartNs = start;
        m_periodSpentNs = 0;
    }
    QHostAddress sender;
    while (m_socket.hasPendingDatagrams()) {
        const qint64 now = clockNs();
        // Checked before each datagram, so a datagram already begun is finished even if it
        // overruns the budget.
        if (m_periodSpentNs + (now - start) >= ReadBudgetMs * kNsPerMs) {
            // Unread datagrams keep the socket quiet until the next period.
            if (!m_resumeTimer.isActive()) {
                // Waits for the rest of the period: with the budget used up 10 ms into it, the
                // timer runs for 30 ms. The lower bound of 1 covers a rest below a millisecond and
                // one that is already negative.
                const qint64 leftNs = ReadPeriodMs * kNsPerMs - (now - *m_periodStartNs);
                m_resumeTimer.start(int(qBound<qint64>(1, leftNs / kNsPerMs, ReadPeriodMs)));
            }
            break;
        }
        const qint64 size = m_socket.pendingDatagramSize();
        m_datagram.resize(int(qMax<qint64>(size, 0)));
        const qint64 got = m_socket.readDatagram(m_datagram.data(), m_datagram.size(), &sender);
        // An empty datagram or a failed read carries nothing to parse; the loop goes on with the
        // next.
        if (got <= 0)
            continue;
        if (got < m_datagram.size())
            m_datagram.resize(int(got));
        processDatagram(m_datagram, sender);
    }
    m_periodSpentNs += clockNs() - start;
}

// Invalid packets are dropped without a signal. For valid ones the methods run first, then the
// signal is emitted, for a bundle on arrival even if its messages still have to wait.
void QOscInterface::processDatagram(const QByteArray &data, const QHostAddress &sender)
{
    if (!m_inputEnabled)
        return;
    switch (oscPacketKind(data)) {
    case QOscMessagePacket: {
        QOscMessage m(data);
        if (!m.isValid())
            return;
        m.setSourceAddress(senderText(sender));
        dispatchMessage(m);
        emit messageReceived(m);
        break;
    }
    case QOscBundlePacket: {
        QOscBundle b(data);
        if (!b.isValid())
            return;
        const QString source = senderText(sender);
        // Set before dispatching, since a bundle that has to wait is stored as a copy and must
        // already hold its source.
        for (QOscMessage &m : b)
            m.setSourceAddress(source);
        dispatchBundle(b);
        emit bundleReceived(b);
        break;
    }
    default:
        break;
    }
}

void QOscInterface::dispatchMessage(const QOscMessage &m)
{
    // A slot may add or remove methods; walk a copy so that every method
    // present now is tried once and none is freed under our feet.
    const auto methods = m_methods;
    for (const auto &method : methods) {
        // The received address is the pattern and the method's address the plain text it is tried
        // on, so one message can reach several methods.
        if (m.match(method->address()))
            method->call(m);
    }
}

void QOscInterface::dispatchBundle(const QOscBundle &b)
{
    const QOscValue tag = b.timeTag();
    // Without methods there is nobody to wait for. Immediate bundles and those whose time has
    // passed go straight to the loop below.
    if (!tag.isImmediate() && !m_methods.isEmpty()) {
        const qint64 due = tag.toDateTime().toMSecsSinceEpoch();
        if (due > now()) {
            if (m_waiting.size() >= size_t(MaxWaitingBundles))
                return;
            QOscBundle later(b);
            later.setTimeTag(QOscValue::makeImmediate());
            // The arrival number keeps bundles with the same due time apart and in order: (5000,
            // 7) is dispatched before (5000, 8).
            m_waiting.emplace(std::make_pair(due, m_arrivals++), std::move(later));
            armTimer();
            return;
        }
    }
    for (const QOscMessage &m : b)
        dispatchMessage(m);
}

// Must run after each change to m_waiting that may alter its first entry, the earliest bundle, as
// the timer is set for that one alone.
void QOscInterface::armTimer()
{
    if (m_waiting.empty()) {
        m_timer.stop();
        return;
    }
    const qint64 wait = qBound<qint64>(0, m_waiting.begin()->first.first - now(), kLongestWaitMs);
    // A coarse timer may be off by about 5 percent, which would be heard on short waits. If it
    // fires early, dispatchDueBundles() finds nothing due and arms it again.
    m_timer.setTimerType(wait < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    m_timer.start(int(wait));
}

void QOscInterface::dispatchDueBundles()
{
    const qint64 t = now();
    while (!m_waiting.empty() && m_waiting.begin()->first.first <= t) {
        // Taken out of the map before its slots run, so that a slot which brings in another bundle
        // or calls this method again cannot dispatch this one twice.
        const QOscBundle b = std::move(m_waiting.begin()->second);
        m_waiting.erase(m_waiting.begin());
        for (const QOscMessage &m : b)
            dispatchMessage(m);
    }
    armTimer();
}

// With output off or an invalid message nothing is sent or signalled. messageSent() tells that the
// datagram was handed to the socket, not that it arrived.
void QOscInterface::send(const QOscMessage &m)
{
    if (!m_outputEnabled || !m.isValid())
        return;
    m_socket.writeDatagram(m.toByteArray(), m_remoteAddr, m_remotePort);
    emit messageSent();
}

void QOscInterface::send(const QOscBundle &b)
{
    if (!b.isValid())
        return;
    m_socket.writeDatagram(b.toByteArray(), m_remoteAddr, m_remotePort);
    emit messageSent();
}

#include "moc_QOscInterface.cpp"

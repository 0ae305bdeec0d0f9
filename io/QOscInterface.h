#pragma once

#include "QOscBundle.h"
#include "QOscMessage.h"
#include "QOscMethod.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QTimer>
#include <QUdpSocket>

#include <functional>
#include <map>
#include <optional>
#include <utility>

// The controller's one OSC end point: a UDP socket on a local port that
// receives messages and bundles, and sends to one remote address and port.
class QOscInterface : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString remoteAddr READ remoteAddr WRITE setRemoteAddr NOTIFY remoteAddrChanged)
    Q_PROPERTY(quint16 remotePort READ remotePort WRITE setRemotePort NOTIFY remotePortChanged)
    Q_PROPERTY(QString localAddr READ localAddr NOTIFY localAddrChanged)
    Q_PROPERTY(quint16 localPort READ localPort WRITE setLocalPort NOTIFY localPortChanged)
    Q_PROPERTY(bool isListening READ isListening NOTIFY isListeningChanged)

public:
    // A flood of future bundles must not grow without end; later ones past
    // this count are signalled but never dispatched.
    static constexpr int MaxWaitingBundles = 1000;
    // Of every period (an engine tick), reading takes this long at most; a
    // flood waits in the socket, where the system drops what does not fit,
    // and the GUI thread stays at most a tick behind.
    static constexpr int ReadPeriodMs = 40;
    static constexpr int ReadBudgetMs = 10;

    explicit QOscInterface(QObject *parent = nullptr);
    ~QOscInterface() override;

    QString remoteAddr() const;
    void setRemoteAddr(const QString &addr);
    quint16 remotePort() const { return m_remotePort; }
    void setRemotePort(quint16 port);
    QString localAddr() const;
    quint16 localPort() const { return m_localPort; }
    void setLocalPort(quint16 port);
    bool isListening() const { return m_isListening; }

    // The socket listens only while input is on: a controller that was not
    // asked to hear OSC keeps no port open to the network.
    bool inputEnabled() const { return m_inputEnabled; }
    void setInputEnabled(bool on);
    bool outputEnabled() const { return m_outputEnabled; }
    void setOutputEnabled(bool on) { m_outputEnabled = on; }

    void addMethod(const QString &address, QObject *receiver, const char *slot);
    void removeMethods(const QString &address);
    void clearMethods();

    // Milliseconds since 1970 UTC; tests drive it to check timed bundles.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);
    // Nanoseconds of a steady clock, by which reading keeps to its budget;
    // tests drive it to see the reader yield whatever the machine's load.
    using BudgetClock = std::function<qint64()>;
    void setBudgetClock(BudgetClock clock);
    int waitingBundleCount() const { return int(m_waiting.size()); }
    // Dispatches every waiting bundle whose time has come; run by the timer.
    void dispatchDueBundles();

    // Parses and handles one received datagram as if it came from sender.
    void processDatagram(const QByteArray &data, const QHostAddress &sender);

public slots:
    void send(const QOscMessage &m);
    void send(const QOscBundle &b);

signals:
    void remoteAddrChanged(const QString &addr);
    void remotePortChanged(quint16 port);
    void localAddrChanged(const QString &addr);
    void localPortChanged(quint16 port);
    void isListeningChanged();
    void messageReceived(const QOscMessage &msg);
    void bundleReceived(const QOscBundle &bundle);
    void messageSent();

private:
    void readPendingDatagrams();
    void rebindSocket();
    void closeInput();
    void updateLocalAddr();
    void setLocalAddr(const QString &addr);
    void dispatchMessage(const QOscMessage &m);
    void dispatchBundle(const QOscBundle &b);
    void armTimer();
    qint64 now() const;

    bool m_inputEnabled = false;
    bool m_outputEnabled = false;
    QHostAddress m_remoteAddr;
    quint16 m_remotePort = 0;
    QHostAddress m_localAddr;
    quint16 m_localPort = 0;
    QUdpSocket m_socket;
    bool m_isListening = false;
    QList<QSharedPointer<QOscMethod>> m_methods;

    Clock m_clock;
    // By due time (ms since 1970), then by arrival.
    std::map<std::pair<qint64, quint64>, QOscBundle> m_waiting;
    quint64 m_arrivals = 0;
    QTimer m_timer;
    QTimer m_resumeTimer;
    BudgetClock m_budgetClock;
    // Start of the current read period on the budget clock; none yet.
    std::optional<qint64> m_periodStartNs;
    qint64 m_periodSpentNs = 0;
    QByteArray m_datagram;
};

/*
 * Accepts the browser's redirect on the loopback address and turns it into a signal. Each accepted
 * socket gets a line buffer; complete request lines go to handleRequestLine(), which checks path,
 * state and code in that order. The port must be set before startListening(), and issueState()
 * must follow it, since a fresh start drops the known states. A session counter ties each socket
 * to the listening period it was accepted in.
 */
#include "QrwAuthHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QtDebug>

#include <memory>

QrwAuthHttpServer::QrwAuthHttpServer()
{
    connect(this, &QTcpServer::newConnection, this, &QrwAuthHttpServer::newConnectionReceived);
}

QrwAuthHttpServer::~QrwAuthHttpServer()
{
    stop();
}

bool QrwAuthHttpServer::startListening()
{
    // A second call while listening keeps the states issued so far, so an earlier login that still
    // waits can finish.
    if (isListening())
        return true;
    m_states.clear();
    ++m_session;
    return listen(QHostAddress(QHostAddress::LocalHost), m_port);
}

void QrwAuthHttpServer::stop()
{
    close();
    m_states.clear();
    ++m_session;
}

QUrl QrwAuthHttpServer::redirectUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QHostAddress(QHostAddress::LocalHost).toString());
    // serverPort() is 0 while the server does not listen. With a configured port of 0 the system
    // picks a free one, and only the bound port names it.
    const quint16 bound = serverPort();
    url.setPort(bound != 0 ? bound : m_port);
    url.setPath(m_path);
    return url;
}

void QrwAuthHttpServer::issueState(const QString &state)
{
    // A query without a state reads as an empty string, so an empty entry here would match it.
    if (!state.isEmpty())
        m_states.insert(state);
}

void QrwAuthHttpServer::newConnectionReceived()
{
    QTcpSocket *socket = nextPendingConnection();
    if (!socket)
        return;
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    const quint64 session = m_session;
    // A request line may come in several TCP segments: bytes are kept per
    // socket until a line ends. The header lines after a request line are
    // skipped up to the blank line that ends the request.
    struct Pending
    {
        QByteArray bytes;
        bool inHeader = false;
    };
    auto pending = std::make_shared<Pending>();
    connect(
        socket, &QTcpSocket::readyRead, this,
        [this, socket, session, pending]() {
            pending->bytes.append(socket->readAll());
            // Tested again on each pass, as the line just handled may have stopped the server.
            while (session == m_session && isListening()) {
                const int end = pending->bytes.indexOf('\n');
                // A line may hold 8192 bytes. The limit also applies to a line that has not ended
                // yet, so the buffer cannot grow without bound.
                if (end < 0 ? pending->bytes.size() > kMaxRequestLine : end > kMaxRequestLine) {
                    socket->abort();
                    return;
                }
                if (end < 0)
                    return;
                QByteArray line = pending->bytes.left(end);
                pending->bytes.remove(0, end + 1);
                if (line.endsWith('\r'))
                    line.chop(1);
                if (pending->inHeader) {
                    pending->inHeader = !line.isEmpty();
                    continue;
                }
                pending->inHeader = true;
                if (!handleRequestLine(socket, line))
                    return;
            }
        },
        Qt::DirectConnection);
}

bool QrwAuthHttpServer::handleRequestLine(QTcpSocket *socket, const QByteArray &line)
{
    const QStringList parts = QString::fromUtf8(line).split(QLatin1Char(' '));
    const QUrl target = parts.size() < 2 ? QUrl() : QUrl(parts.at(1), QUrl::StrictMode);
    if (!target.isValid() || target.isEmpty()) {
        socket->abort();
        return false;
    }
    // A browser may ask for other paths, such as /favicon.ico, while the login is still open; true
    // keeps the socket being read.
    if (target.path(QUrl::FullyDecoded) != m_path) {
        qDebug() << "We received datas with the wrong path in the URL. Ignored.";
        return true;
    }
    const QUrlQuery query(target);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    if (!m_states.contains(state)) {
        qDebug() << "A redirect without a state of this login. Ignored.";
        return true;
    }
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty()) {
        emit onServerErrorReceived();
        return false;
    }
    socket->write(answer());
    // Stopping before the signal means that no second code is accepted while the receivers run.
    // The accepted socket outlives close(), so the buffered answer can still be sent.
    stop();
    emit onAuthCodeReceived(code);
    return false;
}

QByteArray QrwAuthHttpServer::answer() const
{
    // Content-Length counts bytes, not characters: "é" takes two in UTF-8.
    const QByteArray body = m_page.toUtf8();
    QByteArray bytes("HTTP/1.0 200 OK \r\n"
                     "Content-Type: text/html; charset=\"utf-8\"\r\n"
                     "Content-Length: ");
    bytes += QByteArray::number(body.size());
    bytes += "\r\n\r\n";
    bytes += body;
    return bytes;
}

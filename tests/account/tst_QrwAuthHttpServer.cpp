/*
 * Drives the local HTTP server that receives the login redirect, over real TCP connections. init
 * starts a server on a free port and issues one state; the tests send request bytes, mostly
 * through exchange, and watch the reply, the code and error signals and whether the server still
 * listens. A request with the right path, the issued state and a code gets the page and ends the
 * listening. Server and sockets live in the test's thread, so the waits have to run the event
 * loop, or the server would not get to read.
 */
#include "QrwAuthHttpServer.h"
#include "ZenTestMain.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

namespace {

const QString kPath = QStringLiteral("/callback");
const QString kState = QStringLiteral("s7Kq2pZa");
// The accented and Chinese characters take two and three bytes in UTF-8, so the page has more
// bytes than characters, which the check of Content-Length depends on.
const QString kPage = QStringLiteral("<p>Vous pouvez fermer cet onglet et revenir à l'application 您可以</p>");

// What one browser connection reads back after sending its request in the
// given pieces; bounded in time so a missing answer shows as empty.
QByteArray exchange(quint16 port, const QList<QByteArray> &pieces, int waitMs = 300)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    // A failed connection gives back a text and not empty bytes, so a test that expects silence
    // cannot pass because nobody was there.
    if (!socket.waitForConnected(2000))
        return "not connected";
    for (const QByteArray &piece : pieces) {
        socket.write(piece);
        socket.flush();
        // Gives the server time to read this piece before the next is sent, so that they do not
        // arrive joined.
        QTest::qWait(20);
    }
    QByteArray reply;
    QElapsedTimer timer;
    timer.start();
    // Ends when the page has come in full, when the server closes the connection, or after waitMs.
    // Where silence is expected and the socket stays open, the whole time is spent.
    while (timer.elapsed() < waitMs && socket.state() == QAbstractSocket::ConnectedState) {
        QTest::qWait(10);
        reply += socket.readAll();
        if (reply.contains("\r\n\r\n") && reply.endsWith(kPage.toUtf8()))
            break;
    }
    // Collects bytes that arrived together with the closing of the connection, which ends the loop
    // before they are read.
    reply += socket.readAll();
    return reply;
}

// The target goes into the request line as it is, so callers have to percent-encode it themselves.
// The blank line ends the header.
QByteArray request(const QString &target)
{
    return "GET " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

} // namespace

class tst_QrwAuthHttpServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answersAValidRedirect();
    void ignoredRequests_data();
    void ignoredRequests();
    void errorRedirect_data();
    void errorRedirect();
    void requestLineInTwoParts();
    void requestsOnOneConnection();
    void replayAfterTheCodeIsIgnored();
    void overlongRequestLineClosesTheSocket();
    void listening();

private:
    // Owned by the test object; made in init and deleted in cleanup, so no row meets the states or
    // connections of an earlier one.
    QrwAuthHttpServer *m_server = nullptr;
};

void tst_QrwAuthHttpServer::init()
{
    m_server = new QrwAuthHttpServer;
    m_server->setPage(kPage);
    m_server->setPath(kPath);
    // Port 0 lets the system choose a free port, which is why the tests ask serverPort() for the
    // real one.
    m_server->setPort(0);
    QVERIFY(m_server->startListening());
    // Has to follow startListening, because starting to listen voids the states issued before.
    m_server->issueState(kState);
}

void tst_QrwAuthHttpServer::cleanup()
{
    delete m_server;
    m_server = nullptr;
}

void tst_QrwAuthHttpServer::answersAValidRedirect()
{
    QSignalSpy codes(m_server, &QrwAuthHttpServer::onAuthCodeReceived);
    const QByteArray reply = exchange(m_server->serverPort(),
                                      {request(kPath + "?state=" + kState + "&code=4%2F0Ab-x&scope=email")});
    const QByteArray body = kPage.toUtf8();
    // Makes sure that bytes and characters differ in number; if they did not, a length counted in
    // characters would pass the next comparison.
    QVERIFY(body.size() > kPage.size());
    QCOMPARE(reply, QByteArray("HTTP/1.0 200 OK \r\nContent-Type: text/html; charset=\"utf-8\"\r\nContent-Length: ")
                        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QCOMPARE(codes.count(), 1);
    // The code was sent as 4%2F0Ab-x and has to be handed on decoded; the scope item behind it is
    // ignored.
    QCOMPARE(codes.at(0).at(0).toString(), QStringLiteral("4/0Ab-x"));
    // One code completes the login, and the server stops listening by itself.
    QVERIFY(!m_server->isListening());
}

void tst_QrwAuthHttpServer::ignoredRequests_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("site icon") << request("/favicon.ico");
    QTest::newRow("missing state") << request(kPath + "?code=forged");
    QTest::newRow("unknown state") << request(kPath + "?state=other&code=forged");
    // The state is the issued one, so the path alone must turn this request away.
    QTest::newRow("wrong path with state") << request("/other?state=" + kState + "&code=c");
    QTest::newRow("no target") << QByteArray("GARBAGE\r\n\r\n");
    // The bracket of the IPv6 host is not closed, so the target does not parse as an address.
    QTest::newRow("unreadable target") << QByteArray("GET http://[::1 HTTP/1.1\r\n\r\n");
}

// An ignored request may leave no trace: no reply, no signal and, as the last redirect shows, a
// state that can still be used.
void tst_QrwAuthHttpServer::ignoredRequests()
{
    QFETCH(QByteArray, bytes);
    QSignalSpy codes(m_server, &QrwAuthHttpServer::onAuthCodeReceived);
    QSignalSpy errors(m_server, &QrwAuthHttpServer::onServerErrorReceived);

    QCOMPARE(exchange(m_server->serverPort(), {bytes}), QByteArray());
    QCOMPARE(codes.count(), 0);
    QCOMPARE(errors.count(), 0);

    // The login goes on: the real redirect still gets through.
    QVERIFY(m_server->isListening());
    QVERIFY(!exchange(m_server->serverPort(), {request(kPath + "?code=real&state=" + kState)}).isEmpty());
    QCOMPARE(codes.count(), 1);
    QCOMPARE(codes.at(0).at(0).toString(), QStringLiteral("real"));
}

void tst_QrwAuthHttpServer::errorRedirect_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("errorCount");
    QTest::newRow("issued state") << kState << 1;
    QTest::newRow("foreign state") << QStringLiteral("foreign") << 0;
    QTest::newRow("no state") << QString() << 0;
}

// An error redirect is reported if its state was issued and dropped otherwise. The browser gets no
// page in either case.
void tst_QrwAuthHttpServer::errorRedirect()
{
    QFETCH(QString, state);
    QFETCH(int, errorCount);
    QSignalSpy codes(m_server, &QrwAuthHttpServer::onAuthCodeReceived);
    QSignalSpy errors(m_server, &QrwAuthHttpServer::onServerErrorReceived);

    QString target = kPath + "?error=access_denied";
    // A null string leaves the state parameter out altogether, which is a different case from
    // sending an empty one.
    if (!state.isNull())
        target += "&state=" + state;
    QCOMPARE(exchange(m_server->serverPort(), {request(target)}), QByteArray());
    QCOMPARE(errors.count(), errorCount);
    QCOMPARE(codes.count(), 0);
}

void tst_QrwAuthHttpServer::requestLineInTwoParts()
{
    QSignalSpy codes(m_server, &QrwAuthHttpServer::onAuthCodeReceived);
    const QByteArray whole = request(kPath + "?code=split&state=" + kState);
    // Nine bytes make "GET /call", so the cut falls inside the path and the server has to keep the
    // first part until the line is complete.
    const QByteArray reply = exchange(m_server->serverPort(), {whole.left(9), whole.mid(9)});
    QVERIFY(reply.startsWith("HTTP/1.0 200 OK \r\n"));
    QCOMPARE(codes.count(), 1);
    QCOMPARE(codes.at(0).at(0).toString(), QStringLiteral("split"));
}

void tst_QrwAuthHttpServer::requestsOnOneConnection()
{
    // A kept-alive connection asks for the site icon first; its header
    // lines, one of them holding a target of the right path, are no
    // requests.
    QSignalSpy codes(m_server, &QrwAuthHttpServer::onAuthCodeReceived);
    const QByteArray icon = "GET /favicon.ico HTTP/1.1\r\nReferer: " + kPath.toUtf8() + "?code=header&state="
                            + kState.toUtf8() + " x\r\nAccept: */*\r\n\r\n";
    // The server has to read on to the blank line of the first request before it takes a line as a
    // request again. Otherwise the code from the Referer line would be reported in place of the
    // second one.
    const QByteArray reply = exchange(m_server->serverPort(), {icon, request(kPath + "?code=second&state=" + kState)});
    QVERIFY(reply.startsWith("HTTP/1.0 200 OK \r\n"));
    QCOMPARE(codes.count(), 1);
    QCOMPARE(codes.at(0).at(0).toString(), QStringLiteral("second"));
}

void tst_QrwAuthHttpServer::replayAfterTheCodeIsIgnored()
{
    QSignalSpy codes(m_server, &QrwAuthHttpServer::onAuthCodeReceived);
    // Noted while the server still listens, since it stops once the code has come.
    const quint16 port = m_server->serverPort();
    const QByteArray redirect = request(kPath + "?code=first&state=" + kState);

    // A second connection opened before the code came sends its own copy
    // afterwards: no second code, no answer.
    QTcpSocket early;
    early.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    QVERIFY(early.waitForConnected(2000));
    // Lets the server accept this connection before the other one ends the listening.
    QTest::qWait(20);

    QVERIFY(!exchange(port, {redirect}).isEmpty());
    QCOMPARE(codes.count(), 1);

    early.write(redirect);
    early.flush();
    QTest::qWait(100);
    QCOMPARE(early.readAll(), QByteArray());
    QCOMPARE(codes.count(), 1);

    // Listening again voids the states of the earlier login.
    QVERIFY(m_server->startListening());
    // The port is asked for again because port 0 may lead to another number after the restart.
    QCOMPARE(exchange(m_server->serverPort(), {redirect}), QByteArray());
    QCOMPARE(codes.count(), 1);
}

void tst_QrwAuthHttpServer::overlongRequestLineClosesTheSocket()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), m_server->serverPort());
    QVERIFY(socket.waitForConnected(2000));
    // The padding alone is kMaxRequestLine bytes long, so the line goes over the limit, and no
    // line end follows. The server has to close the connection on the length alone and may not
    // wait for the rest.
    socket.write("GET " + kPath.toUtf8() + "?code=x&state=" + kState.toUtf8() + "&pad="
                 + QByteArray(QrwAuthHttpServer::kMaxRequestLine, 'a'));
    socket.flush();
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 2000);
}

void tst_QrwAuthHttpServer::listening()
{
    const quint16 port = m_server->serverPort();
    QVERIFY(port != 0);
    // Starting again while already listening succeeds and keeps the port, so a redirect address
    // given out before remains valid.
    QVERIFY(m_server->startListening());
    QCOMPARE(m_server->serverPort(), port);
    QCOMPARE(m_server->redirectUrl(), QUrl(QStringLiteral("http://127.0.0.1:%1/callback").arg(port)));

    // Loopback 127.0.0.1 only: another loopback address finds nobody.
    QTcpSocket other;
    // The system answers for this address itself, so a server bound to every local address would
    // accept the connection.
    other.connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), port);
    QVERIFY(!other.waitForConnected(2000));
    QCOMPARE(other.error(), QAbstractSocket::ConnectionRefusedError);

    // A busy port fails, and the configured port shows in the address.
    QrwAuthHttpServer second;
    second.setPath(kPath);
    second.setPort(port);
    QVERIFY(!second.startListening());
    QCOMPARE(second.redirectUrl().port(), int(port));

    m_server->stop();
    QVERIFY(!m_server->isListening());
    QTcpSocket late;
    // Once stopped, the server must also have given up its port, not just have changed its own
    // state.
    late.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    QVERIFY(!late.waitForConnected(2000));
}

ZEN_TEST_GUILESS_MAIN(tst_QrwAuthHttpServer)
#include "tst_QrwAuthHttpServer.moc"

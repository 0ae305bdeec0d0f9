#include "OAuthTestServer.h"
#include "QGlobalIni.h"
#include "QrwFarrowbyConnect.h"
#include "ZenTestMain.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// Given to the service at its start and to the client in its parameters, so that both hold the
// same secret.
const QString kSecret = QStringLiteral("client-secret-7Qx");

// A missing query or key gives an empty string and not an error, so the caller's comparison with
// the expected value is what fails.
QString queryValue(const QJsonObject &request, const QString &key)
{
    return request.value(QStringLiteral("query")).toObject().value(key).toString();
}

} // namespace

// The account client against the tests' own OAuth service on 127.0.0.1:
// the browser login, the token replies, the timed refresh, the sign-out and
// what happens when the service fails or cannot be trusted.
class tst_QrwFarrowbyConnect : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    // Declared ahead of the server because members are destroyed in reverse order: the service has
    // to end before its folder is removed. cleanup keeps to the same order.
    std::unique_ptr<QTemporaryDir> m_serverDir;
    std::unique_ptr<OAuthTestServer> m_server;
    std::unique_ptr<BrowserStandIn> m_browser;

    // Replaces the service of an earlier call, if there is one. The address is stored last, once
    // the service runs, so a false result leaves the setting as it was.
    bool startServer(bool https = false)
    {
        m_serverDir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<OAuthTestServer>();
        if (!m_serverDir->isValid()
            || !m_server->start(QStringLiteral(ZEN_TEST_DATA "/oauth_server.py"), m_serverDir->path(), kSecret,
                                https))
            return false;
        useService(m_server->url());
        return true;
    }
    // The setting takes the place of the built-in production address, which is how the tests lead
    // a client to their own service or to an address that must be refused.
    static void useService(const QString &address)
    {
        QGlobalIni settings;
        settings.setValue(QLatin1String(QrwFarrowbyConnect::kProductionSetting), address);
        settings.sync();
    }
    // Logs in through the browser stand-in; the token that came back.
    QString logIn(QrwFarrowbyConnect &client)
    {
        // The spy has to exist before the login starts, because a signal sent while
        // requestAuthorization is still running would otherwise be lost.
        QSignalSpy tokens(&client, &QrwFarrowbyConnect::onTokenReceived);
        if (!client.requestAuthorization())
            return QString();
        // wait() looks for a further signal, so it is skipped if the token is already recorded; it
        // would run its full ten seconds and fail.
        if (tokens.isEmpty() && !tokens.wait(10000))
            return QString();
        return tokens.last().first().toString();
    }

    // A client made after startServer, logged in to its service.
    bool initAndLogIn(QrwFarrowbyConnect &client, QString &token)
    {
        if (!client.init(m_server->parameters(kSecret)))
            return false;
        token = logIn(client);
        // An empty token is how logIn reports both a refused login and ten seconds without an
        // answer.
        return !token.isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        QGlobalIni::setFilePath(m_settings.filePath(QStringLiteral("global.ini")));
        // A value in the surrounding environment could turn the client to the staging service.
        // serviceAddress sets the variable itself.
        qunsetenv("QN_CORE_DOMAIN");
    }
    void cleanupTestCase() { QGlobalIni::setFilePath(QString()); }
    void init()
    {
        m_browser = std::make_unique<BrowserStandIn>();
        m_browser->install();
        // Timeout and extra certificates are static and outlast a client. Some slots change them,
        // and resetting them here works even after a slot that failed halfway.
        QrwFarrowbyConnect::setTransferTimeout(QrwFarrowbyConnect::kDefaultTransferTimeoutMs);
        QrwFarrowbyConnect::setExtraCaCertificates({});
    }
    void cleanup()
    {
        m_browser.reset();
        m_server.reset();
        m_serverDir.reset();
        // Objects handed to deleteLater during the slot are deleted now and do not live on into
        // the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What init takes, and the scopes the login then asks for.
    void initParameters_data()
    {
        // Each row calls init twice, and sentScope shows which of the calls counted. A first init
        // that succeeded keeps its scopes, so "a,b,c" is sent although x came second; after a
        // refused one, the second call decides.
        QTest::addColumn<QJsonArray>("firstScopes");
        QTest::addColumn<bool>("firstWithSecret");
        QTest::addColumn<QJsonArray>("secondScopes");
        QTest::addColumn<bool>("firstResult");
        QTest::addColumn<QString>("sentScope");
        QTest::newRow("three scopes") << QJsonArray{"a", "b", "c"} << true << QJsonArray{"x"} << true << "a,b,c";
        QTest::newRow("second init changes nothing")
            << QJsonArray{"a"} << true << QJsonArray{"x", "y"} << true << "a";
        QTest::newRow("retry after a missing secret")
            << QJsonArray{"a", "b"} << false << QJsonArray{"a", "b"} << false << "a,b";
        QTest::newRow("retry after empty scopes") << QJsonArray{} << true << QJsonArray{"a", "b"} << false << "a,b";
    }
    void initParameters()
    {
        QFETCH(QJsonArray, firstScopes);
        QFETCH(bool, firstWithSecret);
        QFETCH(QJsonArray, secondScopes);
        QFETCH(bool, firstResult);
        QFETCH(QString, sentScope);
        QVERIFY(startServer());
        QrwFarrowbyConnect client(true);
        QJsonObject first = m_server->parameters(kSecret, firstScopes);
        if (!firstWithSecret)
            first.remove(QStringLiteral("client_secret"));
        QCOMPARE(client.init(first), firstResult);
        QCOMPARE(client.lastError(), firstResult ? QrwFarrowbyConnect::NoError : QrwFarrowbyConnect::InvalidArgument);
        // The second call uses the text form of init, so both forms are covered. It reports
        // success even if the client was initialized before and nothing changes.
        QVERIFY(client.init(QString::fromUtf8(QJsonDocument(m_server->parameters(kSecret, secondScopes)).toJson())));
        QVERIFY(!logIn(client).isEmpty());
        const QList<QJsonObject> authorize = m_server->requests(QStringLiteral("/oauth2/authorize"));
        // More than one entry would mean that the login opened the authorization address again.
        QCOMPARE(authorize.size(), 1);
        QCOMPARE(queryValue(authorize.first(), QStringLiteral("scope")), sentScope);
    }

    void initRejectsBadText()
    {
        QrwFarrowbyConnect client(true);
        QVERIFY(!client.init(QStringLiteral("{\"client_id\": ")));
        QCOMPARE(client.lastError(), QrwFarrowbyConnect::InvalidArgument);
        // A refused init leaves the client uninitialized, so the login is turned away before it
        // needs a service; none is started in this slot.
        QVERIFY(!client.requestAuthorization());
        QCOMPARE(client.lastError(), QrwFarrowbyConnect::NotInitialized);
    }

    // The whole login: the browser's redirect brings the code, the code
    // becomes a token, and the local server is closed again.
    void browserLogin()
    {
        QVERIFY(startServer());
        QrwFarrowbyConnect client(true);
        QVERIFY(client.init(m_server->parameters(kSecret)));
        const QString token = logIn(client);
        QVERIFY(token.startsWith(QLatin1String("at-")));
        QCOMPARE(client.accessToken(), token);
        QVERIFY(client.hasValidToken());
        // The redirect server is needed for a single code, so it must be closed by the time the
        // token is there.
        QVERIFY(!client.server().isListening());
        QCOMPARE(m_browser->opened.size(), 1);
        const QUrlQuery query(m_browser->opened.first());
        QCOMPARE(query.queryItemValue(QStringLiteral("response_type")), QStringLiteral("code"));
        // The same length that randomState gives.
        QCOMPARE(query.queryItemValue(QStringLiteral("state")).size(), 8);
        const QList<QJsonObject> exchanges = m_server->requests(QStringLiteral("/oauth2/token"));
        QCOMPARE(exchanges.size(), 1);
        // Code exchange and refresh go to the same path, so the grant type is what tells them
        // apart. The body is sent as JSON and not as form fields.
        const QJsonObject body = exchanges.first().value(QStringLiteral("body")).toObject();
        QCOMPARE(body.value(QStringLiteral("grant_type")).toString(), QStringLiteral("authorization_code"));
        QCOMPARE(exchanges.first().value(QStringLiteral("content_type")).toString(),
                 QStringLiteral("application/json"));
    }

    // A reply that is no usable token fails the refresh and keeps the
    // token already held.
    void badTokenReply_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("expires_in 0") << "zero";
        QTest::newRow("no access_token") << "noaccess";
        QTest::newRow("bad JSON") << "badjson";
        QTest::newRow("error status") << "fail";
    }
    void badTokenReply()
    {
        QFETCH(QString, mode);
        QVERIFY(startServer());
        QrwFarrowbyConnect client(true);
        QString token;
        QVERIFY(initAndLogIn(client, token));
        const QDateTime expiry = client.expirationTime();
        // Switched after the login, which needs a good reply so that a token and its expiry are
        // held; the bad reply then meets the refresh.
        m_server->setMode(mode);
        QSignalSpy errors(&client, &QrwFarrowbyConnect::onErrorReceived);
        QSignalSpy tokens(&client, &QrwFarrowbyConnect::onTokenReceived);
        // True means that the request was sent. How it ended is told later, by a signal.
        QVERIFY(client.refreshToken());
        QVERIFY(errors.wait(10000));
        QCOMPARE(errors.first().first().value<QrwFarrowbyConnect::ConnectError>(), QrwFarrowbyConnect::ServerError);
        QCOMPARE(client.lastError(), QrwFarrowbyConnect::ServerError);
        QCOMPARE(client.accessToken(), token);
        // The expiry has to stay as well: an expires_in of 0 must not make the token still held
        // look expired.
        QCOMPARE(client.expirationTime(), expiry);
        QVERIFY(tokens.isEmpty());
    }

    // Without a refresh token the login still succeeds; the timed refresh
    // then has nothing to send.
    void noRefreshToken()
    {
        QVERIFY(startServer());
        m_server->setMode(QStringLiteral("norefresh"));
        // Two seconds put the timed refresh one second after the login, at half the lifetime, well
        // within the five seconds waited below.
        m_server->setExpiresIn(2);
        QrwFarrowbyConnect client(true);
        QVERIFY(client.init(m_server->parameters(kSecret)));
        QVERIFY(!logIn(client).isEmpty());
        // Checked before the timer fires: a reply without a refresh token is no error in itself.
        QCOMPARE(client.lastError(), QrwFarrowbyConnect::NoError);
        QTRY_COMPARE_WITH_TIMEOUT(client.lastError(), QrwFarrowbyConnect::InvalidToken, 5000);
        // The one request is the code exchange, so the refresh was given up before anything was
        // sent.
        QCOMPARE(m_server->requests(QStringLiteral("/oauth2/token")).size(), 1);
    }

    // A short lifetime is refreshed by the client's own timer with the
    // refresh token it was given.
    void refreshesByItself()
    {
        QVERIFY(startServer());
        m_server->setExpiresIn(2);
        QrwFarrowbyConnect client(true);
        QVERIFY(client.init(m_server->parameters(kSecret)));
        // Set up outside logIn, which has a spy of its own, so that this one records the token of
        // the login and that of the refresh.
        QSignalSpy tokens(&client, &QrwFarrowbyConnect::onTokenReceived);
        QVERIFY(!logIn(client).isEmpty());
        // The refresh is due after one second; six leave room for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(tokens.size(), 2, 6000);
        QVERIFY(tokens.at(0).first() != tokens.at(1).first());
        const QStringList issued = m_server->issued();
        const QList<QJsonObject> refreshes = m_server->requests(QStringLiteral("/oauth2/token"));
        // The timer may have fired again by now, since a lifetime of two seconds brings a refresh
        // about once a second. Entry 0 is the code exchange and entry 1 the first refresh.
        QVERIFY(refreshes.size() >= 2);
        const QJsonObject body = refreshes.at(1).value(QStringLiteral("body")).toObject();
        QCOMPARE(body.value(QStringLiteral("grant_type")).toString(), QStringLiteral("refresh_token"));
        // The refresh token sent has to be one that the service gave out.
        QVERIFY(issued.contains(body.value(QStringLiteral("refresh_token")).toString()));
    }

    // The same token again moves the expiry on without a signal.
    void sameTokenEmitsNothing()
    {
        QVERIFY(startServer());
        QrwFarrowbyConnect client(true);
        QString token;
        QVERIFY(initAndLogIn(client, token));
        const QDateTime expiry = client.expirationTime();
        m_server->setMode(QStringLiteral("same"));
        m_server->setExpiresIn(7200);
        QSignalSpy tokens(&client, &QrwFarrowbyConnect::onTokenReceived);
        QVERIFY(client.refreshToken());
        // A repeated token brings no signal to wait for, so the test polls the expiry. Its move by
        // more than 3000 seconds shows that the new reply was taken.
        QTRY_VERIFY_WITH_TIMEOUT(client.expirationTime() > expiry.addSecs(3000), 10000);
        QCOMPARE(client.accessToken(), token);
        QVERIFY(tokens.isEmpty());
        // Half of 7200 seconds is 3600000 ms, so the timer is set again even though the token
        // stays the same.
        QCOMPARE(client.refreshTimer().interval(), 3600000);
    }

    // Half the lifetime, as far as a timer reaches; no lifetime, no timer.
    void refreshInterval_data()
    {
        QTest::addColumn<bool>("autoRefresh");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("interval");
        QTest::newRow("an hour") << true << qint64(3600) << true << 1800000;
        QTest::newRow("two seconds") << true << qint64(2) << true << 1000;
        // Half of 10000000 seconds is 5000000000 ms, more than the 2147483647 an int interval can
        // hold, so the interval stops at that limit.
        QTest::newRow("beyond a timer") << true << qint64(10000000) << true << std::numeric_limits<int>::max();
        // The longest lifetime whose milliseconds still fit in a qint64; one second more would
        // overflow when multiplied by 1000.
        QTest::newRow("largest lifetime") << true << std::numeric_limits<qint64>::max() / 1000 << true
                                          << std::numeric_limits<int>::max();
        QTest::newRow("no lifetime") << true << qint64(0) << false << 0;
        // An hour would give a timer, so it is the constructor's argument that prevents it here.
        QTest::newRow("no auto-refresh") << false << qint64(3600) << false << 0;
    }
    void refreshInterval()
    {
        QFETCH(bool, autoRefresh);
        QFETCH(qint64, seconds);
        QFETCH(bool, active);
        QFETCH(int, interval);
        QrwFarrowbyConnect client(autoRefresh);
        // setToken starts the timer on its own, without init and without a service.
        client.setToken(QStringLiteral("t"), seconds);
        QCOMPARE(client.refreshTimer().isActive(), active);
        // The 0 in the inactive rows just fills the column and is not compared.
        if (active)
            QCOMPARE(client.refreshTimer().interval(), interval);
    }

    // The sign-out clears the token before its request leaves, whatever
    // the service answers.
    void logoutWithoutBrowser_data()
    {
        QTest::addColumn<bool>("serviceStops");
        QTest::newRow("service answers") << false;
        QTest::newRow("service gone after the check") << true;
    }
    void logoutWithoutBrowser()
    {
        QFETCH(bool, serviceStops);
        QVERIFY(startServer());
        QrwFarrowbyConnect client(true);
        QString token;
        QVERIFY(initAndLogIn(client, token));
        // Stays at -1 if no signal with an empty token comes, which fails the comparison with 0
        // below.
        int signOutsAtSignal = -1;
        // Runs inside logout, at the moment the token is cleared, and counts the sign-out requests
        // that have reached the service: there must be none yet. In the second row it also stops
        // the service, after the reachability check has passed and before the sign-out can arrive.
        connect(&client, &QrwFarrowbyConnect::onTokenReceived, this, [&](const QString &value) {
            if (value.isEmpty())
                signOutsAtSignal = m_server->requests(QStringLiteral("/oauth2/token/signout")).size();
            if (serviceStops)
                m_server->stop();
        });
        QSignalSpy errors(&client, &QrwFarrowbyConnect::onErrorReceived);
        // True even if the service has just gone, because the outcome of the sign-out request is
        // known later.
        QVERIFY(client.logout(false));
        QCOMPARE(signOutsAtSignal, 0);
        QVERIFY(client.accessToken().isEmpty());
        QVERIFY(!client.refreshTimer().isActive());
        // After the sign-out a refresh is refused, so the client cannot bring the session back by
        // itself.
        QVERIFY(!client.refreshToken());
        if (serviceStops) {
            // The lost request shows as one error signal, while the checks above have already
            // found the token cleared.
            QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 10000);
            QCOMPARE(errors.first().first().value<QrwFarrowbyConnect::ConnectError>(),
                     QrwFarrowbyConnect::ServerError);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(m_server->requests(QStringLiteral("/oauth2/token/signout")).size(), 1, 10000);
            // The request carries the old token although the client had cleared it by then, so a
            // copy must be taken before the clearing.
            QCOMPARE(queryValue(m_server->requests(QStringLiteral("/oauth2/token/signout")).first(),
                                QStringLiteral("token")),
                     token);
        }
    }

    // A service that cannot be reached, or is no service of ours, stops
    // the login before the browser opens.
    void unreachable_data()
    {
        // A row sets either an address, which replaces that of the running service, or a ping
        // mode, which changes that service's answer. The null string leaves the other one alone.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("ping");
        QTest::newRow("closed port") << "http://127.0.0.1:1" << QString();
        // The address lies in a block reserved for documentation, where a connection attempt may
        // hang. The time limit of the test therefore needs the client to refuse it by its form,
        // without trying.
        QTest::newRow("plain http off this machine") << "http://192.0.2.1:80" << QString();
        QTest::newRow("another scheme") << "ftp://127.0.0.1:21" << QString();
        QTest::newRow("wrong answer") << QString() << "wrong";
        // A redirect must count as a failure and may not be followed to a good answer.
        QTest::newRow("redirected ping") << QString() << "redirect";
    }
    void unreachable()
    {
        QFETCH(QString, address);
        QFETCH(QString, ping);
        QVERIFY(startServer());
        if (!ping.isEmpty())
            m_server->setPing(ping);
        if (!address.isEmpty())
            useService(address);
        // A refusal that waited for the transfer timeout would wait this
        // long: no busy machine takes half of it to be refused.
        constexpr int transferTimeoutMs = 600000;
        QrwFarrowbyConnect::setTransferTimeout(transferTimeoutMs);
        QrwFarrowbyConnect client(true);
        QVERIFY(client.init(m_server->parameters(kSecret)));
        QSignalSpy errors(&client, &QrwFarrowbyConnect::onErrorReceived);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!client.requestAuthorization());
        qInfo("refused after %lld ms", clock.elapsed());
        QVERIFY(clock.elapsed() < transferTimeoutMs / 2);
        QCOMPARE(client.lastError(), QrwFarrowbyConnect::NoInternet);
        // The service is checked before the browser opens, so the user is not sent to a page that
        // cannot load.
        QVERIFY(m_browser->opened.isEmpty());
        // This failure is told by the return value and lastError alone, without a signal.
        QVERIFY(errors.isEmpty());
        QVERIFY(!client.server().isListening());
        // If the address was replaced, the running service must have heard nothing. The ping rows
        // are left out because there the service itself is asked.
        if (!address.isEmpty())
            QVERIFY(m_server->requests().isEmpty());
        // No token is held either, yet the error has to remain the missing connection and not
        // become an invalid token.
        QVERIFY(!client.refreshToken());
        QCOMPARE(client.lastError(), QrwFarrowbyConnect::NoInternet);
    }

    // A service that takes the request and never answers is given up
    // after the transfer timeout.
    void silentService_data()
    {
        QTest::addColumn<bool>("apiKey");
        QTest::newRow("reachability") << false;
        QTest::newRow("API key token") << true;
    }
    void silentService()
    {
        QFETCH(bool, apiKey);
        QVERIFY(startServer());
        QrwFarrowbyConnect::setTransferTimeout(300);
        // setMode governs the token replies and setPing the reachability check. In the API key row
        // the ping is still answered, so the silence is met at the token request itself.
        if (apiKey)
            m_server->setMode(QStringLiteral("silent"));
        else
            m_server->setPing(QStringLiteral("silent"));
        QrwFarrowbyConnect client(true);
        QVERIFY(client.init(m_server->parameters(kSecret)));
        QSignalSpy errors(&client, &QrwFarrowbyConnect::onErrorReceived);
        QElapsedTimer clock;
        clock.start();
        if (apiKey) {
            // This call waits for the reply and returns the outcome, unlike refreshToken, so the
            // error and its signal can be checked at once.
            QVERIFY(!client.requestTokenWithApiKey(QStringLiteral("test-api-key")));
            QCOMPARE(client.lastError(), QrwFarrowbyConnect::ServerError);
            QCOMPARE(errors.size(), 1);
        } else {
            QVERIFY(!client.isAccessible());
        }
        // The short timeout, not the default one.
        qInfo("given up after %lld ms", clock.elapsed());
        // Three quarters of the default leave a slow machine ample time beyond the 300 ms and
        // still catch a client that kept the default timeout.
        QVERIFY(clock.elapsed() < QrwFarrowbyConnect::kDefaultTransferTimeoutMs * 3 / 4);
        QVERIFY(client.accessToken().isEmpty());
    }

    void apiKeyToken_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("granted");
        QTest::newRow("known key") << "test-api-key" << true;
        QTest::newRow("unknown key") << "other-key" << false;
    }
    void apiKeyToken()
    {
        QFETCH(QString, key);
        QFETCH(bool, granted);
        QVERIFY(startServer());
        QrwFarrowbyConnect client(false);
        QVERIFY(client.init(m_server->parameters(kSecret)));
        // The answer is complete when the call returns, so the token can be checked without
        // another wait.
        QCOMPARE(client.requestTokenWithApiKey(key), granted);
        QCOMPARE(client.hasValidToken(), granted);
        QCOMPARE(client.lastError(), granted ? QrwFarrowbyConnect::NoError : QrwFarrowbyConnect::ServerError);
        // The client was made without auto-refresh, so a granted token may not start the timer.
        QVERIFY(!client.refreshTimer().isActive());
    }

    // A wait that starts inside another one does not steal its loop: it
    // gives up at once, well before its own transfer timeout, and the outer
    // one still ends.
    void nestedWaitReturnsAtOnce()
    {
        // The outer wait lasts this long; an inner one that waited too would
        // take as long, one that gives up at once a small part of it, on a
        // busy machine too.
        constexpr int transferTimeoutMs = 20000;
        QVERIFY(startServer());
        QrwFarrowbyConnect::setTransferTimeout(transferTimeoutMs);
        // The service takes the ping and stays silent, so the outer call waits until its timeout
        // and leaves time for the inner one to start.
        m_server->setPing(QStringLiteral("silent"));
        QrwFarrowbyConnect client(true);
        QVERIFY(client.init(m_server->parameters(kSecret)));
        // Both start values fail the checks below, so the test cannot pass if the inner call does
        // not run.
        qint64 innerTime = -1;
        bool innerResult = true;
        // Fires from the event loop that the outer isAccessible runs while it waits, and so makes
        // the second call from inside the first.
        QTimer::singleShot(100, &client, [&]() {
            QElapsedTimer inner;
            inner.start();
            innerResult = client.isAccessible();
            innerTime = inner.elapsed();
        });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!client.isAccessible());
        qInfo("the inner wait took %lld ms, the outer %lld ms", innerTime, clock.elapsed());
        // Five times the timeout, 100 seconds, is a generous bound that shows the outer wait ended
        // although another one had started within it.
        QVERIFY(clock.elapsed() < 5 * transferTimeoutMs);
        QVERIFY(!innerResult);
        // The inner call gets at most 10 of the 20 seconds that a full wait would take.
        QVERIFY(innerTime >= 0 && innerTime < transferTimeoutMs / 2);
    }

    // A redirect port another program holds stops the login.
    void busyRedirectPort()
    {
        QVERIFY(startServer());
        // Holds a port chosen by the system until the end of the slot, so the client cannot listen
        // on it in the meantime.
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress(QHostAddress::LocalHost)));
        QJsonObject parameters = m_server->parameters(kSecret);
        // Puts the occupied port into the redirect address. The client has to listen there before
        // it opens the browser, so the login ends with no address opened.
        parameters.insert(QStringLiteral("redirect_uris"),
                          QJsonArray{QStringLiteral("http://127.0.0.1:%1/callback").arg(other.serverPort())});
        QrwFarrowbyConnect client(true);
        QVERIFY(client.init(parameters));
        QVERIFY(!client.requestAuthorization());
        QCOMPARE(client.lastError(), QrwFarrowbyConnect::AlreadyOpened);
        QVERIFY(m_browser->opened.isEmpty());
    }

    // Over https the certificate must be trusted: an unknown one makes
    // the service unreachable before any request is read.
    void https_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("untrusted certificate") << false;
        QTest::newRow("trusted certificate") << true;
    }
    void https()
    {
        QFETCH(bool, trusted);
        QVERIFY(startServer(true));
        QVERIFY(m_server->url().startsWith(QLatin1String("https://")));
        if (trusted) {
            QrwFarrowbyConnect::setExtraCaCertificates(m_server->certificates());
            m_browser = std::make_unique<BrowserStandIn>(m_server->certificates());
            m_browser->install();
        }
        QrwFarrowbyConnect client(true);
        QVERIFY(client.init(m_server->parameters(kSecret)));
        if (!trusted) {
            QVERIFY(!client.requestAuthorization());
            // An untrusted certificate is reported in the same way as a service that cannot be
            // reached.
            QCOMPARE(client.lastError(), QrwFarrowbyConnect::NoInternet);
            QVERIFY(m_server->requests().isEmpty());
            return;
        }
        const QString token = logIn(client);
        QVERIFY(token.startsWith(QLatin1String("at-")));
        // Made after the login, so the wait ends with the token of the refresh and not with the
        // first one.
        QSignalSpy tokens(&client, &QrwFarrowbyConnect::onTokenReceived);
        QVERIFY(client.refreshToken());
        QVERIFY(tokens.wait(10000));
        // The code exchange and the refresh, so both went over the https connection.
        QCOMPARE(m_server->requests(QStringLiteral("/oauth2/token")).size(), 2);
    }

    // Query values arrive as they were given, whatever characters they
    // hold; the token goes in its own header.
    void requestBuilding_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plus and ampersand") << "a+b&c=d";
        QTest::newRow("blank and slash") << "x y/z";
        QTest::newRow("percent and hash") << "100%#frag";
        QTest::newRow("non-ASCII") << QStringLiteral("caf\u00e9");
    }
    void requestBuilding()
    {
        QFETCH(QString, value);
        const QNetworkRequest request = buildAuthorizedRequest(
            QStringLiteral("tok"), QStringLiteral("https://host.example"), QStringLiteral("/path"),
            {{QStringLiteral("X-Extra"), 7}}, {{QStringLiteral("b"), value}, {QStringLiteral("a"), 1}});
        QCOMPARE(request.url().path(), QStringLiteral("/path"));
        // An unescaped ampersand would end the first row's value at a+b, and an unescaped hash
        // would move the rest of the third into the fragment.
        QCOMPARE(QUrlQuery(request.url()).queryItemValue(QStringLiteral("b"), QUrl::FullyDecoded), value);
        // b was given first, yet a leads: the query is ordered by key, so equal parameters give
        // the same address whatever order they were written in.
        QVERIFY(request.url().query().startsWith(QLatin1String("a=1&b=")));
        QCOMPARE(request.rawHeader("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(request.rawHeader("X-Extra"), QByteArray("7"));
        QCOMPARE(request.rawHeader("content-type"), QByteArray("application/json"));
        // Without a token the header is left out altogether and not sent with an empty value.
        QVERIFY(!buildAuthorizedRequest(QString(), QStringLiteral("https://h"), QStringLiteral("/p"))
                     .hasRawHeader("Authorization"));
        // The body has JSON's own escaping, so the value must come back without any percent
        // encoding.
        const QJsonObject body = QJsonDocument::fromJson(toJsonBody({{QStringLiteral("k"), value}})).object();
        QCOMPARE(body.value(QStringLiteral("k")).toString(), value);
    }

    void randomStrings()
    {
        const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9]*$"));
        QSet<QString> states;
        QSet<QChar> seen;
        for (int i = 0; i < 200; ++i) {
            const QString state = randomState();
            QCOMPARE(state.size(), 8);
            QVERIFY(alphabet.match(state).hasMatch());
            states.insert(state);
            for (QChar c : state)
                seen.insert(c);
        }
        // Eight characters out of 62 give about 2 * 10^14 states. If they are drawn evenly, a
        // repeat among 200 has a chance of roughly one in ten billion.
        QCOMPARE(states.size(), 200);
        // The 200 states hold 1600 characters, enough to meet nearly the whole alphabet. Without
        // digits there could be at most 52 different ones, without one letter case 36.
        QVERIFY(seen.size() > 55);
        QVERIFY(randomString(0).isEmpty());
    }

    // The service's address follows the core host: staging or production.
    void serviceAddress_data()
    {
        QTest::addColumn<QString>("coreDomain");
        QTest::addColumn<QString>("expected");
        QTest::newRow("production") << QString() << QString::fromLatin1(QrwFarrowbyConnect::kProductionDefault);
        QTest::newRow("staging core") << "core.staging.zentrova.example"
                                      << QString::fromLatin1(QrwFarrowbyConnect::kStagingDefault);
        // Another test core still leads to the production address; being different from production
        // is not enough for staging.
        QTest::newRow("other core") << "core.test.zentrova.example"
                                    << QString::fromLatin1(QrwFarrowbyConnect::kProductionDefault);
    }
    void serviceAddress()
    {
        QFETCH(QString, coreDomain);
        QFETCH(QString, expected);
        // Other slots leave the address of their test service in the shared settings file, and it
        // would hide both defaults.
        QGlobalIni().remove(QLatin1String(QrwFarrowbyConnect::kProductionSetting));
        if (coreDomain.isEmpty())
            qunsetenv("QN_CORE_DOMAIN");
        else
            qputenv("QN_CORE_DOMAIN", coreDomain.toUtf8());
        QrwFarrowbyConnect client(true);
        // The client has to read the variable while it is made, since it is gone before baseUrl()
        // is asked. Clearing it ahead of the comparison also keeps a failed row from passing it on
        // to later ones.
        qunsetenv("QN_CORE_DOMAIN");
        QCOMPARE(client.baseUrl(), expected);
    }
};

ZEN_TEST_GUILESS_MAIN(tst_QrwFarrowbyConnect)
#include "tst_QrwFarrowbyConnect.moc"

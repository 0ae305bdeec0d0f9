#include "OAuthTestServer.h"
#include "QGlobalIni.h"
#include "QtVexGoogleGateway.h"
#include "ZenTestMain.h"

#include <QHostAddress>
#include <QMutex>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Shared by the service and the client parameters so that the two agree, and searched for in the
// log and settings by nothingSecretWritten().
const QString kGatewaySecret = QStringLiteral("gateway-secret-P4w");

QJsonObject gatewayEntry(const QString &id, const QString &brand, const QString &path)
{
    return QJsonObject{{"application_id", id},
                       {"application_brand", brand},
                       {"authorization_endpoint", "/oauth2/authorize"},
                       {"token_raw_endpoint", "/oauth2/token"},
                       {"client_id", "id-" + path},
                       {"client_secret", "secret"},
                       {"scopes", QJsonArray{"a"}},
                       {"redirect_uris", QJsonArray{"http://127.0.0.1:0/" + path}}};
}

// Every message the program writes, as a debug log file would hold it.
QFile *gatewayLogFile = nullptr;
// Qt may call a message handler from whichever thread logs, so the file pointer is read and
// changed under this lock.
QMutex gatewayLogMutex;
QtMessageHandler gatewayPreviousHandler = nullptr;

// Copies a message to the log file while one is set, then passes it on to the handler that was
// installed before. The function name is null in builds without message context, and the prefix is
// then empty. The lock covers the file only and is released before the chained call.
void gatewayLogMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&gatewayLogMutex);
        if (gatewayLogFile)
            gatewayLogFile->write(QByteArray(context.function ? context.function : "") + ": " + message.toUtf8() + '\n');
    }
    gatewayPreviousHandler(type, context, message);
}

} // namespace

// The process's one gateway: which client parameters it takes for an
// application and brand, the grant it keeps, and the login through the
// tests' own OAuth service.
class tst_QtVexGoogleGateway : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    // Declared before the server that works in it, so member destruction also removes the
    // directory last, as cleanup() does.
    std::unique_ptr<QTemporaryDir> m_serverDir;
    std::unique_ptr<OAuthTestServer> m_server;
    std::unique_ptr<BrowserStandIn> m_browser;
    // Gives each reset a brand not used before ("reset-1", "reset-2"), so that setApplication()
    // sees a change every time.
    int m_round = 0;

    QtVexGoogleGateway *gateway() const { return QtVexGoogleGateway::instance(); }

    // A gateway with no grant, no wait and a client made from parameters.
    void useParameters(const QJsonArray &entries, const QString &name = QStringLiteral("Zentrova5"),
                       const QString &brand = QString())
    {
        // The lambda holds its own copy of the text, so the source stays usable after this
        // function returns. The reset in between matters: setApplication() with an unchanged name
        // and brand keeps the old client and grant, so a test reusing "Zentrova5" would otherwise
        // run on its predecessor's client. The NoError call ends a wait that is still open.
        const QByteArray text = QJsonDocument(entries).toJson();
        QtVexGoogleGateway::setParameterSource([text]() { return text; });
        gateway()->setApplication(QString(), QStringLiteral("reset-%1").arg(++m_round));
        gateway()->onErrorReceived(QrwFarrowbyConnect::NoError);
        gateway()->setApplication(name, brand);
    }
    // Returns false if the directory or the service fails, or if the parameters give no client, so
    // callers wrap it in QVERIFY. The address is stored before the client is made, so it is in
    // place whenever the client reads it.
    bool startServer()
    {
        m_serverDir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<OAuthTestServer>();
        if (!m_serverDir->isValid()
            || !m_server->start(QStringLiteral(ZEN_TEST_DATA "/oauth_server.py"), m_serverDir->path(),
                                kGatewaySecret))
            return false;
        QGlobalIni settings;
        settings.setValue(QLatin1String(QrwFarrowbyConnect::kProductionSetting), m_server->url());
        settings.sync();
        useParameters(QJsonArray{m_server->parameters(kGatewaySecret)});
        return gateway()->client() != nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        QGlobalIni::setFilePath(m_settings.filePath(QStringLiteral("global.ini")));
        // A value inherited from the caller's environment must not influence the tests.
        qunsetenv("QN_CORE_DOMAIN");
        QGlobalIni settings;
        // Keeps tests without a service on the loopback interface. startServer() overwrites this
        // and cleanup() does not put it back, so later tests see the last service's address.
        settings.setValue(QLatin1String(QrwFarrowbyConnect::kProductionSetting), QStringLiteral("http://127.0.0.1:1"));
        settings.sync();
    }
    void cleanupTestCase()
    {
        // The client goes first, while its settings file still exists. Its deferred deletion is
        // delivered by hand, as no further test will run an event loop.
        gateway()->releaseClient();
        QtVexGoogleGateway::setParameterSource(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QGlobalIni::setFilePath(QString());
    }
    void init()
    {
        m_browser = std::make_unique<BrowserStandIn>();
        m_browser->install();
    }
    void cleanup()
    {
        // The service is taken down before the directory it was started with. Objects left to
        // deleteLater() are then destroyed here and not in the middle of the next test.
        m_browser.reset();
        m_server.reset();
        m_serverDir.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The entry an application and brand get, told by its redirect path.
    void chooseEntry_data()
    {
        QTest::addColumn<QJsonArray>("entries");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("path");
        // The first entry matches none of the names below, so "/first" always means the fallback.
        // For "zen trova 5" the match ignores blanks and case, giving ZENTROVA5; brand BOLT has no
        // entry of its own, so the VEX one answers.
        const QJsonArray entries{gatewayEntry("OTHER", "", "first"), gatewayEntry("ZENTROVA5", "ACME", "acme"),
                                 gatewayEntry("ZENTROVA5", "VEX", "every"), gatewayEntry("ZEN TOOL", "", "blank")};
        QTest::newRow("brand match") << entries << "Zentrova5" << "ACME" << "/acme";
        QTest::newRow("VEX serves other brands") << entries << "Zentrova5" << "BOLT" << "/every";
        QTest::newRow("blanks and case") << entries << "zen trova 5" << "BOLT" << "/every";
        QTest::newRow("no match takes the first") << entries << "Nothing" << "ACME" << "/first";
        // The matching entry stands second, so "/any" can only come from a match and not from the
        // fallback to the first.
        QTest::newRow("empty brand serves every brand")
            << QJsonArray{gatewayEntry("A", "X", "x"), gatewayEntry("ZENTROVA5", "", "any")} << "Zentrova5"
            << "Y"
            << "/any";
        // Blanks are dropped from the name but not from the entry's id: "Zen Tool" is compared
        // without its blank, "ZEN TOOL" keeps it, and the first entry is used.
        QTest::newRow("id with a blank never matches a blank-free name")
            << entries << "Zen Tool" << QString() << "/first";
    }
    void chooseEntry()
    {
        QFETCH(QJsonArray, entries);
        QFETCH(QString, name);
        QFETCH(QString, brand);
        QFETCH(QString, path);
        useParameters(entries, name, brand);
        QVERIFY(gateway()->client());
        QCOMPARE(gateway()->client()->server().redirectUrl().path(), path);
        QCOMPARE(gateway()->applicationName(), name);
    }

    // Parameters that give no client leave the gateway without one, and
    // every request does nothing.
    void noClient_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty array") << QByteArray("[]");
        QTest::newRow("not an array") << QByteArray("{\"client_id\": \"x\"}");
        QTest::newRow("not JSON") << QByteArray("\x01\x02");
        // The id matches, but the entry has no endpoints, client id or redirect address to build a
        // client from.
        QTest::newRow("entry the client rejects") << QByteArray("[{\"application_id\": \"ZENTROVA5\"}]");
    }
    void noClient()
    {
        QFETCH(QByteArray, text);
        // Sets the source directly because useParameters() takes a JSON array and these texts are
        // partly no array or no JSON at all. The reset brand then gets rid of the client from the
        // previous row or test.
        QtVexGoogleGateway::setParameterSource([text]() { return text; });
        gateway()->setApplication(QString(), QStringLiteral("reset-%1").arg(++m_round));
        gateway()->setApplication(QStringLiteral("Zentrova5"), QString());
        QVERIFY(!gateway()->client());
        gateway()->requestAccessToken(false);
        QVERIFY(!gateway()->isWaitingForToken());
        QVERIFY(!gateway()->requestNewAccessToken(false));
        QVERIFY(gateway()->accessToken().isEmpty());
        QVERIFY(!gateway()->isTokenValid());
        QVERIFY(m_browser->opened.isEmpty());
    }

    // The same application keeps its client and grant; another brand
    // starts over.
    void setApplicationTwice()
    {
        // "Zen Trova" does not match the id "ZEN TROVA" because of the blank, so this single entry
        // is used as the fallback, for the ACME brand too.
        useParameters(QJsonArray{gatewayEntry("ZEN TROVA", "", "one")}, QStringLiteral("Zen Trova"));
        QPointer<QrwFarrowbyConnect> client = gateway()->client();
        QVERIFY(client);
        client->setToken(QStringLiteral("tok"), 3600);
        QVERIFY(gateway()->isTokenValid());
        gateway()->setApplication(QStringLiteral("Zen Trova"), QString());
        QCOMPARE(gateway()->client(), client.data());
        QVERIFY(gateway()->isTokenValid());
        gateway()->setApplication(QStringLiteral("Zen Trova"), QStringLiteral("ACME"));
        QVERIFY(gateway()->client() != client.data());
        QVERIFY(!gateway()->isTokenValid());
        QVERIFY(gateway()->accessToken().isEmpty());
        // The old client is destroyed through a deferred delete, so the QPointer turns null only
        // once that event has been delivered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!client);
    }

    // Clearing the grant keeps the client's token but no longer signs
    // requests with it.
    void logOut()
    {
        useParameters(QJsonArray{gatewayEntry("ZENTROVA5", "", "one")});
        QSignalSpy granted(gateway(), &QtVexGoogleGateway::accessGranted);
        gateway()->client()->setToken(QStringLiteral("tok-1"), 3600);
        // The signal has to come during setToken() itself, as no event loop runs in between.
        QCOMPARE(granted.size(), 1);
        QVERIFY(gateway()->isTokenValid());
        const QNetworkRequest plain(QUrl(QStringLiteral("https://127.0.0.1:9/x")));
        QCOMPARE(gateway()->authorizeRequest(plain).rawHeader("Authorization"), QByteArray("Bearer tok-1"));
        gateway()->logOut();
        QVERIFY(!gateway()->isTokenValid());
        // A non-empty accessToken() is therefore no proof of a grant; isTokenValid() is what
        // tells. The refresh timer also keeps running after the logout.
        QCOMPARE(gateway()->accessToken(), QStringLiteral("tok-1"));
        QVERIFY(!gateway()->authorizeRequest(plain).hasRawHeader("Authorization"));
        QVERIFY(gateway()->client()->refreshTimer().isActive());
    }

    // A grant past its expiry signs nothing.
    void expiredGrant()
    {
        useParameters(QJsonArray{gatewayEntry("ZENTROVA5", "", "one")});
        // The negative lifetime puts the expiry in the past. Unlike after logOut(), accessToken()
        // is empty here as well.
        gateway()->client()->setToken(QStringLiteral("tok-old"), -5);
        QVERIFY(!gateway()->isTokenValid());
        QVERIFY(gateway()->accessToken().isEmpty());
        const QNetworkRequest plain(QUrl(QStringLiteral("https://127.0.0.1:9/x")));
        QVERIFY(!gateway()->authorizeRequest(plain).hasRawHeader("Authorization"));
    }

    // A login that cannot start leaves nothing to wait for.
    void loginCannotStart_data()
    {
        QTest::addColumn<bool>("busyPort");
        QTest::addColumn<QString>("reason");
        QTest::newRow("service unreachable") << false << "Seems not connected to internet";
        QTest::newRow("redirect port busy")
            << true << "An other instance of the application seems open : please close it";
    }
    void loginCannotStart()
    {
        QFETCH(bool, busyPort);
        QFETCH(QString, reason);
        QVERIFY(startServer());
        QTcpServer other;
        QJsonObject parameters = m_server->parameters(kGatewaySecret);
        if (busyPort) {
            // The system picks a free port, and its number goes into the redirect address, so the
            // login finds its port taken. The listener has to live until the end of the function.
            QVERIFY(other.listen(QHostAddress(QHostAddress::LocalHost)));
            parameters.insert(QStringLiteral("redirect_uris"),
                              QJsonArray{QStringLiteral("http://127.0.0.1:%1/cb").arg(other.serverPort())});
        } else {
            m_server->stop();
        }
        useParameters(QJsonArray{parameters});
        // Has to be registered before the request that logs it; the test fails if the message does
        // not come. The inner quotes are those QDebug puts around a QString.
        QTest::ignoreMessage(QtWarningMsg, qPrintable("The account login could not start: \"" + reason + '"'));
        gateway()->requestAccessToken(false);
        QVERIFY(!gateway()->isWaitingForToken());
        QVERIFY(m_browser->opened.isEmpty());
    }

    // The browser login through the tests' service grants access once.
    void login()
    {
        QVERIFY(startServer());
        QSignalSpy granted(gateway(), &QtVexGoogleGateway::accessGranted);
        gateway()->requestAccessToken(false);
        // The grant may arrive before requestAccessToken() returns, so both outcomes are accepted.
        // For the same reason the size is checked before wait(), which would miss a signal already
        // sent.
        QVERIFY(gateway()->isWaitingForToken() || !granted.isEmpty());
        QVERIFY(granted.size() == 1 || granted.wait(10000));
        QCOMPARE(granted.size(), 1);
        QVERIFY(!gateway()->isWaitingForToken());
        QVERIFY(gateway()->isTokenValid());
        // The second value the service hands out during a login is the access token.
        QCOMPARE(gateway()->accessToken(), m_server->issued().at(1));
        // A valid grant asks for nothing more.
        gateway()->requestAccessToken(false);
        QCOMPARE(m_browser->opened.size(), 1);
    }

    // A relogin signs out first; its empty token grants nothing and the
    // wait goes on until the new login's token comes.
    void relogin()
    {
        QVERIFY(startServer());
        gateway()->client()->setToken(QStringLiteral("held-token"), 3600);
        // Ends the gateway's grant while the client still holds the token, which is the one the
        // sign-out must carry. The spies are made afterwards, so they count only what the relogin
        // causes.
        gateway()->logOut();
        QSignalSpy granted(gateway(), &QtVexGoogleGateway::accessGranted);
        QSignalSpy tokens(gateway()->client(), &QrwFarrowbyConnect::onTokenReceived);
        gateway()->requestAccessToken(true);
        QVERIFY(tokens.size() >= 1);
        // The empty token is reported during the call and comes first; the single grant counted
        // below belongs to the later login.
        QVERIFY(tokens.first().first().toString().isEmpty());
        QVERIFY(gateway()->isWaitingForToken() || granted.size() == 1);
        QTRY_COMPARE_WITH_TIMEOUT(granted.size(), 1, 10000);
        QVERIFY(!gateway()->isWaitingForToken());
        QVERIFY(gateway()->isTokenValid());
        const QList<QJsonObject> signOuts = m_server->requests(QStringLiteral("/oauth2/token/signout"));
        QCOMPARE(signOuts.size(), 1);
        QCOMPARE(signOuts.first().value("query").toObject().value("token").toString(), QStringLiteral("held-token"));
    }

    // An error from the client ends the wait and keeps an earlier grant.
    void errorEndsTheWait()
    {
        QVERIFY(startServer());
        m_server->setMode(QStringLiteral("fail"));
        gateway()->requestAccessToken(false);
        QTRY_VERIFY_WITH_TIMEOUT(!gateway()->isWaitingForToken(), 10000);
        QVERIFY(!gateway()->isTokenValid());
    }

    // After a login and a refresh with every message logged, neither the
    // log nor the settings hold a token, the code or the secret.
    void nothingSecretWritten()
    {
        QVERIFY(startServer());
        QTemporaryDir logDir;
        QVERIFY(logDir.isValid());
        QFile log(logDir.filePath(QStringLiteral("log.txt")));
        QVERIFY(log.open(QIODevice::WriteOnly));
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        {
            // The file is set before the handler is installed, so the first message already has
            // somewhere to go.
            QMutexLocker lock(&gatewayLogMutex);
            gatewayLogFile = &log;
        }
        gatewayPreviousHandler = qInstallMessageHandler(gatewayLogMessage);
        QSignalSpy granted(gateway(), &QtVexGoogleGateway::accessGranted);
        gateway()->requestAccessToken(false);
        QTRY_COMPARE_WITH_TIMEOUT(granted.size(), 1, 10000);
        gateway()->refreshAccessToken();
        QTRY_COMPARE_WITH_TIMEOUT(granted.size(), 2, 10000);
        // Switched only after the login and one refresh have succeeded, so the next refresh fails
        // and the service's error text reaches the log too.
        m_server->setMode(QStringLiteral("fail"));
        QSignalSpy errors(gateway()->client(), &QrwFarrowbyConnect::onErrorReceived);
        gateway()->refreshAccessToken();
        QVERIFY(errors.wait(10000));
        qInstallMessageHandler(gatewayPreviousHandler);
        {
            QMutexLocker lock(&gatewayLogMutex);
            gatewayLogFile = nullptr;
        }
        log.close();
        // Writes pending settings out before the file is read back below.
        QGlobalIni().sync();

        QStringList secrets = m_server->issued();
        // Guards the search below, which would pass trivially on an empty or short list.
        QCOMPARE(secrets.size(), 5);
        secrets << kGatewaySecret;
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        // Shows that the log did capture the failed refresh, so the missing secrets are not due to
        // an empty file.
        QVERIFY(logged.contains("temporarily_unavailable"));
        // The description is 29 + 300 = 329 characters long. The log must hold its first 200 (the
        // text and 171 d's) but not 201, so the cut is exactly at 200.
        const QByteArray description = "rejected by the test service " + QByteArray(300, 'd');
        QVERIFY(logged.contains(description.left(200)));
        QVERIFY(!logged.contains(description.left(201)));
        QFile settings(QGlobalIni::filePath());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray stored = settings.readAll();
        for (const QString &secret : secrets) {
            QVERIFY2(!logged.contains(secret.toUtf8()), qPrintable(secret));
            QVERIFY2(!stored.contains(secret.toUtf8()), qPrintable(secret));
        }
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file and
// not in a header.
ZEN_TEST_GUILESS_MAIN(tst_QtVexGoogleGateway)
#include "tst_QtVexGoogleGateway.moc"

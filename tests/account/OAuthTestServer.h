/*
 * Runs a scripted OAuth service as a child process and plays the browser that logs in to it, so
 * that the account code can be tested on the loopback address. OAuthTestServer::start() launches
 * the script and learns its port. After that, test and service share one folder, where the setters
 * write small control files and the accessors parse logs as one JSON object per line.
 * BrowserStandIn takes over the client's URL opener and follows redirects asynchronously, so its
 * results need a running event loop. setAccountToken() skips the login altogether and puts a token
 * straight into the shared gateway.
 */
#pragma once

#include "QrwFarrowbyConnect.h"
#include "QtVexGoogleGateway.h"

#include <QtTest/QtTest>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>

// data/oauth_server.py of tests/account on 127.0.0.1: the account service's
// OAuth endpoints, optionally behind a throwaway certificate made by openssl.
class OAuthTestServer
{
public:
    static constexpr char kClientId[] = "zen-test-client";

    ~OAuthTestServer() { stop(); }

    // Waits after the kill so that the process has ended before QProcess is destroyed. A second
    // call does nothing, and url() keeps giving the old address afterwards because port and scheme
    // are not reset.
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // False, with the reason logged, when the server could not be started.
    bool start(const QString &script, const QString &folder, const QString &secret, bool https = false)
    {
        // Set before anything can fail: write() and lines() build their paths from it, so the
        // setters and logs only make sense after start().
        m_root = folder;
        QStringList arguments{script, folder, QLatin1String(kClientId), secret};
        if (https) {
            const QString cert = folder + QStringLiteral("/cert.pem");
            const QString key = folder + QStringLiteral("/key.pem");
            QProcess openssl;
            openssl.start(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                           QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                           QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                           QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
                           QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                           QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
            if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
                qWarning() << "openssl:" << openssl.readAllStandardError();
                return false;
            }
            // An unreadable or malformed file gives an empty list here, not an error, hence the
            // check of the size.
            m_certificates = QSslCertificate::fromPath(cert);
            if (m_certificates.size() != 1)
                return false;
            arguments << cert << key;
        }
        // The script's errors appear in the test's own output, while standard output stays
        // readable here for the port line.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("python3"), arguments);
        if (!m_process.waitForStarted(30000))
            return false;
        // One ready signal may bring only part of a line, so this loops until a whole one is
        // there. The 30 seconds apply to each wait, not to the loop as a whole.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                return false;
        }
        // Text that is no number becomes 0, which the final check turns into a failed start.
        m_port = m_process.readLine().trimmed().toInt();
        m_https = https;
        return m_port > 0;
    }

    QString url() const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(m_https ? "https" : "http").arg(m_port);
    }
    QList<QSslCertificate> certificates() const { return m_certificates; }

    // The client parameters this server accepts, redirected to a free port.
    QJsonObject parameters(const QString &secret, const QJsonArray &scopes = {"a", "b", "c"}) const
    {
        // The endpoints are paths without a host; scheme, address and port come from url(). Port 0
        // in the redirect address stands for any free port.
        return QJsonObject{{"authorization_endpoint", "/oauth2/authorize"},
                           {"token_raw_endpoint", "/oauth2/token"},
                           {"client_id", QLatin1String(kClientId)},
                           {"client_secret", secret},
                           {"scopes", scopes},
                           {"logo_uri", "https://127.0.0.1:9/logo.png"},
                           {"redirect_uris", QJsonArray{"http://127.0.0.1:0/callback"}}};
    }

    // Token answers: ok, fail, badjson, noaccess, norefresh, zero, same,
    // silent.
    void setMode(const QString &mode) { write(QStringLiteral("mode"), mode); }
    void setPing(const QString &mode) { write(QStringLiteral("ping"), mode); }
    // Written with six significant digits: 3600 becomes "3600", but 1000000 becomes "1e+06".
    void setExpiresIn(double seconds) { write(QStringLiteral("expires"), QString::number(seconds)); }

    // Reads the log afresh at each call, so a later call also sees requests logged since.
    QList<QJsonObject> requests() const { return lines(QStringLiteral("requests.log")); }
    QList<QJsonObject> requests(const QString &path) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &request : requests()) {
            if (request.value("path").toString() == path)
                found << request;
        }
        return found;
    }
    // Every code and token handed out, in order.
    QStringList issued() const
    {
        QStringList values;
        for (const QJsonObject &record : lines(QStringLiteral("issued.log"))) {
            // Within one record the values come in the order of their keys, as QJsonObject keeps
            // them sorted.
            for (const QJsonValue &value : record)
                values << value.toString();
        }
        return values;
    }

private:
    // Replaces the whole file, so only the latest value counts. A failed open fails the test but
    // returns only from here, not from the test function.
    void write(const QString &name, const QString &text)
    {
        QFile file(m_root + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    QList<QJsonObject> lines(const QString &name) const
    {
        QList<QJsonObject> records;
        QFile file(m_root + QLatin1Char('/') + name);
        // A log that does not exist yet reads as no records.
        if (!file.open(QIODevice::ReadOnly))
            return records;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                records << QJsonDocument::fromJson(line).object();
        }
        return records;
    }

    QProcess m_process;
    QString m_root;
    QList<QSslCertificate> m_certificates;
    int m_port = 0;
    bool m_https = false;
};

// What the user's browser does with the login page: follows the service's
// answer to the local redirect server, as a browser would after the user
// signed in.
class BrowserStandIn
{
public:
    explicit BrowserStandIn(const QList<QSslCertificate> &certificates = {})
        : m_certificates(certificates)
    {
    }
    ~BrowserStandIn() { QrwFarrowbyConnect::setUrlOpener(nullptr); }

    void install()
    {
        QrwFarrowbyConnect::setUrlOpener([this](const QUrl &url) {
            // Recorded before the request is sent, so a test can inspect the login address even if
            // no page arrives. The opener returns at once; the answer lands in pages later.
            opened << url;
            get(url, 2);
            return true;
        });
    }

    QList<QUrl> opened;
    // The answers of the local redirect server.
    QList<QByteArray> pages;

private:
    void get(const QUrl &url, int hops)
    {
        QNetworkRequest request(url);
        // Redirects are followed by hand so that hops can limit them, and because Qt's default
        // policy in Qt 6 refuses to go from https to the http callback.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (!m_certificates.isEmpty()) {
            QSslConfiguration ssl = request.sslConfiguration();
            ssl.addCaCertificates(m_certificates);
            request.setSslConfiguration(ssl);
        }
        QNetworkReply *reply = m_network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, hops]() {
            reply->deleteLater();
            const QUrl next = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
            // With 2 hops at most three requests are made: the login page, its redirect and one
            // more. The last answer goes into pages even if it redirects again. A relative target
            // is resolved against the address just fetched.
            if (next.isValid() && hops > 0)
                get(reply->url().resolved(next), hops - 1);
            else
                pages << reply->readAll();
        });
    }

    QNetworkAccessManager m_network;
    QList<QSslCertificate> m_certificates;
};

// The gateway as a login would leave it with this token, without any
// service; an empty token: nobody logged in and nothing awaited.
inline void setAccountToken(const QString &token)
{
    QtVexGoogleGateway *gateway = QtVexGoogleGateway::instance();
    if (!gateway->client()) {
        // Static, so the parameter source can return it after this function has ended.
        static const QByteArray parameters = QJsonDocument(QJsonArray{QJsonObject{
            {"authorization_endpoint", "/oauth2/authorize"},
            {"token_raw_endpoint", "/oauth2/token"},
            {"client_id", "zen-test-client"},
            {"client_secret", "unused"},
            {"scopes", QJsonArray{"a"}},
            {"redirect_uris", QJsonArray{"http://127.0.0.1:0/callback"}}}}).toJson();
        QtVexGoogleGateway::setParameterSource([]() { return parameters; });
        // A name other than the last one, so that a client is made.
        gateway->setApplication(QString(), QString());
        gateway->setApplication(QStringLiteral("Zentrova5 tests"), QStringLiteral("token"));
    }
    QVERIFY(gateway->client());
    gateway->client()->setToken(token, token.isEmpty() ? 0 : 3600);
    if (token.isEmpty()) {
        gateway->logOut();
        gateway->onErrorReceived(QrwFarrowbyConnect::NoError);
    }
}

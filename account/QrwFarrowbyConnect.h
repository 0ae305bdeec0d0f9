#pragma once

#include "QrwAuthHttpServer.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <functional>

class QNetworkReply;

// Where the core service lives: QN_CORE_DOMAIN when set, else the host of
// the setting below.
QString coreBaseUrl();
// True when coreBaseUrl points at a staging host.
bool isStagingEnvironment();

QNetworkRequest buildRequest(const QString &base, const QString &path,
                             const QMap<QString, QVariant> &headers = {},
                             const QMap<QString, QVariant> &params = {});
QNetworkRequest buildAuthorizedRequest(const QString &token, const QString &base, const QString &path,
                                       const QMap<QString, QVariant> &headers = {},
                                       const QMap<QString, QVariant> &params = {});
QByteArray toJsonBody(const QMap<QString, QVariant> &params);
// Characters from [A-Za-z0-9], drawn from the system's cryptographically
// seeded generator.
QString randomString(int count);
QString randomState();

// The authorization-code client of the maker's online account service: the
// browser login through the local redirect server, the code exchange, the
// timed refresh and the sign-out.
class QrwFarrowbyConnect : public QObject
{
    Q_OBJECT
public:
    enum ConnectError : qint32 {
        NoError = 0,
        NotInitialized = 1,
        NoInternet = 2,
        InvalidToken = 3,
        NetworkError = 4,
        ServerError = 5,
        InvalidArgument = 6,
        KeychainError = 7,
        AlreadyOpened = 8,
    };
    Q_ENUM(ConnectError)

    // Settings of the service's addresses, each with a default of our own.
    static const char kProductionSetting[];
    static const char kStagingSetting[];
    static const char kCoreHostSetting[];
    static const char kProductionDefault[];
    static const char kStagingDefault[];
    static const char kCoreHostDefault[];
    // A transfer that has not finished after this long counts as failed.
    static constexpr int kDefaultTransferTimeoutMs = 10000;

    using UrlOpener = std::function<bool(const QUrl &)>;
    // Who opens the login and sign-out pages; the desktop's browser when
    // none is set.
    static void setUrlOpener(const UrlOpener &opener);
    // Certificates trusted beside the system's, for a private test service.
    static void setExtraCaCertificates(const QList<QSslCertificate> &certificates);
    static void setTransferTimeout(int milliseconds);

    explicit QrwFarrowbyConnect(bool autoRefresh);
    ~QrwFarrowbyConnect() override;

    bool init(const QJsonObject &parameters);
    bool init(const QString &json);
    bool isAccessible();
    bool requestAuthorization();
    bool refreshToken();
    bool requestTokenWithApiKey(const QString &apiKey);
    bool parseTokenReply(QNetworkReply *reply);
    void setToken(const QString &token, qint64 seconds);
    bool logout(bool inBrowser);

    bool hasValidToken() const;
    QString accessToken() const { return m_accessToken; }
    QDateTime expirationTime() const { return m_expirationTime; }
    ConnectError lastError() const { return m_lastError; }
    void setError(ConnectError error, bool emitIt);
    void setRefreshToken(const QString &token) { m_refreshToken = token; }
    static QString errorString(ConnectError error);

    QNetworkRequest createRequest(const QString &path, const QMap<QString, QVariant> &headers = {},
                                  const QMap<QString, QVariant> &params = {}) const;
    QNetworkRequest createAuthorizedRequest(const QString &path, const QString &base,
                                            const QMap<QString, QVariant> &headers = {},
                                            const QMap<QString, QVariant> &params = {}) const;

    QString baseUrl() const { return m_baseUrl; }
    // The refresh timer, for those who check its interval.
    const QTimer &refreshTimer() const { return m_timer; }
    const QrwAuthHttpServer &server() const { return m_server; }

signals:
    void onTokenReceived(QString token);
    void onErrorReceived(QrwFarrowbyConnect::ConnectError aError);

public slots:
    void authServerCodeReceived(QString aCode);
    void authServerError();
    void expirationTimer();

private:
    // Null, with nothing sent, for an address this client refuses.
    QNetworkReply *send(const QString &method, QNetworkRequest request, const QByteArray &body = {});
    // False when the reply is not finished after the wait.
    bool waitFor(QNetworkReply *reply);
    bool openUrl(const QUrl &url);
    // Initialised and the service answers; else the error is recorded.
    bool isReady();
    QMap<QString, QVariant> loginQuery(const QString &state) const;
    // The redirect address of the last login, or the configured one.
    QString redirectUrl() const;
    QMap<QString, QVariant> clientBody() const;
    void postToken(const QMap<QString, QVariant> &body);

    bool m_initialized = false;
    bool m_autoRefresh = false;
    QString m_baseUrl;
    QString m_authorizationEndpoint;
    QString m_tokenEndpoint;
    QString m_scopes;
    QString m_clientId;
    QString m_clientSecret;
    QString m_accessToken;
    QString m_refreshToken;
    QDateTime m_expirationTime;
    ConnectError m_lastError = NoError;
    QString m_redirectUrl;
    QrwAuthHttpServer m_server;
    QNetworkAccessManager m_network;
    QEventLoop m_loop;
    QTimer m_timer;
    bool m_waiting = false;
};



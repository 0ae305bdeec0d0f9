/*
 * Signs the program in to the account service with the OAuth authorization code flow and keeps the
 * resulting tokens. init() must succeed first; requestAuthorization() then starts the local server
 * and opens the browser, the server's signal brings the code, and postToken() exchanges it for
 * tokens that parseTokenReply() checks and setToken() stores. Refreshing and the API key login end
 * in parseTokenReply() as well. Requests the client sends itself go through send(), which refuses
 * unencrypted addresses off this machine. The URL opener, extra certificates and transfer timeout
 * are shared by all clients in the process.
 */
#include "QrwFarrowbyConnect.h"

#include "LoginConfirmationPage.h"
#include "QGlobalIni.h"
#include "QTimerLocker.h"

#include <QDesktopServices>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QtDebug>

#include <limits>

const char QrwFarrowbyConnect::kProductionSetting[] = "Account/ServiceAddress";
const char QrwFarrowbyConnect::kStagingSetting[] = "Account/StagingServiceAddress";
const char QrwFarrowbyConnect::kCoreHostSetting[] = "Account/CoreHost";
const char QrwFarrowbyConnect::kProductionDefault[] = "https://account.zentrova.example";
const char QrwFarrowbyConnect::kStagingDefault[] = "https://account.staging.zentrova.example";
const char QrwFarrowbyConnect::kCoreHostDefault[] = "core.zentrova.example";

namespace {

QrwFarrowbyConnect::UrlOpener &farrowbyOpener()
{
    // A function-local static is constructed on first use, so setUrlOpener() works even during the
    // static initialisation of another source file.
    static QrwFarrowbyConnect::UrlOpener opener;
    return opener;
}

QList<QSslCertificate> &farrowbyExtraCertificates()
{
    static QList<QSslCertificate> certificates;
    return certificates;
}

int farrowbyTransferTimeout = QrwFarrowbyConnect::kDefaultTransferTimeoutMs;

QString farrowbySetting(const char *key, const char *fallback)
{
    QString value = QGlobalIni().value(QLatin1String(key)).toString().trimmed();
    if (value.isEmpty())
        value = QLatin1String(fallback);
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

// Everything carries tokens or secrets: only encrypted transfers, or plain
// ones that never leave this machine.
bool farrowbyIsAllowed(const QUrl &url)
{
    if (url.scheme() == QLatin1String("https"))
        return !url.host().isEmpty();
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

// What a failed reply may tell the log: never its body nor its address,
// which can carry a token.
QString farrowbyReplyFailure(QNetworkReply *reply, const QByteArray &body)
{
    QString text = QStringLiteral("network error %1, HTTP status %2")
                       .arg(int(reply->error()))
                       .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    // A body that is no JSON yields an empty object, so nothing is added for it. The two fields
    // taken are cut to 200 characters each.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    for (const char *key : {"error", "error_description"}) {
        const QString value = object.value(QLatin1String(key)).toString();
        if (!value.isEmpty())
            text += QStringLiteral(", %1: %2").arg(QLatin1String(key), value.left(200));
    }
    return text;
}

QByteArray farrowbyEncode(const QVariant &value)
{
    // '&', '=' and '+' are encoded as well, so a value cannot break the query apart: "a&b" becomes
    // "a%26b".
    return QUrl::toPercentEncoding(value.toString());
}

} // namespace

QString coreBaseUrl()
{
    // The environment variable wins over the setting and is used as it stands, without the
    // trimming that farrowbySetting() does.
    const QString domain = qEnvironmentVariable("QN_CORE_DOMAIN");
    if (!domain.isEmpty())
        return QStringLiteral("https://") + domain;
    return QStringLiteral("https://")
           + farrowbySetting(QrwFarrowbyConnect::kCoreHostSetting, QrwFarrowbyConnect::kCoreHostDefault);
}

bool isStagingEnvironment()
{
    return coreBaseUrl().contains(QLatin1String("staging"));
}

QNetworkRequest buildRequest(const QString &base, const QString &path, const QMap<QString, QVariant> &headers,
                             const QMap<QString, QVariant> &params)
{
    QUrl url(base + path);
    if (!params.isEmpty()) {
        QByteArray query;
        // The map iterates in key order: "client_id" with "a b" and "state" with "x" give
        // client_id=a%20b&state=x.
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            if (!query.isEmpty())
                query += '&';
            query += farrowbyEncode(it.key()) + '=' + farrowbyEncode(it.value());
        }
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    }
    QNetworkRequest request(url);
    request.setRawHeader("content-type", "application/json");
    // Set after the content type, so a caller's header of the same name replaces it.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    return request;
}

QNetworkRequest buildAuthorizedRequest(const QString &token, const QString &base, const QString &path,
                                       const QMap<QString, QVariant> &headers, const QMap<QString, QVariant> &params)
{
    QNetworkRequest request = buildRequest(base, path, headers, params);
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}

QByteArray toJsonBody(const QMap<QString, QVariant> &params)
{
    return QJsonDocument(QJsonObject::fromVariantMap(params)).toJson(QJsonDocument::Indented);
}

QString randomString(int count)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    text.reserve(qMax(0, count));
    for (int i = 0; i < count; ++i) {
        // A 32-bit draw is scaled to an index from 0 to 61: a draw of 2^31 gives 31, the letter f.
        // The 64-bit type keeps the product from overflowing.
        const quint64 draw = QRandomGenerator::system()->generate();
        text += QLatin1Char(alphabet[(62 * draw) >> 32]);
    }
    return text;
}

QString randomState()
{
    return randomString(8);
}

void QrwFarrowbyConnect::setUrlOpener(const UrlOpener &opener)
{
    // An empty function brings back the desktop's own opener, as openUrl() tests it on each call.
    farrowbyOpener() = opener;
}

void QrwFarrowbyConnect::setExtraCaCertificates(const QList<QSslCertificate> &certificates)
{
    farrowbyExtraCertificates() = certificates;
}

void QrwFarrowbyConnect::setTransferTimeout(int milliseconds)
{
    farrowbyTransferTimeout = milliseconds;
}

QrwFarrowbyConnect::QrwFarrowbyConnect(bool autoRefresh)
    : m_autoRefresh(autoRefresh)
{
    qRegisterMetaType<ConnectError>();
    // The core host, as configured at construction, decides between staging and production.
    m_baseUrl = isStagingEnvironment() ? farrowbySetting(kStagingSetting, kStagingDefault)
                                       : farrowbySetting(kProductionSetting, kProductionDefault);
}

QrwFarrowbyConnect::~QrwFarrowbyConnect()
{
    m_timer.stop();
    m_server.stop();
    // A reply aborted from here must not call back into a client that is
    // half gone.
    for (QNetworkReply *reply : m_network.findChildren<QNetworkReply *>()) {
        reply->disconnect(this);
        reply->disconnect(&m_loop);
        // abort() emits finished at once, which is why the connections are cut first.
        reply->abort();
    }
}

bool QrwFarrowbyConnect::init(const QJsonObject &parameters)
{
    if (m_initialized)
        return true;
    m_authorizationEndpoint = parameters.value(QLatin1String("authorization_endpoint")).toString();
    m_tokenEndpoint = parameters.value(QLatin1String("token_raw_endpoint")).toString();
    m_clientId = parameters.value(QLatin1String("client_id")).toString();
    m_clientSecret = parameters.value(QLatin1String("client_secret")).toString();
    // Made afresh each time, so that a retry after a failure does not send
    // the scopes twice.
    QStringList scopes;
    for (const QJsonValue &scope : parameters.value(QLatin1String("scopes")).toArray())
        scopes << scope.toString();
    m_scopes = scopes.join(QLatin1Char(','));
    // The check comes before the connections below, so a failed init() can be repeated without
    // connecting the signals twice.
    if (m_authorizationEndpoint.isEmpty() || m_tokenEndpoint.isEmpty() || m_clientId.isEmpty()
        || m_clientSecret.isEmpty() || m_scopes.isEmpty()) {
        qDebug() << Q_FUNC_INFO << "One of Json parameter not found";
        m_lastError = InvalidArgument;
        return false;
    }
    connect(&m_server, &QrwAuthHttpServer::onAuthCodeReceived, this, &QrwFarrowbyConnect::authServerCodeReceived);
    connect(&m_server, &QrwAuthHttpServer::onServerErrorReceived, this, &QrwFarrowbyConnect::authServerError);
    m_server.setPage(LoginConfirmationPage::page().arg(parameters.value(QLatin1String("logo_uri")).toString()));
    // first() of an empty or absent list gives an undefined value, hence an invalid URL, and the
    // server keeps the port and path it has.
    const QUrl redirect(parameters.value(QLatin1String("redirect_uris")).toArray().first().toString());
    if (redirect.isValid()) {
        m_server.setPort(quint16(redirect.port()));
        m_server.setPath(redirect.path(QUrl::FullyDecoded));
    }
    connect(&m_timer, &QTimer::timeout, this, &QrwFarrowbyConnect::expirationTimer);
    m_initialized = true;
    return true;
}

bool QrwFarrowbyConnect::init(const QString &json)
{
    if (m_initialized)
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << Q_FUNC_INFO << "Parse error: " << error.errorString();
        m_lastError = InvalidArgument;
        return false;
    }
    // JSON whose top level is no object becomes an empty one here, which the other init() rejects
    // as InvalidArgument.
    return init(document.object());
}

QNetworkReply *QrwFarrowbyConnect::send(const QString &method, QNetworkRequest request, const QByteArray &body)
{
    // A refused address gives null, so callers must test the reply before they use it.
    if (!farrowbyIsAllowed(request.url())) {
        qDebug() << Q_FUNC_INFO << "Refused: the account service needs https, or http on this machine only";
        return nullptr;
    }
    // The check above covers this address alone; a redirect followed automatically could carry the
    // secrets to one it would refuse.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(farrowbyTransferTimeout);
    if (!farrowbyExtraCertificates().isEmpty()) {
        QSslConfiguration ssl = request.sslConfiguration();
        ssl.addCaCertificates(farrowbyExtraCertificates());
        request.setSslConfiguration(ssl);
    }
    return method == QLatin1String("POST") ? m_network.post(request, body) : m_network.get(request);
}

// A nested call returns at once, possibly with the reply unfinished; the caller then has to abort
// it.
bool QrwFarrowbyConnect::waitFor(QNetworkReply *reply)
{
    // One local loop per client: a wait inside another one would end it.
    if (m_waiting)
        return reply->isFinished();
    if (!reply->isFinished()) {
        QTimerLocker::checkFreeForQuestion("a wait for the account service");
        m_waiting = true;
        connect(reply, &QNetworkReply::finished, &m_loop, &QEventLoop::quit);
        // Other events, this client's timer and slots included, run during this loop, so members
        // may have changed on return. The transfer timeout set in send() is what ends the wait
        // when the server stays silent.
        m_loop.exec();
        m_waiting = false;
    }
    return reply->isFinished();
}

bool QrwFarrowbyConnect::isAccessible()
{
    if (!m_initialized) {
        m_lastError = NotInitialized;
        return false;
    }
    QNetworkReply *reply = send(QStringLiteral("GET"), QNetworkRequest(QUrl(m_baseUrl + QStringLiteral("/ping"))));
    if (!reply)
        return false;
    const bool finished = waitFor(reply);
    // deleteLater() takes effect only once control is back in the event loop, so the reply can
    // still be read below.
    reply->deleteLater();
    if (!finished) {
        // Cut before abort(), whose finished signal could otherwise end a wait that runs in
        // m_loop.
        reply->disconnect(&m_loop);
        reply->abort();
        qDebug() << Q_FUNC_INFO << "Error : Reply not finished";
        return false;
    }
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << Q_FUNC_INFO << "Reply Error : " << farrowbyReplyFailure(reply, QByteArray());
        return false;
    }
    return QString::fromUtf8(reply->readAll()) == QLatin1String("pong");
}

bool QrwFarrowbyConnect::openUrl(const QUrl &url)
{
    if (farrowbyOpener())
        return farrowbyOpener()(url);
    return QDesktopServices::openUrl(url);
}

// Sends a real request and blocks until it ends, so requestAuthorization(), refreshToken() and
// logout() each cost a round trip before their own work starts.
bool QrwFarrowbyConnect::isReady()
{
    if (!m_initialized) {
        m_lastError = NotInitialized;
        return false;
    }
    if (!isAccessible()) {
        m_lastError = NoInternet;
        return false;
    }
    return true;
}

QMap<QString, QVariant> QrwFarrowbyConnect::loginQuery(const QString &state) const
{
    QMap<QString, QVariant> query;
    query.insert(QStringLiteral("client_id"), m_clientId);
    query.insert(QStringLiteral("redirect_uri"), redirectUrl());
    query.insert(QStringLiteral("response_type"), QStringLiteral("code"));
    query.insert(QStringLiteral("scope"), m_scopes);
    query.insert(QStringLiteral("state"), state);
    return query;
}

bool QrwFarrowbyConnect::requestAuthorization()
{
    if (!isReady())
        return false;
    // Must come before issueState(), because a fresh start clears the states, and before
    // redirectUrl(), because a port chosen by the system is known only from here on.
    if (!m_server.startListening()) {
        m_lastError = AlreadyOpened;
        return false;
    }
    const QString state = randomState();
    m_server.issueState(state);
    // The server closes before the code is handed on; the exchange must
    // still name the address the login used.
    m_redirectUrl = m_server.redirectUrl().toString();
    // True means that the browser was opened; the outcome of the login arrives later through the
    // signals.
    return openUrl(buildRequest(m_baseUrl, m_authorizationEndpoint, {}, loginQuery(state)).url());
}

QString QrwFarrowbyConnect::redirectUrl() const
{
    // Before the first login the server's configured address stands in, so clientBody() has a
    // value for the API key request too.
    return m_redirectUrl.isEmpty() ? m_server.redirectUrl().toString() : m_redirectUrl;
}

QMap<QString, QVariant> QrwFarrowbyConnect::clientBody() const
{
    QMap<QString, QVariant> body;
    body.insert(QStringLiteral("client_id"), m_clientId);
    body.insert(QStringLiteral("client_secret"), m_clientSecret);
    body.insert(QStringLiteral("redirect_uri"), redirectUrl());
    return body;
}

void QrwFarrowbyConnect::postToken(const QMap<QString, QVariant> &body)
{
    QNetworkReply *reply = send(QStringLiteral("POST"), createRequest(m_tokenEndpoint), toJsonBody(body));
    if (!reply) {
        setError(NetworkError, true);
        return;
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply]() { parseTokenReply(reply); });
}

void QrwFarrowbyConnect::authServerCodeReceived(QString aCode)
{
    QMap<QString, QVariant> body = clientBody();
    body.insert(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    body.insert(QStringLiteral("code"), aCode);
    m_server.stop();
    postToken(body);
}

void QrwFarrowbyConnect::authServerError()
{
    m_server.stop();
    setError(ServerError, true);
}

bool QrwFarrowbyConnect::refreshToken()
{
    if (!isReady())
        return false;
    if (m_refreshToken.isEmpty()) {
        m_lastError = InvalidToken;
        return false;
    }
    QMap<QString, QVariant> body = clientBody();
    body.insert(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    body.insert(QStringLiteral("refresh_token"), m_refreshToken);
    // The true below means only that the request was handed over; a refusal to send or a bad reply
    // is reported through onErrorReceived.
    postToken(body);
    return true;
}

bool QrwFarrowbyConnect::requestTokenWithApiKey(const QString &apiKey)
{
    if (!m_initialized) {
        m_lastError = NotInitialized;
        return false;
    }
    QMap<QString, QVariant> body = clientBody();
    body.insert(QStringLiteral("grant_type"), QStringLiteral("api_key"));
    body.insert(QStringLiteral("api_key"), apiKey);
    QNetworkReply *reply = send(QStringLiteral("POST"), createRequest(m_tokenEndpoint), toJsonBody(body));
    if (!reply) {
        setError(NetworkError, true);
        return false;
    }
    // Unlike postToken(), this waits and parses directly, so that the result can be returned. No
    // finished handler is connected, or the reply would be parsed twice.
    waitFor(reply);
    return parseTokenReply(reply);
}

bool QrwFarrowbyConnect::parseTokenReply(QNetworkReply *reply)
{
    reply->deleteLater();
    // A reply can arrive here unfinished when waitFor() was called inside another wait. Both
    // connections are cut before abort(), whose finished signal could otherwise end that wait or
    // call this method again.
    if (!reply->isFinished()) {
        reply->disconnect(&m_loop);
        reply->disconnect(this);
        reply->abort();
        setError(NetworkError, true);
        return false;
    }
    // An aborted reply is already closed, and reading from it would only give a warning.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << Q_FUNC_INFO << "Parse reply error : " << farrowbyReplyFailure(reply, body);
        setError(ServerError, true);
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << Q_FUNC_INFO << "Parse error: " << error.errorString();
        setError(ServerError, true);
        return false;
    }
    const QJsonObject object = document.object();
    const QString access = object.value(QLatin1String("access_token")).toString();
    const QString refresh = object.value(QLatin1String("refresh_token")).toString();
    // A missing expires_in, or one that is not a JSON number, reads as 0 and makes the reply fail
    // below.
    const double expiresIn = object.value(QLatin1String("expires_in")).toDouble(0);
    if (access.isEmpty() || expiresIn == 0) {
        qDebug() << Q_FUNC_INFO << "One of Json parameter not found";
        setError(ServerError, true);
        return false;
    }
    // Converting a double beyond the range of qint64 is undefined, so the lifetime is bounded
    // first: 1e300 seconds becomes about 9.2e15.
    const double largest = double(std::numeric_limits<qint64>::max() / 1000);
    setToken(access, qint64(qBound(-largest, expiresIn, largest)));
    m_refreshToken = refresh;
    return true;
}

void QrwFarrowbyConnect::setToken(const QString &token, qint64 seconds)
{
    m_expirationTime = QDateTime::currentDateTime().addSecs(seconds);
    // A lifetime of 3600 s gives 1,800,000 ms, so the refresh is due after 30 minutes. The cap,
    // about 24.8 days, applies above 4,294,967 s.
    if (m_autoRefresh && seconds > 0) {
        // Half the lifetime, as long as a timer can wait.
        const qint64 interval = qMin<qint64>(seconds * 500, std::numeric_limits<int>::max());
        m_timer.start(int(interval));
    } else {
        m_timer.stop();
    }
    // A renewed token equal to the old one only moves the expiry and sends no signal. logout()
    // passes an empty token, so listeners get an empty string if there was a token before.
    if (token != m_accessToken) {
        m_accessToken = token;
        emit onTokenReceived(token);
    }
}

void QrwFarrowbyConnect::expirationTimer()
{
    if (!m_autoRefresh)
        return;
    qDebug() << Q_FUNC_INFO << "Try to refresh token";
    refreshToken();
}

bool QrwFarrowbyConnect::logout(bool inBrowser)
{
    // Cleared before the check, so the stored refresh token is gone even when the service cannot
    // be reached and false is returned.
    m_refreshToken.clear();
    if (!isReady())
        return false;
    QMap<QString, QVariant> query = loginQuery(randomState());
    // The token must go into the query before setToken() clears it on the next line.
    query.insert(QStringLiteral("token"), m_accessToken);
    setToken(QString(), 0);
    const QNetworkRequest request = buildRequest(m_baseUrl, QStringLiteral("/oauth2/token/signout"), {}, query);
    if (inBrowser)
        return openUrl(request.url());
    QNetworkReply *reply = send(QStringLiteral("GET"), request);
    if (!reply) {
        // The tokens held here are already cleared, so the logout still counts as done; the signal
        // alone tells of the refusal.
        setError(NetworkError, true);
        return true;
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply]() {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            qDebug() << Q_FUNC_INFO << "Server error during logout : " << farrowbyReplyFailure(reply, reply->isOpen() ? reply->readAll() : QByteArray());
            setError(ServerError, true);
        }
    });
    return true;
}

bool QrwFarrowbyConnect::hasValidToken() const
{
    // An empty token, as before a login or after a logout, is invalid whatever the date says;
    // otherwise the token ends at m_expirationTime itself.
    return !m_accessToken.isEmpty() && QDateTime::currentDateTime() < m_expirationTime;
}

void QrwFarrowbyConnect::setError(ConnectError error, bool emitIt)
{
    // Stored before the signal goes out, so a handler that asks for the last error sees this one.
    m_lastError = error;
    if (emitIt)
        emit onErrorReceived(error);
}

QString QrwFarrowbyConnect::errorString(ConnectError error)
{
    // Without a default label compilers can warn of an enumerator that has no text; the return at
    // the end serves values outside the enumeration.
    switch (error) {
    case NoError: return QStringLiteral("No error");
    case NotInitialized: return QStringLiteral("Module not initalized");
    case NoInternet: return QStringLiteral("Seems not connected to internet");
    case InvalidToken: return QStringLiteral("Invalid token");
    case NetworkError: return QStringLiteral("Network error");
    case ServerError: return QStringLiteral("Server Error");
    case InvalidArgument: return QStringLiteral("Invalid argument");
    case KeychainError: return QStringLiteral("An error occured on acces to the keychain");
    case AlreadyOpened:
        return QStringLiteral("An other instance of the application seems open : please close it");
    }
    return QStringLiteral("Unknown error");
}

QNetworkRequest QrwFarrowbyConnect::createRequest(const QString &path, const QMap<QString, QVariant> &headers,
                                                  const QMap<QString, QVariant> &params) const
{
    return buildRequest(m_baseUrl, path, headers, params);
}

QNetworkRequest QrwFarrowbyConnect::createAuthorizedRequest(const QString &path, const QString &base,
                                                            const QMap<QString, QVariant> &headers,
                                                            const QMap<QString, QVariant> &params) const
{
    // The base comes from the caller here, not from m_baseUrl, and an empty access token leaves
    // the Authorization header out.
    return buildAuthorizedRequest(m_accessToken, base, path, headers, params);
}

#include "moc_QrwFarrowbyConnect.cpp"

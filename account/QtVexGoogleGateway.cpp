/*
 * Keeps one account client for the whole program and boils its signals down to a grant, an expiry
 * time and a waiting flag. A new application name or brand drops the client and builds another
 * from the parameter entry that fits; until one exists, token requests do nothing. A login or
 * refresh ends in onTokenReceived or onErrorReceived, which set the state that the query methods
 * read. The client sits in a QPointer because it can disappear while its own waits run other
 * events.
 */
#include "QtVexGoogleGateway.h"

#include "AuthResource.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtDebug>

namespace {

QtVexGoogleGateway::ParameterSource &gatewayParameterSource()
{
    static QtVexGoogleGateway::ParameterSource source;
    return source;
}

// The client holds a network manager, which must go before the
// application object does.
void gatewayDropClient()
{
    // Deleting a null client is harmless, and the QPointer in the gateway clears itself, so the
    // static gateway holds no dangling pointer afterwards.
    delete QtVexGoogleGateway::instance()->client();
}

} // namespace

QtVexGoogleGateway::QtVexGoogleGateway() = default;

QtVexGoogleGateway *QtVexGoogleGateway::instance()
{
    static QtVexGoogleGateway gateway;
    return &gateway;
}

void QtVexGoogleGateway::setParameterSource(const ParameterSource &source)
{
    gatewayParameterSource() = source;
}

void QtVexGoogleGateway::setApplication(const QString &name, const QString &brand)
{
    if (name == m_applicationName && brand == m_brand)
        return;
    m_applicationName = name;
    m_brand = brand;
    // The old client has to go first: initialize() overwrites m_client without deleting what it
    // held.
    releaseClient();
    initialize();
}

void QtVexGoogleGateway::initialize()
{
    const QByteArray plain =
        gatewayParameterSource() ? gatewayParameterSource()() : AuthResource::clientParameters();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(plain, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << Q_FUNC_INFO << "Parse error: " << error.errorString();
        return;
    }
    if (!document.isArray()) {
        qDebug() << Q_FUNC_INFO << "Document does not contain array";
        return;
    }
    const QJsonArray entries = document.array();
    if (entries.isEmpty())
        return;
    // Ids are compared without spaces and in capitals, so "My App 2" looks for "MYAPP2".
    QString normalised = m_applicationName;
    normalised.remove(QLatin1Char(' '));
    normalised = normalised.toUpper();
    // The first entry serves when no entry matches.
    QJsonObject chosen = entries.first().toObject();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        QString brand = entry.value(QLatin1String("application_brand")).toString();
        // An entry branded VEX counts as unbranded and so fits whatever brand is set. The first
        // fit ends the search, so the order of the entries matters.
        if (brand == QLatin1String("VEX"))
            brand.clear();
        if ((brand.isEmpty() || brand == m_brand)
            && entry.value(QLatin1String("application_id")).toString() == normalised) {
            chosen = entry;
            break;
        }
    }
    m_client = new QrwFarrowbyConnect(true);
    if (!m_client->init(chosen)) {
        releaseClient();
        return;
    }
    connect(m_client, &QrwFarrowbyConnect::onTokenReceived, this, &QtVexGoogleGateway::onTokenReceived);
    connect(m_client, &QrwFarrowbyConnect::onErrorReceived, this, &QtVexGoogleGateway::onErrorReceived);
    // initialize() runs again on each change of application, but the exit routine is registered
    // once; it looks up the client that is current at exit.
    static bool dropAtExit = false;
    if (!dropAtExit) {
        dropAtExit = true;
        qAddPostRoutine(gatewayDropClient);
    }
}

void QtVexGoogleGateway::requestAccessToken(bool relogin)
{
    if (!m_client)
        return;
    if (!m_accessGranted) {
        startLogin(relogin);
    } else if (QDateTime::currentDateTime() >= m_expirationTime) {
        refreshAccessToken();
    }
}

bool QtVexGoogleGateway::requestNewAccessToken(bool relogin)
{
    if (!m_client)
        return false;
    return startLogin(relogin);
}

bool QtVexGoogleGateway::startLogin(bool relogin)
{
    m_waitingForToken = true;
    // The client's waits run other events: it may be replaced meanwhile.
    const QPointer<QrwFarrowbyConnect> client = m_client;
    if (relogin && client->hasValidToken())
        client->logout(false);
    if (!client)
        return false;
    if (client->requestAuthorization())
        return true;
    if (client == m_client)
        m_waitingForToken = false;
    qWarning() << "The account login could not start:"
               << QrwFarrowbyConnect::errorString(client->lastError());
    return false;
}

void QtVexGoogleGateway::refreshAccessToken()
{
    const QPointer<QrwFarrowbyConnect> client = m_client;
    if (!client || client->refreshToken())
        return;
    if (client == m_client)
        m_waitingForToken = false;
    qWarning() << "The account token could not be refreshed:"
               << QrwFarrowbyConnect::errorString(client->lastError());
}

QString QtVexGoogleGateway::accessToken() const
{
    if (m_client && m_client->hasValidToken())
        return m_client->accessToken();
    return QString();
}

bool QtVexGoogleGateway::isTokenValid() const
{
    // The exact moment of expiry already counts as expired, which agrees with the test in
    // requestAccessToken().
    return m_accessGranted && QDateTime::currentDateTime() < m_expirationTime;
}

QNetworkRequest QtVexGoogleGateway::authorizeRequest(const QNetworkRequest &request) const
{
    QNetworkRequest authorized(request);
    if (m_client && isTokenValid() && !m_client->accessToken().isEmpty())
        authorized.setRawHeader("Authorization", "Bearer " + m_client->accessToken().toUtf8());
    return authorized;
}

void QtVexGoogleGateway::updateExpiration()
{
    if (m_client)
        m_expirationTime = m_client->expirationTime();
}

void QtVexGoogleGateway::releaseClient()
{
    if (!m_client)
        return;
    m_accessGranted = false;
    // Cut off before the deferred deletion: the old client lives until the event loop deletes it,
    // and a late token from it would otherwise count as a grant for its successor.
    m_client->disconnect(this);
    m_client->deleteLater();
    m_client = nullptr;
}

void QtVexGoogleGateway::onTokenReceived(QString token)
{
    m_token = token;
    // The empty token of a sign-out grants nothing; a login started around
    // it is still under way.
    if (token.isEmpty())
        return;
    m_waitingForToken = false;
    m_accessGranted = true;
    // The expiry is copied before the signal, so that a listener asking isTokenValid() or
    // authorizeRequest() already gets the new state.
    updateExpiration();
    emit accessGranted();
}

// The grant stays: after a failed refresh the next requestAccessToken() with an expired time tries
// a refresh again, not a login.
void QtVexGoogleGateway::onErrorReceived(QrwFarrowbyConnect::ConnectError error)
{
    Q_UNUSED(error)
    m_waitingForToken = false;
}

#include "moc_QtVexGoogleGateway.cpp"

#pragma once

#include <QDateTime>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

#include "QrwFarrowbyConnect.h"

#include <functional>

// The user's online account as the rest of the program sees it: which
// client parameters belong to this application and brand, the login, and
// the access it grants. Nothing of the grant is written anywhere.
class QtVexGoogleGateway : public QObject
{
    Q_OBJECT

public:
    static QtVexGoogleGateway *instance();

    // Where the plain client parameters come from; the built-in resource
    // when none is set.
    using ParameterSource = std::function<QByteArray()>;
    static void setParameterSource(const ParameterSource &source);

    // A change of either starts over with a new client.
    void setApplication(const QString &name, const QString &brand);
    // Without a grant, or with relogin, starts the browser login; with an
    // expired grant, a refresh; with a valid one, nothing.
    void requestAccessToken(bool relogin);
    bool requestNewAccessToken(bool relogin);
    void refreshAccessToken();

    // The client's token while it has not expired, whether or not access is
    // granted.
    QString accessToken() const;
    bool isTokenValid() const;
    // Granted by a login and not ended by a log-out, expired or not.
    bool isAccessGranted() const { return m_accessGranted; }
    bool isWaitingForToken() const { return m_waitingForToken; }
    // Ends the grant only: the client keeps its tokens and its timer.
    void logOut() { m_accessGranted = false; }
    QNetworkRequest authorizeRequest(const QNetworkRequest &request) const;
    void updateExpiration();
    void releaseClient();

    QrwFarrowbyConnect *client() const { return m_client; }
    QString applicationName() const { return m_applicationName; }
    QString brand() const { return m_brand; }

signals:
    void accessGranted();

public slots:
    void onTokenReceived(QString token);
    void onErrorReceived(QrwFarrowbyConnect::ConnectError error);

private:
    QtVexGoogleGateway();
    void initialize();
    // Starts the login; clears the wait when it cannot start.
    bool startLogin(bool relogin);

    QString m_token;
    QPointer<QrwFarrowbyConnect> m_client;
    bool m_accessGranted = false;
    QDateTime m_expirationTime;
    bool m_waitingForToken = false;
    QString m_applicationName;
    QString m_brand;
};

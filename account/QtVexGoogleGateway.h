#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

// The user's online account as the rest of the program sees it: the access
// token of the current login, if any, and the request for one. Made on
// first use.
class QtVexGoogleGateway : public QObject
{
    Q_OBJECT

public:
    static QtVexGoogleGateway *instance();

    // Empty while nobody is logged in.
    QString accessToken() const { return m_accessToken; }
    // What a login hands over; logged in again from here on. A token
    // without an expiry time stays valid until another replaces it.
    void setAccessToken(const QString &token, const QDateTime &expires = QDateTime());
    bool isLoggedIn() const { return m_loggedIn; }
    // Ends the login; the token stays until a new one replaces it.
    void logOut() { m_loggedIn = false; }

    // A token was received and has not expired.
    bool isTokenValid() const;
    // A login was asked for and neither a token nor an error came yet.
    bool isWaitingForLogin() const { return m_waiting; }
    // A change of either starts over with a new client.
    void setApplication(const QString &application, const QString &oemCode);
    QString application() const { return m_application; }
    QString oemCode() const { return m_oemCode; }
    // Without a token, or with force, waits for a login; with an expired
    // token, waits for its refresh; with a valid one, does nothing. The
    // browser login itself belongs to whoever answers the wait through
    // setAccessToken or loginFailed.
    void requestAccess(bool force);
    void loginFailed();

signals:
    void accessGranted();

private:
    QtVexGoogleGateway() = default;

    QString m_accessToken;
    QDateTime m_expires;
    QString m_application;
    QString m_oemCode;
    bool m_loggedIn = false;
    bool m_waiting = false;
};

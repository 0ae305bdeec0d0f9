#pragma once

#include <QString>

// The user's online account as the rest of the program sees it: the access
// token of the current login, if any. Made on first use.
class QtVexGoogleGateway
{
public:
    static QtVexGoogleGateway *instance();

    // Empty while nobody is logged in.
    QString accessToken() const { return m_accessToken; }
    // What a login hands over; logged in again from here on.
    void setAccessToken(const QString &token);
    bool isLoggedIn() const { return m_loggedIn; }
    // Ends the login; the token stays until a new one replaces it.
    void logOut() { m_loggedIn = false; }

private:
    QtVexGoogleGateway() = default;

    QString m_accessToken;
    bool m_loggedIn = false;
};

#include "QtVexGoogleGateway.h"

QtVexGoogleGateway *QtVexGoogleGateway::instance()
{
    static QtVexGoogleGateway gateway;
    return &gateway;
}

void QtVexGoogleGateway::setAccessToken(const QString &token, const QDateTime &expires)
{
    m_accessToken = token;
    m_expires = expires;
    m_loggedIn = true;
    m_waiting = false;
    if (!token.isEmpty())
        emit accessGranted();
}

bool QtVexGoogleGateway::isTokenValid() const
{
    if (m_accessToken.isEmpty())
        return false;
    return !m_expires.isValid() || QDateTime::currentDateTimeUtc() < m_expires;
}

void QtVexGoogleGateway::setApplication(const QString &application, const QString &oemCode)
{
    if (application == m_application && oemCode == m_oemCode)
        return;
    m_application = application;
    m_oemCode = oemCode;
    // Whatever the old client was waiting for will not come.
    m_waiting = false;
}

void QtVexGoogleGateway::requestAccess(bool force)
{
    if (force)
        m_accessToken.clear();
    if (isTokenValid())
        return;
    m_waiting = true;
}

void QtVexGoogleGateway::loginFailed()
{
    m_waiting = false;
}

#include "moc_QtVexGoogleGateway.cpp"

#include "QtVexGoogleGateway.h"

QtVexGoogleGateway *QtVexGoogleGateway::instance()
{
    static QtVexGoogleGateway gateway;
    return &gateway;
}

void QtVexGoogleGateway::setAccessToken(const QString &token)
{
    m_accessToken = token;
    m_loggedIn = true;
}

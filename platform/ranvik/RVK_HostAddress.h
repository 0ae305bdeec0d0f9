/*
 * Holds an IPv4 address as one number and prints it in dotted form, starting with the highest
 * byte; a default-constructed one is zero.
 */
#pragma once

#include <QString>
#include <QtGlobal>

class RVK_HostAddress
{
public:
    RVK_HostAddress() = default;
    explicit RVK_HostAddress(quint32 ipv4) : m_ipv4(ipv4) {}

    quint32 toIPv4() const { return m_ipv4; }
    QString toString() const
    {
        return QStringLiteral("%1.%2.%3.%4")
            .arg(m_ipv4 >> 24)
            .arg((m_ipv4 >> 16) & 0xff)
            .arg((m_ipv4 >> 8) & 0xff)
            .arg(m_ipv4 & 0xff);
    }

private:
    quint32 m_ipv4 = 0;
};

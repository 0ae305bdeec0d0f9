#pragma once

#include <QMetaType>
#include <QString>

// One event of a device's contact inputs: a single port (port = index,
// value 0/1) or the whole port mask (port = mask, value 0 or 255).
struct CPortValue
{
    QString deviceName;
    qint32 deviceSerial = 0;
    qint32 port = 0;
    qint32 value = -1;

    CPortValue() = default;
    CPortValue(const QString &name, qint32 serial, qint32 portOrMask, qint32 portValue)
        : deviceName(name), deviceSerial(serial), port(portOrMask), value(portValue)
    {
    }

    // The same source: name and value do not count.
    bool operator==(const CPortValue &other) const
    {
        return deviceSerial == other.deviceSerial && port == other.port;
    }
    bool operator!=(const CPortValue &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(CPortValue)

/*
 * Reads the enciphered client parameters from the program's resources and deciphers them with
 * ChainCrypt under the key that key() picks; a failure is logged and reaches the caller as an
 * empty array.
 */
#include "AuthResource.h"

#include "ChainCrypt.h"
#include "QGlobalIni.h"

#include <QFile>
#include <QtDebug>

namespace AuthResource {

quint64 key()
{
    const QString text = QGlobalIni().value(QLatin1String(kKeySetting)).toString().trimmed();
    bool ok = false;
    // Base 0 takes the radix from the prefix: "0x10" gives 16, "10" gives 10.
    const quint64 value = text.toULongLong(&ok, 0);
    return ok ? value : kDefaultKey;
}

QByteArray clientParameters()
{
    QFile file(QStringLiteral(":/Auth.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "The client parameters are missing from this build.";
        return QByteArray();
    }
    ChainCrypt crypt(key());
    const QByteArray plain = crypt.decrypt(file.readAll());
    // The text holds the client secret: only the failure is worth a line.
    if (plain.isEmpty())
        qWarning() << "The client parameters do not decipher, error" << int(crypt.lastError());
    return plain;
}

} // namespace AuthResource

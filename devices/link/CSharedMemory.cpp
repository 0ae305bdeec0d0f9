#include "CSharedMemory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <time.h>
#include <unistd.h>

namespace zov3e2 {

std::atomic<int> logLevel{1};

qint64 stampNow()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

QString segmentKey(const char *name)
{
    return segmentKey(name, qgetenv("ZEN_SHM_SUFFIX"), uint(::getuid()));
}

QString segmentKey(const char *name, const QByteArray &suffix, uint userId)
{
    QString key = QString::fromLatin1(name);
    if (!suffix.isEmpty())
        key += QLatin1Char('_') + QString::fromLocal8Bit(suffix);
    return key + QLatin1Char('_') + QString::number(userId);
}

QString lockFileName(const QString &key)
{
    // Qt names the file of a key's semaphore after the key's letters and
    // the SHA-1 of the whole key, in the temporary folder.
    QString name = QStringLiteral("qipc_systemsem_");
    for (const QChar ch : key) {
        if ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')))
            name += ch;
    }
    name += QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
    return QDir::tempPath() + QLatin1Char('/') + name;
}

bool releaseStrandedLock(const QString &key)
{
    const key_t ipcKey = ::ftok(QFile::encodeName(lockFileName(key)).constData(), 'Q');
    if (ipcKey == -1)
        return false;
    const int id = ::semget(ipcKey, 1, 0);
    if (id == -1)
        return false;
    // A lock that is held was taken by some process, whose number the
    // semaphore keeps; one that nothing ever set or took holds nothing.
    if (::semctl(id, 0, GETVAL) != 0 || ::semctl(id, 0, GETPID) != 0)
        return false;
    union {
        int val;
        semid_ds *buf;
        unsigned short *array;
    } value;
    value.val = 1;
    return ::semctl(id, 0, SETVAL, value) == 0;
}

} // namespace zov3e2

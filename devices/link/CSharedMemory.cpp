#include "CSharedMemory.h"

#include <time.h>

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
    QString key = QString::fromLatin1(name);
    const QByteArray suffix = qgetenv("ZEN_SHM_SUFFIX");
    if (!suffix.isEmpty())
        key += QLatin1Char('_') + QString::fromLocal8Bit(suffix);
    return key;
}

} // namespace zov3e2

/*
 * Counts the CPUs in the affinity mask and lowers the global pool's limit to that; an unreadable
 * mask leaves it alone.
 */
#include "ThreadPoolFit.h"

#include <QThreadPool>

#include <sched.h>

int fitThreadPoolToAllowedCpus()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int cpus = CPU_COUNT(&allowed);
        if (cpus > 0 && cpus < pool->maxThreadCount())
            pool->setMaxThreadCount(cpus);
    }
    return pool->maxThreadCount();
}

/*
 * A mutex-guarded table from instance id to name; naming an id again replaces its earlier name.
 */
#include "RVK_InterCom.h"

RVK_WString RVK_InterCom::getRvkInstanceById(quint32 id) const
{
    QMutexLocker lock(&m_mutex);
    return m_names.value(id);
}

void RVK_InterCom::setInstanceName(quint32 id, const RVK_WString &name)
{
    QMutexLocker lock(&m_mutex);
    m_names.insert(id, name);
}

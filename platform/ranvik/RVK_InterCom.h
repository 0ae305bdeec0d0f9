#pragma once

#include "RVK_WString.h"

#include <QHash>
#include <QMutex>

// Other programs that use the library, known by instance id.
class RVK_InterCom
{
public:
    // Empty when no such program is known.
    RVK_WString getRvkInstanceById(quint32 id) const;
    void setInstanceName(quint32 id, const RVK_WString &name);

private:
    mutable QMutex m_mutex;
    QHash<quint32, RVK_WString> m_names;
};

#pragma once

#include "RVK_Interface.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVector>

// Contact inputs and outputs of a device (interface 4).
class RVK_IoPortInterface : public RVK_Interface
{
public:
    RVK_IoPortInterface(RVK_Device *device, const QStringList &names, quint32 mask);

    int getPortCount() const;
    // 0 outside the port range.
    int getPortState(int index) const;
    quint32 getMask() const;
    QString getPortName(int index) const;

    // Library side (the simulated hardware).
    void setPortState(int index, int state);
    void setMask(quint32 mask);

private:
    mutable QMutex m_mutex;
    QStringList m_names;
    QVector<int> m_states;
    quint32 m_mask;
};

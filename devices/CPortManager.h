#pragma once

#include "CPortValue.h"

#include <QMap>
#include <QObject>
#include <QVector>

class RVK_Device;

// Base of the hardware output manager: the part of it that the trigger
// mapping sees. The port polling lives with the manager's DMX input and
// output work.
class CPortManager : public QObject
{
    Q_OBJECT

public:
    explicit CPortManager(QObject *parent = nullptr) : QObject(parent)
    {
        qRegisterMetaType<CPortValue>("CPortValue");
    }
    ~CPortManager() override = default;

public slots:
    // Each answers the number of open devices.
    virtual int pollPorts() = 0;
    virtual int pollPortMasks() = 0;
    virtual int pollPortStates() = 0;

signals:
    // type 0: a port-mask record; type 1: a single port.
    void portValueChanged(int type, CPortValue value);

protected:
    // Entries live as long as the manager, also for devices that closed.
    QMap<RVK_Device *, CPortValue> m_portMaskStates;
    QMap<RVK_Device *, QVector<quint8>> m_portStates;
};

#pragma once

#include <QList>

class CDevice;
class QXmlStreamReader;
class QXmlStreamWriter;

// The project's ordered device configurations and its DEVICES element. The
// project holds one and forwards its device operations to it.
class CDeviceList
{
public:
    CDeviceList() = default;
    ~CDeviceList();
    CDeviceList(const CDeviceList &) = delete;
    CDeviceList &operator=(const CDeviceList &) = delete;

    int deviceCount() const { return devices.size(); }
    // The index must be valid.
    CDevice *deviceAt(int index) const { return devices.at(index); }
    // Takes ownership. A negative index or one past the end appends.
    void insertDevice(CDevice *device, int index = -1);
    // Gives ownership back to the caller; the result is how many entries went.
    int removeDevice(CDevice *device);
    void clear();

    // The reader stands on the DEVICES start element. False only on an XML
    // error.
    bool readXml(QXmlStreamReader &reader);
    // Writes DEVICES with the persistent configurations only.
    bool writeXml(QXmlStreamWriter &writer) const;

private:
    QList<CDevice *> devices;
};

/*
 * Keeps the project's device configurations in order, owns them, and moves them to and from the
 * DEVICES element. Reading appends to whatever the list already holds, so entries from before stay
 * unless they share a serial or address with a loaded one. Writing passes over configurations that
 * are not persistent.
 */
#include "CDeviceList.h"

#include "CDevice.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

CDeviceList::~CDeviceList()
{
    clear();
}

void CDeviceList::insertDevice(CDevice *device, int index)
{
    if (!device)
        return;
    // An index equal to the size goes to insert, which also puts it at the end.
    if (index < 0 || index > devices.size())
        devices.append(device);
    else
        devices.insert(index, device);
}

int CDeviceList::removeDevice(CDevice *device)
{
    return devices.removeAll(device);
}

void CDeviceList::clear()
{
    // Emptied before the deletes, so the list never holds a deleted entry.
    const QList<CDevice *> old = devices;
    devices.clear();
    qDeleteAll(old);
}

bool CDeviceList::readXml(QXmlStreamReader &reader)
{
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("DEVICES"))
            break;
        if (!reader.isStartElement() || reader.name() != QLatin1String("VEXTLDEVICE"))
            continue;
        auto *loaded = new CDevice(QString(), CDevice::OtherDevice);
        loaded->load(reader);
        // A device saved twice (older files did that after a re-plug) keeps
        // only its last configuration.
        for (int i = devices.size() - 1; i >= 0; --i) {
            CDevice *earlier = devices.at(i);
            // Empty texts do not count as equal; otherwise two devices without a serial would
            // replace each other.
            const bool sameSerial = !earlier->getSerial().isEmpty() && earlier->getSerial() == loaded->getSerial();
            const bool sameAddress =
                !earlier->getAddress().isEmpty() && earlier->getAddress() == loaded->getAddress();
            if (sameSerial || sameAddress) {
                devices.removeAt(i);
                delete earlier;
            }
        }
        devices.append(loaded);
    }
    return !reader.hasError();
}

bool CDeviceList::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("DEVICES"));
    for (const CDevice *device : devices) {
        if (device->isPersistent())
            device->save(writer);
    }
    writer.writeEndElement();
    return true;
}

// The device configuration of a project (DEVICES with its VEXTLDEVICE
// entries, universes, zones and stand-alone settings), read as the project
// reads it, written back and read again.

#include "FuzzSupport.h"

#include "CDeviceList.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace {

// False when the document holds no DEVICES element or it fails to read.
bool readDevices(const QByteArray &xml, CDeviceList &list)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("DEVICES"))
            return list.readXml(reader);
    }
    return false;
}

QByteArray written(const CDeviceList &list)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    list.writeXml(writer);
    return xml;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto list = std::make_unique<CDeviceList>();
    if (!readDevices(QByteArray(reinterpret_cast<const char *>(data), int(size)), *list))
        return 0;
    const QByteArray first = written(*list);
    list.reset();
    CDeviceList back;
    if (!readDevices(first, back))
        zenfuzz::fail("written devices not read back", first);
    zenfuzz::expectSameWrite("devices", first, written(back));
    return 0;
}

/*
 * Keeps a device's settings, its list of universes and its stand-alone zones, and carries them to
 * and from XML. Saving writes the device's attributes, then the universes, then the zones, each
 * list led by its count. Loading walks one shared stream reader forward: the device loop hands the
 * reader to a list loader at that list's start tag and resumes wherever the loader stops.
 * Universes stay sorted by index, and their position in that list, not their index, decides the
 * universe number given out when a project address is translated for the device.
 */
#include "CDevice.h"

#include "VexXmlWriters.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtDebug>

#include <exception>

namespace {

// Shared by the writer and the reader, so a saved flag reads back as itself.
const QString kTrue = QStringLiteral("TRUE");
const QString kFalse = QStringLiteral("FALSE");

QString flagText(bool value)
{
    return value ? kTrue : kFalse;
}

// Flags compare with "TRUE" exactly: older files wrote nothing else, and a
// lower-case value has always meant false.
bool flagAttribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    // A missing attribute yields an empty value and therefore reads as false.
    return attributes.value(name) == kTrue;
}

// A missing or non-numeric attribute reads as 0, so callers that must tell absence from 0 test
// hasAttribute() first.
int intAttribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    return attributes.value(name).toInt();
}

bool isStart(const QXmlStreamReader &reader, const QString &name)
{
    return reader.isStartElement() && reader.name() == name;
}

bool isEnd(const QXmlStreamReader &reader, const QString &name)
{
    return reader.isEndElement() && reader.name() == name;
}

// A truncated or malformed document must end every loop, not only the one
// that hit it.
bool readOn(QXmlStreamReader &reader)
{
    if (reader.atEnd() || reader.hasError())
        return false;
    // The state is tested again after the step, since this very read may reach the end or an
    // error, and the caller must not then examine the token.
    reader.readNext();
    return !reader.atEnd() && !reader.hasError();
}

// Limits a count that may come straight from a file before it sizes the zone array: -1 becomes 0,
// and anything above kMaxZones becomes kMaxZones.
int boundedZoneCount(int n)
{
    return qBound(0, n, CDevice::kMaxZones);
}

} // namespace

// A negative target means "same number as the index": index 3 with target -1 sends to 3, while
// target 0 is kept as 0.
DeviceUniverse::DeviceUniverse(CDevice *owner, int universeIndex, int universeType, bool input, int universeTarget)
    : device(owner), type(universeType), index(universeIndex),
      target(universeTarget < 0 ? universeIndex : universeTarget), m_canBeInput(input)
{
}

bool DeviceUniverse::save(QXmlStreamWriter &writer) const
{
    writer.writeEmptyElement(QStringLiteral("VEXTLUNIVERSE"));
    writeIntAttribute(writer, QStringLiteral("VEXTLTYPE"), type);
    writeIntAttribute(writer, QStringLiteral("VEXTLINDEX"), index);
    writer.writeAttribute(QStringLiteral("CANBEINPUT"), flagText(m_canBeInput));
    writeIntAttribute(writer, QStringLiteral("VEXTLTARGET"), target);
    return true;
}

CDevice::CDevice(const QString &deviceName, int deviceType) : name(deviceName), type(deviceType) {}

// The device owns the universes still in its list.
CDevice::~CDevice()
{
    qDeleteAll(universes);
}

// An empty name is ignored and the old one stays; load() assigns the field directly and does not
// pass through this check.
void CDevice::setName(const QString &value)
{
    if (!value.isEmpty())
        name = value;
}

void CDevice::setActive(bool value)
{
    active = value;
    // Sticky: activating the device sets this, and deactivating it later does not clear it.
    persistent = persistent || value;
}

// Gives null for a position out of range. The argument is a list position, which can differ from
// the universe's own index.
DeviceUniverse *CDevice::universeAt(int i) const
{
    return i >= 0 && i < universes.size() ? universes.at(i) : nullptr;
}

// The device takes ownership; null is ignored.
void CDevice::addUniverse(DeviceUniverse *universe)
{
    if (!universe)
        return;
    // In index order, after the universes that already carry its index: a
    // file listing its universes in any order, or repeating an index, reads
    // back the same after every save.
    int at = 0;
    // With indexes 0, 2, 2 in the list, a new 2 passes all three and lands at position 3; "<"
    // would put it ahead of its equals and reverse them on each load.
    while (at < universes.size() && universes.at(at)->getIndex() <= universe->getIndex())
        ++at;
    universes.insert(at, universe);
}

// Takes the universe out without deleting it, so the destructor no longer reaches it. Returns how
// many entries were removed.
int CDevice::removeUniverse(DeviceUniverse *universe)
{
    return universes.removeAll(universe);
}

// Finds each place where a project address leaves this device. Fixture universes count from 1 and
// targets from 0: for address 10 in universe 3, with targets 2, 0, 2, the result is address 10 in
// device universes 1 and 3. Empty if no universe has that target.
QList<CDmxAddr> CDevice::deviceAddressesFor(const CFixtureAddr &fixtureAddress) const
{
    QList<CDmxAddr> result;
    const int projectUniverse = int(fixtureAddress.universe) - 1;
    for (int i = 0; i < universes.size(); ++i) {
        if (universes.at(i)->getTarget() == projectUniverse)
            result.append(CDmxAddr(fixtureAddress.address, quint16(i + 1)));
    }
    return result;
}

QList<int> CDevice::universeTargets(int limit) const
{
    QList<int> result;
    // The limit counts universes examined, not targets returned: targets 0, -1, 2 with limit 2
    // give only 0. A negative limit gives an empty list.
    const int n = qMin(universes.size(), limit);
    for (int i = 0; i < n; ++i) {
        const int target = universes.at(i)->getTarget();
        if (target >= 0)
            result.append(target);
    }
    return result;
}

void CDevice::setZoneCount(int n)
{
    zones.resize(boundedZoneCount(n));
}

// The persistent flag is not written, because load() sets it on whatever it reads.
bool CDevice::save(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("VEXTLDEVICE"));
    writer.writeAttribute(QStringLiteral("VEXTLNAME"), name);
    writer.writeAttribute(QStringLiteral("VEXTLACTIVE"), flagText(active));
    writeIntAttribute(writer, QStringLiteral("VEXTLCURRENTIDTYPE"), idKind);
    writer.writeAttribute(QStringLiteral("VEXTLBROADCAST"), flagText(broadcast));
    writer.writeAttribute(QStringLiteral("VEXTLZONEMERGETYPE"), flagText(zoneMerge));
    writer.writeAttribute(QStringLiteral("VEXBLACKOUT"), flagText(blackout));
    writeIntAttribute(writer, QStringLiteral("VERSION"), version);
    writeIntAttribute(writer, QStringLiteral("TYPE"), type);
    writer.writeAttribute(QStringLiteral("VEXSERIAL"), serial);
    writer.writeAttribute(QStringLiteral("ADDRESS"), address);
    saveUniverses(writer);
    saveStandAlone(writer);
    writer.writeEndElement();
    return true;
}

bool CDevice::saveUniverses(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("VEXTLUNIVERSES"));
    // loadUniverses() compares this count with what it has read, so it must match the elements
    // that follow.
    writeIntAttribute(writer, QStringLiteral("VEXTLNB"), universes.size());
    for (const DeviceUniverse *universe : universes)
        universe->save(writer);
    writer.writeEndElement();
    return true;
}

bool CDevice::saveStandAlone(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("VEXZONES"));
    writeIntAttribute(writer, QStringLiteral("VEXTLNB"), zones.size());
    // No zone number is written; a zone is identified only by its place in this order.
    for (const DeviceZone &zone : zones) {
        writer.writeStartElement(QStringLiteral("VEXZONE"));
        writer.writeAttribute(QStringLiteral("VEXBLACKOUT"), flagText(zone.blackout));
        writer.writeStartElement(QStringLiteral("VEXGROUPS"));
        writeIntAttribute(writer, QStringLiteral("VEXTLNB"), zone.groups.size());
        for (const QString &uid : zone.groups) {
            writer.writeEmptyElement(QStringLiteral("GROUP"));
            writer.writeAttribute(QStringLiteral("VEXUID"), uid);
        }
        writer.writeEndElement();
        writer.writeStartElement(QStringLiteral("SCENES"));
        writeIntAttribute(writer, QStringLiteral("VEXTLNB"), zone.scenes.size());
        for (const QString &uid : zone.scenes) {
            writer.writeEmptyElement(QStringLiteral("SCENE"));
            writer.writeAttribute(QStringLiteral("VEXUID"), uid);
        }
        writer.writeEndElement();
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return true;
}

// Expects the reader on the device's start tag, whose attributes it takes before moving on. An
// exception is logged and turned into false, leaving the fields read so far in place.
bool CDevice::load(QXmlStreamReader &reader)
{
    try {
        persistent = true;
        const QXmlStreamAttributes attributes = reader.attributes();
        name = attributes.value(QStringLiteral("VEXTLNAME")).toString();
        serial = attributes.value(QStringLiteral("VEXSERIAL")).toString();
        address = attributes.value(QStringLiteral("ADDRESS")).toString();
        active = flagAttribute(attributes, QStringLiteral("VEXTLACTIVE"));
        broadcast = flagAttribute(attributes, QStringLiteral("VEXTLBROADCAST"));
        idKind = intAttribute(attributes, QStringLiteral("VEXTLCURRENTIDTYPE"));
        zoneMerge = flagAttribute(attributes, QStringLiteral("VEXTLZONEMERGETYPE"));
        blackout = flagAttribute(attributes, QStringLiteral("VEXBLACKOUT"));
        // Without the attribute, the type given to the constructor stands. It must be settled
        // before the version, whose fallback depends on it.
        if (attributes.hasAttribute(QStringLiteral("TYPE")))
            type = intAttribute(attributes, QStringLiteral("TYPE"));
        if (attributes.hasAttribute(QStringLiteral("VERSION")))
            version = intAttribute(attributes, QStringLiteral("VERSION"));
        else if (type == ArtNetNode)
            version = 2; // nodes saved before the version was kept spoke Art-Net II

        bool result = true;
        while (readOn(reader) && !isEnd(reader, QStringLiteral("VEXTLDEVICE"))) {
            // The loader is called before "&& result", so a failure in one list does not stop the
            // other from being read.
            if (isStart(reader, QStringLiteral("VEXTLUNIVERSES")))
                result = loadUniverses(reader) && result;
            else if (isStart(reader, QStringLiteral("VEXZONES")))
                result = loadStandAlone(reader) && result;
        }
        return result;
    } catch (const std::exception &) {
        qWarning() << "CDevice::load";
    } catch (...) {
        qWarning() << "CDevice::load";
    }
    return false;
}

bool CDevice::loadUniverses(QXmlStreamReader &reader)
{
    try {
        const int n = intAttribute(reader.attributes(), QStringLiteral("VEXTLNB"));
        // The reader stays on the start tag here; load() then steps over the closing tag as an
        // element it does not know.
        if (n == 0)
            return true;
        while (readOn(reader) && !isEnd(reader, QStringLiteral("VEXTLUNIVERSES"))) {
            if (!isStart(reader, QStringLiteral("VEXTLUNIVERSE")))
                continue;
            const QXmlStreamAttributes attributes = reader.attributes();
            auto *universe = new DeviceUniverse(this, intAttribute(attributes, QStringLiteral("VEXTLINDEX")),
                                                intAttribute(attributes, QStringLiteral("VEXTLTYPE")),
                                                flagAttribute(attributes, QStringLiteral("CANBEINPUT")), 0);
            // Set after construction: a missing target is universe 0, not the
            // universe of the same number.
            universe->setTarget(intAttribute(attributes, QStringLiteral("VEXTLTARGET")));
            addUniverse(universe);
        }
        // An announced 4 with three elements present gives false, yet the three universes remain
        // in the list.
        return n == universes.size();
    } catch (const std::exception &) {
        qWarning() << "CDevice::loadUniverses";
    } catch (...) {
        qWarning() << "CDevice::loadUniverses";
    }
    return false;
}

// Sizes the array from the announced count, then fills it in document order. Unlike the universes,
// a differing number of elements does not make the result false.
bool CDevice::loadStandAlone(QXmlStreamReader &reader)
{
    try {
        setZoneCount(intAttribute(reader.attributes(), QStringLiteral("VEXTLNB")));
        if (zones.isEmpty())
            return true;
        int k = 0;
        while (readOn(reader) && !isEnd(reader, QStringLiteral("VEXZONES"))) {
            if (!isStart(reader, QStringLiteral("VEXZONE")))
                continue;
            DeviceZone zone;
            zone.blackout = flagAttribute(reader.attributes(), QStringLiteral("VEXBLACKOUT"));
            while (readOn(reader) && !isEnd(reader, QStringLiteral("VEXZONE"))) {
                // Points at the list being filled, so groups and scenes share the reading loop
                // below.
                QStringList *uids = nullptr;
                QString listName;
                QString itemName;
                if (isStart(reader, QStringLiteral("VEXGROUPS"))) {
                    uids = &zone.groups;
                    listName = QStringLiteral("VEXGROUPS");
                    itemName = QStringLiteral("GROUP");
                } else if (isStart(reader, QStringLiteral("SCENES"))) {
                    uids = &zone.scenes;
                    listName = QStringLiteral("SCENES");
                    itemName = QStringLiteral("SCENE");
                } else {
                    continue;
                }
                // An announced count of 0 skips the list, and the zone loop passes over its
                // remaining tags.
                if (intAttribute(reader.attributes(), QStringLiteral("VEXTLNB")) == 0)
                    continue;
                // Stops on the list's own end tag, so the zone loop can go on to the zone's next
                // list.
                while (readOn(reader) && !isEnd(reader, listName)) {
                    if (isStart(reader, itemName))
                        uids->append(reader.attributes().value(QStringLiteral("VEXUID")).toString());
                }
            }
            // Zones beyond the announced count have no slot in the array.
            if (k < zones.size())
                zones[k] = zone;
            ++k;
        }
        return true;
    } catch (const std::exception &) {
        qWarning() << "CDevice::loadStandAlone";
    } catch (...) {
        qWarning() << "CDevice::loadStandAlone";
    }
    return false;
}

#include "CZentrova5ProjectFile.h"

#include "CZentrova5Project.h"

#include "CDevice.h"
#include "CFixtureGroup.h"
#include "CRackForSceneWithEffectMapping.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CZentrovaTouchPage.h"
#include "QVexUuidManager.h"
#include "QtVexMappingManager.h"
#include "QtVexWord.h"
#include "VexZlib.h"

#include <QBuffer>
#include <QSet>
#include <QUuid>
#include <QDebug>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <QtEndian>

#include <exception>

namespace {

// The order of the event kinds in SHORTCUTS: keyboard, MIDI, touch, port,
// DMX, OSC. Files of the earlier product list them the same way.
constexpr int kShortcutKindOrder[] = {0, 1, 2, 5, 4, 3};
// Far above any real patch (2,048 fixtures with their profiles take less
// than 1 MB), low enough that a damaged file cannot take the memory.
constexpr int kMaxPatchBytes = 256 * 1024 * 1024;

bool isStart(const QXmlStreamReader &reader, const char *name)
{
    return reader.isStartElement() && reader.name() == QLatin1String(name);
}

bool isEnd(const QXmlStreamReader &reader, const char *name)
{
    return reader.isEndElement() && reader.name() == QLatin1String(name);
}

} // namespace

bool CZentrova5ProjectFile::save(QXmlStreamWriter &writer)
{
    try {
        // The patch travels compressed: profiles are embedded whole and would
        // otherwise make up most of the file.
        QByteArray patch;
        {
            QXmlStreamWriter patchWriter(&patch);
            m_project.savePatch(patchWriter);
        }
        writer.writeEmptyElement(QStringLiteral("PATCHS"));
        writer.writeAttribute(QStringLiteral("DATA"), QString::fromLatin1(qCompress(patch).toBase64()));

        writeFixtureGroupsSection(writer);
        writeScenesSection(writer);
        writeShortcutsSection(writer);
        writeTouchSection(writer);
        writeDevicesSection(writer);
        return true;
    } catch (...) {
        qWarning() << "CZentrova5Project::Save";
        return false;
    }
}

bool CZentrova5ProjectFile::writeFixtureGroupsSection(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("FIXTUREGROUPS"));
    for (CFixtureGroup *group : qAsConst(m_project.fixtureGroups()))
        group->writeXml(writer);
    writer.writeEndElement();
    return true;
}

bool CZentrova5ProjectFile::writeScenesSection(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("SCENES"));
    for (int i = 0; i < m_project.bankCount(); ++i) {
        CSceneBank *bank = m_project.bankAt(i);
        CSceneLive::showBusy(QtVexWord::tr("Save bank: ") + bank->name());
        bank->writeXml(writer);
    }
    writer.writeStartElement(QStringLiteral("VEX_SELECTIONS"));
    writer.writeAttribute(QStringLiteral("SELECTED_LIVE_BANK"), QString::number(m_project.selectedLiveBank()));
    for (const CSceneLive *scene : qAsConst(m_project.selectedLiveScenes())) {
        if (!scene)
            continue;
        writer.writeEmptyElement(QStringLiteral("SELECTED_LIVE_SCENES"));
        writer.writeAttribute(QStringLiteral("VEXUID"), scene->uuid());
    }
    writer.writeEndElement();
    writer.writeEndElement();
    return true;
}

bool CZentrova5ProjectFile::writeShortcutsSection(QXmlStreamWriter &writer)
{
    CSceneLive::showBusy(QtVexWord::tr("Save mappings... "));
    writer.writeStartElement(QStringLiteral("SHORTCUTS"));
    if (QtVexMappingManager *manager = QtVexMappingManager::instance()) {
        for (int kind : kShortcutKindOrder) {
            for (CTriggerMapping *mapping : manager->mappingsOfKind(kind))
                mapping->save(writer);
        }
    }
    writer.writeEndElement();
    return true;
}

bool CZentrova5ProjectFile::writeTouchSection(QXmlStreamWriter &writer)
{
    CSceneLive::showBusy(QtVexWord::tr("Save Touch configuration... "));
    writer.writeStartElement(QStringLiteral("TOUCH"));
    for (const CTouchPage *page : qAsConst(m_project.touchPages()))
        page->writeXml(writer);
    writer.writeEndElement();
    return true;
}

bool CZentrova5ProjectFile::writeDevicesSection(QXmlStreamWriter &writer)
{
    return m_project.devices().writeXml(writer);
}

bool CZentrova5ProjectFile::load(QXmlStreamReader &reader)
{
    try {
        bool ok = true;
        // The header reader may leave us on the first section itself when
        // the file has no CONFIGURATION.
        bool standing = reader.isStartElement();
        while (ok && !reader.atEnd()) {
            if (!standing)
                reader.readNext();
            standing = false;
            if (reader.atEnd() || !reader.isStartElement())
                continue;
            const QStringRef name = reader.name();
            if (name == QLatin1String("PATCH")) {
                ok = m_project.LoadPatch(reader) && ok;
            } else if (name == QLatin1String("PATCHS")) {
                ok = readPackedPatch(reader) && ok;
            } else if (name == QLatin1String("SHORTCUTS")) {
                ok = readShortcutsSection(reader) && ok;
            } else if (name == QLatin1String("FIXTUREGROUPS")) {
                ok = readFixtureGroupsSection(reader) && ok;
            } else if (name == QLatin1String("SCENES")) {
                ok = readScenesSection(reader) && ok;
            } else if (name == QLatin1String("TOUCH")) {
                ok = readTouchSection(reader) && ok;
            } else if (name == QLatin1String("DEVICES")) {
                ok = readDevicesSection(reader) && ok;
            }
        }
        return ok;
    } catch (...) {
        qWarning() << "CZentrova5Project::Load";
        return false;
    }
}

bool CZentrova5ProjectFile::inflatePackedPatch(const QStringRef &data, QByteArray *document)
{
    // Base64 is ASCII: whatever else a damaged attribute holds is skipped by
    // the decoder, as Latin-1 or UTF-8 bytes alike.
    const QByteArray packed = QByteArray::fromBase64(data.toLatin1());
    document->clear();
    if (packed.isEmpty())
        return true;
    // The length in front is only the writer's word: a damaged file that
    // claims more than any patch is refused before anything is inflated.
    if (packed.size() < 4 || qFromBigEndian<quint32>(packed.constData()) > quint32(kMaxPatchBytes))
        return false;
    // The patch writer puts CUSTOM beside PATCH; a root around both lets one
    // reader take them in turn. The patch is inflated behind the root's
    // start tag and its declaration cut out in place: one buffer of
    // megabytes, not a second copy.
    static const QByteArray kRootStart("<PATCHS>");
    static const QByteArray kRootEnd("</PATCHS>");
    *document = kRootStart;
    if (!uncompressBoundedAppend(packed, kMaxPatchBytes, document, kRootEnd.size()))
        return false;
    const char *inflated = document->constData() + kRootStart.size();
    if (document->size() >= kRootStart.size() + 5 && qstrncmp(inflated, "<?xml", 5) == 0) {
        const int declarationEnd = document->indexOf("?>", kRootStart.size());
        const int body = declarationEnd < 0 ? 1 : declarationEnd - kRootStart.size() + 2;
        document->remove(kRootStart.size(), body);
    }
    document->append(kRootEnd);
    return true;
}

bool CZentrova5ProjectFile::readPackedPatch(QXmlStreamReader &reader)
{
    QByteArray document;
    if (!inflatePackedPatch(reader.attributes().value(QLatin1String("DATA")), &document))
        return false;
    if (document.isEmpty())
        return true;
    // Read through a device, the reader turns the patch into text a piece
    // at a time; given the bytes whole, it holds all of it as text at once
    // (twice the bytes), and on some systems each new page costs more than
    // reading what lies on it.
    QBuffer device(&document);
    device.open(QIODevice::ReadOnly);
    QXmlStreamReader patchReader(&device);
    bool ok = true;
    while (!patchReader.atEnd() && !patchReader.hasError()) {
        patchReader.readNext();
        if (isStart(patchReader, "PATCH"))
            ok = m_project.LoadPatch(patchReader) && ok;
        else if (isStart(patchReader, "CUSTOM"))
            m_project.LoadCustomProfiles(patchReader);
    }
    return ok;
}

namespace {

// The elements whose VEXUID is the identity of the object they hold; on
// the others (a jump target, a released bank, a selection) it refers to one.
bool holdsIdentity(const QStringRef &element)
{
    return element == QLatin1String("BANK") || element == QLatin1String("SCENE") || element == QLatin1String("TIMELINE")
        || element == QLatin1String("BLOCK") || element == QLatin1String("MAPPING");
}

// The SCENES element the reader stands on, as text, with a fresh identity
// for every object that is already in the show (the same scenes imported
// twice, or imported into the project they came from). Every mention of
// such an identity in the text changes with it, so that the imported
// objects still refer to each other and not to the ones already there.
QString scenesWithOwnIdentities(QXmlStreamReader &reader)
{
    QString text;
    QXmlStreamWriter writer(&text);
    QSet<QString> taken;
    int depth = 0;
    do {
        if (reader.isStartElement()) {
            ++depth;
            if (holdsIdentity(reader.name())) {
                const QString uuid = reader.attributes().value(QLatin1String("VEXUID")).toString();
                if (!uuid.isEmpty() && QVexUuidManager::findByUuid(uuid))
                    taken.insert(uuid);
            }
        } else if (reader.isEndElement()) {
            --depth;
        }
        writer.writeCurrentToken(reader);
        if (depth == 0)
            break;
        reader.readNext();
    } while (!reader.atEnd() && !reader.hasError());
    for (const QString &uuid : qAsConst(taken))
        text.replace(uuid, QUuid::createUuid().toString(QUuid::WithoutBraces));
    return text;
}

} // namespace

bool CZentrova5ProjectFile::importScenes(QXmlStreamReader &reader)
{
    const int selectedBank = m_project.selectedLiveBank();
    const QList<CSceneLive *> selectedScenes = m_project.selectedLiveScenes();
    const QString scenes = scenesWithOwnIdentities(reader);
    if (reader.hasError())
        return false;
    QXmlStreamReader copy(scenes);
    while (!copy.atEnd() && !copy.isStartElement())
        copy.readNext();
    const bool read = readScenesSection(copy);
    m_project.setSelectedLiveBank(selectedBank);
    m_project.selectedLiveScenes() = selectedScenes;
    return read;
}

bool CZentrova5ProjectFile::readShortcutsSection(QXmlStreamReader &reader)
{
    CSceneLive::showBusy(QtVexWord::tr("Load mappings... "));
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (isEnd(reader, "SHORTCUTS"))
            break;
        if (!isStart(reader, "SHORTCUT") || !manager)
            continue;
        auto *mapping = new CTriggerMapping;
        if (mapping->load(reader) && mapping->getEvent())
            manager->addMapping(mapping->getEvent()->kind(), mapping);
        else
            delete mapping;
    }
    return !reader.hasError();
}

bool CZentrova5ProjectFile::readFixtureGroupsSection(QXmlStreamReader &reader)
{
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (isEnd(reader, "FIXTUREGROUPS"))
            break;
        if (!isStart(reader, "FIXTUREGROUP"))
            continue;
        auto *group = new CFixtureGroup(QString());
        group->readXml(reader);
        m_project.insertFixtureGroup(group, -1);
    }
    if (m_project.fixtureGroups().isEmpty())
        m_project.insertFixtureGroup(new CFixtureGroup(QStringLiteral("All")), -1);
    return !reader.hasError();
}

bool CZentrova5ProjectFile::readScenesSection(QXmlStreamReader &reader)
{
    QList<CScene *> read;
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (isEnd(reader, "SCENES"))
            break;
        if (isStart(reader, "BANK")) {
            auto *bank = new CSceneBank;
            bank->readXml(reader);
            m_project.appendBank(bank);
            read.append(*bank);
        } else if (isStart(reader, "VEX_SELECTIONS")) {
            const QXmlStreamAttributes a = reader.attributes();
            if (a.hasAttribute(QLatin1String("SELECTED_LIVE_BANK")))
                m_project.setSelectedLiveBank(a.value(QLatin1String("SELECTED_LIVE_BANK")).toInt());
            while (!reader.atEnd() && !reader.hasError()) {
                reader.readNext();
                if (isEnd(reader, "VEX_SELECTIONS"))
                    break;
                if (!isStart(reader, "SELECTED_LIVE_SCENES")
                    || !reader.attributes().hasAttribute(QLatin1String("VEXUID")))
                    continue;
                // A selection naming no scene (one deleted by hand, or a
                // bank that failed to load) is dropped rather than kept as
                // a null entry for the live screen to trip over.
                auto *scene = dynamic_cast<CSceneLive *>(
                    QVexUuidManager::findByUuid(reader.attributes().value(QLatin1String("VEXUID")).toString()));
                if (scene)
                    m_project.selectedLiveScenes().append(scene);
            }
        }
    }
    for (CScene *s : qAsConst(read)) {
        auto *scene = dynamic_cast<CSceneLive *>(s);
        if (!scene)
            continue;
        for (CRackForScene *rack : scene->racks()) {
            auto *mapping = dynamic_cast<CRackForSceneWithEffectMapping *>(rack);
            if (mapping && mapping->mappingItem()) {
                m_project.appendMappingItem(mapping->mappingItem());
                // The patch came first: its beams are where the plan left them.
                m_project.UpdateMappingArea(mapping->mappingItem());
            }
        }
    }
    return !reader.hasError();
}

bool CZentrova5ProjectFile::readTouchSection(QXmlStreamReader &reader)
{
    qDeleteAll(m_project.touchPages());
    m_project.touchPages().clear();
    CSceneLive::showBusy(QtVexWord::tr("Load Touch configuration... "));
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (isEnd(reader, "TOUCH"))
            break;
        if (!isStart(reader, "TOUCHPAGE"))
            continue;
        auto *page = new CZentrovaTouchPage(QString());
        page->readXml(reader);
        m_project.appendTouchPage(page);
    }
    return !reader.hasError();
}

bool CZentrova5ProjectFile::readDevicesSection(QXmlStreamReader &reader)
{
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (isEnd(reader, "DEVICES"))
            break;
        if (!isStart(reader, "VEXTLDEVICE"))
            continue;
        auto *loaded = new CDevice(QString(), CDevice::OtherDevice);
        loaded->load(reader);
        // A device saved twice keeps only its later configuration.
        for (int i = m_project.deviceCount() - 1; i >= 0; --i) {
            CDevice *earlier = m_project.deviceAt(i);
            const bool sameSerial = !earlier->getSerial().isEmpty() && earlier->getSerial() == loaded->getSerial();
            const bool sameAddress = !earlier->getAddress().isEmpty() && earlier->getAddress() == loaded->getAddress();
            if (sameSerial || sameAddress) {
                m_project.removeDevice(earlier);
                delete earlier;
            }
        }
        m_project.insertDevice(loaded, -1);
    }
    return !reader.hasError();
}

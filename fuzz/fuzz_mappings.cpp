// The mapping section (SHORTCUTS with its SHORTCUT entries: event, action
// of every family, settings of every kind) read by the project's section
// reader, and the same document imported as a mapping preset of the kind
// its first SHORTCUT names, each written back and read again. The current
// project holds the rig's patch, a group and a bank of two scenes, so that
// stored targets find something to point to.

#include "FuzzProject.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

CZentrova5Project &project()
{
    static CZentrova5Project *p = [] {
        CZentrova5Project *made = CZentrova5Project::createNewProject(false);
        HardwareOutputManager::instance()->setDeviceList(&made->devices());
        zenfuzz::buildSampleProject(*made);
        QtVexMappingManager::instance()->deleteAllMappings();
        QtVexMappingManager::instance()->clearActions();
        return made;
    }();
    return *p;
}

void clearManager()
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    manager->deleteAllMappings();
    manager->clearActions();
}

// False when the document holds no SHORTCUTS element.
bool readSection(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("SHORTCUTS")) {
            project().readShortcutsSection(reader);
            return true;
        }
    }
    return false;
}

QByteArray writtenSection()
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    project().writeShortcutsSection(writer);
    return xml;
}

// The TYPE of the first SHORTCUT, 0 without one (a kind outside 0..5 is
// ignored by the import).
int presetKind(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("SHORTCUT"))
            return reader.attributes().value(QLatin1String("TYPE")).toInt();
    }
    return 0;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray exported(int kind, const QString &name)
{
    const QString path = zenfuzz::scratchPath(name);
    QtVexMappingManager::instance()->exportPreset(kind, path);
    return readFile(path);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// ZEN_FUZZ_SEEDS=<folder> writes the sample project's section and one
// preset of every kind.
void writeSeeds(const QString &folder)
{
    clearManager();
    CZentrova5Project &p = project();
    // The sample's mappings again, on the harness's own project.
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    const QList<int> codes = zenfuzz::familyCodes();
    for (int m = 0; m < 2 * QtVexMappingManager::KindCount && !codes.isEmpty(); ++m) {
        const int family = m % codes.size();
        CTriggerAction *action = createTriggerAction(codes.at(family));
        if (!action)
            continue;
        if (family == CTriggerTarget::Bank)
            action->setTarget(CTriggerTarget::fromBank(p.bankAt(p.bankCount() - 1)));
        else if (family == CTriggerTarget::Scene)
            action->setTarget(
                CTriggerTarget::fromScene(dynamic_cast<CSceneLive *>(p.bankAt(p.bankCount() - 1)->at(m % 2))));
        else if (family == CTriggerTarget::Feature)
            action->setTarget(CTriggerTarget::fromBeams(p.GetFixtureByIndex(m % 2)->beams()));
        else if (family == CTriggerTarget::Group)
            action->setTarget(CTriggerTarget::fromGroup(p.fixtureGroupAt(p.fixtureGroupCount() - 1)));
        manager->registerAction(action);
        const int kind = m % QtVexMappingManager::KindCount;
        manager->addMapping(kind, new CTriggerMapping(action, createTriggerEvent(kind)));
    }
    writeFile(folder + QStringLiteral("/seed-sample_section.xml"), writtenSection());
    for (int kind = 0; kind < QtVexMappingManager::KindCount; ++kind)
        writeFile(folder + QStringLiteral("/seed-sample_preset_kind%1.xml").arg(kind),
                  exported(kind, QStringLiteral("seed.xml")));
    clearManager();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    zenfuzz::setUpProjectModel();
    project();
    const QString seeds = QString::fromLocal8Bit(qgetenv("ZEN_FUZZ_SEEDS"));
    if (!seeds.isEmpty())
        writeSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    QtVexMappingManager *manager = QtVexMappingManager::instance();

    if (readSection(input)) {
        const QByteArray first = writtenSection();
        clearManager();
        if (!readSection(first))
            zenfuzz::fail("written section not read back", first);
        const QByteArray second = writtenSection();
        clearManager();
        zenfuzz::expectSameWrite("mapping section", first, second);
    }

    const int kind = presetKind(input);
    manager->importPreset(kind, zenfuzz::writeScratchFile(QStringLiteral("preset.xml"), input));
    const QByteArray first = exported(kind, QStringLiteral("first.xml"));
    clearManager();
    manager->importPreset(kind, zenfuzz::writeScratchFile(QStringLiteral("back.xml"), first));
    const QByteArray second = exported(kind, QStringLiteral("second.xml"));
    clearManager();
    zenfuzz::expectSameWrite("mapping preset", first, second);
    return 0;
}

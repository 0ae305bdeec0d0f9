#pragma once

// What the project harnesses share: the settings and model set-up the main
// window's procedures expect, the mapping manager, and a small full project
// on the rig's patch whose saved forms seed the corpora.
//
// Art-Net nodes a file names are recreated by the open procedure; sending
// happens only on the engine's tick, which no harness runs, and the node
// binds to loopback alone (campaigns run in a network namespace of their
// own besides, see run.sh).

#include "FuzzRig.h"

#include "CDevice.h"
#include "CFixtureGroup.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerTarget.h"
#include "CZentrova5Project.h"
#include "CZentrovaTouchPage.h"
#include "HardwareOutputManager.h"
#include "QGlobalIni.h"
#include "QtVexMappingManager.h"
#include "QZentrova5MainWindow.h"
#include "QtVexBrokenLinkFixerDialog.h"
#include "VexGlobals.h"
#include "Zentrova5ProjectFileProcedures.h"

#include <QFile>

namespace zenfuzz {

inline void setUpProjectModel()
{
    QGlobalIni::setFilePath(scratchPath(QStringLiteral("_global.ini")));
    {
        QGlobalIni ini;
        ini.setValue(QStringLiteral("ArtNet/LocalAddress"), QStringLiteral("127.0.0.1"));
        HardwareOutputManager::applyArtNetSettings(ini);
    }
    setBeamImageSize(36);
    if (!QtVexCore::instance()->coreBuilder())
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
    QtVexCore::instance()->setMissingProfileAnswer([](const QString &) { return QString(); });
    CFixtureAddr::setUniverseMaximum(100);
    // Media a legacy file names and nobody has: left missing, never asked.
    QtVexBrokenLinkFixerDialog::setAnswer([](const QString &) { return QString(); });
    QtVexMappingManager::createInstance();
}

// The current project takes the rig's patch (fixtures A and B).
inline void loadRigPatch(CZentrova5Project &project)
{
    QXmlStreamReader reader(rigPatch());
    project.CShow::LoadFile(reader);
    if (project.GetFixtureCount() != 2)
        fail("the rig's patch did not load into the project");
}

// The first action code of each target family, global to group.
inline QList<int> familyCodes()
{
    QList<int> codes;
    for (int category = CTriggerTarget::Global; category <= CTriggerTarget::Group; ++category) {
        for (int code = 1; code < 400; ++code) {
            if (actionTypeCategory(code) == category) {
                codes.append(code);
                break;
            }
        }
    }
    return codes;
}

// Fills the current (empty) project: the rig's patch, a group, a bank of
// two scenes, two mappings of every kind over the action families, a touch
// page with two controls, and two devices (a closed Art-Net node on
// loopback and another device).
inline void buildSampleProject(CZentrova5Project &project)
{
    loadRigPatch(project);
    auto *group = new CFixtureGroup(QStringLiteral("Front"));
    group->append(project.GetFixtureByIndex(0));
    group->append(project.GetFixtureByIndex(1));
    project.insertFixtureGroup(group, -1);

    auto *bank = new CSceneBank;
    bank->setUniqueName(QStringLiteral("Stage"));
    QList<CSceneLive *> scenes;
    for (int s = 0; s < 2; ++s) {
        auto *scene = new CSceneLive;
        scene->setName(QStringLiteral("Scene %1").arg(s + 1));
        bank->addScene(scene);
        scenes << scene;
    }
    project.appendBank(bank);

    QtVexMappingManager *manager = QtVexMappingManager::instance();
    const QList<int> codes = familyCodes();
    for (int m = 0; manager && m < 2 * QtVexMappingManager::KindCount && !codes.isEmpty(); ++m) {
        const int family = m % codes.size();
        CTriggerAction *action = createTriggerAction(codes.at(family));
        if (!action)
            continue;
        if (family == CTriggerTarget::Bank)
            action->setTarget(CTriggerTarget::fromBank(bank));
        else if (family == CTriggerTarget::Scene)
            action->setTarget(CTriggerTarget::fromScene(scenes.at(m % 2)));
        else if (family == CTriggerTarget::Feature)
            action->setTarget(CTriggerTarget::fromBeams(project.GetFixtureByIndex(m % 2)->beams()));
        else if (family == CTriggerTarget::Group)
            action->setTarget(CTriggerTarget::fromGroup(group));
        manager->registerAction(action);
        const int kind = m % QtVexMappingManager::KindCount;
        manager->addMapping(kind, new CTriggerMapping(action, createTriggerEvent(kind)));
    }

    CZentrovaTouchPage *page = project.createTouchPage(QStringLiteral("Stage"));
    page->addControl(new CZentrovaTouchControl(2, page, QStringLiteral("Go")));
    auto *fader = new CZentrovaTouchControl(3, page);
    fader->setGridPos(QPoint(3, 1));
    page->addControl(fader);
    project.appendTouchPage(page);

    auto *node = new CDevice(QStringLiteral("Node"), CDevice::ArtNetNode);
    node->setAddress(QStringLiteral("127.0.0.1/127.255.255.255"));
    node->setSerial(QStringLiteral("4712"));
    node->setActive(false);
    project.insertDevice(node, -1);
    auto *device = new CDevice(QStringLiteral("Box"), CDevice::OtherDevice);
    device->setSerial(QStringLiteral("4711"));
    device->setActive(true);
    project.insertDevice(device, -1);
    project.setBackgroundImagePath(QStringLiteral("plan/back.png"));
}

// -- the whole file through the main window's procedures ------------------

const QByteArray kCipherTag = QByteArrayLiteral("VexCryptV4");

// An input starting with the plain text "VexCryptV4" is put on disk the way
// older installations wrote it: the tag enciphered, then the rest either as
// it is (when "HVXFILE" shows in its first 20 bytes) or enciphered in blocks
// of 10000 bytes, each on its own. Any other input goes on disk unchanged,
// so an enciphered file taken as a seed is opened as it is.
inline QByteArray projectFileOnDisk(const QByteArray &input)
{
    if (!input.startsWith(kCipherTag))
        return input;
    constexpr int block = 10000;
    // The cipher is its own inverse.
    const auto encipher = &Zentrova5ProjectFileProcedures::applyProjectCipher;
    const QByteArray body = input.mid(kCipherTag.size());
    QByteArray file = encipher(kCipherTag);
    if (body.left(20).contains("HVXFILE")) {
        file += body;
    } else {
        for (int at = 0; at < body.size(); at += block)
            file += encipher(body.mid(at, block));
    }
    return file;
}

inline QZentrova5MainWindow &projectWindow()
{
    static QZentrova5MainWindow *w = [] {
        auto *made = new QZentrova5MainWindow; // lives as long as the process
        Zentrova5ProjectFileProcedures::install(*made);
        made->createNewProject();
        return made;
    }();
    return *w;
}

// The open procedure answers true whatever happened; a file it could not
// read leaves a new project without a path.
inline bool openedProject(const QString &path)
{
    return projectWindow().loadProject(path) && projectWindow().projectPath() == path;
}

inline QByteArray savedProject(const QString &path)
{
    if (!projectWindow().saveProject(path))
        fail("the save failed", path.toUtf8());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read the saved project", path.toUtf8());
    return file.readAll();
}

// Opened, saved, the save opened and saved again: the same bytes.
inline void projectFileRoundTrip(const char *what, const uint8_t *data, size_t size)
{
    const QString input = writeScratchFile(
        QStringLiteral("input.pxr"), projectFileOnDisk(QByteArray(reinterpret_cast<const char *>(data), int(size))));
    if (!openedProject(input))
        return;
    const QString firstPath = scratchPath(QStringLiteral("first.pxr"));
    const QByteArray first = savedProject(firstPath);
    if (!openedProject(firstPath))
        fail("the saved project did not open", first);
    expectSameWrite(what, first, savedProject(scratchPath(QStringLiteral("second.pxr"))));
}

inline void writeSeedFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace zenfuzz

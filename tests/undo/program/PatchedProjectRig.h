#pragma once

// What the fixture, group, selection and effect command tests share: a
// project made fresh for every case with its group "All", a mapping manager,
// the profiles they patch, actions that count how often they ran, and the
// main of UndoTestSupport.h.

#include "../UndoTestSupport.h"

#include "CFixtureBeam.h"
#include "CFixtureGroup.h"
#include "CMidiManager.h"
#include "CMidiMessage.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CZentrova5Project.h"
#include "ProgramFixtureCommands.h"
#include "QVexUndoCommand.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "QtVexMappingManager.h"

#include <QDir>
#include <QFileInfo>
#include <QUndoStack>
#include <QtTest>

#include <memory>

// An action of one family that counts its runs.
class ProbeAction : public CTriggerAction
{
public:
    // Codes of the target pool: 210 feature, 231 group, 250 selection.
    ProbeAction(int code, int kind, const CTriggerTarget &target) : CTriggerAction(code), m_kind(kind)
    {
        m_target = target;
    }
    bool save(QXmlStreamWriter &) override { return true; }
    bool load(QXmlStreamReader &) override { return true; }
    float currentValue(const CTriggerSettings &) override { return NoValue; }
    bool isAnalog() const override { return false; }
    bool hasFeedbackState() const override { return false; }
    int kind() const override { return m_kind; }
    bool perform(const CTriggerEvent &, CTriggerSettings &) override
    {
        ++runs;
        return true;
    }

    int runs = 0;

private:
    int m_kind;
};

class PatchedProjectRig : public UndoProfileRig
{
public:
    PatchedProjectRig()
    {
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        loadProfiles(dataPath(QStringLiteral("../../data/Bar16.fpx2")),
                     dataPath(QStringLiteral("../../../profiles/data/sources/Dimmer.xml")),
                     dataPath(QStringLiteral("../../../profiles/data/sources/TwoBeam.xml")));
    }

    ~PatchedProjectRig() { endCase(); }

    // Resolved by text, so the data folder need not exist.
    static QString dataPath(const QString &name)
    {
        return QDir::cleanPath(QFileInfo(QStringLiteral(ZEN_TEST_DATA "/") + name).absoluteFilePath());
    }

    void startCase()
    {
        endCase();
        m_project = std::make_unique<CZentrova5Project>(false);
        m_project->insertFixtureGroup(new CFixtureGroup(QStringLiteral("All")), -1);
        m_manager = QtVexMappingManager::createInstance();
    }

    // The stack goes first: its commands let go of fixtures, groups and
    // mappings while the project and the manager still exist.
    void endCase()
    {
        undoStack()->clear();
        if (m_manager) {
            QtVexMappingManager::destroyInstance();
            m_manager = nullptr;
            CMidiManager::deleteInstance();
        }
        m_project.reset();
    }

    CZentrova5Project *project() const { return m_project.get(); }
    QtVexMappingManager *manager() const { return m_manager; }

    // Patched straight into the project and its group "All".
    CDmxFixture *patch(Profile which, int channel, int universe = 1)
    {
        auto *fixture = new CDmxFixture(m_profiles[which]);
        fixture->setIndex(m_project->GetFixtureCount() + 1);
        fixture->setAddress(address(channel, universe));
        m_project->AddFixture(fixture);
        m_project->firstFixtureGroup()->append(fixture);
        return fixture;
    }

    CFixtureGroup *addGroup(const QString &name)
    {
        auto *group = new CFixtureGroup(name);
        m_project->insertFixtureGroup(group, -1);
        return group;
    }

    QStringList groupNames() const
    {
        QStringList names;
        for (CFixtureGroup *group : m_project->fixtureGroups())
            names << group->name();
        return names;
    }

    // A MIDI note mapping of a counting action, pooled and listed.
    ProbeAction *map(int code, int kind, const CTriggerTarget &target, const char *note)
    {
        auto *action = new ProbeAction(code, kind, target);
        m_manager->registerAction(action);
        m_manager->addMapping(TriggerEventMidi,
                              new CTriggerMapping(action, new CTriggerEventMidi(midi(note))));
        return action;
    }

    bool fires(const char *note) const { return m_manager->handleMidiInput(midi(note)); }

    static CMidiMessage midi(const char *hex)
    {
        return CMidiMessage(CMidiMessageData(QByteArray::fromHex(hex)), QStringLiteral("Pads"));
    }

private:
    std::unique_ptr<CZentrova5Project> m_project;
    QtVexMappingManager *m_manager = nullptr;
};

// A view that counts the refreshes the commands ask for.
class CountingView : public QObject, public IUndoCommandView, public IPatchView
{
    Q_OBJECT
public slots:
    void OnUpdateView() override { ++updates; }
    void onPatchChanged() override { ++patchChanges; }

public:
    int updates = 0;
    int patchChanges = 0;
};

#define PROGRAM_TEST_MAIN(TestClass) UNDO_TEST_MAIN(TestClass)

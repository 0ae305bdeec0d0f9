#include <QtTest>

#include "../../triggers/TriggerTestSupport.h"
#include "HostedProjectRig.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CTriggerActionBank.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CTriggerSettings.h"
#include "CZentrova5Project.h"
#include "QVexUndoCommand.h"

#include <QUndoStack>


// The controller's trigger host without a main window: trigger actions reach
// the project's commands and playback through it.
class TestCZentrova5TriggerHost : public QObject
{
    Q_OBJECT

    HostedProjectRig m_rig;
    CZentrova5Project *m_project = nullptr;

    CSceneBank *addBank(const QStringList &scenes)
    {
        auto *bank = new CSceneBank;
        m_project->appendBank(bank);
        for (const QString &name : scenes) {
            auto *scene = new CSceneLive;
            scene->setName(name);
            m_project->addScene(bank, scene);
        }
        return bank;
    }

    static CTriggerSettingsOSC buttonSettings()
    {
        CTriggerSettingsOSC s;
        s.cMode = ControlModeButton;
        s.sMode = ButtonModeToggle;
        return s;
    }

    static CSceneLive *sceneAt(const CSceneBank *bank, int i) { return dynamic_cast<CSceneLive *>(bank->sceneAt(i)); }

private slots:
    void init()
    {
        m_rig.startCase();
        m_project = m_rig.project();
    }

    void cleanup() { m_rig.endCase(); }

    // Scene Add through a trigger is one undo step; the scene is the live
    // selection until it is freed with its dropped command.
    void sceneAddIsOneUndoStep()
    {
        CSceneBank *bank = addBank({QStringLiteral("a0")});
        bank->setColor(QColor(10, 20, 30));
        CTriggerActionBank add(bank, 153);
        CTriggerSettingsOSC s = buttonSettings();
        add.perform(FixedEvent(1, TriggerStateOn), s);
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Add Scene"));
        QCOMPARE(bank->count(), 2);
        CSceneLive *added = sceneAt(bank, 1);
        QCOMPARE(added->color(), QColor(10, 20, 30));
        QVERIFY(m_project->getScenes(false).contains(added));
        QCOMPARE(m_project->selectedLiveScenes(), QList<CSceneLive *>{added});

        undoStack()->undo();
        QCOMPARE(bank->count(), 1);
        QVERIFY(!m_project->getScenes(false).contains(added));
        undoStack()->redo();
        QCOMPARE(sceneAt(bank, 1), added);

        undoStack()->undo();
        add.perform(FixedEvent(1, TriggerStateOn), s);
        QCOMPARE(undoStack()->count(), 1);
        QVERIFY(!m_project->selectedLiveScenes().contains(added));
        QCOMPARE(m_project->selectedLiveScenes(), QList<CSceneLive *>{sceneAt(bank, 1)});
    }

    // Bank Next and Previous start the neighbours of the bank's playing
    // scenes.
    void nextAndPrevious()
    {
        CSceneBank *bank = addBank({QStringLiteral("a0"), QStringLiteral("a1"), QStringLiteral("a2")});
        m_project->startScene(sceneAt(bank, 1), true);
        CTriggerSettingsOSC s = buttonSettings();
        CTriggerActionBank(bank, 151).perform(FixedEvent(1, TriggerStateOn), s);
        QVERIFY(m_project->isPlayingScene(sceneAt(bank, 2)));
        // Each start releases its bank mate.
        QVERIFY(!m_project->isPlayingScene(sceneAt(bank, 1)));
        CTriggerActionBank(bank, 152).perform(FixedEvent(1, TriggerStateOn), s);
        QVERIFY(m_project->isPlayingScene(sceneAt(bank, 1)));
        QVERIFY(!m_project->isPlayingScene(sceneAt(bank, 2)));
        QCOMPARE(undoStack()->count(), 0);
    }

    // Without a main window the project's stored live state answers.
    void liveStateFromTheProject()
    {
        CSceneBank *bank = addBank({QStringLiteral("a0")});
        addBank({QStringLiteral("b0")});
        m_project->selectedLiveScenes() = {sceneAt(bank, 0)};
        QCOMPARE(m_rig.host()->selectedLiveScenes(), QList<CSceneLive *>{sceneAt(bank, 0)});
        CTriggerSettingsOSC s = buttonSettings();
        CTriggerActionBank(m_project->bankAt(1), 33).perform(FixedEvent(1, TriggerStateOn), s);
        QCOMPARE(m_project->selectedLiveBank(), 1);
        QCOMPARE(m_rig.host()->currentBankIndex(), 1);
        QCOMPARE(m_rig.host()->editLockIndex(), 0);
    }

    // A named selection applied by a trigger (code 250) becomes the active
    // one, so that its entry shows on; undo clears it.
    void namedSelectionByTrigger();

    // A beam selection change is one undo step, and the show's current
    // selection follows its redo and undo.
    void beamSelectionIsOneUndoStep()
    {
        CDmxFixture *fixture = m_rig.patch(PatchedProjectRig::TwoBeam, 1);
        QCOMPARE(fixture->beams().size(), 2);
        CFixtureBeamSelections before;
        before.addBeam(fixture->beams().at(0));
        m_project->AddToSelection(before);
        CFixtureBeamSelections chosen;
        chosen.addBeam(fixture->beams().at(1));
        m_rig.host()->changeBeamSelection(chosen);
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Change beam selection"));
        QVERIFY(m_project->currentBeamSelection() == chosen);
        undoStack()->undo();
        QVERIFY(m_project->currentBeamSelection() == before);
        undoStack()->redo();
        QVERIFY(m_project->currentBeamSelection() == chosen);
    }
};


void TestCZentrova5TriggerHost::namedSelectionByTrigger()
{
    CDmxFixture *fixture = m_rig.patch(PatchedProjectRig::TwoBeam, 1);
    QList<CFixtureBeamSelectionsShow *> named;
    for (int i = 0; i < 2; ++i) {
        auto *selection = new CFixtureBeamSelectionsShow(QStringLiteral("S%1").arg(i + 1));
        selection->addBeam(fixture->beams().at(i));
        m_project->insertBeamSelection(selection);
        m_project->firstFixtureGroup()->insertBeamSelection(selection, -1);
        named << selection;
    }
    // What a code-250 action hands over: the group's named selection itself.
    m_rig.host()->changeBeamSelection(*named.at(1));
    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(m_project->activeBeamSelection(), named.at(1));
    QCOMPARE(m_project->currentBeamSelection().count(), 1);
    QCOMPARE(m_project->currentBeamSelection().itemAt(0)->beam, fixture->beams().at(1));
    undoStack()->undo();
    QVERIFY(!m_project->activeBeamSelection());
    // A selection that is no named one of the show leaves none active.
    CFixtureBeamSelections loose;
    loose.addBeam(fixture->beams().at(0));
    m_rig.host()->changeBeamSelection(loose);
    QVERIFY(!m_project->activeBeamSelection());
}

PROGRAM_TEST_MAIN(TestCZentrova5TriggerHost)
#include "tst_CZentrova5TriggerHost.moc"

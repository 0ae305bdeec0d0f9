/*
 * Builds three fixtures and two named selections, fires one selection trigger through an installed
 * host and checks what became active. The selections go into the project and into the window's
 * current fixture group, and the control panel is updated before the table's entries are read. The
 * result is checked twice, in the project's selection state and in the checked state of the
 * table's entries.
 */
#include "MainWindowRig.h"
#include "TriggerPress.h"

#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CTriggerActionSelection.h"
#include "CTriggerSettings.h"
#include "CZentrova5TriggerHost.h"
#include "QControlPanelWidget.h"
#include "QFixtureView.h"
#include "QWidgetSelectionTable.h"
#include "ZenTestMain.h"

// A trigger mapping of code 250 in the running window: the named selection
// it names is applied through the window and shown on the plan with its
// entry turned on.
class tst_PlanSelectionTrigger : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }

private slots:
    void entryOneAppliesSelectionOne()
    {
        QVERIFY(m_rig.open());
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        CZentrova5Project *project = CZentrova5Project::instance();
        QVERIFY(project);
        CFPXFixture *profile = project->GetProfile(QStringLiteral("_user/RgbPar.fpx2"), 0);
        QVERIFY(profile);
        QList<CDmxFixture *> fixtures;
        for (int i = 0; i < 3; ++i) {
            auto *fixture = new CDmxFixture(profile);
            // Addresses 1, 11 and 21 in the same universe, ten channels apart.
            fixture->setAddress(CDmxAddr(quint16(1 + 10 * i), 1));
            fixture->setPosition(QPoint(60 * i, 0));
            project->AddFixture(fixture);
            fixtures << fixture;
        }
        CFixtureGroup *group = project->fixtureGroupAt(window()->currentFixtureGroupIndex());
        QVERIFY(group);
        QList<CFixtureBeamSelectionsShow *> named;
        for (int i = 0; i < 2; ++i) {
            auto *selection = new CFixtureBeamSelectionsShow(QStringLiteral("S%1").arg(i + 1));
            // S1 takes the beam of the second fixture and S2 that of the third. The first fixture
            // is in neither, so an index that is off by one selects something visibly different.
            selection->addBeam(fixtures.at(i + 1)->beamAt(0));
            project->insertBeamSelection(selection);
            group->insertBeamSelection(selection, -1);
            named << selection;
        }
        window()->controlPanel()->updateView();
        QWidgetSelectionTable *table = window()->controlPanel()->fixtureView()->selectionTable();
        QCOMPARE(table->entries().size(), 2);

        CZentrova5TriggerHost host;
        CTriggerHost::install(&host);
        CTriggerSettingsOSC settings;
        // The entry number counts from 0, so 1 stands for S2 and should select the beam of
        // fixtures.at(2).
        CTriggerActionSelection(1, 250).perform(TriggerPress(), settings);
        // Uninstalled before the checks, because a failed one returns and ends the life of the
        // host on the stack.
        CTriggerHost::install(nullptr);

        QCOMPARE(project->activeBeamSelection(), named.at(1));
        QCOMPARE(project->currentBeamSelection().count(), 1);
        QCOMPARE(project->currentBeamSelection().itemAt(0)->beam, fixtures.at(2)->beamAt(0));
        QVERIFY(!table->entries().at(0)->isChecked());
        QVERIFY(table->entries().at(1)->isChecked());
        m_rig.close();
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_PlanSelectionTrigger test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PlanSelectionTrigger.moc"

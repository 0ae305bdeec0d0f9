/*
 * Checks a global trigger action against the real window, in both directions between SETUP and
 * CONTROL. Each run puts the window on the starting page, installs a trigger host for the length
 * of one perform call, and then compares the window, the project's edit state and the page button
 * with the target. The page number itself is the action's argument, so one value serves as both
 * input and expected result.
 */
#include "MainWindowRig.h"
#include "TriggerPress.h"

#include "CTriggerActionGlobal.h"
#include "CTriggerSettings.h"
#include "CZentrova5TriggerHost.h"
#include "QLiveWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QSetupWidget.h"
#include "ZenTestMain.h"

// A mapped input that changes the page moves the window there, as the page
// button would: the page shows, its button is checked and the engine's page
// record agrees.
class tst_PageTrigger : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }

private slots:
    void pageFollowsTheTrigger_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("SETUP to CONTROL") << int(QZentrova5MainWindow::SetupPage)
                                          << int(QZentrova5MainWindow::ControlPage);
        QTest::newRow("CONTROL to SETUP") << int(QZentrova5MainWindow::ControlPage)
                                          << int(QZentrova5MainWindow::SetupPage);
    }
    void pageFollowsTheTrigger()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QVERIFY(m_rig.open());
        window()->setActivePage(from);
        window()->OnUpdateView();
        // Confirms the starting page, since a window already on the target page would pass the
        // later checks without having moved.
        QCOMPARE(window()->setupWidget()->isVisibleTo(window()), from == QZentrova5MainWindow::SetupPage);

        CZentrova5TriggerHost host;
        CTriggerHost::install(&host);
        CTriggerSettingsOSC settings;
        const bool performed = CTriggerActionGlobal(to).perform(TriggerPress(), settings);
        // The host lives on the stack and a failed check returns at once, so it is uninstalled
        // before the checks that follow.
        CTriggerHost::install(nullptr);

        QVERIFY(performed);
        QCOMPARE(window()->activePage(), to);
        QCOMPARE(CZentrova5Project::instance()->editState().activePage, to);
        QCOMPARE(window()->setupWidget()->isVisibleTo(window()), to == QZentrova5MainWindow::SetupPage);
        QCOMPARE(window()->liveWidget()->isVisibleTo(window()), to == QZentrova5MainWindow::ControlPage);
        QVERIFY(window()->pageButton(to)->isChecked());
        m_rig.close();
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_PageTrigger test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PageTrigger.moc"

/*
 * Runs the main window through its save question and checks which panels its docks hold. The
 * question is modal, so a timer running inside the blocked call finds the open dialog and clicks
 * the answer of the current data row. What comes back is compared in three ways: the result of the
 * call, the dialogs counted and the modified flag of the window. The dock test builds the whole
 * window and looks the panels up as children of the docks.
 */
#include "CDockWidget.h"
#include "CKoProject.h"
#include "CLightBeamsEditor.h"
#include "CPositionsWizard.h"
#include "CPropertiesFixtures.h"
#include "CSaveChangesDialog.h"
#include "Ko2_MainWindow.h"
#include "ZenTestMain.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The main window asks the save question itself before a modified project
// is dropped, and goes on as the answer says.
class tst_MainWindowSaveQuestion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The factory is static state, so it is set before the first window is built and emptied
        // again in cleanupTestCase. It gives a bare widget for whichever view is asked for.
        Ko2_MainWindow::setViewFactory([](int, QWidget *parent) { return new QWidget(parent); });
    }

    void cleanupTestCase()
    {
        Ko2_MainWindow::setViewFactory({});
        delete CKoProject::instance();
    }

    void answers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<int>("otherDialogs");

        QTest::newRow("cancel keeps the project") << int(CSaveChangesDialog::Cancel) << "" << false << 0;
        QTest::newRow("no drops the changes") << int(CSaveChangesDialog::No) << "" << true << 0;
        // The save error is the one other dialog.
        QTest::newRow("yes with a failing save keeps the project")
            << int(CSaveChangesDialog::Yes) << "/proc/ko2-nowhere/show.ko2" << false << 1;
    }

    void answers()
    {
        QFETCH(int, answer);
        QFETCH(QString, path);
        QFETCH(bool, goesOn);
        QFETCH(int, otherDialogs);

        CKoProject::setInstance(new CKoProject);
        CKoProject::instance()->setFilePath(path);
        Ko2_MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setWindowModified(true);

        int questions = 0;
        int others = 0;
        QTimer answering;
        // maybeSave() blocks in the dialog's own event loop, so the answer has to come from a
        // timer that keeps firing there. A click placed after the call would come too late.
        connect(&answering, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *question = qobject_cast<CSaveChangesDialog *>(modal)) {
                ++questions;
                QTest::mouseClick(question->button(answer), Qt::LeftButton);
            } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
                // A dialog other than the question, such as the save error, is closed as well;
                // left open it would block maybeSave() and the test would hang.
                ++others;
                dialog->reject();
            }
        });
        answering.start(10);
        QCOMPARE(window.maybeSave(), goesOn);
        answering.stop();
        QCOMPARE(questions, 1);
        QCOMPARE(others, otherDialogs);
        // The modified flag goes away exactly when the window may go on: after No it is cleared,
        // after Cancel or a failed save it is kept.
        QCOMPARE(window.isWindowModified(), !goesOn);
    }

    // The wizard shares its place with the properties and the fixtures; the
    // light panel has a dock of its own, and so has the fixtures panel.
    void docksHoldPanels()
    {
        CKoProject::setInstance(new CKoProject);
        Ko2_MainWindow window;
        window.initialize();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The docks are checked in the build view, so the mode is toggled just when the window did
        // not start in it.
        if (!window.isBuildView())
            window.toggleViewMode();
        QVERIFY(window.isBuildView());
        CDockWidget *wizardDock = window.dock(Ko2_MainWindow::PositionsWizardDock);
        QVERIFY(wizardDock->findChild<CPositionsWizard *>());
        QVERIFY(window.dock(Ko2_MainWindow::VisualSettingsDock)->findChild<CLightBeamsEditor *>());
        QVERIFY(!window.dock(Ko2_MainWindow::VisualSettingsDock)->findChild<CPositionsWizard *>());
        QVERIFY(window.dock(Ko2_MainWindow::FixturesDock)->findChild<CPropertiesFixtures *>());
        // Qt returns the docks sharing a tab area with the given one, without that dock itself, so
        // the two others are looked for here.
        const QList<QDockWidget *> tabbed = window.tabifiedDockWidgets(wizardDock);
        QVERIFY(tabbed.contains(window.dock(Ko2_MainWindow::PropertiesDock)));
        QVERIFY(tabbed.contains(window.dock(Ko2_MainWindow::FixturesDock)));
    }
};

ZEN_TEST_MAIN(tst_MainWindowSaveQuestion)
#include "tst_MainWindowSaveQuestion.moc"

/*
 * Opens a project in two orders, with the screens built before and after the open, and requires
 * the window to end up the same. startAndOpen() prepares the settings and runs one order, shown()
 * turns the window's state into lines of text, and shownOnControl() does so again after a click on
 * CONTROL. Both runs share the one rig, so whatever is to be compared must be copied out before
 * the next run closes the window. Two more tests check that the plan fits an opened patch and that
 * building the screens again has no effect.
 */
#include "MainWindowRig.h"

#include "CFixture.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "QControlPanelWidget.h"
#include "QFixtureView.h"
#include "QLiveWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QSetupWidget.h"
#include "QTMCView2DWidget.h"
#include "QTouchWidget.h"
#include "QView2DItemFixture.h"
#include "ZenTestMain.h"

#include <QAction>

#include <algorithm>

// The program opens its start-up project before it builds the screens, so
// that the first frame does not wait for them. Screens built afterwards must
// show what screens built beforehand show, including what was done to the
// window in between, and a failed open must still say so.

namespace {

// A null scene is written as "-", so a gap in the selection shows up in the comparison instead of
// being dropped.
QString sceneNames(const QList<CSceneLive *> &scenes)
{
    QStringList names;
    for (const CSceneLive *scene : scenes)
        names << (scene ? scene->name() : QStringLiteral("-"));
    return names.join(QLatin1Char(','));
}

// What is done to the window between the open and the screens.
enum Action { NoAction, GoToSetupPage, EditModeOn, SelectSecondBank };

} // namespace

// The rig comes from the base class. window() reads its pointer on every call, because each run
// closes the window of the run before; do not keep a window or one of its widgets across
// startAndOpen().
class tst_ScreensAfterOpen : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }

    // Everything the screens show of the project and of the window's state,
    // one fact a line.
    QStringList shown() const
    {
        // Call this only once the screens exist, as it goes straight through the setup, live,
        // touch and control panel widgets. A new fact about the window needs one more line here to
        // be covered by both orders.
        QStringList out;
        QZentrova5MainWindow *w = window();
        // The file name alone is enough here; an empty path leaves the line without a name.
        out << QStringLiteral("path %1").arg(QFileInfo(w->projectPath()).fileName());
        out << QStringLiteral("modified %1").arg(w->isWindowModified());
        out << QStringLiteral("page %1").arg(w->activePage());
        out << QStringLiteral("pages shown %1 %2 %3")
                   .arg(w->setupWidget()->isVisible())
                   .arg(w->liveWidget()->isVisible())
                   .arg(w->getTouchWidget()->isVisible());
        // Relies on the page values being consecutive from SetupPage to TouchPage.
        for (int page = QZentrova5MainWindow::SetupPage; page <= QZentrova5MainWindow::TouchPage; ++page) {
            const QPXR5AdvancedPushButton *button = w->pageButton(page);
            out << QStringLiteral("button %1 checked %2 enabled %3 visible %4")
                       .arg(page)
                       .arg(button->isChecked())
                       .arg(button->isEnabled())
                       .arg(button->isVisible());
        }
        out << QStringLiteral("lock %1 action %2 %3")
                   .arg(w->lockIndex())
                   .arg(w->lockAction()->text())
                   .arg(w->lockAction()->isEnabled());
        out << QStringLiteral("edit %1 blind %2 scene %3")
                   .arg(w->isEditMode())
                   .arg(w->isBlindEditMode())
                   .arg(w->editedScene() ? w->editedScene()->name() : QString());
        // The bank tabs are seen on CONTROL only, and refill when it shows.
        out << QStringLiteral("selected %1 bank %2")
                   .arg(sceneNames(w->selectedLiveScenes()))
                   .arg(w->liveWidget()->isVisible() ? w->currentBankIndex() : -2);
        out << QStringLiteral("mapping %1").arg(w->mappingMode());
        QStringList fixtures;
        // Items that are not fixtures fail the cast and are left out.
        for (QView2DItem *item : w->controlPanel()->fixtureView()->view2D()->fixtureItems()) {
            if (auto *fixtureItem = dynamic_cast<QView2DItemFixture *>(item))
                fixtures << fixtureItem->fixture()->name();
        }
        // Sorted, so that the order in which the plan got its items does not matter; two fixtures
        // of the same name still give two entries.
        std::sort(fixtures.begin(), fixtures.end());
        out << QStringLiteral("plan %1").arg(fixtures.join(QLatin1Char(',')));
        QStringList recent;
        // Hidden actions are skipped, so the line holds just the entries a user can see in the
        // menu.
        for (const QAction *action : w->recentFileActions()) {
            if (action->isVisible())
                recent << action->text();
        }
        out << QStringLiteral("recent %1").arg(recent.join(QLatin1Char(',')));
        // The message boxes belong to the snapshot, so both orders have to show the same messages
        // in the same sequence.
        for (const MainWindowRig::Box &box : m_rig.boxes)
            out << QStringLiteral("box %1: %2").arg(box.title, box.text);
        return out;
    }

    // The same after the user clicks CONTROL; the window stays there.
    QStringList shownOnControl()
    {
        // Makes the bank comparable: while CONTROL is hidden, shown() writes -2 in place of the
        // bank index, and the real one appears only when this click shows the page. In the locked
        // rows both orders have to answer the click alike.
        QTest::mouseClick(window()->pageButton(QZentrova5MainWindow::ControlPage), Qt::LeftButton);
        return shown();
    }

    // Runs straight after the open, so in the late order it acts on a window that has no screens
    // yet.
    void act(int action)
    {
        switch (action) {
        case GoToSetupPage:
            window()->setActivePage(QZentrova5MainWindow::SetupPage);
            window()->OnUpdateView();
            break;
        case EditModeOn:
            window()->setEditMode(true);
            break;
        case SelectSecondBank: {
            CZentrova5Project *project = CZentrova5Project::instance();
            QList<CSceneLive *> scenes;
            // Without a second bank the list stays empty, and the calls below still set index 1
            // and an empty selection.
            if (CSceneBank *bank = project->bankAt(1)) {
                for (CScene *scene : *bank)
                    scenes << static_cast<CSceneLive *>(scene);
            }
            window()->setCurrentBankIndex(1);
            window()->setSelectedLiveScenes(scenes);
            break;
        }
        default:
            break;
        }
    }

    // The settings, then the project opened with the command of the row.
    bool startAndOpen(bool screensFirst, int lock, const QString &file, bool previous, int action)
    {
        // The order counts: the old window is closed, then the ini and the lock are written, and
        // the new window starts last so that it can read them. The ini is written in every row,
        // with empty content when no previous project is wanted, so both runs of a row start from
        // the same settings.
        m_rig.close();
        QByteArray ini;
        if (previous)
            ini = "[StartupPreferences]\nLoadPrevious=true\n[files]\nrecentFileList=" + file.toUtf8() + "\n";
        if (!m_rig.writeIni(ini))
            return false;
        // Lock 0 writes nothing; the rows use 2 for CONTROL and 4 for TOUCH. The block ends the
        // life of the settings object before the window starts.
        if (lock != 0) {
            QGlobalIni settings;
            settings.setValue(QStringLiteral("LockIndex"), lock);
            settings.setValue(QStringLiteral("LockHash"), MainWindowRig::abcHash());
        }
        // With previous set, the path comes from the recent file list in the ini and not from an
        // argument; with neither, nothing is opened. The result of openProject() is not checked
        // here because some rows are meant to fail, and the action follows even then.
        const auto open = [&] {
            if (previous)
                window()->loadPreviousProject();
            else if (!file.isEmpty())
                window()->openProject(file);
            act(action);
        };
        if (screensFirst) {
            if (!m_rig.start())
                return false;
            open();
            return true;
        }
        // Here the rig calls open between making the window and building its screens.
        return m_rig.startWithScreensAfter(open);
    }

private slots:
    void screensShowWhatWasOpened_data()
    {
        QTest::addColumn<int>("lock");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<int>("action");

        const QString sample = projectData(QStringLiteral("sample.pxr"));
        QTest::newRow("nothing opened") << 0 << QString() << false << int(NoAction);
        QTest::newRow("opened") << 0 << sample << false << int(NoAction);
        QTest::newRow("previous project") << 0 << sample << true << int(NoAction);
        QTest::newRow("CONTROL locked") << 2 << sample << false << int(NoAction);
        QTest::newRow("TOUCH locked") << 4 << sample << false << int(NoAction);
        QTest::newRow("missing file") << 0 << projectData(QStringLiteral("no such project.pxr")) << false
                                      << int(NoAction);
        // Only a marker: the test replaces it with the path of a file it writes into the rig's
        // directory.
        QTest::newRow("damaged file") << 0 << QStringLiteral("damaged") << false << int(NoAction);
        QTest::newRow("missing previous project")
            << 0 << projectData(QStringLiteral("no such project.pxr")) << true << int(NoAction);
        QTest::newRow("page changed before the screens") << 0 << sample << false << int(GoToSetupPage);
        QTest::newRow("edit mode before the screens") << 0 << sample << false << int(EditModeOn);
        QTest::newRow("bank chosen before the screens") << 0 << sample << false << int(SelectSecondBank);
        QTest::newRow("new project, page changed") << 0 << QString() << false << int(GoToSetupPage);
        QTest::newRow("locked, page changed") << 2 << sample << false << int(GoToSetupPage);
    }

    void screensShowWhatWasOpened()
    {
        QFETCH(int, lock);
        QFETCH(QString, file);
        QFETCH(bool, previous);
        QFETCH(int, action);
        if (file == QLatin1String("damaged")) {
            file = m_rig.dir.filePath(QStringLiteral("damaged.pxr"));
            QFile damaged(file);
            QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QByteArray bytes;
            {
                // The sample is cut in half, so the file begins like a proper project and breaks
                // off in the middle. Both files are closed at the end of their blocks, which gets
                // the bytes to disk before the window opens the damaged one.
                QFile sample(projectData(QStringLiteral("sample.pxr")));
                QVERIFY(sample.open(QIODevice::ReadOnly));
                bytes = sample.readAll();
            }
            damaged.write(bytes.left(bytes.size() / 2));
        }

        // Compared as the event loop leaves them, as it runs next in the
        // program: views that refill on their next refresh are not told apart.
        QVERIFY(startAndOpen(true, lock, file, previous, action));
        QTest::qWait(100);
        // Two snapshots in one list: the state the open left, then the state after the click on
        // CONTROL.
        QStringList before = shown();
        before += shownOnControl();
        // Read now, because the second run writes the ini anew.
        const QStringList recentBefore = m_rig.setting(QStringLiteral("files/recentFileList")).toStringList();
        QVERIFY(startAndOpen(false, lock, file, previous, action));
        QTest::qWait(100);
        QStringList after = shown();
        after += shownOnControl();
        QCOMPARE(after, before);
        QCOMPARE(m_rig.setting(QStringLiteral("files/recentFileList")).toStringList(), recentBefore);

        // What the rows are about did happen.
        const bool opens = !file.isEmpty() && QFileInfo(file).fileName() != QLatin1String("no such project.pxr")
                           && QFileInfo(file).fileName() != QLatin1String("damaged.pxr");
        // From here on the checks concern the second run, the one with the late screens. They keep
        // a row from passing just because both orders did nothing: a failed open leaves the path
        // empty, a good one brings fixtures.
        QCOMPARE(window()->projectPath().isEmpty(), !opens);
        if (opens)
            QVERIFY(!CZentrova5Project::instance()->GetFixtures().isEmpty());
        // A missing previous project is exempt: no message is demanded for it, only that both
        // orders behave the same.
        if (!file.isEmpty() && !opens && !previous)
            QVERIFY2(!m_rig.boxes.isEmpty(), "a failed open says so");
        // SetupPage is 0. The line comes from the first of the two snapshots, taken before the
        // click on CONTROL left the page.
        if (action == GoToSetupPage)
            QVERIFY2(after.contains(QStringLiteral("page 0")), qPrintable(after.join(QLatin1Char('|'))));
        // The window is on CONTROL by now, so this is the bank chosen before the tabs existed.
        if (action == SelectSecondBank && CZentrova5Project::instance()->bankAt(1))
            QCOMPARE(window()->currentBankIndex(), 1);
    }

    // Whatever the plan showed before, an opened patch is all in view: its
    // items lie inside what the plan's widget shows, and they stay there when
    // the panels settle to another size, until the user moves the plan.
    void openFitsThePatch_data()
    {
        QTest::addColumn<bool>("screensFirst");
        QTest::newRow("screens built first") << true;
        QTest::newRow("screens built after the open") << false;
    }
    void openFitsThePatch()
    {
        QFETCH(bool, screensFirst);
        const QString sample = projectData(QStringLiteral("sample.pxr"));
        if (screensFirst) {
            QVERIFY(m_rig.open());
            QTMCView2DWidget *plan = window()->controlPanel()->fixtureView()->view2D();
            // Doubles the scale and moves the plan far away, so the items can only be in view
            // later if the open itself fits them.
            plan->setScale(2.0);
            plan->setTranslation(QPointF(-5000, -5000));
            window()->openProject(sample);
        } else {
            // In this order there is no plan to move beforehand; it is first built after the
            // project is open.
            QVERIFY(m_rig.startWithScreensAfter([this, sample] { window()->openProject(sample); }));
        }
        QTest::qWait(50);
        QTMCView2DWidget *plan = window()->controlPanel()->fixtureView()->view2D();
        QVERIFY(!plan->fixtureItems().isEmpty());
        QVERIFY(plan->fitsUntilMoved());
        // Maps two opposite corners of the widget to plan coordinates, and normalises the
        // rectangle in case an axis runs the other way. The size is read on each call, so the same
        // check works after the resize.
        const auto allInView = [plan] {
            const QRect shown(plan->mapToPlan(QPoint(0, 0)), plan->mapToPlan(QPoint(plan->width(), plan->height())));
            return shown.normalized().contains(plan->itemsBoundingRect());
        };
        QVERIFY(allInView());
        // With the old scale, half the width and height could cut items off; the plan has to fit
        // them again by itself.
        plan->resize(plan->width() / 2, plan->height() / 2);
        QVERIFY(allInView());
        // The user's own zoom is kept.
        plan->zoomIn();
        QVERIFY(!plan->fitsUntilMoved());
    }

    // The screens can be built once only; a second call changes nothing.
    void screensAreBuiltOnce()
    {
        QVERIFY(m_rig.startWithScreensAfter([this] { window()->openProject(projectData(QStringLiteral("sample.pxr"))); }));
        QControlPanelWidget *panel = window()->controlPanel();
        const QStringList before = shown();
        // The rig has already built the screens, so this is the second call. An unchanged panel
        // pointer shows that nothing was replaced, and the equal snapshot that nothing was reset.
        window()->buildScreens();
        QCOMPARE(window()->controlPanel(), panel);
        QCOMPARE(shown(), before);
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Has to be set before the application object is made, since Qt picks its platform plugin in
    // that constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_ScreensAfterOpen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ScreensAfterOpen.moc"

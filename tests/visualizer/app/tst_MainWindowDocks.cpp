/*
 * Checks the main window's docks, their saved layout records and its two overlays by driving real
 * Ko2_MainWindow objects and reading back what they show. One CKoConfiguration serves the whole
 * run as the installed instance, and its dock records are zeroed before each test function, so a
 * layout recorded by one test cannot reach the next. Tests that need the docks on screen first
 * bring their own window into build view through a shared helper. The engine lock test starts this
 * same program again as a child process, because one of its two cases is expected to end the
 * process.
 */
#include "CDockWidget.h"
#include "CKoConfiguration.h"
#include "Ko2_MainWindow.h"
#include "QBusyIndicator.h"
#include "QMessageWidget.h"
#include "QTimerLocker.h"
#include "TestRequirements.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <QtTest>

#include "ZenTestMain.h"

#include <optional>

namespace {

// Set only in the child's environment, where it carries "held" or "free". It tells
// overlayQuestionInChild which case to run and keeps the child from starting a child of its own.
constexpr char kOverlayChild[] = "ZEN_OVERLAY_QUESTION_CHILD";

// The window on screen with its docks as the build view shows them.
bool mainWindowDocksBuildView(Ko2_MainWindow &window)
{
    window.resize(1200, 800);
    window.initialize();
    // After initialize() a window is in live view with its docks hidden, as viewModes checks.
    // Toggling without asking first would hide the docks again if the window were already in build
    // view.
    if (!window.isBuildView())
        window.toggleViewMode();
    window.show();
    // False means the window was not exposed in time. Callers wrap this in QVERIFY, because widths
    // and tab groups are only settled once the window is laid out on screen.
    return QTest::qWaitForWindowExposed(&window);
}

} // namespace

class TestMainWindowDocks : public QObject
{
    Q_OBJECT

    CKoConfiguration *m_configuration = nullptr;

private slots:
    void initTestCase()
    {
        m_configuration = CKoConfiguration::createDefault();
        CKoConfiguration::setInstance(m_configuration);
    }

    void cleanupTestCase()
    {
        // The instance pointer is cleared before the object is deleted, so it does not point at
        // freed memory in between.
        CKoConfiguration::setInstance(nullptr);
        delete m_configuration;
    }

    // Qt Test runs this before each test function and each data row. The modified flag is cleared
    // as well, so that recordLayout sees only the changes its own window makes.
    void init()
    {
        for (auto &record : m_configuration->dockLayout)
            std::fill(std::begin(record), std::end(record), 0);
        m_configuration->setModified(false);
    }

    // Each dock: its title, id, scrolling and title bar.
    void docks_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<bool>("ownTitleBar");
        // Each id is the single bit 1 << index, so index 3 gives 8. Distinct bits let the ids of a
        // whole tab group be added into one number, which recordLayout relies on.
        QTest::newRow("visual settings") << 0 << "Visual Settings" << 1 << false << true;
        QTest::newRow("objects") << 1 << "Objects" << 2 << false << true;
        QTest::newRow("properties") << 2 << "Properties" << 4 << true << false;
        QTest::newRow("positions wizard") << 3 << "Positions wizard" << 8 << true << false;
        QTest::newRow("fixtures") << 4 << "Fixtures" << 16 << true << false;
    }

    void docks()
    {
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(int, id);
        QFETCH(bool, scrolls);
        QFETCH(bool, ownTitleBar);
        Ko2_MainWindow window;
        QVERIFY(mainWindowDocksBuildView(window));

        CDockWidget *dock = window.dock(index);
        QVERIFY(dock);
        QCOMPARE(dock->id(), id);
        QCOMPARE(dock->index(), index);
        QCOMPARE(dock->windowTitle(), title);
        // No features means the user cannot close, move or float a dock; only code can, as
        // resetToDefault does.
        QCOMPARE(dock->features(), QDockWidget::NoDockWidgetFeatures);
        QCOMPARE(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        QCOMPARE(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
        QVERIFY(dock->width() >= 380);
        QCOMPARE(!!dock->scrollArea(), scrolls);
        QCOMPARE(!!dock->titleBarWidget(), ownTitleBar);
        if (ownTitleBar) {
            QCOMPARE(dock->titleBarWidget()->objectName(), QStringLiteral("gpbTitleBar"));
            QCOMPARE(dock->titleLabel()->text(), title);
        }
        // A panel put into a scrolling dock sits in its scroll area.
        auto *panel = new QLabel(QStringLiteral("panel"));
        dock->setContentWidget(panel);
        // Without a scroll area the panel is the dock's own widget. Either way Qt makes it a
        // descendant of the dock, so it is deleted with the window.
        QCOMPARE(scrolls ? dock->scrollArea()->widget() : dock->widget(), panel);
    }

    // Properties, Fixtures and Positions wizard share one tab group; no dock
    // can be made narrower than 380.
    void arrangement()
    {
        Ko2_MainWindow window;
        QVERIFY(mainWindowDocksBuildView(window));
        // Qt returns the other docks of the group and leaves out the one asked about, so a group
        // of three gives two.
        QList<QDockWidget *> group = window.tabifiedDockWidgets(window.dock(Ko2_MainWindow::PropertiesDock));
        QCOMPARE(group.size(), 2);
        QVERIFY(group.contains(window.dock(Ko2_MainWindow::FixturesDock)));
        QVERIFY(group.contains(window.dock(Ko2_MainWindow::PositionsWizardDock)));
        QVERIFY(window.tabifiedDockWidgets(window.dock(Ko2_MainWindow::VisualSettingsDock)).isEmpty());
        QVERIFY(window.tabifiedDockWidgets(window.dock(Ko2_MainWindow::ObjectsDock)).isEmpty());
        QStringList tabs;
        for (QTabBar *bar : window.findChildren<QTabBar *>()) {
            for (int i = 0; i < bar->count(); ++i)
                tabs << bar->tabText(i);
        }
        // Sorted because only the set of tabs matters here, not their order in the bar.
        tabs.sort();
        QCOMPARE(tabs, QStringList({"Fixtures", "Positions wizard", "Properties"}));
        QCOMPARE(window.tabPosition(Qt::RightDockWidgetArea), QTabWidget::North);

        CDockWidget *dock = window.dock(Ko2_MainWindow::ObjectsDock);
        // Narrowing is tried through the window's layout and then on the dock directly. The lone
        // dock below has no main window, so there the limit must come from the dock itself.
        window.resizeDocks({dock}, {120}, Qt::Horizontal);
        dock->resize(100, dock->height());
        QVERIFY(dock->width() >= 380);
        CDockWidget lone(QStringLiteral("Lone"), 1, nullptr, false);
        lone.resize(100, 100);
        QVERIFY(lone.width() >= 380);
    }

    // Live view hides the docks, build view shows them all.
    void viewModes()
    {
        Ko2_MainWindow window;
        window.initialize();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Three docks share a tab group, so some lie behind others. isHidden() asks whether a dock
        // was hidden explicitly, not whether it can be seen.
        for (int i = 0; i < Ko2_MainWindow::DockCount; ++i)
            QVERIFY(window.dock(i)->isHidden());
        window.viewModeAction()->trigger();
        for (int i = 0; i < Ko2_MainWindow::DockCount; ++i)
            QVERIFY(!window.dock(i)->isHidden());
        window.viewModeAction()->trigger();
        for (int i = 0; i < Ko2_MainWindow::DockCount; ++i)
            QVERIFY(window.dock(i)->isHidden());
    }

    // The records: place, area, visibility and the ids of the tab group;
    // a dock outside a main window records the fixed place.
    void recordLayout()
    {
        Ko2_MainWindow window;
        QVERIFY(mainWindowDocksBuildView(window));
        // Closing the window is what writes the records here, and they must still say visible.
        QVERIFY(window.close());
        const int right = int(Qt::RightDockWidgetArea);
        // The last number adds up the ids of the other docks in the group. Properties (4) records
        // 8 + 16 = 24 and Positions wizard (8) records 4 + 16 = 20, while a dock without a group
        // records 0.
        QCOMPARE(QVector<int>(m_configuration->dockLayout[2], m_configuration->dockLayout[2] + 5),
                 QVector<int>({window.dock(2)->x(), window.dock(2)->y(), right, 1, 8 + 16}));
        QCOMPARE(m_configuration->dockLayout[3][4], 4 + 16);
        QCOMPARE(m_configuration->dockLayout[0][2], right);
        QCOMPARE(m_configuration->dockLayout[0][4], 0);
        QVERIFY(m_configuration->modified);

        // The closed window's docks are hidden now; recorded twice, nothing
        // differs the second time and the configuration stays clean.
        for (int i = 0; i < 4; ++i)
            window.dock(i)->recordLayout();
        QCOMPARE(m_configuration->dockLayout[2][3], 0);
        // The first round may change the visibility from 1 to 0 and mark the configuration
        // modified, so the flag is cleared before the round that must change nothing.
        m_configuration->setModified(false);
        for (int i = 0; i < 4; ++i)
            window.dock(i)->recordLayout();
        QVERIFY(!m_configuration->modified);

        for (int index = 0; index < 4; ++index) {
            QWidget holder;
            // The id picks the record: 1 << 2 = 4 writes dockLayout[2]. The dock is declared after
            // its holder, so it is destroyed first and the holder does not delete it a second
            // time.
            CDockWidget dock(QStringLiteral("Loose"), 1 << index, &holder, false);
            dock.recordLayout();
            QCOMPARE(QVector<int>(m_configuration->dockLayout[index], m_configuration->dockLayout[index] + 5),
                     QVector<int>({50, 50, 0, 0, 0}));
        }
        // The fifth dock has no record.
        CDockWidget fixtures(QStringLiteral("Fixtures"), 16, nullptr, true);
        // There is nothing to compare; the call only has to return.
        fixtures.recordLayout();
    }

    // The default arrangement brings floating and hidden docks back.
    void resetToDefault()
    {
        Ko2_MainWindow window;
        QVERIFY(mainWindowDocksBuildView(window));
        window.dock(Ko2_MainWindow::ObjectsDock)->setFloating(true);
        window.dock(Ko2_MainWindow::VisualSettingsDock)->hide();
        window.onResetAllWindowToDefaultTriggered();
        for (int i = 0; i < 4; ++i) {
            QVERIFY(!window.dock(i)->isFloating());
            QVERIFY(!window.dock(i)->isHidden());
            QCOMPARE(window.dockWidgetArea(window.dock(i)), Qt::RightDockWidgetArea);
        }
        QVERIFY(window.tabifiedDockWidgets(window.dock(Ko2_MainWindow::PropertiesDock))
                    .contains(window.dock(Ko2_MainWindow::PositionsWizardDock)));
    }

    // The veil: black at alpha 180 over the whole window, the dialog in its
    // middle, through a resize; hidden again when the dialog ends.
    void messageOverlay()
    {
        Ko2_MainWindow window;
        auto *centre = new QWidget;
        // Without this the widget would not paint its palette colour, and the veil's shade could
        // not be measured against white.
        centre->setAutoFillBackground(true);
        QPalette palette = centre->palette();
        palette.setColor(QPalette::Window, Qt::white);
        centre->setPalette(palette);
        window.setCentralWidget(centre);
        window.setContentsMargins(0, 0, 0, 0);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto *dialog = new QDialog;
        dialog->setFixedSize(120, 60);
        QRect coveredAtFirst;
        QPoint dialogCentreAtFirst;
        QRect coveredAfterResize;
        QPoint dialogCentreAfterResize;
        QColor corner;
        QColor underDialog;
        // execInOverlay() returns only when the dialog ends, so the checks must run from its event
        // loop. Values are only stored here and compared afterwards: a failing QCOMPARE would
        // leave the lambda before done(3), and the dialog would stay open.
        QTimer::singleShot(0, dialog, [&] {
            QMessageWidget *overlay = window.messageOverlay();
            coveredAtFirst = overlay->isVisible() ? overlay->geometry() : QRect();
            dialogCentreAtFirst = dialog->geometry().center();
            const QImage image = window.grab().toImage();
            corner = image.pixelColor(3, 3);
            // This point lies inside the dialog but must show the veil's shade too, so the dialog
            // may not paint a background of its own there.
            underDialog = image.pixelColor(dialog->mapTo(&window, QPoint(5, 5)));
            window.resize(600, 500);
            coveredAfterResize = overlay->geometry();
            dialogCentreAfterResize = dialog->geometry().center();
            dialog->done(3);
        });
        // 3 is neither Accepted (1) nor Rejected (0), so it shows that the dialog's own result is
        // passed through.
        QCOMPARE(window.execInOverlay(dialog), 3);
        QCOMPARE(coveredAtFirst, QRect(0, 0, 400, 300));
        QCOMPARE(dialogCentreAtFirst, QRect(0, 0, 400, 300).center());
        QCOMPARE(coveredAfterResize, QRect(0, 0, 600, 500));
        QCOMPARE(dialogCentreAfterResize, QRect(0, 0, 600, 500).center());
        // White under black at 180 of 255 keeps 75 of 255.
        for (const QColor &sample : {corner, underDialog}) {
            QVERIFY2(qAbs(sample.red() - 75) <= 2 && sample.red() == sample.green() && sample.green() == sample.blue(),
                     qPrintable(sample.name()));
        }
        QVERIFY(window.messageOverlay()->isHidden());
        QVERIFY(!window.messageOverlay()->content());
        // The dialog outlives its run as a child of the overlay.
        QCOMPARE(dialog->parentWidget(), window.messageOverlay());
    }

    // The dialog in the veil is a child, which the application's check of
    // modal windows does not see: the veil checks itself. Asked with the
    // engine lock held, the suite stops at once and names the holder.
    void overlayQuestionNeedsAFreeLock_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("lock held") << true;
        QTest::newRow("lock free") << false;
    }
    void overlayQuestionNeedsAFreeLock()
    {
        QFETCH(bool, held);
        if (qEnvironmentVariableIsSet(kOverlayChild))
            QSKIP("the child runs overlayQuestionInChild");
        // The child inherits this variable through systemEnvironment().
        QVERIFY(qEnvironmentVariableIsSet("ZEN_LOCKED_QUESTION_FATAL"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kOverlayChild), held ? QStringLiteral("held") : QStringLiteral("free"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    zentest::childArguments({QStringLiteral("overlayQuestionInChild")}));
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        // The exit code means something only after a normal exit, so a crash is checked first. The
        // holder's name in the output then tells the expected stop from other failures.
        QCOMPARE(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, held);
        QCOMPARE(output.contains("asked with the engine lock held by tst_MainWindowDocks holder"), held);
    }
    void overlayQuestionInChild()
    {
        const QString hold = qEnvironmentVariable(kOverlayChild);
        if (hold.isEmpty())
            ZEN_RUNS_IN_CHILD_ONLY("runs in the child of overlayQuestionNeedsAFreeLock");
        Ko2_MainWindow window;
        window.resize(400, 300);
        auto *dialog = new QDialog;
        QTimer::singleShot(0, dialog, [dialog] { dialog->done(3); });
        // Optional, so that the lock is taken only in the held case yet stays held across
        // execInOverlay(). It is released before the window is destroyed.
        std::optional<QTimerLocker> lock;
        if (hold == QLatin1String("held"))
            lock.emplace("tst_MainWindowDocks holder");
        QCOMPARE(window.execInOverlay(dialog), 3);
    }

    // The busy overlay covers the window with the wait cursor until it is
    // hidden again.
    void busyMessage()
    {
        Ko2_MainWindow window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showBusyMessage(QStringLiteral("Loading project..."));
        QVERIFY(window.isBusy());
        QCOMPARE(window.busyIndicator()->geometry(), window.rect());
        QCOMPARE(window.busyIndicator()->messages(), QStringList({"Loading project..."}));
        QCOMPARE(window.cursor().shape(), Qt::WaitCursor);
        // Resized while busy, to check that the overlay follows the window.
        window.resize(500, 350);
        QCOMPARE(window.busyIndicator()->geometry(), QRect(0, 0, 500, 350));
        window.hideBusyMessage();
        QVERIFY(!window.isBusy());
        QVERIFY(!window.busyIndicator()->isRunning());
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    }
};

ZEN_TEST_MAIN(TestMainWindowDocks)
#include "tst_MainWindowDocks.moc"

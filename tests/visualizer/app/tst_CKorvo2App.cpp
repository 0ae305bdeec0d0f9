/*
 * Drives one application object against a separate peer process that plays the controller. The
 * peer is told what to publish, the link carries it over, and the tests wait until the
 * application's DMX frame, language or project shows the result; other tests call the slots or
 * send timer events directly and count repaints. Application, engine, project, configuration and
 * peer are shared by all tests, so a test puts back what it changes. The slots run in the order of
 * declaration: the first connects the controller, and the last test ends it.
 */
#include "CEngine.h"
#include "CKoConfiguration.h"
#include "CKoProject.h"
#include "CKorvo2App.h"
#include "CDirectoryPath.h"
#include "CSceneLock.h"
#include "IProjectObserver.h"
#include "ITranslatable.h"
#include "Ko2_MainWindow.h"
#include "QTimerLocker.h"

#include "../../devices/link/Zov3E2TestSupport.h"
#include "CDmxDataLink.h"
#include "CFixtureAddr.h"
#include "Zov3E2_SharedSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include "ZenTestMain.h"

namespace {

// The path is relative to the test program, and applicationDirPath() needs an existing application
// object, so this may be called only after ZEN_TEST_ENTRY has built one.
QString controllerPeerProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../devices/Korvo2/Korvo2");
}

// Stands in for a 3D view and draws nothing. Qt merges update() calls that are still pending, so
// the count tells how often a picture was made, not how often one was asked for.
class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// The renderer's levels at their targets: no fade runs that a tick would
// have to show.
void settleLevels()
{
    CEngine *engine = CEngine::instance();
    engine->setAmbientLevel(engine->ambientTarget());
    engine->setBeamLevel(engine->beamTarget());
    engine->setFogLevel(engine->fogTarget());
}

// Delivers the repaints that update() asked for, so that none is pending.
void flushRepaints(QWidget *view)
{
    // Qt posts the request to the top-level window, so one call serves all views in that window;
    // tests with two views flush through one and read both counters.
    QCoreApplication::sendPostedEvents(view->window(), QEvent::UpdateRequest);
}

// Two views side by side in the window, the first its main one.
void showTwoViews(Ko2_MainWindow &window, PaintCounter *&first, PaintCounter *&second)
{
    // The window takes over the frame and the layout gives the frame both views, so the returned
    // pointers are valid only as long as the window lives.
    auto *frame = new QWidget;
    first = new PaintCounter;
    second = new PaintCounter;
    auto *layout = new QHBoxLayout(frame);
    layout->addWidget(first);
    layout->addWidget(second);
    window.setCentralWidget(frame);
    window.addView(first);
    window.addView(second);
    window.show();
}

// No test registers the log: being constructed is enough to receive events. It must therefore
// exist before the step whose events are to be counted.
class ProjectEventLog : public IProjectObserver
{
public:
    void onProjectEvent(CKoProject *, ProjectEvent event) override { events << int(event); }
    QList<int> events;
};

} // namespace

// The application object against the link's peer program as its controller.
class tst_CKorvo2App : public QObject
{
    Q_OBJECT
public:
    explicit tst_CKorvo2App(const QString &folder) : m_folder(folder) {}

private:
    CKorvo2App *app() const { return CKorvo2App::instance(); }

    // Counts deliveries of a link signal on the GUI thread. Connected after
    // the application's own slot, so a count that moved means the slot ran.
    int &deliveries(void (CZov3E2::*signal)())
    {
        // Each call starts a new count at 0. The connection is not cut when the test function
        // ends, so the number has to live as long as this object and cannot be a local of the
        // caller.
        auto *count = new int(0);
        m_counts.emplace_back(count);
        connect(app()->link(), signal, this, [count] { ++*count; }, Qt::QueuedConnection);
        return *count;
    }

    // The link reports the controller's patch on connecting; no box may wait
    // for an answer in a test.
    void declineQuestions()
    {
        // Questions reach the user by two ways, the application's and the project's, and both need
        // an answer. A test that installs its own runner calls this again afterwards.
        app()->setMessageAnswer([](QWidget *, QMessageBox::Icon, const QString &, const QString &,
                                   QMessageBox::StandardButtons) { return int(QMessageBox::No); });
        CKoProject::setMessageBoxRunner([](QMessageBox &) { return int(QMessageBox::No); });
    }

    // The universe counts from 0 here but from 1 in CDmxAddr: publish(39, 40) shows up at universe
    // 40. The reply "universe 1" is an acknowledgement, the same for any universe. True means that
    // the controller took the level; the frame arrives later, so callers wait for the value.
    bool publish(int universe, int level)
    {
        return m_controller.ask(QStringLiteral("universe %1 %2").arg(universe).arg(level))
               == QLatin1String("universe 1");
    }

    bool controllerPresent()
    {
        // The peer has to be polled before the link is asked, so a wait on this function polls
        // again with each try.
        m_controller.poll();
        return app()->isControllerPresent();
    }

private slots:
    void initTestCase()
    {
        // Segments and folder are redirected before init() and setupLink(), so that the
        // application starts with the test's own.
        useOwnSegments();
        setApplicationFolderOverride(m_folder);
        QVERIFY(app()->init());
        QVERIFY(CKoConfiguration::instance());
        QVERIFY(app()->logger());
        QVERIFY(app()->buildDate().isValid());
        QCOMPARE(QSurfaceFormat::defaultFormat().samples(), 4);
        QCOMPARE(QSurfaceFormat::defaultFormat().majorVersion(), 3);
        QCOMPARE(QSurfaceFormat::defaultFormat().minorVersion(), 2);
        QVERIFY(QSurfaceFormat::defaultFormat().testOption(QSurfaceFormat::DebugContext));
        // Must come before setupLink(), because the patch report that raises the question follows
        // the connection.
        declineQuestions();
        QVERIFY(m_controller.start({QStringLiteral("--peer"), QStringLiteral("controller")},
                                   controllerPeerProgram()));
        // The controller already runs, but without a link the application cannot see it.
        QVERIFY(!app()->isControllerPresent());
        app()->setupLink();
        CZov3E2 *link = app()->link();
        QVERIFY(link);
        // A second call must keep the existing link, as signal connections and the tests hang on
        // that object.
        app()->setupLink();
        QCOMPARE(app()->link(), link);
        QTRY_VERIFY_WITH_TIMEOUT(controllerPresent(), 5000);
    }

    void cleanupTestCase()
    {
        // The last test quits the controller itself; it still runs here only if that test was not
        // reached or was left out.
        if (m_controller.process.state() != QProcess::NotRunning)
            QVERIFY(m_controller.quit());
        setApplicationFolderOverride(QString());
        CKoProject::setMessageBoxRunner(nullptr);
    }

    void framesFollowController_data()
    {
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("level");
        QTest::newRow("1:1 is byte 0") << 1 << 1 << 11;
        // Byte (40 - 1) * 512 + (512 - 1) = 20479 is the last of the 20480 in the frames. 41:1
        // would be byte 20480, so it has to read as 0, as does 0:0, which lies before the start.
        QTest::newRow("40:512 is byte 20479") << 40 << 512 << 40;
        QTest::newRow("41:1 is beyond the frames") << 41 << 1 << 0;
        QTest::newRow("0:0 is no address") << 0 << 0 << 0;
    }
    void framesFollowController()
    {
        QFETCH(int, universe);
        QFETCH(int, address);
        QFETCH(int, level);
        QVERIFY(publish(0, 11));
        QVERIFY(publish(39, 40));
        QTRY_COMPARE_WITH_TIMEOUT(int(app()->dmxValue(CDmxAddr(quint16(address), quint16(universe)))), level, 5000);
        QCOMPARE(int(app()->dmxBuffer()[0]), 11);
        QCOMPARE(int(app()->dmxBuffer()[CKorvo2App::FrameBytes - 1]), 40);
    }

    void framesSkippedUnderProjectLock()
    {
        QVERIFY(publish(0, 1));
        QTRY_COMPARE_WITH_TIMEOUT(int(app()->dmxValue(CDmxAddr(1, 1))), 1, 5000);
        int &frames = deliveries(&CZov3E2::onDmxDataReceived);
        {
            // Held in a block of its own, so the lock goes before the value is awaited below. A
            // delivery counted while the value is still 1 proves that the slot ran and left the
            // frame alone.
            CSceneLockGuard loading(true, true);
            QVERIFY(publish(0, 2));
            QTRY_VERIFY_WITH_TIMEOUT(frames > 0, 5000);
            QCOMPARE(int(app()->dmxValue(CDmxAddr(1, 1))), 1);
        }
        // The controller sends nothing more while its frame stands still:
        // the frame that came under the lock is fetched once it goes.
        QTRY_COMPARE_WITH_TIMEOUT(int(app()->dmxValue(CDmxAddr(1, 1))), 2, 5000);
        QVERIFY(publish(0, 3));
        QTRY_COMPARE_WITH_TIMEOUT(int(app()->dmxValue(CDmxAddr(1, 1))), 3, 5000);
    }

    // A mark beyond the 40 universes copies them all and nothing more.
    void highWaterMarkBeyondFrames()
    {
        // Writes to the shared segment directly and then calls the slot by hand, with no signal
        // from the controller. The mark of 100000 exceeds the 20480 bytes of the frames, so the
        // copy has to be bounded by the frames and not by the mark.
        CDmxDataLink::Segment *segment = app()->link()->dmxData()->segment();
        QVERIFY(segment->update([](zov3e2::SDmxData &record) {
            std::memset(record.levels, 0x5a, sizeof(record.levels));
            record.highWaterMark = 100000;
            return true;
        }));
        app()->onZov3E2DmxDataReceived();
        QCOMPARE(int(app()->dmxValue(CDmxAddr(512, 40))), 0x5a);
        QCOMPARE(int(app()->dmxValue(CDmxAddr(1, 41))), 0);
        QVERIFY(publish(39, 0));
    }

    void fixturesChangedDroppedWhileImporting()
    {
        // With automatic import the question would not be asked, and this test works from inside
        // that question.
        CKoConfiguration::instance()->setAlwaysImportPatch(false);
        ProjectEventLog log;
        int questions = 0;
        // The question waits for a person with every lock free, the output
        // going on; the import stays marked as running all the same.
        bool unlocked = false;
        CKoProject::setMessageBoxRunner([&](QMessageBox &box) {
            if (!box.text().contains(QStringLiteral("patch has changed")))
                return int(QMessageBox::Ok);
            ++questions;
            unlocked = isProjectUnlocked() && isRenderUnlocked() && !QTimerLocker::heldByThisThread()
                       && CKoProject::instance()->isLoading();
            // Reports a second change while the first waits for its answer. Were it not dropped,
            // it would ask again and the count would pass 1.
            app()->onZov3E2FixturesChanged();
            return int(QMessageBox::Yes);
        });
        int &changes = deliveries(&CZov3E2::onFixturesChanged);
        QCOMPARE(m_controller.ask(QStringLiteral("patch 1 {6a1b5a52-0000-4000-8000-000000000001}")),
                 QStringLiteral("patch 1"));
        QTRY_VERIFY_WITH_TIMEOUT(changes > 0, 5000);
        // The runner above refers to locals of this function, so it has to be replaced before they
        // go.
        declineQuestions();
        QCOMPARE(questions, 1);
        QVERIFY(unlocked);
        // A single Created event: the answer Yes let the first import go on, and the nested call
        // added none.
        QCOMPARE(log.events, QList<int>({IProjectObserver::Created}));
        QVERIFY(isProjectUnlocked());
        QVERIFY(isRenderUnlocked());
        QVERIFY(!CKoProject::instance()->isLoading());
    }

    void fixturesChangedDroppedWhileBusy()
    {
        // Imports without asking, so only the busy message can hold the first call back.
        CKoConfiguration::instance()->setAlwaysImportPatch(true);
        ProjectEventLog log;
        Ko2_MainWindow window;
        window.showBusyMessage(QStringLiteral("Loading"));
        app()->onZov3E2FixturesChanged();
        QVERIFY(log.events.isEmpty());
        window.hideBusyMessage();
        // The same call now goes through, which shows that the empty log above was due to the busy
        // message. The one event in total also shows that the dropped call was not made up for.
        app()->onZov3E2FixturesChanged();
        QCOMPARE(log.events, QList<int>({IProjectObserver::Created}));
        CKoConfiguration::instance()->setAlwaysImportPatch(false);
    }

    void languageFromController_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("retranslated");
        // Each row changes the controller's language, so the signal comes;
        // what the visualizer makes of it is the row's.
        QTest::newRow("new") << "de_DE" << "de_DE" << true;
        QTest::newRow("equal") << "fr_FR" << "fr_FR" << false;
        QTest::newRow("empty") << "" << "fr_FR" << false;
    }
    void languageFromController()
    {
        QFETCH(QString, sent);
        QFETCH(QString, expected);
        QFETCH(bool, retranslated);
        CKoConfiguration *configuration = CKoConfiguration::instance();
        // Set before the counter exists, so the retranslation this may cause is not counted. It
        // also gives every row the same start, whatever the row before left.
        configuration->setLanguage(QStringLiteral("fr_FR"));
        QCOMPARE(configuration->languageName, QStringLiteral("fr_FR"));
        struct Counter : ITranslatable
        {
            void retranslate() override { ++count; }
            int count = 0;
        } counter;
        int &changes = deliveries(&CZov3E2::onLanguageChanged);
        QCOMPARE(m_controller.ask(QStringLiteral("language ") + sent), QStringLiteral("language 1"));
        m_controller.poll();
        QTRY_VERIFY_WITH_TIMEOUT(changes > 0, 5000);
        QCOMPARE(configuration->languageName, expected);
        QCOMPARE(counter.count > 0, retranslated);
    }

    void softwareAndOemChangesRetranslate()
    {
        struct Counter : ITranslatable
        {
            void retranslate() override { ++count; }
            int count = 0;
        } counter;
        Ko2_MainWindow window;
        window.initialize();
        // A slow start of the window outlasts the controller's heartbeat;
        // the link sees it again at its next read after the poll.
        QTRY_VERIFY_WITH_TIMEOUT(controllerPresent(), 5000);
        QLabel *status = window.linkValue();
        QVERIFY(status);
        // A controller seen again after a missed heartbeat announces its
        // software and code once more while the wait above runs; only the
        // calls below are counted.
        counter.count = 0;
        app()->onZov3E2LightingSoftwareChanged();
        QCOMPARE(counter.count, 1);
        // Emptied so that the text compared below can only have come from the OEM code slot.
        status->clear();
        app()->onZov3E2OemCodeChanged();
        QCOMPARE(counter.count, 2);
        QCOMPARE(status->text(), CKoConfiguration::instance()->controllerTitle());
        QVERIFY(!status->text().isEmpty());
        QCOMPARE(window.linkCaption()->text(), QStringLiteral("Controlled by"));
    }

    void renderTick_data()
    {
        QTest::addColumn<bool>("projectLocked");
        QTest::addColumn<bool>("renderLocked");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("animates");
        QTest::newRow("free") << false << false << false << true;
        QTest::newRow("render lock") << false << true << false << false;
        QTest::newRow("project loading") << false << false << true << false;
        // Only the render lock and a loading project stop the animation; a project lock alone does
        // not.
        QTest::newRow("project lock only") << true << false << false << true;
    }
    void renderTick()
    {
        QFETCH(bool, projectLocked);
        QFETCH(bool, renderLocked);
        QFETCH(bool, loading);
        QFETCH(bool, animates);
        Ko2_MainWindow window;
        auto *view = new PaintCounter;
        auto *hidden = new PaintCounter;
        window.setCentralWidget(view);
        hidden->setParent(&window);
        // A hidden view is registered like the other but must not be painted at all, even when the
        // tick repaints.
        hidden->hide();
        window.addView(view);
        window.addView(hidden);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        flushRepaints(view);
        const int paints = view->paints;

        settleLevels();
        CSceneLockGuard guard(projectLocked, renderLocked);
        CKoProject::instance()->setLoading(loading);
        const quint64 ticks = app()->renderTicks();
        const quint64 steps = CEngine::instance()->animationSteps();
        // Something changed: the tick repaints; a second one with nothing
        // new leaves the picture as it is.
        CEngine::instance()->requestRedraw();
        // Sent straight to the application, so a tick happens exactly when the test wants one and
        // no timer has to be waited for.
        QTimerEvent tick(0);
        QCoreApplication::sendEvent(app(), &tick);
        flushRepaints(view);
        QCOMPARE(view->paints, paints + (animates ? 1 : 0));
        QCoreApplication::sendEvent(app(), &tick);
        CKoProject::instance()->setLoading(false);
        flushRepaints(view);
        // Ticks are counted even when a lock or loading keeps them from doing anything, so this
        // grows by 2 in every row.
        QCOMPARE(app()->renderTicks(), ticks + 2);
        // Each free tick advances the animation, yet only the first one repaints: 2 steps against
        // 1 paint.
        QCOMPARE(CEngine::instance()->animationSteps(), steps + (animates ? 2 : 0));
        QCOMPARE(view->paints, paints + (animates ? 1 : 0));
        QCOMPARE(hidden->paints, 0);
    }

    // A view that asks alone (its camera still glides) is repainted alone;
    // a change of the model repaints every view.
    void renderTickRepaintsWhoAsked()
    {
        Ko2_MainWindow window;
        PaintCounter *asking = nullptr;
        PaintCounter *other = nullptr;
        showTwoViews(window, asking, other);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settleLevels();
        QTimerEvent tick(0);
        // This tick uses up what showing the window left to repaint, so the counts taken next
        // change only through the requests below.
        QCoreApplication::sendEvent(app(), &tick);
        flushRepaints(asking);
        const int askingPaints = asking->paints;
        const int otherPaints = other->paints;

        CEngine::instance()->requestRedraw(asking);
        QCoreApplication::sendEvent(app(), &tick);
        flushRepaints(asking);
        QCOMPARE(asking->paints, askingPaints + 1);
        QCOMPARE(other->paints, otherPaints);

        // The counts are totals since the baseline: the asking view reaches 2 with this second
        // repaint, the other its first.
        CKoProject::instance()->setTransformsDirty(true);
        QCoreApplication::sendEvent(app(), &tick);
        flushRepaints(asking);
        QCOMPARE(asking->paints, askingPaints + 2);
        QCOMPARE(other->paints, otherPaints + 1);
    }

    // A frame from the controller that changes no channel of a patched
    // fixture (here: no fixture at all) costs no picture; a light that
    // changes shows in the main view and leaves the wire views as they are.
    void renderOnlyWhatChanged()
    {
        Ko2_MainWindow window;
        PaintCounter *main = nullptr;
        PaintCounter *wire = nullptr;
        showTwoViews(window, main, wire);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settleLevels();
        QTimerEvent tick(0);
        QCoreApplication::sendEvent(app(), &tick);
        // Always differs from the present level, for instance 230 gives 267 % 256 = 11, so the
        // wait below cannot be met by the old frame.
        const int level = (app()->dmxValue(CDmxAddr(7, 3)) + 37) % 256;
        QVERIFY(publish(2, level));
        QTRY_COMPARE_WITH_TIMEOUT(int(app()->dmxValue(CDmxAddr(7, 3))), level, 5000);
        // What the window painted for itself while the frame came (a status
        // text that changed) is not the tick's: counted from just before it.
        flushRepaints(main);
        int mainPaints = main->paints;
        int wirePaints = wire->paints;
        QCoreApplication::sendEvent(app(), &tick);
        flushRepaints(main);
        QCOMPARE(main->paints, mainPaints);
        QCOMPARE(wire->paints, wirePaints);

        // The room's light fading to a new level is a change of look.
        CEngine *engine = CEngine::instance();
        const float target = engine->ambientTarget();
        // Chooses the far side, at least 0.4 away from the present target, so there is a fade to
        // show wherever the target stood.
        engine->setAmbientTarget(target > 0.5f ? 0.1f : 0.9f);
        mainPaints = main->paints;
        wirePaints = wire->paints;
        QCoreApplication::sendEvent(app(), &tick);
        flushRepaints(main);
        // Restored before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the changed target to later tests.
        engine->setAmbientTarget(target);
        settleLevels();
        QCOMPARE(main->paints, mainPaints + 1);
        QCOMPARE(wire->paints, wirePaints);
    }

    void nestedGuardsEndAtZero()
    {
        {
            CSceneLockGuard edit(true, true);
            {
                CSceneLockGuard load(true, true);
                // Takes the render lock only. When the inner two guards go, the outer one must
                // still hold both locks, so releasing has to count down and not simply unlock.
                CSceneLockGuard transform(false, true);
                QVERIFY(!isProjectUnlocked());
            }
            QVERIFY(!isProjectUnlocked());
            QVERIFY(!isRenderUnlocked());
        }
        {
            CSceneLockGuard renderOnly(false, true);
            QVERIFY(isProjectUnlocked());
            QVERIFY(!isRenderUnlocked());
        }
        QVERIFY(isProjectUnlocked());
        QVERIFY(isRenderUnlocked());
    }

    void showsSplash_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("splash");
        QTest::newRow("noSplash") << QStringList({"Korvo2", "noSplash"}) << false;
        QTest::newRow("noSplash and more") << QStringList({"Korvo2", "noSplash", "x"}) << false;
        QTest::newRow("controller's launch") << QStringList({"Korvo2", "--myarg"}) << true;
        QTest::newRow("other case") << QStringList({"Korvo2", "NOSPLASH"}) << true;
        QTest::newRow("none") << QStringList({"Korvo2"}) << true;
        // Only the first argument after the program name counts, and its case matters: the same
        // word one place later leaves the splash on.
        QTest::newRow("second") << QStringList({"Korvo2", "x", "noSplash"}) << true;
    }
    void showsSplash()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, splash);
        QCOMPARE(CKorvo2App::showsSplash(arguments), splash);
    }

    void compileDate_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDate>("date");
        // The form of the compiler's __DATE__, which pads a day of one digit with a second space.
        // An unknown month gives an invalid date, not a guess.
        QTest::newRow("one digit") << QByteArray("Jan  5 2026") << QDate(2026, 1, 5);
        QTest::newRow("December") << QByteArray("Dec 31 2025") << QDate(2025, 12, 31);
        QTest::newRow("unknown month") << QByteArray("Foo 12 2025") << QDate();
    }
    void compileDate()
    {
        QFETCH(QByteArray, text);
        QFETCH(QDate, date);
        QCOMPARE(CKorvo2App::compileDate(text.constData()), date);
    }

    void projectDisplayName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("never saved") << QString() << QStringLiteral("untitled project");
        // The folder is dropped and the extension kept; a project without a path gets a fixed
        // name.
        QTest::newRow("saved") << QStringLiteral("/shows/stage one.ko2") << QStringLiteral("stage one.ko2");
    }
    void projectDisplayName()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        CKoProject::instance()->setFilePath(path);
        QCOMPARE(app()->projectDisplayName(), name);
        CKoProject::instance()->setFilePath(QString());
    }

    void windowModifiedMark()
    {
        Ko2_MainWindow window;
        window.initialize();
        app()->setWindowModified(true);
        QVERIFY(window.isWindowModified());
        QVERIFY(window.isSaveEnabled());
        app()->setWindowModified(false);
        QVERIFY(!window.isWindowModified());
        QVERIFY(!window.isSaveEnabled());
        // Marked once more so that quit() has something to clear. With these arguments it returns,
        // and the test goes on.
        app()->setWindowModified(true);
        app()->quit(true, false);
        QVERIFY(!window.isWindowModified());
    }

    void terminateExitsAtOnce()
    {
        // The call ends its process, so it runs in a forked copy and the parent reads the exit
        // status.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            app()->quit(false, true);
            // Reached only if quit() returns. It keeps the child from running the remaining tests,
            // and 7 cannot be mistaken for the expected 1.
            _exit(7);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 1);
    }

    // Last: the controller goes. One of another protocol version that is
    // killed leaves its record behind, and only its heartbeat tells.
    void mismatchedControllerKilledReadsAbsent()
    {
        QVERIFY(m_controller.quit());
        QTRY_VERIFY_WITH_TIMEOUT(!app()->isControllerPresent(), 5000);
        Peer stranger;
        QVERIFY(stranger.start({QStringLiteral("--peer"), QStringLiteral("controller"), QStringLiteral("--version"),
                                QStringLiteral("20220100")},
                               controllerPeerProgram()));
        stranger.poll();
        // A controller of another version still counts as present while its heartbeat goes on.
        QTRY_VERIFY_WITH_TIMEOUT(app()->isControllerPresent(), 1000);
        // Killed, the peer has no chance to sign off as it does on quit(), so its absence has to
        // be noticed from the missing heartbeat within the 2 seconds allowed.
        stranger.kill();
        QElapsedTimer timer;
        timer.start();
        QTRY_VERIFY_WITH_TIMEOUT(!app()->isControllerPresent(), 2000);
        qInfo("the killed controller read absent after %lld ms", timer.elapsed());
    }

private:
    QString m_folder;
    Peer m_controller;
    // Held by pointer, because the vector moves its elements as it grows while the connected
    // lambdas and the returned references keep the address of the number.
    std::vector<std::unique_ptr<int>> m_counts;
};

ZEN_TEST_ENTRY(int argc, char **argv)
{
    // Declared before the application, so the folder is removed only after the application is
    // gone.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    // Qt picks its platform plugin while the application object is built, so this has to be set
    // first; it lets the windows run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CKorvo2App app(argc, argv);
    tst_CKorvo2App test(folder.path());
    const int result = QTest::qExec(&test, argc, argv);
    // The project goes before the engine, and both go while the application object still exists.
    delete CKoProject::instance();
    delete CEngine::instance();
    return result;
}

#include "tst_CKorvo2App.moc"

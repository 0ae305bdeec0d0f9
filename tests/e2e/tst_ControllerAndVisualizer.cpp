// The controller and the visualizer together. The test writes a controller
// project with the controller's own writer: one RGB par of the shipped
// Generic library patched at 1:1, a scene "Red" and a scene "Blue" at full
// colour, and OSC mappings that play each scene and release every playing
// scene. This process then starts as the visualizer starts (its application
// object, style and main window with its 3D views), with its settings as a
// new user has them; the staged controller (stage/Zentrova5/Zentrova5,
// offscreen) is started beside it on that project, in a program folder, home
// and settings of its own beside the staged library, and reaches it through
// the link segments of this test's own name. The patch comes in through the
// import question, answered Yes; the par stands as the import leaves it, its
// model, size and lamp from the profile. oscsend plays and releases the
// scenes; the floor under the par's beam, as the main view draws it, must
// take each scene's colour within two frames of its DMX and lose it on
// release.
//
// Both programs run in wall time: every wait is a bounded poll, and only
// bounds a failure.
#include "../app/StagedController.h"
#include "../devices/link/Zov3E2TestSupport.h"
#include "../visualizer/FloorProbe.h"

#include "CCamera.h"
#include "CDirectoryPath.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CEngine.h"
#include "CEngineLight.h"
#include "CFixtureAddr.h"
#include "CFixtureBeamSelections.h"
#include "CGizmo.h"
#include "CKoConfiguration.h"
#include "CKoFixture.h"
#include "CKoLight.h"
#include "CKoProject.h"
#include "CKorvo2App.h"
#include "CSceneLive.h"
#include "CTriggerTarget.h"
#include "CZentrova5Project.h"
#include "ILogger.h"
#include "IProjectObserver.h"
#include "Ko2_MainWindow.h"
#include "Ko2_Style.h"
#include "OpenGLWidget.h"
#include "ProfileLibrary.h"
#include "QDialogLibrarySettings.h"
#include "QVexColor.h"
#include "QtVexMappingManager.h"
#include "ZenTestMain.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The mapping actions as the project file stores them: Scene Play and
// Master Show Stop (every playing scene released).
constexpr int kE2eScenePlay = 107;
constexpr int kE2eReleaseAll = 57;
const char kE2eRelease[] = "/release";
const char kE2eProfile[] = "Generic/LED Par RGB Dimmer Strobe.fpx2";

// A bound of a failure only, for a scene's colour from the message to the
// picture (the check is the picture within two frames of the DMX, and the
// time goes to the log): the sanitized build on a busy machine of two
// processors runs both programs many times slower.
constexpr int kE2eColourMs = 30000;
// Start-up, the patch's import and the end of the controller: bounds of a
// failure only.
constexpr int kE2eStartMs = 60000;

using floorprobe::FloorColour;

// Every line the visualizer logs while the test runs.
class WarningLines : public ILogger
{
public:
    void log(const QString &text, int) override { lines << text; }
    QStringList lines;
};

} // namespace

class tst_ControllerAndVisualizer : public QObject
{
    Q_OBJECT
public:
    explicit tst_ControllerAndVisualizer(const QString &folder) : m_folder(folder) {}

private:
    QString path(const QString &name) const { return QDir(m_folder).filePath(name); }
    QString libraryFolder() const { return path(QStringLiteral("stage/Tessary")); }

    static CSceneLive *colourScene(CZentrova5Project &project, CDmxFixture *par, const QString &name, int component)
    {
        auto *scene = new CSceneLive;
        scene->setName(name);
        auto *data = new CDmxFixtureData(par);
        QVexColor colour;
        for (int c : {int(QVexColor::Red), int(QVexColor::Green), int(QVexColor::Blue)})
            colour.setComponent(c, c == component ? 1.0f : 0.0f);
        colour.setComponent(QVexColor::Intensity, 1.0f);
        data->setBeamColor(colour, 0);
        data->setBeamDimmer(1.0f, 0);
        data->openMasterDimmer();
        scene->fixtureDatas().insert(par, data);
        CFixtureBeamSelections selection;
        selection.addBeam(par->beams().value(0), 1);
        scene->setBeamSelection(selection);
        project.addScene(project.bankAt(0), scene);
        return scene;
    }

    // The project, written by the controller's own window procedures.
    bool writeProject()
    {
        return StagedController::writeProject(
            m_project, path(QStringLiteral("writer/_global.ini")),
            [](CZentrova5Project &project, QtVexMappingManager &manager) {
                CFPXFixture *profile = project.GetProfile(QLatin1String(kE2eProfile), 0);
                if (!profile)
                    return false;
                auto *par = new CDmxFixture(profile);
                par->setIndex(1);
                par->setAddress(CDmxAddr(1, 1));
                project.AddFixture(par);
                CSceneLive *red = colourScene(project, par, QStringLiteral("Red"), QVexColor::Red);
                CSceneLive *blue = colourScene(project, par, QStringLiteral("Blue"), QVexColor::Blue);
                StagedController::mapOsc(manager, kE2eScenePlay, CTriggerTarget::fromScene(red),
                                         QStringLiteral("/red"));
                StagedController::mapOsc(manager, kE2eScenePlay, CTriggerTarget::fromScene(blue),
                                         QStringLiteral("/blue"));
                StagedController::mapOsc(manager, kE2eReleaseAll, CTriggerTarget(),
                                         QString::fromLatin1(kE2eRelease));
                return true;
            });
    }

    QString controllerOutput() const { return m_controller.output(); }

    // A sanitized controller checks its leaks at the end, whatever this
    // OpenGL process leaves to the driver.
    bool startController()
    {
        QProcessEnvironment sanitizer;
        if (qEnvironmentVariableIsSet("ASAN_OPTIONS")) {
            sanitizer.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("halt_on_error=1:detect_leaks=1:verify_asan_link_order=0"));
            sanitizer.insert(QStringLiteral("LSAN_OPTIONS"),
                             QStringLiteral("suppressions=%1:print_suppressions=0").arg(m_leakSuppressions));
        }
        return m_controller.start(m_project, sanitizer);
    }

    // The visualizer's start-up as the program makes it, in this process,
    // its settings in a program folder of the test's own.
    bool startVisualizer()
    {
        if (!QDir().mkpath(path(QStringLiteral("stage/Korvo2"))))
            return false;
        setApplicationFolderOverride(path(QStringLiteral("stage/Korvo2")));
        auto *style = new Ko2_Style;
        Ko2_Style::setInstance(style);
        QApplication::setStyle(style);
        CKoFixture::installFactories();
        QDialogLibrarySettings::initModelResources();
        CKorvo2App *app = CKorvo2App::instance();
        if (!app->init())
            return false;
        // Every message box is noted and answered: none may wait for a hand.
        app->setMessageAnswer([this](QWidget *, QMessageBox::Icon, const QString &, const QString &text,
                                     QMessageBox::StandardButtons) {
            m_boxes << text;
            return int(QMessageBox::No);
        });
        // The import question is answered as a user answers it the first
        // time; any other box is noted.
        CKoProject::setMessageBoxRunner([this](QMessageBox &box) {
            if (box.objectName() == QLatin1String("ImportPatch")) {
                ++m_importQuestions;
                return int(QMessageBox::Yes);
            }
            m_boxes << box.text();
            return int(QMessageBox::Ok);
        });
        m_window = std::make_unique<Ko2_MainWindow>();
        m_window->initialize();
        m_window->resize(800, 560);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return false;
        app->startRenderTimer();
        CKoProject::instance()->newProject();
        IProjectObserver::notifyAll(CKoProject::instance(), IProjectObserver::Current);
        app->setWindowModified(false);
        // The main view's context makes the link.
        return QTest::qWaitFor([app] { return CEngine::instance()->gizmo() && app->link(); }, kE2eStartMs);
    }

    OpenGLWidget *mainView() const { return qobject_cast<OpenGLWidget *>(m_window->views().value(0)); }
    CCamera *camera() const { return mainView()->gizmo()->camera(); }

    CKoFixture *importedPar() const
    {
        const QList<CKoObject *> &fixtures = CKoProject::instance()->koFixtures();
        return fixtures.size() == 1 ? dynamic_cast<CKoFixture *>(fixtures.first()) : nullptr;
    }

    floorprobe::FloorColour floorColour() const { return floorprobe::floorColour(mainView(), m_floorPoint); }

    // Frames until the floor passes the check or the time is up: when the
    // frame that passed was asked for, -1 when none asked for in time did.
    // A frame shows the state at its asking, however long the drawing takes.
    qint64 waitForFloor(const std::function<bool(const FloorColour &)> &check, FloorColour &seen, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            QTest::qWait(20);
            const qint64 asked = clock.elapsed();
            if (asked > timeoutMs)
                return -1;
            seen = floorColour();
            if (check(seen))
                return asked;
        }
    }

    QString sendOsc(const char *address)
    {
        QProcess send;
        send.setProcessChannelMode(QProcess::MergedChannels);
        send.setStandardInputFile(QProcess::nullDevice());
        send.start(QStringLiteral("oscsend"),
                   {QStringLiteral("127.0.0.1"), QString::number(m_port), QLatin1String(address), QStringLiteral("f"),
                    QStringLiteral("1")});
        if (!send.waitForFinished(10000)) {
            send.kill();
            send.waitForFinished(5000);
            return QStringLiteral("oscsend hangs");
        }
        if (send.exitStatus() != QProcess::NormalExit || send.exitCode() != 0)
            return QString::fromLocal8Bit(send.readAll());
        return QString();
    }

    QString m_folder;
    QString m_project;
    // Found from the test's working folder, which the visualizer's start-up
    // leaves for its program folder.
    QString m_leakSuppressions = QFileInfo(QStringLiteral(ZEN_TEST_DATA "/../../lsan.supp")).absoluteFilePath();
    quint16 m_port = 0;
    StagedController m_controller{m_folder};
    std::unique_ptr<Ko2_MainWindow> m_window;
    QVector3D m_floorPoint;
    FloorColour m_unlit;
    QStringList m_boxes;
    int m_importQuestions = 0;
    WarningLines m_warnings;

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("oscsend")).isEmpty(),
                 "oscsend is missing (scripts/install-deps.sh installs liblo-tools)");
        QVERIFY2(QFileInfo(StagedController::builtProgram()).isExecutable(),
                 qPrintable(StagedController::builtProgram()));
        useOwnSegments();
        m_port = StagedController::freeUdpPort();
        QVERIFY(m_port != 0);
        // The shipped library, shared by both programs; no visualizer stands
        // beside the program for it to start.
        QVERIFY(m_controller.makeProgramFolder(m_port, {QStringLiteral("common"), QStringLiteral("Tessary")}));
        QVERIFY2(QFileInfo::exists(libraryFolder() + QLatin1Char('/') + QLatin1String(kE2eProfile)),
                 qPrintable(libraryFolder()));
        setProfileLibraryPathOverride(libraryFolder());
        QVERIFY(QDir().mkpath(path(QStringLiteral("writer"))));
        m_project = path(QStringLiteral("e2e.pxr"));
        QVERIFY(writeProject());

        QVERIFY(startVisualizer());
        QVERIFY2(startController(), qPrintable(m_controller.process().errorString()));
        QTRY_VERIFY2_WITH_TIMEOUT(m_controller.process().state() == QProcess::NotRunning
                                      || m_controller.readyOn(m_project, m_port),
                                  qPrintable(controllerOutput()), kE2eStartMs);
        QVERIFY2(m_controller.process().state() == QProcess::Running, qPrintable(controllerOutput()));
    }

    void cleanupTestCase()
    {
        m_controller.stop(kE2eStartMs);
        if (m_window) {
            if (OpenGLWidget *view = mainView()) {
                view->makeCurrent();
                CEngine::instance()->releaseGL();
                view->doneCurrent();
            }
            m_window.reset();
        }
        CKoProject::setMessageBoxRunner(nullptr);
        setApplicationFolderOverride(QString());
        setProfileLibraryPathOverride(QString());
    }

    // The controller sees the visualizer and publishes its patch, which
    // comes in at once: the par at 1:1.
    void patchArrives()
    {
        QTRY_VERIFY2_WITH_TIMEOUT(importedPar() != nullptr,
                                  qPrintable(m_boxes.join(QLatin1Char('\n')) + controllerOutput()), kE2eStartMs);
        CKoFixture *par = importedPar();
        QVERIFY(par->addr());
        QCOMPARE(QStringLiteral("%1:%2").arg(par->addr()->universe).arg(par->addr()->address),
                 QStringLiteral("1:1"));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
        QCOMPARE(m_importQuestions, 1);
        // The built-in models load, and the profile gives the size.
        QVERIFY2(m_warnings.lines.filter(QStringLiteral("Failed to load")).isEmpty(),
                 qPrintable(m_warnings.lines.join(QLatin1Char('\n'))));
        const QVector3D size = par->size();
        QVERIFY2(qAbs(size.x() - 25.0f) < 0.5f && qAbs(size.y() - 30.0f) < 0.5f && qAbs(size.z() - 25.0f) < 0.5f,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(size.x()).arg(size.y()).arg(size.z())));

        // The par hangs as the import leaves it, 400 above the floor, aimed
        // straight down; the camera looks down at the floor from high at the
        // side. The import selects the par, and the camera turns about the
        // selection: about the floor's middle instead.
        CKoProject::instance()->clearSelection();
        camera()->setView(SCameraView{float(1.2 * M_PI), 0.0f, QVector3D(0.0f, 0.0f, 1200.0f)});
        QTRY_VERIFY_WITH_TIMEOUT(floorprobe::beamOnFloor(par->lightAt(0), m_floorPoint), kE2eStartMs);
        QVERIFY(floorprobe::settleCamera(mainView(), m_floorPoint, kE2eStartMs));
        m_unlit = floorColour();
        qInfo("unlit floor %s", qPrintable(m_unlit.text()));
    }

    // Each scene played by its OSC message shows in its colour where the
    // beam meets the floor, and the release takes it away again.
    void scenesShowInTheirColours_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("channel");
        QTest::newRow("Red") << QStringLiteral("/red") << 0;
        QTest::newRow("Blue") << QStringLiteral("/blue") << 2;
    }
    void scenesShowInTheirColours()
    {
        QFETCH(QString, address);
        QFETCH(int, channel);
        QVERIFY2(m_controller.process().state() == QProcess::Running, qPrintable(controllerOutput()));
        const FloorColour unlit = floorColour();
        QVERIFY2(floorprobe::unlitAgain(unlit, m_unlit), qPrintable(unlit.text() + QStringLiteral(" unlit ") + m_unlit.text()));

        FloorColour seen;
        QString sent = sendOsc(qPrintable(address));
        QVERIFY2(sent.isEmpty(), qPrintable(sent));
        // The par's channels from 1:1: dimmer, red, green, blue, strobe.
        const quint8 *dmx = CKorvo2App::instance()->dmxBuffer();
        QVERIFY2(QTest::qWaitFor([&] { return dmx[1 + channel] == 255 && dmx[0] == 255; }, kE2eColourMs),
                 qPrintable(controllerOutput()));
        // The view's frames from the one that may already hold the DMX.
        int frames = 0;
        const QMetaObject::Connection counting =
            connect(mainView(), &QOpenGLWidget::frameSwapped, this, [&frames] { ++frames; });
        QElapsedTimer clock;
        clock.start();
        bool lit = false;
        while (!lit && frames <= 2 && clock.elapsed() < kE2eColourMs) {
            seen = floorColour();
            lit = floorprobe::dominatedBy(seen, channel, unlit);
            if (!lit)
                QTest::qWait(2);
        }
        disconnect(counting);
        QVERIFY2(lit, qPrintable(QStringLiteral("%1 after %2 frames, unlit %3\n%4")
                                     .arg(seen.text())
                                     .arg(frames)
                                     .arg(unlit.text(), controllerOutput())));
        qInfo("%s: %s after %d frames", qPrintable(address), qPrintable(seen.text()), frames);

        sent = sendOsc(kE2eRelease);
        QVERIFY2(sent.isEmpty(), qPrintable(sent));
        const qint64 released = waitForFloor([&](const FloorColour &c) { return floorprobe::unlitAgain(c, m_unlit); }, seen,
                                             kE2eColourMs);
        QVERIFY2(released >= 0, qPrintable(QStringLiteral("%1 after %2 ms, unlit %3")
                                               .arg(seen.text())
                                               .arg(kE2eColourMs)
                                               .arg(m_unlit.text())));
        qInfo("release: %s after %lld ms", qPrintable(seen.text()), released);
    }

    // Stopped by its process id, the controller ends as quitting ends it:
    // exit code 0, and from a sanitized build no report.
    void controllerEndsCleanly()
    {
        QProcess &process = m_controller.process();
        QVERIFY2(process.state() == QProcess::Running, qPrintable(controllerOutput()));
        m_controller.stop(kE2eStartMs);
        const QString output = controllerOutput();
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0,
                 qPrintable(QStringLiteral("exit code %1\n").arg(process.exitCode()) + m_controller.errors()));
        const QByteArray errors = m_controller.errors();
        for (const char *report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
            QVERIFY2(!errors.contains(report), qPrintable(output));
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Neither program may read or write the user's own settings.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString home = folder.filePath(QStringLiteral("visualizer/") + QLatin1String(name));
        QDir().mkpath(home);
        qputenv(name, QFile::encodeName(home));
    }
    int result = 1;
    {
        CKorvo2App app(argc, argv);
        tst_ControllerAndVisualizer test(folder.path());
        result = QTest::qExec(&test, argc, argv);
        delete CKoProject::instance();
        delete CEngine::instance();
    }
    // Both programs are gone: no segment of the link may be left.
    for (const char *segment : {"Zov3E2_Settings", "Zov3E2_DMX", "Zov3E2_Fixtures", "Zov3E2_FixturesPos"}) {
        if (segmentExists(segment)) {
            qWarning("FAIL: the segment %s is left behind", qPrintable(zov3e2::segmentKey(segment)));
            result = 1;
        }
    }
    return result;
}

#include "tst_ControllerAndVisualizer.moc"

/*
 * Exercises the one Zentrova5 application object of the process: its settings, MIDI and OSC
 * set-up, remote app, favourite colours and the opening of files. Tests that depend on settings
 * write a fresh _global.ini, call the start-up step they need and inspect the resulting objects.
 * Message boxes are caught by a hook and recorded in m_boxes instead of being shown. The
 * application object and several singletons live on from test to test, so the tests delete the
 * MIDI manager, projects and window links they set up.
 */
#include <QtTest/QtTest>

#include "../io/FakeMidiBackend.h"

#include "CMidiDevice.h"
#include "CMidiIn.h"
#include "CMidiManager.h"
#include "CZentrova5Project.h"
#include "CZentrovaTouchPage.h"
#include "QGlobalIni.h"
#include "QOscInterface.h"
#include "QZentrovaRemoteManager.h"
#include "QtVexRemoteProtocolManager.h"
#include "QZentrova5MainWindow.h"
#include "Zentrova5.h"
#include "ZenTestMain.h"

#include <QFileOpenEvent>

#include <QTemporaryDir>

namespace {

struct Box
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

} // namespace

class TestZentrova5 : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Filled by the hook from initTestCase() and emptied by init(), so a test counts only its own
    // boxes.
    QList<Box> m_boxes;

    Zentrova5 *app() { return Zentrova5::instance(); }

    // Replaces the whole file, so keys from an earlier test are gone. The file is closed on
    // return, which puts the content on disk before the application reads it.
    void writeIni(const QByteArray &content)
    {
        QFile file(m_dir.filePath(QStringLiteral("_global.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private slots:
    void initTestCase()
    {
        // The remote-app server listens on loopback only, on any free port.
        QtVexRemoteProtocolManager::instance()->setDiscoveryAddress(QHostAddress(QHostAddress::LocalHost));
        // Port 0 lets the system pick a free port, so the test can't collide with a server that is
        // already running.
        QtVexRemoteProtocolManager::instance()->setDiscoveryPort(0);
        QVERIFY(app());
        QVERIFY(m_dir.isValid());
        QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
        // Answers at once with Ok, so no modal box waits for a click that can't come in an
        // unattended run.
        app()->setMessageAnswer([this](QWidget *, QMessageBox::Icon icon, const QString &title, const QString &text,
                                       QMessageBox::StandardButtons) {
            m_boxes.append({icon, title, text});
            return int(QMessageBox::Ok);
        });
    }
    void init() { m_boxes.clear(); }

    void defaultColors_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QColor>("color");
        QTest::newRow("0") << 0 << QColor(255, 207, 8);
        QTest::newRow("2") << 2 << QColor(237, 21, 82);
        QTest::newRow("9") << 9 << QColor(255, 255, 255);
        // Ten colours repeat: 12 gives the colour of 2, and 1005 that of 5. For -1 a plain C++
        // remainder would be -1 and miss the list; the last colour, index 9, is expected instead.
        QTest::newRow("10 wraps") << 10 << QColor(255, 207, 8);
        QTest::newRow("12 wraps") << 12 << QColor(237, 21, 82);
        QTest::newRow("1005") << 1005 << QColor(7, 124, 193);
        QTest::newRow("-1 stays inside") << -1 << QColor(255, 255, 255);
    }
    void defaultColors()
    {
        QFETCH(int, index);
        QFETCH(QColor, color);
        QCOMPARE(Zentrova5::defaultColorAt(index), color);
        QCOMPARE(Zentrova5::defaultColors().size(), 10);
    }

    void deviceToolIsBesideTheProgramFolder()
    {
        const QString path = Zentrova5::deviceToolPath();
        // Compared as text, so the ".." must stay unresolved: a program in /opt/app gives
        // /opt/app/../Gearwell/Gearwell.
        QCOMPARE(path, QCoreApplication::applicationDirPath() + QStringLiteral("/../Gearwell/Gearwell"));
        QVERIFY(!path.endsWith(QStringLiteral(".exe")));
    }

    void oemAcceptsOnlyKnownCodes_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("text");
        // The two failures are told apart by their text: a missing key gives the message without
        // the exclamation mark, a key with an empty or unknown code the one with it.
        QTest::newRow("own code") << QByteArray("[General]\nOEM=ZENTROVA\n") << true << QString();
        QTest::newRow("no key") << QByteArray("[General]\nratio=2\n") << false
                                << QStringLiteral("Invalid _global.ini file");
        QTest::newRow("empty code") << QByteArray("[General]\nOEM=\n") << false
                                    << QStringLiteral("Invalid _global.ini file !");
        QTest::newRow("unknown code") << QByteArray("[General]\nOEM=ACME\n") << false
                                      << QStringLiteral("Invalid _global.ini file !");
    }
    void oemAcceptsOnlyKnownCodes()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, accepted);
        QFETCH(QString, text);
        writeIni(ini);
        QCOMPARE(app()->initOem(), accepted);
        if (accepted) {
            QVERIFY(m_boxes.isEmpty());
            // An accepted code must also leave a usable brand object behind, not just return true.
            QVERIFY(!app()->getOem()->GetTitle().isEmpty());
            return;
        }
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().icon, QMessageBox::Critical);
        QCOMPARE(m_boxes.first().title, QStringLiteral("Error"));
        QCOMPARE(m_boxes.first().text, text);
    }

    // Roles are opened only for devices a scan found; a role that fails
    // to open gives one box per role.
    void midiRolesFromTheSettings()
    {
        // The ports are named before createServices() runs, and the backend outlives the manager,
        // which is deleted before this scope ends.
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Pad"), QStringLiteral("Keys")};
        backend.outputs = QStringList{QStringLiteral("Pad")};
        // QSettings writes a space in a key as %20, so IN%20Pad is the key "IN Pad". Pad gets both
        // roles, Keys the clock and an output it has no port for, and Gone is a device the scan
        // won't find.
        writeIni("[General]\nOEM=ZENTROVA\nBPMSource=2\n"
                 "[MIDI]\nIN%20Pad=1\nOUT%20Pad=1\nCLOCK%20Keys=1\nIN%20Gone=1\nOUT%20Keys=1\n");
        app()->createServices();
        app()->openMidiAndOscDevices();

        CMidiManager *midi = CMidiManager::instance();
        CMidiDevice *pad = midi->deviceByName(QStringLiteral("Pad"));
        CMidiDevice *keys = midi->deviceByName(QStringLiteral("Keys"));
        QVERIFY(pad && keys);
        QVERIFY(pad->isInputOpen());
        QVERIFY(pad->isOutputOpen());
        QVERIFY(!keys->isInputOpen());
        // Serving as the clock doesn't count as an open input: Keys has no IN key, so
        // isInputOpen() stays false while its input is the clock source.
        QCOMPARE(midi->clockInput(), keys->input());
        QVERIFY(!midi->deviceByName(QStringLiteral("Gone")));

        // "Keys" has no output port: its OUT role fails, nothing else does.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().title, QStringLiteral("Keys output cannot be opened"));
        QCOMPARE(m_boxes.first().text,
                 QStringLiteral("The device may be disconnected or in use by another application"));
        // The manager is a singleton holding this test's ports; the next test needs one built on
        // its own backend.
        CMidiManager::deleteInstance();
    }

    void oscSettingsOnlyWhenPresent_data()
    {
        QTest::addColumn<QByteArray>("osc");
        QTest::addColumn<bool>("input");
        QTest::addColumn<bool>("output");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<int>("remotePort");
        // Absent keys leave the endpoint's own defaults: 127.0.0.1:7001, switches off.
        QTest::newRow("none") << QByteArray() << false << false << QStringLiteral("127.0.0.1") << 7001;
        QTest::newRow("all") << QByteArray("OSCIntput=true\nOSCOutput=true\nOutgoingAddress=127.0.0.9\n"
                                           "OutgoingPort=9001\n")
                             << true << true << QStringLiteral("127.0.0.9") << 9001;
        // A key that is present must not drag the others along: the output switch, address and
        // port keep their defaults.
        QTest::newRow("input only") << QByteArray("OSCIntput=true\n") << true << false
                                    << QStringLiteral("127.0.0.1") << 7001;
    }
    void oscSettingsOnlyWhenPresent()
    {
        QFETCH(QByteArray, osc);
        QFETCH(bool, input);
        QFETCH(bool, output);
        QFETCH(QString, remote);
        QFETCH(int, remotePort);
        FakeMidiBackend backend;
        QOscInterface *interface = app()->oscInterface();
        if (interface) {
            // Back to the state of a fresh interface.
            interface->setInputEnabled(false);
            interface->setOutputEnabled(false);
            interface->setRemoteAddr(QStringLiteral("127.0.0.1"));
            interface->setRemotePort(7001);
        }
        // The row's keys come last so that they fall into the [OSC] section; the "none" row leaves
        // that section empty.
        writeIni("[General]\nOEM=ZENTROVA\n[OSC]\n" + osc);
        app()->createServices();
        // Fetched again because the pointer above may have been null before createServices().
        interface = app()->oscInterface();
        QVERIFY(interface);
        app()->openMidiAndOscDevices();
        QCOMPARE(interface->inputEnabled(), input);
        QCOMPARE(interface->outputEnabled(), output);
        QCOMPARE(interface->remoteAddr(), remote);
        QCOMPARE(int(interface->remotePort()), remotePort);
        CMidiManager::deleteInstance();
    }

    // The remote app is described from whichever project is current when it
    // reloads, not from the one there was at start-up.
    void remoteAppDescribesTheCurrentProject()
    {
        FakeMidiBackend backend;
        writeIni("[General]\nOEM=ZENTROVA\n");
        app()->createServices();
        QZentrovaRemoteManager *remote = QZentrovaRemoteManager::instance();
        QVERIFY(remote);
        // Nothing is described for nobody.
        remote->protocol()->onSocketsConnected(true);
        // The remote manager stays the same while the project under it is deleted and replaced.
        // The page name is the marker looked for in the JSON.
        for (const QString &name : {QStringLiteral("Stage left"), QStringLiteral("Encore")}) {
            CZentrova5Project::deleteCurrentProject();
            CZentrova5Project *project = CZentrova5Project::createNewProject(false);
            QVERIFY(project);
            project->appendTouchPage(project->createTouchPage(name));
            remote->onReinitRemoteControls();
            QVERIFY2(remote->showJson().contains(name.toUtf8()), remote->showJson().constData());
        }
        QVERIFY(!remote->showJson().contains("Stage left"));
        // A project without fixture groups lists no fixtures.
        CZentrova5Project *bare = CZentrova5Project::instance();
        // qDeleteAll() frees the groups but leaves their pointers in the list, so the list must be
        // cleared before the reload reads it.
        qDeleteAll(bare->fixtureGroups());
        bare->fixtureGroups().clear();
        remote->onReinitRemoteControls();
        // Matches the line break and indent of the empty list too, so a change to the JSON layout
        // breaks this check even if the content is right.
        QVERIFY2(remote->showJson().contains("\"fixtures\": [\n    ]"), remote->showJson().constData());
        CZentrova5Project::deleteCurrentProject();
        // A reload with no project at all must work as well, and must drop what the last project
        // had described.
        remote->onReinitRemoteControls();
        QVERIFY(!remote->showJson().contains("Encore"));
        CMidiManager::deleteInstance();
    }

    void favouriteColoursRoundTrip()
    {
        FakeMidiBackend backend;
        writeIni("[General]\nOEM=ZENTROVA\n");
        app()->setFavoriteColors({QVexColor::fromQColor(QColor(10, 20, 30)), QVexColor::fromQColor(Qt::red)});
        // Saving happens here. The list is then emptied in memory, so the colours found after
        // createServices() can only have come back from the settings.
        app()->prepareQuit();
        app()->setFavoriteColors({});
        app()->createServices();
        const QList<QVexColor> colors = app()->favoriteColors();
        QCOMPARE(colors.size(), 2);
        QCOMPARE(colors.at(0).toQColor(), QColor(10, 20, 30));
        QCOMPARE(colors.at(1).toQColor(), QColor(Qt::red));
        CMidiManager::deleteInstance();
    }

    // The file named by the event reaches the main window's open operation
    // a moment later, on this thread; a file that cannot be opened is
    // reported there.
    void fileOpenEventOpensTheProject()
    {
        writeIni("[General]\nOEM=ZENTROVA\n");
        const QString path = m_dir.filePath(QStringLiteral("missing.pxr"));
        QZentrova5MainWindow window;
        app()->setMainWindow(&window);
        // The event must be on the heap, since postEvent() takes ownership and deletes it after
        // delivery.
        QCoreApplication::postEvent(app(), new QFileOpenEvent(path));
        QCoreApplication::processEvents();
        // The event has been delivered by now, but the opening is put off, so no box may exist
        // yet. QTRY_COMPARE then keeps the event loop running until it appears.
        QVERIFY(m_boxes.isEmpty());
        QTRY_COMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().text, QStringLiteral("Could not open file!"));
        // A file that opens joins the recent list, as one opened from the
        // menu does.
        const QString present = m_dir.filePath(QStringLiteral("present.pxr"));
        QFile file(present);
        // Creating the file is enough: an empty project file is expected to open without a box.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCoreApplication::postEvent(app(), new QFileOpenEvent(present));
        QTRY_COMPARE(QGlobalIni().value(QStringLiteral("files/recentFileList")).toStringList().value(0), present);
        QCOMPARE(window.projectPath(), present);
        // Still the single box from the missing file, so the second opening reported nothing.
        QCOMPARE(m_boxes.size(), 1);
        // The window is local to this test, so the application must let go of it before it is
        // destroyed.
        app()->setMainWindow(nullptr);
    }

    // While start-up holds them, the files asked for wait, the last one
    // kept: start-up takes it for its own project, or it is open by the time
    // the release returns (start-up reports itself done right after).
    void heldFileOpensWaitForStartUp()
    {
        writeIni("[General]\nOEM=ZENTROVA\n");
        QStringList paths;
        for (const char *name : {"first.pxr", "second.pxr", "third.pxr"}) {
            paths << m_dir.filePath(QLatin1String(name));
            QFile file(paths.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QZentrova5MainWindow window;
        app()->setMainWindow(&window);
        // Must come before the events are delivered, or they would open their files in the usual
        // way.
        app()->holdFileOpens();
        for (int i = 0; i < 2; ++i)
            QCoreApplication::postEvent(app(), new QFileOpenEvent(paths.at(i)));
        QCoreApplication::processEvents();
        // Of the two waiting files only the later one is handed out. Taking it also empties the
        // slot, so the second call returns nothing and the release below can't open it again.
        QCOMPARE(app()->takeHeldFileOpen(), paths.at(1));
        QCOMPARE(app()->takeHeldFileOpen(), QString());
        QCoreApplication::postEvent(app(), new QFileOpenEvent(paths.at(2)));
        QCoreApplication::processEvents();
        QVERIFY(window.projectPath().isEmpty());
        app()->releaseFileOpens();
        // Checked with no event processing after the release, so the opening must happen inside
        // releaseFileOpens() and not a moment later as with an ordinary event.
        QCOMPARE(window.projectPath(), paths.at(2));
        QVERIFY(m_boxes.isEmpty());
        app()->setMainWindow(nullptr);
    }

    // The temporary folder disappears with this object, so the settings are first pointed away
    // from it.
    void cleanupTestCase() { QGlobalIni::setFilePath(QString()); }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Qt reads this variable while the application object is constructed, so it has to be set
    // before that. It lets the windows work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before the test object, because the tests reach it through Zentrova5::instance(),
    // and destroyed after it.
    Zentrova5 app(argc, argv);
    TestZentrova5 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Zentrova5.moc"

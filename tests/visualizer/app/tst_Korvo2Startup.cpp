#include "../../devices/link/Zov3E2TestSupport.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "PlacedProgram.h"
#include "ZenTestMain.h"

// The staged Korvo2 as its own process beside the link's peer program as the
// controller. Each run copies the program into a folder of its own, where it
// keeps its settings.
class tst_Korvo2Startup : public QObject
{
    Q_OBJECT
private:
    static QString stagedProgram()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/../../../stage/Korvo2/Korvo2");
    }
    static QString controllerPeerProgram()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/../../devices/Korvo2/Korvo2");
    }

    // The peer's view of the visualizer after a poll of its own.
    static bool visualizerSeen(Peer &controller)
    {
        controller.poll();
        return controller.ask(QStringLiteral("state")).contains(QStringLiteral("visualizer=1"));
    }

private slots:
    void initTestCase()
    {
        useOwnSegments();
        QVERIFY(QFile::exists(stagedProgram()));
    }

    void followsControllerUntilShutdown_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("noSplash") << QStringList({QStringLiteral("noSplash")});
        QTest::newRow("as the controller launches it") << QStringList({QStringLiteral("--myarg")});
        QTest::newRow("no argument") << QStringList();
    }
    void followsControllerUntilShutdown()
    {
        QFETCH(QStringList, arguments);
        // Beside the build, so that the program is linked, never copied.
        QTemporaryDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/Korvo2Startup-XXXXXX"));
        QVERIFY(folder.isValid());
        // Laid out as the stage is, so that it finds the library beside its
        // own folder.
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("Korvo2"))));
        const QString program = folder.filePath(QStringLiteral("Korvo2/Korvo2"));
        QVERIFY(zentest::placeStagedProgram(stagedProgram(), program));

        Peer controller;
        QVERIFY(controller.start({QStringLiteral("--peer"), QStringLiteral("controller")}, controllerPeerProgram()));

        QProcess korvo;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
        korvo.setProcessEnvironment(environment);
        korvo.start(program, arguments);
        QVERIFY(korvo.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(visualizerSeen(controller), 20000);
        QCOMPARE(controller.ask(QStringLiteral("universe 0 200")), QStringLiteral("universe 1"));
        QCOMPARE(controller.ask(QStringLiteral("shutdown")), QStringLiteral("shutdown 1"));
        QVERIFY(korvo.waitForFinished(20000));
        QCOMPARE(korvo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(korvo.exitCode(), 0);

        const QString log = QString::fromUtf8(korvo.readAllStandardError());
        QVERIFY2(log.contains(QStringLiteral("Korvo 2 version 2.0.3")), qPrintable(log));
        QVERIFY2(!log.contains(QLatin1Char('{')), qPrintable(log));

        // The geometry is handed over after the loop and written when the
        // configuration goes with the application object, in the user's file.
        QSettings stored(folder.filePath(QStringLiteral("config/Korvo2/_global.ini")), QSettings::IniFormat);
        QVERIFY(!stored.value(QStringLiteral("MainWindow/Geometry")).toByteArray().isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(!visualizerSeen(controller), 5000);
        QVERIFY(controller.quit());
        for (const char *name : {"Zov3E2_Settings", "Zov3E2_DMX", "Zov3E2_Fixtures", "Zov3E2_FixturesPos"})
            QVERIFY2(!segmentExists(name), name);
    }
};

ZEN_TEST_GUILESS_MAIN(tst_Korvo2Startup)
#include "tst_Korvo2Startup.moc"

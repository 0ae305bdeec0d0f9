#include "PlacedProgram.h"
#include "ZenTestMain.h"
#include <QtTest/QtTest>

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <signal.h>
#include <unistd.h>

// Each case starts the controller as a child process in a program folder of
// its own (the probe binary linked in beside a _global.ini), on the
// offscreen platform.
class TestZentrova5Startup : public QObject
{
    Q_OBJECT

    struct Run
    {
        int exitCode = -1;
        QStringList out;
        QString folder;
    };

    QString probePath() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/zentrova5_probe"); }

    // Leaves the folder in place for the caller to inspect.
    bool makeProgramFolder(QTemporaryDir &dir, const QByteArray &ini)
    {
        if (!dir.isValid())
            return false;
        const QString target = dir.filePath(QStringLiteral("Zentrova5"));
        if (!zentest::placeProgram(probePath(), target))
            return false;
        if (!ini.isNull()) {
            QFile file(dir.filePath(QStringLiteral("_global.ini")));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(ini);
            // The start-up version check asks a closed port of this machine,
            // never the maker's service.
            file.write("\n[WebService]\nBaseUrl=https://127.0.0.1:9\n");
        }
        // The log's folder, where a user asks for the log by making the file.
        QDir(dir.path()).mkpath(QStringLiteral("home/state/Zentrova5"));
        return true;
    }

    static QString logPath(const QTemporaryDir &dir)
    {
        return dir.filePath(QStringLiteral("home/state/Zentrova5/log.txt"));
    }

    Run start(const QTemporaryDir &dir, const QProcessEnvironment &extra = QProcessEnvironment(),
              const QStringList &arguments = QStringList())
    {
        QProcess p;
        QProcessEnvironment env = zentest::placedProgramEnvironment(dir.path());
        for (const QString &key : extra.keys())
            env.insert(key, extra.value(key));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(dir.filePath(QStringLiteral("Zentrova5")), arguments);
        Run run;
        run.folder = dir.path();
        // Only a hang ends the wait: a sanitized start on a busy machine of
        // two processors takes a minute or more.
        if (!p.waitForFinished(240000)) {
            qWarning("the program did not end within 240 s; its output so far:\n%s\n%s",
                     p.readAllStandardOutput().right(4000).constData(),
                     p.readAllStandardError().right(4000).constData());
            p.kill();
            p.waitForFinished();
            return run;
        }
        run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        run.out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return run;
    }

    static QString lineStarting(const QStringList &lines, const QString &prefix)
    {
        for (const QString &line : lines) {
            if (line.startsWith(prefix))
                return line;
        }
        return QString();
    }

private slots:
    void initTestCase() { QVERIFY2(QFile::exists(probePath()), qPrintable(probePath())); }

    void unusableSettingsEndQuietly_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("text");
        QTest::newRow("no _global.ini") << QByteArray() << QStringLiteral("Invalid _global.ini file");
        QTest::newRow("no OEM key") << QByteArray("[General]\nratio=1\nlanguage=0\n")
                                    << QStringLiteral("Invalid _global.ini file");
        QTest::newRow("refused code") << QByteArray("[General]\nOEM=NOSUCHBRAND\n")
                                      << QStringLiteral("Invalid _global.ini file !");
        QTest::newRow("code in the wrong case") << QByteArray("[General]\nOEM=zentrova\n")
                                                << QStringLiteral("Invalid _global.ini file !");
    }
    void unusableSettingsEndQuietly()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, text);
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/startup-XXXXXX"));
        QVERIFY(makeProgramFolder(dir, ini));
        const Run run = start(dir);
        QCOMPARE(run.exitCode, 0);
        const QStringList boxes = run.out.filter(QRegularExpression(QStringLiteral("^box ")));
        // QMessageBox::Critical is 3; no window exists when it shows.
        QCOMPARE(boxes, QStringList{QStringLiteral("box 3|Error|%1|windows 0").arg(text)});
        QVERIFY(!run.out.contains(QStringLiteral("started")));
        QCOMPARE(run.out.last(), QStringLiteral("exit 0"));
        QVERIFY(!QFile::exists(logPath(dir)));
    }

    void ratioScalesTheFrameMinimum_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("minimum");
        QTest::newRow("ratio absent") << QByteArray("[General]\nOEM=ZENTROVA\n") << QStringLiteral("minimum 1000x700");
        QTest::newRow("ratio 1") << QByteArray("[General]\nOEM=ZENTROVA\nratio=1\n")
                                 << QStringLiteral("minimum 1000x700");
        QTest::newRow("ratio 1.5") << QByteArray("[General]\nOEM=ZENTROVA\nratio=1.5\n")
                                   << QStringLiteral("minimum 1500x1050");
        QTest::newRow("ratio not a number") << QByteArray("[General]\nOEM=ZENTROVA\nratio=big\n")
                                            << QStringLiteral("minimum 1000x700");
        QTest::newRow("ratio 0") << QByteArray("[General]\nOEM=ZENTROVA\nratio=0\n")
                                 << QStringLiteral("minimum 1000x700");
        QTest::newRow("ratio abc") << QByteArray("[General]\nOEM=ZENTROVA\nratio=abc\n")
                                   << QStringLiteral("minimum 1000x700");
        QTest::newRow("ratio -2") << QByteArray("[General]\nOEM=ZENTROVA\nratio=-2\n")
                                  << QStringLiteral("minimum 1000x700");
        QTest::newRow("ratio 0.75") << QByteArray("[General]\nOEM=ZENTROVA\nratio=0.75\n")
                                    << QStringLiteral("minimum 750x525");
    }
    void ratioScalesTheFrameMinimum()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, minimum);
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/startup-XXXXXX"));
        QVERIFY(makeProgramFolder(dir, ini));
        // The test platform's screen, 800 x 600, is smaller than these
        // minimums, and the frame's minimum gives way to a screen without
        // room: at half scale the screen has room for the largest of them.
        QProcessEnvironment halfScale;
        halfScale.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("0.5"));
        const Run run = start(dir, halfScale);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("started")), qPrintable(run.out.join(QLatin1Char('\n'))));
        QCOMPARE(lineStarting(run.out, QStringLiteral("minimum ")), minimum);
        QVERIFY(run.out.filter(QRegularExpression(QStringLiteral("^box "))).isEmpty());
        // Shut-down saved the frame's geometry, in the user's settings.
        QSettings settings(dir.filePath(QStringLiteral("home/config/Zentrova5/_global.ini")), QSettings::IniFormat);
        QVERIFY(!settings.value(QStringLiteral("window/wGeometry")).toByteArray().isEmpty());
    }

    // A port no one holds right now on the loopback interface.
    static quint16 freeLoopbackPort()
    {
        QUdpSocket socket;
        if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0))
            return 0;
        return socket.localPort();
    }

    // The mapping manager exists once start-up is done, owns the endpoint
    // the settings configure, handles a datagram sent to its port and is
    // gone after shut-down. (The input switch itself: the manager's tests.)
    void mappingManagerOwnsTheOscEndpoint()
    {
        const quint16 port = freeLoopbackPort();
        QVERIFY(port != 0);
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/startup-XXXXXX"));
        QVERIFY(makeProgramFolder(dir, "[General]\nOEM=ZENTROVA\n[OSC]\nOSCIntput=true\nIncomingPort="
                                           + QByteArray::number(port) + "\n"));
        QProcessEnvironment env;
        env.insert(QStringLiteral("ZEN_PROBE_OSC"), QStringLiteral("1"));
        const Run run = start(dir, env);
        const QString out = run.out.join(QLatin1Char('\n'));
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("manager yes")), qPrintable(out));
        QCOMPARE(lineStarting(run.out, QStringLiteral("osc port ")),
                 QStringLiteral("osc port %1 input 1 same 1").arg(port));
        // Kind 3 is OSC; the indicator lights once the manager has the message.
        QVERIFY2(run.out.contains(QStringLiteral("handled kind 3")), qPrintable(out));
        QVERIFY2(run.out.contains(QStringLiteral("received /probe/ping")), qPrintable(out));
        QCOMPARE(lineStarting(run.out, QStringLiteral("after exit ")),
                 QStringLiteral("after exit manager no project no"));
    }

    // A termination signal ends the program as quitting does: the shutdown
    // runs to its end and the exit code is 0.
    void terminationSignalQuits_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void terminationSignalQuits()
    {
        QFETCH(int, signal);
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/startup-XXXXXX"));
        QVERIFY(makeProgramFolder(dir, "[General]\nOEM=ZENTROVA\n"));
        QProcessEnvironment env;
        env.insert(QStringLiteral("ZEN_PROBE_SIGNAL"), QString::number(signal));
        const Run run = start(dir, env);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(lineStarting(run.out, QStringLiteral("after exit ")),
                 QStringLiteral("after exit manager no project no"));
        QCOMPARE(run.out.last(), QStringLiteral("exit 0"));
    }

    // Whatever start-up could not open, the user starts on an empty project.
    void nothingOpenedGivesAnEmptyProject_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing asked") << QByteArray("[General]\nOEM=ZENTROVA\n") << QStringList();
        QTest::newRow("recent project missing")
            << QByteArray("[General]\nOEM=ZENTROVA\n[StartupPreferences]\nLoadPrevious=true\n"
                          "[files]\nrecentFileList=/nonexistent/zen-startup/gone.pxr\n")
            << QStringList();
        QTest::newRow("named project missing") << QByteArray("[General]\nOEM=ZENTROVA\n")
                                               << QStringList{QStringLiteral("/nonexistent/zen-startup/named.pxr")};
    }
    void nothingOpenedGivesAnEmptyProject()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, arguments);
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/startup-XXXXXX"));
        QVERIFY(makeProgramFolder(dir, ini));
        const Run run = start(dir, QProcessEnvironment(), arguments);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("project yes")), qPrintable(run.out.join(QLatin1Char('\n'))));
        QCOMPARE(lineStarting(run.out, QStringLiteral("after exit ")),
                 QStringLiteral("after exit manager no project no"));
    }

    // The window's own settings decide the page, the lock and where the
    // control panel goes; the data files are the settings a user leaves.
    // A lock leaves no scene to edit, whatever the edit flag says.
    void windowStartsFromItsSettings_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("state");
        QTest::newRow("nothing stored")
            << "fresh.ini"
            << "window page 0 lock 0 edit 1 lockedit 1 mapping 6 panel shown touchfull 0 fullscreen 0 "
               "banks 1 scenes 1 edited 1";
        QTest::newRow("CONTROL locked, touch full screen asked")
            << "control_locked.ini"
            << "window page 1 lock 2 edit 1 lockedit 1 mapping 6 panel shown touchfull 0 fullscreen 0 "
               "banks 1 scenes 1 edited 0";
        QTest::newRow("TOUCH locked")
            << "touch_locked.ini"
            << "window page 2 lock 4 edit 1 lockedit 1 mapping 6 panel shown touchfull 0 fullscreen 0 "
               "banks 1 scenes 1 edited 0";
        QTest::newRow("TOUCH full screen")
            << "touch_full_screen.ini"
            << "window page 2 lock 0 edit 1 lockedit 1 mapping 6 panel hidden touchfull 1 fullscreen 1 "
               "banks 1 scenes 1 edited 1";
        QTest::newRow("panel detached, edit mode not locked")
            << "panel_detached.ini"
            << "window page 0 lock 0 edit 1 lockedit 0 mapping 6 panel detached touchfull 0 fullscreen 0 "
               "banks 1 scenes 1 edited 1";
    }
    void windowStartsFromItsSettings()
    {
        QFETCH(QString, ini);
        QFETCH(QString, state);
        QFile settings(QStringLiteral(ZEN_TEST_DATA "/startup/") + ini);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/startup-XXXXXX"));
        QVERIFY(makeProgramFolder(dir, settings.readAll()));
        const Run run = start(dir);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(lineStarting(run.out, QStringLiteral("window ")), state);
    }

    // Once start-up has closed the splash the frame is the active window:
    // digits typed into the generators' number fields, where the window
    // system sends keys, reach them. (A window manager's late word about the
    // splash is the real X server's: ui_main_RealKeys.)
    void keysReachTheFrameAfterTheSplash()
    {
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/startup-XXXXXX"));
        QVERIFY(makeProgramFolder(dir, "[General]\nOEM=ZENTROVA\n"));
        QProcessEnvironment env;
        env.insert(QStringLiteral("ZEN_PROBE_TYPE"), QStringLiteral("1"));
        const Run run = start(dir, env);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(lineStarting(run.out, QStringLiteral("active ")), QStringLiteral("active QPXR5MainWindowBorderless"));
        QCOMPARE(lineStarting(run.out, QStringLiteral("typed MATRIX ")), QStringLiteral("typed MATRIX 12"));
        QCOMPARE(lineStarting(run.out, QStringLiteral("typed STRIP ")), QStringLiteral("typed STRIP 12"));
    }

    void engineThreadsAreNamed()
    {
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/startup-XXXXXX"));
        QVERIFY(makeProgramFolder(dir, "[General]\nOEM=ZENTROVA\n"));
        const Run run = start(dir);
        QCOMPARE(run.exitCode, 0);
        const QStringList names =
            lineStarting(run.out, QStringLiteral("threads ")).mid(8).split(QLatin1Char('|'));
        // The kernel keeps 15 characters of a thread's name. The engine
        // thread waits for the tick itself: no second timer thread.
        QVERIFY2(names.contains(QStringLiteral("QVexTimerWorker")), qPrintable(names.join(QLatin1Char(','))));
        QVERIFY2(names.filter(QStringLiteral("QVexTimer")).size() == 1, qPrintable(names.join(QLatin1Char(','))));
    }

    // The application fonts load and the sheet is set and parses at both
    // ratios: the log holds no complaint of either, and both families of the
    // sheet resolve to Open Sans.
    void fontsAndSheetLoadQuietly_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("ratio 1") << QByteArray("[General]\nOEM=ZENTROVA\n") << QStringLiteral("sheet 12px #2c2825");
        QTest::newRow("ratio 1.5") << QByteArray("[General]\nOEM=ZENTROVA\nratio=1.5\n")
                                   << QStringLiteral("sheet 18px #2c2825");
    }
    void fontsAndSheetLoadQuietly()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, sheet);
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/startup-XXXXXX"));
        QVERIFY(makeProgramFolder(dir, ini));
        {
            QFile log(logPath(dir));
            QVERIFY(log.open(QIODevice::WriteOnly));
        }
        const Run run = start(dir);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains(QStringLiteral("started")));
        // A widget built after start-up takes the sheet's size at the ratio
        // and the controller's palette.
        QCOMPARE(lineStarting(run.out, QStringLiteral("sheet ")), sheet);
        // The semibold family resolves to itself where the font database
        // registers the file's second name, and to Open Sans otherwise;
        // never to another typeface.
        const QStringList families = lineStarting(run.out, QStringLiteral("fonts ")).mid(6).split(QLatin1Char('|'));
        QCOMPARE(families.size(), 2);
        QCOMPARE(families.at(0), QStringLiteral("Open Sans"));
        QVERIFY2(families.at(1).startsWith(QStringLiteral("Open Sans")), qPrintable(families.at(1)));
        QFile log(logPath(dir));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(log.readAll());
        QVERIFY2(!content.contains(QStringLiteral("font issue")), qPrintable(content));
        QVERIFY2(!content.contains(QStringLiteral("Could not parse")), qPrintable(content));
        QVERIFY2(!content.contains(QStringLiteral("Resource path wrong")), qPrintable(content));
    }

    void noLogFileMeansNoLog()
    {
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/startup-XXXXXX"));
        QVERIFY(makeProgramFolder(dir, "[General]\nOEM=ZENTROVA\n"));
        QProcessEnvironment env;
        env.insert(QStringLiteral("ZEN_PROBE_LOG_THREADS"), QStringLiteral("2"));
        env.insert(QStringLiteral("ZEN_PROBE_LOG_LINES"), QStringLiteral("10"));
        const Run run = start(dir, env);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains(QStringLiteral("started")));
        QVERIFY(!QFile::exists(logPath(dir)));
    }

    // Eight threads log at once into an empty log.txt: every line is whole
    // and of the form file:line:function: message.
    void logLinesStayWhole()
    {
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/startup-XXXXXX"));
        QVERIFY(makeProgramFolder(dir, "[General]\nOEM=ZENTROVA\n"));
        {
            QFile log(logPath(dir));
            QVERIFY(log.open(QIODevice::WriteOnly));
        }
        const int threads = 8;
        const int lines = 300;
        QProcessEnvironment env;
        env.insert(QStringLiteral("ZEN_PROBE_LOG_THREADS"), QString::number(threads));
        env.insert(QStringLiteral("ZEN_PROBE_LOG_LINES"), QString::number(lines));
        const Run run = start(dir, env);
        QCOMPARE(run.exitCode, 0);

        QFile log(logPath(dir));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray content = log.readAll();
        QVERIFY(content.endsWith('\n'));
        const QList<QByteArray> logLines = content.left(content.size() - 1).split('\n');

        const QString filler(200, QLatin1Char('x'));
        const QRegularExpression anyLine(QStringLiteral("^[^:]*:\\d+:.*: .*$"));
        const QRegularExpression probeLine(QStringLiteral("^([^:]*zentrova5_probe\\.cpp):(\\d+):(.*started.*): "
                                                          "probe-line (\\d) (\\d+) ")
                                           + filler + QStringLiteral("$"));
        QSet<QPair<int, int>> seen;
        int probeLines = 0;
        for (const QByteArray &raw : logLines) {
            const QString line = QString::fromUtf8(raw);
            QVERIFY2(anyLine.match(line).hasMatch(), qPrintable(line));
            if (!line.contains(QStringLiteral("probe-line")))
                continue;
            const QRegularExpressionMatch m = probeLine.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            QVERIFY(m.captured(2).toInt() > 0);
            seen.insert({m.captured(4).toInt(), m.captured(5).toInt()});
            ++probeLines;
        }
        QCOMPARE(probeLines, threads * lines);
        QCOMPARE(seen.size(), threads * lines);
        // Start-up logs through the same handler once it is installed.
        QVERIFY(logLines.size() >= threads * lines);
    }
};

ZEN_TEST_GUILESS_MAIN(TestZentrova5Startup)
#include "tst_Zentrova5Startup.moc"

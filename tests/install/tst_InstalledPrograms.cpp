// Both programs as a package installs them: `cmake --install` of this build
// into a prefix of the test's own, then each program started twice from the
// prefix's commands, as a new user on a fresh account (HOME and the XDG
// folders in an empty folder, the working folder empty too), without a
// network (a namespace of the test's own), and ended by a termination
// signal. The installed tree is only read; the settings land in the user's
// settings folder, seeded from the installed defaults, and survive the
// restart; nothing else of the account is written. A copy of the build's
// stage runs too, wherever it is put.
#include "ZenTestMain.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Bounds of a failure only: a sanitized visualizer drawing on the software
// renderer of a busy machine takes well over 20 s to its first window.
constexpr int kInstallWaitMs = 60000;

// Every file and folder under the root with its size and time of change.
QMap<QString, QString> snapshot(const QString &root)
{
    QMap<QString, QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        entries.insert(QDir(root).relativeFilePath(info.filePath()),
                       QStringLiteral("%1 %2").arg(info.isSymLink() ? -1 : info.size())
                           .arg(info.lastModified().toMSecsSinceEpoch()));
    }
    return entries;
}

QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

class tst_InstalledPrograms : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_prefix;
    QString m_user;
    QMap<QString, QString> m_installed;

    QString user(const QString &name) const { return QDir(m_user).filePath(name); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), user(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), user(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), user(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), user(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), user(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The sanitized programs report leaks the drivers make; what counts
        // here is where they write.
        // Added to what the suite sets (the port guard preloaded before the
        // sanitizer needs its link-order check off).
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   asan.isEmpty() ? QStringLiteral("detect_leaks=0") : asan + QStringLiteral(":detect_leaks=0"));
        return env;
    }

    // Until the started program shows a window (true) or ends (true as well:
    // the caller reads how); false when neither comes in time.
    static bool waitForWindowOrEnd(QProcess &program)
    {
        const QString pid = QString::number(program.processId());
        return QTest::qWaitFor(
            [&] {
                if (program.state() == QProcess::NotRunning)
                    return true;
                QProcess search;
                search.start(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid});
                return search.waitForFinished(kInstallWaitMs) && search.exitCode() == 0;
            },
            kInstallWaitMs);
    }

    // Starts the command in a network namespace of its own, waits for its
    // window, ends it with SIGTERM and returns its exit code (-1: it did not
    // come up or end in time).
    int runOnce(const QString &command, QString &output)
    {
        QProcess program;
        program.setProcessEnvironment(environment());
        program.setWorkingDirectory(user(QStringLiteral("cwd")));
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setStandardInputFile(QProcess::nullDevice());
        program.start(QStringLiteral("unshare"),
                      {QStringLiteral("-rn"), QDir(m_prefix).filePath(QStringLiteral("bin/")) + command});
        if (!program.waitForStarted(kInstallWaitMs))
            return -1;
        const bool shown = waitForWindowOrEnd(program);
        int code = -1;
        if (shown && program.state() == QProcess::Running) {
            program.terminate();
            if (program.waitForFinished(kInstallWaitMs) && program.exitStatus() == QProcess::NormalExit)
                code = program.exitCode();
        }
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(kInstallWaitMs);
        }
        output = QString::fromLocal8Bit(program.readAll().right(3000));
        return code;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_prefix = m_dir.filePath(QStringLiteral("prefix"));
        m_user = m_dir.filePath(QStringLiteral("user"));
        for (const char *folder : {"home", "cwd"})
            QVERIFY(QDir().mkpath(user(QLatin1String(folder))));
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
                 "xdotool is missing (scripts/install-deps.sh)");

        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(qEnvironmentVariable("ZEN_CMAKE"),
                      {QStringLiteral("--install"), qEnvironmentVariable("ZEN_BUILD_ROOT"), QStringLiteral("--prefix"),
                       m_prefix});
        QVERIFY(install.waitForFinished(kInstallWaitMs * 2));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 qPrintable(QString::fromLocal8Bit(install.readAll())));
        m_installed = snapshot(m_prefix);
    }

    // The commands, the program folders side by side with the shared
    // resources and the library, the desktop entries and their icons.
    void installedTree()
    {
        for (const char *command : {"bin/zentrova5", "bin/korvo2"})
            QVERIFY2(QFileInfo(QDir(m_prefix).filePath(QLatin1String(command))).isExecutable(), command);
        const QDir tree(QDir(m_prefix).filePath(QStringLiteral("lib/zentrova")));
        for (const char *file : {"Zentrova5/Zentrova5", "Zentrova5/_global.ini", "Korvo2/Korvo2"})
            QVERIFY2(QFileInfo::exists(tree.filePath(QLatin1String(file))), file);
        QVERIFY(QFileInfo(tree.filePath(QStringLiteral("common/Resourcesx64"))).isDir());
        QVERIFY(QDir(tree.filePath(QStringLiteral("Tessary/Generic"))).entryList({QStringLiteral("*.fpx2")}).size()
                >= 30);
        QVERIFY(QFileInfo::exists(tree.filePath(QStringLiteral("Tessary/icon/Presets/Gobo/Generic/star.kog"))));
        for (const char *name : {"zentrova5", "korvo2"}) {
            const QString entry =
                QDir(m_prefix).filePath(QStringLiteral("share/applications/%1.desktop").arg(QLatin1String(name)));
            const QSettings desktop(entry, QSettings::IniFormat);
            QCOMPARE(desktop.value(QStringLiteral("Desktop Entry/Exec")).toString().section(QLatin1Char(' '), 0, 0),
                     QLatin1String(name));
            QCOMPARE(desktop.value(QStringLiteral("Desktop Entry/Icon")).toString(), QLatin1String(name));
            QVERIFY(QFileInfo::exists(QDir(m_prefix).filePath(
                QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(QLatin1String(name)))));
        }
    }

    // Started, ended, changed by the user's hand, started and ended again:
    // the program's settings file is the user's, seeded from the installed
    // defaults, and what it holds is there after the restart.
    void settingsSurviveARestart_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("writtenKey"); // a key the first run itself writes
        QTest::addColumn<QString>("userKey"); // a setting the user changes
        QTest::addColumn<QString>("userValue");
        QTest::newRow("controller") << "zentrova5" << "config/Zentrova5/_global.ini" << "window/wGeometry"
                                    << "General/ratio" << "1.25";
        QTest::newRow("visualizer") << "korvo2" << "config/Korvo2/_global.ini" << "Application/Version"
                                    << "Application/ScreenShotQuality" << "77";
    }
    void settingsSurviveARestart()
    {
        QFETCH(QString, command);
        QFETCH(QString, settings);
        QFETCH(QString, writtenKey);
        QFETCH(QString, userKey);
        QFETCH(QString, userValue);
        QString output;
        QVERIFY2(runOnce(command, output) == 0, qPrintable(output));
        const QString file = user(settings);
        {
            QSettings stored(file, QSettings::IniFormat);
            QVERIFY2(stored.contains(writtenKey),
                     qPrintable(output + QLatin1Char('\n') + filesUnder(m_user).join(QLatin1Char('\n'))));
            // The installed defaults came along.
            QCOMPARE(stored.value(QStringLiteral("General/OEM"), QStringLiteral("ZENTROVA")).toString(),
                     QStringLiteral("ZENTROVA"));
            stored.setValue(userKey, userValue);
        }
        QVERIFY2(runOnce(command, output) == 0, qPrintable(output));
        const QSettings stored(file, QSettings::IniFormat);
        QVERIFY(stored.contains(writtenKey));
        QCOMPARE(stored.value(userKey).toString(), userValue);
    }

    // The build's stage copied elsewhere runs with the build tree out of
    // sight (a mount namespace of the run's own lays an empty folder over
    // it): the programs find the translation library beside them.
    void copiedStageStarts_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("controller") << "Zentrova5/Zentrova5";
        QTest::newRow("visualizer") << "Korvo2/Korvo2";
    }
    void copiedStageStarts()
    {
        QFETCH(QString, program);
        const QString buildRoot = QDir(qEnvironmentVariable("ZEN_BUILD_ROOT")).absolutePath();
        // Beside the build tree, so that the copy can be made of hard links.
        QTemporaryDir copy(QDir(buildRoot).absoluteFilePath(QStringLiteral("../copied-stage-XXXXXX")));
        QVERIFY(copy.isValid());
        QProcess cp;
        cp.setProcessChannelMode(QProcess::MergedChannels);
        cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral("--link"),
                                        QDir(buildRoot).filePath(QStringLiteral("stage/.")), copy.path()});
        QVERIFY(cp.waitForFinished(kInstallWaitMs));
        if (cp.exitCode() != 0) {
            cp.start(QStringLiteral("cp"),
                     {QStringLiteral("-a"), QDir(buildRoot).filePath(QStringLiteral("stage/.")), copy.path()});
            QVERIFY(cp.waitForFinished(kInstallWaitMs * 3));
        }
        QVERIFY2(cp.exitCode() == 0, qPrintable(QString::fromLocal8Bit(cp.readAll())));
        QVERIFY(QFileInfo::exists(copy.filePath(QStringLiteral("lib/libQtVexWord.so"))));

        QProcess run;
        QProcessEnvironment env = environment();
        // Nothing of the build tree: a preloaded helper of the suite would
        // be missing under the empty folder.
        env.remove(QStringLiteral("LD_PRELOAD"));
        env.remove(QStringLiteral("LD_LIBRARY_PATH"));
        env.insert(QStringLiteral("ZEN_SHM_SUFFIX"),
                   QStringLiteral("copiedstage%1").arg(QCoreApplication::applicationPid()));
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(copy.path());
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.setStandardInputFile(QProcess::nullDevice());
        run.start(QStringLiteral("unshare"), {QStringLiteral("-rmn"), QStringLiteral("sh"), QStringLiteral("-c"),
                                              QStringLiteral("mount -t tmpfs none \"$1\" && exec \"$2\""),
                                              QStringLiteral("sh"), buildRoot, copy.filePath(program)});
        QVERIFY(run.waitForStarted(kInstallWaitMs));
        const bool shown = waitForWindowOrEnd(run);
        const bool running = run.state() == QProcess::Running;
        if (run.state() != QProcess::NotRunning) {
            run.terminate();
            if (!run.waitForFinished(kInstallWaitMs)) {
                run.kill();
                run.waitForFinished(kInstallWaitMs);
            }
        }
        QVERIFY2(shown && running, qPrintable(QString::fromLocal8Bit(run.readAll().right(3000))));
    }

    // After both programs ran twice: the installed tree is as installed,
    // the home and working folders are empty, and everything written is in
    // the XDG folders.
    void nothingWrittenElsewhere()
    {
        QCOMPARE(snapshot(m_prefix), m_installed);
        QCOMPARE(filesUnder(user(QStringLiteral("home"))), QStringList());
        QCOMPARE(filesUnder(user(QStringLiteral("cwd"))), QStringList());
        for (const QString &file : filesUnder(m_user)) {
            const QString top = file.section(QLatin1Char('/'), 0, 0);
            QVERIFY2(QStringList({"config", "data", "state", "cache"}).contains(top), qPrintable(file));
        }
    }
};

ZEN_TEST_MAIN(tst_InstalledPrograms)
#include "tst_InstalledPrograms.moc"

// Both programs as a package installs them: `cmake --install` of this build
// into a prefix of the test's own, then each program started twice from the
// prefix's commands, as a new user on a fresh account (HOME and the XDG
// folders in an empty folder, the working folder empty too), without a
// network (a namespace of the test's own), and ended by a termination
// signal. The installed tree is only read; the settings land in the user's
// settings folder, seeded from the installed defaults, and survive the
// restart; nothing else of the account is written.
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

// Bounds of a failure only.
constexpr int kInstallWaitMs = 20000;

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
        const QString pid = QString::number(program.processId());
        const bool shown = QTest::qWaitFor(
            [&] {
                if (program.state() == QProcess::NotRunning)
                    return true;
                QProcess search;
                search.start(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid});
                return search.waitForFinished(5000) && search.exitCode() == 0;
            },
            kInstallWaitMs);
        int code = -1;
        if (shown && program.state() == QProcess::Running) {
            program.terminate();
            if (program.waitForFinished(kInstallWaitMs) && program.exitStatus() == QProcess::NormalExit)
                code = program.exitCode();
        }
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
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

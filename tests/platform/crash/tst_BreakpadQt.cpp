/*
 * Crashes a copy of crash_child in many ways and checks what remains: how the process ended, the
 * dump and its .extra file, and the arguments the reporter was started with. init builds a fresh
 * program folder and a second folder, which runChild uses as the current directory, so that files
 * landing in the wrong place are noticed. A test usually installs a shell script as the reporter,
 * runs the child to its end and then reads the folders. The reporter may finish after the child,
 * so its calls are polled for with a time limit, while dumps are read at once.
 */
#include "ZenTestMain.h"
#include <QtTest/QtTest>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

#include <unistd.h>

// Every case crashes a child program of its own (crash_child, copied into a
// fresh program folder) and reads what it left behind.
class tst_BreakpadQt : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fatalSignalLeavesDumpExtraAndReporterStart_data();
    void fatalSignalLeavesDumpExtraAndReporterStart();
    void handledResultDecidesWhereTheSignalGoes_data();
    void handledResultDecidesWhereTheSignalGoes();
    void dumpOnRequestLetsTheProgramGoOn();
    void reporterIsFoundBesideTheProgram();
    void missingReporterIsOnlyMentioned();
    void uncreatableDumpFolderStillStartsReporter();
    void longPathsAreCut();

private:
    // The defaults are what a timed-out child reports: a normal exit with code -1, which no test
    // here accepts.
    struct Run
    {
        QProcess::ExitStatus status = QProcess::NormalExit;
        // After a crash exit the tests read the signal's number here, such as 11 for SIGSEGV.
        int code = -1;
        QByteArray out;
        QByteArray err;
    };

    QString programFolder() const { return m_program->path(); }
    // The child's default dump path is the relative "crashes", expected beside the program.
    QString crashFolder() const { return programFolder() + QStringLiteral("/crashes"); }
    void installReporter(const QString &folder = QString());
    Run runChild(const QStringList &args);
    // Arguments each reporter start received, one list per start.
    QList<QStringList> reporterCalls() const;
    // Gives bare file names in name order, and an empty list if the folder does not exist.
    QStringList filesIn(const QString &folder, const QString &pattern) const;
    // A failed check returns from this method only; the caller goes on, with the test already
    // marked as failed.
    void verifyExtra(const QString &path, const QDateTime &before, const QDateTime &after);

    QScopedPointer<QTemporaryDir> m_program;
    QScopedPointer<QTemporaryDir> m_elsewhere;
};

// QtTest calls this before each test function and each data row, so dumps and reporter calls can
// be counted from zero every time.
void tst_BreakpadQt::init()
{
    // Replacing the object deletes the previous folder with all that the last child left in it.
    m_program.reset(new QTemporaryDir);
    m_elsewhere.reset(new QTemporaryDir);
    QVERIFY(m_program->isValid() && m_elsewhere->isValid());
    // The child has to be built into the same folder as this test.
    const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/crash_child");
    const QString target = programFolder() + QStringLiteral("/crash_child");
    QVERIFY2(QFile::copy(source, target), qPrintable(source));
    // Keeps the copy executable.
    QFile(target).setPermissions(QFile(source).permissions());
}

void tst_BreakpadQt::installReporter(const QString &folder)
{
    // Each start leaves "reporter.<pid>.args" beside the script: the argument
    // count, then each argument on a line; written under another name first
    // so that a file seen is a whole file.
    QFile script((folder.isEmpty() ? programFolder() : folder) + QStringLiteral("/CrashReporter"));
    // An empty folder argument means the program folder, where the reporter is expected.
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "dir=$(dirname \"$0\")\n"
                 "printf '%s\\n' \"$#\" \"$@\" > \"$dir/partial.$$\"\n"
                 "mv \"$dir/partial.$$\" \"$dir/reporter.$$.args\"\n");
    // Closed before any child runs: the text must be on disk, and Linux refuses to execute a file
    // that is still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

tst_BreakpadQt::Run tst_BreakpadQt::runChild(const QStringList &args)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other locale variables, so the product name is written as the UTF-8
    // bytes verifyExtra expects, whatever locale the tests run under.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    child.setProcessEnvironment(env);
    // Not the program folder: the dump folder must not follow the current
    // directory.
    child.setWorkingDirectory(m_elsewhere->path());
    child.start(programFolder() + QStringLiteral("/crash_child"), args);
    Run run;
    // After two minutes, or if the child never started, it is killed and waited for, and the
    // untouched defaults go back to fail the test.
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    run.status = child.exitStatus();
    run.code = child.exitCode();
    run.out = child.readAllStandardOutput();
    run.err = child.readAllStandardError();
    return run;
}

QList<QStringList> tst_BreakpadQt::reporterCalls() const
{
    QList<QStringList> calls;
    // The names carry process numbers, so the list need not follow the order in which the
    // reporters started. Unfinished "partial" files do not match the pattern.
    const QStringList files = filesIn(programFolder(), QStringLiteral("reporter.*.args"));
    for (const QString &name : files) {
        QFile file(programFolder() + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // One argument "/a.dmp" is stored as "1\n/a.dmp\n" and splits into "1", "/a.dmp" and an
        // empty string; the empty one is dropped, which leaves one line more than the count.
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        // A wrong count, as from an argument that itself contains a line break, becomes a marker
        // entry, so the call is still counted but cannot match an expected path.
        if (lines.isEmpty() || lines.first().toInt() != lines.size() - 1)
            calls << QStringList{QStringLiteral("<malformed>")};
        else
            calls << lines.mid(1);
    }
    return calls;
}

QStringList tst_BreakpadQt::filesIn(const QString &folder, const QString &pattern) const
{
    return QDir(folder).entryList(QStringList{pattern}, QDir::Files, QDir::Name);
}

void tst_BreakpadQt::verifyExtra(const QString &path, const QDateTime &before, const QDateTime &after)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.contains('\r'));
    QVERIFY(bytes.endsWith('\n'));
    // The last line break is cut off first, or split would add an empty eleventh element.
    const QList<QByteArray> lines = bytes.left(bytes.size() - 1).split('\n');
    QCOMPARE(lines.size(), 10);

    const QString timeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz");
    // The pattern insists on leading zeros and three digits of milliseconds; parsing below then
    // makes sure that the digits form a real date and time.
    const QRegularExpression timePattern(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"));
    QVERIFY(lines[0].startsWith("StartupTime="));
    QVERIFY(lines[7].startsWith("CrashTime="));
    // 12 and 10 are the lengths of "StartupTime=" and "CrashTime=".
    const QString startup = QString::fromLatin1(lines[0].mid(12));
    const QString crash = QString::fromLatin1(lines[7].mid(10));
    QVERIFY2(timePattern.match(startup).hasMatch(), lines[0].constData());
    QVERIFY2(timePattern.match(crash).hasMatch(), lines[7].constData());
    const QDateTime startupTime = QDateTime::fromString(startup, timeFormat);
    const QDateTime crashTime = QDateTime::fromString(crash, timeFormat);
    QVERIFY(startupTime.isValid() && crashTime.isValid());
    QVERIFY(startupTime <= crashTime);
    // The crash time is worked out inside the signal handler from the clock
    // alone; Qt's local time of the same moment bounds it (to the second).
    QVERIFY2(crashTime >= before.addSecs(-1) && crashTime <= after.addSecs(1), lines[7].constData());

    // Written as UTF-8 bytes under the child's UTF-8 locale, every byte.
    QCOMPARE(lines[1], QByteArray("ProductName=Zentrova5 \xc3\x89" "clairage \xe2\x9c\xa6 S\xc3\xbc" "d"));
    // These values are the ones crash_child sets, so a change there needs the same change here.
    QCOMPARE(lines[2], QByteArray("SoftName=ZenTrova5"));
    QCOMPARE(lines[3], QByteArray());
    QCOMPARE(lines[4], QByteArray("OEM=ZENTROVA"));
    QCOMPARE(lines[5], QByteArray("BuildID=25.0905.165.111"));
    QCOMPARE(lines[6], QByteArray("Version=5.0.6.2"));
    // Two empty lines close the file after the crash time; with the one at index 3 they belong to
    // the fixed layout of ten lines.
    QCOMPARE(lines[8], QByteArray());
    QCOMPARE(lines[9], QByteArray());
}

void tst_BreakpadQt::fatalSignalLeavesDumpExtraAndReporterStart_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("signal");
    // Text that must appear somewhere in the dump; rows name only the part that their kind of
    // crash settles.
    QTest::addColumn<QString>("dumpMustHold");

    // The child writes through a null pointer, hence address 0x0; code 1 is what Linux gives for
    // an address that is not mapped.
    QTest::newRow("null pointer") << "segv" << int(SIGSEGV) << "Signal: 11 (SIGSEGV)\nCode: 1\nAddress: 0x0\n";
    QTest::newRow("null pointer on a thread") << "thread-segv" << int(SIGSEGV) << "Address: 0x0\n";
    QTest::newRow("abort") << "abort" << int(SIGABRT) << "Signal: 6 (SIGABRT)\n";
    // An uncaught exception ends in std::terminate, which aborts, so the signal is SIGABRT. The
    // type appears under its mangled name, St13runtime_error being std::runtime_error.
    QTest::newRow("uncaught exception")
        << "terminate" << int(SIGABRT)
        << "Terminate: std::terminate after an uncaught exception of type St13runtime_error: boom from the test\n";
    QTest::newRow("division by zero") << "fpe" << int(SIGFPE) << "Signal: 8 (SIGFPE)\n";
    // A thread whose stack has run out can only be handled on a stack of its
    // own: the one that installed the handler has it, every other thread
    // must make its own.
    QTest::newRow("stack overflow") << "overflow" << int(SIGSEGV) << "Signal: 11 (SIGSEGV)\n";
    // The child's thread, like the pool task in the next row, calls CrashThreadStack::prepare
    // before it starts to recurse.
    QTest::newRow("stack overflow on a thread") << "thread-overflow" << int(SIGSEGV) << "Signal: 11 (SIGSEGV)\n";
    QTest::newRow("stack overflow on a pool thread") << "pool-overflow" << int(SIGSEGV) << "Signal: 11 (SIGSEGV)\n";
}

void tst_BreakpadQt::fatalSignalLeavesDumpExtraAndReporterStart()
{
    QFETCH(QString, mode);
    QFETCH(int, signal);
    QFETCH(QString, dumpMustHold);
    installReporter();

    // Times taken before and after the run enclose the crash time that verifyExtra checks.
    const QDateTime before = QDateTime::currentDateTime();
    const Run run = runChild({mode, QStringLiteral("1"), QStringLiteral("0")});
    const QDateTime after = QDateTime::currentDateTime();

    // Even a handled crash must end the process by its own signal, so that a parent sees the real
    // cause.
    QCOMPARE(run.status, QProcess::CrashExit);
    QCOMPARE(run.code, signal);

    QVERIFY(QFileInfo(crashFolder()).isDir());
    // A dump folder here would mean that the relative path had followed the current directory.
    QVERIFY(!QFileInfo::exists(m_elsewhere->path() + QStringLiteral("/crashes")));
    const QStringList dumps = filesIn(crashFolder(), QStringLiteral("*.dmp"));
    const QStringList extras = filesIn(crashFolder(), QStringLiteral("*.extra"));
    QCOMPARE(dumps.size(), 1);
    QCOMPARE(extras.size(), 1);
    const QString id = QFileInfo(dumps.first()).completeBaseName();
    // The name is a random UUID in lower case: the third group starts with version 4 and the
    // fourth with 8, 9, a or b. The .extra file must share it, as that is what ties the two
    // together.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                 .match(id).hasMatch(), qPrintable(id));
    QCOMPARE(extras.first(), id + QStringLiteral(".extra"));
    verifyExtra(crashFolder() + QLatin1Char('/') + extras.first(), before, after);

    QFile dumpFile(crashFolder() + QLatin1Char('/') + dumps.first());
    QVERIFY(dumpFile.open(QIODevice::ReadOnly));
    const QString dump = QString::fromUtf8(dumpFile.readAll());
    QVERIFY2(dump.contains(dumpMustHold), qPrintable(dump.left(600)));
    // The leading line break makes the search find a heading only at the start of a line, and the
    // backtrace has to come before the memory map.
    const int backtrace = dump.indexOf(QStringLiteral("\nBacktrace:\n"));
    const int map = dump.indexOf(QStringLiteral("\nMemory map:\n"));
    QVERIFY(backtrace > 0 && map > backtrace);
    // Frames of the crashed program itself, and the mapping they fall in.
    const QString program = programFolder() + QStringLiteral("/crash_child");
    // Only the text between the two headings is searched, because the memory map names the program
    // as well and would satisfy the check by itself.
    QVERIFY2(dump.mid(backtrace, map - backtrace).contains(QStringLiteral("crash_child(")),
             qPrintable(dump.mid(backtrace, map - backtrace)));
    QVERIFY(dump.mid(map).contains(QStringLiteral(" r-xp ")));
    QVERIFY(dump.mid(map).contains(program));

    // The reporter starts detached and may outlive the child by a moment.
    QTRY_COMPARE_WITH_TIMEOUT(reporterCalls().size(), 1, 30000);
    // The reporter gets exactly one argument, the full path of the dump.
    QCOMPARE(reporterCalls().first(), QStringList{crashFolder() + QLatin1Char('/') + dumps.first()});
}

void tst_BreakpadQt::handledResultDecidesWhereTheSignalGoes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("handled");
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<bool>("earlierRuns");
    // The signal is compared only when the earlier handler stays out; rows where it runs carry 0.
    QTest::addColumn<int>("signal");

    QTest::newRow("handled, nothing before") << "segv" << 1 << false << false << int(SIGSEGV);
    // Without an earlier handler the result makes no difference: the signal ends the program
    // either way.
    QTest::newRow("not handled, nothing before") << "segv" << 0 << false << false << int(SIGSEGV);
    QTest::newRow("handled, earlier handler skipped") << "segv" << 1 << true << false << int(SIGSEGV);
    QTest::newRow("not handled, earlier handler gets the fault") << "segv" << 0 << true << true << 0;
    QTest::newRow("not handled, earlier handler gets abort") << "abort" << 0 << true << true << 0;
    // Only 1 counts as handled; 2 passes the fault on just as 0 does.
    QTest::newRow("other value, earlier handler gets the fault") << "segv" << 2 << true << true << 0;
}

void tst_BreakpadQt::handledResultDecidesWhereTheSignalGoes()
{
    QFETCH(QString, mode);
    QFETCH(int, handled);
    QFETCH(bool, earlier);
    QFETCH(bool, earlierRuns);
    QFETCH(int, signal);
    installReporter();

    const Run run = runChild({mode, QString::number(handled), earlier ? QStringLiteral("1") : QStringLiteral("0")});

    if (earlierRuns) {
        // The earlier handler leaves with _exit(42), so the process ends normally although a
        // signal came first.
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.code, 42);
    } else {
        QCOMPARE(run.status, QProcess::CrashExit);
        QCOMPARE(run.code, signal);
    }
    // The earlier handler leaves its mark in the current directory.
    QCOMPARE(QFileInfo::exists(m_elsewhere->path() + QStringLiteral("/earlier_handler_ran")), earlierRuns);
    // Our dump comes first either way.
    QCOMPARE(filesIn(crashFolder(), QStringLiteral("*.dmp")).size(), 1);
    QCOMPARE(filesIn(crashFolder(), QStringLiteral("*.extra")).size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(reporterCalls().size(), 1, 30000);
}

void tst_BreakpadQt::dumpOnRequestLetsTheProgramGoOn()
{
    installReporter();
    const QDateTime before = QDateTime::currentDateTime();
    const Run run = runChild({QStringLiteral("write"), QStringLiteral("1"), QStringLiteral("0")});
    const QDateTime after = QDateTime::currentDateTime();

    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.code, 0);
    // The child prints the results of two writeMinidump calls; reaching this output also shows
    // that it went on after both.
    QCOMPARE(run.out, QByteArray("written 1 1\n"));
    const QStringList dumps = filesIn(crashFolder(), QStringLiteral("*.dmp"));
    // Each request gets a name of its own, so the second dump does not overwrite the first.
    QCOMPARE(dumps.size(), 2);
    QCOMPARE(filesIn(crashFolder(), QStringLiteral("*.extra")).size(), 2);
    QStringList expected;
    for (const QString &dump : dumps) {
        expected << crashFolder() + QLatin1Char('/') + dump;
        verifyExtra(crashFolder() + QLatin1Char('/') + QFileInfo(dump).completeBaseName() + QStringLiteral(".extra"),
                    before, after);
        QFile file(crashFolder() + QLatin1Char('/') + dump);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Signal: none (dump on request)\n"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(reporterCalls().size(), 2, 30000);
    QStringList received;
    for (const QStringList &call : reporterCalls()) {
        QCOMPARE(call.size(), 1);
        received << call.first();
    }
    // The two reporters run side by side and their files are ordered by process number, while the
    // expected paths come in name order; sorting makes the lists comparable.
    received.sort();
    QCOMPARE(received, expected);
}

// The program runs from another folder, which holds a reporter of the same
// name: the one beside the program is started.
void tst_BreakpadQt::reporterIsFoundBesideTheProgram()
{
    installReporter();
    installReporter(m_elsewhere->path());

    const Run run = runChild({QStringLiteral("segv"), QStringLiteral("1"), QStringLiteral("0")});

    QCOMPARE(run.status, QProcess::CrashExit);
    // Waiting for the right reporter's call comes first; an empty second folder would prove little
    // while no reporter had yet run.
    QTRY_COMPARE_WITH_TIMEOUT(reporterCalls().size(), 1, 30000);
    QCOMPARE(filesIn(m_elsewhere->path(), QStringLiteral("reporter.*")), QStringList());
}

void tst_BreakpadQt::missingReporterIsOnlyMentioned()
{
    // No reporter is installed here, so the program folder holds nothing but the child.
    const Run run = runChild({QStringLiteral("segv"), QStringLiteral("1"), QStringLiteral("0")});
    QCOMPARE(run.status, QProcess::CrashExit);
    QCOMPARE(run.code, int(SIGSEGV));
    QCOMPARE(filesIn(crashFolder(), QStringLiteral("*.dmp")).size(), 1);
    QCOMPARE(filesIn(crashFolder(), QStringLiteral("*.extra")).size(), 1);
    // The message carries the folder with symbolic links resolved, as the temporary folder may be
    // reached through one.
    const QByteArray expected = "The crash reporter is not installed: "
        + QFile::encodeName(QFileInfo(programFolder()).canonicalFilePath()) + "/CrashReporter\n";
    QVERIFY2(run.err.contains(expected), run.err.constData());
}

void tst_BreakpadQt::uncreatableDumpFolderStillStartsReporter()
{
    installReporter();
    // An ordinary file stands where a parent folder would be needed, so creating the dump folder
    // fails for every user, even one whom permissions do not stop.
    QFile blocker(programFolder() + QStringLiteral("/blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = blocker.fileName() + QStringLiteral("/crashes");

    const Run run = runChild({QStringLiteral("segv"), QStringLiteral("1"), QStringLiteral("0"), folder});

    QCOMPARE(run.status, QProcess::CrashExit);
    QCOMPARE(run.code, int(SIGSEGV));
    QTRY_COMPARE_WITH_TIMEOUT(reporterCalls().size(), 1, 30000);
    const QStringList call = reporterCalls().first();
    QCOMPARE(call.size(), 1);
    // The reporter is still given the path the dump would have had, though nothing could be
    // written there.
    QVERIFY2(call.first().startsWith(folder + QLatin1Char('/')) && call.first().endsWith(QStringLiteral(".dmp")),
             qPrintable(call.first()));
}

void tst_BreakpadQt::longPathsAreCut()
{
    const Run run = runChild({QStringLiteral("limits"), QStringLiteral("1"), QStringLiteral("0")});
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.code, 0);
    // A reporter name of 2000 characters is cut to 1023, and a dump path of 5001, the slash
    // included, to 4095.
    QCOMPARE(run.out, QByteArray("1023 4095\n"));
}

// The class is declared in a source file, so its moc output has to be included below, or its
// meta-object would be missing at link time.
ZEN_TEST_GUILESS_MAIN(tst_BreakpadQt)
#include "tst_BreakpadQt.moc"

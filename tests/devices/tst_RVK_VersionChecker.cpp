/*
 * Tests how a library release is judged against the release the application was built with,
 * 1.16.14-31209. The decision is first checked as a plain function over a table of version
 * numbers, then from outside: a probe program is started on a simulation file holding one version,
 * and its exit code and both output streams are compared. The tests between these run in this
 * process and share the library's reported release, so a test that changes it has to reset it.
 */
#include <QtTest>

#include "RVK_Ranvik.h"
#include "RVK_VersionChecker.h"
#include "ZenTestMain.h"

namespace {

using Decision = RVK_VersionChecker::Decision;

Decision decision(bool refuse, bool warn, bool buildTooOld)
{
    Decision d;
    d.refuse = refuse;
    d.warn = warn;
    d.buildTooOld = buildTooOld;
    return d;
}

} // namespace

// Lets a Decision travel in a QVariant, which the "expected" column and QFETCH need. The macro
// specializes a Qt template, so it has to stand at global scope and ahead of its first use.
Q_DECLARE_METATYPE(Decision)

class TestRVK_VersionChecker : public QObject
{
    Q_OBJECT
private slots:
    void decide_data()
    {
        QTest::addColumn<quint32>("major");
        QTest::addColumn<quint32>("minor");
        QTest::addColumn<quint32>("correction");
        QTest::addColumn<quint32>("build");
        QTest::addColumn<Decision>("expected");
        // The typed parameters turn the plain int literals of the rows into quint32. QTest checks
        // each streamed value against its column's type, so streaming a bare 1 would fail at run
        // time.
        auto row = [](const char *tag, quint32 ma, quint32 mi, quint32 co, quint32 build, Decision d) {
            QTest::newRow(tag) << ma << mi << co << build << d;
        };
        row("built-against release", 1, 16, 14, 31209, decision(false, false, false));
        // The build is judged apart from the correction: 31208 is one below 31209, so only
        // buildTooOld is set.
        row("older build", 1, 16, 14, 31208, decision(false, false, true));
        row("first 1.16", 1, 16, 0, 31209, decision(false, false, false));
        // A higher correction warns only within minor 16: 15 is above 14 here, while 1.17.20
        // further down stays silent.
        row("newer correction warns", 1, 16, 15, 31209, decision(false, true, false));
        row("newer correction older build", 1, 16, 15, 31208, decision(false, true, true));
        row("1.15 refused", 1, 15, 99, 31209, decision(true, false, false));
        // Build 1 is far below 31209, yet buildTooOld is expected to be false: a refused version
        // carries no other flag.
        row("1.15 refused whatever the build", 1, 15, 0, 1, decision(true, false, false));
        row("1.0 refused", 1, 0, 0, 40000, decision(true, false, false));
        row("major 2 refused", 2, 0, 0, 40000, decision(true, false, false));
        row("major 0 refused", 0, 16, 14, 31209, decision(true, false, false));
        // The largest quint32 would be -1 if read as signed, so this row and the last one catch a
        // signed or wrapping comparison.
        row("huge major refused", 4294967295u, 16, 14, 31209, decision(true, false, false));
        row("1.17 accepted", 1, 17, 0, 40000, decision(false, false, false));
        row("1.17 newer correction silent", 1, 17, 20, 31209, decision(false, false, false));
        row("1.17 older build", 1, 17, 0, 100, decision(false, false, true));
        row("largest minor and build", 1, 4294967295u, 0, 4294967295u, decision(false, false, false));
    }
    void decide()
    {
        QFETCH(quint32, major);
        QFETCH(quint32, minor);
        QFETCH(quint32, correction);
        QFETCH(quint32, build);
        QFETCH(Decision, expected);
        const Decision d = RVK_VersionChecker::decide(major, minor, correction, build);
        // Comparing field by field makes a failure name the flag that differs, and needs no
        // equality operator on Decision.
        QCOMPARE(d.refuse, expected.refuse);
        QCOMPARE(d.warn, expected.warn);
        QCOMPARE(d.buildTooOld, expected.buildTooOld);
    }

    void libraryReportsItsRelease()
    {
        RVK_Ranvik::resetVersionForTesting();
        QCOMPARE(RVK_Ranvik::getMajorVersion(), 1u);
        QCOMPARE(RVK_Ranvik::getMinorVersion(), 16u);
        QCOMPARE(RVK_Ranvik::getBugCorrectionVersion(), 14u);
        QCOMPARE(RVK_Ranvik::getBuildVersion(), 31209u);
        QCOMPARE(QString::fromStdString(RVK_Ranvik::getVersionName()), QStringLiteral("1.16.14-31209"));
        RVK_Ranvik::setVersionForTesting(1, 15, 2, 30000);
        QCOMPARE(QString::fromStdString(RVK_Ranvik::getVersionName()), QStringLiteral("1.15.2-30000"));
        QCOMPARE(RVK_Ranvik::getMinorVersion(), 15u);
        // The release set above would otherwise stay in force for later tests in this process.
        RVK_Ranvik::resetVersionForTesting();
        QCOMPARE(RVK_Ranvik::getBuildVersion(), 31209u);
    }

    void mismatchText()
    {
        QCOMPARE(RVK_VersionChecker::mismatchText("1.15.2-30000").toQString(),
                 QStringLiteral("use RVK version: 1.15.2-30000 but application build with 1.16.14-31209"));
    }

    // The probe registers the check in two translation units and prints
    // "main reached" from main; the library's release comes from the
    // simulation file, read before main.
    void startUp_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        const QByteArray warn15 = "use RVK version: 1.16.15-31209 but application build with 1.16.14-31209\n"
                                  "That is allowed with DLL build, but be careful!\n";
        QTest::newRow("built-against release") << "1.16.14-31209" << 0 << QByteArray("main reached\n")
                                               << QByteArray();
        QTest::newRow("1.17 silent") << "1.17.0-40000" << 0 << QByteArray("main reached\n") << QByteArray();
        // Each of the two translation units runs its own check, so the two-line warning comes
        // twice before main prints.
        QTest::newRow("warning printed twice") << "1.16.15-31209" << 0 << (warn15 + warn15 + "main reached\n")
                                               << QByteArray();
        // The process ends before main and without a word: "main reached" is missing and only the
        // exit code tells the reason.
        QTest::newRow("older build exits 27") << "1.16.14-31208" << 27 << QByteArray() << QByteArray();
        // The warning appears once here, because the first check already ends the process and the
        // second never runs.
        QTest::newRow("warning then exit 27")
            << "1.16.15-31208" << 27
            << QByteArray("use RVK version: 1.16.15-31208 but application build with 1.16.14-31209\n"
                          "That is allowed with DLL build, but be careful!\n")
            << QByteArray();
        // A refusal writes to standard error and leaves standard output empty. The expected text
        // includes the header's path and line number 59, so moving that assertion in the header
        // means changing both refusal rows.
        QTest::newRow("1.15 refused")
            << "1.15.3-31209" << 53 << QByteArray()
            << QByteArray("RVK Link Error\nuse RVK version: 1.15.3-31209 but application build with 1.16.14-31209\n"
                          "RVK assertion failed: false (devices/RVK_VersionChecker.h:59)\n");
        QTest::newRow("2.0 refused")
            << "2.0.0-40000" << 53 << QByteArray()
            << QByteArray("RVK Link Error\nuse RVK version: 2.0.0-40000 but application build with 1.16.14-31209\n"
                          "RVK assertion failed: false (devices/RVK_VersionChecker.h:59)\n");
    }
    void startUp()
    {
        QFETCH(QString, version);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString simulation = dir.filePath(QStringLiteral("sim.json"));
        QFile file(simulation);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("{\"version\": \"%1\"}").arg(version).toUtf8());
        // Closing flushes the buffered text, so the probe finds the complete JSON when it starts.
        file.close();

        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set only in the child's environment, on top of a copy of this process's own, so the
        // tests running here are unaffected.
        env.insert(QStringLiteral("RANVIK_SIMULATION"), simulation);
        probe.setProcessEnvironment(env);
        probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/rvk_version_probe"), QStringList());
        // Also false when the probe could not be started, so a missing executable fails here and
        // not at the exit code.
        QVERIFY(probe.waitForFinished(30000));
        // Has to come before the exit code, which means nothing after a crash.
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        // QTEST looks up the expected value in the named column of the current row, so these three
        // columns need no QFETCH.
        QTEST(probe.exitCode(), "exitCode");
        QTEST(probe.readAllStandardOutput(), "out");
        QTEST(probe.readAllStandardError(), "err");
    }
};

ZEN_TEST_GUILESS_MAIN(TestRVK_VersionChecker)
#include "tst_RVK_VersionChecker.moc"

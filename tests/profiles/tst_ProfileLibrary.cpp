/*
 * Checks where the profile library is looked for and how a profile path is resolved inside it. The
 * folder normally lies beside the program's folder, a process-wide override can replace it, and a
 * user library in the data folder is searched first. Because the override and the environment are
 * shared by all tests here, cleanup() drops the override after each one. Paths are compared as
 * text, so trailing and doubled slashes matter.
 */
#include "ProfileLibrary.h"
#include "ZenTestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_ProfileLibrary : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void libraryFolderFromProgramFolder_data();
    void libraryFolderFromProgramFolder();
    void libraryBesideTheProgram();
    void overrideAndBack();
    void pathsIgnoringCase_data();
    void pathsIgnoringCase();
    void exactMatchWinsOverOtherCase();
    void userLibraryBesideTheShippedOne();
};

// Qt Test calls this after each test function and data row, also when a failed check has returned
// early, so an override does not leak into the next test. An empty string means no override.
void tst_ProfileLibrary::cleanup()
{
    setProfileLibraryPathOverride(QString());
}

void tst_ProfileLibrary::libraryFolderFromProgramFolder_data()
{
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("library");

    // The last component is swapped for "Tessary" and a slash is added. Outside Windows, QDir
    // neither splits at backslashes nor takes "C:/" as absolute, so the function has to handle
    // both itself.
    QTest::newRow("backslashes and a drive") << QStringLiteral("C:\\Apps\\Prog") << QStringLiteral("C:/Apps/Tessary/");
    // The trailing separator must go first, or the result would land inside the program folder, as
    // C:/Apps/Prog/Tessary/.
    QTest::newRow("trailing backslash") << QStringLiteral("C:\\Apps\\Prog\\") << QStringLiteral("C:/Apps/Tessary/");
    QTest::newRow("unix folder") << QStringLiteral("/opt/zen/Zentrova5") << QStringLiteral("/opt/zen/Tessary/");
    QTest::newRow("folder in the root") << QStringLiteral("/Zentrova5") << QStringLiteral("/Tessary/");
    // The ".." is resolved before the last component is replaced, so "bin" does not appear in the
    // result.
    QTest::newRow("dots resolved") << QStringLiteral("/opt/zen/bin/../Zentrova5") << QStringLiteral("/opt/zen/Tessary/");
    // The current directory is the base, so the expected value is computed when the row is added.
    QTest::newRow("relative folder made absolute")
        << QStringLiteral("stage/Zentrova5") << QDir::current().absoluteFilePath(QStringLiteral("stage")) + QStringLiteral("/Tessary/");
}

void tst_ProfileLibrary::libraryFolderFromProgramFolder()
{
    QFETCH(QString, programFolder);
    QFETCH(QString, library);
    QCOMPARE(profileLibraryPathFor(programFolder), library);
}

void tst_ProfileLibrary::libraryBesideTheProgram()
{
    const QString expected = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."))
        + QStringLiteral("/Tessary/");
    QCOMPARE(profileLibraryPath(), expected);
    // A second call must agree with the first, even if the first one stored its answer.
    QCOMPARE(profileLibraryPath(), expected);
    // The library path already ends in a slash, so the text contains "Tessary//../". The file
    // system reads this as the parent folder, but code comparing strings must expect the double
    // slash.
    QCOMPARE(profileLibraryParentPath(), expected + QStringLiteral("/../"));
}

void tst_ProfileLibrary::overrideAndBack()
{
    const QString beside = profileLibraryPath();
    setProfileLibraryPathOverride(QStringLiteral("/tmp/lib"));
    // The override gets the same trailing slash as the computed path, so callers can append a
    // relative name directly in both cases.
    QCOMPARE(profileLibraryPath(), QStringLiteral("/tmp/lib/"));
    QCOMPARE(profileLibraryParentPath(), QStringLiteral("/tmp/lib//../"));
    setProfileLibraryPathOverride(QString());
    QCOMPARE(profileLibraryPath(), beside);
}

void tst_ProfileLibrary::pathsIgnoringCase_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("found");

    QTest::newRow("exact") << QStringLiteral("Tessary/_user/Spot 575.fpx2") << QStringLiteral("Tessary/_user/Spot 575.fpx2");
    QTest::newRow("file name case") << QStringLiteral("Tessary/_user/SPOT 575.FPX2") << QStringLiteral("Tessary/_user/Spot 575.fpx2");
    QTest::newRow("every component") << QStringLiteral("tessary/_USER/spot 575.fpx2") << QStringLiteral("Tessary/_user/Spot 575.fpx2");
    // A folder can be the last component too; the answer carries the spelling on disk, not the one
    // asked for.
    QTest::newRow("folder only") << QStringLiteral("TESSARY/_Cloud") << QStringLiteral("Tessary/_cloud");
    QTest::newRow("missing file") << QStringLiteral("Tessary/_user/Wash.fpx2") << QString();
    QTest::newRow("missing folder") << QStringLiteral("Tessary/_temp/Spot 575.fpx2") << QString();
    // The two literals join to "Tessary/_userSpot 575.fpx2", with the separator gone. Matching has
    // to go component by component, so this finds nothing.
    QTest::newRow("no cross-component match") << QStringLiteral("Tessary/_user") + QStringLiteral("Spot 575.fpx2") << QString();
}

void tst_ProfileLibrary::pathsIgnoringCase()
{
    QFETCH(QString, asked);
    QFETCH(QString, found);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Tessary/_user")));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Tessary/_cloud")));
    QFile file(root.filePath(QStringLiteral("Tessary/_user/Spot 575.fpx2")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // The temporary folder's own path is passed in its true spelling, so the rows vary just the
    // part below it. A row that finds nothing expects an empty string, without the prefix.
    const QString prefix = root.path() + QLatin1Char('/');
    QCOMPARE(existingPathIgnoringCase(prefix + asked), found.isEmpty() ? QString() : prefix + found);
}

void tst_ProfileLibrary::exactMatchWinsOverOtherCase()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The spelling asked for below is created second, so a search that returned the first name
    // matching without case could pick the wrong file.
    for (const char *name : {"par.fpx2", "PAR.fpx2"}) {
        QFile file(root.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(existingPathIgnoringCase(root.filePath(QStringLiteral("PAR.fpx2"))), root.filePath(QStringLiteral("PAR.fpx2")));
    // Neither file is spelled "Par", and the order of a folder listing is not fixed here, so
    // either one is accepted.
    const QString other = existingPathIgnoringCase(root.filePath(QStringLiteral("Par.fpx2")));
    QVERIFY(other == root.filePath(QStringLiteral("par.fpx2")) || other == root.filePath(QStringLiteral("PAR.fpx2")));

    // Resources have no folders to search: only the exact name counts.
    QCOMPARE(existingPathIgnoringCase(QStringLiteral(":/FPXFiles/RGB.fpx2")), QStringLiteral(":/FPXFiles/RGB.fpx2"));
    QCOMPARE(existingPathIgnoringCase(QStringLiteral(":/fpxfiles/rgb.fpx2")), QString());
    // An empty path must stay empty and not turn into the current folder.
    QCOMPARE(existingPathIgnoringCase(QString()), QString());
}

// The user's library in the data folder, looked in first; paths from either
// are library-relative. With the library set by hand, that folder is both.
void tst_ProfileLibrary::userLibraryBesideTheShippedOne()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    // On Linux XDG_DATA_HOME decides where Qt looks for the user's data folder. Pointing it at a
    // temporary folder keeps the test away from the real one, and it must be set before the first
    // question about the user library.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QString user = data.filePath(QStringLiteral("Zentrova5/Tessary/"));
    const QString shipped = profileLibraryPath();
    QCOMPARE(profileUserLibraryPath(), user);
    // The order is the search order: a profile of the user's hides a shipped one with the same
    // relative path.
    QCOMPARE(profileLibraryPaths(), QStringList({user, shipped}));

    // Not in the user's library: the shipped one's file, existing or not.
    QCOMPARE(profileLibraryFile(QStringLiteral("_imported/a.fpx2")), shipped + QStringLiteral("_imported/a.fpx2"));
    // The same question is asked again once the file exists, and the answer must move to the user
    // library, so a lookup cannot be remembered from the first call.
    QVERIFY(QDir().mkpath(user + QStringLiteral("_imported")));
    QFile file(user + QStringLiteral("_imported/a.fpx2"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(profileLibraryFile(QStringLiteral("_imported/a.fpx2")), user + QStringLiteral("_imported/a.fpx2"));

    // Either root is stripped. A path outside both comes back whole, so the result is not
    // necessarily relative.
    QCOMPARE(profileLibraryRelative(user + QStringLiteral("_imported/a.fpx2")), QStringLiteral("_imported/a.fpx2"));
    QCOMPARE(profileLibraryRelative(shipped + QStringLiteral("Generic/b.fpx2")), QStringLiteral("Generic/b.fpx2"));
    QCOMPARE(profileLibraryRelative(QStringLiteral("/elsewhere/c.fpx2")), QStringLiteral("/elsewhere/c.fpx2"));

    setProfileLibraryPathOverride(data.path());
    QCOMPARE(profileUserLibraryPath(), data.path() + QLatin1Char('/'));
    // With an override both roots are the same folder, and it is listed once so that it is not
    // searched twice.
    QCOMPARE(profileLibraryPaths(), QStringList({data.path() + QLatin1Char('/')}));
    qputenv("XDG_DATA_HOME", saved);
}

ZEN_TEST_GUILESS_MAIN(tst_ProfileLibrary)
#include "tst_ProfileLibrary.moc"

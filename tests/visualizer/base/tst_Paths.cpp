/*
 * Checks how texts become file and folder paths, and how folders, profile references and file
 * patterns are looked up. The cases run against a small temporary tree built once by initTestCase,
 * and most expected paths are written relative to its root. The functions also depend on state of
 * the whole process: the current folder, the program folder override and the profile library
 * override. A test sets what it needs, and cleanup() puts the three back after each test and each
 * data row.
 */
#include <QtTest>

#include "CDirectoryPath.h"
#include "CFilePath.h"
#include "CKoConfiguration.h"
#include "ProfileLibrary.h"
#include "ZenTestMain.h"

#include <QTemporaryDir>

class TestPaths : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Symbolic links in the temporary path are resolved, because the tests compare whole path
    // strings.
    QString root() const { return QDir(m_dir.path()).canonicalPath(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(root()).mkpath(QStringLiteral("Shows/Older")));
        QVERIFY(QDir(root()).mkpath(QStringLiteral("library")));
        QFile file(root() + QStringLiteral("/Shows/Stage.KO2"));
        // Opening for writing is enough to create the empty file. Its capital extension lets the
        // tests see whether case is kept.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void cleanup()
    {
        // Empty overrides bring the real folders back; programFolderAndConfigurationFile() counts
        // on that in its first checks.
        setApplicationFolderOverride(QString());
        setProfileLibraryPathOverride(QString());
        // Leaves the temporary tree, which resolve() and profileReference() make the current
        // folder.
        QDir::setCurrent(QCoreApplication::applicationDirPath());
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asFolder");
        QTest::addColumn<QString>("expected"); // below the temporary folder

        QTest::newRow("missing file, backslash") << "Shows\\New\\plan.ko2" << false << "/Shows/New/plan.ko2";
        QTest::newRow("missing folder gets its slash") << "Shows\\New" << true << "/Shows/New/";
        QTest::newRow("existing folder without slash") << "Shows/Older" << true << "/Shows/Older/";
        QTest::newRow("existing folder keeps one slash") << "Shows/Older/" << true << "/Shows/Older/";
        // The single dot drops out and "Older/.." cancels itself, leaving Shows/Stage.KO2.
        QTest::newRow("existing file, dotted") << "Shows/./Older/../Stage.KO2" << false << "/Shows/Stage.KO2";
        // Stays empty even when a folder is asked for, and does not turn into the base folder or a
        // lone slash.
        QTest::newRow("empty") << "" << true << "";
    }

    void resolve()
    {
        QFETCH(QString, text);
        QFETCH(bool, asFolder);
        QFETCH(QString, expected);

        // Existing names are found from the current folder, missing ones
        // from the base.
        QDir::setCurrent(root());
        const QString result = resolvePath(text, root(), asFolder);
        // The root is put in front only for a non-empty expectation, since empty text resolves to
        // nothing at all.
        QCOMPARE(result, expected.isEmpty() ? QString() : root() + expected);
        QVERIFY(!result.contains(QLatin1Char('\\')));
    }

    void directoryFromProgramFolder()
    {
        // Given without a closing slash, which the folder read back has.
        setApplicationFolderOverride(root() + QStringLiteral("/Shows"));
        QCOMPARE(applicationFolder().path(), root() + QStringLiteral("/Shows/"));
        CDirectoryPath folder;
        // No base is passed here, so the relative name is resolved against the program folder.
        folder.setPath(QStringLiteral("Older"));
        QCOMPARE(folder.path(), root() + QStringLiteral("/Shows/Older/"));
        folder.setPath(QString());
        QVERIFY(folder.isEmpty());
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("extension");

        // The extension is what follows the last dot of the file name, in lower case, while the
        // name keeps its own case. "a/b.tar.GZ" gives "gz"; the dot in "v1.2/readme" belongs to
        // the folder and does not count.
        QTest::newRow("capital extension") << "X.FPX2" << "X.FPX2" << "fpx2";
        QTest::newRow("final full stop") << "name." << "name." << "";
        QTest::newRow("no extension") << "name" << "name" << "";
        QTest::newRow("last dot counts") << "a/b.tar.GZ" << "b.tar.GZ" << "gz";
        QTest::newRow("dot in a folder only") << "v1.2/readme" << "readme" << "";
    }

    void fileNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, fileName);
        QFETCH(QString, extension);

        CFilePath file;
        file.setPath(text, root());
        QCOMPARE(file.fullPath(), root() + QLatin1Char('/') + text);
        QCOMPARE(file.hasNoExtension(), extension.isEmpty());
        QCOMPARE(file.extension(), extension);
        QCOMPARE(file.fileName(), fileName);
        // The parts follow the path when it changes.
        file.setPath(QStringLiteral("other.OBJ"), root());
        QCOMPARE(file.fileName(), QStringLiteral("other.OBJ"));
        QCOMPARE(file.extension(), QStringLiteral("obj"));
    }

    void profileReference_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // below the temporary folder

        QTest::newRow("missing, no extension") << "Brand/Spot 250" << "/library/Brand/Spot 250.fpx2";
        QTest::newRow("missing, extension kept") << "Brand/Wash.FPX2" << "/library/Brand/Wash.FPX2";
        QTest::newRow("existing as named") << "Shows/Stage.KO2" << "/Shows/Stage.KO2";
        // The name exists, so it is not moved to the library, but it has no extension and gets the
        // suffix: Shows/Older becomes Shows/Older.fpx2.
        QTest::newRow("existing folder, no extension") << "Shows/Older" << "/Shows/Older.fpx2";
    }

    void profileReference()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);

        // Decides which references count as existing: those found from here stay where they are,
        // the others go below the library folder.
        QDir::setCurrent(root());
        setApplicationFolderOverride(root());
        setProfileLibraryPathOverride(root() + QStringLiteral("/library/"));
        const CFilePath file = CFilePath::fromProfileReference(text);
        QCOMPARE(file.fullPath(), root() + expected);
        QCOMPARE(file.fileName(), QFileInfo(expected).fileName());
        QVERIFY(!file.hasNoExtension());
        // An empty reference stays empty and does not become a bare ".fpx2" in the library.
        QVERIFY(CFilePath::fromProfileReference(QString()).isEmpty());
    }

    void equalityIgnoresCase_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");

        QTest::newRow("case only") << "/Shows/Stage.ko2" << "/SHOWS/stage.KO2" << true;
        QTest::newRow("same") << "/a/b" << "/a/b" << true;
        QTest::newRow("other name") << "/Shows/Stage.ko2" << "/Shows/Stage2.ko2" << false;
    }

    void equalityIgnoresCase()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);

        CFilePath fa, fb;
        // The root is the same on both sides, so case differs only in the part given by the row.
        fa.setPath(root() + a, root());
        fb.setPath(root() + b, root());
        QCOMPARE(fa == fb, equal);
        // The ordering has to agree with ==: compare() gives 0 exactly for the pairs that count as
        // equal.
        QCOMPARE(fa.compare(fb) == 0, equal);
        CDirectoryPath da, db;
        da.setPath(root() + a, root());
        db.setPath(root() + b, root());
        QCOMPARE(da == db, equal);
    }

    void programFolderAndConfigurationFile()
    {
        const QString program = QDir(QCoreApplication::applicationDirPath()).canonicalPath() + QLatin1Char('/');
        // Holds only while no override is set.
        QCOMPARE(applicationFolder().path(), program);
        // The user's file; the program folder's holds the defaults.
        QCOMPARE(configurationFile().fullPath(),
                 QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).absolutePath() + QStringLiteral("/Korvo2/_global.ini"));
        // The raw temporary path goes in and the canonical root is expected back. With an override
        // the file lies directly in that folder, without the Korvo2 level.
        setApplicationFolderOverride(m_dir.path());
        QCOMPARE(configurationFile().fullPath(), root() + QStringLiteral("/_global.ini"));
        QCOMPARE(configurationFile().fileName(), QStringLiteral("_global.ini"));
    }

    void rememberedFolders()
    {
        // A kind with no remembered folder falls back to the home folder.
        QCOMPARE(defaultFolder(Model3D).path(), QDir(QDir::homePath()).canonicalPath() + QLatin1Char('/'));
        CDirectoryPath shows;
        shows.setPath(root() + QStringLiteral("/Shows"), root());
        setDefaultFolder(Project, shows);
        QCOMPARE(defaultFolder(Project).path(), root() + QStringLiteral("/Shows/"));
        // Each kind is remembered by itself: after Project is set, Image still gives the fallback.
        QCOMPARE(defaultFolder(Image).path(), defaultFolder(Model3D).path());

        // A remembered folder is a setting: the configuration gets written.
        setApplicationFolderOverride(root());
        std::unique_ptr<CKoConfiguration> configuration(CKoConfiguration::load());
        // Only the pointer is registered and ownership stays with the unique_ptr. The last check
        // needs the registration to be gone once the object is destroyed.
        CKoConfiguration::setInstance(configuration.get());
        // Cleared first, so that the flag seen below can only come from setDefaultFolder().
        configuration->setModified(false);
        setDefaultFolder(Image, shows);
        QVERIFY(configuration->modified);
        configuration->setModified(false);
        configuration.reset();
        QVERIFY(!CKoConfiguration::instance());
    }

    void modelPatterns()
    {
        const QStringList &patterns = fileNameFilters(Model3D);
        // Adding or removing a pattern means changing this count too.
        QCOMPARE(patterns.size(), 44);
        QCOMPARE(patterns.first(), QStringLiteral("*.3d"));
        QCOMPARE(patterns.last(), QStringLiteral("*.zgl"));
        QVERIFY(patterns.contains(QStringLiteral("*.mesh.xml")));
        // removeDuplicates() works in place, so it gets a copy; it returns how many entries it
        // took out.
        QStringList unique = patterns;
        QCOMPARE(unique.removeDuplicates(), 0);
        // The same list object must come back on each call, so references to it can be kept.
        QCOMPARE(&fileNameFilters(Model3D), &patterns);
        QVERIFY(fileNameFilters(Image).isEmpty());
    }
};

ZEN_TEST_GUILESS_MAIN(TestPaths)
#include "tst_Paths.moc"

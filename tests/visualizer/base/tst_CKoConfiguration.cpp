/*
 * Checks how CKoConfiguration loads, changes and saves its settings, with a temporary folder
 * standing in for the program folder. The usual path is to copy a fixture to the ini file, load an
 * object, call setters, destroy the object and read the file again. Fields reach the file from the
 * destructor when modified is set, while some top-level keys go through the settings member at
 * once. The folder override, the message handler and the QtVexWord language are process-wide, so
 * they have to be put back after use.
 */
#include <QtTest>

#include "CDirectoryPath.h"
#include "CKoConfiguration.h"
#include "COem.h"
#include "ITranslatable.h"
#include "QtVexWord.h"
#include "ZenTestMain.h"

#include <QTemporaryDir>

#include <memory>

namespace {

// Filled by captureConfigurationDebug() and emptied in init(), so a data row sees only its own
// messages.
QStringList g_configurationDebug;

void captureConfigurationDebug(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Other message types are dropped, not forwarded, while this handler is installed.
    if (type == QtDebugMsg)
        g_configurationDebug << text;
}

// Counts the retranslation passes that reach it, which shows whether a language change was really
// carried out or skipped.
class CountingTranslatable : public ITranslatable
{
public:
    void retranslate() override { ++calls; }
    int calls = 0;
};

QByteArray readConfigurationBytes(const QString &path)
{
    QFile file(path);
    // The marker keeps an absent file distinct from an empty one when contents are compared before
    // and after.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestCKoConfiguration : public QObject
{
    Q_OBJECT

private:
    // Replaced in init(). Assigning a new folder destroys the previous QTemporaryDir, which
    // deletes its files from disk.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString iniPath() const { return m_dir->filePath(QStringLiteral("_global.ini")); }

    // The fixture becomes the settings file of a program in a fresh folder.
    void useFixture(const QString &name)
    {
        // An empty name leaves the folder without a settings file, as on a first start.
        // QFile::copy does not overwrite, so this has to come before anything writes the ini file.
        if (!name.isEmpty())
            QVERIFY(QFile::copy(QStringLiteral(ZEN_TEST_DATA "/") + name, iniPath()));
    }

    std::unique_ptr<CKoConfiguration> load()
    {
        // The caller owns the returned object. Tests call reset() on the pointer to run the
        // destructor at a chosen moment, because that is when modified settings are saved.
        return std::unique_ptr<CKoConfiguration>(CKoConfiguration::load());
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Has to precede load(), which finds the settings file through this folder.
        setApplicationFolderOverride(m_dir->path());
        g_configurationDebug.clear();
    }

    void cleanup()
    {
        // Repeated here because a failing check in branding() returns early and would leave the
        // capturing handler installed.
        qInstallMessageHandler(nullptr);
        setApplicationFolderOverride(QString());
    }

    void noFileGivesDefaultsAndIsWrittenAtExit()
    {
        auto c = load();
        QVERIFY(c);
        QVERIFY(c->modified);
        QCOMPARE(c->selectImportedFixtures, true);
        QCOMPARE(c->unitSystem, true);
        QCOMPARE(c->renderMode, 1);
        QCOMPARE(c->screenshotType, QStringLiteral("bmp"));
        QCOMPARE(c->screenshotQuality, 100);
        // The canonical form is needed because the temporary path may contain symbolic links. The
        // stored folder ends with a slash.
        QCOMPARE(c->screenshotPath, QDir(m_dir->path()).canonicalPath() + QLatin1Char('/'));
        QCOMPARE(c->screenshotName, QStringLiteral("ScreenShot"));
        QCOMPARE(c->quality(), 8u);
        QVERIFY(c->lastProject.isEmpty());
        // Loading alone creates no file; the reset() below does, because modified is already set.
        QVERIFY(!QFile::exists(iniPath()));
        c.reset();

        QSettings written(iniPath(), QSettings::IniFormat);
        QCOMPARE(written.value(QStringLiteral("Application/Version")).toString(), QStringLiteral("2.0.3"));
        QCOMPARE(written.value(QStringLiteral("Application/ScreenShotType")).toString(), QStringLiteral("bmp"));
        QCOMPARE(written.value(QStringLiteral("Patch/SelectFixtures")).toBool(), true);
        QVERIFY(written.contains(QStringLiteral("MainWindow/AlwaysOnTop")));
        // Written once, it loads clean.
        QVERIFY(!load()->modified);
    }

    void currentFileIsReadAndLeftAlone()
    {
        useFixture(QStringLiteral("version203.ini"));
        const QByteArray before = readConfigurationBytes(iniPath());
        auto c = load();
        QVERIFY(!c->modified);
        const QString folder = QDir(m_dir->path()).canonicalPath();
        // The temporary folder has a new name on every run, so this absolute path must have been
        // built from the program folder while loading.
        QCOMPARE(c->lastProject.fullPath(), folder + QStringLiteral("/Shows/Main Stage.ko2"));
        QCOMPARE(c->openSavePath, QStringLiteral("/home/show/projects"));
        QCOMPARE(c->renderMode, 4);
        QCOMPARE(c->antiAliasing, true);
        QCOMPARE(c->shadow, true);
        QCOMPARE(c->solidProjects, true);
        QCOMPARE(c->startWithLastShow, true);
        QCOMPARE(c->screenshotPath, QStringLiteral("/home/show/shots/"));
        QCOMPARE(c->screenshotQuality, 75);
        QCOMPARE(c->screenshotType, QStringLiteral("png"));
        QCOMPARE(c->geometry, QByteArray("geometry"));
        QCOMPARE(c->importPositions, true);
        QCOMPARE(c->selectImportedFixtures, false);
        QCOMPARE(defaultFolder(Image).path(), folder + QStringLiteral("/Pictures/"));
        QCOMPARE(c->quality(), 8u);
        c.reset();
        // Comparing raw bytes also catches a rewrite that keeps the values but changes key order
        // or formatting.
        QCOMPARE(readConfigurationBytes(iniPath()), before);
    }

    void topMostBecomesAlwaysOnTop()
    {
        useFixture(QStringLiteral("topmost.ini"));
        auto c = load();
        QVERIFY(c->modified);
        QCOMPARE(c->alwaysOnTop, true);
        QCOMPARE(c->unitSystem, false);
        c.reset();
        QSettings written(iniPath(), QSettings::IniFormat);
        written.beginGroup(QStringLiteral("MainWindow"));
        // The whole list must match, so any further key left in the group fails the test.
        QCOMPARE(written.childKeys(), (QStringList{QStringLiteral("AlwaysOnTop"), QStringLiteral("Geometry")}));
        QCOMPARE(written.value(QStringLiteral("AlwaysOnTop")).toBool(), true);
    }

    // Each change string selects a branch in whatMakesARewrite(). A string without a branch would
    // change nothing and only suit a row that expects false.
    void whatMakesARewrite_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("rewritten");

        // The fixture loads with anti-aliasing and shadow on, so switching them off is a real
        // change that still does not mark the configuration as modified.
        QTest::newRow("anti-aliasing") << "antiAliasing" << false;
        QTest::newRow("shadow") << "shadow" << false;
        QTest::newRow("grid and snapping") << "grid" << false;
        QTest::newRow("same unit system") << "sameUnits" << false;
        // The path is passed in upper case and must count as the same project, so the comparison
        // ignores case.
        QTest::newRow("same project, other case") << "sameProject" << false;
        QTest::newRow("unit system") << "units" << true;
        // The fixture holds mode 4 and the test sets 2.
        QTest::newRow("render mode") << "renderMode" << true;
        QTest::newRow("other project") << "project" << true;
        QTest::newRow("always on top") << "alwaysOnTop" << true;
    }

    void whatMakesARewrite()
    {
        QFETCH(QString, change);
        QFETCH(bool, rewritten);

        useFixture(QStringLiteral("version203.ini"));
        const QByteArray before = readConfigurationBytes(iniPath());
        auto c = load();
        const QString stage = QDir(m_dir->path()).canonicalPath() + QStringLiteral("/Shows/Main Stage.ko2");
        if (change == QLatin1String("antiAliasing"))
            c->setAntiAliasing(false);
        else if (change == QLatin1String("shadow"))
            c->setShadow(false);
        else if (change == QLatin1String("grid")) {
            // All three setters share one row, so it fails if any of them sets modified.
            c->setGridSize(50, 20);
            c->setSnappingGrid(5);
            c->setSnappingMeshes(10);
        } else if (change == QLatin1String("sameUnits"))
            c->setUnitSystem(true);
        else if (change == QLatin1String("sameProject"))
            c->setLastProject(CFilePath(stage.toUpper()));
        else if (change == QLatin1String("units"))
            c->setUnitSystem(false);
        else if (change == QLatin1String("renderMode"))
            c->setRenderMode(2);
        else if (change == QLatin1String("project"))
            c->setLastProject(CFilePath(QStringLiteral("Shows/Side Stage.ko2")));
        else if (change == QLatin1String("alwaysOnTop"))
            c->setAlwaysOnTop(true);
        // Read before reset(), since the object is gone afterwards. The next check ties the flag
        // to what really happened to the file.
        QCOMPARE(c->modified, rewritten);
        c.reset();
        QCOMPARE(readConfigurationBytes(iniPath()) != before, rewritten);
        if (change == QLatin1String("units"))
            QCOMPARE(QSettings(iniPath(), QSettings::IniFormat).value(QStringLiteral("Patch/UnitSystem")).toBool(), false);
    }

    // The first call with true stores a top-level key. The second, with the same value, removes
    // that key again, and the value then reaches the file under Application when the object is
    // destroyed.
    void startWithLastShowTwice()
    {
        auto c = load();
        c->setStartWithLastShow(true);
        QCOMPARE(c->settings.value(QStringLiteral("StartWithLastShow")).toBool(), true);
        c->setStartWithLastShow(true);
        QVERIFY(!c->settings.contains(QStringLiteral("StartWithLastShow")));
        QVERIFY(c->modified);
        c.reset();
        QSettings written(iniPath(), QSettings::IniFormat);
        QVERIFY(!written.contains(QStringLiteral("StartWithLastShow")));
        QCOMPARE(written.value(QStringLiteral("Application/StartWithLastShow")).toBool(), true);
    }

    // Clearing modified keeps the destructor from saving, so values found after the second load()
    // can only have been written by the setters themselves.
    void topLevelKeysAreWrittenAtOnce()
    {
        auto c = load();
        QCOMPARE(c->alwaysImportPatch(), false);
        c->setAlwaysImportPatch(true);
        c->setQuality(32);
        c->setModified(false);
        c.reset();
        c = load();
        QCOMPARE(c->alwaysImportPatch(), true);
        QCOMPARE(c->quality(), 32u);
        // False is stored by removing the key, which works because a missing key reads as false.
        c->setAlwaysImportPatch(false);
        QVERIFY(!c->settings.contains(QStringLiteral("AlwaysImportPatch")));
        c->setModified(false);
    }

    void resetToDefaults()
    {
        useFixture(QStringLiteral("reset.ini"));
        auto c = load();
        // The fields are assigned directly, bypassing the setters, so that resetToDefaults() has
        // non-default values to undo.
        c->alwaysOnTop = true;
        c->shadow = true;
        c->startWithLastShow = true;
        QCOMPARE(c->importPositions, true);
        c->resetToDefaults();
        // With the flag clear the destructor adds nothing, so the file below shows just what the
        // reset left: two top-level keys and no Patch group.
        QVERIFY(!c->modified);
        QCOMPARE(c->importPositions, false);
        QCOMPARE(c->shadow, false);
        QCOMPARE(c->antiAliasing, false);
        QCOMPARE(c->startWithLastShow, false);
        QCOMPARE(c->alwaysOnTop, false);
        QCOMPARE(c->quality(), 8u);
        QCOMPARE(c->alwaysImportPatch(), false);
        c.reset();
        QSettings written(iniPath(), QSettings::IniFormat);
        QCOMPARE(written.childKeys(), (QStringList{QStringLiteral("Language"), QStringLiteral("OEM")}));
        QVERIFY(!written.childGroups().contains(QStringLiteral("Patch")));
    }

    // The code column is what oemCode() returns even when it is not accepted. Rejection shows up
    // as a null branding and a fallback title.
    void branding_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("title");

        QTest::newRow("no OEM key") << "" << "HALVANE" << true << "Halvane Korvo 2";
        QTest::newRow("own brand") << "version203.ini" << "ZENTROVA" << true << "Korvo2";
        QTest::newRow("unknown code") << "unknown_oem.ini" << "ACME" << false << "Korvo 2";
    }

    void branding()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, code);
        QFETCH(bool, accepted);
        QFETCH(QString, title);

        useFixture(fixture);
        auto c = load();
        // Installed after load(), so only messages from the branding calls are collected.
        qInstallMessageHandler(captureConfigurationDebug);
        QCOMPARE(c->oemCode(), code);
        QCOMPARE(c->getVisualizerBranding() != nullptr, accepted);
        QCOMPARE(c->productTitle(), title);
        qInstallMessageHandler(nullptr);
        // QStringList::contains() compares whole entries, so the quotation marks are part of the
        // expected message.
        QCOMPARE(g_configurationDebug.contains(QStringLiteral("\"Invalid OEM !\"")), !accepted);
        // Two calls must return the same pointer, so the branding is kept rather than built anew.
        if (accepted)
            QCOMPARE(c->getVisualizerBranding(), c->getVisualizerBranding());
        QVERIFY(c->controllerTitle().isEmpty());

        // A new code is taken only once the branding was dropped.
        c->settings.setValue(QStringLiteral("OEM"), QStringLiteral("BRK"));
        // The new value is already in settings, yet the code read earlier is still returned until
        // dropBranding() is called.
        QCOMPARE(c->oemCode(), code);
        c->dropBranding();
        QCOMPARE(c->productTitle(), QStringLiteral("BRK Stage 3D"));
        c->setModified(false);
    }

    void language()
    {
        // Has to exist before initLanguage(), or the first pass would not be counted.
        CountingTranslatable window;
        useFixture(QStringLiteral("version203.ini"));
        auto c = load();
        c->initLanguage();
        QCOMPARE(c->languageIndex, 3);
        QCOMPARE(QtVexWord::instance()->getLanguage(), 3);
        QCOMPARE(c->languageName, CKoConfiguration::shortLocaleName(QtVexWord::convert(3)));
        QVERIFY(c->locale);
        QCOMPARE(c->locale->language(), QLocale::German);
        QCOMPARE(window.calls, 1);

        // None of these four calls may start a pass: the current index, -1, the current name and
        // an empty name. The count stays at 1.
        c->setLanguage(3);
        c->setLanguage(-1);
        c->setLanguage(c->languageName);
        c->setLanguage(QString());
        QCOMPARE(window.calls, 1);

        // A real change applies the index, the locale and the stored key together and runs one
        // pass, taking the count from 1 to 2.
        c->setLanguage(1);
        QCOMPARE(c->languageIndex, 1);
        QCOMPARE(c->locale->language(), QLocale::French);
        QCOMPARE(c->settings.value(QStringLiteral("Language")).toInt(), 1);
        QCOMPARE(window.calls, 2);

        c->setLanguage(QStringLiteral("es_ES"));
        QCOMPARE(c->languageIndex, int(QtVexWord::Spanish));
        QCOMPARE(c->languageName, QStringLiteral("es_ES"));
        QCOMPARE(QtVexWord::instance()->getLanguage(), int(QtVexWord::Spanish));
        QCOMPARE(window.calls, 3);
        c->setModified(false);
        // The QtVexWord instance outlives this test, so later tests would otherwise start in
        // Spanish.
        QtVexWord::instance()->setLanguage(QtVexWord::English);
    }

    void languageWithoutSetting()
    {
        auto c = load();
        c->initLanguage();
        // No particular language is expected, only a valid index that has also been stored.
        QVERIFY(c->languageIndex >= 0);
        QVERIFY(!c->languageName.isEmpty());
        QCOMPARE(c->settings.value(QStringLiteral("Language")).toInt(), c->languageIndex);
        c->setModified(false);
        QtVexWord::instance()->setLanguage(QtVexWord::English);
    }

    void geometry()
    {
        auto c = load();
        // A missing file leaves modified set after loading, so it is cleared first to make the
        // later check meaningful.
        c->setModified(false);
        QVERIFY(!c->saveGeometry(nullptr));
        QWidget frame;
        frame.resize(320, 200);
        QVERIFY(c->saveGeometry(&frame));
        QVERIFY(c->modified);
        QCOMPARE(c->geometry, frame.saveGeometry());
        c->setModified(false);
        // Saving unchanged geometry still reports success but does not mark the configuration as
        // modified.
        QVERIFY(c->saveGeometry(&frame));
        QVERIFY(!c->modified);
    }
};

ZEN_TEST_MAIN(TestCKoConfiguration)
#include "tst_CKoConfiguration.moc"

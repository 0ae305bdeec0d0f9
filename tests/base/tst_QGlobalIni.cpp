#include <QtTest>

#include "QGlobalIni.h"
#include "ZenTestMain.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

// The file's mode as the system reports it, read outside Qt.
QString octalMode(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), path});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QString();
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TestQGlobalIni : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QGlobalIni::setFilePath(QString()); }

    // The user's file in the user's settings folder; the program folder's
    // file holds the defaults. A file set by hand is both.
    void userFileByDefault()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
        QGlobalIni::setFilePath(QString());
        const QString expected = home.filePath(QStringLiteral("Zentrova5/_global.ini"));
        QCOMPARE(QGlobalIni::filePath(), expected);
        QCOMPARE(QGlobalIni::defaultsPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/_global.ini"));
        {
            QGlobalIni ini;
            QCOMPARE(ini.fileName(), expected);
            QCOMPARE(ini.format(), QSettings::IniFormat);
        }
        QGlobalIni::setFilePath(home.filePath(QStringLiteral("set.ini")));
        QCOMPARE(QGlobalIni::filePath(), home.filePath(QStringLiteral("set.ini")));
        QCOMPARE(QGlobalIni::defaultsPath(), home.filePath(QStringLiteral("set.ini")));
        qputenv("XDG_CONFIG_HOME", saved);
    }

    void everyStoreSeesTheLastWriter()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("_global.ini"));
        QGlobalIni::setFilePath(path);
        {
            QGlobalIni ini;
            ini.setValue(QStringLiteral("OEM"), QStringLiteral("ZENTROVA"));
            ini.setValue(QStringLiteral("device/1234"), true);
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("OEM=ZENTROVA"));
        QVERIFY(text.contains("[device]\n1234=true"));

        // A store made before a write elsewhere still reads the new value
        // once it is made afresh.
        {
            QGlobalIni other;
            other.setValue(QStringLiteral("ratio"), 1.5);
        }
        QGlobalIni reader;
        QCOMPARE(reader.value(QStringLiteral("ratio")).toDouble(), 1.5);
        QCOMPARE(reader.value(QStringLiteral("device/1234")).toBool(), true);
        QVERIFY(!reader.contains(QStringLiteral("device/99")));
    }

    void restrictToOwnerKeepsTheModeThroughLaterWrites()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("_global.ini"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[General]\nOEM=ZENTROVA\n");
        }
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QCOMPARE(octalMode(path), QStringLiteral("644"));

        QGlobalIni::setFilePath(path);
        {
            QGlobalIni ini;
            ini.setValue(QStringLiteral("deviceCreds/1234"), QByteArray("x"));
            QVERIFY(ini.restrictToOwner());
        }
        QCOMPARE(octalMode(path), QStringLiteral("600"));

        // Qt writes the settings through a new file renamed over the old
        // one; the new file must not fall back to the default mode.
        {
            QGlobalIni ini;
            ini.setValue(QStringLiteral("ratio"), 2);
        }
        QCOMPARE(octalMode(path), QStringLiteral("600"));
        QGlobalIni ini;
        QCOMPARE(ini.value(QStringLiteral("OEM")).toString(), QStringLiteral("ZENTROVA"));
        QCOMPARE(ini.value(QStringLiteral("ratio")).toInt(), 2);
    }

    void restrictToOwnerFailsWhenTheFileCannotBeWritten()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A folder where the file should be: nothing can be written there.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("_global.ini")));
        QGlobalIni::setFilePath(dir.filePath(QStringLiteral("_global.ini")));
        QGlobalIni ini;
        ini.setValue(QStringLiteral("a"), 1);
        QVERIFY(!ini.restrictToOwner());
    }
};

ZEN_TEST_GUILESS_MAIN(TestQGlobalIni)
#include "tst_QGlobalIni.moc"

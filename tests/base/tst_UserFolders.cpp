/*
 * Checks how the per-user config, data and state folders follow from the environment, and how a
 * user's file is first made from installed defaults. Each test sets its variables through an
 * EnvironmentGuard before it calls userfolders, and the guard puts the old values back when the
 * test function returns, even early on a failed check. The seeding test works in a temporary
 * folder and calls the same function three times: without defaults, with them, and with a file the
 * user has changed.
 */
#include <QtTest>

#include "UserFolders.h"
#include "ZenTestMain.h"

#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Sets the environment variables for the length of a test.
class EnvironmentGuard
{
public:
    explicit EnvironmentGuard(const QList<QPair<QByteArray, QByteArray>> &values)
    {
        for (const auto &value : values) {
            // qgetenv() gives an empty array both for an unset and for an empty variable, so
            // whether it was set is kept beside the value. A name should appear once in the list:
            // a second entry would save the guard's own value and restore that last.
            m_saved.append({value.first, qgetenv(value.first.constData()), qEnvironmentVariableIsSet(value.first.constData())});
            // A null array unsets the variable, while an empty but non-null one sets it to
            // nothing. The "unset" and "empty" rows depend on this difference.
            if (value.second.isNull())
                qunsetenv(value.first.constData());
            else
                qputenv(value.first.constData(), value.second);
        }
    }
    ~EnvironmentGuard()
    {
        for (const Saved &saved : m_saved) {
            if (saved.wasSet)
                qputenv(saved.name.constData(), saved.value);
            else
                qunsetenv(saved.name.constData());
        }
    }

private:
    struct Saved
    {
        QByteArray name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};

// A file that cannot be opened reads as empty, so a comparison with real contents fails for a
// missing file too.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held. The file is closed on return, so the next reader sees the bytes.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestUserFolders : public QObject
{
    Q_OBJECT

private slots:
    // The XDG variables when they hold an absolute path; otherwise the home
    // folder's defaults, as the XDG base directory rules have it.
    void folders_data()
    {
        QTest::addColumn<QByteArray>("value"); // null: unset
        QTest::addColumn<bool>("fromVariable");
        QTest::newRow("set") << QByteArray("/xdg/base") << true;
        QTest::newRow("unset") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("relative: ignored") << QByteArray("xdg/base") << false;
        QTest::newRow("trailing slash") << QByteArray("/xdg/base/") << true;
    }
    void folders()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, fromVariable);
        // All three variables get the same value and HOME is fixed, so the expected folders do not
        // depend on who runs the test.
        const EnvironmentGuard guard({{"HOME", "/home/someone"},
                                      {"XDG_CONFIG_HOME", value},
                                      {"XDG_DATA_HOME", value},
                                      {"XDG_STATE_HOME", value}});
        const QString program = QStringLiteral("Prog");
        if (fromVariable) {
            // The row with a trailing slash expects this same text: the slash is neither doubled
            // nor lost.
            QCOMPARE(userfolders::configFolder(program), QStringLiteral("/xdg/base/Prog/"));
            QCOMPARE(userfolders::dataFolder(program), QStringLiteral("/xdg/base/Prog/"));
            QCOMPARE(userfolders::stateFolder(program), QStringLiteral("/xdg/base/Prog/"));
        } else {
            QCOMPARE(userfolders::configFolder(program), QStringLiteral("/home/someone/.config/Prog/"));
            QCOMPARE(userfolders::dataFolder(program), QStringLiteral("/home/someone/.local/share/Prog/"));
            QCOMPARE(userfolders::stateFolder(program), QStringLiteral("/home/someone/.local/state/Prog/"));
        }
    }

    // First start: the defaults are copied, writable by the user even when
    // the installed file is not; later the user's file is left as it is;
    // without defaults nothing is made.
    void seeding()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const EnvironmentGuard guard({{"XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config")))}});
        const QString defaults = dir.filePath(QStringLiteral("program/_global.ini"));
        // Makes only the folder. The defaults file itself is still missing for the first call.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("program"))));

        // The path is returned even when there is nothing to copy, so the caller learns where the
        // file would be.
        const QString none = userfolders::seededFile(QStringLiteral("P"), QStringLiteral("_global.ini"), defaults);
        QCOMPARE(none, dir.filePath(QStringLiteral("config/P/_global.ini")));
        QVERIFY(!QFileInfo::exists(none));

        QVERIFY(write(defaults, "[General]\nOEM=ZENTROVA\n"));
        // Without write permission on the source, a copy that took over its mode would fail the
        // checks below.
        QVERIFY(QFile::setPermissions(defaults, QFileDevice::ReadOwner | QFileDevice::ReadOther));
        const QString seeded = userfolders::seededFile(QStringLiteral("P"), QStringLiteral("_global.ini"), defaults);
        QCOMPARE(seeded, none);
        QCOMPARE(readAll(seeded), QByteArray("[General]\nOEM=ZENTROVA\n"));
        QVERIFY(QFileInfo(seeded).isWritable());
        // The tests run as root, for whom an access check always passes:
        // the mode bits say whether the owner may write.
        struct stat status
        {};
        QCOMPARE(::stat(QFile::encodeName(seeded).constData(), &status), 0);
        QCOMPARE(status.st_mode & (S_IRUSR | S_IWUSR), mode_t(S_IRUSR | S_IWUSR));
        // The user's copy must not be writable for the group or for others.
        QCOMPARE(status.st_mode & (S_IWGRP | S_IWOTH), mode_t(0));
        QVERIFY(!QFileInfo::exists(seeded + QStringLiteral(".part")));

        // The added line tells the user's file from the defaults: a second copying would lose it.
        QVERIFY(write(seeded, "[General]\nOEM=ZENTROVA\nmine=1\n"));
        QCOMPARE(userfolders::seededFile(QStringLiteral("P"), QStringLiteral("_global.ini"), defaults), seeded);
        QCOMPARE(readAll(seeded), QByteArray("[General]\nOEM=ZENTROVA\nmine=1\n"));
    }
};

ZEN_TEST_MAIN(TestUserFolders)
#include "tst_UserFolders.moc"

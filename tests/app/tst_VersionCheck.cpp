/*
 * Drives VersionCheck through whole checks against a local HTTPS server, with scripted answers
 * where a user would be asked. A typical test puts a JSON reply into the server's root, runs one
 * check until its finished signal, then compares the recorded prompts, and often the server's
 * request log, with exact expected text. initTestCase() redirects the user's folders and starts
 * the server once; init() clears replies, log and settings before each test row and points the
 * settings at that server. Server and temporary folder are shared by the tests, so a test that
 * leaves something new behind needs its clean-up in init().
 */
#include <QtTest/QtTest>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include "LocalHttpsServer.h"
#include "QGlobalIni.h"
#include "VersionCheck.h"
#include "ZenTestMain.h"

namespace {

// Answers by script and keeps a line per prompt: kind|title|text[|more].
class ScriptedPrompts : public VersionCheckPrompts
{
public:
    // Kept in call order, so comparing the whole list also proves that no further prompt appeared.
    QStringList calls;
    // False declines the offer: a check that asks a question then ends without a download, which
    // is what the tests about wording rely on.
    bool answer = false;
    bool tickDoNotShowAgain = false;

    void information(const QString &title, const QString &text) override
    {
        calls << QStringLiteral("information|%1|%2").arg(title, text);
    }
    bool question(const QString &title, const QString &text) override
    {
        calls << QStringLiteral("question|%1|%2").arg(title, text);
        return answer;
    }
    // With the tick set, the answer is stored under the key the check passed in, whether it is
    // true or false. That stored value is what a later start-up check finds.
    bool questionRemembered(const QString &title, const QString &text, const QString &key) override
    {
        calls << QStringLiteral("remembered|%1|%2|%3").arg(title, text, key);
        if (tickDoNotShowAgain)
            QGlobalIni().setValue(key, answer);
        return answer;
    }
    // Really fetches the file, so the tests can compare what lands on disk. It blocks in a local
    // event loop until the reply has finished and returns true only if the transfer, the opening
    // and the writing all worked.
    bool download(const QString &title, const QUrl &url, const QString &localPath) override
    {
        calls << QStringLiteral("download|%1|%2|%3").arg(title, url.toString(), localPath);
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(url));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        QFile file(localPath);
        // The order matters: a failed transfer stops the chain before open(), so no empty file is
        // left at localPath. An empty body still counts as success, since write() then returns 0.
        // The reply must be read here, before it is deleted below.
        const bool ok = reply->error() == QNetworkReply::NoError && file.open(QIODevice::WriteOnly)
                        && file.write(reply->readAll()) >= 0;
        delete reply;
        return ok;
    }
};

// Builds the service's reply. A row gives release id, date, name and file name in that order, and
// value() turns a missing column into an empty string. The outer fileName decides the name on
// disk, while the fourth column of a row ends up in the download address.
QByteArray versionList(const QString &fileName, const QList<QStringList> &entries)
{
    QJsonArray versions;
    for (const QStringList &e : entries) {
        versions.append(QJsonObject{{QStringLiteral("version_release_id"), e.value(0)},
                                    {QStringLiteral("version_date"), e.value(1)},
                                    {QStringLiteral("version_name"), e.value(2)},
                                    {QStringLiteral("version_filename"), e.value(3)},
                                    {QStringLiteral("version_changelog"), QStringLiteral("Fixes.")}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("fms_file_filename"), fileName},
                                     {QStringLiteral("versions"), versions}})
        .toJson(QJsonDocument::Compact);
}

const char kTitle[] = "NEW VERSION AVAILABLE";
// The number in this sentence has to match the application version set in initTestCase().
const char kUpToDate[] = "The application is up to date. The current version (5.0.6.2) is the latest.";
const char kNetworkError[] = "Error checking for new version. Check your internet connection.";
// The reply test expects the check to pass exactly this key, and two other tests depend on it to
// silence the start-up question.
const char kKey[] = "StartupPreferences/DisplayNewVersionAvailable";

// Takes the name as the user sees it, without the leading word of version_name: "Version 5.1.0" in
// the reply is asked about as "5.1.0".
QString asking(const QString &name)
{
    return QStringLiteral("The version %1 is available.\nWould you like to download it?").arg(name);
}

} // namespace

class tst_VersionCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void reply_data();
    void reply();
    void rememberedAnswerSilencesOnlyTheStartupQuestion();
    void doNotShowAgainHoldsForTheNextStartup();
    void unreachableServiceSpeaksOnlyInManualMode_data();
    void unreachableServiceSpeaksOnlyInManualMode();
    void downloadStaysInTheUsersFolderAndIsNeverRun();
    void localFileNameKeepsTheLastPart_data();
    void localFileNameKeepsTheLastPart();
    void defaultsAreTheMakersServers();

private:
    QString serverUrl() const { return m_server.url(); }
    // The entry number selects the reply file, so a check that asks for another entry does not get
    // this body.
    void serve(int entry, const QByteArray &body, int status = 200);
    QStringList requests() const;
    // Runs one check to its end.
    void runCheck(ScriptedPrompts &prompts, const QString &oem, bool startupMode);

    // Declared before m_server and therefore destroyed after it, so the folder handed to the
    // server in initTestCase() outlives it.
    QTemporaryDir m_dir;
    QString m_root;
    QString m_log;
    QString m_tmp;
    QString m_downloads;
    LocalHttpsServer m_server;
};

// QtTest runs no test function if this fails, so the checks here also guard the real user's
// folders against a redirection that did not take hold.
void tst_VersionCheck::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCoreApplication::setApplicationName(QStringLiteral("Zentrova5"));
    QCoreApplication::setApplicationVersion(QStringLiteral("5.0.6.2"));

    // The root and log paths are read from the server only after it has started.
    QVERIFY(m_server.start(m_dir.path(), QFINDTESTDATA(ZEN_TEST_DATA "/version_server.py")));
    m_root = m_server.root();
    m_log = m_server.log();

    // The temporary folder, which the check must not save into, and the
    // user's download folder, which it saves into, made when missing: both
    // of this test's own, the home folder too, so that nothing reaches the
    // folders of whoever runs the test.
    m_tmp = m_dir.filePath(QStringLiteral("tmp/inner"));
    // The folder lies two levels deep so that a climbing name still lands inside m_dir:
    // "../../tmp/evil.sh" resolved from tmp/inner gives tmp/evil.sh, where the download test can
    // look for it.
    QVERIFY(QDir().mkpath(m_tmp));
    qputenv("TMPDIR", QFile::encodeName(m_tmp));
    const QString home = m_dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    qputenv("HOME", QFile::encodeName(home));
    // Also two levels deep, for the same reason: from downloads/inner the climbing name again
    // leads to tmp/evil.sh under m_dir.
    m_downloads = m_dir.filePath(QStringLiteral("downloads/inner"));
    const QString config = m_dir.filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(config));
    QFile userDirs(config + QStringLiteral("/user-dirs.dirs"));
    QVERIFY(userDirs.open(QIODevice::WriteOnly));
    // On Linux QStandardPaths takes the download folder from this file, which it looks for under
    // XDG_CONFIG_HOME. The file has to be closed before the lookup below, or the line may still
    // sit in the buffer.
    userDirs.write("XDG_DOWNLOAD_DIR=\"" + QFile::encodeName(m_downloads) + "\"\n");
    userDirs.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), m_downloads);
}

// Runs before each row of a data-driven test too, so rows can't see one another's replies,
// requests or remembered answers.
void tst_VersionCheck::init()
{
    QFile::remove(m_log);
    // Status files have to go along with the bodies: serve() writes one only for codes other than
    // 200, so a 500 left by one row would otherwise spoil the next. Only plain files directly in
    // the root are removed; subfolders such as Version stay.
    for (const QString &name : QDir(m_root).entryList(QDir::Files))
        QFile::remove(m_root + QLatin1Char('/') + name);
    const QString ini = m_dir.filePath(QStringLiteral("_global.ini"));
    QFile::remove(ini);
    // The path is set before the QGlobalIni below is created, so both addresses go into this
    // test's own file.
    QGlobalIni::setFilePath(ini);
    QGlobalIni settings;
    settings.setValue(QLatin1String(VersionCheck::webServiceKey()), serverUrl());
    settings.setValue(QLatin1String(VersionCheck::downloadKey()), serverUrl());
}

// Lays out the reply as files: entry 653 with status 500 gives api_653.json holding the body and
// api_653.status holding "500". Without a status file the reply is meant to be a plain 200.
void tst_VersionCheck::serve(int entry, const QByteArray &body, int status)
{
    QFile file(QStringLiteral("%1/api_%2.json").arg(m_root).arg(entry));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(body);
    file.close();
    if (status != 200) {
        QFile code(QStringLiteral("%1/api_%2.status").arg(m_root).arg(entry));
        QVERIFY(code.open(QIODevice::WriteOnly));
        code.write(QByteArray::number(status));
    }
}

// One string per logged request. A log that doesn't exist counts as no requests, which is the
// normal state after init() until something reaches the server.
QStringList tst_VersionCheck::requests() const
{
    QFile file(m_log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void tst_VersionCheck::runCheck(ScriptedPrompts &prompts, const QString &oem, bool startupMode)
{
    VersionCheck check(&prompts);
    check.setOemCode(oem);
    // The spy must exist before the check starts, because finished may be emitted inside
    // checkForNewVersion() itself, as it is for an unknown brand. The wait is skipped in that
    // case, since it would look for a second signal that never comes.
    QSignalSpy done(&check, &VersionCheck::finished);
    check.checkForNewVersion(startupMode);
    if (done.isEmpty())
        QVERIFY(done.wait(60000));
    QCOMPARE(done.size(), 1);
}

void tst_VersionCheck::reply_data()
{
    QTest::addColumn<QString>("oem");
    QTest::addColumn<bool>("startup");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("expected");

    const QString up = QStringLiteral("information|Zentrova5|") + QLatin1String(kUpToDate);
    const QString error = QStringLiteral("information|Zentrova5|") + QLatin1String(kNetworkError);
    const QString title = QLatin1String(kTitle);
    // The pair brackets the build date of 2025-09-05: one day later is offered, the same day is
    // not. The date decides, not the number, so 5.0.7 dated on the build day still counts as up to
    // date for 5.0.6.2.
    const QByteArray nextDay = versionList(QStringLiteral("Zen_5.1.run"),
                                           {{"OFFICIAL", "2025-09-06", "Version 5.1.0", "Zen_5.1.run"}});
    const QByteArray sameDay = versionList(QStringLiteral("Zen_5.0.run"),
                                           {{"OFFICIAL", "2025-09-05", "Version 5.0.7", "Zen_5.0.run"}});

    // An official entry is preferred to a newer beta. The beta of 2025-12-01 is passed over, and
    // the official one of 2025-09-05 is no later than the build.
    QTest::newRow("later beta first, official same day: manual, up to date")
        << "ZENTROVA" << false << 653
        << versionList(QStringLiteral("z.run"), {{"BETA", "2025-12-01", "Version 6.0.0", "b.run"},
                                                 {"OFFICIAL", "2025-09-05", "Version 5.0.7", "o.run"}})
        << 200 << QStringList{up};
    QTest::newRow("beta first, later official second: the official one is offered")
        << "ZENTROVA" << false << 653
        << versionList(QStringLiteral("z.run"), {{"BETA", "2025-12-01", "Version 6.0.0", "b.run"},
                                                 {"OFFICIAL", "2025-10-01", "Version 5.2.0", "o.run"}})
        << 200 << QStringList{QStringLiteral("question|%1|%2").arg(title, asking(QStringLiteral("5.2.0")))};
    // Without an official entry the last one is used whatever its kind. Only the leading word is
    // cut from its name, so "dbg" stays in the question.
    QTest::newRow("no official: the last entry")
        << "ZENTROVA" << false << 653
        << versionList(QStringLiteral("z.run"), {{"BETA", "2025-08-01", "Version 4.9.0", "b.run"},
                                                 {"DEBUG", "2025-10-02", "Version 5.3.0 dbg", "d.run"}})
        << 200 << QStringList{QStringLiteral("question|%1|%2").arg(title, asking(QStringLiteral("5.3.0 dbg")))};
    QTest::newRow("same day, manual") << "ZENTROVA" << false << 653 << sameDay << 200 << QStringList{up};
    QTest::newRow("same day, start-up") << "ZENTROVA" << true << 653 << sameDay << 200 << QStringList{};
    QTest::newRow("next day, manual")
        << "ZENTROVA" << false << 653 << nextDay << 200
        << QStringList{QStringLiteral("question|%1|%2").arg(title, asking(QStringLiteral("5.1.0")))};
    // At start-up the offer goes through the question that can be remembered; the manual row above
    // gets the plain one.
    QTest::newRow("next day, start-up")
        << "ZENTROVA" << true << 653 << nextDay << 200
        << QStringList{QStringLiteral("remembered|%1|%2|%3").arg(title, asking(QStringLiteral("5.1.0")), QLatin1String(kKey))};
    QTest::newRow("other brand's entry") << "BRK" << false << 673 << sameDay << 200 << QStringList{up};
    // An empty body is reported like a failed connection even though the status is 200, and only
    // in manual mode.
    QTest::newRow("empty body, manual") << "ZENTROVA" << false << 653 << QByteArray() << 200 << QStringList{error};
    QTest::newRow("empty body, start-up") << "ZENTROVA" << true << 653 << QByteArray() << 200 << QStringList{};
    QTest::newRow("server error, manual") << "ZENTROVA" << false << 653 << QByteArray("{}") << 500 << QStringList{error};
    QTest::newRow("server error, start-up") << "ZENTROVA" << true << 653 << QByteArray("{}") << 500 << QStringList{};
    // From here on a reply arrives but can't be used. These rows expect silence even in manual
    // mode, unlike the empty body and the server error above.
    QTest::newRow("not JSON") << "ZENTROVA" << false << 653 << QByteArray("<html>") << 200 << QStringList{};
    QTest::newRow("JSON array") << "ZENTROVA" << false << 653 << QByteArray("[1,2]") << 200 << QStringList{};
    QTest::newRow("versions not an array")
        << "ZENTROVA" << false << 653
        << QByteArray("{\"fms_file_filename\":\"a.run\",\"versions\":{}}") << 200 << QStringList{};
    QTest::newRow("no versions")
        << "ZENTROVA" << false << 653 << QByteArray("{\"fms_file_filename\":\"a.run\",\"versions\":[]}") << 200
        << QStringList{};
    QTest::newRow("no file name")
        << "ZENTROVA" << false << 653
        << versionList(QString(), {{"OFFICIAL", "2025-09-06", "Version 5.1.0", "x.run"}}) << 200 << QStringList{};
    // Nothing is left of "../.." once the folders are cut off, so it is treated like the missing
    // name above, although the date is new enough to offer.
    QTest::newRow("file name that is only a folder")
        << "ZENTROVA" << false << 653
        << versionList(QStringLiteral("../.."), {{"OFFICIAL", "2025-09-06", "Version 5.1.0", "x.run"}}) << 200
        << QStringList{};
    QTest::newRow("no date")
        << "ZENTROVA" << false << 653
        << versionList(QStringLiteral("a.run"), {{"OFFICIAL", "", "Version 5.1.0", "x.run"}}) << 200 << QStringList{};
    // The day is the one that nextDay offers, but written in another order, so it must not be read
    // as a date.
    QTest::newRow("date not a date")
        << "ZENTROVA" << false << 653
        << versionList(QStringLiteral("a.run"), {{"OFFICIAL", "06.09.2025", "Version 5.1.0", "x.run"}}) << 200
        << QStringList{};
}

void tst_VersionCheck::reply()
{
    QFETCH(QString, oem);
    QFETCH(bool, startup);
    QFETCH(int, entry);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QStringList, expected);
    serve(entry, body, status);

    ScriptedPrompts prompts;
    runCheck(prompts, oem, startup);

    QCOMPARE(prompts.calls, expected);
    // Comparing the whole list shows that the check sent exactly one request, for the right entry,
    // also in the rows where the user sees nothing.
    QCOMPARE(requests(), QStringList{QStringLiteral("GET /api/fms/file/%1 application/x-www-form-urlencoded").arg(entry)});
}

void tst_VersionCheck::rememberedAnswerSilencesOnlyTheStartupQuestion()
{
    serve(653, versionList(QStringLiteral("Zen_5.1.run"), {{"OFFICIAL", "2025-09-06", "Version 5.1.0", "Zen_5.1.run"}}));
    QGlobalIni().setValue(QLatin1String(kKey), true);

    ScriptedPrompts startup;
    // Were the question asked after all, this answer would lead on to a download, and both would
    // show up in the calls.
    startup.answer = true;
    runCheck(startup, QStringLiteral("ZENTROVA"), true);
    QCOMPARE(startup.calls, QStringList{});

    ScriptedPrompts manual;
    runCheck(manual, QStringLiteral("ZENTROVA"), false);
    QCOMPARE(manual.calls, QStringList{QStringLiteral("question|%1|%2").arg(QLatin1String(kTitle), asking(QStringLiteral("5.1.0")))});
}

void tst_VersionCheck::doNotShowAgainHoldsForTheNextStartup()
{
    serve(653, versionList(QStringLiteral("Zen_5.1.run"), {{"OFFICIAL", "2025-09-06", "Version 5.1.0", "Zen_5.1.run"}}));

    ScriptedPrompts first;
    first.tickDoNotShowAgain = true;
    runCheck(first, QStringLiteral("ZENTROVA"), true);
    QCOMPARE(first.calls.size(), 1);
    QVERIFY(first.calls.first().startsWith(QStringLiteral("remembered|")));

    // The first run stored false, the test above stored true, and both keep start-up quiet: what
    // counts is that an answer is stored, not which one.
    ScriptedPrompts second;
    runCheck(second, QStringLiteral("ZENTROVA"), true);
    QCOMPARE(second.calls, QStringList{});
    // The second start-up still asks the server; only the question to the user is dropped.
    QCOMPARE(requests().size(), 2);
}

void tst_VersionCheck::unreachableServiceSpeaksOnlyInManualMode_data()
{
    QTest::addColumn<bool>("startup");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("manual") << false
                            << QStringList{QStringLiteral("information|Zentrova5|") + QLatin1String(kNetworkError)};
    QTest::newRow("start-up") << true << QStringList{};
}

void tst_VersionCheck::unreachableServiceSpeaksOnlyInManualMode()
{
    QFETCH(bool, startup);
    QFETCH(QStringList, expected);
    // A loopback port that was just free: nobody listens there.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    // The port has to be read while the socket still listens, because serverPort() returns 0 after
    // close().
    const quint16 closed = probe.serverPort();
    probe.close();
    QGlobalIni().setValue(QLatin1String(VersionCheck::webServiceKey()), QStringLiteral("https://127.0.0.1:%1").arg(closed));

    ScriptedPrompts prompts;
    runCheck(prompts, QStringLiteral("ZENTROVA"), startup);
    QCOMPARE(prompts.calls, expected);
}

void tst_VersionCheck::downloadStaysInTheUsersFolderAndIsNeverRun()
{
    // Were it run, the "installer" would leave a mark beside itself.
    const QString mark = m_dir.filePath(QStringLiteral("installer_ran"));
    const QByteArray installer = "#!/bin/sh\ntouch '" + QFile::encodeName(mark) + "'\n";
    // QFile makes no folders, so Version must already exist in the server's root.
    QFile served(m_root + QStringLiteral("/Version/Zen_5.1.run"));
    QVERIFY(served.open(QIODevice::WriteOnly));
    served.write(installer);
    served.close();
    // Two different names on purpose: the climbing one is only for the disk and must shrink to
    // evil.sh, while Zen_5.1.run is the one to fetch from the server.
    serve(653, versionList(QStringLiteral("../../tmp/evil.sh"),
                           {{"OFFICIAL", "2025-09-06", "Version 5.1.0", "Zen_5.1.run"}}));

    ScriptedPrompts prompts;
    prompts.answer = true;
    runCheck(prompts, QStringLiteral("ZENTROVA"), false);

    const QString saved = m_downloads + QStringLiteral("/evil.sh");
    QCOMPARE(prompts.calls,
             (QStringList{QStringLiteral("question|%1|%2").arg(QLatin1String(kTitle), asking(QStringLiteral("5.1.0"))),
                          QStringLiteral("download|Zentrova5|%1/Version/Zen_5.1.run|%2").arg(serverUrl(), saved),
                          QStringLiteral("information|Zentrova5|The new version was saved to %1.").arg(saved)}));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), installer);
    // The places a wrongly built path could reach: the climbing name followed from either inner
    // folder, the top of the test's folder, and the temporary folder itself.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("tmp/evil.sh"))));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("evil.sh"))));
    QVERIFY(!QFileInfo::exists(m_tmp + QStringLiteral("/evil.sh")));
    QVERIFY(!QFileInfo::exists(mark));
}

// Both kinds of slash separate folders on whatever platform the test runs. A last part of "." or
// ".." or nothing gives an empty name, which the check takes as no file name; dots inside a name
// are kept.
void tst_VersionCheck::localFileNameKeepsTheLastPart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kept");
    QTest::newRow("plain") << "Zentrova5_Setup.exe" << "Zentrova5_Setup.exe";
    QTest::newRow("climbing") << "../../tmp/evil.sh" << "evil.sh";
    QTest::newRow("absolute") << "/usr/bin/evil" << "evil";
    QTest::newRow("backslashes") << "..\\..\\Windows\\evil.exe" << "evil.exe";
    QTest::newRow("dots in the name") << "setup..v2.run" << "setup..v2.run";
    QTest::newRow("parent only") << ".." << "";
    QTest::newRow("ends in a separator") << "dir/" << "";
    QTest::newRow("ends in parent") << "a/.." << "";
    QTest::newRow("current") << "." << "";
}

void tst_VersionCheck::localFileNameKeepsTheLastPart()
{
    QFETCH(QString, name);
    QFETCH(QString, kept);
    QCOMPARE(VersionCheck::localFileName(name), kept);
}

void tst_VersionCheck::defaultsAreTheMakersServers()
{
    // init() stored the local server's address under both keys, so the built-in addresses show
    // only once that file is gone.
    QFile::remove(QGlobalIni::filePath());
    QCOMPARE(VersionCheck::webServiceAddress(), QUrl(QStringLiteral("https://webservice.zentrova.example")));
    QCOMPARE(VersionCheck::downloadAddress(), QUrl(QStringLiteral("https://download.zentrova.example")));
    // The date rows of reply_data() are chosen around this day, so they have to move together with
    // it.
    QCOMPARE(VersionCheck::buildDate(), QDate(2025, 9, 5));
    QCOMPARE(VersionCheck::fileEntry(QStringLiteral("ZENTROVA")), 653);
    QCOMPARE(VersionCheck::fileEntry(QStringLiteral("BRK")), 673);

    // An unknown brand sends nothing and ends at once.
    ScriptedPrompts prompts;
    VersionCheck check(&prompts);
    check.setOemCode(QStringLiteral("ACME"));
    QSignalSpy done(&check, &VersionCheck::finished);
    check.checkForNewVersion(false);
    // Read straight after the call with no event loop in between, so finished must have been
    // emitted before checkForNewVersion() returned.
    QCOMPARE(done.size(), 1);
    QCOMPARE(prompts.calls, QStringList{});
    QCOMPARE(requests(), QStringList{});
}

ZEN_TEST_MAIN(tst_VersionCheck)
#include "tst_VersionCheck.moc"

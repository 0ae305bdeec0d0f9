/*
 * Drives QControlFixtureList in its two cloud modes against a local HTTPS server that answers from
 * files in a temporary directory. A test writes a reply with serve(), switches the list's mode,
 * waits until that mode is no longer pending, and then compares the tree, the messages and the
 * logged requests. The reply has to be written first, because the mode switch itself sends the
 * request. init() gives each data row a new library directory, settings aimed at the local server,
 * no account token, no request log and empty replies, so a test writes just the replies it cares
 * about.
 */
#include "QBusyIndicator.h"
#include "QControlFixtureList.h"
#include "QGlobalIni.h"
#include "QSortFixtureProxyModel.h"
#include "QZentrova5Style.h"
#include "QtVexGoogleGateway.h"
#include "RemoteFPXInfo.h"
#include "SetupLibraryFixtures.h"
#include "FileSizeLimit.h"
#include "NetworkNamespaceChild.h"
#include "ZenTestMain.h"
#include "account/OAuthTestServer.h"
#include "app/LocalHttpsServer.h"

#include <QDesktopServices>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// One profile as the service lists it. The valid flag comes last and has a default, so {"Wash",
// "Acme", "", "u2"} makes a valid entry and a row spells out false where it needs an invalid one.
struct CloudEntry
{
    QString name;
    QString brand;
    QString category;
    QString uid;
    bool valid = true;
};

// Builds the JSON body of a list reply. No entries still give an object with an empty "data"
// array, a well-formed reply without profiles, which is what init() serves by default.
QByteArray cloudListBody(const QList<CloudEntry> &entries)
{
    QJsonArray data;
    for (const CloudEntry &entry : entries) {
        // The owner is the same for every entry, so a test that tells user from public profiles
        // does so by the list's mode and not by this field.
        data.append(QJsonObject{{QStringLiteral("isValid"), entry.valid},
                                {QStringLiteral("name"), entry.name},
                                {QStringLiteral("brand"), entry.brand},
                                {QStringLiteral("category"), entry.category},
                                {QStringLiteral("uid"), entry.uid},
                                {QStringLiteral("ownerUid"), QStringLiteral("someone")}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson();
}

// Every row of a model as its chain of texts, in no particular order.
QStringList cloudRows(const QStandardItem *item, const QString &prefix = QString())
{
    // Walks depth first and puts the parent's chain before each text: ACME holding PAR holding
    // par64 gives "ACME", "ACME/PAR" and "ACME/PAR/par64". Siblings with equal texts stay as
    // duplicates, so a brand row that appears twice is seen twice.
    QStringList rows;
    for (int row = 0; row < item->rowCount(); ++row) {
        const QStandardItem *child = item->child(row);
        rows << prefix + child->text();
        rows << cloudRows(child, prefix + child->text() + QLatin1Char('/'));
    }
    return rows;
}

// Collects the addresses the list hands to the desktop.
class CloudUrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices finds this slot by the name "open" given as a string in editOnline(), so
    // renaming it or changing its parameter breaks the test at run time and not at compile time.
    void open(const QUrl &url) { opened << url; }
};

// init() writes this key into the settings, and the request checks expect it back in the
// authorization of public requests.
const char kCloudTestKey[] = "k0123456789";
// Where this variable is set, initTestCase() starts no server and hostNotFound() makes its check
// directly instead of launching a child process.
constexpr char kIsolatedEnvironment[] = "ZEN_CLOUD_TEST_ISOLATED";

} // namespace

// Lets the entries travel through a test data column. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<CloudEntry>)

// The public and user cloud lists of the profile tree against a local
// HTTPS stand-in of the service: requests, the tree a reply makes, failure
// messages and downloads into the library.
class tst_CloudProfileLists : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;
    // Declared before m_server and therefore destroyed after it, so the directory outlives the
    // server object that was started on it.
    QTemporaryDir m_serverDir;
    QTemporaryDir m_settingsDir;
    LocalHttpsServer m_server;
    std::unique_ptr<QTemporaryDir> m_work;
    // Answers every message, so that an unexpected one fails a check
    // rather than blocking the test.
    std::unique_ptr<setuplibrary::MessageAnswer> m_messages;

    // Valid between init() and cleanup(), since m_work is null outside them.
    QString library() const { return m_work->filePath(QStringLiteral("library")); }

    // Sets the reply for one file name from now on, replacing any earlier one. A status other than
    // 200 and a delay go into side files next to the body. The QVERIFY calls leave this function
    // alone and not the calling test, although they do mark it as failed.
    void serve(const QString &name, const QByteArray &body, int status = 200, double delay = 0)
    {
        const QString path = m_server.root() + QLatin1Char('/') + name;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(body);
        file.close();
        // Removed before anything new is written, so that a plain reply does not inherit the 403
        // or the delay of an earlier call for the same name.
        QFile::remove(path + QStringLiteral(".status"));
        QFile::remove(path + QStringLiteral(".delay"));
        if (status != 200) {
            QFile extra(path + QStringLiteral(".status"));
            QVERIFY(extra.open(QIODevice::WriteOnly));
            extra.write(QByteArray::number(status));
        }
        if (delay > 0) {
            QFile extra(path + QStringLiteral(".delay"));
            QVERIFY(extra.open(QIODevice::WriteOnly));
            extra.write(QByteArray::number(delay));
        }
    }

    // Each request the server got: path with query, then the authorization.
    QList<QStringList> requests() const
    {
        // No log file counts as no requests: init() deletes it, so a test can check that nothing
        // was sent. In each inner list first() is the path with its query and last() the
        // authorization.
        QList<QStringList> lines;
        QFile log(m_server.log());
        if (!log.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray &line : log.readAll().split('\n')) {
            if (!line.isEmpty())
                lines << QString::fromUtf8(line).split(QLatin1Char('\t'));
        }
        return lines;
    }

    // Runs the event loop for up to ten seconds. It returns at once when nothing is pending, so
    // the request must already be under way. A failed request ends the pending state too, which
    // errorReplies() and hostNotFound() build on.
    static bool waitForList(QControlFixtureList &list, int mode)
    {
        return QTest::qWaitFor([&] { return !list.isListPending(mode); }, 10000);
    }

    // Searches all levels for the exact text. The cloud rows show profile names in lower case, so
    // a profile "Spot" is looked up as "spot". The result is null without a hit and the first hit
    // among several. The model owns the item, so look it up again after a reply has rebuilt the
    // tree.
    static QStandardItem *findRow(QControlFixtureList &list, int mode, const QString &text)
    {
        const QList<QStandardItem *> hits
            = list.sourceModel(mode)->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return hits.value(0);
    }

    // Clicks the row in the view, as the user chooses a cloud profile.
    static void choose(QControlFixtureList &list, QStandardItem *row)
    {
        // The view shows a proxy, so the source item's index has to be mapped first; a row that
        // the proxy filters out maps to an invalid index.
        auto *proxy = qobject_cast<QSortFilterProxyModel *>(list.model());
        QVERIFY(proxy);
        const QModelIndex index = proxy->mapFromSource(row->index());
        QVERIFY(index.isValid());
        // A row in a closed branch has no rectangle, and one in a branch still unfolding has a
        // moving one. With animation off, everything expanded and the row scrolled into view, the
        // centre of visualRect() is where the click must go.
        list.setAnimated(false);
        list.expandAll();
        list.scrollTo(index);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualRect(index).center());
    }

    void openPublicList(QControlFixtureList &list, const QList<CloudEntry> &entries)
    {
        serve(QStringLiteral("public.json"), cloudListBody(entries));
        list.setListMode(QControlFixtureList::PublicCloudMode);
        QVERIFY(waitForList(list, QControlFixtureList::PublicCloudMode));
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<RemoteFPXInfo>("RemoteFPXInfo");
        m_style = new QZentrova5Style;
        QVERIFY(m_serverDir.isValid() && m_settingsDir.isValid());
        // Points the settings at a temporary file before init() writes to them, so that a test run
        // leaves the user's own settings alone.
        QGlobalIni::setFilePath(m_settingsDir.filePath(QStringLiteral("global.ini")));
        // The isolated child runs hostNotFound(), which puts its own service address in place of
        // the server's, so it needs no server.
        if (qEnvironmentVariableIsSet(kIsolatedEnvironment))
            return;
        QVERIFY(m_server.start(m_serverDir.path(),
                               QStringLiteral(ZEN_TEST_DATA) + QStringLiteral("/cloud_server.py")));
    }
    void cleanupTestCase()
    {
        QGlobalIni::setFilePath(QString());
        delete m_style;
    }
    void init()
    {
        m_work = std::make_unique<QTemporaryDir>();
        QVERIFY(m_work->isValid());
        QVERIFY(QDir().mkpath(library()));
        // Downloads go below this directory. It lies inside m_work, so downloadPaths() can also
        // search the space around the library for stray files.
        setProfileLibraryPathOverride(library());
        QGlobalIni settings;
        settings.setValue(QStringLiteral("CloudLibrary/ServiceAddress"), m_server.url());
        // Just the text of this address matters: editOnline() catches the URL before any browser
        // opens it.
        settings.setValue(QStringLiteral("CloudLibrary/EditorAddress"), QStringLiteral("https://127.0.0.1:9/web"));
        settings.setValue(QStringLiteral("CloudLibrary/ApiKey"), QLatin1String(kCloudTestKey));
        settings.sync();
        setAccountToken(QString());
        // Without the old log, requests() counts from zero for each data row.
        QFile::remove(m_server.log());
        // Writing the three default replies also clears the status and delay files that the
        // previous row may have left.
        serve(QStringLiteral("public.json"), cloudListBody({}));
        serve(QStringLiteral("user.json"), cloudListBody({}));
        serve(QStringLiteral("download.fpx2"), QByteArray());
        // Made anew for each row, so titles and texts hold the messages of that row alone.
        m_messages = std::make_unique<setuplibrary::MessageAnswer>(QDialogButtonBox::Ok);
    }
    void cleanup()
    {
        m_messages.reset();
        // The override is lifted while the directory still exists, so the library path does not
        // point at a deleted directory in between.
        setProfileLibraryPathOverride(QString());
        m_work.reset();
    }

    // The public list asks with the program's key, the user list with the
    // account's token; the query items go in the service's order.
    void listRequests_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("authorization");
        QTest::newRow("public")
            << int(QControlFixtureList::PublicCloudMode) << QString()
            << "/V2/ProfileLibraries/?isCertified=true&nLimit=-1&fields=uid&fields=name&fields=brand"
               "&fields=category&fields=isValid&replaceFields=true"
            << QStringLiteral("key ") + QLatin1String(kCloudTestKey);
        // Being logged in makes no difference to the public list: the request still carries the
        // key and not the token.
        QTest::newRow("public, logged in")
            << int(QControlFixtureList::PublicCloudMode) << "tok-1"
            << "/V2/ProfileLibraries/?isCertified=true&nLimit=-1&fields=uid&fields=name&fields=brand"
               "&fields=category&fields=isValid&replaceFields=true"
            << QStringLiteral("key ") + QLatin1String(kCloudTestKey);
        // Here the filter is ownerUid=mine in place of isCertified=true, and ownerUid is asked for
        // as an additional field.
        QTest::newRow("user")
            << int(QControlFixtureList::UserCloudMode) << "tok-1"
            << "/V2/ProfileLibraries/?ownerUid=mine&nLimit=-1&fields=uid&fields=name&fields=brand"
               "&fields=category&fields=isValid&fields=ownerUid&replaceFields=true"
            << "bearer tok-1";
    }
    void listRequests()
    {
        QFETCH(int, mode);
        QFETCH(QString, token);
        QFETCH(QString, request);
        QFETCH(QString, authorization);
        if (!token.isEmpty())
            setAccountToken(token);
        QControlFixtureList list;
        list.setListMode(mode);
        // Checked before the event loop runs, so the mode switch alone must have started the
        // request.
        QVERIFY(list.isListPending(mode));
        QVERIFY(waitForList(list, mode));
        // Compares the whole log, so a second request fails the test just as a wrong query or
        // authorization does.
        QCOMPARE(requests(), (QList<QStringList>{{request, authorization}}));
    }

    // Brands in code order, categories as folders below them, invalid
    // entries left out; the user list has no brand rows.
    void listTree_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<CloudEntry>>("entries");
        QTest::addColumn<QStringList>("rows");
        // "Bolt" and "bolt" are different brands that both show as BOLT, hence two rows of that
        // text. "Old/Spot.fpx2" loses the part up to the slash and is put in lower case, but keeps
        // its suffix and shows as "spot.fpx2".
        const QList<CloudEntry> entries{{"Par64", "Acme", "Par", "u1"},
                                        {"Wash", "Acme", "", "u2"},
                                        {"Ghost", "Acme", "", "u3", false},
                                        {"Zed", "Bolt", "", "u4"},
                                        {"Old/Spot.fpx2", "bolt", "", "u5"}};
        QTest::newRow("public") << int(QControlFixtureList::PublicCloudMode) << entries
                                << QStringList{"ACME", "ACME/PAR", "ACME/PAR/par64", "ACME/wash", "BOLT",
                                               "BOLT/zed", "BOLT", "BOLT/spot.fpx2"};
        QTest::newRow("user") << int(QControlFixtureList::UserCloudMode) << entries
                              << QStringList{"PAR", "PAR/par64", "wash", "zed", "spot.fpx2"};
        // A brand whose entries are all invalid gets no row of its own either.
        QTest::newRow("all invalid") << int(QControlFixtureList::PublicCloudMode)
                                     << QList<CloudEntry>{{"Ghost", "Acme", "", "u3", false}} << QStringList{};
    }
    void listTree()
    {
        QFETCH(int, mode);
        QFETCH(QList<CloudEntry>, entries);
        QFETCH(QStringList, rows);
        // The user list needs a token to be fetched; in public mode the token is set as well and
        // has no effect on the tree.
        setAccountToken(QStringLiteral("tok"));
        serve(mode == QControlFixtureList::UserCloudMode ? QStringLiteral("user.json") : QStringLiteral("public.json"),
              cloudListBody(entries));
        QControlFixtureList list;
        list.setListMode(mode);
        QVERIFY(waitForList(list, mode));
        QStringList shown = cloudRows(list.sourceModel(mode)->invisibleRootItem());
        // Both sides are sorted, so the comparison is about which rows exist and how many times.
        shown.sort();
        rows.sort();
        QCOMPARE(shown, rows);
        QCOMPARE(list.model(), list.proxyModel(mode));
        QVERIFY(!list.busyIndicator()->isRunning());
        // The tree without rows has no par64 to read, and findRow() would return null here.
        if (rows.isEmpty())
            return;
        // The row's text is in lower case, but the attached info keeps the service's spelling,
        // "Par64" and "Acme". Downloads need that spelling, as they are stored under "_cloud/Acme"
        // and not under the displayed "ACME".
        const RemoteFPXInfo info = findRow(list, mode, QStringLiteral("par64"))
                                       ->data(FixtureListRole::RemoteInfo)
                                       .value<RemoteFPXInfo>();
        QCOMPARE(info.name, QStringLiteral("Par64"));
        QCOMPARE(info.brand, QStringLiteral("Acme"));
        QCOMPARE(info.category, QStringLiteral("Par"));
        QCOMPARE(info.uid, QStringLiteral("u1"));
        // The flag follows the list the row came from; the served entries are the same in both
        // modes.
        QCOMPARE(info.userProfile, mode == QControlFixtureList::UserCloudMode);
    }

    // One list request in flight: asking again while it runs sends
    // nothing, asking after it came back sends anew.
    void refreshWhilePending()
    {
        // The delay keeps the first reply away long enough for the next two calls to fall into the
        // pending time.
        serve(QStringLiteral("public.json"), cloudListBody({{"Wash", "Acme", "", "u2"}}), 200, 0.5);
        QControlFixtureList list;
        list.setListMode(QControlFixtureList::PublicCloudMode);
        list.requestPublicList();
        list.refresh();
        QVERIFY(waitForList(list, QControlFixtureList::PublicCloudMode));
        QCOMPARE(requests().size(), 1);
        // The same request goes out again once the first has come back. It is pending at once, and
        // the log grows from one line to two.
        list.refresh();
        QVERIFY(list.isListPending(QControlFixtureList::PublicCloudMode));
        QVERIFY(waitForList(list, QControlFixtureList::PublicCloudMode));
        QCOMPARE(requests().size(), 2);
    }

    void errorReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // A non-empty "message" takes the place of "text", and the code goes in front of either:
        // code 42 with an empty message gives "Error code 42 : Denied". A body without an "errors"
        // member, or one that is no JSON, falls back to the standard phrase of the HTTP status,
        // such as "Bad Gateway" for 502.
        QTest::newRow("code and text")
            << 403 << QByteArray(R"({"errors":[{"code":"42","text":"Denied","message":""}]})")
            << "Error code 42 : Denied";
        QTest::newRow("message wins")
            << 403 << QByteArray(R"({"errors":[{"code":"42","text":"Denied","message":"Key revoked"}]})")
            << "Error code 42 : Key revoked";
        QTest::newRow("no errors member") << 500 << QByteArray("{}") << "Internal Server Error";
        QTest::newRow("not JSON") << 502 << QByteArray("<html>") << "Bad Gateway";
    }
    void errorReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        serve(QStringLiteral("public.json"), body, status);
        QControlFixtureList list;
        setuplibrary::MessageAnswer &answer = *m_messages;
        list.setListMode(QControlFixtureList::PublicCloudMode);
        QVERIFY(waitForList(list, QControlFixtureList::PublicCloudMode));
        // Comparing the whole list of titles also proves that a failure raises one dialog and not
        // several.
        QCOMPARE(answer.titles, QStringList{QStringLiteral("Download Error").toUpper()});
        QVERIFY2(answer.texts.value(0).contains(text), qPrintable(answer.texts.value(0)));
        QVERIFY(!list.busyIndicator()->isRunning());
        QCOMPARE(list.sourceModel(QControlFixtureList::PublicCloudMode)->rowCount(), 0);
    }

    // A download lands under the library's "_cloud/<brand>" or "_user",
    // names made plain; a name that stays no plain name is refused.
    void downloadPaths_data()
    {
        // An empty "stored" means that the download is refused: no file and one message. In these
        // rows a name, brand or category that begins with a dot is refused, and so is a public
        // profile without a brand.
        QTest::addColumn<bool>("user");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("room"); // bytes a file may grow to, 0 no limit
        QTest::newRow("public") << false << "Spot" << "Acme" << "Par" << "_cloud/Acme/Par/Spot.fpx2" << 0;
        // The user folder has no brand level, so "Acme" is left out of the path; the next row has
        // no brand at all and is stored just as well.
        QTest::newRow("user") << true << "Spot" << "Acme" << "" << "_user/Spot.fpx2" << 0;
        QTest::newRow("user, category") << true << "Spot" << "" << "Par" << "_user/Par/Spot.fpx2" << 0;
        QTest::newRow("climbing name") << false << "../../x" << "Acme" << "" << "" << 0;
        // A separator inside a name becomes an underscore, so "a/b" is stored as one file
        // "a_b.fpx2" and not as "b" in a folder "a".
        QTest::newRow("separator") << false << "a/b" << "Acme" << "" << "_cloud/Acme/a_b.fpx2" << 0;
        QTest::newRow("parent") << false << ".." << "Acme" << "" << "" << 0;
        QTest::newRow("dot file") << true << ".hidden" << "" << "" << "" << 0;
        QTest::newRow("climbing brand") << false << "Spot" << "../.." << "" << "" << 0;
        QTest::newRow("climbing category") << true << "Spot" << "" << "../../etc" << "" << 0;
        // The backslash and the control character each become one underscore. The escape \x01 ends
        // before the r, which is no hexadecimal digit, so the category is three characters long
        // and gives "P_r".
        QTest::newRow("backslash and control")
            << false << "Sp\\ot" << "Acme" << QStringLiteral("P\x01r") << "_cloud/Acme/P_r/Sp_ot.fpx2" << 0;
        QTest::newRow("empty brand") << false << "Spot" << "" << "" << "" << 0;
        // The body only meets the full disk when it leaves the file's
        // buffer: no cut profile may stay behind as if downloaded.
        QTest::newRow("full disk") << false << "Spot" << "Acme" << "Par" << "" << 64;
    }
    void downloadPaths()
    {
        QFETCH(bool, user);
        QFETCH(QString, name);
        QFETCH(QString, brand);
        QFETCH(QString, category);
        QFETCH(QString, stored);
        QFETCH(int, room);
        const int mode = user ? QControlFixtureList::UserCloudMode : QControlFixtureList::PublicCloudMode;
        if (user)
            setAccountToken(QStringLiteral("tok"));
        // The slash in the uid is there for the request check below: it must arrive as u%2F1 and
        // not split the path.
        serve(user ? QStringLiteral("user.json") : QStringLiteral("public.json"),
              cloudListBody({{name, brand, category, QStringLiteral("u/1")}}));
        serve(QStringLiteral("download.fpx2"), setuplibrary::profileDocument({3}));
        QControlFixtureList list;
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setListMode(mode);
        QVERIFY(waitForList(list, mode));
        // The tree shows the last part of the name in lower case, so "../../x" is found as "x" and
        // "a/b" as "b".
        QStandardItem *row = findRow(list, mode, QFileInfo(name).fileName().toLower());
        QVERIFY(row);

        // An empty file whose time of change divides what was there before the click from what
        // came after. The short wait gives later files a later time even where the file system's
        // clock is coarse, since find's -newer ignores equal times.
        const QString stamp = m_work->filePath(QStringLiteral("stamp"));
        QFile(stamp).open(QIODevice::WriteOnly);
        QTest::qWait(20);
        setuplibrary::MessageAnswer &answer = *m_messages;
        // The limit goes on just before the click and comes off right after the wait, so that it
        // meets the download and as little else as possible.
        std::unique_ptr<zentest::FileSizeLimit> full;
        if (room > 0)
            full.reset(new zentest::FileSizeLimit(rlim_t(room)));
        choose(list, row);
        const QString expected = stored.isEmpty() ? QString() : library() + QLatin1Char('/') + stored;
        // Either outcome ends the wait, a message for a refusal or a selected path for a stored
        // file; the checks below then decide whether it was the right one.
        QVERIFY(QTest::qWaitFor([&] { return !answer.texts.isEmpty() || !list.selectedPath().isEmpty(); }, 10000));
        full.reset();
        QCOMPARE(QDir::cleanPath(list.selectedPath()), QDir::cleanPath(expected));
        if (stored.isEmpty()) {
            QCOMPARE(answer.texts.size(), 1);
            QVERIFY(answer.texts.first().startsWith(QStringLiteral("Cannot write the downloaded file on your computer.")));
        } else {
            QVERIFY(answer.texts.isEmpty());
            // The tooltip takes its name from the stored file and not from the listed profile:
            // "a/b" gives "a_b (3 channels)".
            QCOMPARE(row->toolTip(), QFileInfo(stored).baseName().toLower() + QStringLiteral(" (3 channels)"));
        }
        // Compared for refused rows too: the profile is fetched from the service in any case, and
        // the refusal comes when its file is to be written.
        QCOMPARE(requests().last().first(), QStringLiteral("/V2/ProfileLibraries/u%2F1/Download/fpx2"));
        QCOMPARE(requests().last().last(), user ? QStringLiteral("bearer tok")
                                                : QStringLiteral("key ") + QLatin1String(kCloudTestKey));

        // Nothing written anywhere but the expected file, inside the
        // library or outside it.
        QProcess find;
        find.start(QStringLiteral("find"), {m_work->path(), QStringLiteral("-type"), QStringLiteral("f"),
                                            QStringLiteral("-newer"), stamp});
        QVERIFY(find.waitForFinished(10000));
        const QStringList written = QString::fromUtf8(find.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // At most one file is expected, so the order in which find lists its results does not
        // matter.
        QCOMPARE(written, stored.isEmpty() ? QStringList{} : QStringList{QDir::cleanPath(expected)});
    }

    // A list reply that rebuilds the tree while a download is under way:
    // the file finds the new row of its profile, or none.
    void listReplyDuringDownload_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("entry kept") << true;
        QTest::newRow("entry gone") << false;
    }
    void listReplyDuringDownload()
    {
        QFETCH(bool, kept);
        QControlFixtureList list;
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        openPublicList(list, {{"Spot", "Acme", "", "u1"}, {"Wash", "Acme", "", "u2"}});
        QStandardItem *row = findRow(list, QControlFixtureList::PublicCloudMode, QStringLiteral("spot"));
        QVERIFY(row);
        // The delay lets the new list reply overtake the download that the click starts. After
        // that the old row pointer is not used again, because the rebuilt tree may have deleted
        // it.
        serve(QStringLiteral("download.fpx2"), setuplibrary::profileDocument({3, 5}), 200, 0.5);
        choose(list, row);
        QList<CloudEntry> next{{"Wash", "Acme", "", "u2"}};
        if (kept)
            next.prepend({"Spot", "Acme", "", "u1"});
        // Written without a delay, so this reply is back and the tree rebuilt while the profile is
        // still on its way.
        serve(QStringLiteral("public.json"), cloudListBody(next));
        list.requestPublicList();
        QVERIFY(waitForList(list, QControlFixtureList::PublicCloudMode));

        const QString file = library() + QStringLiteral("/_cloud/Acme/Spot.fpx2");
        // The path is reported in both cases: the file is stored and selected even when its entry
        // has gone from the list.
        QVERIFY(QTest::qWaitFor([&] { return list.selectedPath() == file; }, 10000));
        QVERIFY(QFileInfo::exists(file));
        QStandardItem *now = findRow(list, QControlFixtureList::PublicCloudMode, QStringLiteral("spot"));
        QCOMPARE(bool(now), kept);
        if (kept) {
            // The profile has two modes, of 3 and 5 channels, and they appear as two child rows
            // that carry the file's path.
            QCOMPARE(now->rowCount(), 2);
            QCOMPARE(now->child(1)->text(), QStringLiteral("Mode 2"));
            QCOMPARE(now->child(1)->data(FixtureListRole::Path).toString(), file);
        }
        // With Spot gone, Wash is the first row below its brand. A download that remembered its
        // place and not its profile would hang the modes here.
        QCOMPARE(findRow(list, QControlFixtureList::PublicCloudMode, QStringLiteral("wash"))->rowCount(), 0);

        // Chosen again, the file is replaced and no second set of modes
        // comes.
        if (kept) {
            serve(QStringLiteral("download.fpx2"), setuplibrary::profileDocument({3, 5}));
            // Clears the selection first, so that the click selects the row anew.
            list.clearSelection();
            choose(list, now);
            // Four requests are list, download, list, download. The count tells that the last one
            // was sent, not that its file has been handled, hence the short extra wait before the
            // rows are counted.
            QVERIFY(QTest::qWaitFor([&] { return requests().size() == 4; }, 10000));
            QTest::qWait(100);
            QCOMPARE(now->rowCount(), 2);
        }
    }

    // Without a token the user list offers the log-in; the browser login
    // against the tests' account service brings the token that fetches the
    // list. A login that cannot start says why and offers the log-in again.
    void logIn_data()
    {
        QTest::addColumn<bool>("serviceUp");
        QTest::newRow("service answers") << true;
        QTest::newRow("service unreachable") << false;
    }
    void logIn()
    {
        QFETCH(bool, serviceUp);
        QTemporaryDir accountDir;
        OAuthTestServer account;
        const QString secret = QStringLiteral("setup-secret");
        QVERIFY(accountDir.isValid());
        QVERIFY(account.start(QStringLiteral(ZEN_TEST_DATA "/../../../account/data/oauth_server.py"),
                              accountDir.path(), secret));
        {
            // The settings object lives in its own block, so it is synced and gone before the
            // gateway is set up.
            QGlobalIni settings;
            settings.setValue(QLatin1String(QrwFarrowbyConnect::kProductionSetting),
                              serviceUp ? account.url() : QStringLiteral("http://127.0.0.1:1"));
            settings.sync();
        }
        // Captured by value below, so the parameter source does not depend on this local variable.
        const QByteArray parameters = QJsonDocument(QJsonArray{account.parameters(secret)}).toJson();
        QtVexGoogleGateway::setParameterSource([parameters]() { return parameters; });
        // The click's own choice of application then makes a fresh client.
        QtVexGoogleGateway::instance()->setApplication(QString(), QStringLiteral("none"));
        BrowserStandIn browser;
        browser.install();

        serve(QStringLiteral("user.json"), cloudListBody({{"Spot", "Acme", "", "u1"}}));
        QControlFixtureList list;
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setListMode(QControlFixtureList::UserCloudMode);
        // Switching to user mode without a token shows the panel and sends nothing.
        QVERIFY(list.logInPanel()->isVisible());
        QVERIFY(requests().isEmpty());

        auto *button = list.logInPanel()->findChild<QPushButton *>();
        QVERIFY(button);
        // Has to be announced before the click. QTest also fails the test if the warning does not
        // come, so this line is a check as well.
        if (!serviceUp)
            QTest::ignoreMessage(QtWarningMsg, "The account login could not start: \"Seems not connected to internet\"");
        QTest::mouseClick(button, Qt::LeftButton);
        if (!serviceUp) {
            // There is no wait before these checks: the refusal must be known by the time the
            // click returns, with the panel back and no browser opened.
            QVERIFY(!QtVexGoogleGateway::instance()->isWaitingForToken());
            // What the person who clicked is told, rather than left with a
            // second click.
            QCOMPARE(QControlFixtureList::logInRefusal(QtVexGoogleGateway::instance()->client()),
                     QStringLiteral("You cannot log in now: the online account service cannot be reached. Check "
                                    "the Internet connection and try again."));
            QVERIFY(!list.busyIndicator()->isRunning());
            QVERIFY(list.logInPanel()->isVisible());
            QVERIFY(browser.opened.isEmpty());
            QVERIFY(requests().isEmpty());
            return;
        }
        QCOMPARE(browser.opened.size(), 1);
        QVERIFY(!list.logInPanel()->isVisible());
        // The login may already be complete when the click returns, so both states are accepted.
        QVERIFY(QtVexGoogleGateway::instance()->isWaitingForToken() || QtVexGoogleGateway::instance()->isTokenValid());

        // Nothing below asks for the list. The token's arrival must lead to the one request that
        // is counted, and that request must carry this very token.
        QTRY_VERIFY_WITH_TIMEOUT(QtVexGoogleGateway::instance()->isTokenValid(), 10000);
        QVERIFY(waitForList(list, QControlFixtureList::UserCloudMode));
        const QString token = QtVexGoogleGateway::instance()->accessToken();
        QVERIFY(token.startsWith(QLatin1String("at-")));
        QCOMPARE(requests().size(), 1);
        QCOMPARE(requests().first().last(), QStringLiteral("bearer ") + token);
        QVERIFY(findRow(list, QControlFixtureList::UserCloudMode, QStringLiteral("spot")));
        QCOMPARE(list.model(), list.proxyModel(QControlFixtureList::UserCloudMode));
        QVERIFY(!list.busyIndicator()->isRunning());
        QtVexGoogleGateway::instance()->releaseClient();
    }

    // "Edit profile online..." opens the web editor on the row's uid.
    void editOnline()
    {
        CloudUrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QControlFixtureList list;
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The space and the slash in the uid test the escaping of the editor's URL.
        openPublicList(list, {{"Spot", "Acme", "", "a b/1"}});
        QStandardItem *row = findRow(list, QControlFixtureList::PublicCloudMode, QStringLiteral("spot"));
        QVERIFY(row);
        serve(QStringLiteral("download.fpx2"), setuplibrary::profileDocument({3}));
        // The profile is chosen and downloaded first, so that its row is the current one when the
        // menu is asked for.
        choose(list, row);
        QVERIFY(QTest::qWaitFor([&] { return !list.selectedPath().isEmpty(); }, 10000));
        const QPoint at = list.visualRect(list.currentIndex()).center();
        // Armed before the event is sent, because the menu is worked from within the sendEvent()
        // call below: the URL must have been caught when that call returns. If no menu is open,
        // the lambda does nothing and the count of caught URLs fails. Triggering an action does
        // not close the menu, so it is closed explicitly.
        QTimer::singleShot(50, this, [] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                QCOMPARE(menu->actions().size(), 1);
                QCOMPARE(menu->actions().first()->text(), QStringLiteral("Edit profile online..."));
                menu->actions().first()->trigger();
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &event);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.opened.size(), 1);
        // The uid "a b/1" becomes a%20b%2F1 and so stays a single segment between "editor" and
        // "properties".
        QCOMPARE(catcher.opened.first().toString(QUrl::FullyEncoded),
                 QStringLiteral("https://127.0.0.1:9/web/editor/a%20b%2F1/properties"));
    }

    // A lookup that cannot be made: in a network namespace of its own the
    // host cannot be resolved and nothing leaves the machine.
    void hostNotFound()
    {
        // The normal run takes this branch: it runs this one test function again in a child
        // process and returns with the child's result. Where the child cannot be set up, the test
        // is skipped and not failed.
        if (!qEnvironmentVariableIsSet(kIsolatedEnvironment)) {
            const zentest::NamespaceChild child = zentest::runInNetworkNamespace(
                kIsolatedEnvironment, QStringLiteral("hostNotFound"),
                QStringLiteral("PASS   : tst_CloudProfileLists::hostNotFound()"), {QStringLiteral("unshare")}, 60000);
            if (!child.skip.isEmpty())
                QSKIP(qPrintable(child.skip));
            QVERIFY2(child.passed, qPrintable(child.output));
            return;
        }
        QGlobalIni settings;
        // Replaces the local address from init() with a host name that has to be looked up. It
        // must be in place before the mode switch sends the request.
        settings.setValue(QStringLiteral("CloudLibrary/ServiceAddress"), QStringLiteral("https://fixtures.zentrova.example"));
        settings.sync();
        QControlFixtureList list;
        setuplibrary::MessageAnswer &answer = *m_messages;
        list.setListMode(QControlFixtureList::PublicCloudMode);
        QVERIFY(waitForList(list, QControlFixtureList::PublicCloudMode));
        // A failed lookup is titled with the application's name, unlike the "Download Error" of a
        // reply that carries an error status.
        QCOMPARE(answer.titles, QStringList{QCoreApplication::applicationName().toUpper()});
        QCOMPARE(answer.texts, QStringList{QStringLiteral("Host not found. Check your internet connection.")});
        QVERIFY(!list.busyIndicator()->isRunning());
    }
};

ZEN_TEST_MAIN(tst_CloudProfileLists)
#include "tst_CloudProfileLists.moc"

/*
 * Exercises the shared memory record through which two programs talk, mostly with several objects
 * in this one process playing the two sides. One side changes its local copy and writes it or goes
 * through update, and the other learns of it from the changed flag of its next read. Where a
 * foreign hand is needed, a Python process makes a leftover segment or reads the finished ones
 * back as JSON. Segments are shared by the whole machine, so a test has to drop its objects before
 * it returns: cleanup checks that the names are free again, and the next test counts on creating
 * them afresh.
 */
#include <QtTest>

#include "CDmxDataLink.h"
#include "CFixturesLink.h"
#include "CFixturesPosLink.h"
#include "CSharedMemory.h"
#include "CZov3E2.h"
#include "Zov3E2TestSupport.h"
#include "Zov3E2_SharedSettings.h"
#include "ZenTestMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>

#include <memory>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <unistd.h>

using zov3e2::CSharedMemory;
using zov3e2::SDmxData;
using zov3e2::SSettings;

namespace {

// Filled by collect while messages() has it installed. It is global because a Qt message handler
// is a plain function and has no object to write to.
QStringList g_messages;
// Each type other than debug is filed as "warning", so an info or critical message would show up
// under that word too.
void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    g_messages << QStringLiteral("%1 %2").arg(type == QtDebugMsg ? QStringLiteral("debug") : QStringLiteral("warning"),
                                              message);
}

// Python with the system's sysv_ipc module.
QString systemPython()
{
    // The fixed path goes first because a python3 found earlier on PATH, such as that of a virtual
    // environment, may lack the module.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Output is set only on success. A failed start, a run of over a minute and a nonzero exit code
// all give false, with the script's error text in the test log.
bool runPython(const QStringList &arguments, QByteArray *output)
{
    QProcess python;
    python.start(systemPython(), arguments);
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return false;
    }
    *output = python.readAllStandardOutput();
    return true;
}

} // namespace

// Qt Test runs each private slot as a test, and one with a _data twin once for each row of its
// table.
class TestCSharedMemory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        useOwnSegments();
        // The layout test makes a whole CZov3E2. Without a polling thread it changes nothing
        // between the calls made here, so fixed values such as the heartbeat of 25 can be
        // compared.
        CZov3E2::setPollingThreadEnabled(false);
    }
    // Runs after each test and each data row, failed ones included. The log level is put back
    // first because a failing QVERIFY returns at once and would leave the level of messages() to
    // the tests that follow.
    void cleanup()
    {
        zov3e2::logLevel = 1;
        QVERIFY(!segmentExists("Zov3E2_Settings"));
        QVERIFY(!segmentExists("Zov3E2_DMX"));
    }

    // Two objects on one name stand for the two programs.
    void createThenAttach()
    {
        CSharedMemory<SSettings, CZov3E2> first(nullptr);
        bool created = false;
        QVERIFY(first.attachOrCreate(&created));
        QVERIFY(created);
        QVERIFY(first.isAttached());
        QCOMPARE(first.local()->language.text(), Zov3E2_SharedSettings::defaultLanguage());
        QCOMPARE(first.local()->softwareType, 0);
        QVERIFY(first.local()->stamp > 0);

        CSharedMemory<SSettings, CZov3E2> second(nullptr);
        bool changed = false;
        // A read needs no attachOrCreate before it: this first one attaches by itself and reports
        // the record as changed, as all of it is new to this object.
        QVERIFY(second.read(&changed));
        QVERIFY(changed);
        QVERIFY(second.read(&changed));
        QVERIFY(!changed);

        first.local()->softwareType = 4;
        QVERIFY(first.write());
        // A side's own write is no news to it. Were it reported, each program would react to its
        // own changes.
        QVERIFY(first.read(&changed));
        QVERIFY(!changed);
        const SSettings *seen = second.read(&changed);
        QVERIFY(changed);
        QCOMPARE(seen->softwareType, 4);

        // A change through update is published at once, and the other side
        // sees it on its next read.
        QVERIFY(second.update([](SSettings &s) {
            s.fullMode = 1;
            return true;
        }));
        // A function that returns false publishes nothing. The flag is false as well, since the
        // last change in the record was made by this same object.
        QVERIFY(second.update([](SSettings &) { return false; }, &changed));
        QVERIFY(!changed);
        // The read is the left operand of &&, so it has set the flag by the time the right operand
        // looks at it.
        QVERIFY(first.read(&changed)->fullMode == 1 && changed);
    }

    // A key starts with the segment's own name and ends with the user's id;
    // the run's suffix stands between.
    void keys_data()
    {
        QTest::addColumn<QByteArray>("suffix");
        QTest::addColumn<uint>("user");
        QTest::addColumn<QString>("key");
        // An empty suffix leaves no double underscore behind: the name and the user's id are
        // joined by a single one.
        QTest::newRow("a person's programs") << QByteArray() << 1000u << QStringLiteral("Zov3E2_DMX_1000");
        QTest::newRow("root") << QByteArray() << 0u << QStringLiteral("Zov3E2_DMX_0");
        QTest::newRow("a test run") << QByteArray("devices_link_X_4242") << 1000u
                                    << QStringLiteral("Zov3E2_DMX_devices_link_X_4242_1000");
    }
    void keys()
    {
        QFETCH(QByteArray, suffix);
        QFETCH(uint, user);
        QFETCH(QString, key);
        QCOMPARE(zov3e2::segmentKey("Zov3E2_DMX", suffix, user), key);
    }
    void keyOfThisProcess()
    {
        // The short form must give what the long form gives for this process's suffix and real
        // user id, or programs using the two would not meet.
        QCOMPARE(zov3e2::segmentKey("Zov3E2_DMX"),
                 zov3e2::segmentKey("Zov3E2_DMX", qgetenv("ZEN_SHM_SUFFIX"), uint(::getuid())));
    }

    // Two users' pairs, and two runs' pairs, on one machine at once: each
    // side sees what its own partner wrote and nothing of the other pair.
    void pairsOfTwoUsersNeverMeet_data()
    {
        QTest::addColumn<QByteArray>("otherSuffix");
        QTest::addColumn<uint>("otherUser");
        const QByteArray own = qgetenv("ZEN_SHM_SUFFIX");
        // Only the key holds the user's id, so the id plus one plays a second user without the
        // test running as one.
        QTest::newRow("another user") << own << uint(::getuid()) + 1;
        QTest::newRow("another run") << own + "_other" << uint(::getuid());
    }
    void pairsOfTwoUsersNeverMeet()
    {
        QFETCH(QByteArray, otherSuffix);
        QFETCH(uint, otherUser);
        const QString ownKey = zov3e2::segmentKey("Zov3E2_Settings");
        const QString otherKey = zov3e2::segmentKey("Zov3E2_Settings", otherSuffix, otherUser);
        QVERIFY(ownKey != otherKey);
        // Constructing the four objects creates nothing yet: both attachOrCreate calls below still
        // report that they made their segment.
        CSharedMemory<SSettings, CZov3E2> ownController(nullptr, ownKey), ownVisualizer(nullptr, ownKey);
        CSharedMemory<SSettings, CZov3E2> otherController(nullptr, otherKey), otherVisualizer(nullptr, otherKey);
        bool created = false;
        QVERIFY(ownController.attachOrCreate(&created) && created);
        QVERIFY(otherController.attachOrCreate(&created) && created);
        ownController.local()->softwareType = 4;
        QVERIFY(ownController.write());
        otherController.local()->softwareType = 7;
        QVERIFY(otherController.write());
        QCOMPARE(ownVisualizer.read()->softwareType, 4);
        QCOMPARE(otherVisualizer.read()->softwareType, 7);
        QVERIFY(ownVisualizer.update([](SSettings &s) {
            s.fullMode = 1;
            return true;
        }));
        // Starts as true so that the check below proves the read cleared it. The other controller
        // last wrote its own record, and the update made on the first pair must not count as a
        // change here.
        bool changed = true;
        QCOMPARE(int(otherController.read(&changed)->fullMode), 0);
        QVERIFY(!changed);
        QCOMPARE(int(ownController.read()->fullMode), 1);
    }

    // A segment of another size left by a program that died: the next start
    // replaces it instead of failing or reading past its end.
    void leftoverOfOtherSize()
    {
        // Never attached. The object serves only to learn the path of the file from which Qt
        // derives the System V key.
        QSharedMemory probe(zov3e2::segmentKey("Zov3E2_DMX"));
        const QString keyFile = probe.nativeKey();
        QByteArray out;
        // The script creates the key file, because ftok needs an existing one, and derives the key
        // with the same letter Q as Qt. It then makes a 64 byte segment filled with 0xff and
        // detaches. A System V segment stays after its maker exits, so it is left with nobody
        // attached.
        QVERIFY(runPython({QStringLiteral("-c"),
                           QStringLiteral("import sysv_ipc,sys\n"
                                          "open(sys.argv[1],'a').close()\n"
                                          "k=sysv_ipc.ftok(sys.argv[1],ord('Q'),silence_warning=True)\n"
                                          "m=sysv_ipc.SharedMemory(k,sysv_ipc.IPC_CREX,0o600,64)\n"
                                          "m.write(b'\\xff'*64)\n"
                                          "m.detach()\n"),
                           keyFile},
                          &out));
        QVERIFY(segmentExists("Zov3E2_DMX"));

        CSharedMemory<SDmxData, CZov3E2> dmx(nullptr);
        bool created = false;
        QVERIFY(dmx.attachOrCreate(&created));
        QVERIFY(created);
        // Had the old bytes been taken over, this would read 4294967295, that is four bytes of
        // 0xff.
        QCOMPARE(dmx.local()->highWaterMark, 0u);
        QSharedMemory check(zov3e2::segmentKey("Zov3E2_DMX"));
        QVERIFY(check.attach(QSharedMemory::ReadOnly));
        // The size comes from the segment itself through a second object, so it shows that the 64
        // byte one was really replaced.
        QCOMPARE(check.size(), int(sizeof(SDmxData)));
    }

    // Qt can leave the semaphore of a key at 0 with no holder (made again
    // by a process opening it just as its maker removed it, never given its
    // first value): attaching then waits for ever. The next attach gives it
    // its value; a lock some process holds is left alone. The alarm ends the
    // test at once should the attach wait.
    void strandedLockIsReleased()
    {
        const QString key = zov3e2::segmentKey("Zov3E2_Settings");
        const QString file = zov3e2::lockFileName(key);
        {
            QFile touch(file);
            // The file only has to exist, since ftok fails on a path that does not. The inner
            // block closes it again.
            QVERIFY(touch.open(QIODevice::WriteOnly));
        }
        const key_t ipcKey = ::ftok(QFile::encodeName(file).constData(), 'Q');
        QVERIFY(ipcKey != -1);
        // With IPC_EXCL the call fails if the semaphore exists already, so the test is sure to
        // work on a new one.
        const int id = ::semget(ipcKey, 1, 0600 | IPC_CREAT | IPC_EXCL);
        QVERIFY(id != -1);
        QCOMPARE(::semctl(id, 0, GETVAL), 0);

        // Held: taken by this process, so its number is on the semaphore.
        union {
            int val;
            semid_ds *buf;
            unsigned short *array;
        } one;
        // On Linux the caller has to define the union that semctl takes as its fourth argument.
        // The value 1 stands for a free lock.
        one.val = 1;
        QCOMPARE(::semctl(id, 0, SETVAL, one), 0);
        // Takes the semaphore from 1 to 0 without waiting. The flags are 0, so there is no
        // SEM_UNDO and the value stays 0 until the set is removed.
        sembuf take{0, -1, 0};
        QCOMPARE(::semop(id, &take, 1), 0);
        // The value alone is 0 in both cases. What tells a held lock from a stranded one is the
        // process id of the last operation, which GETPID returns.
        QVERIFY(!zov3e2::releaseStrandedLock(key));
        QCOMPARE(::semctl(id, 0, GETVAL), 0);
        // Removed so that the exclusive semget below can make the key's semaphore anew.
        QCOMPARE(::semctl(id, 0, IPC_RMID), 0);

        // Stranded: made again and never set or taken.
        const int stranded = ::semget(ipcKey, 1, 0600 | IPC_CREAT | IPC_EXCL);
        QVERIFY(stranded != -1);
        // No process has operated on it yet, which is the mark of the stranded case.
        QCOMPARE(::semctl(stranded, 0, GETPID), 0);
        ::alarm(60);
        {
            CSharedMemory<SSettings, CZov3E2> settings(nullptr);
            QVERIFY(settings.attachOrCreate());
            // A second attach goes through the same lock, so it would wait if the first had
            // released the stranded lock but not given it back.
            CSharedMemory<SSettings, CZov3E2> other(nullptr);
            QVERIFY(other.attachOrCreate());
        }
        ::alarm(0);
        ::semctl(stranded, 0, IPC_RMID);
        QFile::remove(file);
    }

    void messages_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("warnings");
        QTest::addColumn<bool>("debug");
        // Level 0 lets both kinds through, level 1 drops the debug messages, and level 2 drops the
        // warnings as well.
        QTest::newRow("level 0") << 0 << true << true;
        QTest::newRow("level 1") << 1 << true << false;
        QTest::newRow("level 2") << 2 << false << false;
    }
    void messages()
    {
        QFETCH(int, level);
        QFETCH(bool, warnings);
        QFETCH(bool, debug);
        zov3e2::logLevel = level;
        const QString key = zov3e2::segmentKey("Zov3E2_DMX");

        g_messages.clear();
        QtMessageHandler previous = qInstallMessageHandler(collect);
        {
            // Someone holds a segment of that name too small for the record:
            // it can be neither used nor replaced.
            QSharedMemory blocker(key);
            // The creator stays attached until the end of this block, which is what keeps the
            // small segment from being replaced as a leftover would be.
            QVERIFY(blocker.create(64));
            CSharedMemory<SDmxData, CZov3E2> dmx(nullptr);
            // Read and write each try to attach and each log one warning, hence the count of 2
            // below. Asking isAttached logs nothing.
            QVERIFY(!dmx.read());
            QVERIFY(!dmx.write());
            QVERIFY(!dmx.isAttached());
        }
        {
            // The blocker is gone, so this read creates the segment. The object ends with the
            // block, while the handler is still installed, so that its message about destroying
            // the segment is collected too.
            CSharedMemory<SDmxData, CZov3E2> dmx(nullptr);
            QVERIFY(dmx.read());
        }
        qInstallMessageHandler(previous);

        const QString failed = QStringLiteral("warning Zov3E2 : Failed to create the shared memory. ( %1 )").arg(key);
        QCOMPARE(g_messages.count(failed), warnings ? 2 : 0);
        const QStringList expectedDebug = {
            QStringLiteral("debug Zov3E2 : The shared memory has been created successfully. ( %1 )").arg(key),
            QStringLiteral("debug Zov3E2 : The shared memory has been destroyed successfully. ( %1 )").arg(key)};
        for (const QString &message : expectedDebug)
            QCOMPARE(g_messages.contains(message), debug);
        // The total catches any message besides the expected ones, for instance a second report of
        // the same creation.
        QCOMPARE(g_messages.size(), (warnings ? 2 : 0) + (debug ? 2 : 0));
    }

    // An independent reader finds every field where the layout puts it.
    void layoutSeenByAnotherReader()
    {
        // The last character lies outside ASCII, so the name comes back intact only if both sides
        // agree on the text encoding.
        const QString name = QStringLiteral("Zentrova 5 \u03a9");
        auto controller = std::make_unique<CZov3E2>(7, name, QStringLiteral("ZENTROVA"));
        const int universes = 3;
        QByteArray frame(512, '\0');
        // Each universe gets the same ramp, shifted by 7 per universe and wrapped at 256. Universe
        // 1 channel 7 holds 7 + 7 = 14, and universe 2 channel 255 holds 269 - 256 = 13. A
        // universe written to the wrong offset therefore shows.
        for (int u = 0; u < universes; ++u) {
            for (int c = 0; c < 512; ++c)
                frame[c] = char((u * 7 + c) & 0xff);
            QVERIFY(controller->dmxData()->sendUniverse(frame, u));
        }
        const QString uuidA = QStringLiteral("{6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab}");
        const QString uuidB = QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}");
        // The negative coordinate would come back as a large positive number if the field were
        // read as unsigned. The accented letter checks the encoding of the path.
        QVERIFY(controller->fixtures()->addFixture(QStringLiteral("/lib/Tessary/Wash \u00e9.fpx2"), 513, 3, uuidA, -40, 75));
        QVERIFY(controller->fixtures()->addFixture(QStringLiteral("/lib/b.fpx2"), 0, 0, uuidB, 1, 2));
        QVERIFY(controller->fixtures()->commit());
        // Beam values such as 1.5 and -2.25 have an exact binary form, so they can be compared for
        // equality after the way through float and JSON.
        QVERIFY(controller->fixturesPos()->addFixture(uuidA, -40, 75, {{0, 1.5f, -2.25f}, {3, 0.0f, 10.0f}}));
        QVERIFY(controller->fixturesPos()->commit());

        QByteArray out;
        // The controller has to be alive here, as its objects hold the segments. The script takes
        // the native keys in a fixed order: settings, DMX, fixtures, positions.
        QVERIFY(runPython({QStringLiteral(ZEN_TEST_DATA "/read_segments.py"), controller->settings()->segment()->nativeKey(),
                           controller->dmxData()->segment()->nativeKey(), controller->fixtures()->segment()->nativeKey(),
                           controller->fixturesPos()->segment()->nativeKey()},
                          &out));
        const QJsonObject all = QJsonDocument::fromJson(out).object();

        const QJsonObject s = all.value(QStringLiteral("settings")).toObject();
        // The sizes are literals rather than sizeof, so a change to the structure that would break
        // the agreed layout fails here instead of moving along with it.
        QCOMPARE(s.value(QStringLiteral("size")).toInt(), 3152);
        QCOMPARE(s.value(QStringLiteral("controllerVersion")).toInt(), 20220101);
        // No visualizer has started, so its version is still 0.
        QCOMPARE(s.value(QStringLiteral("visualizerVersion")).toInt(), 0);
        QCOMPARE(s.value(QStringLiteral("softwareType")).toInt(), 7);
        QCOMPARE(s.value(QStringLiteral("controllerHeartbeat")).toInt(), 25);
        QCOMPARE(s.value(QStringLiteral("softwareName")).toString(), name);
        QCOMPARE(s.value(QStringLiteral("oemCode")).toString(), QStringLiteral("ZENTROVA"));
        QCOMPARE(s.value(QStringLiteral("language")).toString(), Zov3E2_SharedSettings::defaultLanguage());
        // full mode, language, lighting software, OEM set by the start; no
        // request, no shutdown.
        QCOMPARE(s.value(QStringLiteral("flags")).toArray(), QJsonArray({1, 1, 1, 1, 0, 0}));
        QVERIFY(s.value(QStringLiteral("stampFresh")).toBool());

        const QJsonObject d = all.value(QStringLiteral("dmx")).toObject();
        QCOMPARE(d.value(QStringLiteral("size")).toInt(), 20496);
        // The mark is a count of channels: three universes of 512 give 1536.
        QCOMPARE(d.value(QStringLiteral("mark")).toInt(), 512 * universes);
        // Universe u channel c holds (7u + c) mod 256: each universe sums
        // 2 x (0+...+255) whatever its shift.
        QCOMPARE(d.value(QStringLiteral("sum")).toInt(), universes * 2 * 32640);
        QCOMPARE(d.value(QStringLiteral("universe1channel7")).toInt(), 14);
        QVERIFY(d.value(QStringLiteral("beyondMarkZero")).toBool());
        QVERIFY(d.value(QStringLiteral("stampFresh")).toBool());

        const QJsonObject f = all.value(QStringLiteral("fixtures")).toObject();
        QCOMPARE(f.value(QStringLiteral("size")).toInt(), 1097744);
        QCOMPARE(f.value(QStringLiteral("count")).toInt(), 2);
        const QJsonObject a = f.value(QStringLiteral("entries")).toArray().at(0).toObject();
        QCOMPARE(a.value(QStringLiteral("key")).toInt(), 0);
        QCOMPARE(a.value(QStringLiteral("address")).toInt(), 513);
        QCOMPARE(a.value(QStringLiteral("mode")).toInt(), 3);
        QCOMPARE(a.value(QStringLiteral("path")).toString(), QStringLiteral("/lib/Tessary/Wash \u00e9.fpx2"));
        QCOMPARE(a.value(QStringLiteral("x")).toInt(), -40);
        QCOMPARE(a.value(QStringLiteral("y")).toInt(), 75);
        QCOMPARE(a.value(QStringLiteral("valid")).toInt(), 1);
        QCOMPARE(a.value(QStringLiteral("uuid")).toString(), QStringLiteral("6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab"));
        // The bytes of this UUID ascend, so swapped fields would be easy to see: a little-endian
        // first field would read 33221100.
        QCOMPARE(f.value(QStringLiteral("entries")).toArray().at(1).toObject().value(QStringLiteral("uuid")).toString(),
                 QStringLiteral("00112233-4455-6677-8899-aabbccddeeff"));

        const QJsonObject p = all.value(QStringLiteral("positions")).toObject();
        QCOMPARE(p.value(QStringLiteral("size")).toInt(), 3170320);
        // Only the first fixture was given a position, so the two segments hold different numbers
        // of entries.
        QCOMPARE(p.value(QStringLiteral("count")).toInt(), 1);
        const QJsonObject pa = p.value(QStringLiteral("entries")).toArray().at(0).toObject();
        QCOMPARE(pa.value(QStringLiteral("x")).toInt(), -40);
        QCOMPARE(pa.value(QStringLiteral("uuid")).toString(), QStringLiteral("6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab"));
        QCOMPARE(pa.value(QStringLiteral("beams")).toArray(),
                 QJsonArray({QJsonArray({0, 1.5, -2.25}), QJsonArray({3, 0.0, 10.0})}));
        controller.reset();
    }
};

// The include of the moc output that follows is needed because a class with Q_OBJECT is defined in
// a source file and not in a header.
ZEN_TEST_GUILESS_MAIN(TestCSharedMemory)
#include "tst_CSharedMemory.moc"

/*
 * Compiles small rigs through compileShow() onto a simulated device and checks the memory image
 * that comes out. A case builds a MapRig, writes its steps with writeRigSteps(), plugs a device
 * whose memory is a temporary folder, compiles, and has a python script sum the folder up as JSON,
 * so the check does not lean on the writer itself. Cases that expect a refusal before the write
 * look for a missing manifest.json instead. The writer is one shared instance, and the universe
 * count and trigger host are global, so init() and cleanup() set and restore them around every
 * data row.
 */
#include <QtTest>

#include "CTimeTrigger.h"
#include "RVK_Device.h"
#include "RVK_Ranvik.h"
#include "RVK_Simulator.h"
#include "StandAloneRig.h"
#include "ZenTestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace standalonetest;

namespace {

// A device of the simulation with a stand-alone memory in the folder.
RVK_Device *compilerDevice(const QString &memory, QJsonObject standAlone, int model = 7)
{
    // The parameter is a copy, so the caller's object stays as it was. A memoryFolder already in
    // it would be replaced.
    standAlone.insert(QStringLiteral("memoryFolder"), memory);
    // The cases do not delete the returned device. They use it until they end, and cleanup() then
    // calls destroyInstance().
    return libRVH()->plugDevice(RVK_SimulatedDeviceSpec::fromJson(
        QJsonObject{{"serial", 90}, {"name", "Box"}, {"model", model}, {"standAlone", standAlone}}));
}

// The image as the independent reader sums it up.
QJsonObject readImage(const QString &memory)
{
    QProcess reader;
    // ZEN_TEST_DATA is a string literal joined to the rest while compiling, so the script is
    // looked up one folder above the test data.
    reader.start(QStringLiteral("python3"), {QStringLiteral(ZEN_TEST_DATA "/../read_sa_image.py"), memory});
    // A reader that does not start, runs past 30 seconds or exits with an error gives an empty
    // object. Its entries then read as empty arrays or 0, which no case expects, so a failed read
    // fails the comparison.
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        return QJsonObject();
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

} // namespace

class TestStandAloneCompile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QSKIP in initTestCase() skips all the cases of the class, not just this function.
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 writes the steps files and reads the image");
    }
    void init()
    {
        CFixtureAddr::setUniverseCount(2);
        CTriggerHost::install(&m_host);
        // The writer outlives a case, and failuresBeforeTheWrite() and storedProject() leave the
        // stored project switched on. Without this reset the next compile would still find it set.
        QtVexStandAloneShowWriter::instance()->setStoredProject(false);
        // Taking the count first makes the check in cleanup() a difference, so scenes alive before
        // the case do not count against it.
        m_scenesBefore = RVK_NsaScene::liveCount();
    }
    void cleanup()
    {
        // The case's rig and device pointer are out of scope by now, so a higher count means that
        // scenes made for the compile were not released.
        QCOMPARE(RVK_NsaScene::liveCount(), m_scenesBefore);
        CTriggerHost::install(nullptr);
        CFixtureAddr::setUniverseCount(1);
        RVK_Ranvik::destroyInstance();
    }

    // Zones are lettered by their place in the configuration.
    void zonesLetteredByPosition()
    {
        MapRig rig;
        rig.deviceUniverses({0});
        CFixtureGroup *group = rig.group({rig.patch(rig.dimmer.get(), 1, 1)});
        rig.zone({group});
        // The false leaves this zone empty, so just the first and third reach the image. The third
        // is the second one written but keeps the letter C of its place.
        rig.zone({group}, false);
        rig.zone({group});
        QVERIFY(writeRigSteps(rig));
        QTemporaryDir memory;
        RVK_Device *device = compilerDevice(memory.path(), {});
        // QCOMPARE wants both sides of one type, so the result is cast to compare it with a plain
        // number.
        QCOMPARE(int(QtVexStandAloneShowWriter::instance()->compileShow(&rig.device, device)), 0);
        const QJsonArray zones = readImage(memory.path()).value("zones").toArray();
        QCOMPARE(zones.size(), 2);
        // The reader gives a zone as an array with the name at 0 and, as startScenes() uses it,
        // the start scene at 2.
        QCOMPARE(zones.at(0).toArray().at(0).toString(), QStringLiteral("Zone A"));
        QCOMPARE(zones.at(1).toArray().at(0).toString(), QStringLiteral("Zone C"));
    }

    // Start scenes by the start option and the modes the device offers.
    void startScenes_data()
    {
        QTest::addColumn<bool>("blackout");
        QTest::addColumn<QJsonArray>("modes");
        QTest::addColumn<bool>("perZone");
        QTest::addColumn<bool>("firstZoneEmpty");
        QTest::addColumn<QList<int>>("starts");

        // The starts 65535 and 65534 are the modes -1 and -2 as unsigned 16-bit numbers. Blackout
        // passes over -1 and -3 and takes -2 where it is offered; otherwise the two zones start at
        // 0 and 16.
        QTest::newRow("blackout without mode 1") << true << QJsonArray{-1, -3} << true << false << QList<int>{0, 16};
        QTest::newRow("blackout with mode 1") << true << QJsonArray{-2} << true << false << QList<int>{65534, 65534};
        // Without blackout -1 comes first: {-1, -2} gives 65535, {-2} alone gives 65534, and an
        // empty list falls back to the same 0 and 16.
        QTest::newRow("last played, mode 0") << false << QJsonArray{-1, -2} << true << false << QList<int>{65535, 65535};
        QTest::newRow("last played, only mode 1") << false << QJsonArray{-2} << true << false << QList<int>{65534, 65534};
        QTest::newRow("last played, no mode") << false << QJsonArray{} << true << false << QList<int>{0, 16};
        // With a single start for the device the first zone carries it and the second reads -1.
        QTest::newRow("one start for the device") << false << QJsonArray{-1} << false << false << QList<int>{65535, -1};
        // The single start is not handed on when the first zone is empty: the one zone in the
        // image is the second of the configuration and still reads -1.
        QTest::newRow("one start, first zone empty") << false << QJsonArray{-1} << false << true << QList<int>{-1};
    }
    void startScenes()
    {
        QFETCH(bool, blackout);
        QFETCH(QJsonArray, modes);
        QFETCH(bool, perZone);
        QFETCH(bool, firstZoneEmpty);
        QFETCH(QList<int>, starts);
        MapRig rig;
        rig.deviceUniverses({0});
        CFixtureGroup *group = rig.group({rig.patch(rig.dimmer.get(), 1, 1)});
        rig.zone({group}, !firstZoneEmpty);
        rig.zone({group});
        rig.device.setBlackout(blackout);
        QVERIFY(writeRigSteps(rig));
        QTemporaryDir memory;
        RVK_Device *device = compilerDevice(memory.path(), {{"startModes", modes}, {"startPerZone", perZone}});
        QCOMPARE(int(QtVexStandAloneShowWriter::instance()->compileShow(&rig.device, device)), 0);
        QList<int> found;
        for (const QJsonValue &zone : readImage(memory.path()).value("zones").toArray())
            found << zone.toArray().at(2).toInt();
        QCOMPARE(found, starts);
    }

    // Models 31 and 33 place scenes at the device's table by configuration
    // position; others append and number them afterwards.
    void scenePlacement_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QList<int>>("indexes");
        // 12 scenes over 3 zones make 4 places a zone. The first zone is empty but keeps places 0
        // to 3, so the others begin at 4 and 8 and fill 4, 5 and 8, 9.
        QTest::newRow("placed by the device's table") << 31 << QList<int>{4, 5, 8, 9};
        // Here the empty zone takes up no places. The two written zones get the first two blocks
        // of four, hence 0, 1 and 4, 5.
        QTest::newRow("appended, then numbered") << 7 << QList<int>{0, 1, 4, 5};
    }
    void scenePlacement()
    {
        QFETCH(int, model);
        QFETCH(QList<int>, indexes);
        MapRig rig;
        rig.deviceUniverses({0});
        CFixtureGroup *group = rig.group({rig.patch(rig.dimmer.get(), 1, 1)});
        rig.zone({group}, false);
        rig.zone({group}, true, 2);
        rig.zone({group}, true, 2);
        QVERIFY(writeRigSteps(rig));
        QTemporaryDir memory;
        RVK_Device *device = compilerDevice(memory.path(), {{"zones", 3}, {"scenes", 12}}, model);
        QCOMPARE(int(QtVexStandAloneShowWriter::instance()->compileShow(&rig.device, device)), 0);
        QList<int> found;
        for (const QJsonValue &scene : readImage(memory.path()).value("scenes").toArray())
            found << scene.toArray().at(2).toInt();
        QCOMPARE(found, indexes);
    }

    // A zone holding exactly as many scenes as the device keeps is written
    // whole; one more is refused before anything reaches the memory, both
    // where scenes are appended and where the device's table places them.
    void sceneCountAtTheMaximum_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("sceneCount");
        QTest::addColumn<int>("result");
        // The single zone may fill all 4 places of the device. A fifth scene gives result 3, the
        // writer's text for too many scenes.
        QTest::newRow("appended, at the maximum") << 7 << 4 << 0;
        QTest::newRow("appended, one over") << 7 << 5 << 3;
        QTest::newRow("placed, at the maximum") << 31 << 4 << 0;
        QTest::newRow("placed, one over") << 31 << 5 << 3;
    }
    void sceneCountAtTheMaximum()
    {
        QFETCH(int, model);
        QFETCH(int, sceneCount);
        QFETCH(int, result);
        constexpr int kDeviceScenes = 4;
        MapRig rig;
        rig.deviceUniverses({0});
        rig.zone({rig.group({rig.patch(rig.dimmer.get(), 1, 1)})}, true, sceneCount);
        QVERIFY(writeRigSteps(rig));
        QTemporaryDir memory;
        RVK_Device *device = compilerDevice(memory.path(), {{"zones", 1}, {"scenes", kDeviceScenes}}, model);
        QCOMPARE(int(QtVexStandAloneShowWriter::instance()->compileShow(&rig.device, device)), result);
        if (result != 0) {
            // The missing manifest tells a refusal before the write from one that stopped halfway.
            QVERIFY(!QFile::exists(memory.filePath(QStringLiteral("manifest.json"))));
            return;
        }
        QList<int> found;
        for (const QJsonValue &scene : readImage(memory.path()).value("scenes").toArray())
            found << scene.toArray().at(2).toInt();
        // The parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(found, (QList<int>{0, 1, 2, 3}));
    }

    void mergeMode_data()
    {
        QTest::addColumn<bool>("latest");
        QTest::addColumn<int>("mode");
        // Neither expected mode is 0, which toInt() gives for a missing entry, so an image without
        // a merge mode cannot pass.
        QTest::newRow("zone LTP") << true << 1;
        QTest::newRow("zone order") << false << 2;
    }
    void mergeMode()
    {
        QFETCH(bool, latest);
        QFETCH(int, mode);
        MapRig rig;
        rig.deviceUniverses({0});
        rig.zone({rig.group({rig.patch(rig.dimmer.get(), 1, 1)})});
        rig.device.setZoneMerge(latest);
        QVERIFY(writeRigSteps(rig));
        QTemporaryDir memory;
        QCOMPARE(int(QtVexStandAloneShowWriter::instance()->compileShow(&rig.device, compilerDevice(memory.path(), {}))), 0);
        QCOMPARE(readImage(memory.path()).value("mergeMode").toInt(), mode);
    }

    // Failures before the write: nothing reaches the memory and every object
    // of the show is released (checked in cleanup).
    void failuresBeforeTheWrite()
    {
        MapRig rig;
        rig.deviceUniverses({0});
        CFixtureGroup *group = rig.group({rig.patch(rig.dimmer.get(), 1, 1)});
        rig.zone({group}, true, 1);
        rig.zone({group}, true, 3);
        QVERIFY(writeRigSteps(rig));
        QtVexStandAloneShowWriter *writer = QtVexStandAloneShowWriter::instance();
        QTemporaryDir memory;

        // The zones hold 1 and 3 scenes, which a device keeping 2 refuses with result 3.
        QCOMPARE(int(writer->compileShow(&rig.device, compilerDevice(memory.path(), {{"scenes", 2}}))), 3);
        QVERIFY(!QFile::exists(memory.filePath(QStringLiteral("manifest.json"))));

        auto *trigger = new CTimeTrigger;
        trigger->setKinds(CTimeTrigger::TimeOnce, CTimeTrigger::DateEveryDay);
        rig.scenes.front()->setStandAloneTimeTrigger(trigger);
        QCOMPARE(int(writer->compileShow(&rig.device, compilerDevice(memory.path(), {{"conditions", QJsonArray{3}}}))), 6);
        // The code is -1 where libraryErrors() finds the library's number. With -1 the text for
        // result 6 is the description alone, without the hint to check the device and the RVK
        // error number.
        QCOMPARE(writer->lastErrorCode(), -1);
        QCOMPARE(writer->lastErrorDescription(), QStringLiteral("\nTime trigger: Not available on this device."));
        // The text for 6 is built from the last error, so it has to be read before the next
        // compileShow().
        QCOMPARE(QtVexStandAloneShowWriter::errorMessage(6),
                 QStringLiteral("Could not write memory.\nTime trigger: Not available on this device."));
        QVERIFY(!QFile::exists(memory.filePath(QStringLiteral("manifest.json"))));

        // Asking for a stored project without bytes gives 7. The setting stays on for the two
        // calls below, and their 11 shows that a missing device or an unsuitable interface is
        // reported ahead of the empty project.
        writer->setStoredProject(true, QByteArray());
        QCOMPARE(int(writer->compileShow(&rig.device, compilerDevice(memory.path(), {}))), 7);
        QCOMPARE(int(writer->compileShow(&rig.device, nullptr)), 11);
        QCOMPARE(int(writer->compileShow(&rig.device, compilerDevice(memory.path(), {{"interfaces", QJsonArray{5}}}))), 11);
    }

    // The library's refusals become the writer's results; the show's
    // contents go on every path.
    void libraryErrors_data()
    {
        QTest::addColumn<int>("libraryError");
        QTest::addColumn<int>("result");
        QTest::newRow("memory full") << 20 << 4;
        QTest::newRow("error 22") << 22 << 10;
        QTest::newRow("empty page") << 24 << 9;
        QTest::newRow("too many channels") << 58 << 5;
        // 31 stands for numbers that have no result of their own and so end as 6.
        QTest::newRow("anything else") << 31 << 6;
    }
    void libraryErrors()
    {
        QFETCH(int, libraryError);
        QFETCH(int, result);
        MapRig rig;
        rig.deviceUniverses({0});
        rig.zone({rig.group({rig.patch(rig.dimmer.get(), 1, 1)})});
        QVERIFY(writeRigSteps(rig));
        QTemporaryDir memory;
        QtVexStandAloneShowWriter *writer = QtVexStandAloneShowWriter::instance();
        QCOMPARE(int(writer->compileShow(&rig.device, compilerDevice(memory.path(), {{"writeError", libraryError}}))), result);
        // The library's number is kept beside the result, since the result alone no longer tells
        // which error it was.
        QCOMPARE(writer->lastErrorCode(), libraryError);
        QVERIFY(!writer->lastErrorDescription().isEmpty());
        // Among these results 6 is the one whose text quotes the number. The 31 is written out
        // below, so the check fits this row.
        if (result == 6)
            QCOMPARE(QtVexStandAloneShowWriter::errorMessage(6),
                     QStringLiteral("Could not write memory. Please, check your device \n (RVK error : 31)\n ")
                         + writer->lastErrorDescription());
    }

    // The project's bytes go beside the show when asked for.
    void storedProject()
    {
        MapRig rig;
        rig.deviceUniverses({0});
        rig.zone({rig.group({rig.patch(rig.dimmer.get(), 1, 1)})});
        QVERIFY(writeRigSteps(rig));
        QTemporaryDir memory;
        QtVexStandAloneShowWriter *writer = QtVexStandAloneShowWriter::instance();
        writer->setStoredProject(true, QByteArrayLiteral("<HVXFILE/>"));
        QCOMPARE(int(writer->compileShow(&rig.device, compilerDevice(memory.path(), {}))), 0);
        // The reader lists a file with its size, and <HVXFILE/> is 10 bytes long. The path is the
        // one that readBack() in the memory tests fills by hand.
        QCOMPARE(readImage(memory.path()).value("files").toObject(), (QJsonObject{{"Show1/show.pxr", 10}}));
        QCOMPARE(writer->interfaceChannelCount(), 512);
    }

private:
    // Installed by address in init(), so it is a member and stays alive until cleanup() has taken
    // it out again.
    GroupHost m_host;
    int m_scenesBefore = 0;
};

ZEN_TEST_MAIN(TestStandAloneCompile)

#include "tst_StandAloneCompile.moc"

/*
 * Exercises the conversion of live scenes and their triggers into stand-alone show objects,
 * through the shared QtVexStandAloneShowWriter instance. The scene tests build a rig, compile its
 * channel map, let Python write a steps file, hand the writer a conversion job and then read the
 * made scenes from the slots of that job. The trigger tests go through compiled(), which builds a
 * small show, runs compileTriggers() and turns the outcome into text that a data row can state.
 * The writer, the trigger host, the mapping manager and the universe count outlive a single test,
 * so init() and cleanup() reset them around each row. A conversion job must be set before a
 * convert call, and its steps files must be on disk by then.
 */
#include <QtTest>

#include "CTimeTrigger.h"
#include "CTriggerActionScene.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerTarget.h"
#include "QtVexMappingManager.h"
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

#include <atomic>
#include <map>
#include <new>

using namespace standalonetest;

namespace {

// The steps file, written by Python from the file's table.
bool writeStepsFile(const QString &path, const QJsonObject &steps)
{
    // The steps travel as one compact JSON argument. Success needs both an end within 30 seconds
    // and exit code 0; a python3 that cannot be started makes waitForFinished() return false.
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral(ZEN_TEST_DATA "/../write_steps.py"), path,
                                              QString::fromUtf8(QJsonDocument(steps).toJson(QJsonDocument::Compact))});
    return python.waitForFinished(30000) && python.exitCode() == 0;
}

// Many steps files in one run of Python.
bool writeStepsFiles(const QJsonArray &files)
{
    QProcess python;
    // The file list goes through standard input here, not through the argument list as in
    // writeStepsFile().
    python.start(QStringLiteral("python3"), {QStringLiteral(ZEN_TEST_DATA "/../write_steps.py"), QStringLiteral("--many")});
    python.write(QJsonDocument(files).toJson(QJsonDocument::Compact));
    // Closing the channel gives the script its end of input. A script that reads to the end would
    // otherwise keep waiting until the 30 seconds are over.
    python.closeWriteChannel();
    return python.waitForFinished(30000) && python.exitCode() == 0;
}

// What the compile hands the conversions of the map's one zone.
QtVexStandAloneShowWriter::SConversion conversionFor(const CompiledMap &map, const CDevice &device,
                                                     const RVK_NsaCapabilities &capabilities, bool patchMode, int slotCount)
{
    // The job borrows the capabilities, the show, its zone and the device by pointer, so the
    // caller's map, device and capabilities must live as long as conversions run.
    QtVexStandAloneShowWriter::SConversion job;
    job.capabilities = &capabilities;
    job.show = map.show.get();
    job.zone = map.show->getZone(0);
    job.device = &device;
    job.channels = map.channels;
    job.indexTable = map.index;
    job.patchMode = patchMode;
    // One null slot per scene to convert. Tests that call convertScene() directly ask for one slot
    // and fill slot 0; those that call convertZoneScenes() pass 0 and still find one slot per
    // listed scene afterwards.
    job.results.assign(size_t(slotCount), nullptr);
    return job;
}

// Fade and wait are counted in units of 40 ms, judging by the expected steps: 5 and 10 come out as
// 200 and 400. The keys of `values` are zero-based channels over all universes, so "514" is the
// third channel of the second universe (512 + 2).
QJsonArray stepRecord(int index, int fade, int wait, int universes, const QJsonObject &values = {})
{
    return QJsonArray{index, fade, wait, universes, values};
}

// Gives fade/wait pairs in step order, separated by blanks. Two steps of 200/400 and 0/40 read
// "200/400 0/40".
QString stepsOf(const RVK_NsaScene *scene)
{
    QStringList steps;
    for (int i = 0; i < scene->getStepsCount(); ++i)
        steps << QStringLiteral("%1/%2").arg(scene->getStep(i)->getFadeTime()).arg(scene->getStep(i)->getWaitTime());
    return steps.join(QLatin1Char(' '));
}

// One trigger as text: conditions, then " -> " and the actions. Scenes are
// named by their place in the pairs.
QString describeTrigger(const RVK_NsaTriggerConditionAction &trigger, const QList<RVK_NsaScene *> &scenes,
                        const RVK_NsaShow &show)
{
    // A sun time prints as its offset. A negative number brings its own minus sign, so only zero
    // and above get a plus: -30 gives "sunrise-30", 75 gives "sunset+75".
    const auto hourText = [](const RVK_SaHour &h) {
        if (h.reference() == RVK_SaHour::Sunrise)
            return QStringLiteral("sunrise%1%2").arg(h.offset() < 0 ? "" : "+").arg(h.offset());
        if (h.reference() == RVK_SaHour::Sunset)
            return QStringLiteral("sunset%1%2").arg(h.offset() < 0 ? "" : "+").arg(h.offset());
        // Only the minute is padded to two digits, so half past seven is "7:30" and an interval of
        // ten minutes is "0:10".
        return QStringLiteral("%1:%2").arg(h.hour()).arg(h.minute(), 2, 10, QLatin1Char('0'));
    };
    const auto dayText = [](const RVK_SaDay &d) { return QStringLiteral("%1/%2").arg(d.first).arg(d.second); };
    QStringList parts;
    for (int i = 0; i < trigger.getConditionsCount(); ++i) {
        const RVK_NsaCondition *c = trigger.condition(i);
        // The text opens with the condition's kind number, and the branches below add the details
        // that belong to its class.
        QString text = QString::number(c->kind());
        if (const auto *port = dynamic_cast<const RVK_NsaConditionOnPortChangeToValue *>(c))
            text += QStringLiteral(" port %1 mask %2").arg(port->port()).arg(port->mask());
        // Replaces the text instead of adding to it, so an end condition shows no kind number. A
        // scene that is not in the list would read "#-1".
        if (const auto *end = dynamic_cast<const RVK_NsaConditionOnNsaStateSceneEnd *>(c))
            text = QStringLiteral("end #%1").arg(scenes.indexOf(end->scene()));
        if (const auto *time = dynamic_cast<const RVK_NsaTimeCondition *>(c)) {
            // Kinds 5, 6 and 7 fire at a single hour and differ in their days: every day, one day,
            // or a range of days.
            switch (c->kind()) {
            case 5: text += QStringLiteral(" at ") + hourText(time->triggerHour()); break;
            case 6: text += QStringLiteral(" on ") + dayText(time->startingDay()) + QStringLiteral(" at ") + hourText(time->triggerHour()); break;
            case 7:
                text += QStringLiteral(" from ") + dayText(time->startingDay()) + QStringLiteral(" to ") + dayText(time->endingDay())
                    + QStringLiteral(" at ") + hourText(time->triggerHour());
                break;
            // The repeating kinds share the hour range and the interval. Kind 8 has no day part, 9
            // adds one day and 10 adds a range, so the day must be appended before "between".
            default:
                if (c->kind() == 9)
                    text += QStringLiteral(" on ") + dayText(time->startingDay());
                if (c->kind() == 10)
                    text += QStringLiteral(" from ") + dayText(time->startingDay()) + QStringLiteral(" to ") + dayText(time->endingDay());
                text += QStringLiteral(" between ") + hourText(time->startingHour()) + QStringLiteral(" and ")
                    + hourText(time->endingHour()) + QStringLiteral(" every ") + hourText(time->repeatHour());
            }
        }
        parts << text;
    }
    QStringList actions;
    for (int i = 0; i < trigger.getActionsCount(); ++i) {
        const RVK_NsaAction *a = trigger.action(i);
        // Keeps apart the two ways to start a scene: "start #n" when the action holds a scene
        // pointer, "start index n" when it holds only a number. The end trigger rows rely on this
        // difference.
        if (const auto *start = dynamic_cast<const RVK_NsaActionStartScene *>(a))
            actions << (start->scene() ? QStringLiteral("start #%1").arg(scenes.indexOf(start->scene()))
                                       : QStringLiteral("start index %1").arg(start->sceneIndex()));
        else if (const auto *zone = dynamic_cast<const RVK_NsaZoneAction *>(a))
            actions << QStringLiteral("%1 zone %2").arg(a->kind() == RVK_NsaAction::NextScene ? "next" : "previous")
                           .arg(show.zoneIndexOf(zone->zone()));
    }
    // The arrow is written even if one side is empty, so a trigger without actions still shows up
    // as a text and does not pass for no trigger at all.
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" -> ") + actions.join(QStringLiteral(", "));
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". init() and cleanup() run around every row, not once per function.
class TestStandAloneScenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class, including the trigger tests, which write
        // no steps file.
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 writes the steps files");
    }
    void init()
    {
        // The count is static and stays set between tests. stepValues() patches a fixture in
        // universe 2; cleanup() puts the count back to 1.
        CFixtureAddr::setUniverseCount(2);
        // The writer lives on from row to row, and the tests compare its counter with exact
        // numbers, so the counter has to start at zero each time.
        QtVexStandAloneShowWriter::instance()->resetConvertedScenes();
        QtVexStandAloneShowWriter::instance()->setConversion({});
        CTriggerHost::install(&m_host);
    }
    void cleanup()
    {
        // The locals of the test are gone when cleanup() runs, yet the job still points at its
        // map, device and capabilities. An empty job drops those pointers.
        QtVexStandAloneShowWriter::instance()->setConversion({});
        // Takes the host out again, so no pointer to m_host stays installed once the test object
        // is gone.
        CTriggerHost::install(nullptr);
        // Mappings registered by one row of portTriggers() would otherwise still be found by the
        // next.
        QtVexMappingManager::destroyInstance();
        CFixtureAddr::setUniverseCount(1);
        RVK_Ranvik::destroyInstance();
    }

    // One scene: play settings, steps from the file, fade-in, empty steps.
    void conversion_data()
    {
        // loopMode, loops, fadeIn, deviceFadeIn and file are the inputs; the columns from result
        // on are the expectations.
        QTest::addColumn<int>("loopMode");
        QTest::addColumn<double>("loops");
        QTest::addColumn<int>("fadeIn");
        QTest::addColumn<bool>("deviceFadeIn");
        QTest::addColumn<QJsonObject>("file");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("loopCount");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("fadeInOnFirstStep");

        const QJsonObject oneStep {{"records", QJsonArray{stepRecord(0, 5, 10, 1)}}};
        // In loop mode 1 the expected count is the whole number of loops plus one: 2.0 and 2.7
        // both give 3. In loop mode 0 it is 0, whatever number of loops is set.
        QTest::newRow("play twice") << 1 << 2.0 << 0 << true << oneStep << 0 << 3 << "200/400" << false;
        QTest::newRow("2.7 loops") << 1 << 2.7 << 0 << true << oneStep << 0 << 3 << "200/400" << false;
        QTest::newRow("always loop") << 0 << 5.0 << 0 << true << oneStep << 0 << 0 << "200/400" << false;
        // Short steps are kept one by one: three records of fade 1 and wait 0 stay three steps of
        // 40/0.
        QTest::newRow("frame by frame")
            << 0 << 0.0 << 0 << true
            << QJsonObject{{"records", QJsonArray{stepRecord(0, 1, 0, 1), stepRecord(1, 1, 0, 1), stepRecord(2, 1, 0, 1)}}}
            << 0 << 0 << "40/0 40/0 40/0" << false;
        // A scene with nothing but empty records still needs a step, so the two 0/0 records become
        // a single one with a wait of 40 ms.
        QTest::newRow("all empty")
            << 0 << 0.0 << 0 << true
            << QJsonObject{{"records", QJsonArray{stepRecord(0, 0, 0, 1), stepRecord(1, 0, 0, 1)}}} << 0 << 0 << "0/40"
            << false;
        // As soon as one record has a time, the empty ones around it vanish: only 2/3 remains, as
        // 80/120.
        QTest::newRow("empty steps between")
            << 0 << 0.0 << 0 << true
            << QJsonObject{{"records", QJsonArray{stepRecord(0, 0, 0, 1), stepRecord(1, 2, 3, 1), stepRecord(2, 0, 0, 1)}}}
            << 0 << 0 << "80/120" << false;
        // The device has no fade-in of its own, so the scene's 2000 ms become the fade of the
        // first step. The wait is 25 * 40 = 1000 ms.
        QTest::newRow("fade-in on the first fade")
            << 0 << 0.0 << 2000 << false << QJsonObject{{"records", QJsonArray{stepRecord(0, 0, 25, 1)}}} << 0 << 0
            << "2000/1000" << true;
        // The record's own fade of 5 * 40 = 200 ms gives way to the scene's fade-in of 0, and the
        // scene is still marked as fading in on its first step.
        QTest::newRow("no fade-in, first wait 1 s")
            << 0 << 0.0 << 0 << false << QJsonObject{{"records", QJsonArray{stepRecord(0, 5, 25, 1)}}} << 0 << 0
            << "0/1000" << true;
        // With a fade-in on the device, the first step keeps its fade of 0. The 2000 ms are then
        // carried by the scene's fadeInTime() alone.
        QTest::newRow("device fades in itself")
            << 0 << 0.0 << 2000 << true << QJsonObject{{"records", QJsonArray{stepRecord(0, 0, 25, 1)}}} << 0 << 0
            << "0/1000" << false;
        // The index places a step, not its position in the file. The records are written as 2, 0,
        // 1 and come out with waits of 1, 2 and 3 units: 40, 80 and 120 ms.
        QTest::newRow("records in any order")
            << 0 << 0.0 << 0 << true
            << QJsonObject{{"records", QJsonArray{stepRecord(2, 0, 3, 1), stepRecord(0, 0, 1, 1), stepRecord(1, 0, 2, 1)}}}
            << 0 << 0 << "0/40 0/80 0/120" << false;
        // The records with index -5 and 7 have a wait of 9, which would show as 360 ms. Only
        // record 0 may leave a step.
        QTest::newRow("index below -1 skipped whole")
            << 0 << 0.0 << 0 << true
            << QJsonObject{{"records", QJsonArray{stepRecord(-5, 0, 9, 1), stepRecord(0, 0, 1, 1), stepRecord(7, 0, 9, 1)}}}
            << 0 << 0 << "0/40" << false;
        // Result 7 means no scene is made. The test then returns early, so the loop count and
        // steps columns of such rows are never compared.
        QTest::newRow("count past the file")
            << 0 << 0.0 << 0 << true << QJsonObject{{"count", 1000000}, {"records", QJsonArray{stepRecord(0, 0, 1, 1)}}}
            << 7 << 0 << "" << false;
        QTest::newRow("short record")
            << 0 << 0.0 << 0 << true
            << QJsonObject{{"records", QJsonArray{stepRecord(0, 0, 1, 1), stepRecord(1, 0, 1, 1)}}, {"cut", 100}} << 7 << 0
            << "" << false;
        // The empty object tells conversion() to write nothing, so the path given to the scene
        // does not exist.
        QTest::newRow("missing file") << 0 << 0.0 << 0 << true << QJsonObject() << 7 << 0 << "" << false;
    }
    void conversion()
    {
        QFETCH(int, loopMode);
        QFETCH(double, loops);
        QFETCH(int, fadeIn);
        QFETCH(bool, deviceFadeIn);
        QFETCH(QJsonObject, file);
        QFETCH(int, result);
        QFETCH(int, loopCount);
        QFETCH(QString, steps);
        QFETCH(bool, fadeInOnFirstStep);

        MapRig rig;
        rig.deviceUniverses({0});
        rig.zone({rig.group({rig.patch(rig.mixer.get(), 1, 1)})});
        CompiledMap map = compileMap(rig.device, 512, false);
        RVK_StandAloneSetup deviceSetup;
        deviceSetup.hasSceneFadeIn = deviceFadeIn;
        const RVK_NsaCapabilities capabilities(deviceSetup);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("scene.emp"));
        // Leaves the file out for the "missing file" row, whose scene still gets a QFile with that
        // path.
        if (!file.isEmpty())
            QVERIFY(writeStepsFile(path, file));
        CSceneLive scene;
        scene.setName(QStringLiteral("Sunrise"));
        scene.liveSettings().setLoopMode(loopMode);
        scene.liveSettings().setLoop(float(loops));
        scene.setFadeInTime(VEXTime::fromMSecs(fadeIn));
        scene.setStepsFile(new QFile(path));

        QtVexStandAloneShowWriter *writer = QtVexStandAloneShowWriter::instance();
        writer->setConversion(conversionFor(map, rig.device, capabilities, false, 1));
        // The second argument is the slot to fill. The job was made with one slot, so 0 is the
        // only valid value here.
        QCOMPARE(int(writer->convertScene(&scene, 0)), result);
        RVK_NsaScene *converted = writer->conversion().results.at(0);
        // A scene is handed out exactly when the result is 0, and the counter moves only then.
        QCOMPARE(converted != nullptr, result == 0);
        QCOMPARE(writer->convertedScenes(), result == 0 ? 1 : 0);
        if (!converted)
            return;
        // The scene is never added to the show in this test, so the test has to free it itself.
        std::unique_ptr<RVK_NsaScene> owned(converted);
        QCOMPARE(converted->name().toQString(), QStringLiteral("Sunrise"));
        QCOMPARE(converted->loopCount(), loopCount);
        QCOMPARE(converted->stopAtEnd(), loopMode == 1);
        QVERIFY(converted->fadeTransition());
        // The scene keeps its fade-in time in each case, whether the device or the first step
        // carries it out.
        QCOMPARE(converted->fadeInTime(), fadeIn);
        QCOMPARE(stepsOf(converted), steps);
        QCOMPARE(converted->fadeInSameAsFirstFadeStep(), fadeInOnFirstStep);
        QCOMPARE(converted->getAffectedZone(), map.show->getZone(0));
    }

    // A disabled scene past the device's scene count is refused; an
    // enabled one is not.
    void disabledSceneOverTheCount()
    {
        MapRig rig;
        rig.deviceUniverses({0});
        rig.zone({rig.group({rig.patch(rig.dimmer.get(), 1, 1)})});
        CompiledMap map = compileMap(rig.device, 512, true);
        RVK_StandAloneSetup deviceSetup;
        // A device with room for one scene faces a zone of three, so the scenes at positions 1 and
        // 2 are past the count.
        deviceSetup.maxScenes = 1;
        const RVK_NsaCapabilities capabilities(deviceSetup);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("scene.emp"));
        QVERIFY(writeStepsFile(path, QJsonObject{{"records", QJsonArray{stepRecord(0, 0, 1, 1)}}}));

        QtVexStandAloneShowWriter *writer = QtVexStandAloneShowWriter::instance();
        writer->setConversion(conversionFor(map, rig.device, capabilities, true, 0));
        std::vector<std::unique_ptr<CSceneLive>> scenes;
        QList<CSceneLive *> zone;
        for (int i = 0; i < 3; ++i) {
            scenes.push_back(std::make_unique<CSceneLive>());
            scenes.back()->setStepsFile(new QFile(path));
            zone << scenes.back().get();
        }
        // All three are enabled, and the conversion goes through in spite of the maximum of 1.
        QCOMPARE(int(writer->convertZoneScenes(zone)), 0);
        QCOMPARE(writer->convertedScenes(), 3);
        // No show has taken these scenes, so they are deleted here. Their old pointers remain in
        // the slots until the next conversion, which must replace them for the null checks below
        // to hold.
        for (RVK_NsaScene *made : writer->conversion().results)
            delete made;

        // Disables the scene at position 2. The refusal, result 3, covers the whole zone: the two
        // enabled scenes leave no converted scene either.
        scenes.back()->setEnabled(false);
        QCOMPARE(int(writer->convertZoneScenes(zone)), 3);
        for (RVK_NsaScene *made : writer->conversion().results)
            QVERIFY(!made);
    }

    // Step values: each channel's byte of its record, on its show channel;
    // a universe the record does not hold reads 0.
    void stepValues_data()
    {
        // Runs the same scene through both channel layouts: device channels keep their place in
        // the universe, patch entries are packed one after another.
        QTest::addColumn<bool>("patchMode");
        QTest::newRow("device channels") << false;
        QTest::newRow("patch entries") << true;
    }
    void stepValues()
    {
        QFETCH(bool, patchMode);
        MapRig rig;
        rig.deviceUniverses({0, 1});
        CDmxFixture *mixer = rig.patch(rig.mixer.get(), 1, 1);
        // Universe 2, address 3 is zero-based channel 512 + 2 = 514, the key used in the first
        // record below.
        CDmxFixture *far = rig.patch(rig.dimmer.get(), 2, 3);
        rig.zone({rig.group({mixer, far})});
        CompiledMap map = compileMap(rig.device, 1024, patchMode);
        const RVK_NsaCapabilities capabilities {RVK_StandAloneSetup()};
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("scene.emp"));
        // Record 0 spans two universes and also sets channel 100, which no fixture uses. Record 1
        // holds one universe, so channel 514 lies beyond its data.
        QVERIFY(writeStepsFile(path, QJsonObject{{"records", QJsonArray{
                                                      stepRecord(0, 0, 1, 2, {{"0", 11}, {"7", 77}, {"100", 5}, {"514", 99}}),
                                                      stepRecord(1, 0, 1, 1, {{"3", 33}}),
                                                  }}}));
        CSceneLive scene;
        scene.setStepsFile(new QFile(path));
        QtVexStandAloneShowWriter *writer = QtVexStandAloneShowWriter::instance();
        writer->setConversion(conversionFor(map, rig.device, capabilities, patchMode, 1));
        QCOMPARE(int(writer->convertScene(&scene, 0)), 0);
        std::unique_ptr<RVK_NsaScene> converted(writer->conversion().results.at(0));
        // In patch mode the mixer takes show channels 0 to 7 and the dimmer follows at 8. Without
        // it the dimmer stays at 514.
        const int farChannel = patchMode ? 8 : 514;
        QCOMPARE(converted->getStep(0)->value(0), quint8(11));
        QCOMPARE(converted->getStep(0)->value(7), quint8(77));
        QCOMPARE(converted->getStep(0)->value(farChannel), quint8(99));
        QCOMPARE(converted->getStep(1)->value(3), quint8(33));
        // Must read 0, not a value left from step 0 or taken from outside the shorter record.
        QCOMPARE(converted->getStep(1)->value(farChannel), quint8(0));
        // Counts every channel that is not zero. The three are 11, 77 and 99; a fourth would mean
        // that the 5 of unpatched channel 100 had slipped in.
        int lit = 0;
        for (quint8 v : converted->getStep(0)->values())
            lit += v ? 1 : 0;
        QCOMPARE(lit, 3);
    }

    // One zone of 64 scenes on eight threads: every slot filled, the
    // counter at 64 (clean under the race checker's build).
    void sixtyFourScenesOnEightThreads()
    {
        MapRig rig;
        rig.deviceUniverses({0});
        rig.zone({rig.group({rig.patch(rig.mixer.get(), 1, 1)})});
        CompiledMap map = compileMap(rig.device, 512, false);
        RVK_StandAloneSetup deviceSetup;
        // Exactly as many scenes as the device allows, so the scene count is no reason for a
        // refusal.
        deviceSetup.maxScenes = 64;
        const RVK_NsaCapabilities capabilities(deviceSetup);
        QTemporaryDir folder;
        std::vector<std::unique_ptr<CSceneLive>> scenes;
        QList<CSceneLive *> zone;
        QJsonArray files;
        // Scene k has a fade of k units and the value k on channel 0. A scene that lands in the
        // wrong slot, or mixes data with another, therefore shows a number that does not fit its
        // place.
        for (int k = 0; k < 64; ++k) {
            const QString path = folder.filePath(QStringLiteral("%1.emp").arg(k));
            files.append(QJsonArray{path, QJsonObject{{"records", QJsonArray{stepRecord(0, k, 1, 1, {{"0", k}})}}}});
            scenes.push_back(std::make_unique<CSceneLive>());
            scenes.back()->setStepsFile(new QFile(path));
            zone << scenes.back().get();
        }
        // Writes all 64 files in one Python run. The scenes already hold the paths, but the files
        // must exist before the conversion opens them.
        QVERIFY(writeStepsFiles(files));
        QtVexStandAloneShowWriter *writer = QtVexStandAloneShowWriter::instance();
        writer->setConversion(conversionFor(map, rig.device, capabilities, false, 0));
        // The counter and the slots are read straight after this call, so it may return only when
        // all 64 conversions are done.
        QCOMPARE(int(writer->convertZoneScenes(zone)), 0);
        QCOMPARE(writer->convertedScenes(), 64);
        const std::vector<RVK_NsaScene *> made = writer->conversion().results;
        for (int k = 0; k < 64; ++k) {
            QVERIFY(made.at(size_t(k)));
            QCOMPARE(made.at(size_t(k))->getStep(0)->value(0), quint8(k));
            // Scene 63, for example, must have a fade of 40 * 63 = 2520 ms.
            QCOMPARE(made.at(size_t(k))->getStep(0)->getFadeTime(), 40 * k);
            QVERIFY(map.show->addScene(made.at(size_t(k))));
        }
    }

    // A zone that lists a scene twice converts it once, at its first
    // place; a conversion that throws (memory running out) is result 6 for
    // the compile, with every scene of the zone given back.
    void zoneScenesOnceAndThrowingConversion_data()
    {
        // Each letter of `zone` is one entry of the scene list, and `made` has a digit for each
        // entry: 1 for a filled slot, 0 for a null one. After a blank follows the number of
        // converted scenes.
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("made");
        // How often the files of a and b were opened, left to right. The file that throws is not
        // listed.
        QTest::addColumn<QString>("opens");
        // a, b: scenes with a steps file; t: one whose file throws on opening.
        QTest::newRow("a a b") << "aab" << 0 << "101 2"
                               << "a1 b1";
        // The second a and b stay null at positions 2 and 3, and each file is opened once although
        // its scene is listed twice.
        QTest::newRow("a b a b") << "abab" << 0 << "1100 2"
                                 << "a1 b1";
        // The throw empties every slot, also those of a and b, yet both of their files are opened
        // once. One scene failing does not keep the others from being tried.
        QTest::newRow("a t b") << "atb" << 6 << "000"
                               << "a1 b1";
        QTest::newRow("t alone") << "t" << 6 << "0"
                                 << "";
    }
    void zoneScenesOnceAndThrowingConversion()
    {
        QFETCH(QString, zone);
        MapRig rig;
        rig.deviceUniverses({0});
        rig.zone({rig.group({rig.patch(rig.mixer.get(), 1, 1)})});
        CompiledMap map = compileMap(rig.device, 512, false);
        RVK_StandAloneSetup deviceSetup;
        deviceSetup.maxScenes = 8;
        const RVK_NsaCapabilities capabilities(deviceSetup);
        QTemporaryDir folder;
        // Counts the openings of its file; throws on opening when asked to.
        class CountingFile : public QFile
        {
        public:
            CountingFile(const QString &path, bool throws) : QFile(path), m_throws(throws) {}
            bool open(OpenMode mode) override
            {
                // Counted before the throw, so a failing attempt counts as an opening too.
                opens.fetch_add(1);
                if (m_throws)
                    throw std::bad_alloc();
                return QFile::open(mode);
            }
            // Atomic, because openings may come from several threads at once and a plain counter
            // could lose some.
            std::atomic<int> opens{0};

        private:
            bool m_throws;
        };
        QJsonArray files;
        std::map<QChar, std::unique_ptr<CSceneLive>> scenes;
        // A second, plain pointer to each file, so the counters can be read after the scene has
        // received it. It is used only while the scenes live.
        std::map<QChar, CountingFile *> fileOf;
        for (const QChar name : {QChar('a'), QChar('b'), QChar('t')}) {
            const QString path = folder.filePath(QString(name) + QStringLiteral(".emp"));
            // All three files get the same valid record, the one for t included, so the exception
            // is the only thing that sets t apart.
            files.append(QJsonArray{path, QJsonObject{{"records", QJsonArray{stepRecord(0, 1, 1, 1, {{"0", 7}})}}}});
            scenes[name] = std::make_unique<CSceneLive>();
            fileOf[name] = new CountingFile(path, name == QChar('t'));
            scenes[name]->setStepsFile(fileOf[name]);
        }
        QVERIFY(writeStepsFiles(files));
        QList<CSceneLive *> list;
        // A repeated letter adds the same scene pointer again, which is what makes it a duplicate
        // for the writer.
        for (const QChar name : zone)
            list << scenes[name].get();
        QtVexStandAloneShowWriter *writer = QtVexStandAloneShowWriter::instance();
        writer->setConversion(conversionFor(map, rig.device, capabilities, false, 0));
        // The std::bad_alloc must arrive here as result 6. If it left convertZoneScenes(), this
        // comparison would not be reached.
        QTEST(int(writer->convertZoneScenes(list)), "result");
        QString made;
        for (RVK_NsaScene *scene : writer->conversion().results)
            made += scene ? QLatin1Char('1') : QLatin1Char('0');
        // The counter is added only if some slot is filled, so for a zone that failed its value is
        // not compared.
        if (made.contains(QLatin1Char('1')))
            made += QLatin1Char(' ') + QString::number(writer->convertedScenes());
        QTEST(made, "made");
        QStringList opens;
        for (const QChar name : {QChar('a'), QChar('b')}) {
            if (zone.contains(name))
                opens << QString(name) + QString::number(fileOf[name]->opens.load());
        }
        QTEST(opens.join(QLatin1Char(' ')), "opens");
        // Null slots are normal for duplicates and failures; each scene that was made goes to the
        // show.
        for (RVK_NsaScene *scene : writer->conversion().results)
            QVERIFY(!scene || map.show->addScene(scene));
    }

    // Contact inputs that play the scene become port triggers.
    void portTriggers_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("actionCode");
        QTest::addColumn<bool>("otherScene");
        QTest::addColumn<QList<int>>("conditionKinds");
        QTest::addColumn<QStringList>("triggers");

        // The condition kinds the device offers, numbered as in describeTrigger(). Kind 3 is the
        // port condition.
        const QList<int> all {3, 5, 6, 7, 8, 9, 10};
        QTest::newRow("port 3") << 3 << 107 << false << all << QStringList{"3 port 3 mask 3 -> start #0"};
        // Port 0 gives no trigger. The next rows keep port 3 and change one thing each: the action
        // code, the target scene, the kinds on offer.
        QTest::newRow("port 0") << 0 << 107 << false << all << QStringList();
        QTest::newRow("another action") << 3 << 108 << false << all << QStringList();
        QTest::newRow("another scene") << 3 << 107 << true << all << QStringList();
        QTest::newRow("no port condition") << 3 << 107 << false << QList<int>{5} << QStringList();
    }
    void portTriggers()
    {
        QFETCH(int, port);
        QFETCH(int, actionCode);
        QFETCH(bool, otherScene);
        QFETCH(QList<int>, conditionKinds);
        QFETCH(QStringList, triggers);
        CSceneLive scene;
        CSceneLive other;
        QtVexMappingManager *manager = QtVexMappingManager::createInstance();
        auto *action = new CTriggerActionScene(actionCode);
        // Only `scene` is compiled below, so a mapping aimed at `other` must not give it a
        // trigger.
        action->setTarget(CTriggerTarget::fromScene(otherScene ? &other : &scene));
        manager->registerAction(action);
        CPortTriggerKey key;
        key.port = port;
        // The mapping ties the action to the port event. Both belong to the manager instance of
        // this row, which cleanup() destroys.
        manager->addMapping(TriggerEventPort, new CTriggerMapping(action, new CTriggerEventPort(key)));

        RVK_StandAloneSetup deviceSetup;
        deviceSetup.conditionKinds = conditionKinds;
        QCOMPARE(compiled(deviceSetup, &scene, 0, 1), triggers);
        // A port condition the device lacks is dropped without a warning, unlike a time trigger.
        QVERIFY(m_warnings.isEmpty());
    }

    // The time trigger's day and hour kinds choose the condition.
    void timeTriggers_data()
    {
        // Day kinds: 4 is every day, 2 one day, 1 a range of days. Time kinds: 2 is once, 1
        // repeated, 4 relative to the sun. time1 is in minutes since midnight, so 450 is 7:30.
        QTest::addColumn<int>("dateKind");
        QTest::addColumn<int>("timeKind");
        QTest::addColumn<int>("time1");
        QTest::addColumn<int>("sun");
        QTest::addColumn<QList<int>>("conditionKinds");
        QTest::addColumn<QStringList>("triggers");

        const QList<int> all {3, 5, 6, 7, 8, 9, 10};
        QTest::newRow("every day at 07:30") << 4 << 2 << 450 << 0 << all << QStringList{"5 at 7:30 -> start #0"};
        // For sun times the clock holds an offset from 12:00. 690 minutes is 11:30, hence -30; 795
        // is 13:15, hence +75. sun is 1 for sunrise and 0 for sunset.
        QTest::newRow("sunrise 11:30") << 4 << 4 << 690 << 1 << all << QStringList{"5 at sunrise-30 -> start #0"};
        QTest::newRow("sunset 13:15") << 4 << 4 << 795 << 0 << all << QStringList{"5 at sunset+75 -> start #0"};
        QTest::newRow("every day repeated")
            << 4 << 1 << 480 << 0 << all << QStringList{"8 between 8:00 and 18:00 every 0:10 -> start #0"};
        QTest::newRow("one day repeated")
            << 2 << 1 << 480 << 0 << all << QStringList{"9 on 12/24 between 8:00 and 18:00 every 0:10 -> start #0"};
        QTest::newRow("one day once") << 2 << 2 << 480 << 0 << all << QStringList{"6 on 12/24 at 8:00 -> start #0"};
        QTest::newRow("between days repeated")
            << 1 << 1 << 480 << 0 << all
            << QStringList{"10 from 12/24 to 1/6 between 8:00 and 18:00 every 0:10 -> start #0"};
        QTest::newRow("between days once")
            << 1 << 2 << 480 << 0 << all << QStringList{"7 from 12/24 to 1/6 at 8:00 -> start #0"};
        // A daily time needs kind 5. The device offers only 3 and 8, so there is no trigger but a
        // warning; the unknown day kind in the next row gives neither.
        QTest::newRow("kind not on the device") << 4 << 2 << 450 << 0 << QList<int>{3, 8} << QStringList();
        QTest::newRow("unknown day kind") << 3 << 2 << 450 << 0 << all << QStringList();
    }
    void timeTriggers()
    {
        QFETCH(int, dateKind);
        QFETCH(int, timeKind);
        QFETCH(int, time1);
        QFETCH(int, sun);
        QFETCH(QList<int>, conditionKinds);
        QFETCH(QStringList, triggers);
        CSceneLive scene;
        auto *trigger = new CTimeTrigger;
        trigger->setKinds(timeKind, dateKind);
        trigger->setTime1(time1 / 60, time1 % 60);
        // The end time, interval and dates are the same in each row. The kinds decide which of
        // them reach the condition, so a value that appears where it does not belong changes the
        // text.
        trigger->setTime2(18, 0);
        trigger->setInterval(0, 10);
        trigger->setDate1(12, 24);
        trigger->setDate2(1, 6);
        trigger->setSun(sun);
        scene.setStandAloneTimeTrigger(trigger);

        RVK_StandAloneSetup deviceSetup;
        deviceSetup.conditionKinds = conditionKinds;
        QCOMPARE(compiled(deviceSetup, &scene, 0, 1), triggers);
        // Both kinds of row without a trigger look alike in `triggers`, so day kind 3 is taken out
        // by hand: it expects no warning.
        const bool refused = triggers.isEmpty() && dateKind != 3;
        QCOMPARE(m_warnings, refused ? QStringList{QStringLiteral("Time trigger: Not available on this device.")} : QStringList());
    }

    // The jump at the end of a scene played a number of times.
    void endTriggers_data()
    {
        // Jump mode 1 is next, 0 previous, 2 the listed targets and -1 no jump. position is the
        // place of the compiled scene among three.
        QTest::addColumn<int>("loopMode");
        QTest::addColumn<int>("jumpMode");
        QTest::addColumn<int>("targetPosition"); // -1 none, 3 a uid in no pair
        QTest::addColumn<QList<int>>("actionKinds");
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("triggers");

        const QList<int> none;
        const QList<int> both {0, 1};
        // Without zone actions on the device, the neighbour is worked out when compiling and wraps
        // round: next after 2 is index 0, previous before 0 is index 2.
        QTest::newRow("next from the last") << 1 << 1 << -1 << none << 2 << QStringList{"end #2 -> start index 0"};
        QTest::newRow("next from the middle") << 1 << 1 << -1 << none << 1 << QStringList{"end #1 -> start index 2"};
        QTest::newRow("previous from the first") << 1 << 0 << -1 << none << 0 << QStringList{"end #0 -> start index 2"};
        QTest::newRow("previous from the last") << 1 << 0 << -1 << none << 2 << QStringList{"end #2 -> start index 1"};
        // With both action kinds on offer, the device finds the neighbour itself, so the trigger
        // names the zone and no index, even at the ends of the list.
        QTest::newRow("next on the device") << 1 << 1 << -1 << both << 2 << QStringList{"end #2 -> next zone 0"};
        QTest::newRow("previous on the device") << 1 << 0 << -1 << both << 0 << QStringList{"end #0 -> previous zone 0"};
        // The target list counts only in jump mode 2. Here scene 0 is listed, but the jump still
        // goes to index 2, the next one.
        QTest::newRow("next ignores targets") << 1 << 1 << 0 << none << 1 << QStringList{"end #1 -> start index 2"};
        QTest::newRow("targets, empty list") << 1 << 2 << -1 << both << 1 << QStringList();
        QTest::newRow("targets") << 1 << 2 << 0 << both << 1 << QStringList{"end #1 -> start #0"};
        // The target belongs to `elsewhere`, which has no converted partner, so nothing can be
        // started and the trigger is dropped.
        QTest::newRow("target in no pair") << 1 << 2 << 3 << both << 1 << QStringList();
        QTest::newRow("no jump, with targets") << 1 << -1 << 0 << both << 1 << QStringList();
        // A scene in loop mode 0 has no end to react to, so its jump setting gives no trigger.
        QTest::newRow("always looping") << 0 << 1 << -1 << both << 1 << QStringList();
    }
    void endTriggers()
    {
        QFETCH(int, loopMode);
        QFETCH(int, jumpMode);
        QFETCH(int, targetPosition);
        QFETCH(QList<int>, actionKinds);
        QFETCH(int, position);
        QFETCH(QStringList, triggers);
        // An array, because compiled() takes a pointer to the first scene and pairs the scenes by
        // position.
        CSceneLive scenes[3];
        CSceneLive elsewhere;
        CSceneLive &scene = scenes[position];
        scene.liveSettings().setLoopMode(loopMode);
        scene.releaseSettings().autoReleaseAtEnd = true;
        scene.releaseSettings().jumpMode = jumpMode;
        if (targetPosition >= 0)
            scene.releaseSettings().addJumpTarget(targetPosition < 3 ? scenes[targetPosition].uuid() : elsewhere.uuid());

        RVK_StandAloneSetup deviceSetup;
        deviceSetup.actionKinds = actionKinds;
        QCOMPARE(compiled(deviceSetup, scenes, position, 3), triggers);
    }

    // A scene released by hand at its end gets no end trigger.
    void noEndTriggerWithoutAutoRelease()
    {
        CSceneLive scene;
        // Loop mode and jump mode match the "next" rows of endTriggers(), so the release flag is
        // what keeps the trigger away.
        scene.liveSettings().setLoopMode(1);
        scene.releaseSettings().autoReleaseAtEnd = false;
        scene.releaseSettings().jumpMode = 1;
        QCOMPARE(compiled(RVK_StandAloneSetup(), &scene, 0, 1), QStringList());
    }

    // Converted scenes written through the device layer and read back by
    // the independent reader carry the steps file's bytes.
    void stepsReadBack()
    {
        MapRig rig;
        rig.deviceUniverses({0});
        rig.zone({rig.group({rig.patch(rig.mixer.get(), 1, 1)})});
        CompiledMap map = compileMap(rig.device, 512, false);
        const RVK_NsaCapabilities capabilities {RVK_StandAloneSetup()};
        QTemporaryDir folder;
        // Channel 300 is in the file but not in the patch. It checks that the conversion leaves it
        // out all the way to the device memory.
        const QJsonObject first {{"0", 255}, {"1", 17}, {"6", 200}, {"300", 9}};
        const QJsonObject second {{"2", 1}, {"7", 128}};
        const QString path = folder.filePath(QStringLiteral("scene.emp"));
        // The records are written in reverse, `second` with index 1 first, so the check at the end
        // also covers the step order.
        QVERIFY(writeStepsFile(path, QJsonObject{{"records", QJsonArray{stepRecord(1, 0, 3, 1, second), stepRecord(0, 12, 0, 1, first)}}}));
        CSceneLive scene;
        scene.setName(QStringLiteral("Wash"));
        scene.setStepsFile(new QFile(path));

        QtVexStandAloneShowWriter *writer = QtVexStandAloneShowWriter::instance();
        writer->setConversion(conversionFor(map, rig.device, capabilities, false, 0));
        QCOMPARE(int(writer->convertZoneScenes({&scene})), 0);
        // The scene has to be in the show before the show is written to the device.
        QVERIFY(map.show->addScene(writer->conversion().results.at(0)));

        QTemporaryDir memory;
        // The simulated device keeps its memory in a folder, which lets a separate script read
        // what was written.
        RVK_Device *device = libRVH()->plugDevice(RVK_SimulatedDeviceSpec::fromJson(
            QJsonObject{{"serial", 78}, {"standAlone", QJsonObject{{"memoryFolder", memory.path()}}}}));
        auto *nsa = static_cast<RVK_StandAloneInterface *>(device->getInterface(RVK_Interface::StandAlone));
        QVERIFY(nsa->writeShowToMemory(map.show.get(), RVK_WString("Show1"), true));
        QProcess reader;
        reader.start(QStringLiteral("python3"), {QStringLiteral(ZEN_TEST_DATA "/../read_sa_image.py"), memory.path()});
        QVERIFY(reader.waitForFinished(30000));
        // Puts the reader's error output into the failure message, where a bare exit code would
        // say little.
        QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
        const QJsonArray scenes = QJsonDocument::fromJson(reader.readAllStandardOutput()).object().value("scenes").toArray();
        QCOMPARE(scenes.size(), 1);
        // The unpatched channel 300 is not part of the show.
        QJsonObject firstPatched = first;
        firstPatched.remove(QStringLiteral("300"));
        // Each step is its fade, its wait and its channels that are not zero. Index 0 has 12 * 40
        // = 480 ms of fade, index 1 has 3 * 40 = 120 ms of wait.
        const QJsonArray expected {QJsonArray{480, 0, firstPatched}, QJsonArray{0, 120, second}};
        QCOMPARE(scenes.at(0).toArray().at(5).toArray(), expected);
        map.show->deleteAndCleanContents();
    }

private:
    // The scenes' triggers, each scene of `count` paired with a converted
    // one in one zone; the triggers of the scene at `position` as text.
    QStringList compiled(const RVK_StandAloneSetup &deviceSetup, CSceneLive *scenes, int position, int count)
    {
        const RVK_NsaCapabilities capabilities(deviceSetup);
        // The show is local and takes the zone, the converted scenes and the triggers, so nothing
        // but text may leave this method.
        RVK_NsaShow show(8);
        auto *zone = new RVK_NsaZone(&show, false);
        show.addZone(zone);
        QtVexStandAloneShowWriter::ScenePairs pairs;
        QList<RVK_NsaScene *> converted;
        for (int i = 0; i < count; ++i) {
            // Converted scenes are made in the order of the input, so "#n" in a text is also the
            // position in `scenes`.
            converted << new RVK_NsaScene(&show, zone);
            show.addScene(converted.last());
            // Every scene gets a pair, not just the one being compiled, because jump targets and
            // neighbours are looked up among them.
            pairs << qMakePair(&scenes[i], converted.last());
        }
        // Leaves only the warnings of this call, which the tests compare right after it.
        m_warnings.clear();
        const QList<RVK_NsaTriggerConditionAction *> triggers = QtVexStandAloneShowWriter::instance()->compileTriggers(
            &capabilities, &show, &scenes[position], converted.at(position), pairs, m_warnings);
        QStringList texts;
        for (RVK_NsaTriggerConditionAction *trigger : triggers) {
            // The text is made before the show goes away, since describeTrigger() needs the
            // trigger, the scenes and the show's zone index.
            texts << describeTrigger(*trigger, converted, show);
            show.addTca(trigger);
        }
        return texts;
    }

    // A member, not a local, because it stays installed from init() to cleanup(), beyond the body
    // of the test function.
    GroupHost m_host;
    QStringList m_warnings;
};

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included after
// it. Without that, the meta-object through which Qt Test finds the slots would be missing at link
// time.
ZEN_TEST_MAIN(TestStandAloneScenes)

#include "tst_StandAloneScenes.moc"

/*
 * Stores small shows on simulated stand-alone devices and checks the outcome from several sides:
 * the return value, the last error, the progress callbacks and the files left in the memory
 * folder. A JSON object becomes a device spec, the plugged device hands out its interfaces, and a
 * show built in memory goes through writeShowToMemory. The later tests plug no device: they work
 * on the show model alone and check bounds, ownership, scene numbering and construction on several
 * threads. The last error and the plugged devices are library-wide state, so the RVK_Ranvik
 * instance is destroyed after each test.
 */
#include <QtTest>

#include "FileSizeLimit.h"
#include "RVK_Device.h"
#include "RVK_Ranvik.h"
#include "RVK_Simulator.h"
#include "RVK_StandAloneInterface.h"
#include "RVK_StandAloneShow.h"
#include "ZenTestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace {

// Keeps the text and the calling thread of each message, prefixed with the kind of callback it
// came through. There is no lock, so a test may read the lists only once the writing thread has
// been joined.
class ProgressRecorder : public RVK_DmxComputedStandAloneInterface::CallBackOnProgress
{
public:
    void onProgress(const RVK_DmxComputedStandAloneInterface::Message &message) override
    {
        record(QStringLiteral("progress ") + message.text.toQString());
    }
    void onStatus(const RVK_DmxComputedStandAloneInterface::Message &message) override
    {
        record(QStringLiteral("status ") + message.text.toQString());
    }

    // Parallel to threads: record() appends one entry to both, so messages[i] arrived on
    // threads[i].
    QStringList messages;
    std::vector<std::thread::id> threads;

private:
    void record(const QString &text)
    {
        messages << text;
        threads.push_back(std::this_thread::get_id());
    }
};

// Wraps the stand-alone settings in the JSON a simulation file would hold for one device. The
// serial goes in as a double because QJsonValue has no constructor for unsigned integers and the
// call would be ambiguous.
RVK_SimulatedDeviceSpec standAloneDevice(quint32 serial, const QJsonObject &standAlone)
{
    QJsonObject object{{"serial", double(serial)}, {"name", "Box"}, {"model", 7}};
    object.insert(QStringLiteral("standAlone"), standAlone);
    return RVK_SimulatedDeviceSpec::fromJson(object);
}

// A show of one zone with `scenes` scenes of one step over `channels`
// channels.
std::unique_ptr<RVK_NsaShow> smallShow(int channels, int scenes)
{
    auto show = std::make_unique<RVK_NsaShow>(channels);
    // Zones, scenes and steps are allocated with new because the show or scene they are added to
    // takes them over; the caller keeps only the show. With scenes at 0 the zone stays empty,
    // which is the case the two empty zone rows of writeErrors need.
    auto *zone = new RVK_NsaZone(show.get(), false);
    zone->setName("Zone A");
    show->addZone(zone);
    for (int s = 0; s < scenes; ++s) {
        auto *scene = new RVK_NsaScene(show.get(), zone);
        auto *step = new RVK_NsaStep(show.get());
        step->setWaitTime(1000);
        scene->addStep(step);
        show->addScene(scene);
    }
    return show;
}

// The cast is unchecked, so use this only on a device that offers the StandAlone interface. The
// computedOnly device below, for one, does not.
RVK_StandAloneInterface *nsa(RVK_Device *device)
{
    return static_cast<RVK_StandAloneInterface *>(device->getInterface(RVK_Interface::StandAlone));
}

} // namespace

class TestRvkStandAlone : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and after each data row. The rows of writeErrors
    // all plug serial 10, so they must not meet the instance, or the last error, of the row
    // before.
    void cleanup() { RVK_Ranvik::destroyInstance(); }

    // The simulation file's object sets what the device offers; `true`
    // keeps the defaults, with interface 27 as before.
    void simulationFileSetsTheMemory()
    {
        RVK_Device *plain = libRVH()->plugDevice(RVK_SimulatedDeviceSpec::fromJson(
            QJsonObject{{"serial", 1}, {"standAlone", true}}));
        QVERIFY(plain->hasInterface(RVK_Interface::StandAlone));
        QVERIFY(plain->hasInterface(RVK_Interface::FileManager));
        QVERIFY(!plain->hasInterface(RVK_Interface::ComputedStandAlone));
        const RVK_NsaCapabilities *defaults = nsa(plain)->getCapabilities();
        QVERIFY(defaults);
        QCOMPARE(defaults->channelCapacity(), 512);

        // These settings are chosen to be told apart from a default: a second capacity, switches
        // turned off, and lists that are short or empty. An empty actions array has to arrive as
        // no actions, not as a missing key that brings the defaults back.
        RVK_Device *custom = libRVH()->plugDevice(standAloneDevice(
            2, QJsonObject{{"capacity", 1024}, {"scenes", 12}, {"zones", 3}, {"patchIo", true},
                           {"startPerZone", false}, {"startModes", QJsonArray{-2}}, {"sceneFadeIn", false},
                           {"conditions", QJsonArray{3, 5}}, {"actions", QJsonArray{}}, {"fileStorage", false},
                           {"timeTriggers", false}}));
        const RVK_NsaCapabilities *spec = nsa(custom)->getCapabilities();
        QCOMPARE(spec->channelCapacity(), 1024);
        QCOMPARE(spec->maxScenes(), 12);
        QCOMPARE(spec->zoneCount(), 3);
        QVERIFY(spec->usesPatchIo());
        QVERIFY(!spec->startScenePerZone());
        QCOMPARE(spec->startSceneModes(), std::vector<int>{-2});
        QVERIFY(!spec->hasSceneFadeIn());
        QCOMPARE(spec->conditionKinds(), (std::vector<int>{3, 5}));
        QVERIFY(spec->actionKinds().empty());
        QVERIFY(!spec->canStoreFiles());
        QVERIFY(!spec->hasTimeTriggers());
        // sceneIndex() gives the caller an object to delete, hence the unique_ptr. Twelve scenes
        // over three zones leave four places a zone, so zone 1, scene 2 is 1 * 4 + 2 = 6. Zones
        // count from 0, so zone 3 is outside the table and answers -1.
        std::unique_ptr<RVK_SceneIndex> index(spec->sceneIndex());
        QCOMPARE(index->sceneIndexFor(1, 2), 6);
        QCOMPARE(index->sceneIndexFor(3, 0), -1);

        // An explicit interface list stands in place of the default one: naming 5 alone brings
        // ComputedStandAlone and takes away both StandAlone and FileManager.
        RVK_Device *computedOnly = libRVH()->plugDevice(standAloneDevice(3, QJsonObject{{"interfaces", QJsonArray{5}}}));
        QVERIFY(computedOnly->hasInterface(RVK_Interface::ComputedStandAlone));
        QVERIFY(!computedOnly->hasInterface(RVK_Interface::StandAlone));
        QVERIFY(!computedOnly->hasInterface(RVK_Interface::FileManager));
    }

    // A write checks the show as the device would and says why it refuses.
    void writeErrors_data()
    {
        // The error column drives all the checks: 0 stands for a write that succeeds, another
        // value for the code the refused write must leave behind.
        QTest::addColumn<QJsonObject>("device");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("scenes");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("room"); // bytes a file may grow to, 0 no limit

        // The capacity is inclusive: 16 channels fit a device of 16, and the next row's 17 is the
        // first count refused.
        QTest::newRow("fits") << QJsonObject{{"capacity", 16}} << 16 << 1 << 0 << 0;
        QTest::newRow("one channel too many") << QJsonObject{{"capacity", 16}} << 17 << 1 << 58 << 0;
        QTest::newRow("memory full") << QJsonObject{{"memorySize", 200}} << 8 << 4 << 20 << 0;
        // Same show as in the next row, one zone and no scene. Only the device's
        // emptyZoneForbidden setting decides between error 24 and success.
        QTest::newRow("empty zone refused") << QJsonObject{{"emptyZoneForbidden", true}} << 8 << 0 << 24 << 0;
        QTest::newRow("empty zone allowed") << QJsonObject{} << 8 << 0 << 0 << 0;
        QTest::newRow("injected failure") << QJsonObject{{"writeError", 22}} << 8 << 1 << 22 << 0;
        // The manifest's bytes only meet the full disk when they leave the
        // file's buffer; a cut manifest is no stored show.
        QTest::newRow("disk without room") << QJsonObject{} << 8 << 1 << 30 << 16;
    }
    void writeErrors()
    {
        QFETCH(QJsonObject, device);
        QFETCH(int, channels);
        QFETCH(int, scenes);
        QFETCH(int, error);
        QFETCH(int, room);
        QTemporaryDir memory;
        // QFETCH made a local copy of the object, so each row can add its own temporary folder
        // without changing the table.
        device.insert(QStringLiteral("memoryFolder"), memory.path());
        RVK_Device *box = libRVH()->plugDevice(standAloneDevice(10, device));
        std::unique_ptr<RVK_NsaShow> show = smallShow(channels, scenes);
        bool written = false;
        {
            // The limiter lives only inside this block and only for rows with a room value. It
            // must be gone before the checks below, since a limit on file size holds for the whole
            // process and would also hit the test's own output.
            std::unique_ptr<zentest::FileSizeLimit> full;
            if (room > 0)
                full.reset(new zentest::FileSizeLimit(rlim_t(room)));
            written = nsa(box)->writeShowToMemory(show.get(), RVK_DmxComputedStandAloneInterface::DefaultProjectDirectory(), true);
        }
        // From here the same condition is asked three times: success, error code 0 and a manifest
        // on disk belong together, and a refused write must leave no manifest that could pass for
        // a stored show.
        QCOMPARE(written, error == 0);
        QCOMPARE(RVK_Ranvik::getLastError(), error);
        QCOMPARE(QFile::exists(memory.filePath(QStringLiteral("manifest.json"))), error == 0);
        if (error != 0)
            QVERIFY(!RVK_Ranvik::getLastErrorDescription().toQString().isEmpty());
    }

    // Progress reaches the callbacks on the thread that writes; a removed
    // callback hears nothing more.
    void progressOnTheCallingThread()
    {
        RVK_Device *box = libRVH()->plugDevice(standAloneDevice(11, QJsonObject{}));
        ProgressRecorder recorder;
        // The interface is handed the recorder's address, so the recorder has to stay alive until
        // removeCallBackOnProgress below.
        nsa(box)->addCallBackOnProgress(&recorder);
        std::unique_ptr<RVK_NsaShow> show = smallShow(4, 1);
        std::thread::id writer;
        bool written = false;
        // The thread fills writer, written and, through the callback, the recorder without locks.
        // This is sound because the main thread touches none of them until join() has returned.
        std::thread thread([&] {
            writer = std::this_thread::get_id();
            written = nsa(box)->writeShowToMemory(show.get(), RVK_WString("Show1"), true);
        });
        thread.join();
        QVERIFY(written);
        // Checked before last(), which needs a list that is not empty.
        QVERIFY(!recorder.messages.isEmpty());
        QCOMPARE(recorder.messages.last(), QStringLiteral("status Show written"));
        for (const std::thread::id &id : recorder.threads)
            QVERIFY(id == writer);
        // The count is taken before the callback is removed. The second write is the same as the
        // first and would add messages if the recorder were still registered.
        const int heard = recorder.messages.size();
        nsa(box)->removeCallBackOnProgress(&recorder);
        nsa(box)->writeShowToMemory(show.get(), RVK_WString("Show1"), true);
        QCOMPARE(recorder.messages.size(), heard);
    }

    // Files come only from inside the device's memory.
    void readFilePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("found");

        // Both separators lead to the same file, so a path with a backslash must work on a host
        // whose own separator is a slash.
        QTest::newRow("backslash") << "Show1\\show.pxr" << true;
        QTest::newRow("slash") << "Show1/show.pxr" << true;
        QTest::newRow("missing") << "Show1/other.pxr" << false;
        QTest::newRow("parent") << "../secret" << false;
        // This path would end at a file that does exist inside the memory. It is still refused, so
        // a parent step is enough for refusal wherever it leads.
        QTest::newRow("parent inside") << "Show1/../manifest.json" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("drive") << "C:\\Show1\\show.pxr" << false;
        // Show1 exists after the write but is a folder, and only files can be read.
        QTest::newRow("folder") << "Show1" << false;
        // The name lies inside the memory while the link's target lies in another folder, so
        // checking the text of the path alone would not catch it.
        QTest::newRow("link out") << "Show1/outside" << false;
        QTest::newRow("empty") << "" << false;
    }
    void readFilePaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, found);
        QTemporaryDir memory;
        // A second folder outside the device's memory holds the target of the link, so that
        // reading through it would succeed if links were followed freely.
        QTemporaryDir elsewhere;
        QFile secret(elsewhere.filePath(QStringLiteral("secret")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("not for the device");
        // Closing flushes the text to disk. Otherwise a read through the link could come back
        // empty and look like a refusal.
        secret.close();
        RVK_Device *box = libRVH()->plugDevice(standAloneDevice(12, QJsonObject{{"memoryFolder", memory.path()}}));
        std::unique_ptr<RVK_NsaShow> show = smallShow(4, 1);
        const QByteArray project("<PROJECT/>");
        QVERIFY(show->addCustomFile(RVK_WString("show.pxr"), RVK_ByteArray(project.constData(), size_t(project.size()))));
        QVERIFY(nsa(box)->writeShowToMemory(show.get(), RVK_WString("Show1"), true));
        // The link can only be made after the write: the memory folder starts empty, QFile::link
        // creates no parent folders, and it is the write that brings Show1 into being.
        QVERIFY(QFile::link(secret.fileName(), memory.filePath(QStringLiteral("Show1/outside"))));

        auto *files = static_cast<RVK_FileManagerInterface *>(box->getInterface(RVK_Interface::FileManager));
        RVK_ByteArray bytes;
        QCOMPARE(files->readFile(RVK_WString(path.toStdWString()), bytes, true), found);
        // A found file must come back byte for byte, and a refused path must leave the output
        // empty, so a caller who ignores the return value gets no stray content.
        if (found)
            QCOMPARE(QByteArray(bytes.data(), int(bytes.size())), project);
        else
            QCOMPARE(bytes.size(), size_t(0));
    }

    // A second show replaces the first one's files.
    void writeReplacesTheImage()
    {
        QTemporaryDir memory;
        RVK_Device *box = libRVH()->plugDevice(standAloneDevice(13, QJsonObject{{"memoryFolder", memory.path()}}));
        std::unique_ptr<RVK_NsaShow> first = smallShow(4, 1);
        // Only the first show carries this file. The second is written under the same project name
        // without it, so a write that merely added files would leave it behind.
        first->addCustomFile(RVK_WString("show.pxr"), RVK_ByteArray("a", 1));
        QVERIFY(nsa(box)->writeShowToMemory(first.get(), RVK_WString("Show1"), true));
        std::unique_ptr<RVK_NsaShow> second = smallShow(4, 2);
        QVERIFY(nsa(box)->writeShowToMemory(second.get(), RVK_WString("Show1"), true));
        QVERIFY(!QFile::exists(memory.filePath(QStringLiteral("Show1/show.pxr"))));
        // The manifest has to describe the second show alone: two scenes, not the three of both
        // shows together, and no entry for the dropped file.
        QFile manifest(memory.filePath(QStringLiteral("manifest.json")));
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        const QJsonObject image = QJsonDocument::fromJson(manifest.readAll()).object();
        QCOMPARE(image.value("version").toInt(), 1);
        QCOMPARE(image.value("scenes").toArray().size(), 2);
        QVERIFY(image.value("files").toArray().isEmpty());
    }

    // Bounds: a refused value changes nothing and says why.
    void settersCheckBounds()
    {
        // Four channels make 0 to 3 the valid indexes, so 4 is the first one refused in the
        // channel checks below.
        RVK_NsaShow show(4);
        RVK_NsaStep step(&show);
        // Clears what earlier calls may have left, so that the code 2 read below must come from
        // the refused setValue.
        RVK_Ranvik::setLastError(0);
        QVERIFY(step.setValue(3, 200));
        QVERIFY(!step.setValue(4, 1));
        QCOMPARE(RVK_Ranvik::getLastError(), 2);
        QVERIFY(!step.setValue(-1, 1));
        // The refused writes at 4 and -1 have neither grown the list nor touched a neighbour; only
        // the accepted value at index 3 is there.
        QCOMPARE(step.values(), (std::vector<quint8>{0, 0, 0, 200}));
        QVERIFY(!step.setFadeTime(-40));
        // The refused negative time leaves the fade time at its initial 0 and is not clamped or
        // stored.
        QCOMPARE(step.getFadeTime(), 0);
        QVERIFY(step.setFadeTime(45));
        // A time need not be a whole number of ticks: 45 is accepted and counts as 4.
        QCOMPARE(step.getFadeTick(), 4);

        QVERIFY(!show.channelSetting(4));
        // Channel 3 exists but its partner 4 does not, and one bad half is enough to refuse the
        // pair.
        QVERIFY(!show.addHighPrecisionChannel(3, 4));
        QVERIFY(!show.addPatchIoEntry(new RVK_NsaPatchIoEntryDmx(0, 500, 13, 0, 1)));
        QVERIFY(show.patchIoEntries().empty());
        QVERIFY(!show.setZonesMergeMode(3));
        QVERIFY(!show.addCustomFile(RVK_WString("../x"), RVK_ByteArray("a", 1)));

        // This zone is added to the show and so comes from the heap. The zone called other is
        // never added, which is why it can live on the stack.
        auto *zone = new RVK_NsaZone(&show, false);
        QVERIFY(show.addZone(zone));
        QVERIFY(!zone->setAffectedChannel(4, true));
        QVERIFY(zone->setAffectedChannel(2, true));
        QCOMPARE(zone->affectedChannels(), std::vector<int>{2});
        RVK_NsaZone other(&show, false);
        auto *scene = new RVK_NsaScene(&show, zone);
        // The scene belongs to zone, and a start scene has to be one of the zone's own.
        QVERIFY(!other.setStartScene(scene));
        QVERIFY(!scene->setLoopCount(-1));
        // A new scene has no step places, so even index 0 is refused. The refused step stays with
        // the caller, here on the stack.
        RVK_NsaStep orphan(&show);
        QVERIFY(!scene->setStep(0, &orphan));
        QVERIFY(scene->setStepCount(2));
        auto *kept = new RVK_NsaStep(&show);
        QVERIFY(scene->setStep(1, kept));
        // One step may not sit in two places of a scene, since the scene would then own it twice.
        QVERIFY(!scene->setStep(0, kept));
        // removeStep() hands the step back to the caller, who has to delete it. For an index with
        // no step it answers null, as the call with 5 shows.
        QCOMPARE(scene->removeStep(1), kept);
        delete kept;
        QVERIFY(!scene->removeStep(5));
        QVERIFY(show.addScene(scene));
        // Adding a scene twice is refused for the same reason as a step in two places: it must be
        // released once.
        QVERIFY(!show.addScene(scene));
        // The scene's zone was never added to the show, so the scene is refused although index 3
        // is free. It stays on the stack and must not be taken over.
        RVK_NsaScene stranger(&show, &other);
        QVERIFY(!show.insertScene(&stranger, 3));
    }

    // Everything given to the show goes with it, also twice over.
    void deleteAndCleanTwice()
    {
        // The show is filled with one of each kind of content before it is emptied, including a
        // trigger whose condition points at a scene the show also owns.
        std::unique_ptr<RVK_NsaShow> show = smallShow(8, 3);
        auto *trigger = new RVK_NsaTriggerConditionAction(show.get());
        auto *end = new RVK_NsaConditionOnNsaStateSceneEnd;
        end->setScene(show->scenes().front());
        trigger->addTrigger(end);
        trigger->addAction(new RVK_NsaActionNextScene);
        show->addTca(trigger);
        show->addPatchIoEntry(new RVK_NsaPatchIoEntryDmx(0, 0, 8, 0, 1));
        show->addHighPrecisionChannel(0, 1);
        show->channelSetting(0)->setChannelType(25);
        show->deleteAndCleanContents();
        // The second call finds nothing left. It would delete freed objects if the first had kept
        // any pointer.
        show->deleteAndCleanContents();
        QCOMPARE(show->getZonesCount(), 0);
        QVERIFY(show->scenes().empty());
        QVERIFY(show->triggers().empty());
        QVERIFY(show->patchIoEntries().empty());
        // The number of channels is fixed for the show and survives the cleaning; only the
        // settings of the channels go back to NoType.
        QCOMPARE(show->getChannelsCount(), 8);
        QCOMPARE(show->channelSetting(0)->channelType(), int(RVK_ChannelSetting::NoType));
    }

    // Scenes are numbered by the device's table or in show order, and an
    // inserted index is kept.
    void sceneIndexes()
    {
        RVK_NsaShow show(4);
        auto *a = new RVK_NsaZone(&show, false);
        auto *b = new RVK_NsaZone(&show, false);
        show.addZone(a);
        show.addZone(b);
        std::vector<RVK_NsaScene *> scenes;
        // The zones are mixed on purpose: with the order a, b, a, b, b, numbering by zone and
        // numbering by show order give different results.
        for (RVK_NsaZone *zone : {a, b, a, b, b}) {
            scenes.push_back(new RVK_NsaScene(&show, zone));
            QVERIFY(show.addScene(scenes.back()));
        }
        // Two zones of ten places each, so the scenes of b start at 10.
        const RVK_SceneIndex table(2, 10);
        show.reIndexScenes(&table);
        std::vector<int> indexes;
        for (RVK_NsaScene *scene : scenes)
            indexes.push_back(scene->showIndex());
        // Zone a takes 0 and 1, zone b takes 10, 11 and 12, each in the order its scenes were
        // added. Read back in show order this is 0, 10, 1, 11, 12.
        QCOMPARE(indexes, (std::vector<int>{0, 10, 1, 11, 12}));
        // Without a table the scenes count through in show order, so the fifth one moves from 12
        // to 4.
        show.reIndexScenes(nullptr);
        QCOMPARE(scenes.back()->showIndex(), 4);
        QCOMPARE(a->getAffectedScenes(), (std::vector<RVK_NsaScene *>{scenes[0], scenes[2]}));

        auto *placed = new RVK_NsaScene(&show, a);
        QVERIFY(show.insertScene(placed, 40));
        QCOMPARE(placed->showIndex(), 40);
        auto *clash = new RVK_NsaScene(&show, a);
        QVERIFY(!show.insertScene(clash, 40));
        // The index was taken, so the show refused the scene and the test still owns it.
        delete clash;
    }

    // The scenes of one zone are built on eight threads while the scenes of
    // another are registered: construction touches no shared state.
    void scenesBuiltOnEightThreads()
    {
        RVK_NsaShow show(64);
        auto *built = new RVK_NsaZone(&show, false);
        auto *registered = new RVK_NsaZone(&show, false);
        show.addZone(built);
        show.addZone(registered);
        // Plain threads: the race checker sees their start and join.
        std::vector<RVK_NsaScene *> made(64, nullptr);
        // Each builder writes only its own elements of made, which has its full size from the
        // start. No element is shared and the vector never reallocates, so no lock is needed.
        std::vector<std::thread> builders;
        for (int t = 0; t < 8; ++t) {
            builders.emplace_back([&show, &made, built, t] {
                // Thread t builds scenes t, t + 8, t + 16 and so on, eight in all. Thread 1, for
                // example, builds 1, 9, 17 up to 57.
                for (int k = t; k < 64; k += 8) {
                    auto *scene = new RVK_NsaScene(&show, built);
                    scene->setName(RVK_WString(std::to_string(k)));
                    scene->setStepCount(4);
                    for (int s = 0; s < 4; ++s) {
                        auto *step = new RVK_NsaStep(&show);
                        step->setValue(k, quint8(s));
                        step->setWaitTime(40 * s);
                        scene->setStep(s, step);
                    }
                    made[size_t(k)] = scene;
                }
            });
        }
        // The results are gathered and checked after the join. A failing QVERIFY here would return
        // at once and destroy threads still running, which ends the program.
        bool registeredAll = true;
        for (int i = 0; i < 32; ++i)
            registeredAll = show.addScene(new RVK_NsaScene(&show, registered)) && registeredAll;
        for (std::thread &builder : builders)
            builder.join();
        QVERIFY(registeredAll);
        for (RVK_NsaScene *scene : made)
            QVERIFY(show.addScene(scene));
        // 32 scenes registered during the building plus the 64 added afterwards.
        QCOMPARE(int(show.scenes().size()), 96);
        QCOMPARE(int(built->getAffectedScenes().size()), 64);
        // Scene 17 set channel 17 of step s to s, so step 3 must hold 3. A mix-up between threads
        // would show here as another value.
        QCOMPARE(made[17]->getStep(3)->value(17), quint8(3));
    }
};

// The test class is declared in a .cpp file, so its moc code has to be included below, after the
// class.
ZEN_TEST_GUILESS_MAIN(TestRvkStandAlone)

#include "tst_RVK_StandAlone.moc"

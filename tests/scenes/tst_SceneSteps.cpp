// Step precomputation: the key list that decides how many records a scene
// gets, and the steps file, read back by an independent reader in Python.
#include "CFixtureAddr.h"
#include "CRack.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneKeyTimeComputer.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CStep.h"

#include "FileSizeLimit.h"
#include "QTimerLocker.h"
#include "SceneTestRig.h"
#include "ZenTestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

class LengthRack : public CRackForScene
{
public:
    LengthRack(CSceneLive *scene, int durationMs) : CRackForScene(scene), m_duration(durationMs) {}
    QString typeText() const override { return kindText(KindColor); }
    VEXTime duration() const override { return VEXTime::fromMSecs(m_duration); }
    void render(FixtureDataHash &, qint64, float) override {}
    int type() const override { return KindColor; }
    CRackForScene *clone(CSceneLive *owner) const override { return new LengthRack(owner, m_duration); }

private:
    int m_duration;
};

// "f:w" pairs of ticks, one per step.
CRackForSceneWithSteps *stepsRack(CSceneLive *scene, const QList<QPair<int, int>> &steps)
{
    auto *rack = new CRackForSceneWithSteps(scene);
    for (const auto &fw : steps) {
        auto *step = new CStep(scene);
        step->setFadeTime(VEXTime::fromEngineTicks(fw.first));
        step->setWaitTime(VEXTime::fromEngineTicks(fw.second));
        rack->addStep(step, -1);
    }
    return rack;
}

} // namespace

class tst_SceneSteps : public QObject
{
    Q_OBJECT

    std::unique_ptr<SceneTestRig> m_rig;
    QTemporaryDir m_folder;

    QJsonObject readBack(const QString &path)
    {
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {SceneTestRig::dataPath(QStringLiteral("playback/read_steps.py")), path});
        if (!python.waitForFinished(30000) || python.exitCode() != 0) {
            qWarning() << python.readAllStandardError();
            return QJsonObject();
        }
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }

private slots:
    void initTestCase()
    {
        m_rig = std::make_unique<SceneTestRig>();
        QVERIFY(m_folder.isValid());
        CSceneLive::setStepsFolder(m_folder.path());
    }

    void keyList_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<int>>("stepTicks");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QList<int>>("keys");
        // Steps of 1 s, 2 s and 0.5 s: keys at 0, then the running sums.
        QTest::newRow("three steps") << "steps" << QList<int>{25, 50, 12} << 3 << QList<int>{0, 25, 75, 87};
        QTest::newRow("no racks") << "static" << QList<int>() << 1 << QList<int>{1};
        // A 2 s effect: one key at 50 that counts every tick before it.
        QTest::newRow("effect of 2 s") << "effect" << QList<int>{50} << 50 << QList<int>{50};
        // 100 000 ticks of one step: a key 64 500 ticks in.
        QTest::newRow("long step") << "steps" << QList<int>{100000} << 2 << QList<int>{0, 64500, 100000};
        QTest::newRow("longest step") << "steps" << QList<int>{179998, 1} << 4
                                      << QList<int>{0, 64500, 129000, 179998, 179999};
    }
    void keyList()
    {
        QFETCH(QString, kind);
        QFETCH(QList<int>, stepTicks);
        QFETCH(int, frames);
        QFETCH(QList<int>, keys);
        CSceneLive scene;
        if (kind == QLatin1String("effect")) {
            scene.insertRack(new LengthRack(&scene, stepTicks.first() * 40), -1);
        } else if (kind == QLatin1String("steps")) {
            QList<QPair<int, int>> steps;
            for (int t : stepTicks) // a step keeps at most 89 999 ticks each of fade and wait
                steps << qMakePair(qMax(0, t - 89999), qMin(t, 89999));
            scene.insertRack(stepsRack(&scene, steps), -1);
        }
        CSceneKeyTimeComputer computer(scene);
        QList<int> got;
        for (const CSceneKeyTimeComputer::Key &k : computer.keys())
            got << k.tick;
        QCOMPARE(got, keys);
        QCOMPARE(computer.frameCount(), frames);
    }

    void stepsFileLayout()
    {
        CShowLive show;
        show.SetUniverseCount(3);
        auto *scene = new CSceneLive;
        show.InsertScene(scene, -1);
        scene->setUuid(QStringLiteral("5ce0e5ce-0000-4000-8000-0000000000e1"));
        CRackForSceneWithSteps *rack = stepsRack(scene, {{0, 25}, {5, 50}, {2, 10}});
        scene->insertRack(rack, -1);
        SceneTestRig::putLevel(rack->step(0)->editFixtureDatas(), m_rig->a.get(), 1.0f);
        SceneTestRig::putLevel(rack->step(1)->editFixtureDatas(), m_rig->b.get(), 1.0f);
        scene->tick();
        QVERIFY(scene->writeStepsFile());
        const QString path = m_folder.filePath(scene->uuid() + QStringLiteral(".emp"));
        QCOMPARE(scene->stepsFilePath(), path);
        QCOMPARE(scene->stepsFile()->fileName(), path);
        // The channels of the fixtures in the output table: fixture A's.
        QVERIFY(!scene->channels().isEmpty());

        const QJsonObject file = readBack(path);
        QCOMPARE(file.value("count").toInt(), 3);
        QCOMPARE(file.value("size").toInt(), 4 + 3 * (13 + 3 * 512));
        const QJsonArray records = file.value("records").toArray();
        const int fades[] = {0, 5, 2};
        const int waits[] = {25, 50, 10};
        for (int i = 0; i < 3; ++i) {
            const QJsonObject r = records.at(i).toObject();
            QCOMPARE(r.value("frame").toInt(), i);
            QCOMPARE(r.value("fade").toInt(), fades[i]);
            QCOMPARE(r.value("wait").toInt(), waits[i]);
            QCOMPARE(r.value("universes").toInt(), 3);
        }
        // Master dimmer at full: channel 1 of universe 1 for A, 20 for B.
        QCOMPARE(records.at(0).toObject().value("lit").toArray(), QJsonArray({QJsonArray({1, 1, 255})}));
        QCOMPARE(records.at(1).toObject().value("lit").toArray(), QJsonArray({QJsonArray({1, 20, 255})}));
        QCOMPARE(records.at(2).toObject().value("lit").toArray(), QJsonArray());
    }

    void effectSceneIsSampledPerTick()
    {
        CShowLive show;
        auto *scene = new CSceneLive;
        show.InsertScene(scene, -1);
        scene->insertRack(new LengthRack(scene, 2000), -1);
        QVERIFY(scene->writeStepsFile());
        const QJsonObject file = readBack(scene->stepsFilePath());
        QCOMPARE(file.value("count").toInt(), 50);
        const QJsonArray records = file.value("records").toArray();
        QCOMPARE(records.size(), 50);
        for (int i = 0; i < 50; ++i) {
            const QJsonObject r = records.at(i).toObject();
            QCOMPARE(r.value("frame").toInt(), i);
            QCOMPARE(r.value("fade").toInt(), 1);
            QCOMPARE(r.value("wait").toInt(), 0);
        }
    }

    // The stand-alone export samples a scene that the engine plays, renders
    // and stops on its own thread meanwhile, as a show goes on while the
    // memory is written. In a ThreadSanitizer build this is the race of the
    // copy against stop() and the tick's output; the file is whole either way.
    void exportBesideTheEngine()
    {
        CShowLive show;
        auto *scene = new CSceneLive;
        show.InsertScene(scene, -1);
        scene->setUuid(QStringLiteral("5ce0e5ce-0000-4000-8000-0000000000e6"));
        scene->insertRack(new LengthRack(scene, 400), -1);
        SceneTestRig::putLevel(scene->fixtureDatas(), m_rig->a.get(), 1.0f);
        std::atomic<bool> exporting{true};
        std::atomic<int> ticks{0};
        std::thread engine([&] {
            while (exporting.load()) {
                {
                    QTimerLocker tick("tst_SceneSteps::engine ");
                    scene->play();
                    scene->tick();
                    scene->stop();
                }
                ++ticks;
                std::this_thread::yield();
            }
        });
        QList<bool> written;
        for (int i = 0; i < 5; ++i)
            written << scene->writeStepsFile();
        exporting = false;
        engine.join();
        QCOMPARE(written, QList<bool>({true, true, true, true, true}));
        QVERIFY(ticks.load() > 0);
        QCOMPARE(readBack(scene->stepsFilePath()).value("count").toInt(), 10);
    }

    // A step longer than a device record is cut into pieces; the records
    // never name a step the scene does not have.
    void longStepIsCut()
    {
        CShowLive show;
        auto *scene = new CSceneLive;
        show.InsertScene(scene, -1);
        CRackForSceneWithSteps *rack = stepsRack(scene, {{80000, 20000}, {0, 1}});
        scene->insertRack(rack, -1);
        SceneTestRig::putLevel(rack->step(0)->editFixtureDatas(), m_rig->a.get(), 1.0f);
        QCOMPARE(CSceneKeyTimeComputer(*scene).frameCount(), 3);
        QVERIFY(scene->writeStepsFile());
        const QJsonObject file = readBack(scene->stepsFilePath());
        QCOMPARE(file.value("count").toInt(), 3);
        const QJsonArray records = file.value("records").toArray();
        // 100 000 ticks: 64 500 of fade, then 15 500 of fade and 20 000 of
        // wait, then the one-tick step.
        const int fades[] = {64500, 15500, 0};
        const int waits[] = {0, 20000, 1};
        for (int i = 0; i < 3; ++i) {
            const QJsonObject r = records.at(i).toObject();
            QCOMPARE(r.value("frame").toInt(), i);
            QCOMPARE(r.value("fade").toInt(), fades[i]);
            QCOMPARE(r.value("wait").toInt(), waits[i]);
        }
        QCOMPARE(records.at(1).toObject().value("lit").toArray(), QJsonArray({QJsonArray({1, 1, 255})}));
        QCOMPARE(records.at(2).toObject().value("lit").toArray(), QJsonArray());
    }

    void fileNameNeedsAWellFormedUuid_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "5ce0e5ce-0000-4000-8000-0000000000e2" << true;
        QTest::newRow("braced") << "{5ce0e5ce-0000-4000-8000-0000000000e3}" << true;
        QTest::newRow("climbs out") << "../../5ce0e5ce-0000-4000-8000-0000000000e4" << false;
        QTest::newRow("one brace") << "{5ce0e5ce-0000-4000-8000-0000000000e5" << false;
        QTest::newRow("name") << "intro" << false;
    }
    void fileNameNeedsAWellFormedUuid()
    {
        QFETCH(QString, uuid);
        QFETCH(bool, accepted);
        CShowLive show;
        auto *scene = new CSceneLive;
        show.InsertScene(scene, -1);
        scene->setUuid(uuid);
        QCOMPARE(scene->writeStepsFile(), accepted);
        QCOMPARE(scene->stepsFilePath().isEmpty(), !accepted);
        if (accepted)
            QVERIFY(QFile::exists(m_folder.filePath(uuid + QStringLiteral(".emp"))));
        QVERIFY(!QFile::exists(m_folder.filePath(QStringLiteral("../5ce0e5ce-0000-4000-8000-0000000000e4.emp"))));
    }

    void staleFileIsReplaced()
    {
        CShowLive show;
        auto *scene = new CSceneLive;
        show.InsertScene(scene, -1);
        const QString path = scene->stepsFilePath();
        {
            QFile stale(path);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write(QByteArray(5000, 'x'));
        }
        QVERIFY(scene->writeStepsFile());
        QVERIFY(scene->writeStepsFile()); // twice overwrites
        const QJsonObject file = readBack(path);
        QCOMPARE(file.value("count").toInt(), 1);
        QCOMPARE(file.value("size").toInt(), 4 + 13 + CFixtureAddr::universeCount() * 512);
    }

    void failedWriteIsReported()
    {
        CShowLive show;
        auto *scene = new CSceneLive;
        show.InsertScene(scene, -1);
        // A folder that is a file cannot hold the steps file.
        const QString blocker = m_folder.filePath(QStringLiteral("blocker"));
        {
            QFile f(blocker);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        CSceneLive::setStepsFolder(blocker);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Impossible d'ouvrir le fichier|could not be written")));
        const bool written = scene->writeStepsFile();
        CSceneLive::setStepsFolder(m_folder.path());
        QVERIFY(!written);

        // A stale file that cannot be removed (it is a folder) is no success
        // either.
        QVERIFY(QDir(m_folder.path()).mkdir(scene->uuid() + QStringLiteral(".emp")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Impossible d'ouvrir le fichier")));
        QVERIFY(!scene->writeStepsFile());
    }

    // The file's last bytes only meet a full disk when they leave its
    // buffer: such a write is a failure and leaves no cut file to be read
    // as the scene's steps.
    void fullDiskIsReported()
    {
        CShowLive show;
        auto *scene = new CSceneLive;
        show.InsertScene(scene, -1);
        const QString path = scene->stepsFilePath();
        QVERIFY(scene->writeStepsFile());
        QVERIFY(QFileInfo(path).size() > 16);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be written")));
        bool written = true;
        {
            const zentest::FileSizeLimit full(16);
            QVERIFY(full.isActive());
            written = scene->writeStepsFile();
        }
        QVERIFY(!written);
        QVERIFY(!QFile::exists(path));
        QVERIFY(QDir(m_folder.path()).entryList({scene->uuid() + QStringLiteral("*")}, QDir::Files | QDir::Hidden).isEmpty());
    }
};

ZEN_TEST_MAIN(tst_SceneSteps)
#include "tst_SceneSteps.moc"

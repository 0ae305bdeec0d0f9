// A steps scene gives the same bytes whatever order its tables hold their
// records in. The same steps, read back from the XML they write, play with
// their tables as the reader leaves them, in the fixtures' UUID order (the
// file's, which is not the patch's here) and in reverse patch order, while
// the patch changes under them; every universe byte of every tick must
// agree. A table read from a file walks in the order of the show's own
// table, which the engine merges every scene into.
#include <QtTest>

#include "CDmxBufferSet.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXFixture.h"
#include "CFixtureAddr.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "CZentrova5Project.h"
#include "QGlobalIni.h"
#include "QTimerLocker.h"
#include "QVexColor.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"
#include "ZenTestMain.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <memory>

namespace {

constexpr int kLamps = 8;
constexpr int kSteps = 3;
constexpr int kTicks = 40;
constexpr int kEditTick = 13;
constexpr int kLampChannels = 6;

QString dataPath(const QString &name)
{
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/") + name).absoluteFilePath();
}

// UUID numbers of the lamps in patch order: neither the patch's order nor
// its reverse.
constexpr int kUuidNumbers[kLamps + 1] = {5, 2, 8, 1, 7, 3, 6, 4, 0};

QString uuidOf(int n)
{
    return QStringLiteral("{%1-0000-4000-8000-00000000beef}").arg(n + 1, 8, 10, QLatin1Char('0'));
}

enum class Made {
    // As the reader leaves it.
    ReadFromFile,
    // As the file lists it.
    UuidOrder,
    Reversed,
};

enum class PatchEdit {
    None,
    // A lamp patched in front of the others, put into every step.
    Added,
    // The third lamp taken out of the patch; the steps keep its records.
    Removed,
    // The first lamp moved behind the last one.
    Moved,
};

// Step k's values for lamp i; some lamps sit out some steps. Sixteenths and
// eighths: a file keeps them exactly.
CDmxFixtureData *stepRecord(CFixture *fixture, int i, int k)
{
    auto *record = new CDmxFixtureData(fixture);
    record->setBeamDimmer(float((i * 3 + k * 5) % 17) / 16.0f, -1);
    record->setBeamColor(QVexColor::fromRgbF(float(i % 8) / 8.0f, float(k) / 4.0f, float((i + k) % 4) / 4.0f, 1.0f),
                         -1);
    if ((i + k) % 3 == 0)
        record->setBeamIris(float(k + 1) / 4.0f, -1);
    return record;
}

bool inStep(int i, int k)
{
    return (i + 2 * k) % 5 != 4;
}

} // namespace

Q_DECLARE_METATYPE(PatchEdit)

class tst_StepsTableOrder : public QObject
{
    Q_OBJECT

    qint64 m_now = 20000000;
    QTemporaryDir m_dir;
    std::unique_ptr<CFPXFixture> m_profile;
    CZentrova5Project *m_project = nullptr;
    QList<CDmxFixture *> m_lamps;
    // Taken out of the patch, which leaves them to whoever took them out.
    QList<CDmxFixture *> m_removed;

    void makeProject()
    {
        m_project = new CZentrova5Project(false);
        m_project->setParallelScenes(false);
        m_project->appendBank(new CSceneBank);
        m_lamps.clear();
        for (int i = 0; i < kLamps; ++i) {
            auto *lamp = new CDmxFixture(m_profile.get());
            lamp->setUuid(uuidOf(kUuidNumbers[i]));
            lamp->setAddress(CDmxAddr(quint16(1 + kLampChannels * (i + 1)), 1));
            m_project->AddFixture(lamp);
            m_lamps.append(lamp);
        }
        m_project->computeScenes();
    }

    // Every step read back from the XML it writes, as opening a project
    // reads it, then its table laid out as the row asks.
    CSceneLive *stepsScene(Made made)
    {
        FixtureDataHash uuidOrder;
        QList<CFixture *> byUuid(m_lamps.cbegin(), m_lamps.cend());
        std::sort(byUuid.begin(), byUuid.end(),
                  [](const CFixture *a, const CFixture *b) { return a->uuid() < b->uuid(); });
        for (CFixture *lamp : qAsConst(byUuid))
            uuidOrder.insert(lamp, nullptr);
        FixtureDataHash reversed;
        for (int i = kLamps - 1; i >= 0; --i)
            reversed.insert(m_lamps.at(i), nullptr);

        auto *scene = new CSceneLive;
        scene->releaseSettings().releaseMode = SceneReleaseSettings::Off;
        auto *rack = new CRackForSceneWithSteps(scene);
        for (int k = 0; k < kSteps; ++k) {
            CStep written(scene);
            written.setFadeTime(VEXTime::fromEngineTicks(k == 1 ? 0 : 4 + k));
            written.setWaitTime(VEXTime::fromEngineTicks(3));
            for (int i = 0; i < kLamps; ++i) {
                if (inStep(i, k))
                    written.editFixtureDatas().insert(m_lamps.at(i), stepRecord(m_lamps.at(i), i, k));
            }
            QByteArray xml;
            QXmlStreamWriter writer(&xml);
            written.writeXml(writer);
            QXmlStreamReader reader(xml);
            reader.readNextStartElement();
            auto *step = new CStep(scene);
            if (!step->readXml(reader))
                qWarning() << "step not read";
            if (made == Made::UuidOrder)
                step->editFixtureDatas().arrangeLike(uuidOrder);
            else if (made == Made::Reversed)
                step->editFixtureDatas().arrangeLike(reversed);
            rack->addStep(step, -1);
        }
        scene->insertRack(rack, -1);
        m_project->addScene(m_project->banks().first(), scene);
        return scene;
    }

    void edit(PatchEdit edit, CSceneLive *scene)
    {
        QTimerLocker lock("tst_StepsTableOrder::edit");
        auto *rack = dynamic_cast<CRackForSceneWithSteps *>(scene->rack(0));
        switch (edit) {
        case PatchEdit::None:
            break;
        case PatchEdit::Added: {
            auto *lamp = new CDmxFixture(m_profile.get());
            lamp->setUuid(uuidOf(kUuidNumbers[kLamps]));
            lamp->setAddress(CDmxAddr(1, 1));
            m_project->AddFixture(lamp);
            for (int k = 0; k < kSteps; ++k)
                rack->step(k)->editFixtureDatas().insert(lamp, stepRecord(lamp, kLamps, k));
            break;
        }
        case PatchEdit::Removed:
            m_project->DeleteFixture(m_lamps.at(2));
            m_removed.append(m_lamps.at(2));
            break;
        case PatchEdit::Moved:
            m_project->ChangeAddress(m_lamps.at(0), CDmxAddr(quint16(1 + kLampChannels * (kLamps + 2)), 1), true);
            break;
        }
    }

    // Every byte of the first universe after every tick of the scene's play.
    QByteArray played(Made made, PatchEdit patchEdit)
    {
        makeProject();
        CSceneLive *scene = stepsScene(made);
        m_project->startScene(scene, false);
        QByteArray bytes;
        for (int t = 0; t < kTicks; ++t) {
            if (t == kEditTick)
                edit(patchEdit, scene);
            m_now += 40;
            m_project->computeScenes();
            m_project->CalculateDmx();
            bytes.append(m_project->universeBuffers().buffers.at(0).left(kLampChannels * (kLamps + 3)));
        }
        return bytes;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
        setBeamImageSize(36);
        CFixtureAddr::setUniverseMaximum(100);
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        CSceneLive::setClock([this] { return m_now; });
        m_profile = std::make_unique<CFPXFixture>(dataPath(QStringLiteral("EngineLamp.xml")), false);
        QCOMPARE(m_profile->channelCount(), kLampChannels);
    }

    void cleanup()
    {
        delete m_project;
        m_project = nullptr;
        qDeleteAll(m_removed);
        m_removed.clear();
    }

    void cleanupTestCase()
    {
        m_profile.reset();
        CSceneLive::setClock(nullptr);
        QGlobalIni::setFilePath(QString());
    }

    void sameBytesInAnyOrder_data()
    {
        QTest::addColumn<PatchEdit>("patchEdit");
        QTest::newRow("patch as read") << PatchEdit::None;
        QTest::newRow("lamp added in front") << PatchEdit::Added;
        QTest::newRow("lamp taken out") << PatchEdit::Removed;
        QTest::newRow("lamp moved to the end") << PatchEdit::Moved;
    }

    void sameBytesInAnyOrder()
    {
        QFETCH(PatchEdit, patchEdit);
        const QByteArray read = played(Made::ReadFromFile, patchEdit);
        cleanup();
        const QByteArray inUuidOrder = played(Made::UuidOrder, patchEdit);
        cleanup();
        const QByteArray reversed = played(Made::Reversed, patchEdit);
        // Lit at all, and changing as the steps go by.
        QVERIFY(std::any_of(read.cbegin(), read.cend(), [](char c) { return c != 0; }));
        const int frame = read.size() / kTicks;
        QVERIFY(read.mid(5 * frame, frame) != read.mid(8 * frame, frame));
        QCOMPARE(inUuidOrder, read);
        QCOMPARE(reversed, read);
    }

    // The file lists a step's records by UUID; read back, they walk in the
    // order of the show's table.
    void readTableWalksLikeTheShow()
    {
        makeProject();
        CSceneLive *scene = stepsScene(Made::ReadFromFile);
        const auto *rack = dynamic_cast<const CRackForSceneWithSteps *>(scene->rack(0));
        QVERIFY(rack);
        QList<CFixture *> show;
        for (auto it = m_project->fixtureData().cbegin(); it != m_project->fixtureData().cend(); ++it)
            show << it.key();
        for (const CStep *step : rack->steps()) {
            QList<CFixture *> expected;
            for (CFixture *fixture : qAsConst(show)) {
                if (step->fixtureDatas().contains(fixture))
                    expected << fixture;
            }
            QCOMPARE(step->fixtureDatas().keys(), expected);
        }
    }
};

ZEN_TEST_MAIN(tst_StepsTableOrder)
#include "tst_StepsTableOrder.moc"

// The show's scene list, its playing list with the start and stop of scenes,
// the universe buffers, and one engine computation of the playing scenes.
#include <memory>

#include "CFixtureBeam.h"
#include "CMappingItem.h"
#include "CSceneLive.h"
#include "CShowLive.h"

#include "SceneTestRig.h"
#include "ZenTestMain.h"

#include <QtTest>

namespace {

// A core builder whose createScene hands out a new CSceneLive, so that NewScene has something to
// put into the show.
class SceneMakingBuilder : public QtVexCoreBuilder
{
public:
    CScene *createScene() override { return new CSceneLive; }
};

} // namespace

// The tests share one fake clock, m_now, which moves only where a test adds to it. Its value
// carries over from one test to the next, so the tests rest on differences in time and not on
// absolute values.
class tst_CShowWithScene : public QObject
{
    Q_OBJECT

    qint64 m_now = 5000;
    std::unique_ptr<SceneTestRig> m_rig;

    // Returns a raw heap pointer that nobody owns yet; the tests pass it straight to InsertScene.
    static CSceneLive *named(const QString &name, bool enabled = true)
    {
        auto *s = new CSceneLive;
        s->setName(name);
        s->setEnabled(enabled);
        return s;
    }

private slots:
    void initTestCase()
    {
        // The lambda reads m_now through this, so the clock must not outlive the test object.
        // cleanupTestCase takes it back.
        CSceneLive::setClock([this] { return m_now; });
        m_rig = std::make_unique<SceneTestRig>();
    }
    void cleanupTestCase() { CSceneLive::setClock(nullptr); }

    void insertAndDelete()
    {
        CShowLive show;
        // Index -1 appends and 0 puts a scene in front, so the five inserts below give the order
        // zero, one, two, three, four.
        CScene *one = show.InsertScene(named(QStringLiteral("one")), -1);
        show.InsertScene(named(QStringLiteral("two")), -1);
        show.InsertScene(named(QStringLiteral("three")), -1);
        CScene *four = show.InsertScene(named(QStringLiteral("four")), -1);
        CScene *zero = show.InsertScene(named(QStringLiteral("zero")), 0);
        QCOMPARE(show.GetNumberofScene(false), 5);
        QCOMPARE(show.GetScene(0), zero);
        QCOMPARE(show.GetScene(4), four);
        // An index outside the list, above or below, gives null.
        QCOMPARE(show.GetScene(5), nullptr);
        QCOMPARE(show.GetScene(-1), nullptr);
        QCOMPARE(one->show(), static_cast<CShowWithScene *>(&show));

        // Deleting takes the scene off the list and clears its show but does not free it, which is
        // why the scene can still be used below and is deleted by hand at the end.
        QVERIFY(show.DeleteScene(one));
        QCOMPARE(one->show(), nullptr);
        QCOMPARE(show.GetNumberofScene(false), 4);
        // Not in the list: still true, and the scene forgets the show.
        one->setShow(&show);
        QVERIFY(show.DeleteScene(one));
        QCOMPARE(one->show(), nullptr);
        delete one;
    }

    void countsAndLookups()
    {
        CShowLive show;
        // Two scenes share a name and only the second is enabled, so each lookup shows whether the
        // flag was respected.
        show.InsertScene(named(QStringLiteral("Intro"), false), -1);
        show.InsertScene(named(QStringLiteral("Intro")), -1);
        QCOMPARE(show.GetNumberofScene(false), 2);
        QCOMPARE(show.GetNumberofScene(true), 1);
        QCOMPARE(show.GetSceneIndex(QStringLiteral("Intro"), false), 0);
        // The flag decides which scene may match, but the index still counts in the full list: 1,
        // although this is the first enabled scene.
        QCOMPARE(show.GetSceneIndex(QStringLiteral("Intro"), true), 1);
        QCOMPARE(show.GetSceneIndex(QStringLiteral("Outro"), false), -1);
        QCOMPARE(show.getScenes(true).count(), 1);
        QCOMPARE(show.getScenes(true).sceneAt(0), show.GetScene(1));
        QCOMPARE(show.getScenes(false).count(), 2);
    }

    void newSceneComesFromTheBuilder()
    {
        CShowLive show;
        // The base builder makes no scenes.
        QCOMPARE(show.NewScene(), nullptr);
        QtVexCoreBuilder *previous = QtVexCore::instance()->coreBuilder();
        QtVexCore::instance()->setCoreBuilder(new SceneMakingBuilder);
        CScene *s = show.NewScene();
        // The builder is put back before the checks, because a failing QVERIFY or QCOMPARE returns
        // from the function at once. previous only tells whether a builder was set; a fresh base
        // builder goes in, not the old pointer.
        QtVexCore::instance()->setCoreBuilder(previous ? new QtVexCoreBuilder : nullptr);
        QVERIFY(s);
        QCOMPARE(s->name(), QStringLiteral("New Scene"));
        // NewScene also inserts what it made: the scene knows its show and is found at index 0.
        QCOMPARE(s->show(), static_cast<CShowWithScene *>(&show));
        QCOMPARE(show.GetScene(0), s);
    }

    void playingListAddsOnceButPlaysAgain()
    {
        CShowLive show;
        auto *s = static_cast<CSceneLive *>(show.InsertScene(new CSceneLive, -1));
        show.addPlayingScene(s);
        // Moved away from 0 so that the restart by the second add can be seen.
        s->setPosition(20.0);
        show.addPlayingScene(s);
        QCOMPARE(show.playingScenes().size(), 1);
        QCOMPARE(s->position(), 0.0); // played from the start again
        // Taking a scene off the playing list also stops it.
        show.removePlayingScene(s);
        QVERIFY(show.playingScenes().isEmpty());
        QVERIFY(!s->isPlaying());
    }

    void universeBuffersOnlyGrow()
    {
        CShowLive show;
        show.SetUniverseCount(4);
        QCOMPARE(show.universeBuffers().buffers.size(), 4);
        // A smaller count keeps the buffers already made: 2 universes, still 4 buffers.
        show.SetUniverseCount(2);
        QCOMPARE(show.GetUniverseCount(), 2);
        QCOMPARE(show.universeBuffers().buffers.size(), 4);
        // One universe more than 2 still fits into the four buffers, so none is added.
        show.AddUniverse();
        QCOMPARE(show.universeBuffers().buffers.size(), 4);
        // The byte 77 marks the second buffer, so that the lookup below can be recognised. Number
        // 257 finds the buffer at index 1, which fits 257 = 256 + 1, while 255 has none among the
        // four.
        show.universeBuffers().buffers[1][0] = char(77);
        QVERIFY(show.GetUniverseBuffer(257));
        QCOMPARE(quint8(show.GetUniverseBuffer(257)->at(0)), quint8(77));
        QCOMPARE(show.GetUniverseBuffer(255), nullptr);
        QCOMPARE(show.GetUniverseBuffer(1)->size(), 512);
    }

    // Each row is a fade setup and a string of actions, with the state expected after the last
    // one. In fadeState, 1 stands for fading in, 2 for fading out and 0 for neither.
    void startAndStop_data()
    {
        QTest::addColumn<int>("fadeIn");
        QTest::addColumn<int>("fadeOut");
        QTest::addColumn<bool>("flash");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<int>("fadeState");
        QTest::addColumn<bool>("listed");
        // s = start, x = stop, t = one engine tick of 40 ms.
        QTest::newRow("start fades in") << 400 << 0 << false << "s" << 1 << true;
        QTest::newRow("start again cancels the fade") << 400 << 0 << false << "ss" << 0 << true;
        // A fade of 400 ms takes ten ticks of 40 ms; the string has more than that, and the scene
        // stays listed at its full level.
        QTest::newRow("fade-in runs out") << 400 << 0 << false << "stttttttttttt" << 0 << true;
        // Released from the level reached: without a fade-out it leaves.
        QTest::newRow("stop while fading in") << 400 << 0 << false << "sx" << 0 << false;
        QTest::newRow("flash stop while fading in") << 400 << 0 << true << "sx" << 0 << false;
        QTest::newRow("stop while fading in fades out") << 400 << 400 << false << "stttx" << 2 << true;
        // Three ticks bring the scene 120 ms into its 400 ms fade-in, a level of 0.3. The fade-out
        // starts from there, so the four ticks (160 ms) are enough to end it, where a fade from
        // full level would need ten.
        QTest::newRow("that fade-out runs out") << 400 << 400 << false << "stttxtttt" << 0 << false;
        QTest::newRow("stop fades out") << 0 << 400 << false << "sx" << 2 << true;
        QTest::newRow("fade-out runs out") << 0 << 400 << false << "sxtttttttttttt" << 0 << false;
        QTest::newRow("stop without fade") << 0 << 0 << false << "sx" << 0 << false;
    }
    void startAndStop()
    {
        QFETCH(int, fadeIn);
        QFETCH(int, fadeOut);
        QFETCH(bool, flash);
        QFETCH(QString, actions);
        QFETCH(int, fadeState);
        QFETCH(bool, listed);
        CShowLive show;
        auto *s = static_cast<CSceneLive *>(show.InsertScene(new CSceneLive, -1));
        s->setFadeInTime(VEXTime::fromMSecs(fadeIn));
        s->setFadeOutTime(VEXTime::fromMSecs(fadeOut));
        s->liveSettings().setFlash(flash);
        show.computeScenes(); // the engine's first tick measures nothing
        for (QChar a : actions) {
            if (a == QLatin1Char('s'))
                show.startScene(s, true);
            else if (a == QLatin1Char('x'))
                show.stopScene(s, true);
            else {
                // The clock moves before the computation, so that this tick measures 40 ms.
                m_now += 40;
                show.computeScenes();
            }
        }
        QCOMPARE(s->fadeState(), fadeState);
        // A scene that is fading out is still listed and still playing; both end together when the
        // fade is over.
        QCOMPARE(show.isPlayingScene(s), listed);
        QCOMPARE(s->isPlaying(), listed);
    }

    // A circle takes the beam at its centre, not the one in a corner of its
    // bounding box.
    void mappingAreaFollowsItsOutline()
    {
        CShowLive show;
        CFixture *a = m_rig->a.get();
        CFixture *b = m_rig->b.get();
        // With both fixtures at the origin, a beam's position is its offset from its fixture.
        // Subtracting that offset later puts the beam itself on a chosen point.
        a->setPosition(QPoint(0, 0));
        b->setPosition(QPoint(0, 0));
        const QPoint offsetA = a->beamAt(0)->position2D();
        const QPoint offsetB = b->beamAt(0)->position2D();
        // A's first beam lands 2 px inside the top-left corner of the box
        // (300, 300)-(500, 500), B's first beam at its centre.
        a->setPosition(QPoint(302, 302) - offsetA);
        b->setPosition(QPoint(400, 400) - offsetB);
        QVERIFY(show.AddFixture(a));
        QVERIFY(show.AddFixture(b));
        // The outline is drawn in a unit square and stretched by the item's size. At 200 x 200 it
        // is a circle of radius 100 around (400, 400); the point (302, 302) is about 139 away from
        // the centre, inside the box but outside the circle.
        QPainterPath circle;
        circle.addEllipse(QRectF(0, 0, 1, 1));
        // The area's owner is a mapping rack; here the test.
        std::unique_ptr<CMappingItem> owned(new CMappingItem(circle, CMappingItem::Circle));
        CMappingItem *item = owned.get();
        item->setSize(QSize(200, 200));
        item->setPos(QPoint(300, 300));
        show.appendMappingItem(item);
        item->beams().append(a->beamAt(1)); // stale entries go
        show.RefreshMappingAreas();
        QVERIFY(item->beams().contains(b->beamAt(0)));
        QVERIFY(!item->beams().contains(a->beamAt(0)));
        QVERIFY(show.containsMappingItem(item));
        // The show owns its fixtures; the rig keeps these.
        show.DeleteFixture(a);
        show.DeleteFixture(b);
    }

    void mergesPlayingScenes()
    {
        CShowLive show;
        auto *s = static_cast<CSceneLive *>(show.InsertScene(new CSceneLive, -1));
        SceneTestRig::put(s->fixtureDatas(), m_rig->a.get(), 0.7f);
        auto *fading = static_cast<CSceneLive *>(show.InsertScene(new CSceneLive, -1));
        SceneTestRig::put(fading->fixtureDatas(), m_rig->b.get(), 0.8f);
        fading->setFadeInTime(VEXTime::fromMSecs(400));
        // The first computation only sets the time base. Without it the 40 ms step below would not
        // be measured and the fade would not have advanced.
        show.computeScenes();
        show.startScene(s, false);
        show.startScene(fading, false);
        m_now += 40;
        show.computeScenes();
        // A scene without a fade-in gives its full value from the first tick.
        QCOMPARE(SceneTestRig::dimmerOf(show.fixtureData(), m_rig->a.get()), 0.7f);
        // 40 of 400 ms into the fade-in, from the rest value 0: a tenth.
        QVERIFY(qAbs(SceneTestRig::dimmerOf(show.fixtureData(), m_rig->b.get()) - 0.08f) < 1e-5f);
    }
};

ZEN_TEST_MAIN(tst_CShowWithScene)
#include "tst_CShowWithScene.moc"

#include "CEngine.h"
#include "CKoProject.h"
#include "EngineObjectRig.h"

#include <QtTest>

#include "ZenTestMain.h"

class TestEngineFrame : public QObject
{
    Q_OBJECT

private slots:
    // The render size follows the view through the quality, never higher
    // than 800 pixels; an unknown quality keeps the size there was.
    void renderSize_data()
    {
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QSizeF>("expected");
        const QSizeF previous(320, 200);
        QTest::newRow("high, 1600 high") << QSizeF(1000, 1600) << 32 << QSizeF(500, 800);
        QTest::newRow("high, 800 high") << QSizeF(1000, 800) << 32 << QSizeF(1000, 800);
        QTest::newRow("medium, 600 x 400") << QSizeF(600, 400) << 8 << QSizeF(500, 333);
        QTest::newRow("medium, 1200 high") << QSizeF(1800, 1200) << 8 << QSizeF(1500 * 800.0 / 1200, 1000 * 800.0 / 1200);
        QTest::newRow("low, 601 x 401") << QSizeF(601, 401) << 4 << QSizeF(300, 200);
        QTest::newRow("quality 16") << QSizeF(600, 400) << 16 << previous;
        QTest::newRow("quality 0") << QSizeF(600, 400) << 0 << previous;
    }

    void renderSize()
    {
        QFETCH(QSizeF, view);
        QFETCH(int, quality);
        QFETCH(QSizeF, expected);
        CEngine *engine = CEngine::instance();
        engine->setQuality(quality);
        engine->setRenderSize(320, 200);
        engine->setGBufferDirty(false);
        engine->setViewportSize(int(view.width()), int(view.height()), 2.0f);
        // Held as floats.
        QCOMPARE(engine->renderWidth(), float(expected.width()));
        QCOMPARE(engine->renderHeight(), float(expected.height()));
        QCOMPARE(engine->viewWidth(), float(view.width()));
        QCOMPARE(engine->viewHeight(), float(view.height()));
        QCOMPARE(engine->pixelRatio(), 2.0f);
        QVERIFY(engine->gBufferDirty());
    }

    // Each level eases a tenth of the way per step and snaps to its target
    // once it is within 0.01: 0.8 x 0.9^n first falls below it at n = 42.
    void levelsReachTheirTargets_data()
    {
        QTest::addColumn<int>("level"); // 0 ambient, 1 beams, 2 fog
        QTest::newRow("ambient") << 0;
        QTest::newRow("beams") << 1;
        QTest::newRow("fog") << 2;
    }

    void levelsReachTheirTargets()
    {
        QFETCH(int, level);
        CEngine *engine = CEngine::instance();
        engine->setAmbientLevel(0.2f);
        engine->setAmbientTarget(0.2f);
        engine->setBeamLevel(0.2f);
        engine->setBeamTarget(0.2f);
        engine->setFogLevel(0.2f);
        engine->setFogTarget(0.2f);
        const auto value = [&] {
            return level == 0 ? engine->ambientLevel() : level == 1 ? engine->beamLevel() : engine->fogLevel();
        };
        if (level == 0)
            engine->setAmbientTarget(1.0f);
        else if (level == 1)
            engine->setBeamTarget(1.0f);
        else
            engine->setFogTarget(1.0f);
        for (int step = 1; step <= 41; ++step) {
            engine->animate();
            QVERIFY2(value() < 1.0f, qPrintable(QString::number(step)));
        }
        QVERIFY(value() > 0.98f);
        engine->animate();
        QCOMPARE(value(), 1.0f);
        // The others stayed where they were.
        QCOMPARE(engine->ambientLevel() + engine->beamLevel() + engine->fogLevel(), 1.4f);
    }

    // The views draw again after a step in which a light looks different,
    // even with its DMX standing still: a ramp running in the light moves
    // its dimmer or its iris every step, a strobe shows and hides the beam.
    // A light holding still asks for nothing.
    void lightLookChangesRedraw_data()
    {
        using namespace enginerig;
        QTest::addColumn<QStringList>("channels");
        QTest::addColumn<int>("dmx");
        QTest::addColumn<int>("redraws");
        const auto running = [](int channelType, int presetType, int a, int b) {
            return QStringList{channel(channelType, presetSet({preset(presetType, 0, 255, params(a, b))}))};
        };
        QTest::newRow("dimmer held") << running(7, 4, 0, 100) << 200 << 0;
        QTest::newRow("iris ramp") << running(15, 14, 100, 100) << 9 << 6;
        QTest::newRow("dimmer ramp") << running(15, 6, 100, 100) << 9 << 6;
        // Dark one frame in three.
        QTest::newRow("strobe at 10 Hz") << running(15, 21, 100, 100) << 128 << 4;
    }

    void lightLookChangesRedraw()
    {
        QFETCH(QStringList, channels);
        QFETCH(int, dmx);
        QFETCH(int, redraws);
        enginerig::Rig rig;
        QVERIFY(rig.load(enginerig::profile(channels)));
        CKoProject *project = CKoProject::instance();
        project->addObjectTree(rig.fixture.get());
        rig.set(0, dmx);
        CEngine *engine = CEngine::instance();
        // Nothing else moves: the levels stand at their targets, no fog.
        engine->setFogEnabled(false);
        engine->setAmbientTarget(engine->ambientLevel());
        engine->setBeamTarget(engine->beamLevel());
        engine->setFogTarget(engine->fogLevel());
        QList<QObject *> views;
        // The first steps take in the DMX and place the new fixture.
        for (int k = 0; k < 3; ++k) {
            engine->animate();
            engine->takeRedraw(views);
        }
        int asked = 0;
        for (int k = 0; k < 6; ++k) {
            asked += engine->animate() ? 1 : 0;
            engine->takeRedraw(views);
        }
        delete project;
        QCOMPARE(asked, redraws);
    }

    // Suspending waits for nothing when no frame is under way and holds until
    // resumed; a clipboard copy is only a request until the next frame.
    void suspendAndClipboardRequest()
    {
        CEngine *engine = CEngine::instance();
        QVERIFY(!engine->isSuspended());
        engine->suspendRendering();
        QVERIFY(engine->isSuspended());
        engine->resumeRendering();
        QVERIFY(!engine->isSuspended());

        // A frame under way ends from the event loop before the suspension.
        engine->setRendering(true);
        QTimer::singleShot(10, [engine] { engine->setRendering(false); });
        engine->suspendRendering();
        QVERIFY(!engine->isRendering());
        QVERIFY(engine->isSuspended());
        engine->resumeRendering();

        QVERIFY(!engine->isClipboardCopyRequested());
        engine->requestClipboardCopy();
        QVERIFY(engine->isClipboardCopyRequested());
    }

    // The animation step hands the DMX values to the project's lights, and
    // not while a project is being read; the fog drifts a step each time.
    void stepReachesTheLights_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::newRow("running") << false;
        QTest::newRow("project being read") << true;
    }

    void stepReachesTheLights()
    {
        QFETCH(bool, loading);
        enginerig::Rig rig;
        QVERIFY(rig.load(enginerig::dimmerProfile(int(CFPXFixture::Strip))));
        CKoProject *project = CKoProject::instance();
        project->addObjectTree(rig.fixture.get());
        QVERIFY(project->lights().contains(rig.light()));
        // The dimmer closed, against the light's open start.
        rig.set(0, 0);
        const float before = rig.engineLight()->dimmer();
        project->setLoading(loading);
        CEngine *engine = CEngine::instance();
        const QVector3D drift = engine->fogMove();
        engine->animate();
        project->setLoading(false);
        const float seen = rig.engineLight()->dimmer();
        const QVector3D moved = engine->fogMove() - drift;
        delete project;
        QVERIFY(before > 0.0f);
        QCOMPARE(seen, loading ? before : 0.0f);
        QVERIFY((moved - QVector3D(0.4f, 0.4f, 1.0f)).length() < 1e-4f);
    }
};

ZEN_TEST_GUILESS_MAIN(TestEngineFrame)
#include "tst_EngineFrame.moc"

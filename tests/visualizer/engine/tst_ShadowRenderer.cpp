#include "CCamera.h"
#include "CEngine.h"
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "CShadowRenderer.h"
#include "EngineObjectRig.h"
#include "EngineView.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_1>
#include <QtTest>

#include "ZenTestMain.h"

#include <vector>

// One par 400 above the floor of the default room, shining down; a board
// may hang between it and the floor. The lamp sits some 30 below the
// fixture's origin.
class TestShadowRenderer : public QObject
{
    Q_OBJECT

private:
    // The stored clip z at the map's centre.
    static float centreOf(QOpenGLFramebufferObject *map)
    {
        QOpenGLFunctions_3_1 *gl = CEngine::instance()->gl();
        std::vector<float> texels(256 * 256, -1.0f);
        map->bind();
        gl->glReadBuffer(GL_COLOR_ATTACHMENT0);
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        gl->glReadPixels(0, 0, 256, 256, GL_RED, GL_FLOAT, texels.data());
        map->release();
        return texels[128 * 256 + 128];
    }

    // The par at 400 in the default room with shadows on or off, and the
    // board at 200 when asked for; false when the renderer did not start.
    static bool startStage(enginerig::Rig &rig, EngineView &view, CCamera &camera, bool shadows, bool board,
                           CKoObject3D **boardMade = nullptr)
    {
        if (!rig.load(enginerig::dimmerProfile(int(CFPXFixture::Trad))) || !startRoomView(view, camera))
            return false;
        CKoProject *project = CKoProject::instance();
        CEngine::instance()->setShadowsEnabled(shadows);
        rig.fixture->setPosition(QVector3D(0.0f, 400.0f, 0.0f));
        project->addObjectTree(rig.fixture.get());
        CKoObject3D *plank = nullptr;
        if (board) {
            plank = project->addObject3D(QStringLiteral(":/library/plane.dae"));
            plank->setPosition(QVector3D(0.0f, 200.0f, 0.0f));
            plank->setScale(QVector3D(300.0f, 1.0f, 300.0f));
        }
        project->rebuildRenderLists();
        if (boardMade)
            *boardMade = plank;
        return true;
    }

private slots:
    // What the pass draws for a set-up, and the depth it keeps where the
    // beam's axis meets the first surface.
    void mapsOfTheSetUps_data()
    {
        QTest::addColumn<bool>("shadows");
        QTest::addColumn<int>("dimmer");
        QTest::addColumn<bool>("board");
        QTest::addColumn<int>("drawn");
        QTest::addColumn<float>("low");
        QTest::addColumn<float>("high");
        QTest::newRow("shadows off: no map") << false << 255 << true << 0 << -1.0f << -1.0f;
        QTest::newRow("floor seen") << true << 255 << false << 1 << 360.0f << 400.0f;
        QTest::newRow("board nearer than the floor") << true << 255 << true << 1 << 160.0f << 200.0f;
        QTest::newRow("light off: no map") << true << 0 << true << 0 << -1.0f << -1.0f;
    }

    void mapsOfTheSetUps()
    {
        QFETCH(bool, shadows);
        QFETCH(int, dimmer);
        QFETCH(bool, board);
        QFETCH(int, drawn);
        QFETCH(float, low);
        QFETCH(float, high);
        enginerig::Rig rig;
        EngineView view;
        CCamera camera;
        QVERIFY(startStage(rig, view, camera, shadows, board));
        CEngine *engine = CEngine::instance();
        CKoProject *project = CKoProject::instance();
        rig.set(0, dimmer);
        rig.engineLight()->animate();
        project->setTransformsDirty(true);
        engine->animate();
        for (int i = 0; i < 5; ++i)
            view.grabFramebuffer();
        view.makeCurrent();
        const int maps = engine->shadowRenderer()->mapsDrawn();
        const float centre = drawn ? centreOf(rig.engineLight()->shadowMap()) : -1.0f;
        delete project;
        engine->setShadowsEnabled(false);
        engine->setCamera(nullptr);
        engine->releaseGL();
        view.doneCurrent();

        // Once: later frames in which nothing moved keep the map.
        QCOMPARE(maps, drawn);
        QVERIFY2(centre >= low && centre <= high, qPrintable(QString::number(double(centre))));
    }

    // A light that goes off keeps its last map, even when the scene changes
    // meanwhile; moving the lit light draws it again.
    void offLightKeepsItsMap()
    {
        enginerig::Rig rig;
        EngineView view;
        CCamera camera;
        CKoObject3D *plank = nullptr;
        QVERIFY(startStage(rig, view, camera, true, true, &plank));
        CEngine *engine = CEngine::instance();
        CKoProject *project = CKoProject::instance();
        const auto frames = [&](int dimmer) {
            rig.set(0, dimmer);
            rig.engineLight()->animate();
            project->setTransformsDirty(true);
            engine->animate();
            for (int i = 0; i < 3; ++i)
                view.grabFramebuffer();
            view.makeCurrent();
        };
        frames(255);
        const int first = engine->shadowRenderer()->mapsDrawn();
        const float lit = centreOf(rig.engineLight()->shadowMap());
        plank->setPosition(QVector3D(0.0f, 100.0f, 0.0f));
        engine->setSceneChanged(true);
        frames(0);
        const int whileOff = engine->shadowRenderer()->mapsDrawn();
        const float kept = centreOf(rig.engineLight()->shadowMap());
        rig.fixture->setPosition(QVector3D(0.0f, 450.0f, 0.0f));
        frames(255);
        const int again = engine->shadowRenderer()->mapsDrawn();
        const float moved = centreOf(rig.engineLight()->shadowMap());
        delete project;
        engine->setShadowsEnabled(false);
        engine->setCamera(nullptr);
        engine->releaseGL();
        view.doneCurrent();

        QCOMPARE(first, 1);
        QCOMPARE(whileOff, first);
        QCOMPARE(kept, lit);
        QCOMPARE(again, first + 1);
        // 450 above a board now 100 up.
        QVERIFY2(moved > 310.0f && moved < 350.0f, qPrintable(QString::number(double(moved))));
    }

    // With shadows off the light passes take in the light's move; switching
    // shadows on must still draw its map where the light is now, once.
    void switchingOnDrawsTheMaps()
    {
        enginerig::Rig rig;
        EngineView view;
        CCamera camera;
        QVERIFY(startStage(rig, view, camera, false, true));
        CEngine *engine = CEngine::instance();
        CKoProject *project = CKoProject::instance();
        const auto frames = [&] {
            for (int i = 0; i < 3; ++i)
                view.grabFramebuffer();
            view.makeCurrent();
        };
        rig.set(0, 255);
        rig.engineLight()->animate();
        project->setTransformsDirty(true);
        engine->animate();
        frames();
        rig.fixture->setPosition(QVector3D(0.0f, 450.0f, 0.0f));
        project->setTransformsDirty(true);
        engine->animate();
        frames();
        const int whileOff = engine->shadowRenderer()->mapsDrawn();
        engine->setShadowsEnabled(true);
        frames();
        const int switchedOn = engine->shadowRenderer()->mapsDrawn();
        const float centre = centreOf(rig.engineLight()->shadowMap());
        frames();
        const int later = engine->shadowRenderer()->mapsDrawn();
        delete project;
        engine->setShadowsEnabled(false);
        engine->setCamera(nullptr);
        engine->releaseGL();
        view.doneCurrent();

        QCOMPARE(whileOff, 0);
        QCOMPARE(switchedOn, 1);
        QCOMPARE(later, 1);
        // 450 above the board at 200.
        QVERIFY2(centre > 210.0f && centre < 250.0f, qPrintable(QString::number(double(centre))));
    }
};

ZEN_TEST_MAIN(TestShadowRenderer)
#include "tst_ShadowRenderer.moc"

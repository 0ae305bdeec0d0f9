#include "CCamera.h"
#include "CEngine.h"
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "EngineObjectRig.h"
#include "EngineView.h"
#include "GBuffer.h"

#include <QtTest>

#include "ZenTestMain.h"

#include <cmath>

// One par with dimmer and red, green and blue 400 above the floor of the
// default room shining down, with no ambient light: whatever the floor shows
// in the scene target is the spot light's projection.
class TestSpotProjection : public QObject
{
    Q_OBJECT

private slots:
    // The floor under the lamp and a floor point well beside the cone, for
    // each set-up: which lights the pass drew and what the floor shows.
    void floorPixels_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<bool>("shadows");
        QTest::addColumn<int>("drawn");
        QTest::addColumn<bool>("underLit");
        QTest::addColumn<int>("strongest"); // 0 red, 2 blue, -1 any
        QTest::newRow("white") << QStringLiteral("white") << false << 1 << true << -1;
        QTest::newRow("red") << QStringLiteral("red") << false << 1 << true << 0;
        QTest::newRow("blue") << QStringLiteral("blue") << false << 1 << true << 2;
        QTest::newRow("light off") << QStringLiteral("off") << false << 0 << false << -1;
        QTest::newRow("luminous value 0") << QStringLiteral("no flux") << false << 0 << false << -1;
        QTest::newRow("invisible fixture") << QStringLiteral("hidden") << false << 0 << false << -1;
        QTest::newRow("camera inside the frustum") << QStringLiteral("inside") << false << 1 << true << -1;
        // The lamp's own body is left out of its map and nothing else stands
        // in the cone: shadows on must not darken the floor.
        QTest::newRow("shadows on, nothing in the way") << QStringLiteral("white") << true << 1 << true << -1;
    }

    void floorPixels()
    {
        QFETCH(QString, setUp);
        QFETCH(bool, shadows);
        QFETCH(int, drawn);
        QFETCH(bool, underLit);
        QFETCH(int, strongest);
        enginerig::Rig rig;
        EngineView view;
        CCamera camera;
        QVERIFY(rig.load(enginerig::profile(
            {enginerig::channel(7, enginerig::presetSet({enginerig::preset(4, 0, 255, enginerig::params(0, 100))})),
             enginerig::channel(25), enginerig::channel(26), enginerig::channel(27)},
            int(CFPXFixture::Trad))));
        QVERIFY(startRoomView(view, camera));
        CEngine *engine = CEngine::instance();
        CKoProject *project = CKoProject::instance();
        engine->setAmbientLevel(0.0f);
        engine->setAmbientTarget(0.0f);
        const bool keptShadows = engine->shadowsEnabled();
        engine->setShadowsEnabled(shadows);
        rig.fixture->setPosition(QVector3D(0.0f, 400.0f, 0.0f));
        project->addObjectTree(rig.fixture.get());
        rig.set(0, setUp == QLatin1String("off") ? 0 : 255);
        rig.set(1, setUp == QLatin1String("blue") ? 0 : 255);
        rig.set(2, setUp == QLatin1String("red") || setUp == QLatin1String("blue") ? 0 : 255);
        rig.set(3, setUp == QLatin1String("red") ? 0 : 255);
        if (setUp == QLatin1String("no flux"))
            rig.light()->setLux(0);
        if (setUp == QLatin1String("hidden"))
            rig.fixture->setVisible(false);
        // From high at the side looking down at the floor, or from inside the
        // cone just under the lamp looking straight down.
        camera.setView(setUp == QLatin1String("inside")
                           ? SCameraView{float(1.5 * M_PI), 0.0f, QVector3D(0.0f, 0.0f, 250.0f)}
                           : SCameraView{float(1.2 * M_PI), 0.0f, QVector3D(0.0f, 0.0f, 1200.0f)});
        rig.engineLight()->animate();
        project->setTransformsDirty(true);
        engine->animate();
        engine->setAmbientLevel(0.0f);
        for (int i = 0; i < 5; ++i)
            view.grabFramebuffer();
        view.makeCurrent();
        const QVector3D under(0.0f, 0.0f, 0.0f);
        // The cone of 16 degrees meets the floor in a circle of radius 56:
        // the picture's border must not smear past it.
        const QVector3D beside(150.0f, 0.0f, 0.0f);
        const QVector4D lit = targetPixelAt(engine->sceneBuffer(), camera, under);
        const QVector4D dark = targetPixelAt(engine->sceneBuffer(), camera, beside);
        const QVector4D albedo = targetPixelAt(engine->gBuffer()->framebuffer(), camera, under, GL_COLOR_ATTACHMENT2);
        const float level = rig.engineLight()->output(false, false).w();
        const int lights = engine->spotLightsDrawn();
        delete project;
        engine->setShadowsEnabled(keptShadows);
        engine->setCamera(nullptr);
        engine->releaseGL();
        view.doneCurrent();

        const QString seen = QStringLiteral("under (%1 %2 %3) beside (%4 %5 %6) albedo %7 level %8")
                                 .arg(double(lit.x())).arg(double(lit.y())).arg(double(lit.z()))
                                 .arg(double(dark.x())).arg(double(dark.y())).arg(double(dark.z()))
                                 .arg(double(albedo.x())).arg(double(level));
        QCOMPARE(lights, drawn);
        QVERIFY2((lit.toVector3D().length() > 0.05f) == underLit, qPrintable(seen));
        QVERIFY2(dark.toVector3D().length() < 0.01f, qPrintable(seen));
        if (underLit) {
            // 400 units away the unclamped attenuation is over 4: the floor
            // shows more than its albedo times the light's level.
            QVERIFY2(lit.toVector3D().length() > albedo.toVector3D().length() * level * 1.5f, qPrintable(seen));
        }
        if (strongest >= 0) {
            for (int c = 0; c < 3; ++c)
                QVERIFY2(c == strongest || lit[c] < lit[strongest], qPrintable(seen));
        }
    }

    // A wide par (60 degrees) and a board hung at 200 off the axis, seen
    // from straight above: with shadows on the floor in the board's shadow
    // stays dark while the board itself, the nearest surface in its own
    // map, is still lit; with shadows off both are lit.
    void boardShadow_data()
    {
        QTest::addColumn<bool>("shadows");
        QTest::newRow("shadows on") << true;
        QTest::newRow("shadows off") << false;
    }

    void boardShadow()
    {
        QFETCH(bool, shadows);
        enginerig::Rig rig;
        EngineView view;
        CCamera camera;
        QVERIFY(rig.load(enginerig::profile(
            {enginerig::channel(7, enginerig::presetSet({enginerig::preset(4, 0, 255, enginerig::params(0, 100))}))},
            int(CFPXFixture::Trad), 60)));
        QVERIFY(startRoomView(view, camera));
        CEngine *engine = CEngine::instance();
        CKoProject *project = CKoProject::instance();
        engine->setAmbientLevel(0.0f);
        engine->setAmbientTarget(0.0f);
        const bool keptShadows = engine->shadowsEnabled();
        engine->setShadowsEnabled(shadows);
        rig.fixture->setPosition(QVector3D(0.0f, 400.0f, 0.0f));
        project->addObjectTree(rig.fixture.get());
        CKoObject3D *board = project->addObject3D(QStringLiteral(":/library/plane.dae"));
        board->setPosition(QVector3D(100.0f, 200.0f, 0.0f));
        board->setScale(QVector3D(60.0f, 1.0f, 60.0f));
        project->rebuildRenderLists();
        rig.set(0, 255);
        camera.setView(SCameraView{float(1.5 * M_PI), 0.0f, QVector3D(0.0f, 0.0f, 900.0f)});
        rig.engineLight()->animate();
        project->setTransformsDirty(true);
        engine->animate();
        engine->setAmbientLevel(0.0f);
        for (int i = 0; i < 5; ++i)
            view.grabFramebuffer();
        view.makeCurrent();
        const QVector4D onBoard = targetPixelAt(engine->sceneBuffer(), camera, QVector3D(100.0f, 200.0f, 0.0f));
        const QVector4D behind = targetPixelAt(engine->sceneBuffer(), camera, QVector3D(190.0f, 0.0f, 0.0f));
        const QVector4D open = targetPixelAt(engine->sceneBuffer(), camera, QVector3D(-190.0f, 0.0f, 0.0f));
        delete project;
        engine->setShadowsEnabled(keptShadows);
        engine->setCamera(nullptr);
        engine->releaseGL();
        view.doneCurrent();

        const QString seen = QStringLiteral("board %1, behind it %2, open floor %3")
                                 .arg(double(onBoard.x())).arg(double(behind.x())).arg(double(open.x()));
        QVERIFY2(onBoard.x() > 0.05f, qPrintable(seen));
        QVERIFY2(open.x() > 0.05f, qPrintable(seen));
        QVERIFY2((behind.x() > 0.05f) == !shadows, qPrintable(seen));
    }
};

ZEN_TEST_MAIN(TestSpotProjection)
#include "tst_SpotProjection.moc"

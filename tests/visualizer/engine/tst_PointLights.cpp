#include "CCamera.h"
#include "CEngine.h"
#include "CKoProject.h"
#include "EngineObjectRig.h"
#include "EngineView.h"

#include <QtTest>

#include "ZenTestMain.h"

// Lights without a beam (strips, matrices) light their surroundings through
// a volume round them; beam lights are left to their projection, and a
// dark light costs nothing. With the ambient light off, the room shows only
// where such a light reaches.
class TestPointLights : public QObject
{
    Q_OBJECT

private slots:
    void volumesAndLitRoom_data()
    {
        QTest::addColumn<int>("fixtureType");
        QTest::addColumn<int>("dimmer");
        QTest::addColumn<int>("volumes");
        QTest::newRow("strip, full") << int(CFPXFixture::Strip) << 255 << 1;
        QTest::newRow("strip, dimmer closed") << int(CFPXFixture::Strip) << 0 << 0;
        QTest::newRow("matrix, full") << int(CFPXFixture::Matrix) << 255 << 1;
        QTest::newRow("moving head, full") << int(CFPXFixture::Head) << 255 << 0;
    }

    void volumesAndLitRoom()
    {
        QFETCH(int, fixtureType);
        QFETCH(int, dimmer);
        QFETCH(int, volumes);
        using namespace enginerig;
        Rig rig;
        QVERIFY(rig.load(dimmerProfile(fixtureType)));
        EngineView view;
        CCamera camera;
        QVERIFY(startRoomView(view, camera));
        CEngine *engine = CEngine::instance();
        CKoProject *project = CKoProject::instance();
        rig.fixture->setPosition(QVector3D(0.0f, 60.0f, 0.0f));
        project->addObjectTree(rig.fixture.get());
        QVERIFY(project->lights().contains(rig.light()));
        rig.set(0, dimmer);
        rig.engineLight()->animate();
        engine->setAmbientLevel(0.0f);
        engine->setAmbientTarget(0.0f);
        // A head's beam in the haze would light pixels of its own.
        const float beams = engine->beamLevel();
        engine->setBeamLevel(0.0f);
        engine->setBeamTarget(0.0f);
        project->setTransformsDirty(true);
        engine->animate();
        QImage frame;
        for (int i = 0; i < 40; ++i)
            frame = view.grabFramebuffer();
        const int drawn = engine->pointVolumesDrawn();
        int lit = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                lit += qGray(frame.pixel(x, y)) > 8;

        view.makeCurrent();
        delete project;
        engine->setCamera(nullptr);
        engine->setAmbientTarget(0.2f);
        engine->setBeamLevel(beams);
        engine->setBeamTarget(beams);
        engine->releaseGL();
        view.doneCurrent();

        QCOMPARE(drawn, volumes);
        if (volumes > 0)
            QVERIFY2(lit > 50, qPrintable(QString::number(lit)));
        else
            QCOMPARE(lit, 0);
    }
};

ZEN_TEST_MAIN(TestPointLights)
#include "tst_PointLights.moc"

/*
 * Renders a moving head's lens and a bloomed picture off screen, reads the pixels back and checks
 * their brightness. Each test takes its rows from the slot of the same name ending in _data. Both
 * work through the one shared CEngine, so a slot first starts a view, then draws, copies the
 * results into plain values and images, and releases the engine's GL side while the view's context
 * is still current. The results are compared last, since a failing QtTest check returns from the
 * slot at once and would skip that teardown.
 */
#include "BloomFilter.h"
#include "CCamera.h"
#include "CEngine.h"
#include "CKoProject.h"
#include "EngineObjectRig.h"
#include "EngineView.h"
#include "GlowBuffers.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_1>
#include <QtTest>

#include "ZenTestMain.h"

class TestGlowBuffers : public QObject
{
    Q_OBJECT

private slots:
    // A moving head's lens glows in its light's colour while the lamp is
    // open and stays black when it is dark; either way it is drawn once,
    // over the scene's depth.
    void lensesInTheirLightsColour_data()
    {
        QTest::addColumn<int>("dimmer");
        QTest::addColumn<bool>("glows");
        QTest::newRow("open") << 255 << true;
        QTest::newRow("dimmer closed") << 0 << false;
    }

    void lensesInTheirLightsColour()
    {
        QFETCH(int, dimmer);
        QFETCH(bool, glows);
        using namespace enginerig;
        Rig rig;
        QVERIFY(rig.load(dimmerProfile(int(CFPXFixture::Head))));
        EngineView view;
        CCamera camera;
        QVERIFY(startRoomView(view, camera));
        CEngine *engine = CEngine::instance();
        CKoProject *project = CKoProject::instance();
        // Looking up at the head from under the floor, 300 below it.
        camera.setView(SCameraView{float(M_PI / 2.0), 0.0f, QVector3D(0.0f, 0.0f, 300.0f)});
        project->addObjectTree(rig.fixture.get());
        rig.set(0, dimmer);
        rig.engineLight()->animate();
        project->setTransformsDirty(true);
        engine->animate();
        for (int i = 0; i < 40; ++i)
            view.grabFramebuffer();
        // Reading a framebuffer back needs the view's context to be current; the number and the
        // image taken here no longer depend on it.
        view.makeCurrent();
        const int lenses = engine->glowBuffers()->lensesDrawn();
        const QImage lens = engine->glowBuffers()->lensBuffer()->toImage(false);
        int covered = 0;
        int coloured = 0;
        for (int y = 0; y < lens.height(); ++y)
            for (int x = 0; x < lens.width(); ++x) {
                const QRgb pixel = lens.pixel(x, y);
                // A dark lens still writes alpha, so it counts as covered but not as coloured: the
                // closed dimmer row needs covered above 0 and coloured equal to 0. A grey of 16 or
                // less passes as black.
                covered += qAlpha(pixel) > 0;
                coloured += qGray(pixel) > 16;
            }
        delete project;
        // The camera is a local of this slot, so the engine has to let go of it before the slot
        // returns.
        engine->setCamera(nullptr);
        engine->releaseGL();
        view.doneCurrent();

        // Still 1 after forty frames, so the count is not a running total.
        QCOMPARE(lenses, 1);
        QVERIFY2(covered > 0, qPrintable(QString::number(covered)));
        QCOMPARE(coloured > 0, glows);
    }

    // The bloom spreads a bright spot into its surroundings and leaves a
    // dark picture dark.
    void bloomSpreadsBrightSpots_data()
    {
        QTest::addColumn<bool>("spot");
        QTest::newRow("bright spot") << true;
        QTest::newRow("dark") << false;
    }

    void bloomSpreadsBrightSpots()
    {
        QFETCH(bool, spot);
        EngineView view;
        QVERIFY(startQuietView(view));
        CEngine *engine = CEngine::instance();
        const QSize size(64, 64);
        QOpenGLFramebufferObject source(size, QOpenGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
        QOpenGLFramebufferObject target(size, QOpenGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
        QOpenGLFunctions_3_1 *gl = engine->gl();
        source.bind();
        gl->glViewport(0, 0, 64, 64);
        gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        if (spot) {
            gl->glEnable(GL_SCISSOR_TEST);
            // glClear obeys the scissor box, so this paints a white square over pixels 28 to 35 in
            // both directions and leaves the rest black.
            gl->glScissor(28, 28, 8, 8);
            gl->glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            // The scissor test and the clear colour are context state that would otherwise carry
            // over into the filter's drawing.
            gl->glDisable(GL_SCISSOR_TEST);
            gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        }
        source.release();
        gl->glDisable(GL_DEPTH_TEST);
        {
            BloomFilter bloom(size);
            bloom.apply(&source, &target);
        }
        // Not flipped, so the image rows keep GL's order and match the scissor coordinates.
        const QImage result = target.toImage(false);
        engine->releaseGL();
        view.doneCurrent();

        // The glow alone: strongest on the spot, fading six pixels off its
        // edge, nothing in the far corner.
        const int centre = qGray(result.pixel(32, 32));
        const int beside = qGray(result.pixel(42, 32));
        const int corner = qGray(result.pixel(2, 2));
        if (spot) {
            QVERIFY2(beside > 4, qPrintable(QString::number(beside)));
            QVERIFY2(centre > beside, qPrintable(QStringLiteral("%1 %2").arg(centre).arg(beside)));
        } else {
            QCOMPARE(centre, 0);
            QCOMPARE(beside, 0);
        }
        QVERIFY2(corner < 4, qPrintable(QString::number(corner)));
    }
};

ZEN_TEST_MAIN(TestGlowBuffers)
#include "tst_GlowBuffers.moc"

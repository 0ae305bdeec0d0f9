/*
 * Checks the aids drawn over the scene: the size and picking colours of the handles, the selection
 * box, and the placement and texture of the grid. Handle scale and grid placement are
 * calculations, called statically and compared as numbers. The other three slots draw into a 128 x
 * 128 framebuffer and judge the result by the pixels of an image copied from it, which outlives
 * the GL objects. There the drawer and the target live in an inner scope that ends before
 * releaseGL and doneCurrent, so that they are destroyed while the context is still current.
 */
#include "CCamera.h"
#include "CEngine.h"
#include "CGizmo.h"
#include "CShader.h"
#include "EngineView.h"
#include "GlRig.h"
#include "CKoConfiguration.h"
#include "CKoProject.h"
#include "GridDrawer.h"
#include "HandleDrawer.h"
#include "Ko2_Style.h"
#include "SelectionBoxDrawer.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_1>
#include <QtTest>

#include "ZenTestMain.h"

namespace {

// Looking along +z at the origin from the distance, settled.
void HandleDrawer_lookFrom(CCamera &camera, float distance)
{
    camera.setView(SCameraView{0.0f, 0.0f, QVector3D(0.0f, 0.0f, distance)});
    for (int i = 0; i < 80; ++i)
        camera.update(false);
}

// Binds the 128 x 128 target and clears it to opaque black.
void HandleDrawer_clear(QOpenGLFramebufferObject &target)
{
    // Needs a current context, and leaves the target bound with its viewport set; the caller draws
    // next and then releases it. The callers rely on the black ground to tell drawn pixels from
    // untouched ones.
    target.bind();
    QOpenGLFunctions_3_1 *gl = CEngine::instance()->gl();
    gl->glViewport(0, 0, 128, 128);
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

} // namespace

class TestHandleDrawer : public QObject
{
    Q_OBJECT

private slots:
    // Far from the camera the handles grow up to each kind's bound, near it
    // they keep a least size; the wire views size them from their zoom.
    void handleScale_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("mainView");
        QTest::addColumn<float>("distance");
        QTest::addColumn<float>("expected");
        // At 2000 the move handles are still below their bound: they give 2.0 here and 3.0 at
        // 5000.
        QTest::newRow("move at 2000") << int(HandleDrawer::Move) << true << 2000.0f << 2.0f;
        QTest::newRow("scale at 2000") << int(HandleDrawer::Scale) << true << 2000.0f << 1.0f;
        QTest::newRow("rotate at 2000") << int(HandleDrawer::Rotate) << true << 2000.0f << 1.5f;
        // The least size depends on the kind too: 0.3 for move and scale, 0.4 for rotate.
        QTest::newRow("move at 100") << int(HandleDrawer::Move) << true << 100.0f << 0.3f;
        QTest::newRow("scale at 100") << int(HandleDrawer::Scale) << true << 100.0f << 0.3f;
        QTest::newRow("rotate at 100") << int(HandleDrawer::Rotate) << true << 100.0f << 0.4f;
        QTest::newRow("move at 5000") << int(HandleDrawer::Move) << true << 5000.0f << 3.0f;
        // In the wire rows the distance column holds the zoom, and the expected size is the zoom
        // divided by 500: 1000 gives 2.0 and 250 gives 0.5.
        QTest::newRow("wire view, zoom 1000") << int(HandleDrawer::Rotate) << false << 1000.0f << 2.0f;
        QTest::newRow("wire view, zoom 250") << int(HandleDrawer::Move) << false << 250.0f << 0.5f;
    }

    void handleScale()
    {
        QFETCH(int, kind);
        QFETCH(bool, mainView);
        QFETCH(float, distance);
        QFETCH(float, expected);
        CEngine::instance()->setRenderSize(160.0f, 100.0f);
        CCamera camera;
        // The wire rows keep the camera at 300 whatever the zoom, so their sizes have to come from
        // the zoom reference set next.
        HandleDrawer_lookFrom(camera, mainView ? distance : 300.0f);
        camera.setZoomReference(QVector3D(0.0f, 0.0f, distance));
        QVERIFY(qAbs(HandleDrawer::handleScale(kind, mainView, camera, QVector3D()) - expected) < 1e-3f);
    }

    // In the picking picture the three arrows carry the handles' codes: X to
    // the right of the centre, Y above it, Z along the view round it.
    void pickingCodes()
    {
        EngineView view;
        QVERIFY(startQuietView(view));
        CEngine *engine = CEngine::instance();
        engine->setRenderSize(128.0f, 128.0f);
        CGizmo gizmo;
        HandleDrawer_lookFrom(*gizmo.camera(), 600.0f);
        QImage picture;
        {
            HandleDrawer handles(&gizmo);
            QOpenGLFramebufferObject target(128, 128, QOpenGLFramebufferObject::Depth);
            HandleDrawer_clear(target);
            engine->gl()->glDisable(GL_DEPTH_TEST);
            CShader *picking = engine->program(QStringLiteral("picking"));
            QVERIFY(picking->bind());
            handles.pickMove(picking, 0, QVector3D(), QMatrix4x4());
            picking->release();
            picture = target.toImage().convertToFormat(QImage::Format_RGB32);
            target.release();
        }
        engine->releaseGL();
        view.doneCurrent();

        QPointF sum[3];
        int count[3] = {0, 0, 0};
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                // The codes count down from white: handle 1 is 0xFFFFFE and handle 3 is 0xFFFFFC.
                // The mask drops the alpha byte. The black ground comes out as 0xFFFFFF and so
                // falls outside 1 to 3.
                const int handle = 0xFFFFFF - int(picture.pixel(x, y) & 0xFFFFFF);
                if (handle >= 1 && handle <= 3) {
                    sum[handle - 1] += QPointF(x, y);
                    ++count[handle - 1];
                }
            }
        for (int i = 0; i < 3; ++i)
            QVERIFY2(count[i] > 0, qPrintable(QStringLiteral("handle %1").arg(i + 1)));
        // The mean position of each handle's pixels; the check above rules out a division by zero.
        const QPointF x = sum[0] / count[0];
        const QPointF y = sum[1] / count[1];
        const QPointF z = sum[2] / count[2];
        // The picture's centre is at 64, so X has to average more than ten pixels to the right of
        // it. Image rows run downwards, which is why Y above the centre means a row below 54 in
        // number. Z points along the view and stays within six pixels of the centre both ways.
        QVERIFY2(x.x() > 74 && qAbs(x.y() - 64) < 6, qPrintable(QStringLiteral("%1 %2").arg(x.x()).arg(x.y())));
        QVERIFY2(y.y() < 54 && qAbs(y.x() - 64) < 6, qPrintable(QStringLiteral("%1 %2").arg(y.x()).arg(y.y())));
        QVERIFY2(qAbs(z.x() - 64) < 6 && qAbs(z.y() - 64) < 6, qPrintable(QStringLiteral("%1 %2").arg(z.x()).arg(z.y())));
    }

    // The selection box is drawn as an outline in the style's box colour,
    // round the box and nowhere else.
    void selectionBoxOutline()
    {
        EngineView view;
        QVERIFY(startQuietView(view));
        CEngine *engine = CEngine::instance();
        engine->setRenderSize(128.0f, 128.0f);
        // The application owns the style it is given, to the end.
        if (!Ko2_Style::instance())
            Ko2_Style::setInstance(new Ko2_Style);
        // Read back below as the pixel value 0x0080FF. The style is shared and keeps this colour
        // after the slot ends.
        Ko2_Style::instance()->selectionRectColor = QColor(0, 128, 255);
        CGizmo gizmo;
        HandleDrawer_lookFrom(*gizmo.camera(), 600.0f);
        QImage picture;
        {
            SelectionBoxDrawer box(&gizmo);
            QOpenGLFramebufferObject target(128, 128, QOpenGLFramebufferObject::Depth);
            HandleDrawer_clear(target);
            box.draw(CAabb(QVector3D(-100, -100, -100), QVector3D(100, 100, 100)));
            picture = target.toImage().convertToFormat(QImage::Format_RGB32);
            target.release();
        }
        engine->releaseGL();
        view.doneCurrent();

        int outline = 0;
        int elsewhere = 0;
        QRect bounds;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y) & 0xFFFFFF;
                // The match is exact: a pixel blended with the ground is neither this colour nor
                // black, so it counts as elsewhere, which has to stay 0.
                if (pixel == 0x0080FF) {
                    ++outline;
                    // The rectangle starts out null, which a union ignores, and grows to enclose
                    // the outline's pixels.
                    bounds |= QRect(x, y, 1, 1);
                } else if (pixel != 0) {
                    ++elsewhere;
                }
            }
        QVERIFY(outline > 0);
        QCOMPARE(elsewhere, 0);
        // Centred, and hollow: the middle stays clear.
        QVERIFY2(qAbs(bounds.center().x() - 64) <= 2 && qAbs(bounds.center().y() - 64) <= 2,
                 qPrintable(QStringLiteral("%1 %2").arg(bounds.center().x()).arg(bounds.center().y())));
        QCOMPARE(picture.pixel(64, 64) & 0xFFFFFF, 0u);
    }

    // The grid lies on the wall or floor facing the camera, just off the
    // dragged position, and repeats its cell at the configured spacings over
    // a room of 1000 x 500 x 1000 (spacings 100 and 50).
    void gridPlacement_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QVector3D>("corner");
        // The ratios are the numbers of cells along the plane: 20 at spacing 100 and 40 at spacing
        // 50 both span 2000, while 30 at spacing 50 spans 1500.
        QTest::addColumn<float>("ratioX");
        QTest::addColumn<float>("ratioY");
        // Where the plane's corner (5, 0, 5) lands; the position is (30, 40, 60).
        QTest::newRow("front") << 0 << QVector3D(1000.5f, -500.0f, 59.5f) << 20.0f << 30.0f;
        // The plane keeps half a unit away from the position, and the sign turns with the side:
        // around z = 60 the front gives 59.5 and the back 60.5. The pairs from above and below,
        // around y = 40, and from the two sides, around x = 30, work alike.
        QTest::newRow("back") << 2 << QVector3D(1000.5f, -500.0f, 60.5f) << 20.0f << 30.0f;
        QTest::newRow("from above") << 1 << QVector3D(1000.0f, 40.5f, 1000.0f) << 20.0f << 40.0f;
        QTest::newRow("from below") << 5 << QVector3D(1000.0f, 39.5f, 1000.0f) << 20.0f << 40.0f;
        QTest::newRow("side") << 3 << QVector3D(30.5f, -500.0f, 1000.0f) << 20.0f << 30.0f;
        QTest::newRow("other side") << 4 << QVector3D(29.5f, -500.0f, 1000.0f) << 20.0f << 30.0f;
        // A number that stands for no side leaves the plane where it is, corner included, with a
        // ratio of 1 both ways.
        QTest::newRow("no side") << 6 << QVector3D(5.0f, 0.0f, 5.0f) << 1.0f << 1.0f;
    }

    void gridPlacement()
    {
        QFETCH(int, side);
        QFETCH(QVector3D, corner);
        QFETCH(float, ratioX);
        QFETCH(float, ratioY);
        const GridDrawer::Placement placed =
            GridDrawer::placement(side, QVector3D(30, 40, 60), QVector3D(1000, 500, 1000), 100.0f, 50.0f);
        const QVector3D mapped = placed.matrix.map(QVector3D(5, 0, 5));
        QVERIFY2((mapped - corner).length() < 0.01f,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(mapped.x()).arg(mapped.y()).arg(mapped.z())));
        QCOMPARE(placed.ratioX, ratioX);
        QCOMPARE(placed.ratioY, ratioY);
    }

    // The grid's cell texture draws lines over the floor; a texture that
    // cannot be read leaves the grid out, without a word in the log.
    void gridTexture_data()
    {
        QTest::addColumn<QString>("texture");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("the program's cell") << QStringLiteral(":/library/gridTexture.png") << true;
        QTest::newRow("missing") << QStringLiteral(":/library/noSuchGrid.png") << false;
    }

    void gridTexture()
    {
        QFETCH(QString, texture);
        QFETCH(bool, drawn);
        // Declared ahead of the view and read after the teardown, so the check at the end covers
        // the whole slot.
        LogProbe log;
        EngineView view;
        CCamera camera;
        QVERIFY(startRoomView(view, camera));
        CEngine *engine = CEngine::instance();
        // A quarter turn downwards, to face the floor that the grid lies on instead of seeing it
        // edge on.
        camera.setView(SCameraView{-float(M_PI) / 2.0f, 0.0f, QVector3D(0.0f, 0.0f, 600.0f)});
        for (int i = 0; i < 80; ++i)
            camera.update(false);
        QImage picture;
        {
            CGizmo gizmo;
            GridDrawer grid(&gizmo, texture);
            QCOMPARE(grid.hasTexture(), drawn);
            QOpenGLFramebufferObject target(128, 128, QOpenGLFramebufferObject::Depth);
            HandleDrawer_clear(target);
            grid.draw(1.0f, 1, QVector3D());
            picture = target.toImage().convertToFormat(QImage::Format_RGB32);
            target.release();
        }
        // The project goes first, then the engine lets go of the camera, which is a local of this
        // slot. The GL side is released last, with the context still current.
        delete CKoProject::instance();
        engine->setCamera(nullptr);
        engine->releaseGL();
        view.doneCurrent();
        int lit = 0;
        // A grey of 20 or less counts as unlit, and a single brighter pixel is enough for the grid
        // to pass as drawn.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                lit += qGray(picture.pixel(x, y)) > 20;
        QCOMPARE(lit > 0, drawn);
        QVERIFY(log.warnings.isEmpty());
    }
};

ZEN_TEST_MAIN(TestHandleDrawer)
#include "tst_HandleDrawer.moc"

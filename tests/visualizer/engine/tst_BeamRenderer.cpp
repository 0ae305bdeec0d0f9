#include "CBeamRenderer.h"
#include "CCamera.h"
#include "CEngine.h"
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "EngineObjectRig.h"
#include "EngineView.h"

#include <QElapsedTimer>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_1>
#include <QtTest>

#include "ZenTestMain.h"

#include <algorithm>
#include <cmath>
#include <vector>

// One par with dimmer and red, green and blue 400 above the floor of the
// default room, shining down, seen from the side in haze.
class TestBeamRenderer : public QObject
{
    Q_OBJECT

private:
    // The brightest pixel of a target.
    static float brightest(QOpenGLFramebufferObject *target)
    {
        std::vector<float> texels(size_t(target->width()) * size_t(target->height()) * 4, 0.0f);
        QOpenGLFunctions_3_1 *gl = CEngine::instance()->gl();
        target->bind();
        gl->glReadPixels(0, 0, target->width(), target->height(), GL_RGBA, GL_FLOAT, texels.data());
        target->release();
        float best = 0.0f;
        for (size_t i = 0; i < texels.size(); i += 4)
            best = qMax(best, QVector3D(texels[i], texels[i + 1], texels[i + 2]).length());
        return best;
    }

    // A target's texels, four floats each, row by row from the bottom.
    static std::vector<float> texels(QOpenGLFramebufferObject *target)
    {
        std::vector<float> all(size_t(target->width()) * size_t(target->height()) * 4, 0.0f);
        target->bind();
        CEngine::instance()->gl()->glReadPixels(0, 0, target->width(), target->height(), GL_RGBA, GL_FLOAT, all.data());
        target->release();
        return all;
    }

    // The front target's row through the beam's axis 200 below the lamp:
    // its light, and which of its pixels the beam's cone covers.
    struct BeamRow
    {
        int width = 0;
        int row = 0;
        std::vector<float> light;
        std::vector<bool> cone;
        float lightAt(int x) const
        {
            const size_t at = size_t(row * width + x) * 4;
            return QVector3D(light[at], light[at + 1], light[at + 2]).length();
        }
    };

    static BeamRow beamRow(const CCamera &camera, CEngineLight *lamp)
    {
        QOpenGLFramebufferObject *target = CEngine::instance()->beamRenderer()->frontTarget();
        BeamRow across;
        across.width = target->width();
        const int height = target->height();
        across.light = texels(target);
        const QMatrix4x4 viewProjection = camera.viewProjection();
        const QVector3D ndc = viewProjection.map(QVector3D(0.0f, 200.0f, 0.0f));
        across.row = qBound(0, int((ndc.y() + 1.0f) / 2.0f * float(height)), height - 1);
        across.cone.assign(size_t(across.width), false);
        for (int x = 0; x < across.width; ++x) {
            const QPointF centre((double(x) + 0.5) / across.width * 2.0 - 1.0,
                                 (double(across.row) + 0.5) / height * 2.0 - 1.0);
            across.cone[size_t(x)] = rayMeetsCone(viewProjection, lamp, centre);
        }
        return across;
    }

    // The par at 400 in the default room at beam level 0.5; false when the
    // renderer did not start.
    static bool startStage(enginerig::Rig &rig, EngineView &view, CCamera &camera)
    {
        if (!rig.load(colourProfile()) || !startRoomView(view, camera))
            return false;
        CEngine::instance()->setBeamLevel(0.5f);
        CEngine::instance()->setBeamTarget(0.5f);
        rig.fixture->setPosition(QVector3D(0.0f, 400.0f, 0.0f));
        CKoProject::instance()->addObjectTree(rig.fixture.get());
        return true;
    }

    // The engine's settings a test may change, put back by endStage.
    struct KeptSettings
    {
        int quality = CEngine::instance()->quality();
        bool shadows = CEngine::instance()->shadowsEnabled();
        bool fog = CEngine::instance()->fogEnabled();
    };

    // The lights' DMX and placing taken in, then frames drawn until the
    // beams have settled; the view's context is left current for reading.
    static void drawFrames(EngineView &view, std::initializer_list<enginerig::Rig *> rigs, int frames)
    {
        for (enginerig::Rig *rig : rigs)
            rig->engineLight()->animate();
        CKoProject::instance()->setTransformsDirty(true);
        CEngine::instance()->animate();
        for (int i = 0; i < frames; ++i)
            view.grabFramebuffer();
        view.makeCurrent();
    }

    // The stage taken down, with the view's context current, and the
    // settings put back.
    static void endStage(EngineView &view, const KeptSettings &kept)
    {
        delete CKoProject::instance();
        CEngine *engine = CEngine::instance();
        engine->setQuality(kept.quality);
        engine->setShadowsEnabled(kept.shadows);
        engine->setFogEnabled(kept.fog);
        engine->setCamera(nullptr);
        engine->releaseGL();
        view.doneCurrent();
    }

    // Whether the ray through a point of the screen passes through the round
    // beam's cone between the lamp and 4095 units out: the drawn volume has
    // flat sides inside that circle, so it covers no pixel this does not.
    static bool rayMeetsCone(const QMatrix4x4 &viewProjection, CEngineLight *light, const QPointF &ndc)
    {
        const QMatrix4x4 toLight = light->worldMatrix().inverted() * viewProjection.inverted();
        const QVector3D nearPoint = toLight.map(QVector3D(float(ndc.x()), float(ndc.y()), -1.0f));
        const QVector3D farPoint = toLight.map(QVector3D(float(ndc.x()), float(ndc.y()), 1.0f));
        const double ox = nearPoint.x(), oy = nearPoint.y(), oz = nearPoint.z();
        const double dx = farPoint.x() - ox, dy = farPoint.y() - oy, dz = farPoint.z() - oz;
        const double k = std::tan(double(light->beamAngle()) * M_PI / 360.0);
        const double c = 0.5 * (double(light->lensWidth()) - 1.0);
        // Radius minus distance from the axis, squared: at or below 0 inside.
        const auto outside = [&](double t) {
            const double x = ox + t * dx, y = oy + t * dy, z = oz + t * dz;
            const double radius = c + k * y;
            return x * x + z * z - radius * radius > 1e-9 * (x * x + z * z + 1.0) || radius < 0.0 || y < 0.0
                   || y > 4095.0;
        };
        // Where along the ray any of the conditions can change.
        std::vector<double> edges{0.0, 1.0};
        const double a = dx * dx + dz * dz - k * k * dy * dy;
        const double b = 2.0 * (ox * dx + oz * dz - k * dy * (c + k * oy));
        const double cc = ox * ox + oz * oz - (c + k * oy) * (c + k * oy);
        if (std::abs(a) > 1e-12) {
            const double disc = b * b - 4.0 * a * cc;
            if (disc >= 0.0) {
                edges.push_back((-b - std::sqrt(disc)) / (2.0 * a));
                edges.push_back((-b + std::sqrt(disc)) / (2.0 * a));
            }
        } else if (std::abs(b) > 1e-12) {
            edges.push_back(-cc / b);
        }
        if (std::abs(dy) > 1e-12) {
            for (double y : {0.0, 4095.0, k > 0.0 ? -c / k : 0.0})
                edges.push_back((y - oy) / dy);
        }
        std::vector<double> within;
        for (double t : edges) {
            if (t >= 0.0 && t <= 1.0)
                within.push_back(t);
        }
        std::sort(within.begin(), within.end());
        for (size_t i = 0; i < within.size(); ++i) {
            if (!outside(within[i]) || (i + 1 < within.size() && !outside((within[i] + within[i + 1]) / 2.0)))
                return true;
        }
        return false;
    }

    static QByteArray colourProfile()
    {
        using namespace enginerig;
        return profile({channel(7, presetSet({preset(4, 0, 255, params(0, 100))})), channel(25), channel(26),
                        channel(27)},
                       int(CFPXFixture::Trad));
    }

private slots:
    // Where the beam shows for a set-up: the pixel on the beam's axis halfway
    // down and one well beside the cone.
    void beamPixels_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("onAxisLit");
        QTest::addColumn<int>("fronts");
        QTest::addColumn<int>("insides");
        QTest::addColumn<int>("strongest"); // 0 red, 2 blue, -1 any
        QTest::newRow("white beam") << QStringLiteral("white") << 8 << true << 1 << 0 << -1;
        QTest::newRow("red beam") << QStringLiteral("red") << 8 << true << 1 << 0 << 0;
        QTest::newRow("blue beam") << QStringLiteral("blue") << 8 << true << 1 << 0 << 2;
        QTest::newRow("light off") << QStringLiteral("off") << 8 << false << 0 << 0 << -1;
        QTest::newRow("luminous value 0") << QStringLiteral("no flux") << 8 << false << 0 << 0 << -1;
        QTest::newRow("invisible fixture") << QStringLiteral("hidden") << 8 << false << 0 << 0 << -1;
        QTest::newRow("camera inside the beam") << QStringLiteral("inside") << 8 << false << 0 << 1 << -1;
        QTest::newRow("quality 1") << QStringLiteral("white") << 1 << true << 1 << 0 << -1;
        QTest::newRow("quality 1000000") << QStringLiteral("white") << 1000000 << true << 1 << 0 << -1;
        QTest::newRow("quality 0") << QStringLiteral("white") << 0 << false << 0 << 0 << -1;
    }

    void beamPixels()
    {
        QFETCH(QString, setUp);
        QFETCH(int, quality);
        QFETCH(bool, onAxisLit);
        QFETCH(int, fronts);
        QFETCH(int, insides);
        QFETCH(int, strongest);
        enginerig::Rig rig;
        EngineView view;
        CCamera camera;
        QVERIFY(startStage(rig, view, camera));
        CEngine *engine = CEngine::instance();
        CKoProject *project = CKoProject::instance();
        const KeptSettings kept;
        engine->setQuality(quality);
        rig.set(0, setUp == QLatin1String("off") ? 0 : 255);
        rig.set(1, setUp == QLatin1String("blue") ? 0 : 255);
        rig.set(2, setUp == QLatin1String("red") || setUp == QLatin1String("blue") ? 0 : 255);
        rig.set(3, setUp == QLatin1String("red") ? 0 : 255);
        if (setUp == QLatin1String("no flux"))
            rig.light()->setLux(0);
        if (setUp == QLatin1String("hidden"))
            rig.fixture->setVisible(false);
        // From the side, or from under the lamp inside the cone, looking down
        // it (its near walls are closer than the camera's near plane).
        const bool inside = setUp == QLatin1String("inside");
        camera.setView(inside ? SCameraView{float(1.5 * M_PI), 0.0f, QVector3D(0.0f, 0.0f, 150.0f)}
                              : SCameraView{0.0f, 0.0f, QVector3D(0.0f, -200.0f, 900.0f)});
        rig.engineLight()->animate();
        project->setTransformsDirty(true);
        engine->animate();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 30; ++i)
            view.grabFramebuffer();
        const qint64 elapsed = clock.elapsed();
        view.makeCurrent();
        CBeamRenderer *beams = engine->beamRenderer();
        const QVector4D axis = targetPixelAt(beams->frontTarget(), camera, QVector3D(0.0f, 200.0f, 0.0f));
        const QVector4D beside = targetPixelAt(beams->frontTarget(), camera, QVector3D(420.0f, 200.0f, 0.0f));
        const float insideLight = brightest(beams->insideTarget());
        const int drawnFronts = beams->frontsDrawn();
        const int drawnInsides = beams->insidesDrawn();
        endStage(view, kept);

        const QString seen = QStringLiteral("axis (%1 %2 %3) beside (%4 %5 %6)")
                                 .arg(double(axis.x())).arg(double(axis.y())).arg(double(axis.z()))
                                 .arg(double(beside.x())).arg(double(beside.y())).arg(double(beside.z()));
        QCOMPARE(drawnFronts, fronts);
        QCOMPARE(drawnInsides, insides);
        for (int c = 0; c < 3; ++c)
            QVERIFY2(std::isfinite(axis[c]), qPrintable(seen));
        QVERIFY2((axis.toVector3D().length() > 0.05f) == onAxisLit, qPrintable(seen));
        QVERIFY2(beside.toVector3D().length() < 0.01f, qPrintable(seen));
        if (strongest >= 0) {
            for (int c = 0; c < 3; ++c)
                QVERIFY2(c == strongest || axis[c] < axis[strongest], qPrintable(seen));
        }
        QVERIFY2((insideLight > 0.05f) == (insides > 0), qPrintable(QString::number(double(insideLight))));
        // 30 frames end, whatever the quality asks for: a guard against a
        // march that never ends, loose enough for a sanitized build on a
        // machine running two suites (sampleCount checks the clamp itself).
        QVERIFY2(elapsed < 120000, qPrintable(QString::number(elapsed)));
    }

    // A beam that goes out leaves nothing behind in the target it was drawn
    // into, seen from outside or from within its cone, and a beam that
    // comes back shows again.
    void beamGoneWithTheLight_data()
    {
        QTest::addColumn<bool>("inside");
        QTest::addColumn<QString>("goesBy");
        QTest::newRow("outside, light off") << false << QStringLiteral("off");
        QTest::newRow("outside, quality 0") << false << QStringLiteral("quality 0");
        QTest::newRow("outside, hidden") << false << QStringLiteral("hidden");
        QTest::newRow("inside, light off") << true << QStringLiteral("off");
        QTest::newRow("inside, quality 0") << true << QStringLiteral("quality 0");
    }

    void beamGoneWithTheLight()
    {
        QFETCH(bool, inside);
        QFETCH(QString, goesBy);
        enginerig::Rig rig;
        EngineView view;
        CCamera camera;
        QVERIFY(startStage(rig, view, camera));
        CEngine *engine = CEngine::instance();
        const KeptSettings kept;
        camera.setView(inside ? SCameraView{float(1.5 * M_PI), 0.0f, QVector3D(0.0f, 0.0f, 150.0f)}
                              : SCameraView{0.0f, 0.0f, QVector3D(0.0f, -200.0f, 900.0f)});
        const auto lightAfterFrames = [&](bool lit) {
            rig.set(0, lit || goesBy != QLatin1String("off") ? 255 : 0);
            for (int c = 1; c <= 3; ++c)
                rig.set(c, 255);
            engine->setQuality(lit || goesBy != QLatin1String("quality 0") ? 8 : 0);
            rig.fixture->setVisible(lit || goesBy != QLatin1String("hidden"));
            drawFrames(view, {&rig}, 5);
            CBeamRenderer *beams = engine->beamRenderer();
            const float light = brightest(inside ? beams->insideTarget() : beams->frontTarget());
            view.doneCurrent();
            return light;
        };
        const float lit = lightAfterFrames(true);
        const float gone = lightAfterFrames(false);
        const float back = lightAfterFrames(true);
        view.makeCurrent();
        endStage(view, kept);

        const QString seen =
            QStringLiteral("lit %1, gone %2, back %3").arg(double(lit)).arg(double(gone)).arg(double(back));
        QVERIFY2(lit > 0.05f, qPrintable(seen));
        QVERIFY2(gone == 0.0f, qPrintable(seen));
        QVERIFY2(back > 0.05f, qPrintable(seen));
    }

    // Across the beam halfway down, outwards from its axis both ways: light
    // shows within the outline of the beam's cone, worked out here from the
    // lamp and the camera, and ends there, sharp, however few pixels wide
    // the beam is, though the march itself runs on a coarser grid.
    void lightStaysInOutline_data()
    {
        QTest::addColumn<float>("angle");
        QTest::addColumn<int>("quality");
        QTest::newRow("20 degrees") << 20.0f << 32;
        QTest::newRow("4 degrees") << 4.0f << 32;
        QTest::newRow("1 degree, a pixel or two wide") << 1.0f << 32;
        QTest::newRow("20 degrees, quality 8") << 20.0f << 8;
        QTest::newRow("4 degrees, quality 8") << 4.0f << 8;
        QTest::newRow("1 degree, quality 8") << 1.0f << 8;
        QTest::newRow("20 degrees, quality 4") << 20.0f << 4;
    }

    void lightStaysInOutline()
    {
        QFETCH(float, angle);
        QFETCH(int, quality);
        enginerig::Rig rig;
        EngineView view;
        CCamera camera;
        QVERIFY(startStage(rig, view, camera));
        CEngine *engine = CEngine::instance();
        const KeptSettings kept;
        engine->setQuality(quality);
        for (int offset = 0; offset < 4; ++offset)
            rig.set(offset, 255);
        rig.light()->setBeamAngle(angle);
        camera.setView(SCameraView{0.0f, 0.0f, QVector3D(0.0f, -200.0f, 900.0f)});
        drawFrames(view, {&rig}, 20);
        const BeamRow across = beamRow(camera, rig.engineLight());
        const int width = across.width;
        const QMatrix4x4 viewProjection = camera.viewProjection();
        const QVector3D ndc = viewProjection.map(QVector3D(0.0f, 200.0f, 0.0f));
        endStage(view, kept);

        const int axis = qBound(0, int((ndc.x() + 1.0f) / 2.0f * float(width)), width - 1);
        const auto inOutline = [&](int x) { return bool(across.cone[size_t(x)]); };
        const auto lightAt = [&](int x) { return across.lightAt(x); };
        // A beam a pixel wide may miss the pixel under its axis itself.
        int left = -1;
        for (int x : {axis, axis - 1, axis + 1, axis - 2, axis + 2}) {
            if (x >= 0 && x < width && inOutline(x)) {
                left = x;
                break;
            }
        }
        QVERIFY2(left >= 0, "no outline on the axis");
        int right = left;
        while (left > 0 && inOutline(left - 1))
            --left;
        while (right < width - 1 && inOutline(right + 1))
            ++right;
        float inside = 0.0f;
        for (int x = left; x <= right; ++x)
            inside = qMax(inside, lightAt(x));
        QString seen = QStringLiteral("outline %1 to %2 of %3, brightest %4; outside:")
                           .arg(left).arg(right).arg(width).arg(double(inside));
        float outside = 0.0f;
        for (int x : {left - 2, left - 1, right + 1, right + 2}) {
            if (x >= 0 && x < width) {
                outside = qMax(outside, lightAt(x));
                seen += QStringLiteral(" %1").arg(double(lightAt(x)));
            }
        }
        QVERIFY2(left > 0 && right < width - 1, qPrintable(seen));
        QVERIFY2(inside > 0.05f, qPrintable(seen));
        QVERIFY2(outside < 0.0001f, qPrintable(seen));
    }

    // A wall between the camera and the beam, its edge on the beam's axis:
    // the half of the beam behind it is hidden to the pixel, the other half
    // shows, at every quality, though the march runs on a coarser grid than
    // the picture and its light is spread over it.
    void wallInFrontHidesTheBeam_data()
    {
        QTest::addColumn<int>("quality");
        QTest::newRow("quality 32") << 32;
        QTest::newRow("quality 8") << 8;
        QTest::newRow("quality 4") << 4;
    }

    void wallInFrontHidesTheBeam()
    {
        QFETCH(int, quality);
        enginerig::Rig rig;
        EngineView view;
        CCamera camera;
        QVERIFY(startStage(rig, view, camera));
        CEngine *engine = CEngine::instance();
        CKoProject *project = CKoProject::instance();
        const KeptSettings kept;
        engine->setQuality(quality);
        engine->setShadowsEnabled(false);
        for (int offset = 0; offset < 4; ++offset)
            rig.set(offset, 255);
        camera.setView(SCameraView{0.0f, 0.0f, QVector3D(0.0f, -200.0f, 900.0f)});
        camera.update(false);
        // Upright, a third of the way from the beam to the camera, reaching
        // from its edge on the axis a long way to one side; the plane shows
        // one side only, so a second turned over stands with it.
        const QVector3D edge(0.0f, 200.0f, camera.cameraPosition().z() / 3.0f);
        const QVector3D middle = edge - QVector3D(500.0f, 0.0f, 0.0f);
        for (float turn : {90.0f, -90.0f}) {
            CKoObject3D *wall = project->addObject3D(QStringLiteral(":/library/plane.dae"));
            wall->setRotation(QVector3D(turn, 0.0f, 0.0f));
            wall->setScale(QVector3D(1000.0f, 1.0f, 400.0f));
            wall->setPosition(middle);
        }
        project->rebuildRenderLists();
        drawFrames(view, {&rig}, 20);
        const BeamRow across = beamRow(camera, rig.engineLight());
        const int width = across.width;
        const QMatrix4x4 viewProjection = camera.viewProjection();
        const float wallEnd = (viewProjection.map(edge).x() + 1.0f) / 2.0f * float(width);
        const bool wallLeft = viewProjection.map(middle).x() < viewProjection.map(edge).x();
        const QVector3D eye = camera.cameraPosition();
        endStage(view, kept);

        // A pixel off either side of the wall's edge, whichever way it rounds.
        float behindWall = 0.0f;
        float open = 0.0f;
        int conePixels = 0;
        for (int x = 0; x < width; ++x) {
            if (!across.cone[size_t(x)])
                continue;
            ++conePixels;
            const bool left = float(x) + 1.0f < wallEnd - 1.0f;
            const bool right = float(x) > wallEnd + 1.0f;
            if (left || right)
                (left == wallLeft ? behindWall : open) = qMax(left == wallLeft ? behindWall : open, across.lightAt(x));
        }
        const QString seen =
            QStringLiteral("eye (%1 %2 %3), wall ends at %4 of %5, beam %6 pixels wide; behind it %7, beside it %8")
                .arg(double(eye.x()))
                .arg(double(eye.y()))
                .arg(double(eye.z()))
                .arg(double(wallEnd))
                .arg(width)
                .arg(conePixels)
                .arg(double(behindWall))
                .arg(double(open));
        QVERIFY2(conePixels > 8, qPrintable(seen));
        QVERIFY2(open > 0.05f, qPrintable(seen));
        QVERIFY2(behindWall < 0.0001f, qPrintable(seen));
    }

    // Two pars on one line of sight, one behind the other: where their
    // beams overlap on the screen each adds its light once, so the pair
    // shows what each shows alone, added, at every quality.
    void overlappingBeamsAddOnce_data()
    {
        QTest::addColumn<int>("quality");
        QTest::newRow("quality 32") << 32;
        QTest::newRow("quality 8") << 8;
    }

    void overlappingBeamsAddOnce()
    {
        QFETCH(int, quality);
        enginerig::Rig rig;
        EngineView view;
        CCamera camera;
        QVERIFY(startStage(rig, view, camera));
        // The second rig's DMX frame is the one the engine reads from now on.
        enginerig::Rig behind;
        QVERIFY(behind.load(colourProfile()));
        CEngine *engine = CEngine::instance();
        CKoProject *project = CKoProject::instance();
        const KeptSettings kept;
        engine->setQuality(quality);
        engine->setShadowsEnabled(false);
        engine->setFogEnabled(false);
        behind.fixture->setPosition(QVector3D(0.0f, 400.0f, 300.0f));
        project->addObjectTree(behind.fixture.get());
        for (int offset = 0; offset < 4; ++offset)
            behind.set(offset, 255);
        camera.setView(SCameraView{0.0f, 0.0f, QVector3D(0.0f, -200.0f, 900.0f)});
        const auto axisWith = [&](bool front, bool back) {
            rig.fixture->setVisible(front);
            behind.fixture->setVisible(back);
            drawFrames(view, {&rig, &behind}, 10);
            return targetPixelAt(engine->beamRenderer()->frontTarget(), camera, QVector3D(0.0f, 200.0f, 0.0f))
                .toVector3D()
                .length();
        };
        const float front = axisWith(true, false);
        const float back = axisWith(false, true);
        const float both = axisWith(true, true);
        endStage(view, kept);

        const QString seen =
            QStringLiteral("front %1, behind %2, both %3").arg(double(front)).arg(double(back)).arg(double(both));
        QVERIFY2(front > 0.05f && back > 0.05f, qPrintable(seen));
        QVERIFY2(qAbs(both - (front + back)) < 0.05f * (front + back), qPrintable(seen));
    }

    // Fog off counts every sample at 0.25, and so does fog of structure 0
    // whatever the cloud texture says there; a structured fog differs.
    void fogWeights()
    {
        enginerig::Rig rig;
        EngineView view;
        CCamera camera;
        QVERIFY(startStage(rig, view, camera));
        const KeptSettings kept;
        CEngine *engine = CEngine::instance();
        CKoProject *project = CKoProject::instance();
        for (int offset = 0; offset < 4; ++offset)
            rig.set(offset, 255);
        camera.setView(SCameraView{0.0f, 0.0f, QVector3D(0.0f, -200.0f, 900.0f)});
        rig.engineLight()->animate();
        project->setTransformsDirty(true);
        engine->animate();
        const auto axisWith = [&](bool fog, float structure) {
            engine->setFogEnabled(fog);
            engine->setFogLevel(structure);
            engine->setFogTarget(structure);
            for (int i = 0; i < 20; ++i)
                view.grabFramebuffer();
            view.makeCurrent();
            return targetPixelAt(engine->beamRenderer()->frontTarget(), camera, QVector3D(0.0f, 200.0f, 0.0f));
        };
        const QVector4D off = axisWith(false, 1.0f);
        const QVector4D flat = axisWith(true, 0.0f);
        const QVector4D clouds = axisWith(true, 1.0f);
        endStage(view, kept);

        QVERIFY2(off.x() > 0.05f, qPrintable(QString::number(double(off.x()))));
        QVERIFY2(qAbs(flat.x() - off.x()) < off.x() * 0.001f,
                 qPrintable(QStringLiteral("%1 %2").arg(double(flat.x())).arg(double(off.x()))));
        QVERIFY2(qAbs(clouds.x() - off.x()) > off.x() * 0.01f,
                 qPrintable(QStringLiteral("%1 %2").arg(double(clouds.x())).arg(double(off.x()))));
    }

    // A board across the beam halfway down: with shadows on the beam is
    // lit above it and dark below it; with shadows off it goes on below.
    void boardShadowsTheBeam_data()
    {
        QTest::addColumn<bool>("shadows");
        QTest::newRow("shadows on") << true;
        QTest::newRow("shadows off") << false;
    }

    void boardShadowsTheBeam()
    {
        QFETCH(bool, shadows);
        enginerig::Rig rig;
        EngineView view;
        CCamera camera;
        QVERIFY(startStage(rig, view, camera));
        CEngine *engine = CEngine::instance();
        CKoProject *project = CKoProject::instance();
        const KeptSettings kept;
        engine->setShadowsEnabled(shadows);
        CKoObject3D *board = project->addObject3D(QStringLiteral(":/library/plane.dae"));
        board->setPosition(QVector3D(0.0f, 200.0f, 0.0f));
        board->setScale(QVector3D(300.0f, 1.0f, 300.0f));
        project->rebuildRenderLists();
        for (int offset = 0; offset < 4; ++offset)
            rig.set(offset, 255);
        camera.setView(SCameraView{0.0f, 0.0f, QVector3D(0.0f, -200.0f, 900.0f)});
        drawFrames(view, {&rig}, 20);
        const QVector4D above = targetPixelAt(engine->beamRenderer()->frontTarget(), camera, QVector3D(0.0f, 300.0f, 0.0f));
        const QVector4D below = targetPixelAt(engine->beamRenderer()->frontTarget(), camera, QVector3D(0.0f, 100.0f, 0.0f));
        endStage(view, kept);

        const QString seen = QStringLiteral("above %1, below %2").arg(double(above.x())).arg(double(below.x()));
        QVERIFY2(above.toVector3D().length() > 0.05f, qPrintable(seen));
        QVERIFY2((below.toVector3D().length() > 0.05f) == !shadows, qPrintable(seen));
    }

    // A wall in the beam ends the march where it stands, though the beam's
    // volume goes on behind it: seen from outside, a wall upright through
    // the beam's axis, facing the camera, leaves the near half of the ray
    // to light the axis; from inside, looking down the beam from halfway
    // along it, a board across it halfway to the beam's end does the same.
    // Shadows and fog are off, so every sample before the wall counts alike.
    void wallEndsTheMarch_data()
    {
        QTest::addColumn<bool>("inside");
        QTest::newRow("seen from outside, wall through the axis") << false;
        QTest::newRow("camera inside the beam, board across it") << true;
    }

    void wallEndsTheMarch()
    {
        QFETCH(bool, inside);
        enginerig::Rig rig;
        EngineView view;
        CCamera camera;
        QVERIFY(startStage(rig, view, camera));
        CEngine *engine = CEngine::instance();
        CKoProject *project = CKoProject::instance();
        const KeptSettings kept;
        engine->setShadowsEnabled(false);
        engine->setFogEnabled(false);
        for (int offset = 0; offset < 4; ++offset)
            rig.set(offset, 255);
        // The plane shows one side only: a second one turned over stands in
        // the same place, so that either way round one faces the camera.
        CKoObject3D *wall = project->addObject3D(QStringLiteral(":/library/plane.dae"));
        CKoObject3D *back = project->addObject3D(QStringLiteral(":/library/plane.dae"));
        if (inside) {
            // The lamp 8000 up in a tall hall, the eye 2000 below it on the
            // axis, the board 1000 further down; the beam ends 4095 from
            // the lamp, long before the floor.
            project->setRoomSize(QVector3D(40000.0f, 10000.0f, 40000.0f));
            project->resizeWalls();
            rig.fixture->setPosition(QVector3D(0.0f, 8000.0f, 0.0f));
            wall->setScale(QVector3D(3000.0f, 1.0f, 3000.0f));
            back->setScale(QVector3D(3000.0f, 1.0f, 3000.0f));
            back->setRotation(QVector3D(180.0f, 0.0f, 0.0f));
            camera.setView(SCameraView{float(1.5 * M_PI), 0.0f, QVector3D(0.0f, 0.0f, 6000.0f)});
        } else {
            wall->setRotation(QVector3D(90.0f, 0.0f, 0.0f));
            wall->setScale(QVector3D(300.0f, 1.0f, 300.0f));
            back->setRotation(QVector3D(-90.0f, 0.0f, 0.0f));
            back->setScale(QVector3D(300.0f, 1.0f, 300.0f));
            camera.setView(SCameraView{0.0f, 0.0f, QVector3D(0.0f, -200.0f, 900.0f)});
        }
        rig.engineLight()->animate();
        // The light on the axis, with the wall away and then in place.
        const auto lightWith = [&](bool wallThere) {
            for (CKoObject3D *side : {wall, back})
                side->setPosition(inside ? QVector3D(0.0f, wallThere ? 5000.0f : -20000.0f, 0.0f)
                                         : QVector3D(0.0f, 200.0f, wallThere ? 0.0f : 20000.0f));
            project->rebuildRenderLists();
            project->setTransformsDirty(true);
            engine->animate();
            for (int i = 0; i < 20; ++i)
                view.grabFramebuffer();
            view.makeCurrent();
            CBeamRenderer *beams = engine->beamRenderer();
            // Straight down the axis from inside; across it from outside.
            return inside ? targetPixelAt(beams->insideTarget(), camera, QVector3D(0.0f, 4000.0f, 0.0f))
                                .toVector3D()
                                .length()
                          : targetPixelAt(beams->frontTarget(), camera, QVector3D(0.0f, 200.0f, 0.0f))
                                .toVector3D()
                                .length();
        };
        const float open = lightWith(false);
        const float walled = lightWith(true);
        const int fronts = engine->beamRenderer()->frontsDrawn();
        const int insides = engine->beamRenderer()->insidesDrawn();
        endStage(view, kept);

        const QString seen = QStringLiteral("open %1, walled %2").arg(double(open)).arg(double(walled));
        QCOMPARE(fronts, inside ? 0 : 1);
        QCOMPARE(insides, inside ? 1 : 0);
        QVERIFY2(open > 0.05f, qPrintable(seen));
        QVERIFY2(walled > open * 0.25f && walled < open * 0.75f, qPrintable(seen));
    }

    // In a hall far taller than any beam, a lamp 8000 up shining down: the
    // beam shows 3000 below the lamp and is gone 4500 below it.
    void beamStopsAt4095()
    {
        enginerig::Rig rig;
        EngineView view;
        CCamera camera;
        QVERIFY(startStage(rig, view, camera));
        const KeptSettings kept;
        CEngine *engine = CEngine::instance();
        CKoProject *project = CKoProject::instance();
        project->setRoomSize(QVector3D(40000.0f, 10000.0f, 40000.0f));
        project->resizeWalls();
        rig.fixture->setPosition(QVector3D(0.0f, 8000.0f, 0.0f));
        for (int offset = 0; offset < 4; ++offset)
            rig.set(offset, 255);
        camera.setView(SCameraView{0.0f, 0.0f, QVector3D(0.0f, -5500.0f, 14000.0f)});
        drawFrames(view, {&rig}, 20);
        const QVector4D within = targetPixelAt(engine->beamRenderer()->frontTarget(), camera, QVector3D(0.0f, 5000.0f, 0.0f));
        const QVector4D past = targetPixelAt(engine->beamRenderer()->frontTarget(), camera, QVector3D(0.0f, 3500.0f, 0.0f));
        endStage(view, kept);

        const QString seen = QStringLiteral("3000 down %1, 4500 down %2").arg(double(within.x())).arg(double(past.x()));
        QVERIFY2(within.toVector3D().length() > 0.01f, qPrintable(seen));
        QVERIFY2(past.toVector3D().length() < 0.001f, qPrintable(seen));
    }

    // The sample count a stored quality gives the march.
    void sampleCount_data()
    {
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("samples");
        QTest::newRow("negative") << -3 << 0;
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1 would divide by zero") << 1 << 2;
        QTest::newRow("4") << 4 << 4;
        QTest::newRow("32") << 32 << 32;
        QTest::newRow("1000000") << 1000000 << 32;
    }

    void sampleCount()
    {
        QFETCH(int, quality);
        QFETCH(int, samples);
        QCOMPARE(CBeamRenderer::sampleCount(quality), samples);
    }
};

ZEN_TEST_MAIN(TestBeamRenderer)
#include "tst_BeamRenderer.moc"

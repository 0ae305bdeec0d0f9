/*
 * Draws a light's beam pictures through OpenGL, reads them back and compares them with formulas
 * computed on the CPU or with each other. The path is renderAperture into beam texture A,
 * renderGobos from there into texture B, then applyPrism on texture B; update() runs the drawing
 * for the lights in the project when their inputs change. One view and one rig serve the whole
 * class, so a test first sets the light values it depends on. The view's context has to be current
 * before a builder draws or a texture is read.
 */
#include "CEngine.h"
#include "CKoProject.h"
#include "CFPXWheelImage.h"
#include "CLightTextureBuilder.h"
#include "EngineObjectRig.h"
#include "EngineView.h"

#include <QOpenGLFramebufferObject>
#include <QtTest>

#include "ZenTestMain.h"

#include <cmath>

Q_DECLARE_METATYPE(QVector4D)

namespace {

// With equal edges the division gives plus or minus infinity, which qBound turns into 1 or 0: a
// hard step. Beam types with zero softness rely on this.
float LightTexture_smoothstep(float e0, float e1, float x)
{
    const float t = qBound(0.0f, (x - e0) / (e1 - e0), 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A weight of 0 returns a unchanged, which is how the iris or the blades are switched off below.
float LightTexture_mix(float a, float b, float t)
{
    return a + (b - a) * t;
}

// The aperture as the light's lens should show it at u (0..1 each way).
float LightTexture_expected(int beamType, int profile, float iris, const QVector4D &a, const QVector4D &b,
                            float angle, float ux, float uy)
{
    // r is 0 at the centre and 1 at the middle of each side; the corners would go beyond and are
    // held at 1.
    const float r = qMin(2.0f * std::hypot(ux - 0.5f, uy - 0.5f), 1.0f);
    float shape = 1.0f;
    // Profile 1 stays near full almost to the rim (0.996 at r = 0.5), while profile 3 has already
    // fallen to about 0.77 there. Profile 4 peaks slightly off centre, at r = 0.5 / 3.5, and is
    // cut at the rim. Profile 8 fades along x and y separately, so its outline is square. Other
    // values are flat.
    switch (profile) {
    case 1: shape = 1.0f - std::pow(r, 8.0f); break;
    case 2: shape = 1.0f - LightTexture_smoothstep(0.2f, 0.99f, r); break;
    case 3: shape = 1.0f - std::pow(r, 2.1f); break;
    case 4:
        shape = qBound(0.0f, std::cos(3.5f * r - 0.5f) / 2.0f + 0.5f, 1.0f)
                * (1.0f - LightTexture_smoothstep(0.98f, 0.99f, r));
        break;
    case 8:
        shape = LightTexture_smoothstep(0.0f, 0.3f, ux) * (1.0f - LightTexture_smoothstep(0.7f, 1.0f, ux))
                * LightTexture_smoothstep(0.0f, 0.3f, uy) * (1.0f - LightTexture_smoothstep(0.7f, 1.0f, uy));
        break;
    default: break;
    }
    // By default the iris and the blades both count and blade edges are hard. The beam type then
    // switches either off or sets how wide the blade edge fades.
    float useIris = 1.0f, useFrames = 1.0f, softness = 0.0f;
    switch (beamType) {
    case 0: softness = 0.01f; break;
    case 5: useIris = 0.0f; softness = 0.078125f; break;
    case 7: useIris = 0.0f; useFrames = 0.0f; break;
    case 8: useIris = 0.0f; softness = 0.09375f; break;
    default: break;
    }
    // Turns the sample point about the centre instead of the blade, then darkens what lies past
    // the cut. The cut slopes from depthB at px = 0 to depthA at px = 1: depths of 0.6 and 0.2 put
    // it at 0.7 and 0.9. A depth of 1 reaches the centre and 0 leaves the cut on the edge.
    const auto blade = [&](float depthA, float depthB, float degrees) {
        const float c = std::cos(qDegreesToRadians(degrees));
        const float s = std::sin(qDegreesToRadians(degrees));
        const float vx = ux - 0.5f, vy = uy - 0.5f;
        const float px = 0.5f + vx * c - vy * s;
        const float py = 0.5f + vx * s + vy * c;
        const float cut = 1.0f - 0.5f * (depthB + (depthA - depthB) * px);
        return 1.0f - LightTexture_smoothstep(cut, cut + softness, py);
    };
    // The four blades stand a quarter turn apart. At angle 0, z cuts from uy = 1, x from uy = 0, w
    // from ux = 1 and y from ux = 0; a pixel behind more than one gets the product.
    const float frames = blade(a.x(), b.x(), 180.0f - angle) * blade(a.y(), b.y(), 270.0f - angle)
                         * blade(a.z(), b.z(), 0.0f - angle) * blade(a.w(), b.w(), 90.0f - angle);
    // An iris of 0.5 fades out between r = 0.49 and 0.495. Fully open it still trims at 0.98, so
    // even the flat profile comes out round.
    const float irisCut = 1.0f - LightTexture_smoothstep(0.98f * iris, 0.99f * iris, r);
    return shape * LightTexture_mix(1.0f, frames, useFrames) * LightTexture_mix(1.0f, irisCut, useIris);
}

} // namespace

class TestCLightTextureBuilder : public QObject
{
    Q_OBJECT

private:
    // Both are released by hand in cleanupTestCase, because their order and the current context
    // matter there.
    std::unique_ptr<EngineView> m_view;
    std::unique_ptr<enginerig::Rig> m_rig;

    CEngineLight *light() const { return m_rig->engineLight(); }

private slots:
    void initTestCase()
    {
        m_view = std::make_unique<EngineView>();
        QVERIFY(startQuietView(*m_view));
        m_rig = std::make_unique<enginerig::Rig>();
        QVERIFY(m_rig->load(enginerig::dimmerProfile(int(CFPXFixture::Head))));
        // The dimmer goes to full and animate() takes it in; without this the light would stay
        // dark, and update() skips dark lights.
        m_rig->set(0, 255);
        light()->animate();
        QVERIFY(!light()->isDark());
    }

    void cleanupTestCase()
    {
        // The context is made current first so that GL objects can be freed as their owners go.
        // The view comes last because it holds that context.
        m_view->makeCurrent();
        delete CKoProject::instance();
        m_rig.reset();
        CEngine::instance()->releaseGL();
        m_view->doneCurrent();
        m_view.reset();
    }

    // The aperture, read back, against the formulas on pixels off the
    // steepest edges: each intensity profile, the iris, the blades, and the
    // beam types that have no iris or no blades.
    void apertureMatchesItsFormula_data()
    {
        QTest::addColumn<int>("beamType");
        QTest::addColumn<int>("profile");
        QTest::addColumn<float>("iris");
        QTest::addColumn<QVector4D>("depthA");
        QTest::addColumn<QVector4D>("depthB");
        QTest::addColumn<float>("angle");
        const QVector4D none;
        // Each blade at 0.4 moves its edge to 1 - 0.5 * 0.4 = 0.8, clear of the centre.
        const QVector4D in(0.4f, 0.4f, 0.4f, 0.4f);
        QTest::newRow("round PC") << 0 << 1 << 1.0f << none << none << 0.0f;
        QTest::newRow("round fresnel") << 0 << 2 << 1.0f << none << none << 0.0f;
        QTest::newRow("round PAR") << 0 << 3 << 1.0f << none << none << 0.0f;
        QTest::newRow("round Lambertian") << 0 << 4 << 1.0f << none << none << 0.0f;
        QTest::newRow("square Lambertian") << 0 << 8 << 1.0f << none << none << 0.0f;
        QTest::newRow("flat") << 0 << 5 << 1.0f << none << none << 0.0f;
        QTest::newRow("iris half closed") << 0 << 5 << 0.5f << none << none << 0.0f;
        QTest::newRow("blades in") << 0 << 5 << 1.0f << in << in << 0.0f;
        QTest::newRow("blades slanted and turned")
            << 0 << 5 << 1.0f << QVector4D(0.6f, 0.2f, 0.4f, 0.3f) << QVector4D(0.2f, 0.6f, 0.4f, 0.1f) << 30.0f;
        // The iris and blades are set well in on purpose: the picture must come out as if they
        // were not there.
        QTest::newRow("type 7: no iris, no blades") << 7 << 5 << 0.5f << in << in << 0.0f;
        QTest::newRow("type 5: blades, no iris") << 5 << 5 << 0.5f << in << in << 0.0f;
        QTest::newRow("type 8: blades, no iris") << 8 << 1 << 0.5f << in << in << 15.0f;
    }

    void apertureMatchesItsFormula()
    {
        QFETCH(int, beamType);
        QFETCH(int, profile);
        QFETCH(float, iris);
        QFETCH(QVector4D, depthA);
        QFETCH(QVector4D, depthB);
        QFETCH(float, angle);
        CKoLight *own = m_rig->light();
        // Kind, profile and blades are set on the model light, but the iris on the engine light.
        // All of them stay set after the test, since the rig is shared.
        own->setKindCode(beamType);
        own->setSecondKindCode(profile);
        const float a[4] = {depthA.x(), depthA.y(), depthA.z(), depthA.w()};
        const float b[4] = {depthB.x(), depthB.y(), depthB.z(), depthB.w()};
        own->setFrames(a, b, angle);
        light()->setIris(iris);
        m_view->makeCurrent();
        CLightTextureBuilder builder;
        QVERIFY(builder.renderAperture(light()));
        // Passing false keeps the image unflipped, so row y matches uy directly. A flipped image
        // would swap the blades of the slanted case.
        const QImage aperture = light()->beamTextureA()->toImage(false);
        QCOMPARE(aperture.size(), QSize(128, 128));
        int compared = 0;
        // A grid of 18 by 18 samples with different starts in x and y, so that swapped axes do not
        // land on the same points.
        for (int y = 2; y < 128; y += 7)
            for (int x = 3; x < 128; x += 7) {
                // The half pixel puts the sample at the pixel's centre, where the shader evaluates
                // it.
                const float ux = (x + 0.5f) / 128.0f;
                const float uy = (y + 0.5f) / 128.0f;
                const float here = LightTexture_expected(beamType, profile, iris, depthA, depthB, angle, ux, uy);
                // A pixel is skipped if half a pixel's shift changes the expected value by more
                // than 0.02, about 5 levels of 255. There a tiny difference in position would
                // exceed the tolerance of 3 levels.
                bool steep = false;
                for (float d : {-0.5f / 128.0f, 0.5f / 128.0f})
                    steep = steep
                            || qAbs(LightTexture_expected(beamType, profile, iris, depthA, depthB, angle, ux + d, uy)
                                    - here) > 0.02f
                            || qAbs(LightTexture_expected(beamType, profile, iris, depthA, depthB, angle, ux, uy + d)
                                    - here) > 0.02f;
                if (steep)
                    continue;
                ++compared;
                const int read = qRed(aperture.pixel(x, y));
                QVERIFY2(qAbs(read - qRound(here * 255.0f)) <= 3,
                         qPrintable(QStringLiteral("at (%1, %2): %3, expected %4").arg(x).arg(y).arg(read).arg(here * 255.0f)));
            }
        // Of 324 samples more than 200 must survive the skipping, or the test would pass having
        // compared too little.
        QVERIFY(compared > 200);
    }

    // Facets 0 and 1 make no prism step; a value past the patterns is copied
    // through unchanged; two facets change the picture.
    void prism_data()
    {
        // The number picks a pattern and is not always a count of facets: the eight-facet row
        // passes 14.
        QTest::addColumn<int>("facets");
        QTest::addColumn<bool>("stepped");
        QTest::addColumn<bool>("changed");
        QTest::newRow("none") << 0 << false << false;
        QTest::newRow("one facet") << 1 << false << false;
        QTest::newRow("two facets") << 2 << true << true;
        QTest::newRow("eight facets") << 14 << true << true;
        QTest::newRow("no such pattern") << 15 << true << false;
    }

    void prism()
    {
        QFETCH(int, facets);
        QFETCH(bool, stepped);
        QFETCH(bool, changed);
        CKoLight *own = m_rig->light();
        own->setKindCode(0);
        own->setSecondKindCode(1);
        // Blades and iris are put back to neutral because the aperture test leaves its last row's
        // values on the shared light.
        const float none[4] = {0, 0, 0, 0};
        own->setFrames(none, none, 0.0f);
        light()->setIris(1.0f);
        light()->setPrism(facets, 0.0f);
        m_view->makeCurrent();
        CLightTextureBuilder builder;
        // The order is fixed: the gobo pass works from the aperture, and the prism changes the
        // result of the gobo pass in texture B. That is why the first image is read before
        // applyPrism.
        QVERIFY(builder.renderAperture(light()));
        QVERIFY(builder.renderGobos(light()));
        const QImage before = light()->beamTextureB()->toImage(false);
        QCOMPARE(builder.applyPrism(light()), stepped);
        const QImage after = light()->beamTextureB()->toImage(false);
        // Counts pixels whose red moved by more than 2 levels. Over 100 of the 16384 means a
        // changed picture; for the other rows the count must be exactly 0, so a small change
        // cannot slip through.
        int differ = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                differ += qAbs(qRed(before.pixel(x, y)) - qRed(after.pixel(x, y))) > 2;
        QCOMPARE(differ > 100, changed);
        if (!changed)
            QCOMPARE(differ, 0);
        // Takes the prism off again for the tests that follow on the same light.
        light()->setPrism(1, 0.0f);
    }

    // After the first pass draws every light, a light is drawn again only
    // when its aperture's inputs change; a light with its iris closed is
    // off and not drawn at all.
    void redrawnOnlyWhenChanged()
    {
        CKoLight *own = m_rig->light();
        own->setKindCode(0);
        own->setSecondKindCode(1);
        light()->setIris(1.0f);
        m_view->makeCurrent();
        CKoProject *project = CKoProject::instance();
        // update() finds its lights through the project, so the fixture has to be in it before the
        // first call.
        project->addObjectTree(m_rig->fixture.get());
        CLightTextureBuilder builder;
        QVERIFY(builder.forceAll());
        builder.update();
        QVERIFY(!builder.forceAll());
        // The counters add up over the builder's life. One light in the project means one draw of
        // each kind in the forced first pass.
        QCOMPARE(builder.apertureDraws(), 1);
        QCOMPARE(builder.goboDraws(), 1);
        QVERIFY(!light()->beamTexturePending());

        builder.update();
        QCOMPARE(builder.apertureDraws(), 1);
        QCOMPARE(builder.goboDraws(), 1);

        light()->setIris(0.6f);
        builder.update();
        // The gobo picture is built on the aperture, so a new iris redraws both.
        QCOMPARE(builder.apertureDraws(), 2);
        QCOMPARE(builder.goboDraws(), 2);

        light()->setIris(0.0f);
        QVERIFY(light()->isDark());
        builder.update();
        QCOMPARE(builder.apertureDraws(), 2);
        // Opened again so that the shared light is not left dark.
        light()->setIris(1.0f);
        delete project;
    }

    // A wheel channel none of whose presets is a slot of that wheel has
    // nothing to cut out of the picture: the beam image stays the aperture.
    // Last in the class: its rig takes over the DMX frames the others read.
    void wheelWithoutSlotsLeavesTheAperture_data()
    {
        // Both rows pair a wheel channel with a preset type that does not belong to it, so the
        // wheel exists but ends up with no slots.
        QTest::addColumn<int>("channelType");
        QTest::addColumn<int>("presetType");
        QTest::newRow("gobo wheel of a plain preset") << 8 << 0;
        QTest::newRow("colour wheel of a gobo preset") << 5 << 7;
    }

    void wheelWithoutSlotsLeavesTheAperture()
    {
        QFETCH(int, channelType);
        QFETCH(int, presetType);
        enginerig::Rig rig;
        // Channel 0 is the dimmer that lights the beam, and channel 1 is the wheel under test.
        QVERIFY(rig.load(enginerig::profile(
            {enginerig::channel(7, enginerig::presetSet({enginerig::preset(4, 0, 255, enginerig::params(0, 100))})),
             enginerig::channel(channelType, enginerig::presetSet({enginerig::preset(presetType, 0, 255)}))})));
        rig.set(0, 255);
        // The wheel's single preset spans 0 to 255, so 128 selects it and the wheel is really in
        // use.
        rig.set(1, 128);
        CEngineLight *wheeled = rig.engineLight();
        QVERIFY(wheeled);
        wheeled->animate();
        QVERIFY(!wheeled->isDark());
        const auto wheels = wheeled->ownWheels();
        QCOMPARE(wheels.size(), 1);
        // The precondition of the test: one wheel is found, and it is empty.
        QCOMPARE(wheels.first().first->slotCount(), 0);
        rig.light()->setKindCode(0);
        rig.light()->setSecondKindCode(1);
        wheeled->setIris(1.0f);
        m_view->makeCurrent();
        CLightTextureBuilder builder;
        QVERIFY(builder.renderAperture(wheeled));
        QVERIFY(builder.renderGobos(wheeled));
        const QImage aperture = wheeled->beamTextureA()->toImage(false);
        const QImage image = wheeled->beamTextureB()->toImage(false);
        QCOMPARE(image.size(), aperture.size());
        // Counts bright aperture pixels, since two black images would match as well. Profile 1
        // stays above half up to r of about 0.92, so with no blades in, some 10,800 of the 16384
        // pixels should count.
        int lit = 0;
        for (int y = 0; y < aperture.height(); ++y)
            for (int x = 0; x < aperture.width(); ++x) {
                lit += qRed(aperture.pixel(x, y)) > 128;
                // All three colours are compared, as a colour wheel could tint the picture without
                // changing the red.
                QVERIFY2(qAbs(qRed(image.pixel(x, y)) - qRed(aperture.pixel(x, y))) <= 1
                             && qAbs(qGreen(image.pixel(x, y)) - qGreen(aperture.pixel(x, y))) <= 1
                             && qAbs(qBlue(image.pixel(x, y)) - qBlue(aperture.pixel(x, y))) <= 1,
                         qPrintable(QStringLiteral("differs at (%1, %2)").arg(x).arg(y)));
            }
        QVERIFY(lit > 1000);
    }
};

ZEN_TEST_MAIN(TestCLightTextureBuilder)
#include "tst_CLightTextureBuilder.moc"

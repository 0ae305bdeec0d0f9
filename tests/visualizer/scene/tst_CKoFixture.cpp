/*
 * Builds fixtures from the profiles of a test library and checks what comes out: the tree of
 * parts, the motors' limits, the lights' settings, the XML read and written, and the model files
 * chosen. A fixture comes from a profile the current show loads; buildModel() or readXml() then
 * hangs the parts below it, and the tests compare that tree as text. The library path, core
 * builder and node factories are set once for the whole run, while the show is new for each test
 * and data row. The tests' local fixtures therefore go before the show does, and one taken out of
 * its tree is left to the show. Outside tools judge the written XML and the bundled models, so a
 * mistake shared by this code's reader and writer still shows.
 */
#include "CKoFixture.h"
#include "CKoLight.h"
#include "CKoMotor.h"
#include "CKoObject3D.h"
#include "ILogger.h"
#include "Ko_Builders.h"
#include "ProfileLibrary.h"
#include "QVexApplication.h"
#include "QtVexCore.h"
#include "SceneTestRig.h"
#include "ZenTestMain.h"

#include "CFPXFixture.h"
#include "CShow.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// "name{child,child}" down the whole tree, lights included.
QString treeText(const CKoObject *node)
{
    QString text = node->name();
    // A motor adds its axis code, so a pan motor on axis 1 reads "pan@1" and a change of axis
    // breaks the comparison like a change of shape.
    if (node->type() == CKoObject::MotorType)
        text += QStringLiteral("@%1").arg(static_cast<const CKoMotor *>(node)->axis());
    // A leaf stays a bare name: empty braces would not match the expected texts.
    if (!node->hasChildren())
        return text;
    QStringList children;
    for (const CKoObject *child : node->children())
        children.append(treeText(child));
    return text + QLatin1Char('{') + children.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Searches depth first and returns the first motor of that name, or null. The start node itself is
// not tested. The descent is needed because the tilt motor hangs below the pan motor, not directly
// under the fixture.
CKoMotor *findMotor(CKoObject *node, const QString &name)
{
    for (CKoObject *child : node->children()) {
        if (child->type() == CKoObject::MotorType && child->name() == name)
            return static_cast<CKoMotor *>(child);
        if (CKoMotor *found = findMotor(child, name))
            return found;
    }
    return nullptr;
}

// The path as the profile library knows it, relative to the folder initTestCase() sets: "Head"
// becomes "_test/Head.fpx2". The same text returns in profilePath() of the fixture and in the
// message for a missing file.
QString profilePath(const QString &name)
{
    return QStringLiteral("_test/%1.fpx2").arg(name);
}

} // namespace

class tst_CKoFixture : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls these four itself: the first and last once for the run, init() and cleanup()
    // round each test and again round each row of its data.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void defaults();
    void modelTree_data();
    void modelTree();
    void motorLimits_data();
    void motorLimits();
    void lightSetup_data();
    void lightSetup();
    void colorOfTemperature_data();
    void colorOfTemperature();
    void readFixtureAttributes_data();
    void readFixtureAttributes();
    void beamGridRead();
    void beamsElement_data();
    void beamsElement();
    void writeThenReadRebuildsModel();
    void unknownProfileSkipped();
    void rebuildMovesLights();
    void wheelRecords();
    void selectionStaysOnFixture();
    void ownModels_data();
    void ownModels();
    void builtInModelsImport_data();
    void builtInModelsImport();

private:
    CFPXFixture *profile(const QString &name);
    // Null when the profile does not load, so a test checks the result before it uses it.
    std::unique_ptr<CKoFixture> fixture(const QString &name);

    // Set by init() and deleted by cleanup(); profile pointers must not be kept from one test to
    // the next.
    CShow *m_show = nullptr;
};

void tst_CKoFixture::initTestCase()
{
    // absolutePath() returns no closing slash, so one is added. The path has to be absolute
    // because ownModels() changes the current directory while it loads a profile.
    setProfileLibraryPathOverride(QDir(QStringLiteral(ZEN_TEST_BUILD "/Tessary")).absolutePath() + QLatin1Char('/'));
    QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
    CKoFixture::installFactories();
}

void tst_CKoFixture::init()
{
    m_show = new CShow;
}

void tst_CKoFixture::cleanup()
{
    delete m_show;
    m_show = nullptr;
}

// Undoes initTestCase() in reverse order: first the factories, then the builder they work with,
// last the library path.
void tst_CKoFixture::cleanupTestCase()
{
    QtKo_VexCoreBuilder::setSceneFactories(nullptr, nullptr);
    QtVexCore::instance()->setCoreBuilder(nullptr);
    setProfileLibraryPathOverride(QString());
}

CFPXFixture *tst_CKoFixture::profile(const QString &name)
{
    return m_show->GetProfile(profilePath(name), 0);
}

// Loads the profile and builds the parts in one go. Tests that read XML make the CKoFixture
// themselves instead, since readXml() has to build the model on its own.
std::unique_ptr<CKoFixture> tst_CKoFixture::fixture(const QString &name)
{
    CFPXFixture *p = profile(name);
    if (!p)
        return nullptr;
    auto made = std::make_unique<CKoFixture>(p);
    made->buildModel();
    return made;
}

// Looks at a fixture straight from its constructor, before buildModel(): the lights are already
// there, named after the fixture and owned by it. A fixture without a profile has the same start
// position, no name, and gets no parts even when asked to build.
void tst_CKoFixture::defaults()
{
    CFPXFixture *p = profile(QStringLiteral("Head"));
    QVERIFY(p);
    CKoFixture made(p);
    QCOMPARE(made.name(), QStringLiteral("head"));
    QCOMPARE(made.position(), QVector3D(0, 400, 0));
    QCOMPARE(made.type(), int(CKoObject::FixtureType));
    QVERIFY(made.patched());
    QCOMPARE(made.filterColor(), QColor(0, 0, 0, 0));
    QCOMPARE(made.profilePath(), profilePath(QStringLiteral("Head")));
    QCOMPARE(made.linkId(), quint64(0));
    QCOMPARE(made.controllerPosition(), nullptr);
    QCOMPARE(made.beamCount(), 1);
    CKoLight *light = made.lightAt(0);
    QVERIFY(light);
    QCOMPARE(light->name(), QStringLiteral("head Light 0"));
    QCOMPARE(light->ownerFixture(), &made);
    QCOMPARE(light->type(), int(CKoObject::LightType));

    CKoFixture bare;
    QCOMPARE(bare.position(), QVector3D(0, 400, 0));
    QVERIFY(bare.name().isEmpty());
    bare.buildModel();
    QVERIFY(!bare.hasChildren());
}

// The trees are in the notation of treeText(): "pan@1{hang,tilt@2{...}}" is a pan motor on axis 1
// that carries the hang part and the tilt motor. The warnings are part of the expected result,
// since a part taken from the bundle may still report that the profile's own model did not load.
void tst_CKoFixture::modelTree_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("firstModel");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("moving head") << "Head" << "head{base,pan@1{hang,tilt@2{head{bulb{head Light 0}}}}}"
                                 << ":/models/movingHead/base.dae" << QStringList();
    QTest::newRow("scanner") << "Scanner" << "scanner{base,pan@3{tilt@2{bulb{scanner Light 0}}}}"
                             << ":/models/scanner/base.dae" << QStringList();
    QTest::newRow("par") << "Par" << "par{base{bulb{par Light 0}}}" << ":/models/par/base.dae" << QStringList();
    QTest::newRow("strip") << "Strip"
                           << "strip{bulb{strip Light 0},bulb{strip Light 1},bulb{strip Light 2},bulb{strip Light 3}}"
                           << ":/models/panel/bulb.dae" << QStringList{"Failed to load the model /BULB.DAE."};
    QTest::newRow("panel without its own base")
        << "Panel" << "panel{bulb{panel Light 0},bulb{panel Light 1},bulb{panel Light 2},bulb{panel Light 3}}"
        << ":/models/panel/bulb.dae"
        << QStringList{"Failed to load the model .", "Failed to load the model /BULB.DAE."};
    QTest::newRow("smoke") << "Smoke" << "smoke{base}" << ":/models/movingHead/base.dae"
                           << QStringList{"smoke\nFailed to load the model ."};
}

void tst_CKoFixture::modelTree()
{
    QFETCH(QString, profile);
    QFETCH(QString, firstModel);
    // Has to live before the fixture is made: the warnings are raised while the model is built.
    WarningLog log;
    auto made = fixture(profile);
    QVERIFY(made);
    QTEST(treeText(made.get()), "tree");
    QTEST(log.warnings, "warnings");

    // The cast relies on the first child being a model part; the type is compared before the model
    // file is read through it.
    const auto *first = static_cast<const CKoObject3D *>(made->children().first());
    QCOMPARE(first->type(), int(CKoObject::Object3DType));
    QCOMPARE(first->modelFile(), firstModel);
    // The path starts with ":/", so this looks in the Qt resources compiled into the program, not
    // on the disk.
    QVERIFY(QFile::exists(firstModel));

    // Every part belongs to the fixture; every light hangs under a bulb.
    std::function<void(const CKoObject *)> check = [&](const CKoObject *node) {
        for (const CKoObject *child : node->children()) {
            QCOMPARE(child->ownerFixture(), made.get());
            check(child);
        }
    };
    check(made.get());
    // The smoke machine still answers lightAt(0), but has no bulb to hang that light under, so the
    // loop must pass it by.
    const bool bulbs = treeText(made.get()).contains(QLatin1String("bulb"));
    for (int i = 0; bulbs && i < made->beamCount(); ++i) {
        const CKoLight *light = made->lightAt(i);
        QVERIFY(light->parent());
        QCOMPARE(light->parent()->name(), QStringLiteral("bulb"));
        QVERIFY(light->hasAncestor(made.get()));
    }
}

// A range is split with whole numbers and the upper limit takes the rest: 541 / 2 = 270 gives -270
// to 271, and the scanner's tilt of 90 starts a quarter below zero, 90 / 4 = 22, giving -22 to 68.
// With a time the speed is range over seconds: 270 / 1.5 = 180. Without one, the head's pan of 540
// is expected to take a second, the ranges of 170 and 271 half a second, hence 340 and 542.
void tst_CKoFixture::motorLimits_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<float>("panMin");
    QTest::addColumn<float>("panMax");
    QTest::addColumn<float>("panSpeed");
    QTest::addColumn<float>("tiltMin");
    QTest::addColumn<float>("tiltMax");
    QTest::addColumn<float>("tiltSpeed");

    // Pan 540 with no time, tilt 270 in 1500 ms.
    QTest::newRow("moving head") << "Head" << -270.f << 270.f << 540.f << -135.f << 135.f << 180.f;
    // Pan 170 with no time, tilt 90 in 500 ms: the tilt's quarter truncates.
    QTest::newRow("scanner") << "Scanner" << -85.f << 85.f << 340.f << -22.f << 68.f << 180.f;
    // Pan 541 in 1000 ms, tilt 271 with no time.
    QTest::newRow("odd ranges") << "OddPan" << -270.f << 271.f << 541.f << -135.f << 136.f << 542.f;
}

void tst_CKoFixture::motorLimits()
{
    QFETCH(QString, profile);
    auto made = fixture(profile);
    QVERIFY(made);
    // Found by name and at any depth, because the scanner and the moving head put their motors on
    // different axes.
    CKoMotor *pan = findMotor(made.get(), QStringLiteral("pan"));
    CKoMotor *tilt = findMotor(made.get(), QStringLiteral("tilt"));
    QVERIFY(pan && tilt);
    QTEST(pan->minAngle(), "panMin");
    QTEST(pan->maxAngle(), "panMax");
    QTEST(pan->degreesPerSecond(), "panSpeed");
    QTEST(tilt->minAngle(), "tiltMin");
    QTEST(tilt->maxAngle(), "tiltMax");
    QTEST(tilt->degreesPerSecond(), "tiltSpeed");
}

// lux is what the light uses and profileLux what the profile holds after the build. The two differ
// in the smoke row alone: its light has 1000 while the profile stays at 0.
void tst_CKoFixture::lightSetup_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("lux");
    QTest::addColumn<int>("profileLux");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("enabled");
    QTest::addColumn<float>("beamAngle");
    QTest::addColumn<int>("temperature");
    QTest::addColumn<QVector3D>("lightRotation");

    const QVector3D down(180, 0, 0);
    const QVector3D none(0, 0, 0);
    QTest::newRow("head, spot beam") << "Head" << 1200 << 1200 << 1 << 1 << 20.f << 7000 << down;
    QTest::newRow("head, beam type 1") << "OddPan" << 1000 << 1000 << 4 << 1 << 20.f << 6600 << down;
    QTest::newRow("scanner") << "Scanner" << 1000 << 1000 << 1 << 1 << 20.f << 6600 << none;
    // FPXLAMPLUX 0: the type's default, kept in the profile as well.
    QTest::newRow("par without output") << "Par" << 800 << 800 << 3 << 1 << 25.f << 3200 << down;
    QTest::newRow("panel without output") << "Panel" << 200 << 200 << 8 << 1 << 90.f << 6600 << down;
    QTest::newRow("strip, point lights") << "Strip" << 300 << 300 << 7 << 0 << 20.f << 6600 << none;
    QTest::newRow("smoke has no light") << "Smoke" << 1000 << 0 << 1 << 1 << 30.f << 6600 << none;
}

// Checks the first light against the row, then the values that follow from others: the colour from
// the temperature and the flux from the angle and lux.
void tst_CKoFixture::lightSetup()
{
    QFETCH(QString, profile);
    QFETCH(int, kind);
    auto made = fixture(profile);
    QVERIFY(made);
    const CKoLight *light = made->lightAt(0);
    QVERIFY(light);
    QTEST(light->lux(), "lux");
    QTEST(made->profile()->lampOutput(), "profileLux");
    QCOMPARE(light->kindCode(), kind);
    QCOMPARE(light->secondKindCode(), kind);
    QTEST(light->enabled(), "enabled");
    QTEST(light->beamAngle(), "beamAngle");
    QTEST(light->colorTemperature(), "temperature");
    QCOMPARE(light->color(), CKoLight::colorOfTemperature(light->colorTemperature()));
    QTEST(light->rotation(), "lightRotation");
    // The flux is the solid angle of the cone times 25 times lux. Dividing by 360 rather than 180
    // turns the full beam angle into half of it in radians: for 20 degrees and 1200 lux, 2 * pi *
    // (1 - cos 10°) = 0.0955, and times 25 * 1200 that is about 2864.
    const double flux = 2 * M_PI * (1 - std::cos(light->beamAngle() * M_PI / 360.0)) * 25 * light->lux();
    // The tolerance is a share of the flux, a thousandth, because the rows differ widely in size.
    QVERIFY(qAbs(light->luminousFlux() - flux) < 1e-3 * flux);
    QCOMPARE(light->wheelSpeedFactor(), 1.0f);
    QCOMPARE(light->framesAngle(), 0.0f);
}

// 500 K and 1000 K must give the same colour, as the scale stops at its lower end. 6600 K is
// white; below it blue and green fall off, above it red and green do.
void tst_CKoFixture::colorOfTemperature_data()
{
    QTest::addColumn<int>("kelvin");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("below the scale") << 500 << QColor(255, 68, 0);
    QTest::newRow("1000 K") << 1000 << QColor(255, 68, 0);
    QTest::newRow("2700 K") << 2700 << QColor(255, 167, 87);
    QTest::newRow("6600 K") << 6600 << QColor(255, 255, 255);
    QTest::newRow("10000 K") << 10000 << QColor(202, 218, 255);
    QTest::newRow("50000 K") << 50000 << QColor(152, 186, 255);
}

void tst_CKoFixture::colorOfTemperature()
{
    QFETCH(int, kelvin);
    QTEST(CKoLight::colorOfTemperature(kelvin), "colour");
}

// A transparent colour stands for "no filter", and an opaque black in the file must turn into it
// too, or the fixture would let no light through. The position of the first row equals the one a
// new fixture starts with.
void tst_CKoFixture::readFixtureAttributes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("universe");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("invertPan");
    QTest::addColumn<bool>("invertTilt");
    QTest::addColumn<QColor>("filter");
    QTest::addColumn<QVector3D>("position");

    QTest::newRow("opaque black is no filter") << "black_filter.xml" << 1 << 5 << false << true << QColor(0, 0, 0, 0)
                                               << QVector3D(0, 400, 0);
    QTest::newRow("filter alpha reads opaque") << "red_filter.xml" << 2 << 100 << true << false << QColor(255, 0, 0)
                                               << QVector3D(10, 20, 30);
    QTest::newRow("no filter") << "no_filter.xml" << 3 << 17 << true << true << QColor(0, 0, 0, 0)
                               << QVector3D(1, 2, 3);
}

void tst_CKoFixture::readFixtureAttributes()
{
    QFETCH(QString, file);
    CFPXFixture *p = profile(QStringLiteral("Head"));
    QVERIFY(p);
    // Made without buildModel(), so the parts compared below can come from nowhere but readXml().
    CKoFixture made(p);
    QXmlStreamReader reader(sceneTestData(QStringLiteral("fixtures/") + file));
    QVERIFY(reader.readNextStartElement());
    made.readXml(reader, 3);
    // readXml() must stop on the fixture's own end element. One token further and the parent's
    // reader would miss the next sibling, one short and it would read the fixture's content as its
    // own.
    QVERIFY(reader.isEndElement());
    QCOMPARE(reader.name(), QLatin1String("FIXTURE"));
    QTEST(int(made.dmxAddr().universe), "universe");
    QTEST(int(made.dmxAddr().address), "address");
    QTEST(made.invertPan(), "invertPan");
    QTEST(made.invertTilt(), "invertTilt");
    QTEST(made.filterColor(), "filter");
    QTEST(made.position(), "position");
    // The model comes from the profile, not from the file.
    QCOMPARE(treeText(&made).section(QLatin1Char('{'), 1, 1), QStringLiteral("base,pan@1"));

    // Written back, the transparent filter stays out and a colour stays in.
    QXmlStreamReader written(writeSceneNode(made));
    QVERIFY(written.readNextStartElement());
    const QXmlStreamAttributes a = written.attributes();
    QCOMPARE(a.hasAttribute(QLatin1String("FILTERCOLOR")), made.filterColor().alpha() != 0);
    // 4294901760 is 0xFFFF0000, opaque red with its alpha, written as one decimal number. Just the
    // red row gets here.
    if (made.filterColor().alpha() != 0)
        QCOMPARE(a.value(QLatin1String("FILTERCOLOR")).toString(), QStringLiteral("4294901760"));
}

// The grid positions in the file must move the bulbs. A cell is 1.3 wide and the grid's y runs
// against z: (2, 1) puts the bulb at x = 2 * 1.3 = 2.6 and z = -1.3, and (0, -1) puts it at z =
// 1.3.
void tst_CKoFixture::beamGridRead()
{
    CFPXFixture *p = profile(QStringLiteral("Strip"));
    QVERIFY(p);
    CKoFixture made(p);
    QXmlStreamReader reader(sceneTestData(QStringLiteral("fixtures/strip_beams.xml")));
    QVERIFY(reader.readNextStartElement());
    made.readXml(reader, 3);
    const QVector<QPoint> grid = {QPoint(3, 0), QPoint(2, 1), QPoint(2, 0), QPoint(0, -1)};
    const QVector<QVector3D> bulbs = {QVector3D(3.9f, 0, 0), QVector3D(2.6f, 0, -1.3f), QVector3D(2.6f, 0, 0),
                                      QVector3D(0, 0, 1.3f)};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(made.lightAt(i)->gridPosition(), grid.at(i));
        const QVector3D at = made.lightAt(i)->parent()->position();
        // qFuzzyCompare() measures relative to the values and is of no use next to zero, so 1 is
        // added to both sides.
        QVERIFY2(qFuzzyCompare(QVector3D(at.x() + 1, at.y() + 1, at.z() + 1),
                               QVector3D(bulbs.at(i).x() + 1, 1, bulbs.at(i).z() + 1)),
                 qPrintable(QStringLiteral("beam %1 at %2,%3").arg(i).arg(at.x()).arg(at.z())));
    }
}

// Each beam is expected as "index:x,y". A strip fresh from its profile lies in one row, so x
// follows the index. The moving head still writes the BEAMS element, with nothing in it.
void tst_CKoFixture::beamsElement_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QStringList>("beams");
    QTest::newRow("strip, one per beam") << "Strip" << QStringList{"0:0,0", "1:1,0", "2:2,0", "3:3,0"};
    QTest::newRow("moving head, empty") << "Head" << QStringList();
}

// xmlstarlet reads the written element: BEAMS is the fixture's only child
// and holds the grid of strips and matrices.
void tst_CKoFixture::beamsElement()
{
    QFETCH(QString, profile);
    auto made = fixture(profile);
    QVERIFY(made);
    const WrittenXml file(writeSceneNode(*made));
    QVERIFY(file.wellFormed());
    // One template prints two things: first a line with the number and name of the fixture's
    // children, then a line for each BEAM.
    QStringList lines = file.select({"-v", "concat(count(/FIXTURE/*),' ',name(/FIXTURE/*[1]))", "-n", "-m",
                                     "/FIXTURE/BEAMS/BEAM", "-v", "concat(@INDEX,':',@X,',',@Y)", "-n"});
    // select() returns an empty list when the tool fails, and takeFirst() must not be called on
    // that.
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.takeFirst(), QStringLiteral("1 BEAMS"));
    QTEST(lines, "beams");

    // Fixes the names and also the order of the attributes. The blank after each name leaves one
    // at the end of the line too. FILTERCOLOR is absent because the filter is transparent.
    QCOMPARE(file.select({"-m", "/FIXTURE/@*", "-v", "name()", "-o", " "}),
             QStringList{"NAME TYPE SELECTABLE VISIBLE LOCK DRAWTEXTURE POSITION ROTATION ROTATIONOFFSET SCALE "
                         "FPXNAME FPXMODE ADDRESS UNIVERS VEXUID INVERTX INVERTY "});
}

// Writes a changed fixture below a folder, reads it back and compares it with what was written,
// down to the bytes of a second writing. The second half repeats the reading with XML that has no
// white space between the elements.
void tst_CKoFixture::writeThenReadRebuildsModel()
{
    CKoObject root;
    root.setName(QStringLiteral("stage"));
    CFPXFixture *p = profile(QStringLiteral("Head"));
    QVERIFY(p);
    auto *made = new CKoFixture(p);
    made->buildModel();
    made->setAddress(CDmxAddr(17, 3));
    made->setInvertPan(true);
    made->setPosition(QVector3D(100, 250, -50));
    made->setFilterColor(QColor(0, 128, 255));
    made->setParent(&root);
    const QString tree = treeText(made);
    const QString uuid = made->uuid();

    const QByteArray xml = writeSceneNode(root);
    // The first fixture has to go before the reading: the show is expected to list a single
    // fixture afterwards, and the one read takes over the same uuid.
    delete made;

    auto again = readSceneNode<CKoObject>(xml, 3);
    QCOMPARE(again->children().size(), 1);
    // The folder's reader knows fixtures through the factories from installFactories(); without
    // them this would not be a CKoFixture.
    auto *read = dynamic_cast<CKoFixture *>(again->children().first());
    QVERIFY(read);
    QCOMPARE(treeText(read), tree);
    // The same pointer, not an equal copy: the path in the file leads to the profile the show has
    // already loaded.
    QCOMPARE(read->profile(), p);
    QCOMPARE(read->uuid(), uuid);
    QCOMPARE(int(read->dmxAddr().universe), 3);
    QCOMPARE(int(read->dmxAddr().address), 17);
    QVERIFY(read->invertPan());
    QCOMPARE(read->position(), QVector3D(100, 250, -50));
    QCOMPARE(read->filterColor(), QColor(0, 128, 255));
    QCOMPARE(m_show->GetFixtures().size(), 1);
    QCOMPARE(writeSceneNode(*again), xml);
    // The show owns the fixture from now on.
    read->setParent(nullptr);

    // Without line breaks the element after a fixture is its next sibling,
    // not a token to step over.
    CKoObject stage;
    auto *second = new CKoFixture(p);
    second->buildModel();
    second->setParent(&stage);
    auto *after = new CKoObject;
    after->setName(QStringLiteral("after"));
    after->setParent(&stage);
    QByteArray compact;
    {
        // A writer of its own, because writeSceneNode() turns on formatting and its line breaks
        // would hide the case. The block ends the writer before the bytes are read.
        QXmlStreamWriter writer(&compact);
        stage.writeXml(writer);
    }
    // Both nodes are deleted by hand: stage lives on the stack, and a folder does not delete its
    // children.
    delete second;
    delete after;
    auto compactRead = readSceneNode<CKoObject>(compact, 3);
    QCOMPARE(compactRead->children().size(), 2);
    QCOMPARE(compactRead->children().at(1)->name(), QStringLiteral("after"));
    // Taken out of the tree as above, or the tree's deleter would delete a fixture the show owns.
    compactRead->children().first()->setParent(nullptr);
}

// A fixture whose profile is missing must be reported and left out, while the nodes round it are
// still read, both inside the node and after it.
void tst_CKoFixture::unknownProfileSkipped()
{
    QVexApplication *app = QVexApplication::instance();
    QVERIFY(app);
    QStringList boxes;
    // Answers the message box in place of a user, who is not there to close it, and keeps its
    // title and text for the comparison below.
    app->setMessageAnswer([&](QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                              QMessageBox::StandardButtons) {
        boxes.append(title + QLatin1Char('|') + text);
        return int(QMessageBox::Ok);
    });
    WarningLog log;

    QXmlStreamReader reader(sceneTestData(QStringLiteral("fixtures/unknown_profile.xml")));
    // The first call stops on the document's outer element, the second on the first node in it.
    // That node alone is read into root, which leaves the rest of the file for the loop at the
    // end.
    QVERIFY(reader.readNextStartElement());
    QVERIFY(reader.readNextStartElement());
    CKoObject root;
    root.readXml(reader, 3);
    // The answer holds a reference to the local list boxes, so it has to be taken back before the
    // test returns.
    app->setMessageAnswer(nullptr);

    // The skipped fixture takes only its own element: the motor under the
    // node and the sibling after it are still the node's children.
    QStringList names;
    for (const CKoObject *child : root.children())
        names.append(child->name());
    QCOMPARE(names, (QStringList{"before", "spin", "later"}));
    QVERIFY(dynamic_cast<CKoMotor *>(root.children().at(1)));
    QCOMPARE(root.children().at(1)->children().size(), 1);
    // root is on the stack and has no SceneTreeDeleter, so its children are deleted here; their
    // names were copied before.
    deleteSceneChildren(&root);
    QCOMPARE(boxes, QStringList{"Error|Fixture file not found:\n_test/Missing.fpx2"});
    QCOMPARE(log.warnings, QStringList{"Fixture file not found:\n_test/Missing.fpx2"});
    QCOMPARE(m_show->GetFixtures().size(), 0);

    // The rest of the file still reads.
    QString next;
    // Goes on from where readXml() stopped to the next element with a NAME. Elements without one
    // are stepped over, and the end of the file ends the loop with next still empty.
    while (!reader.atEnd() && next.isEmpty()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            next = reader.attributes().value(QLatin1String("NAME")).toString();
    }
    QCOMPARE(next, QStringLiteral("after"));
    QVERIFY(!reader.hasError());
}

// Building a second time must replace the parts but keep the lights, which move over to the new
// bulbs. The changed grid position shows in the new place of the third bulb: 5 * 1.3 = 6.5.
void tst_CKoFixture::rebuildMovesLights()
{
    auto made = fixture(QStringLiteral("Strip"));
    QVERIFY(made);
    const QString tree = treeText(made.get());
    made->lightAt(2)->setGridPosition(QPoint(5, 0));

    made->buildModel();
    // The earlier parts are gone: one bulb per beam, each holding its light.
    QCOMPARE(treeText(made.get()), tree);
    // Had the old bulbs stayed, there would be eight children here instead of four.
    QCOMPARE(made->children().size(), made->beamCount());
    for (int i = 0; i < made->beamCount(); ++i) {
        CKoObject *bulb = made->lightAt(i)->parent();
        QVERIFY(made->isChild(bulb));
        QCOMPARE(bulb->children(), QList<CKoObject *>{made->lightAt(i)});
    }
    QCOMPARE(made->children().at(2)->position().x(), 6.5f);
    // Columns are counted up to the furthest beam, not by beams: with x at 0, 1, 5 and 3 there are
    // 5 + 1 = 6.
    QCOMPARE(made->beamColumns(), 6);
}

// One record stands for each wheel image of the profile, so the par, which has none, gets none.
void tst_CKoFixture::wheelRecords()
{
    auto head = fixture(QStringLiteral("Head"));
    QVERIFY(head);
    QCOMPARE(head->wheelRecords().size(), head->profile()->wheelImages().size());
    QCOMPARE(head->wheelRecords().size(), 1);
    const SKoWheelRecord *record = head->wheelRecords().first();
    QCOMPARE(record->wheelImage, head->profile()->wheelImages().first());
    // No renderer context in this test: the texture waits for the view.
    QCOMPARE(record->texture, nullptr);
    QVERIFY(record->changed);

    // A second build must not add the record again.
    head->buildModel();
    QCOMPARE(head->wheelRecords().size(), 1);

    auto par = fixture(QStringLiteral("Par"));
    QVERIFY(par->wheelRecords().isEmpty());
}

void tst_CKoFixture::selectionStaysOnFixture()
{
    auto made = fixture(QStringLiteral("Head"));
    QVERIFY(made);
    // Starts after the fixture is built, so the events of the building are not in the list.
    NodeEventLog events;
    made->setSelected(true, false);
    const QVector<QPair<CKoObject *, int>> expected = {{made.get(), INodeObserver::SelectionChanged}};
    QCOMPARE(events.events, expected);
    QVERIFY(!made->hasSelectedDescendant());
    // Selecting what is already selected changes nothing and must raise no further event.
    made->setSelected(true, false);
    QCOMPARE(events.events.size(), 1);
}

// files are created in the profile's folder before the build; models are the parts' files in tree
// order, a part before those below it. For the heads a missing base is reported and other missing
// parts are not, while the panel reports its missing bulb.
void tst_CKoFixture::ownModels_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<QStringList>("warnings");

    const QString own = QStringLiteral("OWNMODELS/");
    const QString builtIn = QStringLiteral(":/models/");
    QTest::newRow("head with its own base and bulb")
        << "OwnHead" << QStringList{"BASE.DAE", "BULB.DAE"}
        << QStringList{own + "BASE.DAE", builtIn + "movingHead/hang.dae", builtIn + "movingHead/head.dae",
                       own + "BULB.DAE"}
        << QStringList();
    QTest::newRow("head without its base")
        << "OwnHead" << QStringList{"HEAD.DAE"}
        << QStringList{builtIn + "movingHead/base.dae", builtIn + "movingHead/hang.dae", own + "HEAD.DAE",
                       builtIn + "movingHead/bulb.dae"}
        << QStringList{"Failed to load the model OWNMODELS."};
    QTest::newRow("panel with its own base")
        << "OwnPanel" << QStringList{"BASE.DAE"}
        << QStringList{own + "BASE.DAE", builtIn + "panel/bulb.dae", builtIn + "panel/bulb.dae",
                       builtIn + "panel/bulb.dae", builtIn + "panel/bulb.dae"}
        << QStringList{"Failed to load the model OWNMODELS/BULB.DAE."};
}

// The profile's model folder is taken in upper case, and every part it does
// not hold comes from the bundle.
void tst_CKoFixture::ownModels()
{
    QFETCH(QString, profile);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("OWNMODELS")));
    for (const QString &name : files) {
        QFile file(dir.filePath(QStringLiteral("OWNMODELS/") + name));
        // Opening creates an empty file, which is enough: the test asks which path a part took,
        // not what the model holds.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString previous = QDir::currentPath();
    // The folder OWNMODELS is looked up from the current directory, so the temporary one is made
    // current for the build.
    QVERIFY(QDir::setCurrent(dir.path()));
    WarningLog log;
    auto made = fixture(profile);
    // Set back before the next check, as a failing QVERIFY leaves the function and later tests
    // would run in a directory that is gone.
    QDir::setCurrent(previous);
    QVERIFY(made);
    QTEST(log.warnings, "warnings");

    QStringList models;
    std::function<void(const CKoObject *)> collect = [&](const CKoObject *node) {
        for (const CKoObject *child : node->children()) {
            if (child->type() == CKoObject::Object3DType)
                models.append(static_cast<const CKoObject3D *>(child)->modelFile());
            collect(child);
        }
    };
    collect(made.get());
    QTEST(models, "models");
    if (made->fixtureType() == CFPXFixture::Panel) {
        // Two columns and two rows share the base.
        const CKoObject *bulb = made->lightAt(0)->parent();
        QCOMPARE(bulb->parent()->name(), QStringLiteral("base"));
        // The bulbs are shrunk to their share of the base, 1 / 2 each way, and the light below is
        // scaled by 2 so that it keeps its size: 0.5 * 2 = 1.
        QCOMPARE(bulb->scale(), QVector3D(0.5f, 1, 0.5f));
        QCOMPARE(made->lightAt(0)->scale(), QVector3D(2, 1, 2));
    }
}

void tst_CKoFixture::builtInModelsImport_data()
{
    QTest::addColumn<QString>("model");
    for (const char *name : {"movingHead/base", "movingHead/hang", "movingHead/head", "movingHead/bulb", "scanner/base",
                             "scanner/bulb", "par/base", "par/bulb", "panel/bulb"})
        QTest::newRow(name) << QStringLiteral(":/models/%1.dae").arg(QLatin1String(name));
}

// Assimp's own tool, not the renderer, reads the bundled models: one closed
// box each.
void tst_CKoFixture::builtInModelsImport()
{
    QFETCH(QString, model);
    // The bundle registers when the first fixture builds its model.
    QVERIFY(fixture(QStringLiteral("Smoke")));
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("model.dae"));
    // The tool is a process of its own and cannot open ":/" paths, so the model is copied out of
    // the resources first.
    QVERIFY(QFile::copy(model, copy));
    QProcess info;
    info.start(QStringLiteral("assimp"), {QStringLiteral("info"), copy});
    QVERIFY(info.waitForFinished(30000));
    QCOMPARE(info.exitCode(), 0);
    const QString report = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(report.contains(QRegularExpression(QStringLiteral("Meshes:\\s+1\\n"))), qPrintable(report));
    // A box has six sides of two triangles each, hence 12 faces.
    QVERIFY2(report.contains(QRegularExpression(QStringLiteral("Faces:\\s+12\\n"))), qPrintable(report));
}

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Qt picks its platform when the application object is made, so this must come first;
    // offscreen lets the tests run without a display. The application is made before the tests and
    // outlives them, and unknownProfileSkipped() fetches it through instance().
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_CKoFixture test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CKoFixture.moc"

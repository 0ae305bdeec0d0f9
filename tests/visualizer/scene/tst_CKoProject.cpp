/*
 * Runs CKoProject through reading and writing stage documents, adding and undoing fixtures,
 * sharing model meshes, selection and sorting. The hooks it needs are global: initTestCase
 * installs the profile path, the builders, a stub model loader and a stub for the missing file
 * question, and cleanupTestCase takes the engine, the builders and the path down again. In
 * between, init makes a new project the current instance before a test and cleanup deletes
 * whichever project is current after it. The stubs record the paths they are called with and the
 * log records warnings, so tests can check what was loaded, asked or reported. Trees are compared
 * as short texts built by projectText.
 */
#include "AddFixtureObjectCommand.h"
#include "CCamera.h"
#include "CEngine.h"
#include "CEngineObject.h"
#include "CKoFixture.h"
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "ILogger.h"
#include "IProjectObserver.h"
#include "CKoLight.h"
#include "CMeshAssimpModel.h"
#include "Ko2_MainWindow.h"
#include "Ko_Builders.h"
#include "Mesh.h"
#include "ProfileLibrary.h"
#include "QtVexCore.h"
#include "SMaterial.h"
#include "SceneTestRig.h"
#include "ZenTestMain.h"

#include "CFPXFixture.h"
#include "CFPXMode.h"

#include <QDir>
#include <QLabel>
#include <QUndoStack>
#include <QtTest>

#include <cmath>

namespace {

// "name{child,child}" of a subtree, folders and objects only: fixtures show
// by name without their model parts.
QString projectTreeText(const CKoObject *node)
{
    QString text = node->name();
    // A node without children gives its bare name, so an empty folder reads "Fixtures" and not
    // "Fixtures{}".
    if (node->type() == CKoObject::FixtureType || !node->hasChildren())
        return text;
    QStringList children;
    for (const CKoObject *child : node->children())
        children.append(projectTreeText(child));
    // A Scene node with the single child truss becomes "Scene{truss}".
    return text + QLatin1Char('{') + children.join(QLatin1Char(',')) + QLatin1Char('}');
}

// allObjects() lists nodes from every level, so nodes with a parent are passed over here; they
// already appear inside the text of their root. Roots are joined by semicolons, as in
// "Scene{truss};odd".
QString projectText(const CKoProject &project)
{
    QStringList roots;
    for (const CKoObject *node : project.allObjects())
        if (!node->parent())
            roots.append(projectTreeText(node));
    return roots.join(QLatin1Char(';'));
}

// Gives the first node of that name in project order, or null if there is none, which some tests
// use to show that a node was not read.
CKoObject *projectNode(const CKoProject &project, const QString &name)
{
    for (CKoObject *node : project.allObjects())
        if (node->name() == name)
            return node;
    return nullptr;
}

// Writes the universe first, the other way round from the CDmxAddr constructor: CDmxAddr(500, 1)
// reads "1:500".
QString addressText(const CKoFixture *fixture)
{
    return QStringLiteral("%1:%2").arg(fixture->addr()->universe).arg(fixture->addr()->address);
}

// A model of four vertices, drawn by nothing.
class FourPointMesh : public Mesh
{
public:
    // The project's triangleCount() adds up these numbers once per drawn object, so two objects
    // give 8 and the six walls give 24.
    int vertexCount() const override { return 4; }
};

// Keeps the events in order of arrival. Constructing one is enough to receive them; the test makes
// no call to register it.
class ProjectEvents : public IProjectObserver
{
public:
    void onProjectEvent(CKoProject *project, ProjectEvent event) override { events.append({project, int(event)}); }
    QVector<QPair<CKoProject *, int>> events;
};

} // namespace

class tst_CKoProject : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase and cleanupTestCase once for the whole run, but init and cleanup
    // around each test and also around each data row, so rows start with a new project.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void readsPlainDocument();
    void wrongRootRefused_data();
    void wrongRootRefused();
    void writtenDocumentReadsBack();
    void cameraComesBackAsSeen_data();
    void cameraComesBackAsSeen();
    void configuration_data();
    void configuration();
    void rootFixtureKeepsMode();
    void xmlErrorKeepsWhatWasRead();
    void defaultWalls_data();
    void defaultWalls();

    void addFixturesOnConsecutiveAddresses();
    void unnumberedFixture();
    void groupFolders();
    void universeLimit();
    void missingModelAskedOnce();
    void meshesSharedAndPurged();
    void skpLoadsNothing();
    void selectionCentre();
    void nodeEvents_data();
    void nodeEvents();
    void orderings();
    void pastedCopies();
    void fixtureWithoutTypeStaysFixture();
    void missingProfileAskedOnce();
    void lightSitsInItsBulb();
    void planeModelImports();
    void modelThatDoesNotReadAddsNothing_data();
    void modelThatDoesNotReadAddsNothing();
    void setInstanceReplacesProject();

private:
    // The project init() made. A test may put another one in place without updating this pointer,
    // so it is not always the current instance.
    CKoProject *m_project = nullptr;
    // The engine is given the address of this member, so tests reset it by assigning a new CCamera
    // to it, which leaves the engine's pointer good.
    CCamera m_camera;
    WarningLog *m_log = nullptr;
    // Paths the missing file question was put for, in order.
    QStringList m_questions;
    // Paths the stub loader was asked to load, in order. A mesh taken from the project's cache
    // adds nothing here.
    QStringList m_loads;
};

void tst_CKoProject::initTestCase()
{
    // absolutePath() returns the path without a trailing slash, so the slash is put back for the
    // names that follow it.
    setProfileLibraryPathOverride(QDir(QStringLiteral(ZEN_TEST_BUILD "/Tessary")).absolutePath() + QLatin1Char('/'));
    QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
    CKoFixture::installFactories();
    CEngine::instance()->setCamera(&m_camera);
    // Stands in for the model import, so the tests need no real model files and the vertex counts
    // are known.
    CKoProject::setModelLoader([this](const QString &path, bool) -> Mesh * {
        m_loads.append(path);
        auto *mesh = new FourPointMesh;
        // The bulb gets a centre away from the origin so that lightSitsInItsBulb can see the light
        // being moved to it.
        if (path.endsWith(QLatin1String("bulb.dae")))
            mesh->bounds().center = QVector3D(1, 2, 3);
        return mesh;
    });
    // The question is recorded and answered without a path, so no dialog can hold up the run.
    CKoProject::setMissingFileQuestion([this](const QString &path, bool) {
        m_questions.append(path);
        return QString();
    });
}

void tst_CKoProject::init()
{
    // The log is made before the project and deleted after it, so warnings from the project's
    // constructor and destructor fall within its lifetime.
    m_log = new WarningLog;
    m_questions.clear();
    m_loads.clear();
    m_camera = CCamera();
    // Set again for each test because cameraComesBackAsSeen takes the camera away from the engine
    // for a while, and a failed check there would leave it so.
    CEngine::instance()->setCamera(&m_camera);
    m_project = new CKoProject;
    CKoProject::setInstance(m_project);
}

void tst_CKoProject::cleanup()
{
    // Deletes the current instance and not m_project, since tests such as writtenDocumentReadsBack
    // make another project current.
    delete CKoProject::instance();
    m_project = nullptr;
    delete m_log;
    m_log = nullptr;
}

// Undoes what initTestCase set up. The engine lets go of the camera first, since the camera is a
// member of this object and not the engine's to keep.
void tst_CKoProject::cleanupTestCase()
{
    CEngine::instance()->setCamera(nullptr);
    delete CEngine::instance();
    QtKo_VexCoreBuilder::setSceneFactories(nullptr, nullptr);
    QtVexCore::instance()->setCoreBuilder(nullptr);
    setProfileLibraryPathOverride(QString());
}

void tst_CKoProject::readsPlainDocument()
{
    const QByteArray bytes = sceneTestData(QStringLiteral("project/plain.ko2"));
    // Checks the test data itself first, so a damaged file is not taken for a fault in the reader.
    QVERIFY(WrittenXml(bytes).wellFormed());
    QVERIFY(m_project->readHeader(bytes, QStringLiteral("ko2")));
    QCOMPARE(m_project->roomSize(), QVector3D(800, 300, 600));
    QCOMPARE(CEngine::instance()->quality(), 8);
    QCOMPARE(CEngine::instance()->ambientTarget(), 0.4f);
    QCOMPARE(CEngine::instance()->beamTarget(), 0.25f);
    QCOMPARE(m_camera.position(), QVector3D(10, 20, -500));
    QCOMPARE(m_camera.pitch(), 0.5f);
    QCOMPARE(m_camera.yaw(), -0.25f);
    // The stray LIGHT is passed over; an OBJECT that says TYPE 2 is a plain
    // object, its code put right.
    QCOMPARE(projectText(*m_project), QStringLiteral("Scene{truss};odd"));
    CKoObject *odd = projectNode(*m_project, QStringLiteral("odd"));
    QCOMPARE(odd->type(), int(CKoObject::ObjectType));
    // The list is compared whole, so this also shows that passing over the stray LIGHT gives no
    // warning.
    QCOMPARE(m_log->warnings, QStringList{"Object type 2 corrected: odd"});
    QVERIFY(m_project->koFixtures().isEmpty());
    QVERIFY(m_project->lights().isEmpty());
    QVERIFY(odd->engineObject());
    // Loading has ended, and the transforms are marked dirty so that the next update works out the
    // matrices of the nodes just read.
    QVERIFY(!m_project->isLoading());
    QVERIFY(m_project->transformsDirty());
}

void tst_CKoProject::cameraComesBackAsSeen_data()
{
    // The pivot is the point the camera turns about when the stage is saved. With viewLater set,
    // the engine has no camera while the document is read.
    QTest::addColumn<QVector3D>("pivot");
    QTest::addColumn<bool>("viewLater");
    QTest::newRow("turned about the origin") << QVector3D() << false;
    QTest::newRow("turned about a selected model") << QVector3D(250, 40, -120) << false;
    QTest::newRow("opened before the view had its camera") << QVector3D(250, 40, -120) << true;
}

// The camera a stage was saved with shows the same view when the stage is
// opened, whatever it turned about (the selection, which is not saved), and
// also when the stage is opened before the main view has made its camera.
void tst_CKoProject::cameraComesBackAsSeen()
{
    QFETCH(QVector3D, pivot);
    QFETCH(bool, viewLater);
    // The camera eases toward its target, so a single update would give a view still on its way.
    // Eighty updates bring it to rest before views are compared.
    const auto settle = [](CCamera &camera) {
        for (int i = 0; i < 80; ++i)
            camera.update(false);
        return camera.smoothedView();
    };
    m_project->createDefaultScene();
    m_camera.setView(SCameraView{0.3f, 2.1f, QVector3D(40, -250, 900)});
    settle(m_camera);
    m_camera.setPivot(pivot);
    // Taken after the pivot was set and the camera has settled again, so this is the view the user
    // had in front of them when saving.
    const QMatrix4x4 seen = settle(m_camera);
    QByteArray written;
    QVERIFY(m_project->writeHeader(written, QStringLiteral("25.702.0.59")));

    m_camera = CCamera();
    // Without a camera in the engine, readHeader has nowhere to put the view, and the project has
    // to keep it until applyKeptCamera() is called.
    if (viewLater)
        CEngine::instance()->setCamera(nullptr);
    auto *loaded = new CKoProject;
    CKoProject::setInstance(loaded);
    m_project = loaded;
    QVERIFY(loaded->readHeader(written, QStringLiteral("ko2")));
    if (viewLater) {
        CEngine::instance()->setCamera(&m_camera);
        // Handing the camera to the engine does not move it; it stands at its default position
        // until the kept view is applied.
        QCOMPARE(m_camera.position(), CCamera().position());
        loaded->applyKeptCamera();
    }
    const QMatrix4x4 opened = settle(m_camera);
    // Compares the sixteen matrix elements with a tolerance, because the view has gone through
    // six-digit text and through easing and is not bit for bit the same.
    for (int i = 0; i < 16; ++i)
        QVERIFY2(qAbs(opened.constData()[i] - seen.constData()[i]) < 0.05f,
                 qPrintable(QStringLiteral("%1: %2 against %3")
                                .arg(i)
                                .arg(double(opened.constData()[i]))
                                .arg(double(seen.constData()[i]))));
    // Taken once: a later view keeps what the user made of it.
    m_camera.resetView();
    // In the rows where the camera was there during loading this is the first call, so a view
    // applied by readHeader must not be kept for later either.
    loaded->applyKeptCamera();
    QCOMPARE(m_camera.position(), CCamera().position());
}

void tst_CKoProject::wrongRootRefused_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("older stage root") << QByteArray("<HVXFILE VERSION=\"3\"><OBJECTS/></HVXFILE>");
    QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><SHOW/>");
    QTest::newRow("not XML") << QByteArray("\x13\x37garbage");
    // The root has the right name here, but a comment stands before it, and that is enough for the
    // document to be refused.
    QTest::newRow("comment before the root") << QByteArray("<?xml version=\"1.0\"?><!-- x --><KO2FILE/>");
    QTest::newRow("empty") << QByteArray();
}

void tst_CKoProject::wrongRootRefused()
{
    QFETCH(QByteArray, document);
    QVERIFY(!m_project->readHeader(document, QStringLiteral("ko2")));
    // A refusal has to clear the loading state as well, and leaves the project without nodes.
    QVERIFY(!m_project->isLoading());
    QVERIFY(m_project->allObjects().isEmpty());
}

void tst_CKoProject::writtenDocumentReadsBack()
{
    m_project->setRoomSize(QVector3D(1200.5f, 480, 900));
    m_project->createDefaultScene();
    auto *truss = new CKoObject;
    truss->setName(QStringLiteral("truss"));
    truss->setPosition(QVector3D(1, 2, 3));
    // The parent is set before the tree is added, so the project takes the node in as part of the
    // Scene and not as a root.
    truss->setParent(projectNode(*m_project, QStringLiteral("Scene")));
    m_project->addObjectTree(truss);
    // Saved while the view still eases toward the levels just set: the
    // levels set are kept.
    CEngine *engine = CEngine::instance();
    // Targets and current levels are set to different values: a writer that took the levels would
    // put 0.9 into AMBIENT where 0.123457 is expected.
    engine->setAmbientTarget(0.1234567f);
    engine->setBeamTarget(0.5f);
    engine->setFogTarget(0.3f);
    engine->setAmbientLevel(0.9f);
    engine->setBeamLevel(0.1f);
    engine->setFogLevel(0.05f);
    engine->setQuality(4);
    SCameraView view;
    view.position = QVector3D(12.5f, -40, 700);
    view.pitch = 0.25f;
    view.yaw = 1.5f;
    m_camera.setView(view);

    QByteArray written;
    QVERIFY(m_project->writeHeader(written, QStringLiteral("25.702.0.59")));
    QVERIFY2(written.startsWith("<KO2FILE VERSION=\"3\" TYPE=\"KO2\" VERSION_SOFT=\"25.702.0.59\""), written.left(80).constData());
    const WrittenXml file(written);
    QVERIFY(file.wellFormed());
    // Each -v picks a value by its path and -n starts a new line, which gives one list entry per
    // value.
    QCOMPARE(file.select({"-v", "/KO2FILE/CONFIGURATION/@AMBIENT", "-n", "-v", "/KO2FILE/CONFIGURATION/@CAMERAPOS"}),
             QStringList({"0.123457", "12.5,-40,700"}));
    const QString tree = projectText(*m_project);

    // The camera goes back to its defaults so that the position checked below can come from
    // nowhere but the document.
    m_camera = CCamera();
    auto *loaded = new CKoProject;
    CKoProject::setInstance(loaded);
    QVERIFY(loaded->readHeader(written, QStringLiteral("ko2")));
    QCOMPARE(loaded->roomSize(), QVector3D(1200.5f, 480, 900));
    // The seventh digit was lost in writing: 0.1234567 was set, and 0.123457 is what the file
    // holds and what is read.
    QCOMPARE(engine->ambientTarget(), 0.123457f);
    QCOMPARE(engine->beamTarget(), 0.5f);
    QCOMPARE(engine->fogTarget(), 0.3f);
    QCOMPARE(engine->quality(), 4);
    QCOMPARE(m_camera.position(), view.position);
    QCOMPARE(m_camera.pitch(), view.pitch);
    QCOMPARE(m_camera.yaw(), view.yaw);
    QCOMPARE(projectText(*loaded), tree);
    QCOMPARE(projectNode(*loaded, QStringLiteral("truss"))->position(), QVector3D(1, 2, 3));

    // Saved again as read, before the view has eased: the second document is
    // the first byte for byte.
    QByteArray again;
    QVERIFY(loaded->writeHeader(again, QStringLiteral("25.702.0.59")));
    QCOMPARE(again, written.replace("0.1234567", "0.123457"));
}

void tst_CKoProject::configuration_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QVector3D>("cameraPosition");
    QTest::addColumn<int>("quality");
    QTest::addColumn<bool>("fog");

    // The position configuration() gives the camera before reading. Rows that expect it say that
    // the file's camera was left unused; a quality of 32 likewise means the preset value stayed.
    const QVector3D kept(5, 6, 7);
    QTest::newRow("no camera") << QByteArray("FOG=\"0\"") << kept << 32 << true;
    // A camera at exactly the origin counts as no camera, even with a complete rotation beside it.
    QTest::newRow("camera at origin") << QByteArray("CAMERAPOS=\"0,0,0\" CAMERAROT=\"1,1\"") << kept << 32 << true;
    QTest::newRow("camera short") << QByteArray("CAMERAPOS=\"1,2\"") << kept << 32 << true;
    // Position and rotation are taken together or not at all, so a good position without a
    // complete rotation changes nothing.
    QTest::newRow("camera without rotation") << QByteArray("CAMERAPOS=\"1,2,3\"") << kept << 32 << true;
    QTest::newRow("camera rotation short")
        << QByteArray("CAMERAPOS=\"1,2,3\" CAMERAROT=\"0.5\"") << kept << 32 << true;
    // There are three parts, so the position is accepted, and the part that is no number becomes
    // 0: "1,x,3" gives (1, 0, 3).
    QTest::newRow("camera part not a number")
        << QByteArray("CAMERAPOS=\"1,x,3\" CAMERAROT=\"0,0\"") << QVector3D(1, 0, 3) << 32 << true;
    // A quality that is not finite or does not fit an int is ignored. It has to be tested before
    // the conversion, which C++ leaves undefined for such values.
    QTest::newRow("quality nan") << QByteArray("QUALITY=\"nan\"") << kept << 32 << true;
    QTest::newRow("quality huge") << QByteArray("QUALITY=\"1e30\"") << kept << 32 << true;
    QTest::newRow("quality infinite") << QByteArray("QUALITY=\"-inf\"") << kept << 32 << true;
    // The fraction is cut off and not rounded: 8.9 gives 8.
    QTest::newRow("quality truncated") << QByteArray("QUALITY=\"8.9\"") << kept << 8 << true;
    // This is the row that starts with fog off, so it shows a level above zero switching fog on.
    QTest::newRow("fog on") << QByteArray("FOG=\"0.5\"") << kept << 32 << true;
}

void tst_CKoProject::configuration()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QVector3D, cameraPosition);
    QFETCH(int, quality);
    QFETCH(bool, fog);
    CEngine *engine = CEngine::instance();
    engine->setQuality(32);
    // Fog already on stays on whatever the file says.
    engine->setFogEnabled(!attributes.contains("FOG=\"0.5\""));
    SCameraView view;
    view.position = QVector3D(5, 6, 7);
    m_camera.setView(view);
    const QByteArray document = "<KO2FILE VERSION=\"3\"><CONFIGURATION " + attributes + "/></KO2FILE>";
    QVERIFY(m_project->readHeader(document, QStringLiteral("ko2")));
    QCOMPARE(m_camera.position(), cameraPosition);
    QCOMPARE(engine->quality(), quality);
    QCOMPARE(engine->fogEnabled(), fog);
    // The document says nothing about the room, and the size stays at zero.
    QCOMPARE(m_project->roomSize(), QVector3D(0, 0, 0));
}

// A fixture may stand at the root without a folder. Its mode has to survive reading, writing and
// reading again.
void tst_CKoProject::rootFixtureKeepsMode()
{
    QVERIFY(m_project->readHeader(sceneTestData(QStringLiteral("project/root_fixture.ko2")), QStringLiteral("ko2")));
    QCOMPARE(m_project->koFixtures().size(), 1);
    auto *fixture = static_cast<CKoFixture *>(m_project->koFixtures().first());
    QVERIFY(!fixture->parent());
    QCOMPARE(fixture->profile()->modeAt()->index(), 1);
    QCOMPARE(m_project->GetFixtureCount(), 1);
    QCOMPARE(addressText(fixture), QStringLiteral("2:5"));

    QByteArray written;
    QVERIFY(m_project->writeHeader(written, QStringLiteral("25.702.0.59")));
    const WrittenXml file(written);
    QVERIFY(file.wellFormed());
    // The mode is written in two places, on the fixture itself and in the library's list of modes
    // in use, and the two have to agree.
    QCOMPARE(file.select({"-v", "/KO2FILE/OBJECTS/FIXTURE/@FPXMODE", "-n", "-v",
                          "/KO2FILE/FIXTURES/FPXLIBRARY/FPXMODES/@FPXNBMODE"}),
             QStringList({"1", "1"}));
    auto *loaded = new CKoProject;
    CKoProject::setInstance(loaded);
    QVERIFY(loaded->readHeader(written, QStringLiteral("ko2")));
    QCOMPARE(loaded->koFixtures().size(), 1);
    QCOMPARE(static_cast<CKoFixture *>(loaded->koFixtures().first())->profile()->modeAt()->index(), 1);
}

// An error further down in the document does not make readHeader fail, unlike a wrong root. Nodes
// in front of the error stay and those behind it are missing.
void tst_CKoProject::xmlErrorKeepsWhatWasRead()
{
    QVERIFY(m_project->readHeader(sceneTestData(QStringLiteral("project/broken_body.ko2")), QStringLiteral("ko2")));
    QCOMPARE(m_project->roomSize(), QVector3D(700, 200, 900));
    QVERIFY(projectNode(*m_project, QStringLiteral("kept")));
    QVERIFY(!projectNode(*m_project, QStringLiteral("after")));
}

void tst_CKoProject::defaultWalls_data()
{
    QTest::addColumn<QVector3D>("room");
    QTest::addColumn<bool>("resized");
    // This row never sets a room size, so these are the dimensions createDefaultScene() lays out
    // by itself.
    QTest::newRow("default room") << QVector3D(1000, 500, 1000) << false;
    QTest::newRow("after a resize") << QVector3D(600, 300, 800) << true;
}

void tst_CKoProject::defaultWalls()
{
    QFETCH(QVector3D, room);
    QFETCH(bool, resized);
    m_project->createDefaultScene();
    // Setting the room size comes first, since resizeWalls() takes its measures from it. The walls
    // already exist by then, at the default size.
    if (resized) {
        m_project->setRoomSize(room);
        m_project->resizeWalls();
    }
    QCOMPARE(projectText(*m_project), QStringLiteral("Scene{floor,back,front,left,right,top};Fixtures"));
    QCOMPARE(m_project->fixturesFolder(), projectNode(*m_project, QStringLiteral("Fixtures")));
    const float x = room.x();
    const float y = room.y();
    const float z = room.z();
    struct Wall
    {
        const char *name;
        QVector3D position, rotation, scale;
    };
    // Position, rotation and scale follow from the room. For 600 by 300 by 800 the left wall
    // stands at (-300, 150, 0) with scale (800, 1, 300): its length runs along the room's depth,
    // so z takes the place of x.
    const Wall walls[] = {
        {"floor", {0, 0, 0}, {0, 0, 0}, {x, 1, z}},
        {"back", {0, y / 2, z / 2}, {-90, 0, 0}, {x, 1, y}},
        {"front", {0, y / 2, -z / 2}, {-90, 180, 0}, {x, 1, y}},
        {"left", {-x / 2, y / 2, 0}, {0, -90, -90}, {z, 1, y}},
        {"right", {x / 2, y / 2, 0}, {0, 90, 90}, {z, 1, y}},
        {"top", {0, y, 0}, {180, 0, 0}, {x, 1, z}},
    };
    for (const Wall &wall : walls) {
        auto *node = static_cast<CKoObject3D *>(m_project->find3DObject(QString::fromLatin1(wall.name)));
        QVERIFY2(node, wall.name);
        QCOMPARE(node->position(), wall.position);
        QCOMPARE(node->rotation(), wall.rotation);
        QCOMPARE(node->scale(), wall.scale);
        QVERIFY(!node->selectable());
        QCOMPARE(node->modelFile(), QStringLiteral(":/library/plane.dae"));
    }
    // One plane, loaded once, drawn by the six walls.
    QCOMPARE(m_loads, QStringList{":/library/plane.dae"});
    QCOMPARE(m_project->meshCache().size(), 1);
    const auto *floor = static_cast<CKoObject3D *>(m_project->find3DObject(QStringLiteral("floor")));
    QCOMPARE(floor->materials().value(0)->specular, 100.0f);
    QCOMPARE(floor->materials().value(0)->textureScale, QVector2D(10, 10));
    QCOMPARE(m_project->renderMaterials().size(), 1);
    // Six walls with four vertices each from the stub mesh.
    QCOMPARE(m_project->triangleCount(), 24u);
}

void tst_CKoProject::addFixturesOnConsecutiveAddresses()
{
    CFPXFixture *profile = m_project->GetProfile(QStringLiteral("_test/PAR64.fpx2"), 0);
    QVERIFY(profile);
    // The expected addresses below rest on 16 channels per fixture, so this is checked first.
    QCOMPARE(profile->channelCount(), 16);
    QUndoStack stack;
    // Starts at address 500 of universe 1, with number 1, for three fixtures. Pushing onto a
    // QUndoStack calls redo() at once, so the fixtures are in the project after this line.
    stack.push(new AddFixtureObjectCommand(profile, CDmxAddr(500, 1), 1, 3));
    QStringList made;
    for (CKoObject *node : m_project->koFixtures()) {
        auto *fixture = static_cast<CKoFixture *>(node);
        made << QStringLiteral("%1 %2 %3 %4")
                    .arg(fixture->name(), addressText(fixture))
                    .arg(fixture->position().x())
                    .arg(fixture->position().y());
    }
    // The next address is 500 + 16 = 516, which is past 512 and becomes 516 - 512 = 4 in universe
    // 2, and then 4 + 16 = 20. In x the fixtures stand 50 apart, beginning at -75, which is half
    // of 3 times 50 to the left.
    QCOMPARE(made, QStringList({"par64.1 1:500 -75 400", "par64.2 2:4 -25 400", "par64.3 2:20 25 400"}));
    QCOMPARE(m_project->GetFixtureCount(), 3);
    QCOMPARE(stack.text(0), QStringLiteral("Add Fixture(s)"));
}

// A negative number marks a fixture without one: the name ends in a star, while index() still
// returns the number given.
void tst_CKoProject::unnumberedFixture()
{
    CFPXFixture *profile = m_project->GetProfile(QStringLiteral("_test/PAR64.fpx2"), 0);
    AddFixtureObjectCommand command(profile, CDmxAddr(1, 1), -4, 1);
    // The command makes its fixtures on construction, so they can be checked before redo() puts
    // them into the project.
    QCOMPARE(command.fixtures().size(), 1);
    QCOMPARE(command.fixtures().first()->name(), QStringLiteral("par64.*"));
    QCOMPARE(command.fixtures().first()->index(), -4);
    command.redo();
    command.undo();
}

// Fixtures are gathered in a folder named after their profile. The first one brings the folder
// with it, later ones join it, and undoing the last one left removes it again.
void tst_CKoProject::groupFolders()
{
    CFPXFixture *profile = m_project->GetProfile(QStringLiteral("_test/PAR64.fpx2"), 0);
    QUndoStack stack;
    stack.push(new AddFixtureObjectCommand(profile, CDmxAddr(1, 1), 1, 1));
    QCOMPARE(projectText(*m_project), QStringLiteral("Fixtures{Par64{par64.1}}"));
    stack.push(new AddFixtureObjectCommand(profile, CDmxAddr(100, 1), 2, 1));
    QCOMPARE(projectText(*m_project), QStringLiteral("Fixtures{Par64{par64.1,par64.2}}"));
    stack.undo();
    QCOMPARE(projectText(*m_project), QStringLiteral("Fixtures{Par64{par64.1}}"));
    QCOMPARE(m_project->GetFixtureCount(), 1);
    stack.undo();
    QCOMPARE(projectText(*m_project), QStringLiteral("Fixtures"));
    QVERIFY(m_project->koFixtures().isEmpty());
    QCOMPARE(m_project->GetFixtureCount(), 0);
    // Redo has to make the group folder anew, since the undo before it took the folder away.
    stack.redo();
    QCOMPARE(projectText(*m_project), QStringLiteral("Fixtures{Par64{par64.1}}"));
}

// Universe 255 is the last one. The first fixture fits at 255:500, but the second would need
// 256:4, so it and the third are not made and give a warning each.
void tst_CKoProject::universeLimit()
{
    CFPXFixture *profile = m_project->GetProfile(QStringLiteral("_test/PAR64.fpx2"), 0);
    QUndoStack stack;
    stack.push(new AddFixtureObjectCommand(profile, CDmxAddr(500, 255), 1, 3));
    QCOMPARE(m_project->koFixtures().size(), 1);
    QCOMPARE(addressText(static_cast<CKoFixture *>(m_project->koFixtures().first())), QStringLiteral("255:500"));
    QCOMPARE(m_log->warnings, QStringList({"AddObject failed par64", "AddObject failed par64"}));
}

void tst_CKoProject::missingModelAskedOnce()
{
    CKoObject3D *first = m_project->addObject3D(QStringLiteral("/nowhere/chair.dae"));
    CKoObject3D *second = m_project->addObject3D(QStringLiteral("/nowhere/chair.dae"));
    // The answer is remembered by path, so a stage that uses the same missing model many times
    // asks once.
    QCOMPARE(m_questions, QStringList{"/nowhere/chair.dae"});
    QCOMPARE(first->name(), QStringLiteral("chair.dae"));
    // An object whose model is missing is still made and named after the file; it has no mesh.
    QVERIFY(!static_cast<CEngineObject3D *>(second->engineObject())->mesh());
    QCOMPARE(m_log->warnings.count(QStringLiteral("File not found /nowhere/chair.dae")), 2);
    QVERIFY(m_loads.isEmpty());
}

void tst_CKoProject::meshesSharedAndPurged()
{
    const QString model = QStringLiteral(":/models/par/base.dae");
    CKoObject3D *a = m_project->addObject3D(model);
    CKoObject3D *b = m_project->addObject3D(model);
    CKoObject3D *hidden = m_project->addObject3D(QStringLiteral(":/models/par/bulb.dae"));
    // Three objects but two loads, because the cache goes by path and the first two share theirs.
    QCOMPARE(m_loads.size(), 2);
    Mesh *shared = static_cast<CEngineObject3D *>(a->engineObject())->mesh();
    QCOMPARE(static_cast<CEngineObject3D *>(b->engineObject())->mesh(), shared);
    // The hidden object is left out of the render lists but goes on using its mesh, which matters
    // for the purge at the end.
    hidden->setVisible(false);
    Ko2_MainWindow window;
    // The window has to be set up before the lists are rebuilt, because the rebuild is what brings
    // the count into its label.
    window.initialize();
    m_project->rebuildRenderLists();
    QCOMPARE(m_project->objects3D().size(), 2);
    // Two visible objects with four vertices each; the hidden bulb does not count.
    QCOMPARE(m_project->triangleCount(), 8u);
    QCOMPARE(window.pointsValue()->text(), QStringLiteral("8"));

    // removeObject() takes the node out of the project without deleting it, so the delete is up to
    // the caller and has to come after it. The lists are rebuilt next so that they no longer hold
    // the node.
    m_project->removeObject(b, true);
    delete b;
    m_project->rebuildRenderLists();
    m_project->purgeMeshes(false);
    // Nothing can go yet: the first object still uses the shared mesh, and the hidden one uses the
    // bulb.
    QCOMPARE(m_project->meshCache().size(), 2);
    QCOMPARE(static_cast<CEngineObject3D *>(a->engineObject())->mesh(), shared);

    m_project->removeObject(a, true);
    delete a;
    m_project->rebuildRenderLists();
    // Nothing visible: the purge waits.
    m_project->purgeMeshes(false);
    QCOMPARE(m_project->meshCache().size(), 2);
    // With true the purge no longer waits for something visible. It drops the shared mesh, which
    // has lost its last user, and keeps the bulb for the hidden object.
    m_project->purgeMeshes(true);
    QCOMPARE(m_project->meshCache().keys(), QStringList{":/models/par/bulb.dae"});
}

void tst_CKoProject::skpLoadsNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stage.skp"));
    QFile file(path);
    // The file has to exist, though it may be empty; otherwise the missing file question would be
    // put and the refusal by type would not be reached.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    CKoObject3D *object = m_project->addObject3D(path);
    QVERIFY(!static_cast<CEngineObject3D *>(object->engineObject())->mesh());
    QVERIFY(m_loads.isEmpty());
    QVERIFY(m_questions.isEmpty());
    QCOMPARE(m_log->warnings, QStringList{QStringLiteral("_AddObject failed stage.skp")});
}

void tst_CKoProject::selectionCentre()
{
    QList<CKoObject *> nodes;
    for (float x : {0.0f, 7.0f, 10.0f, 3.0f}) {
        auto *node = new CKoObject;
        node->setPosition(QVector3D(x, x, 0));
        m_project->addObjectTree(node);
        nodes.append(node);
    }
    // Nothing has been selected yet, so the centre is the zero vector.
    QCOMPARE(m_project->selectionCentre(false), QVector3D());
    for (CKoObject *node : nodes)
        node->setSelected(true);
    QCOMPARE(m_project->selection().size(), 4);
    // The four values add up to 20, which gives 5 per node, and 5 is also the middle of the range
    // from 0 to 10.
    QCOMPARE(m_project->selectionCentre(false), QVector3D(5, 5, 0));
    // The transforms are brought up to date before the centre is asked for with true.
    m_project->updateTransforms();
    QCOMPARE(m_project->selectionCentre(true), QVector3D(5, 5, 0));
    QCOMPARE(m_camera.pivot(), QVector3D(5, 5, 0));
    m_project->clearSelection();
    QVERIFY(m_project->selection().isEmpty());
    // Each deselection moves the centre; with nothing selected the last one
    // stays: that of the node deselected last.
    QCOMPARE(m_project->selectionCentre(false), QVector3D(3, 3, 0));
    QCOMPARE(m_project->selectionParentRotation(), QMatrix4x4());
}

void tst_CKoProject::nodeEvents_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<bool>("sceneChanged");
    // These events mark the scene as changed, while those in the second list do not. Both kinds
    // make the transforms dirty.
    for (int event : {2, 4, 5, 8, 9, 12})
        QTest::addRow("event %d", event) << event << true;
    for (int event : {6, 7, 11})
        QTest::addRow("event %d", event) << event << false;
}

void tst_CKoProject::nodeEvents()
{
    QFETCH(int, event);
    QFETCH(bool, sceneChanged);
    // Both flags are cleared first, because making the project may already have set them.
    CEngine::instance()->setSceneChanged(false);
    m_project->setTransformsDirty(false);
    CKoObject node;
    m_project->onNodeEvent(&node, INodeObserver::NodeEvent(event));
    QCOMPARE(CEngine::instance()->isSceneChanged(), sceneChanged);
    QVERIFY(m_project->transformsDirty());
}

void tst_CKoProject::orderings()
{
    CFPXFixture *profile = m_project->GetProfile(QStringLiteral("_test/PAR64.fpx2"), 0);
    // Numbers 3, 1, 2 on 2:1, 1:500 and 1:500 again.
    AddFixtureObjectCommand first(profile, CDmxAddr(1, 2), 3, 1);
    AddFixtureObjectCommand second(profile, CDmxAddr(500, 1), 1, 1);
    AddFixtureObjectCommand third(profile, CDmxAddr(500, 1), 2, 1);
    // None of these commands is redone, so the fixtures are compared without being part of the
    // project.
    QList<CKoObject *> nodes{first.fixtures().first(), second.fixtures().first(), third.fixtures().first()};
    const auto names = [&nodes] {
        QStringList out;
        for (const CKoObject *node : nodes)
            out << node->name();
        return out.join(QLatin1Char(' '));
    };
    std::stable_sort(nodes.begin(), nodes.end(), CKoObject::lessByAddress);
    // The universe counts before the address, so number 3 on 2:1 comes last although 1 is less
    // than 500.
    QCOMPARE(names(), QStringLiteral("par64.1 par64.2 par64.3"));
    std::stable_sort(nodes.begin(), nodes.end(), CKoObject::lessByName);
    QCOMPARE(names(), QStringLiteral("par64.1 par64.2 par64.3"));
    // The list is already in order, so it is turned to 3, 2, 1 first; otherwise the sort by number
    // would have nothing to do.
    nodes.swapItemsAt(0, 2);
    std::stable_sort(nodes.begin(), nodes.end(), CKoObject::lessByNumber);
    QCOMPARE(names(), QStringLiteral("par64.1 par64.2 par64.3"));
    // A plain node has neither address nor number. Compared with a fixture it must not count as
    // less, and must not be cast to one.
    CKoObject folder;
    QVERIFY(!CKoObject::lessByAddress(&folder, nodes.first()));
    QVERIFY(!CKoObject::lessByNumber(nodes.first(), &folder));

    // Unpatched fixtures come after the patched ones, by number, and the
    // order stays strict: a sort may rely on it.
    AddFixtureObjectCommand loose(profile, CDmxAddr(), 5, 1);
    AddFixtureObjectCommand looser(profile, CDmxAddr(), 4, 1);
    nodes = {loose.fixtures().first(), first.fixtures().first(), looser.fixtures().first(),
             second.fixtures().first(), third.fixtures().first()};
    QVERIFY(!static_cast<CKoFixture *>(nodes.first())->isPatched());
    std::stable_sort(nodes.begin(), nodes.end(), CKoObject::lessByAddress);
    QCOMPARE(names(), QStringLiteral("par64.1 par64.2 par64.3 par64.4 par64.5"));
    // No node is less than itself, and of two different nodes exactly one is less. The two
    // fixtures on 1:500 are among the pairs, so their equal addresses have to be told apart by
    // something further.
    for (const CKoObject *a : qAsConst(nodes)) {
        QVERIFY(!CKoObject::lessByAddress(a, a));
        for (const CKoObject *b : qAsConst(nodes)) {
            if (a != b)
                QVERIFY(CKoObject::lessByAddress(a, b) != CKoObject::lessByAddress(b, a));
        }
    }
}

void tst_CKoProject::pastedCopies()
{
    CFPXFixture *profile = m_project->GetProfile(QStringLiteral("_test/PAR64.fpx2"), 0);
    QUndoStack stack;
    stack.push(new AddFixtureObjectCommand(profile, CDmxAddr(40, 3), 7, 1));
    auto *source = static_cast<CKoFixture *>(m_project->koFixtures().first());
    source->setRotation(QVector3D(0, 90, 0));
    // Rotation and grid position are set on the source after it was made, so they reach the copy
    // only if they are copied and not built from the profile again.
    source->lightAt(0)->setGridPosition(QPoint(2, 1));
    auto *target = new CKoObject;
    target->setName(QStringLiteral("pasted"));
    m_project->addObjectTree(target);
    // This constructor takes fixtures to copy and the node to put the copies under, in place of a
    // profile and an address.
    stack.push(new AddFixtureObjectCommand(QList<CKoFixture *>{source}, target));
    QCOMPARE(stack.text(1), QStringLiteral("Add Fixture(s)"));
    // The copy goes straight under the target without a group folder, and a # in front of its name
    // marks it. Address and number stay those of the source.
    QCOMPARE(projectText(*m_project), QStringLiteral("Fixtures{Par64{par64.7}};pasted{#par64.7}"));
    auto *copy = static_cast<CKoFixture *>(target->children().first());
    QCOMPARE(addressText(copy), QStringLiteral("3:40"));
    QCOMPARE(copy->index(), 7);
    QCOMPARE(copy->rotation(), QVector3D(0, 90, 0));
    QCOMPARE(copy->position(), source->position());
    QCOMPARE(copy->lightAt(0)->gridPosition(), QPoint(2, 1));
    stack.undo();
    QVERIFY(!target->hasChildren());
    QCOMPARE(m_project->GetFixtureCount(), 1);
}

void tst_CKoProject::fixtureWithoutTypeStaysFixture()
{
    QByteArray document = sceneTestData(QStringLiteral("project/root_fixture.ko2"));
    // Without the attribute the type reads as 0. The element name FIXTURE then decides, just as
    // OBJECT does in readsPlainDocument.
    document.replace(" TYPE=\"2\"", "");
    QVERIFY(m_project->readHeader(document, QStringLiteral("ko2")));
    QCOMPARE(m_project->koFixtures().size(), 1);
    QCOMPARE(m_project->koFixtures().first()->type(), int(CKoObject::FixtureType));
    QCOMPARE(m_log->warnings, QStringList{"Object type 0 corrected: par64.1"});
    // cleanup() deletes the project: the patch alone deletes the fixture.
}

void tst_CKoProject::missingProfileAskedOnce()
{
    QByteArray document = sceneTestData(QStringLiteral("project/root_fixture.ko2"));
    document.replace("_test/PAR64.fpx2", "_test/Gone.fpx2");
    const int at = document.indexOf("<FIXTURE");
    // Doubles the fixture element, so that two fixtures ask for the same missing profile. The 10
    // is the length of "</FIXTURE>", which the copied piece has to include.
    document.insert(at, document.mid(at, document.indexOf("</FIXTURE>") + 10 - at));
    QVERIFY(m_project->readHeader(document, QStringLiteral("ko2")));
    QCOMPARE(m_questions.size(), 1);
    QVERIFY(m_questions.first().endsWith(QLatin1String("_test/Gone.fpx2")));
    // Without its profile a fixture is not made at all, unlike a 3D object, which stays without
    // its mesh.
    QVERIFY(m_project->koFixtures().isEmpty());
    // Declined: no message box, no warning, the rest of the file loads.
    QVERIFY(m_log->warnings.isEmpty());
}

void tst_CKoProject::lightSitsInItsBulb()
{
    CFPXFixture *profile = m_project->GetProfile(QStringLiteral("_test/PAR64.fpx2"), 0);
    QUndoStack stack;
    stack.push(new AddFixtureObjectCommand(profile, CDmxAddr(1, 1), 1, 1));
    auto *fixture = static_cast<CKoFixture *>(m_project->koFixtures().first());
    CKoLight *light = fixture->lightAt(0);
    QVERIFY(light);
    QVERIFY(m_project->lights().contains(light));
    // The stub loader gives the bulb a centre of (1, 2, 3), and the light is expected at twice
    // that.
    QCOMPARE(light->position(), QVector3D(2, 4, 6));
    QCOMPARE(m_project->motors().size(), 0);
}

void tst_CKoProject::planeModelImports()
{
    // An empty loader brings back the project's own import, so the plane is really read here.
    CKoProject::setModelLoader(CKoProject::ModelLoader());
    m_project->createDefaultScene();
    // The stub goes back in before the first check, because a failed check leaves the method and
    // later tests would run with the real import. This stub sets no bulb centre, so a test that
    // needs one has to run earlier, as lightSitsInItsBulb does.
    CKoProject::setModelLoader([this](const QString &path, bool) -> Mesh * {
        m_loads.append(path);
        return new FourPointMesh;
    });
    QCOMPARE(m_project->meshCache().size(), 1);
    auto *plane = dynamic_cast<CMeshAssimpModel *>(m_project->meshCache().first());
    QVERIFY(plane);
    QCOMPARE(plane->vertexCount(), 4);
    QCOMPARE(m_project->triangleCount(), 24u);
    const auto *floor = static_cast<CKoObject3D *>(m_project->find3DObject(QStringLiteral("floor")));
    // Slot 0 holds the object's own material, and the materials of the model follow it.
    QCOMPARE(floor->materials().size(), 1 + plane->materials().size());
    const auto *top = static_cast<CKoObject3D *>(m_project->find3DObject(QStringLiteral("top")));
    // The ceiling has no material of its own, which shows as a null in slot 0.
    QCOMPARE(top->materials().value(0), nullptr);
    QVERIFY(m_log->warnings.isEmpty());
}

// A file the user chose as a model is read before any object is made: one
// that gives nothing to draw leaves the project without a node or a mesh.
void tst_CKoProject::modelThatDoesNotReadAddsNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("random bytes as obj") << QByteArray("\x13\x88garbage\xff not a model") << "obj";
    QTest::newRow("broken dae") << QByteArray("<?xml version=\"1.0\"?><COLLADA><library_geometries>") << "dae";
    QTest::newRow("empty obj") << QByteArray() << "obj";
}

void tst_CKoProject::modelThatDoesNotReadAddsNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    CKoProject::setModelLoader(CKoProject::ModelLoader());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("model.") + suffix);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes the buffered bytes to disk, which has to happen before the model is read from
    // the path.
    file.close();
    QString reason;
    const bool read = m_project->preloadModel(path, &reason);
    // Each file gives its own reason: none for one that is not there or
    // one that reads, whatever failed before.
    QString missingReason = QStringLiteral("unset");
    // The reason starts as "unset" to show that the call overwrites it: a file that is not there
    // gives false together with an empty reason.
    const bool missing = m_project->preloadModel(dir.filePath(QStringLiteral("absent.obj")), &missingReason);
    QString planeReason = QStringLiteral("unset");
    const bool plane = m_project->preloadModel(QStringLiteral(":/library/plane.dae"), &planeReason);
    // The results are held in locals so that the stub can be put back before a check may leave the
    // method.
    CKoProject::setModelLoader([this](const QString &loaded, bool) -> Mesh * {
        m_loads.append(loaded);
        return new FourPointMesh;
    });
    QVERIFY(!read);
    QVERIFY(!reason.isEmpty());
    QVERIFY(!missing);
    QCOMPARE(missingReason, QString());
    QVERIFY(m_project->allObjects().isEmpty());
    QVERIFY(plane);
    QCOMPARE(planeReason, QString());
    // The plane that was read is kept in the cache, while the failed and the absent file leave no
    // entry behind.
    QCOMPARE(m_project->meshCache().keys(), QStringList{QStringLiteral(":/library/plane.dae")});
    // Every pattern the installed library reads is offered, these among them.
    const QStringList patterns = CMeshAssimpModel::readablePatterns().split(QLatin1Char(' '));
    for (const char *pattern : {"*.dae", "*.x", "*.obj", "*.3ds", "*.stl", "*.ply"})
        QVERIFY2(patterns.contains(QLatin1String(pattern)), pattern);
}

void tst_CKoProject::setInstanceReplacesProject()
{
    // Made before the project is replaced, since it can record only what happens while it exists.
    ProjectEvents probe;
    auto *next = new CKoProject;
    next->setFilePath(QStringLiteral("/shows/next.ko2"));
    CKoProject::setInstance(next);
    QCOMPARE(CKoProject::instance(), next);
    // The project is also the current show, so the two accessors have to give the same object.
    QCOMPARE(CShow::instance(), next);
    QCOMPARE(probe.events, (QVector<QPair<CKoProject *, int>>{{next, int(IProjectObserver::Current)}}));
    // Making the current project current again is not a change and sends no second event.
    CKoProject::setInstance(next);
    QCOMPARE(probe.events.size(), 1);
    QCOMPARE(next->GetUniverseCount(), 40);
}

ZEN_TEST_MAIN(tst_CKoProject)
#include "tst_CKoProject.moc"

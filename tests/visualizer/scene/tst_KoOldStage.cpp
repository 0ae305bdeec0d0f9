/*
 * Opens sample .kos stage files through CKoProject and checks the node tree that results: room
 * walls, fixtures, plain objects, layers and materials. One-time setup replaces the model loader
 * and the missing-file question with lambdas, so mesh sizes are fixed in code and a missing
 * profile needs no dialog. Around every test row a new project and warning log are made and then
 * deleted. A test reads a stage with load(), looks its nodes up by name and compares them with
 * literal values. The stages name models relative to the working folder, so the whole run happens
 * inside a temporary folder.
 */
#include "CCamera.h"
#include "CEngine.h"
#include "CEngineObject.h"
#include "CKoFixture.h"
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "Ko_Builders.h"
#include "Mesh.h"
#include "ProfileLibrary.h"
#include "QtVexCore.h"
#include "SMaterial.h"
#include "SceneTestRig.h"
#include "ZenTestMain.h"

#include "CFPXFixture.h"
#include "REZErivu.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Reports four vertices without holding any. The size that the object scales depend on is set by
// the model loader in initTestCase(), through bounds().
class KoOldStageMesh : public Mesh
{
public:
    int vertexCount() const override { return 4; }
};

// Gives the first node whose name matches exactly, or nullptr. Callers wrap the result in
// dynamic_cast, which passes null through, so one check afterwards covers both a missing node and
// a node of another type.
CKoObject *KoOldStage_node(const CKoProject &project, const QString &name)
{
    for (CKoObject *node : project.allObjects())
        if (node->name() == name)
            return node;
    return nullptr;
}

// Lists direct children only, in their stored order, so comparing the result checks order and
// completeness together.
QStringList KoOldStage_childNames(const CKoObject *node)
{
    QStringList names;
    for (const CKoObject *child : node->children())
        names << child->name();
    return names;
}

// Writes universe, colon, address, for example "2:1". The fixture and its addr() are dereferenced
// unchecked, so callers verify the node first.
QString KoOldStage_address(const CKoFixture *fixture)
{
    return QStringLiteral("%1:%2").arg(fixture->addr()->universe).arg(fixture->addr()->address);
}

} // namespace

// Stage files of the older program open as projects of the current model.
class tst_KoOldStage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() and cleanupTestCase() once, but init() and cleanup() around each
    // test function and each data row.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void roomAloneGivesSceneAndWalls();
    // Qt Test pairs a slot with the one of the same name plus _data, and runs it once for each row
    // found there.
    void wallMaterials_data();
    void wallMaterials();
    void fixtureAddresses_data();
    void fixtureAddresses();
    void fixturePlaceAndLayers();
    void fixturesNeedTheirLibrary();
    void objectsLayersAndMaterials();
    void xmlErrorKeepsWhatWasRead();
    void otherRootRefused();

private:
    // As the main window opens a file: the older key first, then the
    // project key.
    bool load(const QString &name);

    // Made in init() and also registered as the project instance, through which cleanup() deletes
    // it.
    CKoProject *m_project = nullptr;
    // A member, lent to the engine by pointer; cleanupTestCase() takes it back before the engine
    // is deleted.
    CCamera m_camera;
    WarningLog *m_log = nullptr;
    // Paths the project asked a replacement for, in order, since the last init().
    QStringList m_questions;
    QTemporaryDir m_folder;
    // Working folder before the run, restored at the end.
    QString m_previousFolder;
    QString m_stages;
};

void tst_KoOldStage::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // Made absolute because the working folder changes further down, and ended with a slash
    // because load() appends the bare stage name.
    m_stages = QDir(QStringLiteral(ZEN_TEST_BUILD "/stages")).absolutePath() + QLatin1Char('/');
    setProfileLibraryPathOverride(QDir(QStringLiteral(ZEN_TEST_BUILD "/Tessary")).absolutePath() + QLatin1Char('/'));
    QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
    CKoFixture::installFactories();
    CEngine::instance()->setCamera(&m_camera);
    // The loader looks only at the end of the path and does not read the file. Half extents that
    // differ on each axis for y.dae make a swapped axis show up in the expected scale.
    CKoProject::setModelLoader([](const QString &path, bool) -> Mesh * {
        auto *mesh = new KoOldStageMesh;
        mesh->bounds().halfExtents = path.endsWith(QLatin1String("y.dae")) ? QVector3D(10, 20, 5)
                                                                            : QVector3D(15, 15, 15);
        return mesh;
    });
    // The empty answer means that no replacement was chosen; the path is kept so that a test can
    // check what was asked and how often.
    CKoProject::setMissingFileQuestion([this](const QString &path, bool) {
        m_questions.append(path);
        return QString();
    });
    // The stages name their models relative to the working folder.
    m_previousFolder = QDir::currentPath();
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("Library/x")));
    // Empty files are enough, since the loader above ignores their content. The model gone.dae is
    // deliberately not among them: objectsLayersAndMaterials() expects a warning for it.
    for (const char *file : {"Library/x/y.dae", "Library/z.dae"}) {
        QFile model(m_folder.filePath(QLatin1String(file)));
        QVERIFY(model.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir::setCurrent(m_folder.path()));
}

void tst_KoOldStage::init()
{
    // The log is made before the project and deleted after it, so it covers the project's whole
    // life.
    m_log = new WarningLog;
    m_questions.clear();
    m_project = new CKoProject;
    CKoProject::setInstance(m_project);
}

void tst_KoOldStage::cleanup()
{
    // Qt Test calls cleanup() after a failed check as well, so the next row still starts with a
    // new project.
    delete CKoProject::instance();
    m_project = nullptr;
    delete m_log;
    m_log = nullptr;
}

void tst_KoOldStage::cleanupTestCase()
{
    // Leaves the temporary folder before m_folder removes it; Windows refuses to delete a folder
    // that is some process's working folder.
    QDir::setCurrent(m_previousFolder);
    CEngine::instance()->setCamera(nullptr);
    delete CEngine::instance();
    QtKo_VexCoreBuilder::setSceneFactories(nullptr, nullptr);
    QtVexCore::instance()->setCoreBuilder(nullptr);
    setProfileLibraryPathOverride(QString());
    CKoProject::setModelLoader(nullptr);
    CKoProject::setMissingFileQuestion(nullptr);
}

// Tries the same bytes twice, each time decoding them with a different key. The second attempt is
// reached only if readHeader() returns false for the first, and both read into the same m_project.
// An unreadable file gives false at once.
bool tst_KoOldStage::load(const QString &name)
{
    QFile file(m_stages + name + QStringLiteral(".kos"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // transformBytes() works in place, so each attempt starts from its own copy of the untouched
    // bytes.
    QByteArray first = bytes;
    REZErivu().transformBytes(REZErivu::legacyProfileKey(), first);
    // Line breaks are dropped in the older form only; the second attempt keeps them.
    first.replace("\r\n", "");
    // A missing declaration is supplied, and the encoding matters: byte 0xE9 alone is a letter in
    // ISO-8859-1 but not valid in UTF-8, which the second attempt declares.
    if (!first.contains("xml version"))
        first.prepend("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>");
    if (m_project->readHeader(first, QStringLiteral("kos")))
        return true;
    QByteArray second = bytes;
    REZErivu().transformBytes(REZErivu::profileKey(), second);
    if (!second.contains("xml version"))
        second.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    return m_project->readHeader(second, QStringLiteral("kos"));
}

void tst_KoOldStage::roomAloneGivesSceneAndWalls()
{
    // Levels left by the stage shown before.
    CEngine *engine = CEngine::instance();
    // Values unlike the ones expected below, so the test fails if loading leaves them in place.
    engine->setAmbientTarget(0.7f);
    engine->setBeamTarget(0.9f);
    engine->setFogTarget(0.5f);
    QVERIFY(load(QStringLiteral("room_only")));
    QVERIFY(!m_project->isLoading());
    QCOMPARE(m_project->roomSize(), QVector3D(800, 300, 600));
    CKoObject *scene = KoOldStage_node(*m_project, QStringLiteral("Scene"));
    QVERIFY(scene);
    QVERIFY(!scene->parent());
    QCOMPARE(KoOldStage_childNames(scene),
             QStringList({"floor", "back", "top", "left", "right", "front"}));
    QVERIFY(!m_project->fixturesFolder());
    QVERIFY(m_project->koFixtures().isEmpty());
    // The walls follow from these three sizes. For "left" the position is -800/2, 300/2, 0, so
    // -400, 150, 0, and the scale is 600, 1, 300: depth, thickness, height.
    const float x = 800;
    const float y = 300;
    const float z = 600;
    struct Wall
    {
        const char *name;
        QVector3D position, rotation, scale;
    };
    const Wall walls[] = {
        {"floor", {0, 0, 0}, {0, 0, 0}, {x, 1, z}},
        {"back", {0, y / 2, z / 2}, {-90, 0, 0}, {x, 1, y}},
        {"top", {0, y, 0}, {-180, 0, 0}, {x, 1, z}},
        {"left", {-x / 2, y / 2, 0}, {0, -90, -90}, {z, 1, y}},
        {"right", {x / 2, y / 2, 0}, {0, 90, 90}, {z, 1, y}},
        {"front", {0, y / 2, -z / 2}, {-90, 180, 0}, {x, 1, y}},
    };
    for (const Wall &wall : walls) {
        auto *node = dynamic_cast<CKoObject3D *>(KoOldStage_node(*m_project, QLatin1String(wall.name)));
        QVERIFY2(node, wall.name);
        QCOMPARE(node->position(), wall.position);
        QCOMPARE(node->rotation(), wall.rotation);
        QCOMPARE(node->scale(), wall.scale);
        QVERIFY(!node->selectable());
        QCOMPARE(node->modelFile(), QStringLiteral(":/library/plane.dae"));
    }
    QCOMPARE(engine->ambientLevel(), 0.3f);
    QCOMPARE(engine->beamLevel(), 0.4f);
    QCOMPARE(engine->quality(), 32);
    // QCOMPARE allows a relative error for floats, which shrinks to nothing beside zero, so the
    // fog must be exactly 0.
    QCOMPARE(engine->fogLevel(), 0.0f);
    // The view eases its levels toward the targets: the stage's levels stay
    // only as targets too.
    QCOMPARE(engine->ambientTarget(), 0.3f);
    QCOMPARE(engine->beamTarget(), 0.4f);
    QCOMPARE(engine->fogTarget(), 0.0f);
}

void tst_KoOldStage::wallMaterials_data()
{
    QTest::addColumn<QString>("wall");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QVector2D>("textureScale");
    QTest::addColumn<QString>("texture");
    // The texture scale fits a division by 100 that drops the remainder: 250 becomes 2 and 99
    // becomes 0.
    QTest::newRow("floor: 250 gives 2, 99 gives 0, library texture")
        << "floor" << true << QColor(255, 0, 0) << QVector2D(2, 0) << "./Library/Textures/wood.jpg";
    // Together with the next row this fixes the byte order of colours; swapping red and blue would
    // fail here.
    QTest::newRow("back: hidden, blue in the third byte, no texture")
        << "back" << false << QColor(0, 0, 255) << QVector2D(1, 1) << "";
    QTest::newRow("top: green in the second byte") << "top" << true << QColor(0, 255, 0) << QVector2D(1, 1) << "";
    // With no keys the wall is still visible, but black, with texture scale 0 and the bare library
    // prefix as its texture, where other rows expect an empty one.
    QTest::newRow("left: every key missing") << "left" << true << QColor(0, 0, 0) << QVector2D(0, 0)
                                             << "./Library/";
    QTest::newRow("front: grey") << "front" << true << QColor(128, 128, 128) << QVector2D(1, 1) << "";
}

void tst_KoOldStage::wallMaterials()
{
    QFETCH(QString, wall);
    QFETCH(bool, visible);
    QFETCH(QColor, colour);
    QFETCH(QVector2D, textureScale);
    QFETCH(QString, texture);
    QVERIFY(load(QStringLiteral("room_only")));
    auto *node = dynamic_cast<CKoObject3D *>(KoOldStage_node(*m_project, wall));
    QVERIFY(node);
    QCOMPARE(node->visible(), visible);
    // value(0) gives null for an empty list instead of asserting, so the check below can report
    // it.
    const SMaterial *material = node->materials().value(0);
    QVERIFY(material);
    QCOMPARE(material->name, QStringLiteral("User"));
    QCOMPARE(material->specular, 100.0f);
    QCOMPARE(material->colour, colour);
    QCOMPARE(material->colour.alpha(), 255);
    QCOMPARE(material->textureScale, textureScale);
    QCOMPARE(material->textureFile, texture);
}

void tst_KoOldStage::fixtureAddresses_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("address");
    // Addresses count from 1 in universes of 512: for 513, (513 - 1) / 512 + 1 is 2 and (513 - 1)
    // % 512 + 1 is 1. By the same sum 512 is still in universe 1.
    QTest::newRow("ADDRESS 513 is 2:1") << "second universe" << "2:1";
    QTest::newRow("ADDRESS 512 is 1:512") << "last channel" << "1:512";
    QTest::newRow("ADDRESS 0 reads as 1") << "no address" << "1:1";
}

void tst_KoOldStage::fixtureAddresses()
{
    QFETCH(QString, fixture);
    QFETCH(QString, address);
    QVERIFY(load(QStringLiteral("fixtures")));
    auto *node = dynamic_cast<CKoFixture *>(KoOldStage_node(*m_project, fixture));
    QVERIFY(node);
    QCOMPARE(KoOldStage_address(node), address);
    QVERIFY(m_project->GetFixtures().contains(node));
    // The path is relative to the library folder set in initTestCase().
    QCOMPARE(node->profile()->path(), QStringLiteral("_test/PAR64.fpx2"));
}

void tst_KoOldStage::fixturePlaceAndLayers()
{
    QVERIFY(load(QStringLiteral("fixtures")));
    CKoObject *layer = KoOldStage_node(*m_project, QStringLiteral("Rig"));
    QVERIFY(layer);
    auto *inLayer = dynamic_cast<CKoFixture *>(KoOldStage_node(*m_project, QStringLiteral("second universe")));
    QVERIFY(inLayer);
    QCOMPARE(inLayer->parent(), layer);
    QVERIFY(inLayer->locked());
    QVERIFY(inLayer->visible());
    QCOMPARE(inLayer->position(), QVector3D(100, 300, -100));
    QCOMPARE(inLayer->rotation(), QVector3D(10, 20, 30));
    QCOMPARE(inLayer->scale(), QVector3D(1, 1, 1));
    // This fixture inverts only pan, and "last channel" is checked for tilt at the end, so mixing
    // up the two flags is noticed.
    QVERIFY(inLayer->invertPan());
    QVERIFY(!inLayer->invertTilt());
    QVERIFY(inLayer->hasChildren());
    // A layer number that names no layer leaves the fixture at the root.
    for (const char *name : {"last channel", "no address"}) {
        auto *atRoot = dynamic_cast<CKoFixture *>(KoOldStage_node(*m_project, QLatin1String(name)));
        QVERIFY2(atRoot, name);
        QVERIFY(!atRoot->parent());
        QVERIFY(!atRoot->locked());
        QCOMPARE(atRoot->position(), QVector3D(0, 0, 0));
    }
    // The cast is used unchecked because the loop above has already verified this node.
    QVERIFY(dynamic_cast<CKoFixture *>(KoOldStage_node(*m_project, QStringLiteral("last channel")))->invertTilt());
}

void tst_KoOldStage::fixturesNeedTheirLibrary()
{
    QVERIFY(load(QStringLiteral("fixtures")));
    // The three are those listed in fixtureAddresses_data(); the two looked up below must leave no
    // node.
    QCOMPARE(m_project->koFixtures().size(), 3);
    QCOMPARE(m_project->GetFixtureCount(), 3);
    QVERIFY(!KoOldStage_node(*m_project, QStringLiteral("without library")));
    // A profile that is not there is asked for once and passed over quietly
    // when no replacement comes.
    QVERIFY(!KoOldStage_node(*m_project, QStringLiteral("missing profile")));
    QCOMPARE(m_questions, QStringList{"_test/Nowhere.fpx2"});
    QVERIFY(m_log->warnings.filter(QStringLiteral("Fixture file not found")).isEmpty());
}

void tst_KoOldStage::objectsLayersAndMaterials()
{
    QVERIFY(load(QStringLiteral("objects")));
    CKoObject *truss = KoOldStage_node(*m_project, QStringLiteral("Truss"));
    QVERIFY(truss);
    QVERIFY(truss->locked());
    QVERIFY(!truss->visible());
    QVERIFY(truss->selectable());

    auto *early = dynamic_cast<CKoObject3D *>(KoOldStage_node(*m_project, QStringLiteral("early")));
    QVERIFY(early);
    // The doubled slash is expected as it stands. File systems read it as one, so it still names
    // the file made in initTestCase().
    QCOMPARE(early->modelFile(), QStringLiteral("./Library//x/y.dae"));
    // Read before the room: shifted by half of the default room.
    QCOMPARE(early->position(), QVector3D(10, 20, -20));
    QCOMPARE(early->rotation(), QVector3D(0, 90, 0));
    // The loader gives y.dae a full size of 20, 40, 10; these factors bring it to 100, 80, 10.
    QCOMPARE(early->scale(), QVector3D(5, 2, 1));
    QCOMPARE(early->parent(), truss);
    // Locked and hidden just like its layer "Truss".
    QVERIFY(early->locked());
    QVERIFY(!early->visible());
    // Of two colours for one model the first counts.
    QVERIFY(early->materials().value(0));
    QCOMPARE(early->materials().value(0)->colour, QColor(0, 255, 0));
    QCOMPARE(early->materials().value(0)->name, QStringLiteral("User"));

    auto *late = dynamic_cast<CKoObject3D *>(KoOldStage_node(*m_project, QStringLiteral("late")));
    QVERIFY(late);
    QCOMPARE(late->modelFile(), QStringLiteral("./Library//z.dae"));
    QCOMPARE(late->position(), QVector3D(30, 0, 50));
    QCOMPARE(late->scale(), QVector3D(1, 1, 1));
    QVERIFY(!late->parent());
    QVERIFY(late->materials().value(0));
    QCOMPARE(late->materials().value(0)->colour, QColor(0, 0, 0));

    // A model that does not load keeps scale 1.
    auto *missing = dynamic_cast<CKoObject3D *>(KoOldStage_node(*m_project, QStringLiteral("missing")));
    // Unlike a fixture without its profile, an object without its model stays in the project, and
    // a warning is logged.
    QVERIFY(missing);
    QCOMPARE(missing->scale(), QVector3D(1, 1, 1));
    QVERIFY(!missing->parent());
    QVERIFY(m_log->warnings.contains(QStringLiteral("File not found ./Library//gone.dae")));
}

void tst_KoOldStage::xmlErrorKeepsWhatWasRead()
{
    // The load counts as successful although the XML breaks off: nodes before the error stay,
    // later ones are absent, and the loading state is ended.
    QVERIFY(load(QStringLiteral("broken")));
    QVERIFY(KoOldStage_node(*m_project, QStringLiteral("kept")));
    QVERIFY(KoOldStage_node(*m_project, QStringLiteral("Scene")));
    QVERIFY(!KoOldStage_node(*m_project, QStringLiteral("after")));
    QVERIFY(!m_project->isLoading());
}

void tst_KoOldStage::otherRootRefused()
{
    // Root element and suffix must fit together. HVXFILE is refused as "ko2" but accepted as
    // "kos", and that last call also shows that the project can still read after two refusals.
    QVERIFY(!m_project->readHeader("<?xml version=\"1.0\"?><KO2FILE VERSION=\"3\"/>", QStringLiteral("kos")));
    QVERIFY(!m_project->readHeader("<?xml version=\"1.0\"?><HVXFILE VERSION=\"3\"/>", QStringLiteral("ko2")));
    QVERIFY(m_project->readHeader("<?xml version=\"1.0\"?><HVXFILE VERSION=\"3\"/>", QStringLiteral("kos")));
}

// The class with Q_OBJECT is declared in a .cpp, so its generated .moc has to be included after
// it.
ZEN_TEST_MAIN(tst_KoOldStage)

#include "tst_KoOldStage.moc"

/*
 * Tests how the open project takes over a controller's patch. A peer program in its own process
 * plays the controller: a test publishes patch entries through it, waits until the link's local
 * copy shows them, calls ImportPatch and then checks the fixture tree, addresses, undo stack and
 * boxes. No box waits for a person, because a runner installed in initTestCase records each one
 * and answers for the user. The peer, application and link last for the whole run, while the
 * project, undo stack and recorded boxes are renewed around each test. The peer's patch is not
 * reset in between, so a test publishes its own before it imports.
 */
#include "CCamera.h"
#include "CDirectoryPath.h"
#include "CEngine.h"
#include "CKoConfiguration.h"
#include "CKoFixture.h"
#include "CKoProject.h"
#include "CKorvo2App.h"
#include "Ko2_MainWindow.h"
#include "Ko_Builders.h"
#include "Mesh.h"
#include "ProfileLibrary.h"
#include "QTimerLocker.h"
#include "QVexUndoCommand.h"
#include "QtVexCore.h"
#include "SceneTestRig.h"

#include "../../devices/link/Zov3E2TestSupport.h"
#include "CFixturesLink.h"
#include "CFixturesPosLink.h"
#include "Zov3E2Records.h"

#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QUuid>
#include <QtTest>

#include "ZenTestMain.h"

#include <functional>
#include <thread>

namespace {

// The model loader returns one of these for every path, so fixtures get a mesh that isn't empty
// without a model file being read.
class PatchImportMesh : public Mesh
{
public:
    int vertexCount() const override { return 4; }
};

// Built from the test executable's folder, not the working directory, so the test can be started
// from anywhere.
QString PatchImport_peerProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../devices/Korvo2/Korvo2");
}

// Pads the number to twelve decimal digits, so 1 ends in 000000000001. The fixed width makes text
// order equal number order, which importsThePatchAsAnswered needs when it compares sorted lists.
// There are no braces, to match what publish reads back.
QString PatchImport_uuid(int n)
{
    return QStringLiteral("6a1b5a52-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// "name{child,child}" of the folders and fixtures under a node.
QString PatchImport_tree(const CKoObject *node)
{
    QString text = node->name();
    // A fixture ends the walk even if it has children of its own, and an empty folder is written
    // as its bare name without braces.
    if (node->type() == CKoObject::FixtureType || !node->hasChildren())
        return text;
    QStringList children;
    for (const CKoObject *child : node->children())
        children << PatchImport_tree(child);
    return text + QLatin1Char('{') + children.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Both parts count from 1, while the peer's channel counts from 0 across universes of 512: channel
// 16 reads "1:17" and channel 521 reads "2:10".
QString PatchImport_address(const CKoFixture *fixture)
{
    return QStringLiteral("%1:%2").arg(fixture->addr()->universe).arg(fixture->addr()->address);
}

// Whether another thread, as the engine's tick is, gets the engine lock now.
bool PatchImport_engineFree()
{
    bool free = false;
    // The try has to come from a new thread. If the caller held the mutex itself, its own try_lock
    // could succeed on a recursive mutex and would be undefined on a plain one, so it would tell
    // nothing about other threads.
    std::thread tick([&free] {
        if (QTimerLocker::mutex().try_lock()) {
            free = true;
            // Released on the thread that took it, as a mutex requires.
            QTimerLocker::mutex().unlock();
        }
    });
    // Joining first makes it sound to read the flag that the other thread wrote.
    tick.join();
    return free;
}

// One patch entry as the peer takes it.
struct SEntry
{
    // Counted from 0 through all universes, not within one.
    int channel;
    // Only the number; PatchImport_uuid turns it into the full text.
    int uuid;
    // Relative to the profile library; publish puts m_library in front.
    QString profile;
    // The place on the controller's plan. Tests that don't care about it leave both values at 0.
    int x = 0;
    int y = 0;
};

} // namespace

// The project follows the controller's patch, published by the link's peer
// program in its own process.
class tst_PatchImport : public QObject
{
    Q_OBJECT
public:
    explicit tst_PatchImport(const QString &folder) : m_folder(folder) {}

private slots:
    // Qt Test finds these by name: initTestCase and cleanupTestCase run once, init and cleanup
    // around every test and every data row. A slot ending in _data supplies the rows for the test
    // of the same name.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void samePatchAsksNothing();
    void readdressedIsOneStep();
    void removal_data();
    void removal();
    void newEntries_data();
    void newEntries();
    void missingProfileReportedOnce();
    void boxesLeaveTheEngineFree_data();
    void boxesLeaveTheEngineFree();
    void projectReplacedWhileAsked();
    void questionBox();
    void alwaysImportSkipsQuestion();
    void answerNoLeavesProjectUnchanged();
    void importsThePatchAsAnswered_data();
    void importsThePatchAsAnswered();
    void beamPositionsNeedOneEntryPerFixture();
    void followsControllerByItself();

private:
    bool publish(const QList<SEntry> &entries);
    bool publishPositions(const QList<int> &uuids);
    CKoFixture *fixtureOf(int uuid) const;
    QString fixturesText() const;
    // Imports the patch answering yes to everything, and forgets the boxes.
    void importAll();

    QString m_folder;
    // Absolute and ending in a slash, since profile names are appended to it directly.
    QString m_library;
    Peer m_controller;
    CCamera m_camera;
    // Lives from init to cleanup, so its warning counts belong to a single test.
    WarningLog *m_log = nullptr;
    // Given only to the import question; other boxes get Ok.
    int m_answer = QMessageBox::Yes;
    // Runs once while the next import question is open.
    std::function<void()> m_whileAsked;
    // When set, the runner ticks the question's check box before it answers.
    bool m_tick = false;
    // Texts of all boxes in the order they came, the library's refusals as well as the questions.
    QStringList m_boxes;
    // Per box, whether the engine could tick while it was open.
    QList<bool> m_engineFree;
    // This and the next two describe the latest import question only.
    QString m_questionName;
    int m_questionDefault = 0;
    bool m_questionOnTop = false;
};

// Folder overrides come before init, and the hooks before any project is made. The last step waits
// until the controller is seen, so every test starts with a working link. A failed check here
// keeps the tests from running.
void tst_PatchImport::initTestCase()
{
    // Before the application settles its folders.
    m_library = QDir(QStringLiteral(ZEN_TEST_BUILD "/Tessary")).absolutePath() + QLatin1Char('/');
    useOwnSegments();
    setApplicationFolderOverride(m_folder);
    QVERIFY(CKorvo2App::instance()->init());
    setProfileLibraryPathOverride(m_library);
    QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
    CKoFixture::installFactories();
    CEngine::instance()->setCamera(&m_camera);
    CKoProject::setModelLoader([](const QString &, bool) -> Mesh * { return new PatchImportMesh; });
    // Answers at once, so a missing file can't hold up the run.
    CKoProject::setMissingFileQuestion([](const QString &, bool) { return QString(); });
    // The text and the lock state are taken before anything else, so a box is counted whichever
    // way it is answered. The lock is probed here because this is the moment the real box would be
    // waiting for the user.
    CKoProject::setMessageBoxRunner([this](QMessageBox &box) {
        m_boxes << box.text();
        m_engineFree << PatchImport_engineFree();
        if (box.objectName() != QLatin1String("ImportPatch"))
            return int(QMessageBox::Ok);
        m_questionName = box.objectName();
        // The callback is moved out and the member cleared before the call, so a second question,
        // even one raised from inside the callback, does not run it again.
        if (m_whileAsked) {
            const std::function<void()> change = std::move(m_whileAsked);
            m_whileAsked = {};
            change();
        }
        // Stays 0 when the box has no default button.
        m_questionDefault = box.defaultButton() ? int(box.standardButton(box.defaultButton())) : 0;
        m_questionOnTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        if (m_tick && box.checkBox())
            box.checkBox()->setChecked(true);
        return m_answer;
    });
    QVERIFY(m_controller.start({QStringLiteral("--peer"), QStringLiteral("controller")}, PatchImport_peerProgram()));
    CKorvo2App *app = CKorvo2App::instance();
    app->setupLink();
    QVERIFY(app->link());
    // The imports run when a test says so; one test lets the link start
    // them as the running program does.
    disconnect(app->link(), &CZov3E2::onFixturesChanged, app, nullptr);
    disconnect(app->link(), &CZov3E2::onFixturesPosChanged, app, nullptr);
    // The comma expression polls the peer before each look, and only the second part decides. The
    // extra parentheses keep the macro from taking the comma as an argument separator.
    QTRY_VERIFY_WITH_TIMEOUT((m_controller.poll(), app->isControllerPresent()), 5000);
}

void tst_PatchImport::init()
{
    m_log = new WarningLog;
    m_boxes.clear();
    m_engineFree.clear();
    m_answer = QMessageBox::Yes;
    m_tick = false;
    m_whileAsked = {};
    undoStackClear();
    CKoConfiguration *configuration = CKoConfiguration::instance();
    // Tests that tick the box or switch this on leave it on, so it is put back before each test.
    configuration->setAlwaysImportPatch(false);
    configuration->importPositions = false;
    configuration->selectImportedFixtures = true;
    CKoProject::setInstance(new CKoProject);
}

void tst_PatchImport::cleanup()
{
    // The stack goes before the project, because its commands act on the project's fixtures and
    // must not outlive them.
    undoStackClear();
    delete CKoProject::instance();
    delete m_log;
    m_log = nullptr;
}

void tst_PatchImport::cleanupTestCase()
{
    // The peer may not be running if initTestCase stopped early.
    if (m_controller.process.state() != QProcess::NotRunning)
        QVERIFY(m_controller.quit());
    // The runner captures this object and the engine holds the address of m_camera, so both links
    // are cut while the object still exists.
    CKoProject::setMessageBoxRunner(nullptr);
    CKoProject::setModelLoader(nullptr);
    CKoProject::setMissingFileQuestion(nullptr);
    CEngine::instance()->setCamera(nullptr);
    QtKo_VexCoreBuilder::setSceneFactories(nullptr, nullptr);
    QtVexCore::instance()->setCoreBuilder(nullptr);
    setProfileLibraryPathOverride(QString());
    setApplicationFolderOverride(QString());
}

// Sends the patch and returns true once the local copy holds the same entries in the same order.
// It returns false if the peer replies otherwise or five seconds pass. Channel 521 with uuid 1
// goes out as "521,{6a1b5a52-...-000000000001},0,0,0,<profile path>"; an empty list sends the word
// "entries" alone. Importing without this wait could still see the previous patch.
bool tst_PatchImport::publish(const QList<SEntry> &entries)
{
    QStringList words{QStringLiteral("entries")};
    QStringList expected;
    for (const SEntry &e : entries) {
        words << QStringLiteral("%1,{%2},%3,%4,0,%5")
                     .arg(e.channel)
                     .arg(PatchImport_uuid(e.uuid))
                     .arg(e.x)
                     .arg(e.y)
                     .arg(m_library + e.profile);
        // Only channel, uuid and profile are compared; x and y play no part in deciding that the
        // patch has arrived.
        expected << QStringLiteral("%1 %2 %3").arg(e.channel).arg(PatchImport_uuid(e.uuid), m_library + e.profile);
    }
    if (m_controller.ask(words.join(QLatin1Char(' '))) != QLatin1String("entries 1"))
        return false;
    CFixturesLink *link = CKorvo2App::instance()->link()->fixtures();
    // The local copy follows on the link's polling thread.
    return QTest::qWaitFor(
        [&] {
            QStringList seen;
            // Held for the whole read, as the polling thread writes this copy, and released at the
            // end of each try so that thread can go on.
            QMutexLocker guard(&link->segment()->guard());
            const zov3e2::SFixtures *record = link->segment()->local();
            // A null record gives no entries, and the second bound keeps the read inside the array
            // whatever count says. The uuid is stored as 16 raw bytes in RFC 4122 order and is
            // turned back into text without braces to match the expected lines.
            for (quint32 i = 0; record && i < record->count && i < zov3e2::kMaxFixtures; ++i)
                seen << QStringLiteral("%1 %2 %3")
                            .arg(record->entries[i].dmxAddress)
                            .arg(QUuid::fromRfc4122(QByteArray(
                                                        reinterpret_cast<const char *>(record->entries[i].uuid), 16))
                                     .toString(QUuid::WithoutBraces),
                                 record->entries[i].profilePath.text());
            return seen == expected;
        },
        5000);
}

// Arrival is judged by the number of entries alone, so publish a list of a different length from
// the one before, as the beam position test does with two and then three.
bool tst_PatchImport::publishPositions(const QList<int> &uuids)
{
    QStringList words{QStringLiteral("positions")};
    for (int uuid : uuids)
        words << QStringLiteral("{%1}").arg(PatchImport_uuid(uuid));
    if (m_controller.ask(words.join(QLatin1Char(' '))) != QLatin1String("positions 1"))
        return false;
    CFixturesPosLink *link = CKorvo2App::instance()->link()->fixturesPos();
    return QTest::qWaitFor([&] { return link->count() == uuids.size(); }, 5000);
}

// Returns null when no fixture has the uuid. The pointer belongs to the project and is good only
// until that fixture is removed or the project is replaced.
CKoFixture *tst_PatchImport::fixtureOf(int uuid) const
{
    for (CKoObject *node : CKoProject::instance()->koFixtures()) {
        auto *fixture = static_cast<CKoFixture *>(node);
        if (fixture->uuid() == PatchImport_uuid(uuid))
            return fixture;
    }
    return nullptr;
}

QString tst_PatchImport::fixturesText() const
{
    const CKoObject *folder = CKoProject::instance()->fixturesFolder();
    // Gives an empty text while the project has no fixtures folder.
    return folder ? PatchImport_tree(folder) : QString();
}

void tst_PatchImport::importAll()
{
    // With the setting on, no question comes up; it is switched off again so that the next import
    // in the test asks. Undo steps made here stay on the stack, which is why callers read its
    // count afterwards.
    CKoConfiguration::instance()->setAlwaysImportPatch(true);
    CKoProject::instance()->ImportPatch();
    CKoConfiguration::instance()->setAlwaysImportPatch(false);
    m_boxes.clear();
}

void tst_PatchImport::samePatchAsksNothing()
{
    QVERIFY(publish({{0, 1, QStringLiteral("_test/PAR64.fpx2")}}));
    importAll();
    QVERIFY(fixtureOf(1));
    const int steps = undoStack()->count();
    CKoProject::instance()->ImportPatch();
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(undoStack()->count(), steps);
    // An import that finds nothing to do must still leave the loading state.
    QVERIFY(!CKoProject::instance()->isLoading());
    QCOMPARE(PatchImport_address(fixtureOf(1)), QStringLiteral("1:1"));
}

void tst_PatchImport::readdressedIsOneStep()
{
    QVERIFY(publish({{0, 1, QStringLiteral("_test/PAR64.fpx2")}}));
    importAll();
    CKoFixture *fixture = fixtureOf(1);
    QVERIFY(fixture);
    const int steps = undoStack()->count();
    // 521 is one full universe of 512 plus 9, which counted from 1 is universe 2, address 10.
    QVERIFY(publish({{512 + 9, 1, QStringLiteral("_test/PAR64.fpx2")}}));
    CKoProject::instance()->ImportPatch();
    QCOMPARE(m_boxes.size(), 1);
    // The same object must remain: a new address changes the fixture and does not replace it, so
    // its pointer stays good.
    QCOMPARE(fixtureOf(1), fixture);
    QCOMPARE(PatchImport_address(fixture), QStringLiteral("2:10"));
    QUndoStack *stack = undoStack();
    QCOMPARE(stack->count(), steps + 1);
    // The import gathers its address changes under a parent step without text; the named command
    // is its only child, so one undo takes the whole import back.
    const QUndoCommand *step = stack->command(stack->count() - 1);
    QCOMPARE(step->text(), QString());
    QCOMPARE(step->childCount(), 1);
    QCOMPARE(step->child(0)->text(), QStringLiteral("Change Fixture(s) Address"));
    stack->undo();
    QCOMPARE(PatchImport_address(fixture), QStringLiteral("1:1"));
    stack->redo();
    QCOMPARE(PatchImport_address(fixture), QStringLiteral("2:10"));
}

void tst_PatchImport::removal_data()
{
    QTest::addColumn<QString>("otherProfile");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Here the second fixture is the only one of its profile, so its group would be left empty.
    // Its number still runs on from the first: par.1, not par.0.
    QTest::newRow("alone in its group, the group goes")
        << "_test/Par.fpx2" << "Fixtures{Par64{par64.0},Par{par.1}}" << "Fixtures{Par64{par64.0}}";
    QTest::newRow("beside another, the group stays")
        << "_test/PAR64.fpx2" << "Fixtures{Par64{par64.0,par64.1}}" << "Fixtures{Par64{par64.0}}";
}

void tst_PatchImport::removal()
{
    QFETCH(QString, otherProfile);
    QFETCH(QString, before);
    QFETCH(QString, after);
    CKoProject *project = CKoProject::instance();
    QVERIFY(publish({{0, 1, QStringLiteral("_test/PAR64.fpx2")}, {100, 2, otherProfile}}));
    importAll();
    QCOMPARE(fixturesText(), before);
    // A move of the fixture that will go, on the stack after its addition.
    project->linePositions({fixtureOf(1), fixtureOf(2)}, 10, 0, 0, 1, false);
    // Makes sure there is something to clear; otherwise the empty stack checked below would prove
    // nothing.
    QVERIFY(undoStack()->count() > 0);

    QVERIFY(publish({{0, 1, QStringLiteral("_test/PAR64.fpx2")}}));
    project->ImportPatch();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(fixturesText(), after);
    QVERIFY(!fixtureOf(2));
    QCOMPARE(project->GetFixtureCount(), 1);
    QCOMPARE(project->koFixtures().size(), 1);
    // Not undoable, and nothing left on the stack reaches what went.
    QCOMPARE(undoStack()->count(), 0);
    // With an empty stack both calls must do nothing, above all not bring back the removed
    // fixture.
    undoStackUndo();
    undoStackRedo();
    QCOMPARE(fixturesText(), after);
    QCOMPARE(project->GetFixtureCount(), 1);
}

void tst_PatchImport::newEntries_data()
{
    QTest::addColumn<bool>("importPositions");
    QTest::addColumn<QString>("lastStep");
    QTest::addColumn<QVector<QVector3D>>("places");
    // The entries carry plan positions in this row too, but with importPositions off they have no
    // effect.
    QTest::newRow("on a line of step 50") << false << "Line position changed"
                                          << QVector<QVector3D>{{-75, 400, 0}, {-25, 400, 0}};
    const float height = 1000.0f / 3.0f;
    // The plan's points (0, 0) and (100, 40) are centred on their middle, (50, 20). So x becomes
    // -50 and 50, and the plan's y becomes z with its sign turned: 20 - 0 = 20 and 20 - 40 = -20.
    QTest::newRow("where the plan has them") << true << "Import position"
                                             << QVector<QVector3D>{{-50, height, 20}, {50, height, -20}};
}

void tst_PatchImport::newEntries()
{
    QFETCH(bool, importPositions);
    QFETCH(QString, lastStep);
    QFETCH(QVector<QVector3D>, places);
    CKoConfiguration::instance()->importPositions = importPositions;
    CKoProject *project = CKoProject::instance();
    SEntry first{0, 1, QStringLiteral("_test/PAR64.fpx2"), 0, 0};
    SEntry second{16, 2, QStringLiteral("_test/PAR64.fpx2"), 100, 40};
    QVERIFY(publish({first, second}));
    project->ImportPatch();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(fixturesText(), QStringLiteral("Fixtures{Par64{par64.0,par64.1}}"));
    QUndoStack *stack = undoStack();
    // One step for each addition and a last one that places both.
    QCOMPARE(stack->count(), 3);
    QCOMPARE(stack->text(0), QStringLiteral("Add Fixture(s)"));
    QCOMPARE(stack->text(1), QStringLiteral("Add Fixture(s)"));
    QCOMPARE(stack->text(2), lastStep);
    const CKoFixture *a = fixtureOf(1);
    const CKoFixture *b = fixtureOf(2);
    QVERIFY(a && b);
    QCOMPARE(PatchImport_address(a), QStringLiteral("1:1"));
    QCOMPARE(PatchImport_address(b), QStringLiteral("1:17"));
    QVERIFY(a->selected());
    QVERIFY(b->selected());
    // Compared with a tolerance, since the height of a third of 1000 has no exact float value.
    QVERIFY((a->position() - places.at(0)).length() < 1e-3f);
    QVERIFY((b->position() - places.at(1)).length() < 1e-3f);
    QVERIFY(!project->isLoading());
    // Each addition is its own step.
    stack->undo();
    // The first undo took back the placing, this one the second addition, so par64.0 is left.
    stack->undo();
    QCOMPARE(fixturesText(), QStringLiteral("Fixtures{Par64{par64.0}}"));
}

void tst_PatchImport::importsThePatchAsAnswered_data()
{
    // "asked" is the patch when the import starts, "answered" the one published while the question
    // is open. Both hold uuid numbers on top of a project that already has fixture 1.
    QTest::addColumn<QList<int>>("asked");
    QTest::addColumn<QList<int>>("answered");
    QTest::addColumn<QString>("after");
    // The controller starts with its patch still empty and fills it while
    // the question is open: what it holds at the answer is imported.
    QTest::newRow("filled while asked") << QList<int>{} << QList<int>{3, 4}
                                        << QStringLiteral("Fixtures{Par64{par64.0,par64.1}}");
    // Changed and changed back: nothing is left to import.
    QTest::newRow("back as it was") << QList<int>{1, 2} << QList<int>{1} << QStringLiteral("Fixtures{Par64{par64.0}}");
}

void tst_PatchImport::importsThePatchAsAnswered()
{
    QFETCH(QList<int>, asked);
    QFETCH(QList<int>, answered);
    QFETCH(QString, after);
    // Ties the channel to the uuid, so 1 gets 0, 3 gets 32 and 4 gets 48. A uuid published twice
    // thus has the same address both times, and going back to {1} is no change at all.
    const auto entries = [](const QList<int> &uuids) {
        QList<SEntry> list;
        for (int uuid : uuids)
            list.append({16 * (uuid - 1), uuid, QStringLiteral("_test/PAR64.fpx2")});
        return list;
    };
    QVERIFY(publish(entries({1})));
    importAll();
    CKoFixture *kept = fixtureOf(1);
    QVERIFY(kept);
    const int steps = undoStack()->count();
    QVERIFY(publish(entries(asked)));
    // Checked after the import, because a QVERIFY inside the lambda would only return from the
    // lambda.
    bool published = false;
    m_whileAsked = [&] { published = publish(entries(answered)); };
    CKoProject::instance()->ImportPatch();
    QVERIFY(published);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(fixturesText(), after);
    QStringList uuids;
    for (CKoObject *node : CKoProject::instance()->koFixtures())
        uuids << static_cast<CKoFixture *>(node)->uuid();
    QStringList wanted;
    for (int uuid : answered)
        wanted << PatchImport_uuid(uuid);
    // Only the found uuids are sorted, so the lists in the data rows must be in ascending order.
    uuids.sort();
    QCOMPARE(uuids, wanted);
    // Fixture 1 was missing or unchanged only for as long as the question was open, so it must be
    // the same object and no undo step may have been added.
    if (answered.contains(1)) {
        QCOMPARE(fixtureOf(1), kept);
        QCOMPARE(undoStack()->count(), steps);
    }
    QVERIFY(!CKoProject::instance()->isLoading());
}

void tst_PatchImport::missingProfileReportedOnce()
{
    QVERIFY(publish({{0, 1, QStringLiteral("_test/Nowhere.fpx2")}}));
    CKoProject *project = CKoProject::instance();
    project->ImportPatch();
    // The question comes first, then the library's refusal.
    QCOMPARE(m_boxes.size(), 2);
    QCOMPARE(m_boxes.at(1), QStringLiteral("Failed to load the library Nowhere.fpx2."));
    QCOMPARE(m_log->warnings.count(QStringLiteral("Failed to load the library Nowhere.fpx2.")), 1);
    QVERIFY(project->koFixtures().isEmpty());
    QCOMPARE(undoStack()->count(), 0);
    // The entry stays new: the question comes again, the box does not.
    m_boxes.clear();
    project->ImportPatch();
    QCOMPARE(m_boxes.size(), 1);
    // Shows that the single box is the question and not the refusal again.
    QVERIFY(m_boxes.first().contains(QStringLiteral("patch has changed")));
    QCOMPARE(m_log->warnings.count(QStringLiteral("Failed to load the library Nowhere.fpx2.")), 1);
}

// The question and the library's refusal both wait for a person: the output
// must not stand still meanwhile, whether the import asks, imports at once,
// or comes with a new project from the window's menu.
void tst_PatchImport::boxesLeaveTheEngineFree_data()
{
    // The patch always holds one profile that fails to load, which gives one refusal in each row.
    // The rows with two boxes have the question as well.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("boxes");
    QTest::newRow("asked") << QStringLiteral("asked") << 2;
    QTest::newRow("imported at once") << QStringLiteral("always") << 1;
    QTest::newRow("new project") << QStringLiteral("new project") << 2;
}

void tst_PatchImport::boxesLeaveTheEngineFree()
{
    QFETCH(QString, how);
    QFETCH(int, boxes);
    // One profile loads and the other does not, so the test also shows that a refused entry does
    // not stop its neighbour from being imported.
    QVERIFY(publish({{0, 1, QStringLiteral("_test/PAR64.fpx2")}, {16, 2, QStringLiteral("_test/Nowhere.fpx2")}}));
    CKoConfiguration::instance()->setAlwaysImportPatch(how == QLatin1String("always"));
    if (how == QLatin1String("new project")) {
        // Plain widgets take the place of the views, so the window can be built without any real
        // ones.
        Ko2_MainWindow::setViewFactory([](int, QWidget *parent) { return new QWidget(parent); });
        {
            // The inner block destroys the window before the view factory is taken away.
            Ko2_MainWindow window;
            window.createNewProject();
        }
        Ko2_MainWindow::setViewFactory({});
    } else {
        CKoProject::instance()->ImportPatch();
    }
    QCOMPARE(m_boxes.size(), boxes);
    // Expects exactly one entry per box, each of them true.
    QCOMPARE(m_engineFree, QVector<bool>(boxes, true).toList());
    QVERIFY(!QTimerLocker::heldByThisThread());
    QVERIFY(fixtureOf(1));
    QVERIFY(!fixtureOf(2));
}

// Another project opened while the question was open: the answer was about
// the one that asked, which is gone; the one now open stays as it opened,
// and its own import asks again.
void tst_PatchImport::projectReplacedWhileAsked()
{
    QVERIFY(publish({{0, 1, QStringLiteral("_test/PAR64.fpx2")}}));
    // Clears the stack before the swap, as cleanup does, so no command is left pointing into the
    // old project.
    m_whileAsked = [] {
        undoStackClear();
        CKoProject::setInstance(new CKoProject);
    };
    CKoProject::instance()->ImportPatch();
    QCOMPARE(m_boxes.size(), 1);
    // Fetched again, because the project that asked no longer exists.
    CKoProject *opened = CKoProject::instance();
    QVERIFY(opened->koFixtures().isEmpty());
    QVERIFY(!opened->isLoading());
    QCOMPARE(undoStack()->count(), 0);
    // The callback was used up by the first question, so this import runs to its end in the
    // project now open.
    opened->ImportPatch();
    QCOMPARE(m_boxes.size(), 2);
    QVERIFY(fixtureOf(1));
}

void tst_PatchImport::questionBox()
{
    QVERIFY(publish({{0, 1, QStringLiteral("_test/PAR64.fpx2")}}));
    m_answer = QMessageBox::No;
    CKoProject::instance()->ImportPatch();
    QCOMPARE(m_boxes, QStringList{"The patch has changed. Would you like to import it? "});
    QCOMPARE(m_questionName, QStringLiteral("ImportPatch"));
    QCOMPARE(m_questionDefault, int(QMessageBox::No));
    QVERIFY(m_questionOnTop);
    // Built directly, so its buttons and check box can be examined without going through the
    // runner. The caller owns the box, and the scoped pointer deletes it.
    QScopedPointer<QMessageBox> box(CKoProject::makeImportQuestion(nullptr));
    QCOMPARE(box->icon(), QMessageBox::Question);
    QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    QVERIFY(box->checkBox());
    QCOMPARE(box->checkBox()->text(), QStringLiteral("Always import the patch"));
    // Unticking stores nothing: the setting stays as it was.
    box->checkBox()->setChecked(true);
    QVERIFY(CKoConfiguration::instance()->alwaysImportPatch());
    CKoConfiguration::instance()->setAlwaysImportPatch(false);
    box->checkBox()->setChecked(false);
    QVERIFY(!CKoConfiguration::instance()->alwaysImportPatch());
}

void tst_PatchImport::alwaysImportSkipsQuestion()
{
    CKoProject *project = CKoProject::instance();
    QVERIFY(publish({{0, 1, QStringLiteral("_test/PAR64.fpx2")}}));
    // The tick and the answer Yes come from the same question, so this import runs and the setting
    // is stored for the next one.
    m_tick = true;
    project->ImportPatch();
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY(fixtureOf(1));
    QVERIFY(CKoConfiguration::instance()->alwaysImportPatch());
    m_boxes.clear();
    QVERIFY(publish({{0, 1, QStringLiteral("_test/PAR64.fpx2")}, {16, 2, QStringLiteral("_test/PAR64.fpx2")}}));
    project->ImportPatch();
    QVERIFY(m_boxes.isEmpty());
    QVERIFY(fixtureOf(2));
}

void tst_PatchImport::answerNoLeavesProjectUnchanged()
{
    CKoProject *project = CKoProject::instance();
    QVERIFY(publish({{0, 1, QStringLiteral("_test/PAR64.fpx2")}}));
    importAll();
    const int steps = undoStack()->count();
    // Holds a change and an addition at once, 512 being universe 2, address 1, so No has to hold
    // back both.
    QVERIFY(publish({{512, 1, QStringLiteral("_test/PAR64.fpx2")}, {16, 2, QStringLiteral("_test/PAR64.fpx2")}}));
    m_answer = QMessageBox::No;
    project->ImportPatch();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(fixturesText(), QStringLiteral("Fixtures{Par64{par64.0}}"));
    QCOMPARE(PatchImport_address(fixtureOf(1)), QStringLiteral("1:1"));
    QCOMPARE(undoStack()->count(), steps);
    QVERIFY(!project->isLoading());
    // A No is not remembered: the same patch is asked about again, and this time both changes go
    // in.
    m_answer = QMessageBox::Yes;
    project->ImportPatch();
    QCOMPARE(m_boxes.size(), 2);
    QCOMPARE(PatchImport_address(fixtureOf(1)), QStringLiteral("2:1"));
    QVERIFY(fixtureOf(2));
}

void tst_PatchImport::beamPositionsNeedOneEntryPerFixture()
{
    CKoProject *project = CKoProject::instance();
    QVERIFY(publish({{0, 1, QStringLiteral("_test/PAR64.fpx2"), 7, 8},
                     {16, 2, QStringLiteral("_test/PAR64.fpx2"), 7, 8},
                     {32, 3, QStringLiteral("_test/PAR64.fpx2"), 7, 8}}));
    importAll();
    for (int uuid : {1, 2, 3}) {
        QVERIFY(fixtureOf(uuid));
        // Checked for null before the next line indexes into it.
        QVERIFY(fixtureOf(uuid)->controllerPosition());
        QCOMPARE(fixtureOf(uuid)->controllerPosition()[0], 7.0f);
    }
    // Two entries for three fixtures: nothing is applied, not even to the two that are listed, and
    // x stays at the plan's 7.
    QVERIFY(publishPositions({1, 2}));
    project->applyControllerBeamPositions();
    for (int uuid : {1, 2, 3})
        QCOMPARE(fixtureOf(uuid)->controllerPosition()[0], 7.0f);
    // Now there is one entry for each fixture, so all are applied and x goes from 7 to 0. The
    // entries needn't follow the order of the patch.
    QVERIFY(publishPositions({3, 1, 2}));
    project->applyControllerBeamPositions();
    for (int uuid : {1, 2, 3})
        QCOMPARE(fixtureOf(uuid)->controllerPosition()[0], 0.0f);
}

void tst_PatchImport::followsControllerByItself()
{
    CKorvo2App *app = CKorvo2App::instance();
    CKoConfiguration::instance()->setAlwaysImportPatch(true);
    // Puts back the connection that initTestCase cut. The handle is kept so that it can be cut
    // again before another test runs.
    QMetaObject::Connection follow = connect(app->link(), &CZov3E2::onFixturesChanged, app,
                                             &CKorvo2App::onZov3E2FixturesChanged);
    QVERIFY(publish({{0, 5, QStringLiteral("_test/PAR64.fpx2")}, {16, 6, QStringLiteral("_test/PAR64.fpx2")}}));
    // publish only waits for the local copy; the import follows from the signal and may come
    // later, so it gets a wait of its own.
    QTRY_VERIFY_WITH_TIMEOUT(fixtureOf(5) && fixtureOf(6), 5000);
    disconnect(follow);
    QVERIFY(m_boxes.isEmpty());
}

ZEN_TEST_ENTRY(int argc, char **argv)
{
    // Declared first and so destroyed last, after the test and the application that use the
    // folder.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    // Has to be set before the application object is made, since Qt picks its platform plugin
    // then. With "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CKorvo2App app(argc, argv);
    tst_PatchImport test(folder.path());
    const int result = QTest::qExec(&test, argc, argv);
    // Both are deleted by hand while the application object still exists; the locals go only on
    // return.
    delete CKoProject::instance();
    delete CEngine::instance();
    return result;
}

#include "tst_PatchImport.moc"

/*
 * Tests the undo commands that add, import, paste, delete, group and move scene objects. Each test
 * builds a small tree in a fresh project, pushes a command on the shared undo stack, then compares
 * parents, sibling order, positions and project membership after the push, the undo and the redo.
 * Ownership is the thread through most of them: a command that has taken objects out of the
 * project holds them, and frees them when it is dropped in that state. The process-wide hooks are
 * installed once before the tests, while the project is made before each test and goes after it,
 * once the undo stack is empty.
 */
#include "AddFixtureObjectCommand.h"
#include "AddObjectCommand.h"
#include "CCamera.h"
#include "CEngine.h"
#include "CKoFixture.h"
#include "CKoLight.h"
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "CSceneLock.h"
#include "Ko_Builders.h"
#include "Mesh.h"
#include "ProfileLibrary.h"
#include "QVexUndoCommand.h"
#include "QtVexCore.h"
#include "SceneStructureCommands.h"
#include "SceneTestRig.h"

#include "CFPXFixture.h"

#include <QDir>
#include <QUndoStack>
#include <QtTest>

#include "ZenTestMain.h"

namespace {

// The mesh the model loader hands out here, so that no model file has to be parsed and the tests
// need no real geometry.
class SceneTreeCommandsMesh : public Mesh
{
public:
    int vertexCount() const override { return 4; }
};

// A 3D object that counts its destructions.
class SceneTreeCommandsCounted : public CKoObject3D
{
public:
    // The counter belongs to the caller and must outlive the object, since the destructor writes
    // through the pointer.
    SceneTreeCommandsCounted(int *deaths)
        : CKoObject3D(QStringLiteral("counted"), QStringLiteral(":/models/par/base.dae"))
        , m_deaths(deaths)
    {
    }
    ~SceneTreeCommandsCounted() override { ++*m_deaths; }

private:
    int *m_deaths;
};

// Keeps the order of the list, so comparing the result checks sibling order as well as names.
QStringList SceneTreeCommandsNames(const QList<CKoObject *> &objects)
{
    QStringList names;
    for (const CKoObject *object : objects)
        names << object->name();
    return names;
}

} // namespace

// The scene tree's undo commands on a project of their own.
class TestSceneTreeCommands : public QObject
{
    Q_OBJECT

    CCamera m_camera;
    // Set in init() and cleared in cleanup(), so the helpers that use it work only while a test
    // runs.
    CKoProject *m_project = nullptr;
    // Paths passed to the model loader, in call order. Its size tells whether a redo read the
    // model again.
    QStringList m_loads;

    CKoProject &project() { return *m_project; }

    // Both scene locks free: every command releases what it took.
    static bool unlocked() { return isProjectUnlocked() && isRenderUnlocked(); }

    // Adds the node to the project first and gives it a parent afterwards. The position is
    // relative to that parent; without one the node stays at the top level.
    CKoObject *group(const QString &name, const QVector3D &position = QVector3D(), CKoObject *parent = nullptr)
    {
        auto *node = new CKoObject;
        node->setName(name);
        node->setPosition(position);
        project().addObjectTree(node);
        if (parent)
            node->setParent(parent);
        return node;
    }

    // A group not yet in the project, as a command adds it.
    static CKoObject *newGroup(const QString &name)
    {
        // The project does not know this node yet, so whoever receives the pointer has to take
        // charge of it; the tests hand it straight to an AddObjectCommand.
        auto *node = new CKoObject;
        node->setName(name);
        return node;
    }

    // Makes a real CKoObject3D through the project, unlike group(), because some commands treat
    // the two differently: a pasted 3D object keeps its name and a pasted group gets a "#".
    CKoObject3D *box(const QString &name, const QVector3D &position, CKoObject *parent = nullptr)
    {
        CKoObject3D *object = project().addObject3D(QStringLiteral(":/models/par/base.dae"));
        object->setName(name);
        object->setPosition(position);
        if (parent)
            object->setParent(parent);
        return object;
    }

    // Patches a fixture by running the add command by hand, so the shared undo stack gets no entry
    // for it. The result is null if the profile is not found or the command made nothing, which is
    // why callers check it before use.
    CKoFixture *fixture(int address, int number)
    {
        CFPXFixture *profile = project().GetProfile(QStringLiteral("_test/PAR64.fpx2"), 0);
        if (!profile)
            return nullptr;
        AddFixtureObjectCommand add(profile, CDmxAddr(quint16(address), 1), number, 1);
        add.redo();
        // value(0) gives null for an empty list, where first() would be invalid.
        CKoFixture *made = add.fixtures().value(0);
        // Done, the command leaves the fixture to the project.
        return made;
    }

private slots:
    void initTestCase()
    {
        // absolutePath() returns no trailing slash, so one is appended to make the override a
        // folder prefix.
        setProfileLibraryPathOverride(QDir(QStringLiteral(ZEN_TEST_BUILD "/Tessary")).absolutePath()
                                      + QLatin1Char('/'));
        QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
        CKoFixture::installFactories();
        Q_INIT_RESOURCE(scenemodels);
        CEngine::instance()->setCamera(&m_camera);
        // Records each request before returning a new mesh. The lambda captures this test object,
        // so it must not be called after the object is gone.
        CKoProject::setModelLoader([this](const QString &path, bool) -> Mesh * {
            m_loads.append(path);
            return new SceneTreeCommandsMesh;
        });
        // Answers in code at once, so a missing file cannot stop the run to wait for a user.
        CKoProject::setMissingFileQuestion([](const QString &, bool) { return QString(); });
    }

    void cleanupTestCase()
    {
        // The camera is a member of this test object and not the engine's, so the engine lets go
        // of it before it is deleted.
        CEngine::instance()->setCamera(nullptr);
        delete CEngine::instance();
        QtKo_VexCoreBuilder::setSceneFactories(nullptr, nullptr);
        QtVexCore::instance()->setCoreBuilder(nullptr);
        setProfileLibraryPathOverride(QString());
    }

    void init()
    {
        m_loads.clear();
        m_project = new CKoProject;
        // Makes the new project the current one, which is how commands that are given no project
        // can reach it.
        CKoProject::setInstance(m_project);
    }

    void cleanup()
    {
        // The stack is emptied while the project still exists, because dropping a command can free
        // objects that were part of it. Deleting the project first would leave the commands with
        // stale pointers.
        undoStackClear();
        delete CKoProject::instance();
        m_project = nullptr;
    }

    // An import reads its model on the first redo only; undo and redo move
    // the same object in and out, under the same group, selected.
    void importUndoRedo()
    {
        CKoObject *target = group(QStringLiteral("Truss"));
        // Forgets loads made during the setup, so the counts below belong to the import alone.
        m_loads.clear();
        // Pushing runs the first redo, so the object already exists on the next line.
        pushUndoCommand(new AddObjectCommand(QStringLiteral(":/models/par/base.dae"), {}, target));
        QVERIFY(unlocked());
        QCOMPARE(target->children().size(), 1);
        CKoObject *imported = target->children().first();
        QCOMPARE(imported->name(), QStringLiteral("base.dae"));
        QCOMPARE(imported->type(), int(CKoObject::Object3DType));
        QVERIFY(imported->selected());
        QVERIFY(project().allObjects().contains(imported));
        QCOMPARE(m_loads.size(), 1);

        undoStackUndo();
        QVERIFY(unlocked());
        QVERIFY(!project().allObjects().contains(imported));
        QVERIFY(!imported->parent());
        QVERIFY(target->children().isEmpty());
        // The cast holds because the import is the one command this test pushed. An undone command
        // stays on the stack for the redo, and now it owns the object.
        QVERIFY(static_cast<AddObjectCommand *>(lastUndoCommand())->ownsObjects());

        undoStackRedo();
        QVERIFY(unlocked());
        QCOMPARE(target->children(), QList<CKoObject *>{imported});
        QVERIFY(project().allObjects().contains(imported));
        QVERIFY(imported->selected());
        // Still one load: the redo put back the same object instead of reading the model again.
        QCOMPARE(m_loads.size(), 1);
        QCOMPARE(undoStack()->count(), 1);
    }

    // Each import is the selection that follows it, not one more object
    // beside what was selected before.
    void importReplacesTheSelection()
    {
        CKoObject *target = group(QStringLiteral("Truss"));
        pushUndoCommand(new AddObjectCommand(QStringLiteral(":/models/par/base.dae"), {}, target));
        CKoObject *first = target->children().value(0);
        QVERIFY(first && first->selected());
        pushUndoCommand(new AddObjectCommand(QStringLiteral(":/models/par/base.dae"), {}, target));
        CKoObject *second = target->children().value(1);
        QVERIFY(second && second != first);
        QCOMPARE(project().selection(), QList<CKoObject *>{second});
        QVERIFY(!first->selected());
    }

    // An undone addition that a new push drops frees its objects; one that
    // is done leaves them to the project.
    void droppedAdditionFreesItsObjects()
    {
        int deaths = 0;
        auto *counted = new SceneTreeCommandsCounted(&deaths);
        pushUndoCommand(new AddObjectCommand(QString(), {counted}, nullptr));
        QVERIFY(project().allObjects().contains(counted));
        // Undo takes the object out without destroying it, so the count stays 0. The push after it
        // discards the undone command, as QUndoStack does with everything above its current index,
        // and the count becomes 1.
        undoStackUndo();
        QCOMPARE(deaths, 0);
        pushUndoCommand(new AddObjectCommand(QString(), {newGroup(QStringLiteral("Next"))}, nullptr));
        QCOMPARE(deaths, 1);
    }

    // A group holding a 3D object and a sub-group with a fixture and a light
    // is pasted as one step: copies named "#" except the 3D object's, no
    // light, the fixture's patch, number, transform and beam offsets kept.
    void pasteGroup()
    {
        CKoObject *source = group(QStringLiteral("Left"), QVector3D(10, 0, 0));
        CKoObject3D *riser = box(QStringLiteral("Riser"), QVector3D(1, 2, 3), source);
        CKoObject *inner = group(QStringLiteral("Bar"), QVector3D(0, 50, 0), source);
        CKoFixture *par = fixture(17, 4);
        QVERIFY(par);
        par->setParent(inner);
        par->setPosition(QVector3D(5, 6, 7));
        par->setRotation(QVector3D(0, 90, 0));
        par->setRotationOffset(QVector3D(0, 0, 15));
        par->setScale(QVector3D(2, 2, 2));
        // Read back instead of assuming (2, 2, 2), so the later checks compare the copy with what
        // the source really reports.
        const QVector3D parScale = par->scale();
        QVERIFY(par->lightAt(0));
        par->lightAt(0)->setGridPosition(QPoint(3, -2));
        // Made without a fixture, so the paste meets a light that stands in the group on its own.
        auto *light = new CKoLight(nullptr, nullptr, 0);
        light->setName(QStringLiteral("Lamp"));
        project().addObjectTree(light);
        light->setParent(inner);
        // Starts the paste from an empty stack, so that a count of 1 below means the paste alone.
        undoStackClear();

        // The macro gathers whatever is pushed until endUndoMacro() into one entry, and that entry
        // carries the macro's text.
        beginUndoMacro(QStringLiteral("Paste object(s)"));
        pushUndoCommand(new AddFolderObjectCommand({source}, nullptr));
        endUndoMacro();
        QVERIFY(unlocked());
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Paste object(s)"));

        // Searches the project's own list, so a copy that has been undone is not found even though
        // its pointer is still valid.
        const auto copies = [this](const QString &name) {
            QList<CKoObject *> found;
            for (CKoObject *object : project().allObjects()) {
                if (object->name() == name)
                    found << object;
            }
            return found;
        };
        QCOMPARE(copies(QStringLiteral("#Left")).size(), 1);
        CKoObject *left = copies(QStringLiteral("#Left")).first();
        QVERIFY(!left->parent());
        QCOMPARE(left->position(), QVector3D(10, 0, 0));
        // The 3D object keeps its plain name while the group gets the prefix, and both keep their
        // order.
        QCOMPARE(SceneTreeCommandsNames(left->children()), QStringList({"Riser", "#Bar"}));
        CKoObject *riserCopy = left->children().at(0);
        QVERIFY(riserCopy != riser);
        QCOMPARE(riserCopy->position(), QVector3D(1, 2, 3));
        CKoObject *bar = left->children().at(1);
        QCOMPARE(SceneTreeCommandsNames(bar->children()), QStringList({"#" + par->name()}));
        auto *parCopy = dynamic_cast<CKoFixture *>(bar->children().first());
        QVERIFY(parCopy);
        // Compares the addresses by value; the two fixtures need not share one address object.
        QCOMPARE(*parCopy->addr(), *par->addr());
        QCOMPARE(parCopy->index(), par->index());
        QCOMPARE(parCopy->position(), QVector3D(5, 6, 7));
        QCOMPARE(parCopy->rotation(), QVector3D(0, 90, 0));
        QCOMPARE(parCopy->rotationOffset(), QVector3D(0, 0, 15));
        QCOMPARE(parCopy->scale(), parScale);
        QCOMPARE(parCopy->lightAt(0)->gridPosition(), QPoint(3, -2));
        QVERIFY(copies(QStringLiteral("#Lamp")).isEmpty());
        // A copied light could also have turned up under its plain name, as the riser does, so the
        // original must still be the only "Lamp".
        QCOMPARE(copies(QStringLiteral("Lamp")).size(), 1);

        undoStackUndo();
        QVERIFY(unlocked());
        QVERIFY(!project().allObjects().contains(left));
        QVERIFY(!project().allObjects().contains(parCopy));
        QVERIFY(!project().allObjects().contains(riserCopy));
        undoStackRedo();
        QVERIFY(unlocked());
        // The pointers taken before the undo are compared again: redo must bring back the same
        // copies, not make new ones.
        QCOMPARE(copies(QStringLiteral("#Left")), QList<CKoObject *>{left});
        QCOMPARE(left->children(), QList<CKoObject *>({riserCopy, bar}));
        QCOMPARE(bar->children(), QList<CKoObject *>{parCopy});
        QCOMPARE(parCopy->scale(), parScale);
        QVERIFY(project().allObjects().contains(parCopy));
        // A light belongs to its fixture, which frees it; this one has none.
        project().removeObject(light, true);
        delete light;
    }

    // Deleting a group with its child lists only the group; undo puts the
    // group back last among its siblings.
    void deleteGroupWithChild()
    {
        CKoObject *stage = group(QStringLiteral("Stage"));
        CKoObject *first = group(QStringLiteral("First"), QVector3D(), stage);
        CKoObject *middle = group(QStringLiteral("Middle"), QVector3D(), stage);
        CKoObject3D *inside = box(QStringLiteral("Inside"), QVector3D(), middle);
        CKoObject *last = group(QStringLiteral("Last"), QVector3D(), stage);
        auto *command = new DeleteObjectCommand({middle, inside});
        // The child is dropped from the list because its parent is listed too; it leaves and
        // returns with the parent.
        QCOMPARE(command->objects(), QList<CKoObject *>{middle});
        pushUndoCommand(command);
        QVERIFY(unlocked());
        QCOMPARE(stage->children(), QList<CKoObject *>({first, last}));
        QVERIFY(!project().allObjects().contains(middle));
        QVERIFY(!project().allObjects().contains(inside));
        // Only the link between the group and its parent is cut. Inside the removed group the tree
        // stays whole, which lets undo restore it in one move.
        QCOMPARE(inside->parent(), middle);
        undoStackUndo();
        QVERIFY(unlocked());
        // The order was first, middle, last before the deletion; undo appends, so the group's old
        // place is not restored.
        QCOMPARE(stage->children(), QList<CKoObject *>({first, last, middle}));
        QVERIFY(project().allObjects().contains(inside));
        undoStackRedo();
        QCOMPARE(stage->children(), QList<CKoObject *>({first, last}));
        // Cleared while done, the command frees the group and what is in it
        // (the sanitizer build tells a leak or a second free).
        undoStackClear();
        QCOMPARE(stage->children(), QList<CKoObject *>({first, last}));
    }

    // A fixture deleted with its group leaves the patch with it and comes
    // back with the undo; dropped while deleted (a save empties the stack),
    // it is freed once, and the patch never meets it again.
    void deletedFixtureLeavesThePatch()
    {
        CKoObject *truss = group(QStringLiteral("Truss"));
        CKoFixture *par = fixture(1, 1);
        QVERIFY(par);
        par->setParent(truss);
        CKoFixture *kept = fixture(17, 2);
        QVERIFY(kept);
        QCOMPARE(project().GetFixtureCount(), 2);
        pushUndoCommand(new DeleteObjectCommand({truss}));
        // Copied into a list of CFixture pointers so that both sides of the comparison have the
        // same type.
        QCOMPARE(QList<CFixture *>(project().GetFixtures()), QList<CFixture *>{kept});
        undoStackUndo();
        QCOMPARE(project().GetFixtureCount(), 2);
        QVERIFY(project().GetFixtures().contains(static_cast<CFixture *>(par)));
        // Deletes again, so that clearing the stack drops the command while it holds the truss and
        // its fixture.
        undoStackRedo();
        undoStackClear();
        QCOMPARE(QList<CFixture *>(project().GetFixtures()), QList<CFixture *>{kept});
        QCOMPARE(project().koFixtures(), QList<CKoObject *>{kept});
    }

    void groupPositions_data()
    {
        QTest::addColumn<QList<QVector3D>>("positions");
        QTest::addColumn<QVector3D>("centre");
        QTest::addColumn<QList<QVector3D>>("locals");
        // The centre is the middle of the bounds, not the mean: x is (1 + 5) / 2 = 3 and y is (0 +
        // 2) / 2 = 1, where the mean of y would be 2/3. Each local position is the old one minus
        // the centre, so {1, 0, 0} becomes {-2, -1, 0}.
        QTest::newRow("three objects") << QList<QVector3D>{{1, 0, 0}, {3, 0, 0}, {5, 2, 0}} << QVector3D(3, 1, 0)
                                       << QList<QVector3D>{{-2, -1, 0}, {0, -1, 0}, {2, 1, 0}};
        QTest::newRow("one object at the centre") << QList<QVector3D>{{4, 4, 4}} << QVector3D(4, 4, 4)
                                                  << QList<QVector3D>{{0, 0, 0}};
    }
    void groupPositions()
    {
        QFETCH(QList<QVector3D>, positions);
        QFETCH(QVector3D, centre);
        QFETCH(QList<QVector3D>, locals);
        QList<CKoObject *> objects;
        for (const QVector3D &position : positions)
            objects << box(QStringLiteral("Box"), position);
        // Gives the grouping a selected object to deselect, which is checked after the push.
        objects.first()->setSelected(true, true);
        auto *made = new CKoObject;
        made->setName(QStringLiteral("Group"));
        // The test supplies the centre; the command is expected to rebase the objects on the
        // position the group already has.
        made->setPosition(centre);
        pushUndoCommand(new GroupObjectCommand(objects, made, nullptr));
        QVERIFY(unlocked());
        QCOMPARE(made->children(), objects);
        QVERIFY(project().allObjects().contains(made));
        QVERIFY(!objects.first()->selected());
        for (int i = 0; i < objects.size(); ++i)
            QCOMPARE(objects.at(i)->position(), locals.at(i));
        undoStackUndo();
        QVERIFY(unlocked());
        QVERIFY(!project().allObjects().contains(made));
        QVERIFY(!made->hasChildren());
        // Back at the top level, the objects must have their old positions again, so undo reverses
        // the shift as well as the parent.
        for (int i = 0; i < objects.size(); ++i) {
            QVERIFY(!objects.at(i)->parent());
            QCOMPARE(objects.at(i)->position(), positions.at(i));
        }
        undoStackRedo();
        QCOMPARE(made->children(), objects);
        // Leaves the command undone, the state in which the next push discards it.
        undoStackUndo();
        // Dropped while undone, the command frees the group it made.
        pushUndoCommand(new AddObjectCommand(QString(), {newGroup(QStringLiteral("Next"))}, nullptr));
    }

    // A move keeps the local positions; a child of a moved object stays with
    // its parent and is not moved on its own.
    void moveKeepsLocalPositions()
    {
        // The two parents lie 200 apart, so a move that kept the world place would show: x = 1
        // under From is 101 in the world and would have to become 201 under To. The test expects
        // it to stay 1.
        CKoObject *from = group(QStringLiteral("From"), QVector3D(100, 0, 0));
        CKoObject *to = group(QStringLiteral("To"), QVector3D(-100, 0, 0));
        CKoObject3D *moved = box(QStringLiteral("Moved"), QVector3D(1, 2, 3), from);
        CKoObject *holder = group(QStringLiteral("Holder"), QVector3D(), from);
        CKoObject3D *held = box(QStringLiteral("Held"), QVector3D(4, 5, 6), holder);
        auto *command = new MoveObjectCommand({moved, holder, held}, to);
        QCOMPARE(command->objects(), QList<CKoObject *>({moved, holder}));
        pushUndoCommand(command);
        QVERIFY(unlocked());
        QCOMPARE(to->children(), QList<CKoObject *>({moved, holder}));
        QCOMPARE(held->parent(), holder);
        QCOMPARE(moved->position(), QVector3D(1, 2, 3));
        QCOMPARE(held->position(), QVector3D(4, 5, 6));
        undoStackUndo();
        QVERIFY(unlocked());
        // Undo restores the children in their former order, which matches here because both of
        // them had moved.
        QCOMPARE(from->children(), QList<CKoObject *>({moved, holder}));
        QVERIFY(to->children().isEmpty());
        QCOMPARE(moved->position(), QVector3D(1, 2, 3));
    }

    // Copies are made of 3D objects only, with their transform.
    void copyConstructor()
    {
        CKoObject3D *riser = box(QStringLiteral("Riser"), QVector3D(1, 1, 1));
        riser->setScale(QVector3D(0.01f, 2, 3));
        CKoObject *folder = group(QStringLiteral("Folder"));
        // A local command that is never pushed: the copies are made by the constructor itself, so
        // they can be examined without a redo.
        AddObjectCommand command({riser, folder}, nullptr);
        QCOMPARE(command.text(), QStringLiteral("Adds object"));
        // Two objects went in and one copy came out, as the plain group is passed over.
        QCOMPARE(command.objects().size(), 1);
        CKoObject *copy = command.objects().first();
        QVERIFY(copy != riser);
        QCOMPARE(copy->name(), QStringLiteral("Riser"));
        QCOMPARE(copy->position(), QVector3D(1, 1, 1));
        // The scale of 0.01 set above arrives as 0.1 on the copy, so very small scales are raised
        // to a lower limit.
        QCOMPARE(copy->scale().x(), 0.1f);
        QVERIFY(!copy->parent());
        // Never pushed: the copy is the test's to free.
        delete copy;
    }
};

// The test class is declared in a .cpp file, so its generated moc code has to be included here,
// after the class.
ZEN_TEST_MAIN(TestSceneTreeCommands)

#include "tst_SceneTreeCommands.moc"

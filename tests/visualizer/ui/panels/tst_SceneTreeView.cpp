/*
 * Exercises the scene tree panel against a real project and checks that tree items, stage
 * selection, object order and undo stack agree after each action. Helpers build groups, boxes and
 * fixtures in the project, and node or project events carry them into the tree. The tests then act
 * through mouse, keys, drops or the panel's actions. Questions are answered either by a replaced
 * static callback or by a timer that works the open dialog, since the triggering call blocks until
 * the dialog closes. The view, the project and the undo stack are shared by the helpers and are
 * set up and taken down around each test.
 */
#include "AddFixtureObjectCommand.h"
#include "AddObjectCommand.h"
#include "CCamera.h"
#include "CEngine.h"
#include "CKoFixture.h"
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "CMeshAssimpModel.h"
#include "CSceneLock.h"
#include "CSceneTreeView.h"
#include "IProjectObserver.h"
#include "Ko_Builders.h"
#include "Mesh.h"
#include "ProfileLibrary.h"
#include "QVexUndoCommand.h"
#include "QtVexCore.h"

#include "CFPXFixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include "ZenTestMain.h"

namespace {

// A mesh with a fixed count of 4 vertices. The model loader returns it so that boxes can be made
// without parsing a model file.
class SceneTreeViewMesh : public Mesh
{
public:
    int vertexCount() const override { return 4; }
};

// Keeps the order of the list, since the sorting test compares the order of children and not just
// their presence.
QStringList SceneTreeViewNames(const QList<CKoObject *> &objects)
{
    QStringList names;
    for (const CKoObject *object : objects)
        names << object->name();
    return names;
}

} // namespace

// The scene tree panel over a small stage, offscreen.
class TestSceneTreeView : public QObject
{
    Q_OBJECT

    CCamera m_camera;
    // Plain pointer to the installed project. The cleanup deletes the project through
    // CKoProject::instance() and then clears this pointer, so it is valid only while a test runs.
    CKoProject *m_project = nullptr;
    std::unique_ptr<CSceneTreeView> m_view;

    CKoProject &project() { return *m_project; }
    CSceneTreeView &view() { return *m_view; }

    // Adds a group to the project and then lets the tree know. With a parent, setParent brings the
    // node into the tree; a top-level node has no such step, so its Created event is sent by hand.
    // The name is set first so that the new item can show it.
    CKoObject *group(const QString &name, CKoObject *parent = nullptr)
    {
        auto *node = new CKoObject;
        node->setName(name);
        project().addObjectTree(node);
        if (parent)
            node->setParent(parent);
        else
            INodeObserver::notifyAll(node, INodeObserver::Created);
        return node;
    }

    // Follows the same rule as group(): setParent for a nested object, an explicit Created event
    // for a top-level one. The object is not added through the undo stack, so tests can expect a
    // step count that starts at zero.
    CKoObject3D *box(const QString &name, CKoObject *parent = nullptr)
    {
        CKoObject3D *object = project().addObject3D(QStringLiteral(":/models/par/base.dae"));
        object->setName(name);
        if (parent)
            object->setParent(parent);
        else
            INodeObserver::notifyAll(object, INodeObserver::Created);
        return object;
    }

    // Makes one fixture from a library profile and returns null if the profile is not found, which
    // callers check first. With a null parent no Created event is sent, so tests that need a row
    // for such a fixture send a Current project event afterwards.
    CKoFixture *fixture(int universe, int address, int number, CKoObject *parent)
    {
        CFPXFixture *profile = project().GetProfile(QStringLiteral("_test/PAR64.fpx2"), 0);
        if (!profile)
            return nullptr;
        // CDmxAddr takes the address before the universe, the reverse of this helper's parameters.
        // The command is run directly and never pushed, so adding a fixture leaves no undo step.
        AddFixtureObjectCommand add(profile, CDmxAddr(quint16(address), quint16(universe)), number, 1);
        add.redo();
        CKoFixture *made = add.fixtures().value(0);
        made->setParent(parent);
        return made;
    }

    QList<CKoObject *> stageSelection() const { return m_project->selection(); }

    // The rectangle is in viewport coordinates, so mouse events aimed at it go to the tree's
    // viewport. A row under a collapsed group has no place there, which is why the tests expand
    // the tree before clicking on children.
    QRect rowOf(const CKoObject *object)
    {
        return view().tree()->visualItemRect(view().findItem(object));
    }

private slots:
    void initTestCase()
    {
        // absolutePath() returns no trailing slash, so one is appended to make the override usable
        // as a prefix. It has to be set before fixture() looks up a profile.
        setProfileLibraryPathOverride(QDir(QStringLiteral(ZEN_TEST_BUILD "/../../scene/Tessary")).absolutePath()
                                      + QLatin1Char('/'));
        QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
        CKoFixture::installFactories();
        // Registers the resource collection explicitly, which Qt requires when resources are
        // linked in from a static library.
        Q_INIT_RESOURCE(scenemodels);
        CEngine::instance()->setCamera(&m_camera);
        // The loader is static and serves the whole run. Tests that read real model files replace
        // it and must put this one back for the tests after them.
        CKoProject::setModelLoader([](const QString &, bool) -> Mesh * { return new SceneTreeViewMesh; });
        // Answers the missing file question in code, so that no modal dialog stops an unattended
        // run.
        CKoProject::setMissingFileQuestion([](const QString &, bool) { return QString(); });
    }

    void cleanupTestCase()
    {
        // The camera is a member of this test object and not the engine's, so the engine is
        // detached from it before being deleted.
        CEngine::instance()->setCamera(nullptr);
        delete CEngine::instance();
        QtKo_VexCoreBuilder::setSceneFactories(nullptr, nullptr);
        QtVexCore::instance()->setCoreBuilder(nullptr);
        setProfileLibraryPathOverride(QString());
    }

    void init()
    {
        // The project is installed before the view is built, and the cleanup removes them in the
        // opposite order.
        m_project = new CKoProject;
        CKoProject::setInstance(m_project);
        m_view = std::make_unique<CSceneTreeView>();
        view().resize(300, 500);
        view().show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup()
    {
        // The question callback is static and would otherwise answer for the next test. The undo
        // stack is emptied while the project still exists, because its commands refer to the
        // project's objects. The view goes before the project whose objects it displays.
        CSceneTreeView::setDeleteQuestion({});
        undoStackClear();
        m_view.reset();
        delete CKoProject::instance();
        m_project = nullptr;
    }

    // A rebuild shows every group expanded; a fixture shows no child items.
    void rebuildMirrorsTheStage()
    {
        CKoObject *truss = group(QStringLiteral("Truss"));
        CKoObject *inner = group(QStringLiteral("Inner"), truss);
        box(QStringLiteral("Box"), inner);
        CKoFixture *par = fixture(1, 1, 1, truss);
        QVERIFY(par);
        // Makes sure the fixture really has parts, or the later check that they get no items would
        // pass without proving anything.
        QVERIFY(par->hasChildren());
        // Current makes the panel rebuild its items. Item pointers are looked up only after it,
        // since a rebuild may replace the ones from before.
        IProjectObserver::notifyAll(m_project, IProjectObserver::Current);
        CSceneTreeView::CItem *trussItem = view().findItem(truss);
        QVERIFY(trussItem);
        QVERIFY(trussItem->isExpanded());
        QVERIFY(view().findItem(inner)->isExpanded());
        QCOMPARE(view().findItem(par)->childCount(), 0);
        for (CKoObject *part : par->children())
            QVERIFY(!view().findItem(part));
        // One item per node event.
        CKoObject3D *late = box(QStringLiteral("Late"), inner);
        QVERIFY(view().findItem(late));
        // The two children are the box from the start and the late one, so the event added an item
        // without repeating the existing one.
        QCOMPARE(view().findItem(inner)->childCount(), 2);
        // Removing takes the object out of the project but does not delete it, so the test deletes
        // it itself.
        project().removeObject(late, true);
        QVERIFY(!view().findItem(late));
        delete late;
    }

    // The selection never holds an object with one of its ancestors: the
    // object selected last stays alone.
    void selectionAlone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("picked on the stage") << "stage";
        QTest::newRow("clicked in the tree") << "click";
    }
    void selectionAlone()
    {
        QFETCH(QString, how);
        CKoObject *parentGroup = group(QStringLiteral("Parent"));
        CKoObject3D *child = box(QStringLiteral("Child"), parentGroup);
        // The child's row must be visible for the click case, as a row in a collapsed group cannot
        // be hit.
        view().tree()->expandAll();
        parentGroup->setSelected(true, true);
        QCOMPARE(stageSelection(), QList<CKoObject *>{parentGroup});
        if (how == QLatin1String("stage"))
            child->setSelected(true, true);
        else
            QTest::mouseClick(view().tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowOf(child).center());
        QCOMPARE(stageSelection(), QList<CKoObject *>{child});
        // The project and the tree each report a selection. Comparing both shows that a change
        // made on one side has reached the other.
        QCOMPARE(view().selectedObjects(), QList<CKoObject *>{child});
        QVERIFY(!parentGroup->selected());
    }

    void doubleClickedGroupAlone()
    {
        CKoObject *parentGroup = group(QStringLiteral("Parent"));
        box(QStringLiteral("A"), parentGroup);
        box(QStringLiteral("B"), parentGroup);
        view().tree()->expandAll();
        // By default a tree view folds an expanded item on a double click. The checks below expect
        // the group to stay open and to be selected without its children.
        QTest::mouseDClick(view().tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowOf(parentGroup).center());
        QCOMPARE(stageSelection(), QList<CKoObject *>{parentGroup});
        QCOMPARE(view().selectedObjects(), QList<CKoObject *>{parentGroup});
        QVERIFY(view().findItem(parentGroup)->isExpanded());
    }

    void controlClickChangesNothing()
    {
        CKoObject3D *a = box(QStringLiteral("A"));
        CKoObject3D *b = box(QStringLiteral("B"));
        a->setSelected(true, true);
        // In an extended selection, Control and a click would add the unselected B and then take
        // out the selected A. Both clicks are tried because each would change the selection in a
        // different way.
        QTest::mouseClick(view().tree()->viewport(), Qt::LeftButton, Qt::ControlModifier, rowOf(b).center());
        QTest::mouseClick(view().tree()->viewport(), Qt::LeftButton, Qt::ControlModifier, rowOf(a).center());
        QCOMPARE(stageSelection(), QList<CKoObject *>{a});
        QCOMPARE(view().selectedObjects(), QList<CKoObject *>{a});
    }

    // Orders of a group's children; non-fixtures after the fixtures in
    // their old order.
    void sorting_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("by index") << int(CSceneTreeView::SortByIndexAction)
                                  << QStringList({"F2", "F3", "F5", "zeta", "B", "a"});
        // The universe counts before the address: F3 and F5 are at universe 1, address 10, and F2
        // at universe 2, address 1 comes last. F3 goes before F5 because its index 3 is lower than
        // 5.
        QTest::newRow("by address, ties by index") << int(CSceneTreeView::SortByAddressAction)
                                                   << QStringList({"F3", "F5", "F2", "zeta", "B", "a"});
        // By name, fixtures and other objects are mixed. The comparison is case sensitive, so
        // capitals come first: B, F2, F3, F5, then a and zeta.
        QTest::newRow("by name") << int(CSceneTreeView::SortByNameAction)
                                 << QStringList({"B", "F2", "F3", "F5", "a", "zeta"});
    }
    void sorting()
    {
        QFETCH(int, action);
        QFETCH(QStringList, order);
        CKoObject *rig = group(QStringLiteral("Rig"));
        // The children are created in the order zeta, F5, B, F2, F3, a. This matches none of the
        // expected orders, and it explains why zeta, B, a is the old order kept behind the
        // fixtures.
        box(QStringLiteral("zeta"), rig);
        CKoFixture *f5 = fixture(1, 10, 5, rig);
        box(QStringLiteral("B"), rig);
        CKoFixture *f2 = fixture(2, 1, 2, rig);
        CKoFixture *f3 = fixture(1, 10, 3, rig);
        QVERIFY(f5 && f2 && f3);
        f5->setName(QStringLiteral("F5"));
        f2->setName(QStringLiteral("F2"));
        f3->setName(QStringLiteral("F3"));
        box(QStringLiteral("a"), rig);
        // Sorting works on the children of the selected group, so the group itself is what gets
        // selected.
        rig->setSelected(true, true);
        view().action(action)->trigger();
        QCOMPARE(SceneTreeViewNames(rig->children()), order);
        // The tree's rows are compared as well as the project's children, because the panel has to
        // move its items along with the objects.
        CSceneTreeView::CItem *item = view().findItem(rig);
        QStringList shown;
        for (int i = 0; i < item->childCount(); ++i)
            shown << item->child(i)->text(0);
        QCOMPARE(shown, order);
        // The group was never expanded here, and reordering its items must not open it.
        QVERIFY(!item->isExpanded());
    }

    void noSorting_data()
    {
        QTest::addColumn<bool>("twoItems");
        QTest::newRow("two items selected") << true;
        QTest::newRow("a fixture selected") << false;
    }
    void noSorting()
    {
        QFETCH(bool, twoItems);
        CKoObject *rig = group(QStringLiteral("Rig"));
        // The box b is added before a, so a sort by name that did take place would change the
        // order.
        box(QStringLiteral("b"), rig);
        box(QStringLiteral("a"), rig);
        CKoFixture *par = fixture(1, 1, 1, rig);
        QVERIFY(par);
        const QList<CKoObject *> before = rig->children();
        view().tree()->expandAll();
        if (twoItems) {
            rig->setSelected(true, true);
            // Selects a second, unrelated top-level object. Neither is an ancestor of the other,
            // so both stay selected and there is no single group to sort.
            box(QStringLiteral("other"))->setSelected(true, true);
        } else {
            // The fixture is the only selected item, and its parent's children must not be sorted
            // on its behalf.
            par->setSelected(true, true);
        }
        view().action(CSceneTreeView::SortByNameAction)->trigger();
        QCOMPARE(rig->children(), before);
    }

    // Drops that would loop the tree or land on no group change nothing;
    // onto a group, the objects move in one step.
    void drops_data()
    {
        QTest::addColumn<QString>("onto");
        QTest::addColumn<bool>("moves");
        QTest::newRow("onto a group") << "target" << true;
        QTest::newRow("onto the dragged group's own child group") << "inner" << false;
        QTest::newRow("onto a fixture") << "fixture" << false;
        QTest::newRow("onto empty space") << "" << false;
    }
    void drops()
    {
        QFETCH(QString, onto);
        QFETCH(bool, moves);
        CKoObject *target = group(QStringLiteral("target"));
        CKoObject *dragged = group(QStringLiteral("dragged"));
        CKoObject *inner = group(QStringLiteral("inner"), dragged);
        CKoFixture *par = fixture(1, 1, 1, nullptr);
        QVERIFY(par);
        // The fixture was made without a parent and needs this rebuild to get a row. The rebuild
        // also expands the groups, so the inner group has a row to drop on.
        IProjectObserver::notifyAll(m_project, IProjectObserver::Current);
        dragged->setSelected(true, true);
        const int steps = undoStack()->count();
        // A point near the bottom edge of the viewport, below the four rows. It stays in use when
        // the row of the table names no target.
        QPoint at(5, view().tree()->viewport()->height() - 5);
        if (onto == QLatin1String("target"))
            at = rowOf(target).center();
        else if (onto == QLatin1String("inner"))
            at = rowOf(inner).center();
        else if (onto == QLatin1String("fixture"))
            at = rowOf(par).center();
        QMimeData data;
        // The mime data is empty, so the objects to move can only come from the selection made
        // above. The handler is called directly, which skips the drag that would normally precede
        // a drop.
        QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        view().tree()->dropEvent(&drop);
        // An accepted drop adds exactly one undo step and a refused one adds none, so a refused
        // drop leaves nothing to undo.
        QCOMPARE(undoStack()->count(), steps + (moves ? 1 : 0));
        QCOMPARE(dragged->parent(), moves ? target : nullptr);
        QCOMPARE(inner->parent(), dragged);
    }

    // A row dragged in from another view is refused by the internal-move
    // mode before it can be dropped.
    void foreignRowRefused()
    {
        CKoObject *target = group(QStringLiteral("target"));
        QMimeData data;
        // This is the format Qt's item views use for their own rows, and the action is a move.
        // What sets the event apart from an internal drag is that it does not come from this tree.
        data.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray());
        QDragMoveEvent move(rowOf(target).center(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view().tree()->viewport(), &move);
        QVERIFY(!move.isAccepted());
    }

    void deleteQuestion()
    {
        CKoObject3D *a = box(QStringLiteral("A"));
        CKoObject3D *b = box(QStringLiteral("B"));
        a->setSelected(true, true);
        b->setSelected(true, true);
        // Return takes the default answer: No.
        QTimer answer;
        // trigger() blocks while the question is open, so the answer has to come from a timer
        // running in the dialog's event loop. The key goes to the focused child if there is one,
        // and otherwise to the dialog itself.
        connect(&answer, &QTimer::timeout, this, [] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QDialog *>(top);
                if (box && box->isVisible())
                    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            }
        });
        // The timer repeats, so a tick that comes before the dialog is visible does no harm and a
        // later one answers it.
        answer.start(20);
        view().action(CSceneTreeView::DeleteAction)->trigger();
        answer.stop();
        QVERIFY(project().allObjects().contains(a));
        QVERIFY(project().allObjects().contains(b));
        QCOMPARE(undoStack()->count(), 0);

        // The second half replaces the dialog by a callback that says Yes. The selection is
        // unchanged after the refusal, so the same two objects are deleted.
        CSceneTreeView::setDeleteQuestion([](QWidget *) { return int(QDialogButtonBox::Yes); });
        view().action(CSceneTreeView::DeleteAction)->trigger();
        QVERIFY(!project().allObjects().contains(a));
        QVERIFY(!project().allObjects().contains(b));
        // Both objects go in a single step, and one undo has to bring back both rows.
        QCOMPARE(undoStack()->count(), 1);
        QVERIFY(!view().findItem(a));
        undoStackUndo();
        QVERIFY(view().findItem(a));
        QVERIFY(view().findItem(b));
    }

    // The Delete key deletes the selection from anywhere in the window.
    void deleteKey()
    {
        CKoObject3D *a = box(QStringLiteral("A"));
        a->setSelected(true, true);
        CSceneTreeView::setDeleteQuestion([](QWidget *) { return int(QDialogButtonBox::Yes); });
        // The key press is sent to the tree here, and the callback above answers the question so
        // that no dialog waits for input.
        view().tree()->setFocus();
        QTest::keyClick(view().tree(), Qt::Key_Delete);
        QVERIFY(!project().allObjects().contains(a));
        QCOMPARE(undoStack()->count(), 1);
    }

    // A model comes in at the size its file declares; for a file that says
    // nothing the one who adds it is asked, and may cancel; textures the
    // file names that are not beside it are named.
    void addObjectAtItsSize_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<double>("scale");
        // The declared file must not lead to a question, so its answer of 0.0 goes unused. In the
        // other rows the answer becomes the scale, and an answer of 0.0 means cancelled. A scale
        // of 0.0 in the table marks that no object is expected.
        QTest::newRow("declared centimetres") << "Collada/duck.dae" << 0.0 << 0 << 100.0;
        QTest::newRow("no unit, inches") << "OBJ/spider.obj" << 2.54 << 1 << 2.54;
        QTest::newRow("no unit, cancelled") << "OBJ/spider.obj" << 0.0 << 1 << 0.0;
    }

    void addObjectAtItsSize()
    {
        QFETCH(QString, file);
        QFETCH(double, answer);
        QFETCH(int, questions);
        QFETCH(double, scale);
        const QString path = QStringLiteral("/usr/share/assimp/models/") + file;
        QVERIFY2(QFileInfo::exists(path), "assimp-testmodels is not installed");
        // These files must really be read to find out whether they declare a unit, so the loader
        // now builds a CMeshAssimpModel.
        CKoProject::setModelLoader(
            [](const QString &path, bool center) -> Mesh * { return new CMeshAssimpModel(path, center); });
        int asked = 0;
        // The callback refers to local variables and is static in the panel, so it is reset
        // directly after the one call that needs it.
        CSceneTreeView::setUnitQuestion([&](QWidget *, const QString &) {
            ++asked;
            return answer;
        });
        CKoObject *added = view().addObjectFromFile(path);
        CSceneTreeView::setUnitQuestion({});
        // Restored ahead of the checks below, because a failed check returns from the test at once
        // and would leave the file-reading loader in place.
        CKoProject::setModelLoader([](const QString &, bool) -> Mesh * { return new SceneTreeViewMesh; });
        QCOMPARE(asked, questions);
        // For a cancelled import there must be no object and also no empty undo step.
        if (scale == 0.0) {
            QVERIFY(!added);
            QVERIFY(project().objects3D().isEmpty());
            QCOMPARE(undoStack()->count(), 0);
            return;
        }
        QVERIFY(added);
        QVERIFY(project().objects3D().contains(added));
        // The unit is applied evenly to the three axes; a differing one would distort the model.
        QCOMPARE(added->scale(), QVector3D(float(scale), float(scale), float(scale)));
        QCOMPARE(undoStack()->count(), 1);
    }

    // The question as the person meets it: the unit typed into its box is
    // the new object's scale, one step to undo; Cancel adds nothing.
    void unitAskedOfThePerson_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("inches") << true;
        QTest::newRow("cancelled") << false;
    }

    void unitAskedOfThePerson()
    {
        QFETCH(bool, accept);
        const QString path = QStringLiteral("/usr/share/assimp/models/OBJ/spider.obj");
        QVERIFY2(QFileInfo::exists(path), "assimp-testmodels is not installed");
        CKoProject::setModelLoader(
            [](const QString &path, bool center) -> Mesh * { return new CMeshAssimpModel(path, center); });
        QString asked;
        QTimer answer;
        // Looks for the dialog by its spin box named "unit", so other top-level windows are passed
        // over. The label texts are gathered before the dialog is closed.
        connect(&answer, &QTimer::timeout, this, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QDialog *>(top);
                auto *unit = dialog ? dialog->findChild<QDoubleSpinBox *>(QStringLiteral("unit")) : nullptr;
                if (!unit || !dialog->isVisible())
                    continue;
                for (QLabel *label : dialog->findChildren<QLabel *>())
                    asked += label->text();
                // The value is typed in for the cancelled case too, which shows that Cancel
                // discards it and adds nothing.
                unit->setValue(2.54);
                accept ? dialog->accept() : dialog->reject();
            }
        });
        answer.start(20);
        CKoObject *added = view().addObjectFromFile(path);
        answer.stop();
        CKoProject::setModelLoader([](const QString &, bool) -> Mesh * { return new SceneTreeViewMesh; });
        // The question must name the file it asks about. If the dialog never appeared, the
        // gathered text is empty and this check fails as well.
        QVERIFY2(asked.contains(QStringLiteral("spider.obj")), qPrintable(asked));
        if (!accept) {
            QVERIFY(!added);
            QVERIFY(project().objects3D().isEmpty());
            QCOMPARE(undoStack()->count(), 0);
            return;
        }
        QVERIFY(added);
        QCOMPARE(added->scale(), QVector3D(2.54f, 2.54f, 2.54f));
        QCOMPARE(undoStack()->count(), 1);
        // One undo is enough to remove the object, so its scale is part of the same step as its
        // addition.
        undoStack()->undo();
        QVERIFY(project().objects3D().isEmpty());
    }

    // A texture that is neither beside the model nor readable inside it is
    // named in the message the user sees.
    void missingTexturesAreNamed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("named");
        // The expected text is the whole path as written in the material file, not only the file
        // name.
        QTest::newRow("a file of another machine") << "sign.obj"
                                                   << "C:\\Work\\logo.png";
        // Assimp refers to a texture embedded in a model by an asterisk and its index, so *0 is
        // the first one.
        QTest::newRow("a picture inside that does not read") << "sign.gltf"
                                                             << "*0 (inside the file, not readable)";
    }

    void missingTexturesAreNamed()
    {
        QFETCH(QString, file);
        QFETCH(QString, named);
        QTemporaryDir dir;
        QFile obj(dir.filePath(QStringLiteral("sign.obj")));
        QFile mtl(dir.filePath(QStringLiteral("sign.mtl")));
        QFile gltf(dir.filePath(QStringLiteral("sign.gltf")));
        // The files for both table rows are written each time, and the row's file name decides
        // which one is loaded. They vanish with the temporary directory at the end of the test.
        QVERIFY(obj.open(QIODevice::WriteOnly) && mtl.open(QIODevice::WriteOnly) && gltf.open(QIODevice::WriteOnly));
        obj.write("mtllib sign.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl painted\nf 1 2 3\n");
        mtl.write("newmtl painted\nKd 1 1 1\nmap_Kd C:\\Work\\logo.png\n");
        // One triangle whose material's picture is carried in the file as
        // bytes that are no image.
        QByteArray triangle;
        // Three corners with three floats of four bytes each make 36 bytes, the length declared
        // below for the buffer and its view. Changing the triangle means changing those numbers,
        // the count and the min and max too.
        for (float value : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f})
            triangle.append(reinterpret_cast<const char *>(&value), sizeof value);
        // The image is announced as PNG but holds the encoded text "no picture". The importer
        // therefore finds an embedded texture, and decoding it fails.
        gltf.write(R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
"meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 0}]}],
"materials": [{"name": "sign", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
"textures": [{"source": 0}], "images": [{"uri": "data:image/png;base64,)"
                   + QByteArray("no picture").toBase64() + R"("}],
"buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,)"
                   + triangle.toBase64() + R"("}],
"bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}],
"accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]}]}
)");
        // Closing flushes the buffered text to disk; the loader opens the files by path and could
        // otherwise read them incomplete.
        obj.close();
        mtl.close();
        gltf.close();
        CKoProject::setModelLoader(
            [](const QString &path, bool center) -> Mesh * { return new CMeshAssimpModel(path, center); });
        // Answers the unit question in code, so that the dialog met by the timer is the one about
        // textures.
        CSceneTreeView::setUnitQuestion([](QWidget *, const QString &) { return 100.0; });
        QStringList shown;
        QTimer answer;
        // Collects the label texts of a visible dialog and then accepts it, which lets the blocked
        // addObjectFromFile call return.
        connect(&answer, &QTimer::timeout, this, [&shown] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QDialog *>(top);
                if (!box || !box->isVisible())
                    continue;
                for (QLabel *label : box->findChildren<QLabel *>())
                    shown << label->text();
                box->accept();
            }
        });
        answer.start(20);
        // The object is added even though its texture is missing; the message informs and does not
        // stop the import.
        QVERIFY(view().addObjectFromFile(dir.filePath(file)));
        answer.stop();
        CSceneTreeView::setUnitQuestion({});
        CKoProject::setModelLoader([](const QString &, bool) -> Mesh * { return new SceneTreeViewMesh; });
        // The texts are joined because the name may be in any label, and the joined text is
        // printed if it is not found.
        QVERIFY2(shown.join(QLatin1Char('|')).contains(named), qPrintable(shown.join(QLatin1Char('|'))));
    }

    // The room goes with no generic question: it stays, and the user is
    // told why; what else was selected goes as usual.
    void roomIsNotDeleted_data()
    {
        QTest::addColumn<bool>("withBox");
        QTest::newRow("the room alone") << false;
        QTest::newRow("the room and a box") << true;
    }
    void roomIsNotDeleted()
    {
        QFETCH(bool, withBox);
        // Creates the room folder named "Scene" with its parts, among them the floor that is
        // looked up later.
        project().createDefaultScene();
        IProjectObserver::notifyAll(m_project, IProjectObserver::Current);
        CKoObject *room = project().roomFolder();
        QVERIFY(room);
        QCOMPARE(room->name(), QStringLiteral("Scene"));
        CKoObject3D *a = withBox ? box(QStringLiteral("A")) : nullptr;
        room->setSelected(true, true);
        if (a)
            a->setSelected(true, true);
        // The box is at top level and so not under the room. The rule about ancestors does not
        // apply, and both can be selected together.
        QCOMPARE(view().selectedObjects().size(), withBox ? 2 : 1);
        // The answer is Yes, so the room cannot have been kept merely because the question was
        // declined.
        CSceneTreeView::setDeleteQuestion([](QWidget *) { return int(QDialogButtonBox::Yes); });
        QStringList told;
        QTimer answer;
        // Notes the non-empty label texts of the active dialog and closes it. Without a modal
        // dialog the tick does nothing, as in the case where no message appears.
        connect(&answer, &QTimer::timeout, this, [&told] {
            auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (const QLabel *label : box->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    told << label->text();
            box->close();
        });
        answer.start(10);
        view().action(CSceneTreeView::DeleteAction)->trigger();
        answer.stop();
        QVERIFY(project().allObjects().contains(room));
        QVERIFY(project().find3DObject(QStringLiteral("floor")));
        const QString refusal =
            QStringLiteral("The room \"Scene\" cannot be deleted. Its walls can be deleted one by one.");
        // The refusal is shown only when the room is the sole selection. With the box selected
        // too, the box is deleted in one step, the room stays and no refusal is shown.
        QCOMPARE(told.contains(refusal), !withBox);
        QCOMPARE(undoStack()->count(), withBox ? 1 : 0);
        if (a)
            QVERIFY(!project().allObjects().contains(a));
    }

    void contextMenuWithoutSelection()
    {
        box(QStringLiteral("A"))->setSelected(true, true);
        // The actions belong to the panel and are reused by each menu, so their enabled state is
        // read after a menu has been built for the current selection. The caller owns the returned
        // menu.
        std::unique_ptr<QMenu> withSelection(view().makeContextMenu());
        QVERIFY(view().action(CSceneTreeView::DeleteAction)->isEnabled());
        project().clearSelection();
        std::unique_ptr<QMenu> menu(view().makeContextMenu());
        QVERIFY(!view().action(CSceneTreeView::DeleteAction)->isEnabled());
        QVERIFY(!view().action(CSceneTreeView::CopyAction)->isEnabled());
        // Paste is disabled for a different reason than the other two: nothing has been copied in
        // this test.
        QVERIFY(!view().action(CSceneTreeView::PasteAction)->isEnabled());
        QVERIFY(menu->actions().contains(view().action(CSceneTreeView::DeleteAction)));
    }

    // A paste after the copied object's addition was dropped from the undo
    // stack copies the rest.
    void pasteAfterDroppedAddition()
    {
        // This object enters the project only through the pushed command, so undoing that command
        // takes it out again. The kept box has no command and is not affected.
        auto *added = new CKoObject3D(QStringLiteral("Added"), QStringLiteral(":/models/par/base.dae"));
        pushUndoCommand(new AddObjectCommand(QString(), {added}, nullptr));
        CKoObject3D *kept = box(QStringLiteral("Kept"));
        project().clearSelection();
        added->setSelected(true, true);
        kept->setSelected(true, true);
        QCOMPARE(view().selectedObjects().size(), 2);
        view().action(CSceneTreeView::CopyAction)->trigger();
        QCOMPARE(view().copiedObjects().size(), 2);
        undoStackUndo();
        auto *next = new CKoObject;
        next->setName(QStringLiteral("Next"));
        // Pushing after an undo makes the stack discard the undone command, so the addition of the
        // first object can no longer be redone.
        pushUndoCommand(new AddObjectCommand(QString(), {next}, nullptr));
        project().clearSelection();
        // Counted after the new group was added, so the expected growth of one is the pasted copy
        // alone. Two would mean that the dropped object was copied as well.
        const int before = project().allObjects().size();
        view().action(CSceneTreeView::PasteAction)->trigger();
        QCOMPARE(project().allObjects().size(), before + 1);
        QCOMPARE(undoStack()->text(undoStack()->count() - 1), QStringLiteral("Paste object(s)"));
        QCOMPARE(stageSelection().size(), 1);
        QCOMPARE(stageSelection().first()->name(), QStringLiteral("Kept"));
        // The copy has the same name as the box, so comparing pointers is what proves that a new
        // object was made and selected.
        QVERIFY(stageSelection().first() != kept);
    }

    // Re-reading the first selected fixture's profile tells the fixture's
    // observers, and leaves both scene locks free; anything else first in
    // the selection changes nothing.
    void libraryReload()
    {
        // Records the nodes that report SelectionChanged. It has no registration call of its own:
        // creating one is enough to start listening, so where it is created decides which events
        // it sees.
        class Heard : public INodeObserver
        {
        public:
            void onNodeEvent(CKoObject *node, NodeEvent event) override
            {
                if (event == SelectionChanged)
                    nodes << node;
            }
            QList<CKoObject *> nodes;
        };
        CKoFixture *par = fixture(1, 1, 1, nullptr);
        QVERIFY(par);
        CKoObject3D *object = box(QStringLiteral("Box"));
        IProjectObserver::notifyAll(m_project, IProjectObserver::Current);
        QVERIFY(view().findItem(par));
        // The box is selected alone, so the first selected object is not a fixture and the action
        // must stay silent.
        object->setSelected(true, true);
        {
            Heard heard;
            view().action(CSceneTreeView::UpdateLibraryAction)->trigger();
            QVERIFY(heard.nodes.isEmpty());
        }
        project().clearSelection();
        par->setSelected(true, true);
        // Created after the selection was changed, so that the event caused by setSelected is not
        // mistaken for one caused by the reload.
        Heard heard;
        view().action(CSceneTreeView::UpdateLibraryAction)->trigger();
        QVERIFY(heard.nodes.contains(par));
        QVERIFY(par->selected());
        // A lock still held here would block the next code that needs the project or the renderer.
        QVERIFY(isProjectUnlocked() && isRenderUnlocked());
    }

    // "Profile settings..." opens the profile's 3D settings over the first
    // selected fixture; OK rebuilds the profile's fixtures (their observers
    // hear of it), Cancel leaves them alone.
    void profileSettings_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void profileSettings()
    {
        QFETCH(bool, accept);
        class Heard : public INodeObserver
        {
        public:
            void onNodeEvent(CKoObject *node, NodeEvent event) override
            {
                if (event == SelectionChanged)
                    nodes << node;
            }
            QList<CKoObject *> nodes;
        };
        CKoFixture *par = fixture(1, 1, 1, nullptr);
        QVERIFY(par);
        IProjectObserver::notifyAll(m_project, IProjectObserver::Current);
        par->setSelected(true, true);
        QString shown;
        // Queued before the action is triggered, because the dialog blocks inside trigger(). The
        // class name is read through the meta object before the dialog closes, so its header is
        // not needed here.
        QTimer::singleShot(0, this, [&shown, accept] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                shown = QString::fromLatin1(dialog->metaObject()->className());
                accept ? dialog->accept() : dialog->reject();
            }
        });
        // Starts listening after the fixture was selected, so an event heard from it stems from
        // the dialog's result.
        Heard heard;
        view().action(CSceneTreeView::ProfileSettingsAction)->trigger();
        QCOMPARE(shown, QStringLiteral("QDialogLibrarySettings"));
        // The table's flag is also the expected result: OK must reach the fixture's observers, and
        // Cancel must not.
        QCOMPARE(heard.nodes.contains(par), accept);
        QVERIFY(isProjectUnlocked() && isRenderUnlocked());
    }

    // Copy with a single group that has no children leaves the clipboard
    // empty; a group and a 3D object copy only the 3D object.
    void copyRules()
    {
        CKoObject *empty = group(QStringLiteral("Empty"));
        CKoObject3D *object = box(QStringLiteral("Object"));
        empty->setSelected(true, true);
        view().action(CSceneTreeView::CopyAction)->trigger();
        QVERIFY(view().copiedGroups().isEmpty() && view().copiedObjects().isEmpty());
        // The empty group is still selected, so this second copy sees a group and an object
        // together.
        object->setSelected(true, true);
        view().action(CSceneTreeView::CopyAction)->trigger();
        QCOMPARE(view().copiedObjects(), QList<CKoObject *>{object});
        // The group is left out although it was selected, so a later paste would bring back the
        // object alone.
        QVERIFY(view().copiedGroups().isEmpty());
        // A new project empties the clipboard.
        IProjectObserver::notifyAll(m_project, IProjectObserver::Current);
        // The copied list refers to objects of the project, so it must not outlast a change of
        // project.
        QVERIFY(view().copiedObjects().isEmpty());
    }
};

ZEN_TEST_MAIN(TestSceneTreeView)

#include "tst_SceneTreeView.moc"

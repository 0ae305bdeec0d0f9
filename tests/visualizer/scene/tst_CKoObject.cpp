/*
 * Checks the scene node class CKoObject: reading it from XML and writing it back, its orientation,
 * and the rules of its tree for selection, parents, deletion and copying. Tests of the XML feed
 * data files or built nodes through the rig's read and write helpers and compare fields or text.
 * Tests of behaviour build small trees by hand and compare a NodeEventLog with the exact order of
 * events expected. Nodes made with new belong to their tree or to the test, so several tests end
 * by freeing children that a plain node on the stack would leave behind.
 */
#include "CEngineObject.h"
#include "CKoObject.h"
#include "CKoObject3D.h"
#include "SceneTestRig.h"
#include "ZenTestMain.h"

#include <QtTest>

namespace {

// Leaves a mark when it is deleted, so that a test sees which nodes a
// deletion took along.
class ProbeNode : public CKoObject
{
public:
    // The type is set to Object3DType because the type decides whether a node deletes its
    // children. A probe therefore passes a deletion on to its own children, which deletionByType
    // relies on for the grandchild.
    explicit ProbeNode(bool *gone) : m_gone(gone) { m_type = Object3DType; }
    ~ProbeNode() override { *m_gone = true; }

private:
    // Borrowed from the test and written in the destructor, so the flag must outlive the node.
    bool *m_gone;
};

// Same mark for engine objects, to show when a node frees the one it holds.
class ProbeEngineObject : public CEngineObject
{
public:
    explicit ProbeEngineObject(bool *gone) : m_gone(gone) {}
    ~ProbeEngineObject() override { *m_gone = true; }

private:
    bool *m_gone;
};

// The tolerance is absolute and applies to each component on its own, so it suits values near 1
// but allows no rounding at all for numbers in the millions, where neighbouring floats lie further
// apart than 1e-4.
bool fuzzyVector(const QVector3D &a, const QVector3D &b)
{
    return qAbs(a.x() - b.x()) < 1e-4f && qAbs(a.y() - b.y()) < 1e-4f && qAbs(a.z() - b.z()) < 1e-4f;
}

} // namespace

// Qt Test runs the private slots as tests and pairs each one with the slot of the same name plus
// _data, which supplies its rows. Renaming one of a pair without the other leaves the test without
// its data.
class tst_CKoObject : public QObject
{
    Q_OBJECT

private slots:
    void readAttributes_data();
    void readAttributes();
    void writtenNumbers_data();
    void writtenNumbers();
    void writtenTreeReadByOtherTools();
    void writeThenRead();
    void orientation_data();
    void orientation();
    void selectionCascades();
    void reparentEvents();
    void refusedParents_data();
    void refusedParents();
    void deletionByType_data();
    void deletionByType();
    void visibilityEvents();
    void treeQueries();
    void engineObjectReplaced();
    void copyKeepsOwnSettings();
    void readerErrorEndsLoop();
};

void tst_CKoObject::readAttributes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("version");
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<QVector3D>("rotation");
    QTest::addColumn<QVector3D>("rotationOffset");
    QTest::addColumn<QVector3D>("scale");
    QTest::addColumn<bool>("drawTexture");

    const QVector3D zero(0, 0, 0);
    const QVector3D one(1, 1, 1);
    // Components under 0.1 are raised to 0.1, each on its own: the third keeps its 2.
    QTest::newRow("scale below the floor") << "scale_floor.xml" << 3 << zero << zero << zero
                                           << QVector3D(0.1f, 0.1f, 2) << true;
    // Only the unreadable part falls back to 0; the 2 and 3 beside it are still taken.
    QTest::newRow("part that is no number") << "position_not_number.xml" << 3 << QVector3D(0, 2, 3) << zero << zero
                                            << one << true;
    QTest::newRow("no DRAWTEXTURE") << "no_drawtexture.xml" << 3 << QVector3D(1, 2, 3) << zero << zero << one << true;
    QTest::newRow("DRAWTEXTURE 0") << "drawtexture_off.xml" << 3 << zero << zero << zero << one << false;
    // This row and the next read the same file and differ only in version: a plain object's
    // transform is ignored in version 2 and honoured in version 3. The type 1 row shows that
    // version 2 does read the transform of a 3D object.
    QTest::newRow("plain object of version 2") << "transformed_type0.xml" << 2 << zero << zero << zero << one << true;
    QTest::newRow("plain object of version 3") << "transformed_type0.xml" << 3 << QVector3D(10, 20, 30)
                                               << QVector3D(0, 45, 0) << QVector3D(5, 0, 0) << QVector3D(2, 2, 2)
                                               << true;
    QTest::newRow("type 1 in version 2") << "transformed_type1.xml" << 2 << QVector3D(10, 20, 30)
                                         << QVector3D(0, 45, 0) << QVector3D(5, 0, 0) << QVector3D(2, 2, 2) << true;
    // The default depends on the attribute: a missing part becomes 0 in a position or offset, but
    // 1 in a scale, hence 3,4,1.
    QTest::newRow("missing parts keep the defaults") << "short_triples.xml" << 3 << QVector3D(5, 0, 0) << zero
                                                     << QVector3D(1, 0, 3) << QVector3D(3, 4, 1) << true;
}

void tst_CKoObject::readAttributes()
{
    QFETCH(QString, file);
    QFETCH(int, version);
    const QByteArray xml = sceneTestData(QStringLiteral("objects/") + file);
    // Some rows expect nothing but defaults, which a node read from no data at all could also
    // show.
    QVERIFY(!xml.isEmpty());
    QFETCH(QVector3D, position);
    QFETCH(QVector3D, scale);
    auto node = readSceneNode<CKoObject>(xml, version);
    // Position and scale may hold fractions such as 0.1 and get a tolerance. The rotations in the
    // rows are whole numbers, so QTEST can compare them exactly with the column it names.
    QVERIFY(fuzzyVector(node->position(), position));
    QTEST(node->rotation(), "rotation");
    QTEST(node->rotationOffset(), "rotationOffset");
    QVERIFY(fuzzyVector(node->scale(), scale));
    QTEST(node->drawTexture(), "drawTexture");
}

void tst_CKoObject::writtenNumbers_data()
{
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<QString>("text");
    // Numbers are written with six significant digits and no trailing zeros. 1234567 thus becomes
    // 1.23457e+06 and would read back as 1234570, while 0.0001 stays in plain notation and 1e-7
    // needs an exponent.
    QTest::newRow("fractions and integers") << QVector3D(1.5f, 400, -0.25f) << "1.5,400,-0.25";
    QTest::newRow("seven digits") << QVector3D(1234567, 0, 0) << "1.23457e+06,0,0";
    QTest::newRow("small") << QVector3D(0.0001f, -0.1f, 1e-7f) << "0.0001,-0.1,1e-07";
}

void tst_CKoObject::writtenNumbers()
{
    QFETCH(QVector3D, position);
    CKoObject node;
    node.setPosition(position);
    QXmlStreamReader reader(writeSceneNode(node));
    // The attributes are available only once the reader stands on the start element.
    QVERIFY(reader.readNextStartElement());
    QTEST(reader.attributes().value(QLatin1String("POSITION")).toString(), "text");
}

// xmllint and xmlstarlet, not this code's reader, judge the written file.
void tst_CKoObject::writtenTreeReadByOtherTools()
{
    SceneTree<CKoObject> root(new CKoObject);
    // The ampersand and angle brackets have to be escaped in the file, or it would not parse, and
    // must come back as plain characters below.
    root->setName(QStringLiteral("stage & <co>"));
    auto *child = new CKoObject3D(QStringLiteral("truss"), QStringLiteral("/models/truss.dae"));
    child->setPosition(QVector3D(1234567, 1.5f, -0.25f));
    child->setParent(root.get());

    const WrittenXml file(writeSceneNode(*root));
    QVERIFY(file.wellFormed());
    // Prints every attribute of the child as name=value on a line of its own, so an attribute that
    // is added, dropped or moved fails the comparison, not just a wrong value.
    const QStringList lines = file.select({"-m", "/OBJECT/OBJECT3D/@*", "-v", "concat(name(),'=',.)", "-n"});
    const QStringList expected = {"NAME=truss", "TYPE=1", "SELECTABLE=1", "VISIBLE=1", "LOCK=0", "DRAWTEXTURE=1",
                                  "POSITION=1.23457e+06,1.5,-0.25", "ROTATION=0,0,0", "ROTATIONOFFSET=0,0,0",
                                  "SCALE=1,1,1", "CULLING=0", "FILE3D=/models/truss.dae"};
    QCOMPARE(lines, expected);

    QCOMPARE(file.select({"-v", "/OBJECT/@NAME"}), QStringList{"stage & <co>"});
}

void tst_CKoObject::writeThenRead()
{
    auto tree = readSceneNode<CKoObject>(sceneTestData(QStringLiteral("objects/tree.xml")), 3);
    QCOMPARE(tree->children().size(), 3);
    const QByteArray written = writeSceneNode(*tree);
    auto again = readSceneNode<CKoObject>(written, 3);
    // Compares the second writing with the first, not with the source file, whose layout may
    // differ. Anything lost in the first read would go unnoticed here, which is why the child
    // count is checked before writing.
    QCOMPARE(writeSceneNode(*again), written);
    QCOMPARE(again->children().size(), 3);
    QCOMPARE(again->children().at(1)->type(), int(CKoObject::Object3DType));
    QCOMPARE(again->children().at(1)->children().size(), 1);
    QCOMPARE(again->children().at(1)->children().at(0)->parent(), again->children().at(1));
    QCOMPARE(again->children().at(2)->name(), QStringLiteral("right"));
}

void tst_CKoObject::orientation_data()
{
    QTest::addColumn<QVector3D>("rotation");
    QTest::addColumn<QQuaternion>("expected");
    // A quaternion holds the half angle, scalar first: 90 degrees gives cos 45 = sin 45 = 0.7071,
    // and 180 gives cos 90 = 0 and sin 90 = 1. For Y then Z the product (h,0,0,h) x (h,0,h,0) has
    // h * h = 0.5 in every place, with a minus in x; the opposite order would turn that sign to
    // plus.
    const float h = float(M_SQRT1_2);
    QTest::newRow("none") << QVector3D(0, 0, 0) << QQuaternion(1, 0, 0, 0);
    QTest::newRow("90 about X") << QVector3D(90, 0, 0) << QQuaternion(h, h, 0, 0);
    QTest::newRow("90 about Y") << QVector3D(0, 90, 0) << QQuaternion(h, 0, h, 0);
    // R(Z, 90) x R(Y, 90): Z applied last, unlike a Y-X-Z Euler order.
    QTest::newRow("90 about Y then Z") << QVector3D(0, 90, 90) << QQuaternion(0.5f, -0.5f, 0.5f, 0.5f);
    QTest::newRow("180 about X") << QVector3D(180, 0, 0) << QQuaternion(0, 1, 0, 0);
}

void tst_CKoObject::orientation()
{
    QFETCH(QVector3D, rotation);
    QFETCH(QQuaternion, expected);
    CKoObject node;
    node.setRotation(rotation);
    const QQuaternion q = node.orientation();
    // Compares component by component, so the negated quaternion fails although it describes the
    // same rotation.
    QVERIFY2(qAbs(q.scalar() - expected.scalar()) < 1e-4f && fuzzyVector(q.vector(), expected.vector()),
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(q.scalar()).arg(q.x()).arg(q.y()).arg(q.z())));
}

void tst_CKoObject::selectionCascades()
{
    CKoObject folder;
    auto *a = new CKoObject;
    auto *b = new CKoObject3D;
    auto *c = new CKoObject;
    a->setParent(&folder);
    b->setParent(&folder);
    c->setParent(b);
    // Selected before the log exists, so that the cascade below meets a node that is already
    // selected and must report nothing for it.
    c->setSelected(true, true);

    NodeEventLog log;
    // With false as second argument the change spreads to the children, and they report before the
    // folder does.
    folder.setSelected(true, false);
    const QVector<QPair<CKoObject *, int>> expected = {
        {a, INodeObserver::SelectionChanged}, {b, INodeObserver::SelectionChanged},
        {&folder, INodeObserver::SelectionChanged}};
    QCOMPARE(log.events, expected);
    QVERIFY(a->selected() && b->selected() && c->selected() && folder.selected());
    QVERIFY(folder.hasSelectedDescendant());

    log.events.clear();
    folder.setSelected(true, false);
    QVERIFY(log.events.isEmpty());

    // With true as second argument only the folder itself changes: one event, and a stays
    // selected.
    folder.setSelected(false, true);
    QCOMPARE(log.events.size(), 1);
    QVERIFY(a->selected());
    deleteSceneChildren(&folder);
}

void tst_CKoObject::reparentEvents()
{
    CKoObject a;
    CKoObject b;
    auto *node = new CKoObject;
    node->setParent(&a);

    NodeEventLog log;
    node->setParent(&b);
    // A move is reported as leaving and then arriving, with the node's event ahead of its parent's
    // each time. Deleted does not mean that the object is gone here: the same pointer returns in
    // Created.
    const QVector<QPair<CKoObject *, int>> expected = {{node, INodeObserver::Deleted},
                                                       {&a, INodeObserver::ChildrenChanged},
                                                       {node, INodeObserver::Created},
                                                       {&b, INodeObserver::ChildrenChanged}};
    QCOMPARE(log.events, expected);
    QVERIFY(a.children().isEmpty());
    QCOMPARE(b.children(), QList<CKoObject *>{node});
    QCOMPARE(node->parent(), &b);

    log.events.clear();
    // Without a new parent only the leaving half is reported, and the node is then the test's to
    // delete.
    node->setParent(nullptr);
    const QVector<QPair<CKoObject *, int>> leaving = {{node, INodeObserver::Deleted},
                                                      {&b, INodeObserver::ChildrenChanged}};
    QCOMPARE(log.events, leaving);
    delete node;
}

void tst_CKoObject::refusedParents_data()
{
    QTest::addColumn<int>("target");
    QTest::newRow("current parent") << 0;
    QTest::newRow("itself") << 1;
    QTest::newRow("own child") << 2;
    QTest::newRow("own grandchild") << 3;
}

void tst_CKoObject::refusedParents()
{
    QFETCH(int, target);
    CKoObject root;
    auto *node = new CKoObject;
    auto *child = new CKoObject;
    auto *grandchild = new CKoObject;
    node->setParent(&root);
    child->setParent(node);
    grandchild->setParent(child);
    // The order must match the target numbers in the data rows, which index this array.
    CKoObject *const targets[] = {&root, node, child, grandchild};

    NodeEventLog log;
    // Accepting the node itself or one of its descendants would close a loop cut off from the
    // root. The current parent is refused too, so that a call that changes nothing sends no
    // events.
    node->setParent(targets[target]);
    QVERIFY(log.events.isEmpty());
    QCOMPARE(node->parent(), &root);
    QCOMPARE(root.children(), QList<CKoObject *>{node});
    QCOMPARE(child->children(), QList<CKoObject *>{grandchild});
    QVERIFY(!node->hasAncestor(node));    deleteSceneChildren(&root);
}

void tst_CKoObject::deletionByType_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("folder keeps its children") << true;
    QTest::newRow("3D object deletes them") << false;
}

void tst_CKoObject::deletionByType()
{
    QFETCH(bool, folder);
    CKoObject holder;
    // Only the type of this node differs between the rows; the probes below it are the same.
    CKoObject *node = folder ? new CKoObject : new CKoObject3D;
    node->setParent(&holder);
    bool childGone = false;
    bool grandchildGone = false;
    auto *child = new ProbeNode(&childGone);
    auto *grandchild = new ProbeNode(&grandchildGone);
    child->setParent(node);
    grandchild->setParent(child);

    delete node;
    // In both rows the destructor takes the node out of its parent's list, so the holder keeps no
    // dangling pointer.
    QVERIFY(holder.children().isEmpty());
    QCOMPARE(childGone, !folder);
    QCOMPARE(grandchildGone, !folder);
    // The folder has released its child with the grandchild still attached, so the test must free
    // them; deleting the child takes the grandchild along. In the other row both pointers are
    // already dead and must not be touched.
    if (folder) {
        QCOMPARE(child->parent(), nullptr);
        QCOMPARE(grandchild->parent(), child);
        delete child;
        QVERIFY(grandchildGone);
    }
}

void tst_CKoObject::visibilityEvents()
{
    CKoObject node;
    NodeEventLog log;
    // Nodes start out visible, so this changes nothing and stays silent; of the two calls with
    // false below, only the first reports.
    node.setVisible(true);
    QVERIFY(log.events.isEmpty());
    node.setVisible(false);
    node.setVisible(false);
    const QVector<QPair<CKoObject *, int>> expected = {{&node, INodeObserver::VisualAspectChanged}};
    QCOMPARE(log.events, expected);
    QVERIFY(!node.visible());
}

void tst_CKoObject::treeQueries()
{
    CKoObject root;
    auto *a = new CKoObject;
    auto *b = new CKoObject;
    a->setParent(&root);
    b->setParent(a);
    QVERIFY(b->hasAncestor(&root));
    QVERIFY(b->hasAncestor(a));
    QVERIFY(!b->hasAncestor(nullptr));
    QVERIFY(!root.hasAncestor(b));
    QVERIFY(root.isChild(a));
    // isChild looks at direct children only, while hasAncestor follows the whole chain of parents.
    QVERIFY(!root.isChild(b));
    QVERIFY(root.hasChildren());
    QVERIFY(!b->hasChildren());
    QVERIFY(!root.hasSelectedDescendant());
    b->setSelected(true);
    QVERIFY(root.hasSelectedDescendant());
    // The node's own selection does not count: b is selected but has no selected node below it.
    QVERIFY(!b->hasSelectedDescendant());
    QVERIFY(root.isValid());
    // Until the renderer measures nodes the extent is empty and fixed.
    root.setSize(QVector3D(10, 10, 10));
    QCOMPARE(root.size(), QVector3D(0, 0, 0));
    // The ignored size must not have been turned into a scale either.
    QCOMPARE(root.scale(), QVector3D(1, 1, 1));
    deleteSceneChildren(&root);
}

void tst_CKoObject::engineObjectReplaced()
{
    bool firstGone = false;
    bool secondGone = false;
    {
        // The inner block ends the node's life before the last check, while the flags outside it
        // remain valid for the probes to write to.
        CKoObject node;
        node.setEngineObject(new ProbeEngineObject(&firstGone));
        QVERIFY(!firstGone);
        // The node owns its engine object: setting another frees the previous one, and the node's
        // destructor frees the last.
        node.setEngineObject(new ProbeEngineObject(&secondGone));
        QVERIFY(firstGone);
        QVERIFY(!secondGone);
    }
    QVERIFY(secondGone);
}

void tst_CKoObject::copyKeepsOwnSettings()
{
    CKoObject parent;
    CKoObject original;
    original.setName(QStringLiteral("wing"));
    // The settings differ from their defaults, so that one the copy forgets shows up.
    original.setDrawTexture(false);
    original.setSelectable(false);
    original.setLocked(true);
    original.setPosition(QVector3D(1, 2, 3));
    original.setRotation(QVector3D(90, 0, 0));
    original.setRotationOffset(QVector3D(0, 0, 15));
    original.setScale(QVector3D(2, 0.5f, 3));
    original.setParent(&parent);
    // Selection, parent and child are all present on the original, which gives the checks for
    // their absence in the copy something to prove.
    original.setSelected(true);
    auto *child = new CKoObject;
    child->setParent(&original);

    const CKoObject copy(original);
    QCOMPARE(copy.name(), QStringLiteral("wing"));
    QVERIFY(!copy.drawTexture());
    QVERIFY(!copy.selectable());
    QVERIFY(copy.locked());
    QCOMPARE(copy.position(), QVector3D(1, 2, 3));
    QCOMPARE(copy.orientation(), original.orientation());
    QCOMPARE(copy.rotationOffset(), QVector3D(0, 0, 15));
    QCOMPARE(copy.scale(), QVector3D(2, 0.5f, 3));
    QCOMPARE(copy.parent(), nullptr);
    QVERIFY(copy.children().isEmpty());
    QVERIFY(!copy.selected());
    // The original is a local variable, so it is unlinked while both nodes are alive; its child is
    // on the heap and is freed separately.
    original.setParent(nullptr);
    deleteSceneChildren(&original);
}

void tst_CKoObject::readerErrorEndsLoop()
{
    // After a parse error the XML reader never delivers another end tag, so a loop waiting only
    // for that tag would hang here. The nodes read before the error are kept, including the second
    // child, which ends up without children.
    auto root = readSceneNode<CKoObject>(sceneTestData(QStringLiteral("objects/broken_child.xml")), 3);
    QCOMPARE(root->name(), QStringLiteral("root"));
    QCOMPARE(root->children().size(), 2);
    QCOMPARE(root->children().at(0)->name(), QStringLiteral("first"));
    QCOMPARE(root->children().at(1)->name(), QStringLiteral("second"));
    QVERIFY(root->children().at(1)->children().isEmpty());
}

ZEN_TEST_MAIN(tst_CKoObject)

#include "tst_CKoObject.moc"

/*
 * Checks an undo command that writes one transform record to each object of a list and can put the
 * former transforms back. The tests build objects with makeObject and records with record(), then
 * call redo and undo on a command directly, through a parent command or through the undo stack,
 * where steps may merge. The old transforms are captured when a command is constructed, so the
 * objects must be set up before that. The undo stack and the apply probe outlive a single test,
 * which is why cleanup resets both.
 */
#include "ChangeObjectTransformCommand.h"

#include "CEngineObject.h"
#include "CKoObject3D.h"
#include "CSceneLock.h"
#include "INodeObserver.h"
#include "Mesh.h"
#include "QVexApplication.h"
#include "ZenTestMain.h"

#include <QUndoStack>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// Counts the events that name no node, which is how a command announces a whole batch, and notes
// whether the render lock was held. Constructing one is enough to listen; the tests make no call
// to register it.
class GeometryLog : public INodeObserver
{
public:
    void onNodeEvent(CKoObject *node, NodeEvent event) override
    {
        if (event == GeometryChanged && !node)
            ++events;
        // The objects change under the render lock, and the event comes
        // before it is released.
        lockedAtEvent = lockedAtEvent && !isRenderUnlocked();
    }
    int events = 0;
    // Can only fall from true to false, so one event outside the lock is remembered. It also stays
    // true when no event comes at all; the count covers that case.
    bool lockedAtEvent = true;
};

SObjectTransform record(const QVector3D &position, const QVector3D &rotation, const QVector3D &scale,
                        const QVector3D &size = QVector3D())
{
    // The orientation keeps its initial value, which redo treats as none given. A size left out is
    // zero, and then the scale decides.
    SObjectTransform t;
    for (int i = 0; i < 3; ++i) {
        t.position[i] = position[i];
        t.rotation[i] = rotation[i];
        t.scale[i] = scale[i];
        t.size[i] = size[i];
    }
    return t;
}

void throwingProbe()
{
    throw std::runtime_error("apply failed");
}

} // namespace

class tst_ChangeObjectTransformCommand : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void redoAndUndo();
    void lockedObjectUntouched();
    void orientationOfTheRecord();
    void scaleOrSize_data();
    void scaleOrSize();
    void vectorConstructor();
    void mergeChain();
    void otherOrderNeverMerges();
    void throwingApplyReleasesLock();

private:
    CKoObject3D *makeObject(const QVector3D &position);

    // Lent to each object as a bare pointer, so it has to outlive them.
    std::unique_ptr<Mesh> m_mesh;
    QList<CKoObject3D *> m_objects;
};

void tst_ChangeObjectTransformCommand::init()
{
    // Every object is a box of 100 x 50 x 20 at scale 1.
    m_mesh = std::make_unique<Mesh>();
    m_mesh->bounds().halfExtents = QVector3D(50.0f, 25.0f, 10.0f);
}

void tst_ChangeObjectTransformCommand::cleanup()
{
    // Commands on the stack hold bare pointers to the objects, so they go first, then the objects,
    // then the mesh those were created with.
    undoStackClear();
    qDeleteAll(m_objects);
    m_objects.clear();
    m_mesh.reset();
    // The probe is static and would throw in the next test too. It is reset here because cleanup
    // runs even after a failed check.
    ChangeObjectTransformCommand::setApplyProbe(nullptr);
}

CKoObject3D *tst_ChangeObjectTransformCommand::makeObject(const QVector3D &position)
{
    auto *object = new CKoObject3D;
    object->setPosition(position);
    CEngineObject::create(object, m_mesh.get());
    m_objects.append(object);
    return object;
}

void tst_ChangeObjectTransformCommand::redoAndUndo()
{
    CKoObject3D *a = makeObject(QVector3D(1.0f, 2.0f, 3.0f));
    a->setRotation(QVector3D(10.0f, 0.0f, 0.0f));
    CKoObject3D *b = makeObject(QVector3D(4.0f, 5.0f, 6.0f));
    GeometryLog log;
    // Constructing the command stores the present transforms for undo, so the rotation of a had to
    // be set before this.
    ChangeObjectTransformCommand command(
        QStringLiteral("Object rotation changed"), QList<CKoObject *>{a, b},
        {record(QVector3D(7, 8, 9), QVector3D(0, 90, 0), QVector3D(2, 2, 2)),
         record(QVector3D(0, 0, 0), QVector3D(0, 0, 45), QVector3D(1, 0.01f, 3))});
    QCOMPARE(command.text(), QStringLiteral("Object rotation changed"));
    QCOMPARE(command.oldTransforms().size(), 2);
    QCOMPARE(command.oldTransforms().at(0).size[0], 100.0f);

    command.redo();
    QCOMPARE(a->position(), QVector3D(7, 8, 9));
    QCOMPARE(a->rotation(), QVector3D(0, 90, 0));
    QCOMPARE(a->scale(), QVector3D(2, 2, 2));
    QCOMPARE(b->scale(), QVector3D(1, 0.1f, 3));
    // Two objects changed, but the batch is announced once.
    QCOMPARE(log.events, 1);

    command.undo();
    QCOMPARE(a->position(), QVector3D(1, 2, 3));
    QCOMPARE(a->rotation(), QVector3D(10, 0, 0));
    // Gives the orientation that setRotation derives from the same angles, so the test needs no
    // formula of its own.
    CKoObject3D reference;
    reference.setRotation(QVector3D(10, 0, 0));
    QCOMPARE(a->orientation(), reference.orientation());
    QCOMPARE(b->position(), QVector3D(4, 5, 6));
    QCOMPARE(b->scale(), QVector3D(1, 1, 1));
    QCOMPARE(log.events, 2);
    QVERIFY(log.lockedAtEvent);
    QVERIFY(isRenderUnlocked());
}

void tst_ChangeObjectTransformCommand::lockedObjectUntouched()
{
    CKoObject3D *free = makeObject(QVector3D(1, 1, 1));
    CKoObject3D *locked = makeObject(QVector3D(2, 2, 2));
    locked->setLocked(true);
    ChangeObjectTransformCommand command(QStringLiteral("Object position changed"),
                                         QList<CKoObject *>{free, locked},
                                         {record(QVector3D(5, 5, 5), QVector3D(), QVector3D(1, 1, 1)),
                                          record(QVector3D(6, 6, 6), QVector3D(), QVector3D(3, 3, 3))});
    command.redo();
    QCOMPARE(free->position(), QVector3D(5, 5, 5));
    QCOMPARE(locked->position(), QVector3D(2, 2, 2));
    QCOMPARE(locked->scale(), QVector3D(1, 1, 1));
    // Both are moved by hand so that undo has something to put back: the free object returns to 1,
    // while the locked one stays at 8 instead of going to its stored 2.
    free->setPosition(QVector3D(9, 9, 9));
    locked->setPosition(QVector3D(8, 8, 8));
    command.undo();
    QCOMPARE(free->position(), QVector3D(1, 1, 1));
    QCOMPARE(locked->position(), QVector3D(8, 8, 8));
    QCOMPARE(command.objects().size(), 2);
}

// A record's own orientation is taken on redo; undo recomputes the one of
// the stored rotation.
void tst_ChangeObjectTransformCommand::orientationOfTheRecord()
{
    CKoObject3D *object = makeObject(QVector3D());
    object->setRotation(QVector3D(0, 30, 0));
    const QQuaternion before = object->orientation();
    SObjectTransform turned = record(QVector3D(), QVector3D(0, 30, 0), QVector3D(1, 1, 1));
    const QQuaternion own = QQuaternion::fromAxisAndAngle(1, 0, 0, 45);
    // The record holds the scalar part first, then x, y and z: about 0.92, 0.38, 0, 0 for 45
    // degrees around x.
    turned.orientation[0] = own.scalar();
    turned.orientation[1] = own.x();
    turned.orientation[2] = own.y();
    turned.orientation[3] = own.z();
    // Set before the command captures the object. An undo that restored the captured orientation
    // would give this one, but the check below expects the one from the rotation.
    object->setOrientation(own);
    ChangeObjectTransformCommand command(QStringLiteral("Object rotation changed"), QList<CKoObject *>{object},
                                         {turned});
    object->setRotation(QVector3D(0, 30, 0));
    command.redo();
    QCOMPARE(object->orientation(), own);
    command.undo();
    QCOMPARE(object->orientation(), before);

    // (1, 0, 0, 0) keeps the orientation that the rotation gives.
    ChangeObjectTransformCommand plain(QStringLiteral("Object rotation changed"), QList<CKoObject *>{object},
                                       {record(QVector3D(), QVector3D(0, 60, 0), QVector3D(1, 1, 1))});
    plain.redo();
    CKoObject3D reference;
    reference.setRotation(QVector3D(0, 60, 0));
    QCOMPARE(object->orientation(), reference.orientation());
}

void tst_ChangeObjectTransformCommand::scaleOrSize_data()
{
    QTest::addColumn<QVector3D>("scale");
    QTest::addColumn<QVector3D>("size");
    QTest::addColumn<QVector3D>("expectedScale");

    QTest::newRow("scale") << QVector3D(3, 2, 1) << QVector3D() << QVector3D(3, 2, 1);
    // Without a size the scale is used even with a negative part: 0.05 and -2 both become 0.1, and
    // 1 stays.
    QTest::newRow("scale below 0.1 raised") << QVector3D(0.05f, -2, 1) << QVector3D() << QVector3D(0.1f, 0.1f, 1);
    // The scale is the wanted size over the box's size at scale 1: 200 / 100, 100 / 50 and 50 /
    // 20.
    QTest::newRow("size instead of scale")
        << QVector3D(-1, -1, -1) << QVector3D(200, 100, 50) << QVector3D(2, 2, 2.5f);
    // The object keeps the 1.5 that the test gives it beforehand; position and rotation are still
    // applied.
    QTest::newRow("neither scale nor size")
        << QVector3D(-1, -1, -1) << QVector3D(-1, -1, -1) << QVector3D(1.5f, 1.5f, 1.5f);
}

void tst_ChangeObjectTransformCommand::scaleOrSize()
{
    QFETCH(QVector3D, scale);
    QFETCH(QVector3D, size);
    QFETCH(QVector3D, expectedScale);

    CKoObject3D *object = makeObject(QVector3D());
    object->setScale(QVector3D(1.5f, 1.5f, 1.5f));
    ChangeObjectTransformCommand command(QStringLiteral("Object scale changed"), QList<CKoObject *>{object},
                                         {record(QVector3D(1, 2, 3), QVector3D(0, 0, 10), scale, size)});
    command.redo();
    QCOMPARE(object->scale(), expectedScale);
    QCOMPARE(object->position(), QVector3D(1, 2, 3));
    QCOMPARE(object->rotation(), QVector3D(0, 0, 10));
    if (size.x() > 0)
        QCOMPARE(object->size(), size);
    command.undo();
    QCOMPARE(object->scale(), QVector3D(1.5f, 1.5f, 1.5f));
}

void tst_ChangeObjectTransformCommand::vectorConstructor()
{
    CKoObject3D *a = makeObject(QVector3D(1, 0, 0));
    CKoObject3D *b = makeObject(QVector3D(2, 0, 0));
    // A QUndoCommand deletes its children, so the command below is made with new and not deleted
    // here. Calling redo on the parent runs redo on the child.
    QUndoCommand parent;
    auto *command = new ChangeObjectTransformCommand(
        QStringLiteral("Layout"), QVector<CKoObject *>{b, a},
        {record(QVector3D(5, 0, 0), QVector3D(), QVector3D(1, 1, 1)),
         record(QVector3D(6, 0, 0), QVector3D(), QVector3D(1, 1, 1))},
        &parent);
    // Records belong to objects by index, so the order b, a must survive: b moves from 2 to 5 and
    // a from 1 to 6.
    QCOMPARE(command->objects(), (QList<CKoObject *>{b, a}));
    QCOMPARE(command->oldTransforms().at(0).position[0], 2.0f);
    QCOMPARE(parent.childCount(), 1);
    parent.redo();
    QCOMPARE(b->position().x(), 5.0f);
    QCOMPARE(a->position().x(), 6.0f);
}

// The steps of one drag are pushed one by one and merge into the first.
void tst_ChangeObjectTransformCommand::mergeChain()
{
    CKoObject3D *a = makeObject(QVector3D(0, 0, 0));
    CKoObject3D *b = makeObject(QVector3D(10, 0, 0));
    const QList<CKoObject *> objects{a, b};
    const QString text = QStringLiteral("Object position changed");
    for (int step = 1; step <= 3; ++step) {
        pushUndoCommand(new ChangeObjectTransformCommand(
            text, objects,
            {record(QVector3D(step, 0, 0), QVector3D(), QVector3D(1, 1, 1)),
             record(QVector3D(10 + step, 0, 0), QVector3D(), QVector3D(1, 1, 1))}));
        // A live drag moves the objects itself between the steps.
        a->setPosition(QVector3D(step, 0, 0));
        b->setPosition(QVector3D(10 + step, 0, 0));
    }
    // The merged entry keeps the old transforms of the first step and the new ones of the last, so
    // undo goes to 0 and 10 in one go, and redo to 3 and 13.
    QCOMPARE(undoStack()->count(), 1);
    undoStackUndo();
    QCOMPARE(a->position(), QVector3D(0, 0, 0));
    QCOMPARE(b->position(), QVector3D(10, 0, 0));
    undoStackRedo();
    QCOMPARE(a->position(), QVector3D(3, 0, 0));
    QCOMPARE(b->position(), QVector3D(13, 0, 0));

    // Another text starts another entry.
    pushUndoCommand(new ChangeObjectTransformCommand(
        QStringLiteral("Object scale changed"), objects,
        {record(QVector3D(3, 0, 0), QVector3D(), QVector3D(2, 2, 2)),
         record(QVector3D(13, 0, 0), QVector3D(), QVector3D(2, 2, 2))}));
    QCOMPARE(undoStack()->count(), 2);
}

void tst_ChangeObjectTransformCommand::otherOrderNeverMerges()
{
    CKoObject3D *a = makeObject(QVector3D(0, 0, 0));
    CKoObject3D *b = makeObject(QVector3D(10, 0, 0));
    const SObjectTransform t = record(QVector3D(1, 1, 1), QVector3D(), QVector3D(1, 1, 1));
    ChangeObjectTransformCommand first(QStringLiteral("Object position changed"), QList<CKoObject *>{a, b}, {t, t});
    ChangeObjectTransformCommand swapped(QStringLiteral("Object position changed"), QList<CKoObject *>{b, a},
                                         {t, t});
    ChangeObjectTransformCommand fewer(QStringLiteral("Object position changed"), QList<CKoObject *>{a}, {t});
    ChangeObjectTransformCommand same(QStringLiteral("Object position changed"), QList<CKoObject *>{a, b}, {t, t});
    // With equal ids and texts, only the object lists can make swapped and fewer fail. The last
    // command has the same list and differs by its id alone, so it merges once that becomes 7.
    first.setId(7);
    swapped.setId(7);
    fewer.setId(7);
    same.setId(8);
    QVERIFY(!first.mergeWith(&swapped));
    QVERIFY(!first.mergeWith(&fewer));
    QVERIFY(!first.mergeWith(&same));
    same.setId(7);
    QVERIFY(first.canMergeWith(&same));
    QVERIFY(first.mergeWith(&same));
}

void tst_ChangeObjectTransformCommand::throwingApplyReleasesLock()
{
    CKoObject3D *object = makeObject(QVector3D());
    ChangeObjectTransformCommand command(QStringLiteral("Object position changed"), QList<CKoObject *>{object},
                                         {record(QVector3D(1, 1, 1), QVector3D(), QVector3D(1, 1, 1))});
    ChangeObjectTransformCommand::setApplyProbe(&throwingProbe);
    QVERIFY_EXCEPTION_THROWN(command.redo(), std::runtime_error);
    QVERIFY(isRenderUnlocked());
    // Undo passes through the probe as well, so both directions must give the lock back while the
    // exception leaves.
    QVERIFY_EXCEPTION_THROWN(command.undo(), std::runtime_error);
    QVERIFY(isRenderUnlocked());
    QCOMPARE(object->position(), QVector3D());
}

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Qt reads this when the application object is constructed, so it has to be set before; the
    // offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_ChangeObjectTransformCommand test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ChangeObjectTransformCommand.moc"

/*
 * Applies the undoable edits of object properties (material colour, texture, name and flags) to a
 * small object tree and checks the result before and after undo. A typical test builds a
 * PropertyCommandsRig, prepares a material slot, pushes a command and reads the slot back. Pushing
 * already carries the command out, so redo is called only to repeat an undone step. The undo stack
 * is shared by all tests, so cleanup() empties it after each row. An empty slot is a null pointer,
 * and much of the checking is about whether undo brings back that null or a complete material.
 */
#include "ObjectPropertyCommands.h"

#include "CKoFixture.h"
#include "CKoObject3D.h"
#include "SMaterial.h"

#include <QSharedPointer>
#include <QUndoStack>
#include <QtTest>

#include <memory>

#include "ZenTestMain.h"

namespace {

// A group of two 3D objects and a fixture whose model parts are 3D
// objects; every 3D object has four slots, the last three a model's.
class PropertyCommandsRig
{
public:
    // Both kinds of object get the same slots, so one slot number can be tested on all four. The
    // parts are made with new and stay attached to the fixture.
    PropertyCommandsRig()
    {
        group.setName(QStringLiteral("group"));
        for (CKoObject3D *object : {&a, &b}) {
            addModelSlots(object);
            object->setParent(&group);
        }
        for (int i = 0; i < 2; ++i) {
            auto *part = new CKoObject3D(QStringLiteral("part %1").arg(i), QStringLiteral("head.dae"));
            addModelSlots(part);
            part->setParent(&fixture);
            parts.append(part);
        }
    }
    ~PropertyCommandsRig()
    {
        // The two objects are members, not heap objects, so they are detached before the group is
        // destroyed and can no longer be reached as its children.
        a.setParent(nullptr);
        b.setParent(nullptr);
    }

    // The order is a, b, part 0, part 1. The casts are needed because a const method sees its
    // members as const, while the tests change the objects.
    QVector<CKoObject3D *> all() const { return {const_cast<CKoObject3D *>(&a), const_cast<CKoObject3D *>(&b),
                                                 parts.at(0), parts.at(1)}; }

    CKoObject group;
    CKoObject3D a{QStringLiteral("a"), QStringLiteral("box.obj")};
    CKoObject3D b{QStringLiteral("b"), QStringLiteral("wall.obj")};
    CKoFixture fixture;
    QVector<CKoObject3D *> parts;

private:
    // Appends after the object's own slot 0, so model i lands in slot i + 1. Slot 2, for example,
    // holds "model 1" with colour 10, 20, 30.
    void addModelSlots(CKoObject3D *object)
    {
        for (int i = 0; i < 3; ++i) {
            auto material = QSharedPointer<SMaterial>::create();
            material->name = QStringLiteral("model %1").arg(i);
            material->colour = QColor(10 * i, 20, 30);
            m_model.append(material);
            object->materials().append(material.data());
        }
    }
    // Keeps the model materials alive: the slots receive raw pointers from data(), which stay
    // valid only while the entries here exist.
    QVector<QSharedPointer<SMaterial>> m_model;
};

// Gives null for an empty slot and also for a slot past the end, because value() does not assert.
SMaterial *propertyCommandsSlot(CKoObject3D *object, int slot)
{
    return object->materials().value(slot);
}

} // namespace

class TestObjectPropertyCommands : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The stack goes first, since destroying its commands can be what queues the deferred
        // deletions handled next; without an event loop they would otherwise stay pending.
        undoStackClear();
        // Released video sources go with deleteLater.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void videoFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("video");
        // None of these files is created, so the answer has to come from the name: the last
        // extension decides, in capitals or not.
        QTest::newRow("mov") << "/clips/loop.mov" << true;
        QTest::newRow("MOV in capitals") << "/clips/LOOP.MOV" << true;
        QTest::newRow("avi") << "a.Avi" << true;
        QTest::newRow("mp4") << "a.mp4" << true;
        QTest::newRow("png") << "a.png" << false;
        QTest::newRow("mov inside the name") << "a.mov.png" << false;
        QTest::newRow("empty") << "" << false;
    }
    void videoFiles()
    {
        QFETCH(QString, path);
        QFETCH(bool, video);
        QCOMPARE(isVideoFile(path), video);
    }

    // Each given object that is a 3D object, then its 3D descendants, depth
    // first; folders and fixtures themselves are not collected.
    void collectedObjects()
    {
        PropertyCommandsRig rig;
        auto *inner = new CKoObject3D(QStringLiteral("inner"), QStringLiteral("c.obj"));
        inner->setParent(&rig.a);
        const QVector<CKoObject *> found =
            ChangeObjectMaterialColorCommand::collect3DObjects({&rig.fixture, &rig.group});
        // Results follow the order of the arguments, so the fixture's parts precede the group's
        // objects. "inner" comes directly after its parent a and before b, which is what depth
        // first means here.
        const QVector<CKoObject *> expected{rig.parts.at(0), rig.parts.at(1), &rig.a, inner, &rig.b};
        QCOMPARE(found, expected);
    }

    // Colouring fills the empty slots and undo deletes exactly those; a
    // slot that held a material gets it back whole.
    void colourFillsAndUndoDeletes_data()
    {
        QTest::addColumn<int>("slot");
        // Slot 0 starts empty on every object of the rig, while slot 2 starts with a model
        // material; undo therefore has to end differently in the two rows.
        QTest::newRow("own slot") << 0;
        QTest::newRow("model slot") << 2;
    }
    void colourFillsAndUndoDeletes()
    {
        QFETCH(int, slot);
        PropertyCommandsRig rig;
        // Emptying the slot first makes materialForEdit() supply a new material, so b starts with
        // values set here and not with those of the model.
        rig.b.clearMaterial(slot);
        SMaterial *before = rig.b.materialForEdit(slot);
        before->colour = Qt::blue;
        before->emissive = 40.0f;
        before->textureScale = QVector2D(3.0f, 3.0f);
        // Object a must start with an empty slot in both rows; slot 0 is empty already.
        if (slot > 0)
            rig.a.clearMaterial(slot);
        // The command receives only the group and the fixture, and reaches the four 3D objects
        // beneath them.
        pushUndoCommand(new ChangeObjectMaterialColorCommand({&rig.group, &rig.fixture}, slot, QColor(Qt::red)));
        QCOMPARE(lastUndoCommand()->text(), QStringLiteral("Object texture changed"));
        for (CKoObject3D *object : rig.all()) {
            QVERIFY(propertyCommandsSlot(object, slot));
            QCOMPARE(propertyCommandsSlot(object, slot)->colour, QColor(Qt::red));
            // A real colour ends with transparency 1, whereas greyReset() expects 0 after grey.
            QCOMPARE(propertyCommandsSlot(object, slot)->transparency, 1.0f);
        }
        undoStackUndo();
        // In slot 0 only b had a material beforehand, so the other three must be empty again.
        if (slot == 0) {
            QVERIFY(!propertyCommandsSlot(&rig.a, 0));
            QVERIFY(!propertyCommandsSlot(rig.parts.at(0), 0));
            QVERIFY(!propertyCommandsSlot(rig.parts.at(1), 0));
        } else {
            QVERIFY(!propertyCommandsSlot(&rig.a, slot));
            // The parts kept their model material. For slot 2 the red part is 10 * (2 - 1), so 10.
            QCOMPARE(propertyCommandsSlot(rig.parts.at(0), slot)->colour, QColor(10 * (slot - 1), 20, 30));
        }
        // Read from the slot again and not through the earlier pointer, since the command may have
        // put another material there.
        SMaterial *after = propertyCommandsSlot(&rig.b, slot);
        QVERIFY(after);
        QCOMPARE(after->colour, QColor(Qt::blue));
        QCOMPARE(after->emissive, 40.0f);
        QCOMPARE(after->textureScale, QVector2D(3.0f, 3.0f));
    }

    // Grey is a reset: without a texture, the own material goes; a model
    // slot stays grey and opaque. Undo gives back everything the material
    // had, emissive, specular and mapping included.
    void greyReset_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("texture");
        QTest::addColumn<bool>("deleted");
        // Only the first row has nothing left worth keeping: the slot is the object's own and no
        // texture is set. A texture or a model slot keeps the material.
        QTest::newRow("own slot without texture") << 0 << "" << true;
        QTest::newRow("own slot with texture") << 0 << "/t/bricks.png" << false;
        QTest::newRow("model slot") << 1 << "" << false;
    }
    void greyReset()
    {
        QFETCH(int, slot);
        QFETCH(QString, texture);
        QFETCH(bool, deleted);
        PropertyCommandsRig rig;
        SMaterial *material = rig.a.materialForEdit(slot);
        // Each field gets a value of its own, so an undo that restored the colour alone would fail
        // below.
        material->colour = QColor(200, 100, 0);
        material->transparency = 0.5f;
        material->emissive = 120.0f;
        material->specular = 80.0f;
        material->textureFile = texture;
        material->textureOffset = QVector2D(0.5f, 0.25f);
        pushUndoCommand(new ChangeObjectMaterialColorCommand({&rig.a}, slot, QColor(Qt::gray)));
        if (deleted) {
            QVERIFY(!propertyCommandsSlot(&rig.a, slot));
        } else {
            QCOMPARE(propertyCommandsSlot(&rig.a, slot)->colour, QColor(Qt::gray));
            QCOMPARE(propertyCommandsSlot(&rig.a, slot)->transparency, 0.0f);
        }
        undoStackUndo();
        // Fetched anew because the first row emptied the slot, after which the pointer taken
        // before the push must not be used.
        const SMaterial *back = propertyCommandsSlot(&rig.a, slot);
        QVERIFY(back);
        QCOMPARE(back->colour, QColor(200, 100, 0));
        QCOMPARE(back->transparency, 0.5f);
        QCOMPARE(back->emissive, 120.0f);
        QCOMPARE(back->specular, 80.0f);
        QCOMPARE(back->textureFile, texture);
        QCOMPARE(back->textureOffset, QVector2D(0.5f, 0.25f));
    }

    // Undoing a texture set on a material without texture keeps the
    // material and its colour.
    void textureUndoKeepsColour()
    {
        PropertyCommandsRig rig;
        // Slot 0 is empty here, so this command creates the material and the next one only adds a
        // texture to it. The two undo steps below therefore differ: the first clears the texture,
        // the second removes the material.
        pushUndoCommand(new ChangeObjectMaterialColorCommand({&rig.a}, 0, QColor(Qt::red)));
        pushUndoCommand(new ChangeObjectMaterialTextureCommand({&rig.a}, QStringLiteral("/t/wood.jpg"),
                                                               QVector2D(0.1f, 0.2f), QVector2D(2.0f, 2.0f), 0));
        QCOMPARE(propertyCommandsSlot(&rig.a, 0)->textureFile, QStringLiteral("/t/wood.jpg"));
        QCOMPARE(propertyCommandsSlot(&rig.a, 0)->textureScale, QVector2D(2.0f, 2.0f));
        undoStackUndo();
        QVERIFY(propertyCommandsSlot(&rig.a, 0));
        QCOMPARE(propertyCommandsSlot(&rig.a, 0)->colour, QColor(Qt::red));
        QVERIFY(propertyCommandsSlot(&rig.a, 0)->textureFile.isEmpty());
        undoStackUndo();
        QVERIFY(!propertyCommandsSlot(&rig.a, 0));
    }

    // The old states record an empty slot as the empty file with zeros.
    void recordedTextureStates()
    {
        PropertyCommandsRig rig;
        SMaterial *material = rig.b.materialForEdit(0);
        material->textureFile = QStringLiteral("/t/a.png");
        material->textureOffset = QVector2D(1.0f, 2.0f);
        material->textureScale = QVector2D(3.0f, 4.0f);
        // This command is built but not pushed. The old states are recorded by the constructor, so
        // they can be read without anything having been applied.
        ChangeObjectMaterialTextureCommand command({&rig.a, &rig.b}, QString(), QVector2D(), QVector2D(), 0);
        QCOMPARE(command.oldStates().size(), 2);
        // States are in the order of the objects given: index 0 is a with its empty slot, index 1
        // is b.
        QVERIFY(command.oldStates().at(0).file.isEmpty());
        QCOMPARE(command.oldStates().at(0).scale, QVector2D(0.0f, 0.0f));
        QCOMPARE(command.oldStates().at(1).file, QStringLiteral("/t/a.png"));
        QCOMPARE(command.oldStates().at(1).offset, QVector2D(1.0f, 2.0f));
        QCOMPARE(command.oldStates().at(1).scale, QVector2D(3.0f, 4.0f));
    }

    // A texture reset on a grey slot deletes the material; on a coloured
    // slot the colour stays.
    void textureReset_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("deleted");
        // Grey counts as no colour, so once the texture is gone the material has nothing left to
        // hold. Green is a colour of its own and keeps it.
        QTest::newRow("grey") << QColor(Qt::gray) << true;
        QTest::newRow("coloured") << QColor(Qt::green) << false;
    }
    void textureReset()
    {
        QFETCH(QColor, colour);
        QFETCH(bool, deleted);
        PropertyCommandsRig rig;
        SMaterial *material = rig.a.materialForEdit(0);
        material->colour = colour;
        material->textureFile = QStringLiteral("/t/a.png");
        // An empty file name with zero offset and scale is the reset.
        pushUndoCommand(new ChangeObjectMaterialTextureCommand({&rig.a}, QString(), QVector2D(), QVector2D(), 0));
        if (deleted) {
            QVERIFY(!propertyCommandsSlot(&rig.a, 0));
        } else {
            QCOMPARE(propertyCommandsSlot(&rig.a, 0)->colour, colour);
            QVERIFY(propertyCommandsSlot(&rig.a, 0)->textureFile.isEmpty());
        }
        undoStackUndo();
        // In the grey row the slot was emptied, so undo has to put back a material with both
        // texture and colour, not just a file name.
        QCOMPARE(propertyCommandsSlot(&rig.a, 0)->textureFile, QStringLiteral("/t/a.png"));
        QCOMPARE(propertyCommandsSlot(&rig.a, 0)->colour, colour);
    }

    // Slot 3 is coloured even when slot 2 is empty; an object with fewer
    // slots is left alone.
    void slotBeyondAnEmptyOne()
    {
        PropertyCommandsRig rig;
        rig.a.clearMaterial(2);
        // Has only its own slot 0, so slot 3 does not exist on it. The command must neither
        // lengthen its list nor fill slot 0 instead.
        CKoObject3D small(QStringLiteral("small"), QStringLiteral("s.obj"));
        pushUndoCommand(new ChangeObjectMaterialColorCommand({&rig.a, &small}, 3, QColor(Qt::yellow)));
        QVERIFY(!propertyCommandsSlot(&rig.a, 2));
        QCOMPARE(propertyCommandsSlot(&rig.a, 3)->colour, QColor(Qt::yellow));
        QCOMPARE(small.materials().size(), 1);
        QVERIFY(!small.materials().first());
        undoStackUndo();
        // Slot 3 holds "model 2", whose red part is 10 * 2, so 20.
        QCOMPARE(propertyCommandsSlot(&rig.a, 3)->colour, QColor(20, 20, 30));
    }

    // A ".MOV" plays as a video; an image set afterwards releases it, and
    // undo brings the video back.
    void videoTexture()
    {
        PropertyCommandsRig rig;
        pushUndoCommand(new ChangeObjectMaterialTextureCommand({&rig.a}, QStringLiteral("/clips/LOOP.MOV"),
                                                               QVector2D(), QVector2D(1.0f, 1.0f), 0));
        // Capitals are used on purpose, so the playing of videos follows the same rule as
        // isVideoFile().
        QVERIFY(propertyCommandsSlot(&rig.a, 0)->video);
        pushUndoCommand(new ChangeObjectMaterialTextureCommand({&rig.a}, QStringLiteral("/t/a.bmp"), QVector2D(),
                                                               QVector2D(1.0f, 1.0f), 0));
        QVERIFY(!propertyCommandsSlot(&rig.a, 0)->video);
        // Restoring the file name alone would not do: the video source released by the image has
        // to exist again.
        undoStackUndo();
        QCOMPARE(propertyCommandsSlot(&rig.a, 0)->textureFile, QStringLiteral("/clips/LOOP.MOV"));
        QVERIFY(propertyCommandsSlot(&rig.a, 0)->video);
        undoStackUndo();
        // The first command filled an empty slot, so undoing it empties the slot again.
        QVERIFY(!propertyCommandsSlot(&rig.a, 0));
    }

    // Names typed key by key on one selection are one step back to the
    // first name; another selection starts another step.
    void nameSteps()
    {
        PropertyCommandsRig rig;
        const QVector<CKoObject *> both{&rig.a, &rig.b};
        // Commands on the same selection merge on the stack: four pushes leave a single step that
        // remembers the names from before "W".
        for (const char *typed : {"W", "Wa", "Wal", "Wall"})
            pushUndoCommand(new ChangeObjectNameCommand(both, QString::fromLatin1(typed)));
        QCOMPARE(rig.a.name(), QStringLiteral("Wall"));
        QCOMPARE(rig.b.name(), QStringLiteral("Wall"));
        // A selection of a alone differs from the one before, so this command does not merge, and
        // one undo takes back "Floor" only.
        pushUndoCommand(new ChangeObjectNameCommand({&rig.a}, QStringLiteral("Floor")));
        QCOMPARE(lastUndoCommand()->text(), QStringLiteral("Object properties changed"));
        undoStackUndo();
        QCOMPARE(rig.a.name(), QStringLiteral("Wall"));
        undoStackUndo();
        // One undo leads from "Wall" straight to the first names, not to "Wal", and each object
        // gets its own.
        QCOMPARE(rig.a.name(), QStringLiteral("a"));
        QCOMPARE(rig.b.name(), QStringLiteral("b"));
    }

    // Each flag command sets its flag on every object and gives each its
    // own old value back.
    void flags_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("text");
        // The number picks the flag in both lambdas and in the choice of command below, so all of
        // them must keep the same order.
        QTest::newRow("visible") << 0 << "Object visibility change";
        QTest::newRow("locked") << 1 << "Object properties changed";
        QTest::newRow("selectable") << 2 << "Object properties changed";
        QTest::newRow("draw texture") << 3 << "Object properties changed";
    }
    void flags()
    {
        QFETCH(int, flag);
        QFETCH(QString, text);
        PropertyCommandsRig rig;
        // Reads all four flags and returns the one chosen by the row.
        const auto value = [flag](const CKoObject &object) {
            const bool values[4] = {object.visible(), object.locked(), object.selectable(), object.drawTexture()};
            return values[flag];
        };
        const auto set = [flag](CKoObject &object, bool on) {
            if (flag == 0)
                object.setVisible(on);
            else if (flag == 1)
                object.setLocked(on);
            else if (flag == 2)
                object.setSelectable(on);
            else
                object.setDrawTexture(on);
        };
        set(rig.a, true);
        set(rig.b, false);
        // Before the command a is true and b is false, and the command sets both to false. Undo
        // must give true and false again, which fails if one old value were used for both.
        const QVector<CKoObject *> both{&rig.a, &rig.b};
        QVexUndoCommand *command = nullptr;
        if (flag == 0)
            command = new ChangeObjectVisibilityCommand(both, false);
        else if (flag == 1)
            command = new ChangeObjectLockedCommand(both, false);
        else if (flag == 2)
            command = new ChangeObjectSelectableCommand(both, false);
        else
            command = new ChangeObjectDrawTextureCommand(both, false);
        // The stack takes ownership but keeps the command alive, so its text can still be read
        // through the pointer. Nothing is there to merge with, as cleanup() emptied the stack.
        pushUndoCommand(command);
        QCOMPARE(command->text(), text);
        QVERIFY(!value(rig.a));
        QVERIFY(!value(rig.b));
        undoStackUndo();
        QVERIFY(value(rig.a));
        QVERIFY(!value(rig.b));
        // Redo must apply the new value again after an undo, not just on the first push.
        undoStackRedo();
        QVERIFY(!value(rig.a));
    }
};

ZEN_TEST_MAIN(TestObjectPropertyCommands)
#include "tst_ObjectPropertyCommands.moc"

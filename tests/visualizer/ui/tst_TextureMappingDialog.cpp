/*
 * Checks a dialog that edits the texture scale and offset of several selected objects at once:
 * what it shows when it opens, how the boxes of a linked pair follow each other, and what
 * accepting or rejecting writes back. The tests build their textured objects with one helper and
 * pass plain pointers to the dialog, then read its labels and boxes or the objects' materials. The
 * objects are declared before the dialog in each test, so they are destroyed after it.
 */
#include "AdvancedTexturePropertieDialog.h"

#include "CFloatSpinBox.h"
#include "CKoObject3D.h"
#include "SMaterial.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "ZenTestMain.h"

namespace {

// A 3D object whose own material has a texture, a scale and an offset.
std::unique_ptr<CKoObject3D> textureDialogObject(const QString &model, const QString &texture,
                                                 const QVector2D &scale, const QVector2D &offset)
{
    auto object = std::make_unique<CKoObject3D>(QStringLiteral("object"), model);
    // The material is filled in completely before it is handed over; this helper neither keeps nor
    // deletes it afterwards.
    auto *material = new SMaterial;
    material->textureFile = texture;
    material->textureScale = scale;
    material->textureOffset = offset;
    object->replaceOwnMaterial(material);
    return object;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table first,
// and the slot without that ending then runs once for each row, reading its columns with QFETCH.
class TestTextureMappingDialog : public QObject
{
    Q_OBJECT

private slots:
    // The first object's model and texture names are the last parts of
    // their paths; a path without a separator is shown whole.
    void namesAndValues_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("texture");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("textureName");
        QTest::newRow("paths") << "Library/Walls/brick wall.3ds"
                               << "/home/user/textures/bricks.png"
                               << "brick wall.3ds"
                               << "bricks.png";
        QTest::newRow("bare names") << "floor.obj"
                                    << "wood.jpg"
                                    << "floor.obj"
                                    << "wood.jpg";
    }
    void namesAndValues()
    {
        QFETCH(QString, model);
        QFETCH(QString, texture);
        QFETCH(QString, objectName);
        QFETCH(QString, textureName);
        // The four numbers all differ, so a box wired to the wrong component shows up. They are
        // also exact in binary, so the float in the vector and the double in the box compare
        // without a rounding difference.
        auto object = textureDialogObject(model, texture, QVector2D(2.0f, 3.0f), QVector2D(-1.5f, 0.5f));
        AdvancedTexturePropertieDialog dialog({object.get()}, nullptr);
        QCOMPARE(dialog.objectNameLabel()->text(), objectName);
        QCOMPARE(dialog.textureNameLabel()->text(), textureName);
        // Only the label is shortened: textureFile() still has to give the full path, since that
        // is what a material needs to find the picture.
        QCOMPARE(dialog.textureFile(), texture);
        QCOMPARE(dialog.scaleXBox()->value(), 2.0);
        QCOMPARE(dialog.scaleYBox()->value(), 3.0);
        QCOMPARE(dialog.offsetXBox()->value(), -1.5);
        QCOMPARE(dialog.offsetYBox()->value(), 0.5);
        QCOMPARE(dialog.scaleXBox()->suffix(), QStringLiteral("x"));
        QCOMPARE(dialog.scaleXBox()->minimum(), -100.0);
        QCOMPARE(dialog.scaleXBox()->maximum(), 100.0);
        QCOMPARE(dialog.scaleXBox()->singleStep(), 0.5);
        QCOMPARE(dialog.scaleXBox()->decimals(), 1);
    }

    // A first object that is no 3D object, or one without a material of
    // its own, gives no texture and zeros everywhere, whatever follows it.
    void firstObjectWithoutMaterial_data()
    {
        QTest::addColumn<bool>("plainObject");
        QTest::newRow("plain object first") << true;
        QTest::newRow("3D object without material first") << false;
    }
    void firstObjectWithoutMaterial()
    {
        QFETCH(bool, plainObject);
        CKoObject plain;
        plain.setName(QStringLiteral("folder"));
        CKoObject3D bare(QStringLiteral("bare"), QStringLiteral("box.obj"));
        // This second object has a texture and no zero among its values. A dialog that searched
        // the list for the first textured object, instead of looking at the first entry alone,
        // would show b.png, 4 and 1 and fail below.
        auto textured = textureDialogObject(QStringLiteral("wall.obj"), QStringLiteral("a/b.png"),
                                            QVector2D(4.0f, 4.0f), QVector2D(1.0f, 1.0f));
        CKoObject *first = plainObject ? &plain : static_cast<CKoObject *>(&bare);
        AdvancedTexturePropertieDialog dialog({first, textured.get()}, nullptr);
        QVERIFY(dialog.textureNameLabel()->text().isEmpty());
        QVERIFY(dialog.textureFile().isEmpty());
        // The label may have no pixmap at all or a null one; both count as no preview.
        QVERIFY(!dialog.preview()->pixmap() || dialog.preview()->pixmap()->isNull());
        for (CFloatSpinBox *box :
             {dialog.scaleXBox(), dialog.scaleYBox(), dialog.offsetXBox(), dialog.offsetYBox()})
            QCOMPARE(box->value(), 0.0);
    }

    // Typing into one box of a linked pair sets both; an unlinked pair
    // keeps the other value.
    void links_data()
    {
        // The column "box" is an index: 0 and 1 are scale X and Y, 2 and 3 are offset X and Y.
        // "other" is the value expected in the partner box after 2 is typed: 2.0 when linked,
        // otherwise the partner's starting value.
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<double>("other");
        QTest::newRow("scale X, linked") << 0 << true << 2.0;
        QTest::newRow("scale Y, linked") << 1 << true << 2.0;
        QTest::newRow("offset X, unlinked") << 2 << false << 0.5;
        QTest::newRow("offset Y, unlinked") << 3 << false << -1.5;
        QTest::newRow("offset X, linked by a click") << 2 << true << 2.0;
        QTest::newRow("scale Y, unlinked by a click") << 1 << false << 3.0;
    }
    void links()
    {
        QFETCH(int, box);
        QFETCH(bool, linked);
        QFETCH(double, other);
        auto object = textureDialogObject(QStringLiteral("wall.obj"), QString(), QVector2D(3.0f, 3.0f),
                                          QVector2D(-1.5f, 0.5f));
        AdvancedTexturePropertieDialog dialog({object.get()}, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The rows rely on these opening states, scale linked and offset not, to decide whether a
        // click is needed.
        QVERIFY(dialog.scaleLink()->isChecked());
        QVERIFY(!dialog.offsetLink()->isChecked());
        QPushButton *link = box < 2 ? dialog.scaleLink() : dialog.offsetLink();
        // Only the last two rows get here with a state that differs from the one they want, so
        // only they click the button.
        if (link->isChecked() != linked)
            QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(link->isChecked(), linked);

        CFloatSpinBox *boxes[4] = {dialog.scaleXBox(), dialog.scaleYBox(), dialog.offsetXBox(),
                                   dialog.offsetYBox()};
        CFloatSpinBox *edited = boxes[box];
        // Flipping the lowest bit stays inside the pair: 0 and 1 swap, and so do 2 and 3.
        CFloatSpinBox *partner = boxes[box ^ 1];
        edited->label()->setFocus();
        QTest::keyClicks(edited->label(), QStringLiteral("2"));
        QTest::keyClick(edited->label(), Qt::Key_Return);
        QCOMPARE(edited->value(), 2.0);
        QCOMPARE(partner->value(), other);
        const QVector2D pair = box < 2 ? dialog.scale() : dialog.offset();
        // The lowest bit also picks the vector's component. For offset Y, box 3, pair[1] must be
        // 2.0 and pair[0] must still be -1.5.
        QCOMPARE(double(pair[box & 1]), 2.0);
        QCOMPARE(double(pair[(box & 1) ^ 1]), other);
    }

    // OK gives the values to every selected 3D object, one without a
    // material getting a default one; Cancel changes none.
    void okAndCancel_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void okAndCancel()
    {
        QFETCH(bool, ok);
        // The preview needs a picture that can really be loaded, so one is written to a folder
        // that is removed when the test ends.
        QTemporaryDir folder;
        const QString texture = folder.filePath(QStringLiteral("tiles.png"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(texture));
        auto first = textureDialogObject(QStringLiteral("floor.obj"), texture, QVector2D(1.0f, 1.0f),
                                         QVector2D(0.0f, 0.0f));
        CKoObject3D second(QStringLiteral("second"), QStringLiteral("wall.obj"));
        CKoObject folderNode;
        // The plain node stands between the two 3D objects, so applying the values has to step
        // over it and still reach the last one.
        AdvancedTexturePropertieDialog dialog({first.get(), &folderNode, &second}, nullptr);
        QVERIFY(dialog.preview()->pixmap() && !dialog.preview()->pixmap()->isNull());
        // Just one box of each pair is set. Scale Y must follow through its link, giving (4, 4),
        // while offset X stays at 0, giving (0, -2.5), even though both offsets started out equal.
        dialog.scaleXBox()->setValue(4.0);
        dialog.offsetYBox()->setValue(-2.5);
        if (ok)
            dialog.accept();
        else
            dialog.reject();

        const QVector2D scale = ok ? QVector2D(4.0f, 4.0f) : QVector2D(1.0f, 1.0f);
        const QVector2D offset = ok ? QVector2D(0.0f, -2.5f) : QVector2D(0.0f, 0.0f);
        QCOMPARE(first->materials().first()->textureScale, scale);
        QCOMPARE(first->materials().first()->textureOffset, offset);
        QCOMPARE(first->materials().first()->textureFile, texture);
        if (!ok) {
            // An object without a material of its own still has a first entry in its list, a null
            // one, and Cancel must leave it null.
            QVERIFY(!second.materials().first());
            return;
        }
        QVERIFY(second.materials().first());
        QCOMPARE(second.materials().first()->textureScale, scale);
        QCOMPARE(second.materials().first()->textureOffset, offset);
        // The material made for the second object takes the mapping values only; its colour is
        // that of a freshly constructed SMaterial.
        QCOMPARE(second.materials().first()->colour, SMaterial().colour);
    }
};

// The .moc file has to be included below because the Q_OBJECT class is defined in a .cpp file.
ZEN_TEST_MAIN(TestTextureMappingDialog)
#include "tst_TextureMappingDialog.moc"

/*
 * Takes 3D object and motor nodes through reading from XML, writing back to XML and copying, and
 * checks what comes out at the far end. Input comes either from test data files or from nodes
 * built in code, and readSceneNode turns such text into a node. For output, writeSceneNode gives
 * the XML as bytes, which a QXmlStreamReader then walks, so that attribute names, their order and
 * their number texts are compared as written. The tests share no state, so they can run in
 * whatever order or alone.
 */
#include "CKoMotor.h"
#include "CKoObject3D.h"
#include "SMaterial.h"
#include "SceneTestRig.h"
#include "ZenTestMain.h"

#include <QtTest>

class tst_CKoObject3D : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first and then calls the slot of the same name once per
    // row it added, so the two names have to stay in step.
    void readMaterial_data();
    void readMaterial();
    void materialWrittenBack();
    void noColourWritesNoMaterial();
    void libraryModelStaysRelative();
    void copy();
    void readMotor_data();
    void readMotor();
    void motorRoundTrip_data();
    void motorRoundTrip();
    void childrenWritten();
};

void tst_CKoObject3D::readMaterial_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("culling");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<float>("transparency");
    QTest::addColumn<float>("emissive");
    QTest::addColumn<float>("specular");
    QTest::addColumn<QString>("texture");
    QTest::addColumn<QVector2D>("textureScale");

    // The expected colour is fully opaque red: alpha in the file's colour is dropped, and the
    // see-through part comes from the transparency of 0.25 alone.
    QTest::newRow("half-transparent colour reads opaque")
        << "colour_half_alpha.xml" << "/models/wall.dae" << 1 << QColor(255, 0, 0) << 0.25f << 37.5f << 1e6f
        << "brick.png" << QVector2D(2, 0.5f);
    QTest::newRow("integer texts as before") << "integer_material.xml" << "C:/stage/floor.dae" << 0
                                             << QColor(0, 255, 0) << 0.0f << 12.0f << 200.0f << "" << QVector2D(3, 1);
}

void tst_CKoObject3D::readMaterial()
{
    QFETCH(QString, file);
    auto node = readSceneNode<CKoObject3D>(sceneTestData(QStringLiteral("objects3d/") + file), 3);
    QTEST(node->modelFile(), "model");
    QTEST(node->culling(), "culling");
    // A failed check leaves the method, so the size is checked before first() is called on the
    // list and the pointer before it is dereferenced.
    QCOMPARE(node->materials().size(), 1);
    const SMaterial *material = node->materials().first();
    QVERIFY(material);
    QCOMPARE(material->name, QStringLiteral("User"));
    QTEST(material->colour, "colour");
    QTEST(material->transparency, "transparency");
    QTEST(material->emissive, "emissive");
    QTEST(material->specular, "specular");
    QTEST(material->textureFile, "texture");
    QTEST(material->textureScale, "textureScale");
}

// Reads a file and writes the node straight back, so the texts below show how the writer formats
// values it did not compute itself.
void tst_CKoObject3D::materialWrittenBack()
{
    auto node = readSceneNode<CKoObject3D>(sceneTestData(QStringLiteral("objects3d/colour_half_alpha.xml")), 3);
    QXmlStreamReader reader(writeSceneNode(*node));
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name(), QLatin1String("OBJECT3D"));
    QStringList names;
    for (const QXmlStreamAttribute &attribute : reader.attributes())
        names.append(attribute.name().toString());
    // XML gives attribute order no meaning, but this comparison does: a new or moved attribute has
    // to be entered here at its place.
    QCOMPARE(names, QStringList({"NAME", "TYPE", "SELECTABLE", "VISIBLE", "LOCK", "DRAWTEXTURE", "POSITION",
                                 "ROTATION", "ROTATIONOFFSET", "SCALE", "CULLING", "FILE3D", "COLOR",
                                 "TRANSPARENCY", "EMISSIVE", "SPECULAR", "TEXTUREFILE", "TEXTURESCALE"}));
    const QXmlStreamAttributes a = reader.attributes();
    // The colour is a 32-bit ARGB number in unsigned decimal. Opaque red is 0xFFFF0000, which is
    // 4294901760; a signed int could not hold it.
    QCOMPARE(a.value(QLatin1String("COLOR")).toString(), QStringLiteral("4294901760"));
    QCOMPARE(a.value(QLatin1String("EMISSIVE")).toString(), QStringLiteral("37.5"));
    // Numbers are written with six significant digits, so one million, which needs seven, turns
    // into exponent form.
    QCOMPARE(a.value(QLatin1String("SPECULAR")).toString(), QStringLiteral("1e+06"));
    QCOMPARE(a.value(QLatin1String("TEXTURESCALE")).toString(), QStringLiteral("2,0.5"));
}

// An object without a colour keeps one material slot that holds a null pointer, so code that walks
// materials() has to expect null entries.
void tst_CKoObject3D::noColourWritesNoMaterial()
{
    auto node = readSceneNode<CKoObject3D>(sceneTestData(QStringLiteral("objects3d/no_colour.xml")), 3);
    QCOMPARE(node->materials().size(), 1);
    QCOMPARE(node->materials().first(), nullptr);
    QXmlStreamReader reader(writeSceneNode(*node));
    QVERIFY(reader.readNextStartElement());
    const QXmlStreamAttributes a = reader.attributes();
    for (const char *name : {"COLOR", "TRANSPARENCY", "EMISSIVE", "SPECULAR", "TEXTUREFILE", "TEXTURESCALE"})
        QVERIFY2(!a.hasAttribute(QLatin1String(name)), name);
    // The culling value is still written, which shows that leaving out the material does not cut
    // the rest of the element short.
    QCOMPARE(a.value(QLatin1String("CULLING")).toString(), QStringLiteral("2"));
}

// In memory a library model has its absolute path, while the file holds the path below the library
// folder, so a stage does not depend on where the library is installed.
void tst_CKoObject3D::libraryModelStaysRelative()
{
    CKoObject3D node(QStringLiteral("truss"), CKoObject3D::modelLibraryFolder() + QStringLiteral("/models/x.dae"));
    QVERIFY(QDir::isAbsolutePath(node.modelFile()));
    const QByteArray xml = writeSceneNode(node);
    auto read = readSceneNode<CKoObject3D>(xml, 3);
    // The folder prefix is gone after the round trip: modelLibraryFolder() + "/models/x.dae" reads
    // back as "/models/x.dae".
    QCOMPARE(read->modelFile(), QStringLiteral("/models/x.dae"));

    // A model outside the library folder has no prefix to drop and keeps its whole path.
    CKoObject3D outside(QStringLiteral("desk"), QStringLiteral("/home/show/desk.dae"));
    const auto readOutside = readSceneNode<CKoObject3D>(writeSceneNode(outside), 3);
    QCOMPARE(readOutside->modelFile(), QStringLiteral("/home/show/desk.dae"));
}

// Sets properties to values other than the ones a copy falls back to, so the checks can tell what
// is carried over from what starts afresh.
void tst_CKoObject3D::copy()
{
    CKoObject parent;
    CKoObject3D original(QStringLiteral("wall"), QStringLiteral("/models/wall.dae"));
    original.setDrawTexture(false);
    original.setRotationOffset(QVector3D(0, 10, 0));
    original.setRotation(QVector3D(0, 0, 90));
    original.setPosition(QVector3D(4, 5, 6));
    original.setScale(QVector3D(3, 3, 3));
    original.setCulling(2);
    original.setVisible(false);
    original.setParent(&parent);
    auto *material = new SMaterial;
    material->colour = QColor(10, 20, 30);
    material->emissive = 37.5f;
    original.materials()[0] = material;

    const CKoObject3D copy(original);
    QCOMPARE(copy.type(), int(CKoObject::Object3DType));
    // The texture flag, the rotation offset and the parent are not carried over: the copy draws
    // its texture, has a zero offset and stands without a parent.
    QVERIFY(copy.drawTexture());
    QCOMPARE(copy.rotationOffset(), QVector3D(0, 0, 0));
    QCOMPARE(copy.rotation(), QVector3D(0, 0, 90));
    // The orientations have to agree although the offsets differ, (0, 10, 0) in the original
    // against zero in the copy.
    QCOMPARE(copy.orientation(), original.orientation());
    QCOMPARE(copy.position(), QVector3D(4, 5, 6));
    QCOMPARE(copy.scale(), QVector3D(3, 3, 3));
    QCOMPARE(copy.culling(), 2);
    QVERIFY(!copy.visible());
    QCOMPARE(copy.modelFile(), QStringLiteral("/models/wall.dae"));
    QCOMPARE(copy.parent(), nullptr);
    QVERIFY(copy.materials().first());
    // The copy has a material object of its own with equal values, so a later change to one does
    // not show in the other.
    QVERIFY(copy.materials().first() != material);
    QCOMPARE(copy.materials().first()->colour, QColor(10, 20, 30));
    QCOMPARE(copy.materials().first()->emissive, 37.5f);
    // Takes the node out of its parent before both locals go out of scope.
    original.setParent(nullptr);
}

void tst_CKoObject3D::readMotor_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("axis");
    QTest::addColumn<float>("maxAngle");
    QTest::addColumn<float>("minAngle");
    QTest::addColumn<float>("speed");
    QTest::addColumn<bool>("inverted");
    QTest::newRow("fractions and exponents") << "motor_fractions.xml" << 1 << 37.5f << -1e6f << 540.f << true;
    QTest::newRow("integers as before") << "motor_integers.xml" << 3 << 270.f << -90.f << 12.f << false;
    // Texts that cannot be read as numbers give zero and not an error, so the motor is still
    // created.
    QTest::newRow("texts that are no numbers") << "motor_unparsed.xml" << 0 << 0.f << 0.f << 0.f << false;
}

void tst_CKoObject3D::readMotor()
{
    QFETCH(QString, file);
    auto motor = readSceneNode<CKoMotor>(sceneTestData(QStringLiteral("objects3d/") + file), 3);
    QCOMPARE(motor->type(), int(CKoObject::MotorType));
    QTEST(motor->axis(), "axis");
    QTEST(motor->maxAngle(), "maxAngle");
    QTEST(motor->minAngle(), "minAngle");
    QTEST(motor->degreesPerSecond(), "speed");
    QTEST(motor->inverted(), "inverted");
}

void tst_CKoObject3D::motorRoundTrip_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("37.5") << 37.5f << "37.5";
    QTest::newRow("540") << 540.f << "540";
    // Six significant digits round 1234567 to 1.23457e+06, so this row shows the loss a round trip
    // may bring.
    QTest::newRow("1234567") << 1234567.f << "1.23457e+06";
    QTest::newRow("-0.25") << -0.25f << "-0.25";
}

void tst_CKoObject3D::motorRoundTrip()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    CKoMotor motor;
    motor.setMaxAngle(value);
    motor.setMinAngle(value);
    motor.setDegreesPerSecond(value);
    const QByteArray xml = writeSceneNode(motor);
    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name(), QLatin1String("MOTOR"));
    QStringList names;
    for (const QXmlStreamAttribute &attribute : reader.attributes())
        names.append(attribute.name().toString());
    // Skips the ten attributes in front of AXIS. In materialWrittenBack ten also come before the
    // object's own ones, NAME to SCALE.
    QCOMPARE(names.mid(10), QStringList({"AXIS", "MAXANGLE", "MINANGLE", "DEGREEPERSECOND", "INVERTED"}));
    QCOMPARE(reader.attributes().value(QLatin1String("DEGREEPERSECOND")).toString(), text);

    auto read = readSceneNode<CKoMotor>(xml, 3);
    // The expected value is taken from the text and not from the number set: 1234567 comes back as
    // 1234570.
    const float expected = text.toFloat();
    QCOMPARE(read->maxAngle(), expected);
    QCOMPARE(read->minAngle(), expected);
    QCOMPARE(read->degreesPerSecond(), expected);
    // The axis was never set, so this checks that a new motor's default, AxisX, survives the round
    // trip.
    QCOMPARE(read->axis(), int(CKoMotor::AxisX));
}

// Writing one node writes the subtree below it. The children are of other types than the motor,
// and each has to appear under the element name of its own type.
void tst_CKoObject3D::childrenWritten()
{
    CKoMotor motor;
    motor.setName(QStringLiteral("arm"));
    auto *part = new CKoObject3D(QStringLiteral("lamp"), QStringLiteral("/models/lamp.dae"));
    part->setParent(&motor);
    auto *inner = new CKoObject;
    inner->setName(QStringLiteral("inner"));
    inner->setParent(part);
    QXmlStreamReader reader(writeSceneNode(motor));
    QStringList elements;
    // Start tags arrive in document order, so a parent is listed ahead of its children: the arm,
    // then the lamp, then the inner node.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            elements.append(reader.name() + QLatin1Char(':') + reader.attributes().value(QLatin1String("NAME")));
    }
    QCOMPARE(elements, QStringList({"MOTOR:arm", "OBJECT3D:lamp", "OBJECT:inner"}));
}

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// here, after the class.
ZEN_TEST_MAIN(tst_CKoObject3D)

#include "tst_CKoObject3D.moc"

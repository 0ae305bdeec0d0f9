/*
 * Runs the whole preview widget against a real GL driver, from a folder of part files to sizes,
 * drawn pixels and mouse spin. initTestCase sets the default surface format and the temporary
 * directory before any widget exists. Most tests then take a ready widget from shownPreview, fill
 * a folder with partFolder, call loadFixture and compare the draw list and model sizes. Projection
 * and spin work on views that are never shown, so that nothing but the test drives them. The tests
 * for a missing context start this program again as a child process with a changed environment.
 */
#include "CPreview3D2.h"
#include "Preview3DObjects.h"
#include "Preview3DOpenGLWidget.h"
#include "ZenTestMain.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Preview3D;

// The preview on X's own platform under xvfb-run: a core context from Mesa.
// A machine that cannot give one fails these tests rather than skipping them.
class tst_Preview3DWidget : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the others and skips them all if it fails.
    void initTestCase();
    void folders_data();
    void folders();
    void sizesAgreeWithAssimpInfo_data();
    void sizesAgreeWithAssimpInfo();
    void setSizeOnBox();
    void drawsTheModel();
    void loadBeforeInitialisation();
    void emptyPathKeepsModel();
    void applicationFormatKept();
    void projection_data();
    void projection();
    void spin_data();
    void spin();
    void withoutContext_data();
    void withoutContext();

private:
    // A shown preview whose view has initialised.
    std::unique_ptr<CPreview3D2> shownPreview();
    // A model folder holding the given part files under their file names.
    QString partFolder(const QMap<QString, QString> &parts);
    // Min and max corners that `assimp info` prints for a file.
    bool assimpInfo(const QString &path, QVector3D &low, QVector3D &high);

    // Stays null in the child process of withoutContext, which makes no part folders.
    std::unique_ptr<QTemporaryDir> m_folders;
    // Counts up with each partFolder call, so no two calls share a folder.
    int m_folderCount = 0;
};

namespace {

using Parts = QMap<QString, QString>;

// Its presence in the environment, whatever the value, tells the program that it is the child
// started by withoutContext.
const char *const Preview3DWidget_childMarker = "ZEN_PREVIEW_WITHOUT_CONTEXT";

QString Preview3DWidget_part(const QString &name)
{
    // ZEN_TEST_DATA must be a string literal, because it is joined to "/parts" at compile time.
    return QDir(QStringLiteral(ZEN_TEST_DATA "/parts")).absoluteFilePath(name);
}

QStringList Preview3DWidget_drawn(const CPreview3D2 &preview)
{
    // The names keep the order of the draw list, so comparisons check the order as well as the
    // content.
    QStringList names;
    for (CKoObject *object : preview.view()->drawList())
        names << object->name;
    return names;
}

// Rounding differs with the order of the products; components near 0 defeat
// a relative comparison.
bool Preview3DWidget_near(const QQuaternion &a, const QQuaternion &b)
{
    // Measures the distance between the four components. The quaternions q and -q describe the
    // same rotation but count as different here.
    return (a.toVector4D() - b.toVector4D()).length() < 1e-5f;
}

} // namespace

void tst_Preview3DWidget::initTestCase()
{
    // The child process runs this function too. It leaves before the format and the folders are
    // set up, as it needs neither.
    if (qEnvironmentVariableIsSet(Preview3DWidget_childMarker))
        return;
    // The surface the application sets up for its own views.
    QSurfaceFormat format;
    format.setVersion(3, 2);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    // Four samples differ on purpose from what the preview uses; applicationFormatKept relies on
    // that difference.
    format.setSamples(4);
    QSurfaceFormat::setDefaultFormat(format);
    m_folders = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folders->isValid());

    // The output only documents the driver in the log, but the tool itself must be installed: if
    // it cannot start or finish, no test runs.
    QProcess glxinfo;
    glxinfo.start(QStringLiteral("glxinfo"), {QStringLiteral("-B")});
    QVERIFY2(glxinfo.waitForFinished(30000), qPrintable(glxinfo.errorString()));
    for (const QByteArray &line : glxinfo.readAllStandardOutput().split('\n')) {
        if (line.contains("renderer string") || line.contains("core profile version"))
            qInfo("glxinfo -B: %s", line.trimmed().constData());
    }
}

std::unique_ptr<CPreview3D2> tst_Preview3DWidget::shownPreview()
{
    // Returns null if the window is not exposed or its view does not initialise within ten
    // seconds, so callers check the pointer before using it.
    auto preview = std::make_unique<CPreview3D2>();
    preview->resize(130, 130);
    preview->show();
    if (!QTest::qWaitForWindowExposed(preview.get()))
        return nullptr;
    // A plain loop takes the place of QTRY_VERIFY, whose bare return does not compile in a
    // function that returns a value. The loop also ends early once the view reports failure, and
    // qWait keeps events running meanwhile.
    QDeadlineTimer deadline(10000);
    while (!preview->view()->isInitialized() && !preview->view()->hasFailed() && !deadline.hasExpired())
        QTest::qWait(10);
    if (!preview->view()->isInitialized())
        return nullptr;
    return preview;
}

QString tst_Preview3DWidget::partFolder(const Parts &parts)
{
    // The counter is raised first, so the folders are named 1, 2, 3 and so on.
    const QString folder = m_folders->filePath(QString::number(++m_folderCount));
    QDir().mkpath(folder);
    // The key is the file name inside the new folder and the value is the test file copied there:
    // broken.dae, for example, can appear as HEAD.DAE.
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        QFile::copy(Preview3DWidget_part(it.value()), folder + QLatin1Char('/') + it.key());
    return folder;
}

bool tst_Preview3DWidget::assimpInfo(const QString &path, QVector3D &low, QVector3D &high)
{
    QProcess assimp;
    assimp.start(QStringLiteral("assimp"), {QStringLiteral("info"), path});
    // Also false when the tool could not be started at all.
    if (!assimp.waitForFinished(30000))
        return false;
    const QString text = QString::fromUtf8(assimp.readAllStandardOutput());
    const auto corner = [&text](const QString &label, QVector3D &point) {
        // Expects the label, then three numbers in brackets with one space between them, such as
        // "Minimum point (-1 0 2.5)".
        const QRegularExpression pattern(label + QStringLiteral("\\s*\\(([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+)\\)"));
        const QRegularExpressionMatch match = pattern.match(text);
        if (!match.hasMatch())
            return false;
        point = QVector3D(match.captured(1).toFloat(), match.captured(2).toFloat(), match.captured(3).toFloat());
        return true;
    };
    // Both corners must be found. If the first is missing, the second is not looked for and high
    // keeps its old value.
    return corner(QStringLiteral("Minimum point"), low) && corner(QStringLiteral("Maximum point"), high);
}

void tst_Preview3DWidget::folders_data()
{
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<QStringList>("drawn");
    QTest::addColumn<QStringList>("notFound");

    const QString base = QStringLiteral("base.dae");
    // The notFound column lists messages that must come. An empty list demands none, but does not
    // forbid any.
    QTest::newRow("base and hang") << Parts{{"BASE.DAE", base}, {"HANG.DAE", "hang.dae"}}
                                   << QStringList{"base", "hang"} << QStringList{"HEAD.DAE", "BULB.DAE"};
    // Head and bulb hang on the hang part: without it they are not drawn, although their files are
    // there.
    QTest::newRow("base without hang") << Parts{{"BASE.DAE", base}, {"HEAD.DAE", "head.dae"}, {"BULB.DAE", "bulb.dae"}}
                                       << QStringList{"base"} << QStringList{};
    // With no base, a bulb can stand alone.
    QTest::newRow("bulb only") << Parts{{"BULB.DAE", "bulb.dae"}} << QStringList{"bulb"} << QStringList{};
    QTest::newRow("moving head") << Parts{{"BASE.DAE", base}, {"HANG.DAE", "hang.dae"}, {"HEAD.DAE", "head.dae"},
                                          {"BULB.DAE", "bulb.dae"}}
                                 << QStringList{"base", "hang", "head", "bulb"} << QStringList{};
    // A part that does not import stays in the tree, undrawn.
    QTest::newRow("broken head") << Parts{{"BASE.DAE", base}, {"HANG.DAE", "hang.dae"}, {"HEAD.DAE", "broken.dae"}}
                                 << QStringList{"base", "hang"} << QStringList{"BULB.DAE"};
    // An empty folder still loads: there is a root object, but nothing to draw or measure.
    QTest::newRow("nothing") << Parts{} << QStringList{} << QStringList{};
}

void tst_Preview3DWidget::folders()
{
    // The alias is needed because the comma in QMap<QString, QString> would split the macro's
    // arguments.
    QFETCH(Parts, parts);
    QFETCH(QStringList, drawn);
    QFETCH(QStringList, notFound);

    std::unique_ptr<CPreview3D2> preview = shownPreview();
    QVERIFY(preview);
    const QString folder = partFolder(parts);
    for (const QString &file : notFound)
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("File not found ") + folder + '/' + file));
    // A failed import logs two messages. The first ends in the importer's own reason, so only its
    // beginning is matched. The row also expects a message about BULB.DAE, so the search goes on
    // past the broken head.
    if (parts.value(QStringLiteral("HEAD.DAE")) == QLatin1String("broken.dae")) {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Error loading file: \\(assimp:\\) ")));
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Failed to load ") + folder + "/HEAD.DAE"));
    }
    QVERIFY(preview->loadFixture(folder));
    QCOMPARE(Preview3DWidget_drawn(*preview), drawn);
    QVERIFY(preview->current());
    // The fixture root is the first object, ahead of its parts.
    QCOMPARE(preview->objects().first(), static_cast<CKoObject *>(preview->current()));
    if (drawn.isEmpty()) {
        QCOMPARE(preview->modelSizeX(), 0.0f);
        QCOMPARE(preview->modelSizeY(), 0.0f);
        QCOMPARE(preview->modelSizeZ(), 0.0f);
        // With nothing to measure, the scale stays 1 instead of dividing by a size of 0.
        QCOMPARE(preview->view()->fitScale(), 1.0f);
    } else {
        QVERIFY(preview->modelSizeX() > 0.0f);
    }
}

void tst_Preview3DWidget::sizesAgreeWithAssimpInfo_data()
{
    QTest::addColumn<Parts>("parts");

    QTest::newRow("box") << Parts{{"BASE.DAE", "box.dae"}};
    QTest::newRow("bulb alone") << Parts{{"BULB.DAE", "bulb.dae"}};
    QTest::newRow("moving head") << Parts{{"BASE.DAE", "base.dae"}, {"HANG.DAE", "hang.dae"},
                                          {"HEAD.DAE", "head.dae"}, {"BULB.DAE", "bulb.dae"}};
}

void tst_Preview3DWidget::sizesAgreeWithAssimpInfo()
{
    QFETCH(Parts, parts);

    // The tool reads the files as they are; the preview turns them
    // left-handed (z negated), lets each part's box reach up to the origin,
    // and counts the root's origin in.
    QVector3D low;
    // Both corners start at (0, 0, 0), which is how the root's origin gets counted in.
    QVector3D high;
    // Looping over a QMap yields its values, here the test file names.
    for (const QString &file : parts) {
        QVector3D fileLow;
        QVector3D fileHigh;
        QVERIFY2(assimpInfo(Preview3DWidget_part(file), fileLow, fileHigh), qPrintable(file));
        // Negating z swaps its ends: a file reaching from 2 to 6 becomes -6 to -2, and its upper
        // end is then raised to 0. The lower end is not pulled to the origin.
        const QVector3D partLow(fileLow.x(), fileLow.y(), -fileHigh.z());
        const QVector3D partHigh(qMax(fileHigh.x(), 0.0f), qMax(fileHigh.y(), 0.0f), qMax(-fileLow.z(), 0.0f));
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = qMin(low[axis], partLow[axis]);
            high[axis] = qMax(high[axis], partHigh[axis]);
        }
    }
    std::unique_ptr<CPreview3D2> preview = shownPreview();
    QVERIFY(preview);
    QVERIFY(preview->loadFixture(partFolder(parts)));
    QCOMPARE(preview->modelSizeX(), high.x() - low.x());
    QCOMPARE(preview->modelSizeY(), high.y() - low.y());
    QCOMPARE(preview->modelSizeZ(), high.z() - low.z());
    const float largest = qMax(high.x() - low.x(), qMax(high.y() - low.y(), high.z() - low.z()));
    // The fit brings the largest side to 25 units: a box of 20 x 30 x 40 gets a scale of 25 / 40 =
    // 0.625.
    QCOMPARE(preview->view()->fitScale(), 25.0f / largest);
}

void tst_Preview3DWidget::setSizeOnBox()
{
    std::unique_ptr<CPreview3D2> preview = shownPreview();
    QVERIFY(preview);
    // Nothing shown: the setters leave everything alone.
    preview->setModelSizeX(40);
    QCOMPARE(preview->modelSizeX(), 0.0f);

    QVERIFY(preview->loadFixture(partFolder(Parts{{"BASE.DAE", "box.dae"}})));
    // The box measures 20 x 30 x 40 as loaded. Each setter below must change its own axis alone.
    QCOMPARE(preview->modelSizeX(), 20.0f);
    preview->setModelSizeX(40);
    QCOMPARE(preview->modelSizeX(), 40.0f);
    QCOMPARE(preview->modelSizeY(), 30.0f);
    QCOMPARE(preview->modelSizeZ(), 40.0f);
    // This call starts from an already scaled model, and the earlier width of 40 has to survive
    // it.
    preview->setModelSizeZ(10);
    QCOMPARE(preview->modelSizeX(), 40.0f);
    QCOMPARE(preview->modelSizeZ(), 10.0f);
    preview->setModelSizeY(60);
    QCOMPARE(preview->modelSizeY(), 60.0f);
}

void tst_Preview3DWidget::drawsTheModel()
{
    std::unique_ptr<CPreview3D2> preview = shownPreview();
    QVERIFY(preview);
    // Grabbing renders the view at once, so the picture does not depend on a pending repaint. An
    // empty preview is black in the middle.
    const QImage empty = preview->view()->grabFramebuffer();
    QCOMPARE(empty.pixel(65, 65) & 0xFFFFFF, 0u);

    QVERIFY(preview->loadFixture(partFolder(Parts{{"BASE.DAE", "box.dae"}})));
    const QImage picture = preview->view()->grabFramebuffer();
    QVERIFY(!picture.isNull());
    // Taken from the picture's own size, so the middle is right whatever size the grab has.
    const QRgb centre = picture.pixel(picture.width() / 2, picture.height() / 2);
    QVERIFY2((centre & 0xFFFFFF) != 0, qPrintable(QString::number(centre, 16)));
    // Lit grey: the same in every channel, above the ambient floor.
    QCOMPARE(qRed(centre), qGreen(centre));
    QCOMPARE(qGreen(centre), qBlue(centre));
    QVERIFY(qRed(centre) >= 14);
    // The corner stays black, so the lit centre comes from the model and not from a changed
    // background.
    QCOMPARE(picture.pixel(0, 0) & 0xFFFFFF, 0u);
}

void tst_Preview3DWidget::loadBeforeInitialisation()
{
    CPreview3D2 preview;
    const QString folder = partFolder(Parts{{"BASE.DAE", "box.dae"}});
    // Without a GL context nothing can be loaded yet. The call returns false but keeps the folder,
    // and the view's initialisation loads it later.
    QVERIFY(!preview.loadFixture(folder));
    QCOMPARE(preview.folder(), folder);
    QVERIFY(!preview.current());
    QCOMPARE(preview.modelSizeX(), 0.0f);

    preview.resize(130, 130);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // Initialisation needs the event loop, hence the waiting check; the objects must be there as
    // soon as the view reports itself initialised.
    QTRY_VERIFY_WITH_TIMEOUT(preview.view()->isInitialized(), 10000);
    QVERIFY(preview.current());
    QCOMPARE(Preview3DWidget_drawn(preview), QStringList{"base"});
    QCOMPARE(preview.modelSizeY(), 30.0f);
}

void tst_Preview3DWidget::emptyPathKeepsModel()
{
    std::unique_ptr<CPreview3D2> preview = shownPreview();
    QVERIFY(preview);
    QVERIFY(preview->loadFixture(partFolder(Parts{{"BASE.DAE", "box.dae"}})));
    CKoFixture *shown = preview->current();
    // An empty path clears the stored folder and returns false, while the model on show stays.
    QVERIFY(!preview->loadFixture(QString()));
    QCOMPARE(preview->folder(), QString());
    // The same pointer proves that the fixture was kept and not built again.
    QCOMPARE(preview->current(), shown);
    QCOMPARE(preview->modelSizeZ(), 40.0f);
    QCOMPARE(Preview3DWidget_drawn(*preview), QStringList{"base"});

    // A second load replaces every object of the first.
    QVERIFY(preview->loadFixture(partFolder(Parts{{"BULB.DAE", "bulb.dae"}})));
    // The root and the bulb: nothing of the earlier box is left.
    QCOMPARE(preview->objects().size(), 2);
    QCOMPARE(Preview3DWidget_drawn(*preview), QStringList{"bulb"});
}

void tst_Preview3DWidget::applicationFormatKept()
{
    std::unique_ptr<CPreview3D2> preview = shownPreview();
    QVERIFY(preview);
    // The preview must set its format on its own view only. Changing the default would alter the
    // application's other views.
    QCOMPARE(QSurfaceFormat::defaultFormat().samples(), 4);
    QVERIFY(preview->view()->format().samples() < 2);
    QCOMPARE(preview->view()->format().stencilBufferSize(), 8);
}

void tst_Preview3DWidget::projection_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<float>("aspect");

    QTest::newRow("square") << QSize(130, 130) << 1.0f;
    QTest::newRow("wide") << QSize(260, 130) << 2.0f;
    // A view squeezed to no height projects as if one pixel high.
    QTest::newRow("no height") << QSize(130, 0) << 130.0f;
}

void tst_Preview3DWidget::projection()
{
    QFETCH(QSize, size);
    QFETCH(float, aspect);

    // resizeGL reads no GL state: called straight, on a view never shown.
    struct View : Preview3DOpenGLWidget
    {
        using Preview3DOpenGLWidget::Preview3DOpenGLWidget;
        using Preview3DOpenGLWidget::resizeGL;
    };
    // The local type only makes the constructor and the protected resizeGL callable from here.
    View view(nullptr);
    view.resizeGL(size.width(), size.height());
    QMatrix4x4 expected;
    // The field of view is 45 degrees from top to bottom, so only the aspect changes with the
    // widget's size: 260 by 130 gives 2, and 130 by 0 counts as 130 by 1.
    expected.perspective(45.0f, aspect, 0.01f, 100.0f);
    QVERIFY(qFuzzyCompare(view.projection(), expected));
    // Dividing by a height of 0 would leave infinite or undefined entries, so each of the 16 is
    // checked.
    for (int i = 0; i < 16; ++i)
        QVERIFY(std::isfinite(view.projection().constData()[i]));
}

void tst_Preview3DWidget::spin_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<double>("thrown");

    // The drag goes 60 across and 80 down, a length of 100 pixels, and the speed is that length
    // divided by 100.
    QTest::newRow("a 100 px throw") << QPoint(10, 10) << QPoint(70, 90) << 1.0;
    QTest::newRow("a 3 px throw") << QPoint(20, 20) << QPoint(20, 23) << 0.03;
    QTest::newRow("press and release at one point") << QPoint(30, 30) << QPoint(30, 30) << 0.0;
}

void tst_Preview3DWidget::spin()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(double, thrown);

    // Never shown: no timer ticks but the ones the test makes.
    CPreview3D2 preview;
    Preview3DOpenGLWidget *view = preview.view();
    view->resize(130, 130);
    QTest::mousePress(view, Qt::LeftButton, {}, press);
    QTest::mouseRelease(view, Qt::LeftButton, {}, release);
    // The speed is set on release, before any tick has slowed it.
    QCOMPARE(view->spinSpeed(), thrown);

    // Every tick turns the model half a degree about the vertical axis, whether or not it was
    // thrown.
    const QQuaternion step = QQuaternion::fromAxisAndAngle(0, 1, 0, 0.5f);
    double speed = thrown;
    bool stopped = false;
    // A throw of 1.0 falls below 0.01 on tick 459 and one of 0.03 on tick 110, so 600 ticks cover
    // the slowing down and the steady turn after it.
    for (int tick = 0; tick < 600; ++tick) {
        const QQuaternion before = view->rotation();
        view->tick();
        // The speed drops before it is used: the first tick after a throw of 1.0 turns by 0.99
        // degrees. Below 0.01 it becomes exactly 0, or it would shrink on without ever ending.
        speed *= 0.99;
        if (speed < 0.01) {
            speed = 0.0;
            stopped = true;
        }
        QCOMPARE(view->spinSpeed(), speed);
        // In a quaternion product the right-hand factor acts first: the old rotation, then the
        // throw, then the steady step. At speed 0 the spin axis is left out, since a drag of no
        // length gives no direction.
        const QQuaternion expected = speed > 0.0
            ? step * QQuaternion::fromAxisAndAngle(view->spinAxis(), float(speed)) * before
            : step * before;
        QVERIFY2(Preview3DWidget_near(view->rotation(), expected), qPrintable(QStringLiteral("tick %1").arg(tick)));
    }
    QVERIFY(stopped);
}

void tst_Preview3DWidget::withoutContext_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");

    // A driver that gives 3.0 at most: a context comes, of the wrong version.
    QTest::newRow("driver capped at 3.0") << QStringLiteral("MESA_GL_VERSION_OVERRIDE") << QStringLiteral("3.0")
                                          << QStringLiteral("OpenGL 3.0 only");
    // No GL under X at all: no context comes, and initializeGL never runs.
    QTest::newRow("no GL integration") << QStringLiteral("QT_XCB_GL_INTEGRATION") << QStringLiteral("none")
                                       << QStringLiteral("no OpenGL context could be made");
}

void tst_Preview3DWidget::withoutContext()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(QString, reason);

    // The parent process takes this branch, and the child, which has the marker set, goes on below
    // it.
    if (!qEnvironmentVariableIsSet(Preview3DWidget_childMarker)) {
        // A child process, so that the test fails rather than ends if the
        // preview aborts.
        QProcess child;
        // The driver setting goes into a copy of the environment, so it affects the child alone
        // and is in place before the child starts any GL.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(Preview3DWidget_childMarker), QStringLiteral("1"));
        environment.insert(variable, value);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Starts this same program for one function. The tag after the colon picks the data row
        // that the parent is running.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("Preview3DWidget"),
                     QStringLiteral("withoutContext:") + QString::fromUtf8(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAll());
        // An abort shows as an abnormal exit and a failed check in the child as a non-zero code.
        // Either way the child's output becomes the failure text.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
        // The child's checks cannot see its own log, so the parent looks for the stated reason in
        // the merged output.
        QVERIFY2(output.contains(QStringLiteral("The fixture 3D preview is off: ") + reason), qPrintable(output));
        return;
    }
    CPreview3D2 preview;
    preview.resize(130, 130);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // Failure must also be reported when initializeGL is never called, as in the row without a GL
    // integration.
    QTRY_VERIFY_WITH_TIMEOUT(preview.view()->hasFailed(), 10000);
    QVERIFY(preview.view()->isHidden());
    QVERIFY(!preview.view()->isInitialized());
    // After a failure a load is refused even for a folder that exists, and the sizes stay 0.
    QVERIFY(!preview.loadFixture(QStringLiteral(ZEN_TEST_DATA "/parts")));
    QCOMPARE(preview.modelSizeX(), 0.0f);
}

ZEN_TEST_MAIN(tst_Preview3DWidget)
#include "tst_Preview3DWidget.moc"

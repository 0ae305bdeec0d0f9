// A stage saved and opened again shows the same picture from the same
// camera, in the main window with its real 3D views, under X.
#include "CCamera.h"
#include "CDockWidget.h"
#include "CEngine.h"
#include "CGizmo.h"
#include "CKoConfiguration.h"
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "Ko2_MainWindow.h"
#include "OpenGLWidget.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "ZenTestMain.h"

#include <cmath>
#include <memory>

namespace {

// How far two pictures of one size are apart: the mean difference of a
// channel, and the share of pixels where some channel differs by more than
// a tenth of its range.
struct PictureDistance
{
    double mean = 0.0;
    double farShare = 0.0;
    QString sizes;
    QString text() const { return QStringLiteral("mean %1, far %2, %3").arg(mean).arg(farShare).arg(sizes); }
};

PictureDistance ProjectReopen_distance(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    PictureDistance distance;
    distance.sizes = QStringLiteral("%1x%2 %3x%4").arg(x.width()).arg(x.height()).arg(y.width()).arg(y.height());
    if (x.size() != y.size() || x.isNull()) {
        distance.mean = 255.0;
        distance.farShare = 1.0;
        return distance;
    }
    double sum = 0.0;
    qint64 far = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            const int dr = qAbs(qRed(p[column]) - qRed(q[column]));
            const int dg = qAbs(qGreen(p[column]) - qGreen(q[column]));
            const int db = qAbs(qBlue(p[column]) - qBlue(q[column]));
            sum += dr + dg + db;
            if (qMax(dr, qMax(dg, db)) > 25)
                ++far;
        }
    }
    const double pixels = double(x.width()) * x.height();
    distance.mean = sum / (3.0 * pixels);
    distance.farShare = double(far) / pixels;
    return distance;
}

} // namespace

class TestProjectReopen : public QObject
{
    Q_OBJECT

    CKoConfiguration *m_configuration = nullptr;
    std::unique_ptr<Ko2_MainWindow> m_window;
    QTemporaryDir m_folder;

    OpenGLWidget *mainView() const { return qobject_cast<OpenGLWidget *>(m_window->views().first()); }
    CCamera *camera() const { return mainView()->gizmo()->camera(); }

    // The picture once the camera's glide has ended.
    QImage settledPicture()
    {
        CKoProject *project = CKoProject::instance();
        project->rebuildRenderLists();
        project->updateTransforms();
        // Each frame glides 40 % of the rest of the way: after 60 the glide
        // has snapped to its end.
        QImage picture;
        for (int frame = 0; frame < 60; ++frame)
            picture = mainView()->grabFramebuffer();
        return picture;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        Q_INIT_RESOURCE(scenemodels);
        m_configuration = CKoConfiguration::createDefault();
        CKoConfiguration::setInstance(m_configuration);
        m_window = std::make_unique<Ko2_MainWindow>();
        m_window->initialize();
        m_window->resize(640, 420);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(CEngine::instance()->isInitialized());
        QCOMPARE(CEngine::instance()->camera(), camera());
    }

    void cleanupTestCase()
    {
        if (m_window) {
            mainView()->makeCurrent();
            delete CKoProject::instance();
            CEngine::instance()->releaseGL();
            mainView()->doneCurrent();
        }
        m_window.reset();
        CKoConfiguration::setInstance(nullptr);
        delete m_configuration;
    }

    // Saved while a model was selected, so that the camera turned about
    // the model, and opened with nothing selected: the camera comes back
    // where it was, and so does the picture. The window's view mode and
    // panels stay as they are.
    void sameCameraSamePicture()
    {
        mainView()->makeCurrent();
        // Lit without the program's timer, which eases the levels.
        CEngine *engine = CEngine::instance();
        engine->setAmbientLevel(0.8f);
        engine->setAmbientTarget(0.8f);
        CKoProject::setInstance(new CKoProject);
        CKoProject *project = CKoProject::instance();
        project->newProject();
        CKoObject3D *head = project->addObject3D(QStringLiteral(":/models/movingHead/base.dae"));
        QVERIFY(head);
        head->setPosition(QVector3D(250.0f, 0.0f, -150.0f));
        head->setScale(QVector3D(3.0f, 3.0f, 3.0f));
        CKoObject3D *par = project->addObject3D(QStringLiteral(":/models/par/base.dae"));
        QVERIFY(par);
        par->setPosition(QVector3D(-200.0f, 100.0f, 100.0f));
        par->setScale(QVector3D(4.0f, 4.0f, 4.0f));
        settledPicture();

        head->setSelected(true, true);
        settledPicture();
        QVERIFY(camera()->pivot() != QVector3D());
        camera()->orbit(0.6f, 1.1f);
        camera()->move(40.0f, -30.0f, 150.0f);
        settledPicture();
        const bool buildView = m_window->isBuildView();
        QList<bool> docks;
        for (int i = 0; i < Ko2_MainWindow::DockCount; ++i)
            docks << m_window->dock(i)->isVisible();

        const QString path = m_folder.filePath(QStringLiteral("turned.ko2"));
        QVERIFY(m_window->saveProject(path));
        const SCameraView saved = camera()->viewAboutOrigin();
        // The picture as it is seen with nothing selected: the pivot goes
        // back to the origin, the picture stays.
        project->clearSelection();
        const QImage before = settledPicture();

        // Another stage, seen from elsewhere, in between.
        camera()->resetView();
        CKoProject::setInstance(new CKoProject);
        CKoProject::instance()->newProject();
        const QImage other = settledPicture();
        if (!qEnvironmentVariableIsEmpty("KO2_REOPEN_PICTURES"))
            before.save(qEnvironmentVariable("KO2_REOPEN_PICTURES") + QStringLiteral("/before.png"));
        QVERIFY2(ProjectReopen_distance(before, other).farShare > 0.05,
                 qPrintable(ProjectReopen_distance(before, other).text()));

        QVERIFY(m_window->openProject(path));
        QCOMPARE(CKoProject::instance()->filePath(), path);
        mainView()->makeCurrent();
        const QImage after = settledPicture();
        if (!qEnvironmentVariableIsEmpty("KO2_REOPEN_PICTURES"))
            after.save(qEnvironmentVariable("KO2_REOPEN_PICTURES") + QStringLiteral("/after.png"));
        const SCameraView opened = camera()->viewAboutOrigin();
        QVERIFY2((opened.position - saved.position).length() < 0.05f,
                 qPrintable(QStringLiteral("%1 %2 %3 against %4 %5 %6")
                                .arg(opened.position.x())
                                .arg(opened.position.y())
                                .arg(opened.position.z())
                                .arg(saved.position.x())
                                .arg(saved.position.y())
                                .arg(saved.position.z())));
        QVERIFY(std::abs(opened.pitch - saved.pitch) < 1e-4f);
        QVERIFY(std::abs(opened.yaw - saved.yaw) < 1e-4f);
        const PictureDistance distance = ProjectReopen_distance(before, after);
        QVERIFY2(distance.mean < 2.0 && distance.farShare < 0.005, qPrintable(distance.text()));

        QCOMPARE(m_window->isBuildView(), buildView);
        for (int i = 0; i < Ko2_MainWindow::DockCount; ++i)
            QCOMPARE(m_window->dock(i)->isVisible(), docks.at(i));
    }
};

ZEN_TEST_MAIN(TestProjectReopen)
#include "tst_ProjectReopen.moc"

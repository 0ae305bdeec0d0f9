/*
 * Runs one drag of a fixture with synthesized mouse events and imports the controller's patch in
 * the middle of it, then checks the drag state and undoes everything. A second process plays the
 * controller. initTestCase() brings up the application, link, engine rig and view in that order,
 * and cleanupTestCase() takes them down with the GL context still current for the GL objects. The
 * test calls the import itself, so it falls between two mouse moves.
 */
#include "CCamera.h"
#include "CDirectoryPath.h"
#include "CEngine.h"
#include "CGizmo.h"
#include "CKoConfiguration.h"
#include "CKoFixture.h"
#include "CKoProject.h"
#include "CKorvo2App.h"
#include "OpenGLWidget.h"
#include "QVexUndoCommand.h"

#include "../../devices/link/Zov3E2TestSupport.h"
#include "../engine/EngineObjectRig.h"
#include "GizmoViewRig.h"
#include "CZov3E2.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include "ZenTestMain.h"

#include <memory>

namespace {

// The path is relative to the test binary: from a/b/c it leads to a/devices/Korvo2/Korvo2, so it
// depends on the layout of the build tree.
QString GizmoPatchImport_peerProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../devices/Korvo2/Korvo2");
}

} // namespace

// A fixture dragged in the main view while the controller's patch, which no
// longer holds it, is imported: the import deletes the fixture under the
// drag. The drag ends there, and no undo entry is left pointing at the
// fixture: under the address sanitizer an undo that reached it is a reported
// fault.
class TestGizmoPatchImport : public QObject
{
    Q_OBJECT
public:
    explicit TestGizmoPatchImport(const QString &folder) : m_folder(folder) {}

private:
    // Belongs to the QTemporaryDir of the entry function, which outlives this object.
    QString m_folder;
    Peer m_controller;
    std::unique_ptr<enginerig::Rig> m_rig;
    std::unique_ptr<OpenGLWidget> m_view;

    CGizmo *gizmo() const { return m_view->gizmo(); }

    void settle() { gizmorig::settle(m_view.get()); }
    QPoint onScreen(const QVector3D &world) const { return gizmorig::onScreen(m_view.get(), world); }
    void mouse(QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        gizmorig::mouse(m_view.get(), type, pos, button, buttons);
    }

private slots:
    void initTestCase()
    {
        useOwnSegments();
        setApplicationFolderOverride(m_folder);
        CKorvo2App *app = CKorvo2App::instance();
        QVERIFY(app->init());
        QVERIFY(m_controller.start({QStringLiteral("--peer"), QStringLiteral("controller")},
                                   GizmoPatchImport_peerProgram()));
        app->setupLink();
        QVERIFY(app->link());
        // The import runs when the test says so.
        disconnect(app->link(), &CZov3E2::onFixturesChanged, app, nullptr);
        // The null slot cuts each connection from this signal to the application, while other
        // receivers keep theirs.
        disconnect(app->link(), &CZov3E2::onFixturesPosChanged, app, nullptr);
        // The comma expression polls the peer at each retry, before the presence is read.
        QTRY_VERIFY_WITH_TIMEOUT((m_controller.poll(), app->isControllerPresent()), 5000);

        m_rig = std::make_unique<enginerig::Rig>();
        QVERIFY(m_rig->load(enginerig::dimmerProfile(int(CFPXFixture::Trad))));
        m_view = std::make_unique<OpenGLWidget>(OpenGLWidget::MainView);
        m_view->resize(320, 200);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QTRY_VERIFY(CEngine::instance()->isInitialized());
        m_view->makeCurrent();
        CKoProject::setInstance(new CKoProject);
        // The camera stands on the z axis and the fixture is later put at the origin, so the drag
        // starts from a known place.
        gizmo()->camera()->setView(SCameraView{0.0f, 0.0f, QVector3D(0.0f, 0.0f, 1000.0f)});
        for (int i = 0; i < 60; ++i)
            gizmo()->camera()->update(false);
    }

    void cleanupTestCase()
    {
        undoStackClear();
        // There is no view if initTestCase() failed before making it.
        if (m_view) {
            // The project and the engine's GL objects go while the context is current, and the
            // view that owns the context goes last.
            m_view->makeCurrent();
            delete CKoProject::instance();
            CEngine::instance()->releaseGL();
            m_view->doneCurrent();
        }
        m_view.reset();
        m_rig.reset();
        if (m_controller.process.state() != QProcess::NotRunning)
            QVERIFY(m_controller.quit());
        setApplicationFolderOverride(QString());
    }

    void fixtureImportedAwayUnderADrag()
    {
        CKoProject *project = CKoProject::instance();
        // The import deletes this object, so the pointer must not be used after ImportPatch().
        auto *doomed = new CKoFixture(m_rig->fixture->profile());
        doomed->setAddress(CDmxAddr(1, 1));
        doomed->setName(QStringLiteral("doomed"));
        project->addFixtureObject(doomed);
        doomed->setSelectable(true);
        doomed->setPosition(QVector3D());
        gizmo()->setMode(CGizmo::BuildMode);
        gizmo()->setTransformKind(CGizmo::Move);
        project->clearSelection();
        doomed->setSelected(true, true);
        settle();
        for (int i = 0; i < 30; ++i)
            m_view->grabFramebuffer();

        const QPoint on = onScreen(QVector3D());
        mouse(QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, on + QPoint(10, 0), Qt::NoButton, Qt::LeftButton);
        // Makes sure the drag is really under way; otherwise the import would hit an idle gizmo
        // and prove nothing.
        QCOMPARE(gizmo()->dragState(), int(CGizmo::Transforming));
        QVERIFY(undoStack()->count() > 0);

        // The controller's patch is empty: the fixture leaves the project.
        // The peer keeps its heartbeat only when it polls.
        QTRY_VERIFY_WITH_TIMEOUT((m_controller.poll(), CKorvo2App::instance()->isControllerPresent()), 5000);
        CKoConfiguration::instance()->setAlwaysImportPatch(true);
        project->ImportPatch();
        CKoConfiguration::instance()->setAlwaysImportPatch(false);
        QVERIFY(project->koFixtures().isEmpty());
        // Only noted here and compared at the end: a failing QCOMPARE returns at once and would
        // skip the release and the undos.
        const int stateAfterImport = gizmo()->dragState();

        // The hand goes on with the drag and lets go; an undo afterwards
        // finds nothing of the fixture.
        mouse(QEvent::MouseMove, on + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, on + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, on + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
        // Takes back the whole stack, including what the drag pushed before the import.
        while (undoStack()->canUndo())
            undoStack()->undo();
        settle();
        QCOMPARE(stateAfterImport, int(CGizmo::Idle));
    }
};

ZEN_TEST_ENTRY(int argc, char **argv)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    CKorvo2App app(argc, argv);
    TestGizmoPatchImport test(folder.path());
    const int result = QTest::qExec(&test, argc, argv);
    // cleanupTestCase() only released the engine's GL objects; the engine itself is deleted while
    // the application object still exists.
    delete CEngine::instance();
    return result;
}

#include "tst_GizmoPatchImport.moc"

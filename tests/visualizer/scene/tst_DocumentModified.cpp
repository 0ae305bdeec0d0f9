// Every change to the stage marks the main window modified, so that closing
// asks before the change is lost. The controller is the link's peer program.
#include "AddFixtureObjectCommand.h"
#include "CCamera.h"
#include "CDirectoryPath.h"
#include "CEngine.h"
#include "CKoConfiguration.h"
#include "CKoFixture.h"
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "CLightBeamsEditor.h"
#include "CKorvo2App.h"
#include "CSceneSettingsDialog.h"
#include "ChangeObjectTransformCommand.h"
#include "CFloatSpinBox.h"
#include "Ko2_MainWindow.h"
#include "Ko_Builders.h"
#include "Mesh.h"
#include "ObjectPropertyCommands.h"
#include "ProfileLibrary.h"
#include "QMainWindowBorderless.h"
#include "QVexUndoCommand.h"
#include "QtVexCore.h"
#include "SceneStructureCommands.h"
#include "SceneTestRig.h"

#include "../../devices/link/Zov3E2TestSupport.h"
#include "CFixturesLink.h"
#include "Zov3E2Records.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <functional>

#include "ZenTestMain.h"

namespace {

// The model loader set in initTestCase() returns this mesh whatever path it is given, so a model
// can be added to the stage without reading a file.
class DocumentModifiedMesh : public Mesh
{
public:
    int vertexCount() const override { return 4; }
};

// Pads the number to 12 digits for the last group, so n = 2 ends in 000000000002. The same number
// always gives the same id, which is how a later publish() names a fixture the stage already has.
QString DocumentModified_uuid(int n)
{
    return QStringLiteral("6b2c5a52-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// Enters a length as a hand does, so the dialog hears of it.
void DocumentModified_enter(CFloatSpinBox *box, int value)
{
    box->setFocus();
    QTest::keyClicks(box->label(), QString::number(value));
    QTest::keyClick(box->label(), Qt::Key_Return);
}

} // namespace

// init() builds a stage that counts as saved, a case changes it or only looks at it, and closing
// the window shows whether the save question is put. The fixtures come from a second process,
// m_controller, through the shared link records.
class tst_DocumentModified : public QObject
{
    Q_OBJECT
public:
    explicit tst_DocumentModified(const QString &folder) : m_folder(folder) {}

private:
    // Valid only between init() and cleanup(); outside of them m_window is null.
    Ko2_MainWindow &window() { return *m_window; }
    CKoProject &project() { return *CKoProject::instance(); }

    // The controller's patch: fixtures of 16 channels one after the other,
    // from channel 1 + shift.
    bool publish(const QList<int> &uuids, int shift = 0)
    {
        // Builds one line for the peer: the word entries, then one comma-separated group per
        // fixture. The address sent counts from 0, so fixture 2 without shift goes out as 16 and
        // fixture 1 with shift 32 as 32.
        QStringList words{QStringLiteral("entries")};
        for (int uuid : uuids)
            words << QStringLiteral("%1,{%2},0,0,0,%3")
                         .arg(16 * (uuid - 1) + shift)
                         .arg(DocumentModified_uuid(uuid), m_library + QStringLiteral("_test/PAR64.fpx2"));
        if (m_controller.ask(words.join(QLatin1Char(' '))) != QLatin1String("entries 1"))
            return false;
        CFixturesLink *link = CKorvo2App::instance()->link()->fixtures();
        // The answer only tells that the peer took the command; the record reaches this process
        // later. The count alone would not do: moving fixture 1 by 32 leaves it at 1, so the first
        // address must also match (32 instead of the old 0). An empty patch has no first entry,
        // and there the count is enough.
        return QTest::qWaitFor(
            [&] {
                // Held until the lambda returns, so that the count and the address are read from
                // one state of the record.
                QMutexLocker guard(&link->segment()->guard());
                const zov3e2::SFixtures *record = link->segment()->local();
                return record && int(record->count) == uuids.size()
                       && (uuids.isEmpty() || int(record->entries[0].dmxAddress) == 16 * (uuids.first() - 1) + shift);
            },
            5000);
    }

    // The peer's heartbeat goes on only while it is polled: a long row
    // would find the controller gone.
    void importNow()
    {
        // The comma polls the peer before each look at its presence. The extra parentheses are
        // needed, or the macro would take the comma as the end of its argument.
        QTRY_VERIFY_WITH_TIMEOUT((m_controller.poll(), CKorvo2App::instance()->isControllerPresent()), 5000);
        project().ImportPatch();
    }

    // Gives null when the window has no light panel. A level other than ambient or beams falls
    // through to the fog slider.
    QSlider *lightSlider(const QString &level)
    {
        auto *panel = window().findChild<CLightBeamsEditor *>();
        if (!panel)
            return nullptr;
        if (level == QLatin1String("ambient"))
            return panel->ambientSlider();
        return level == QLatin1String("beams") ? panel->beamsSlider() : panel->fogSlider();
    }

    // Null when the stage has no fixture, since value(0) on an empty list gives a default pointer.
    // init() relies on this to check its import.
    CKoFixture *firstFixture() { return static_cast<CKoFixture *>(project().koFixtures().value(0)); }

    // The mark, Save and the title's "*" tell the same.
    void checkMark(bool modified)
    {
        // A failed comparison leaves only this helper: the case is recorded as failed, but the
        // caller runs on.
        QCOMPARE(window().isWindowModified(), modified);
        QCOMPARE(window().isSaveEnabled(), modified);
        QCOMPARE(window().windowTitle().endsWith(QLatin1Char('*')), modified);
    }

private slots:
    void initTestCase()
    {
        // absolutePath() ends without a slash, and publish() appends the profile's relative path
        // directly, so the slash is added here.
        m_library = QDir(QStringLiteral(ZEN_TEST_BUILD "/Tessary")).absolutePath() + QLatin1Char('/');
        // The segments and the application folder are chosen before init() and setupLink() run.
        useOwnSegments();
        setApplicationFolderOverride(m_folder);
        CKorvo2App *app = CKorvo2App::instance();
        QVERIFY(app->init());
        setProfileLibraryPathOverride(m_library);
        QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
        CKoFixture::installFactories();
        CEngine::instance()->setCamera(&m_camera);
        CKoProject::setModelLoader([](const QString &, bool) -> Mesh * { return new DocumentModifiedMesh; });
        // These answers replace dialogs that would otherwise wait for a user: a missing file gets
        // an empty path and a message box gets Yes.
        CKoProject::setMissingFileQuestion([](const QString &, bool) { return QString(); });
        CKoProject::setMessageBoxRunner([](QMessageBox &) { return int(QMessageBox::Yes); });
        Ko2_MainWindow::setViewFactory([](int, QWidget *parent) { return new QWidget(parent); });
        QVERIFY(m_controller.start({QStringLiteral("--peer"), QStringLiteral("controller")},
                                   QCoreApplication::applicationDirPath()
                                       + QStringLiteral("/../../devices/Korvo2/Korvo2")));
        app->setupLink();
        QVERIFY(app->link());
        // Cuts the application off from the link's own notices, so that a published patch does not
        // reach it by these signals at a moment of its own. The cases call importNow() when they
        // are ready for the change.
        disconnect(app->link(), &CZov3E2::onFixturesChanged, app, nullptr);
        disconnect(app->link(), &CZov3E2::onFixturesPosChanged, app, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT((m_controller.poll(), app->isControllerPresent()), 5000);
    }

    void cleanupTestCase()
    {
        if (m_controller.process.state() != QProcess::NotRunning)
            QVERIFY(m_controller.quit());
        // The hooks are static and outlast this object, so each is put back; the engine must also
        // let go of m_camera, which is a member here.
        Ko2_MainWindow::setViewFactory({});
        Ko2_MainWindow::setSaveQuestion({});
        CKoProject::setMessageBoxRunner(nullptr);
        CKoProject::setModelLoader(nullptr);
        CKoProject::setMissingFileQuestion(nullptr);
        CEngine::instance()->setCamera(nullptr);
        QtKo_VexCoreBuilder::setSceneFactories(nullptr, nullptr);
        QtVexCore::instance()->setCoreBuilder(nullptr);
        setProfileLibraryPathOverride(QString());
        setApplicationFolderOverride(QString());
    }

    // A stage as it stands after an open or a save: a room and one fixture
    // the controller has too, nothing to undo, no mark.
    void init()
    {
        m_frame = std::make_unique<QMainWindowBorderless>(30);
        m_window = new Ko2_MainWindow;
        m_frame->setMainWindow(m_window);
        m_window->initialize();
        CKoProject::setInstance(new CKoProject);
        project().newProject();
        QVERIFY(publish({1}));
        // Switched on for this first import only; the cases import with it off.
        CKoConfiguration::instance()->setAlwaysImportPatch(true);
        importNow();
        CKoConfiguration::instance()->setAlwaysImportPatch(false);
        QVERIFY(firstFixture());
        undoStackClear();
        window().setCurrentFile(QStringLiteral("stage.ko2"));
        // Cleared last, because the import before it marks the window just as the "import adds"
        // row expects.
        CKorvo2App::setWindowModified(false);
        checkMark(false);
    }

    void cleanup()
    {
        // A case leaves behind a question that refers to its local counter, so it is removed
        // before the window goes.
        Ko2_MainWindow::setSaveQuestion({});
        undoStackClear();
        m_frame.reset();
        m_window = nullptr;
    }

    void changesAreAskedAboutOnClose_data()
    {
        QTest::addColumn<QString>("change");
        // The row's name is also the key for the branch below. A name without a branch would
        // change nothing and fail at checkMark(true).
        for (const char *change : {"import adds", "import removes", "import readdresses", "settings", "add", "remove",
                                   "move", "property", "layout", "undo", "ambient", "beams", "fog"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }

    void changesAreAskedAboutOnClose()
    {
        QFETCH(QString, change);
        CKoFixture *fixture = firstFixture();
        if (change == QLatin1String("import adds")) {
            QVERIFY(publish({1, 2}));
            importNow();
            QCOMPARE(project().koFixtures().size(), 2);
        } else if (change == QLatin1String("import removes")) {
            QVERIFY(publish({}));
            importNow();
            QVERIFY(project().koFixtures().isEmpty());
        } else if (change == QLatin1String("import readdresses")) {
            QVERIFY(publish({1}, 32));
            importNow();
            // The import must find the fixture by its id and keep the object, not delete it and
            // add another. The address sent was 32, counted from 0, and the fixture counts from 1,
            // hence 33.
            QCOMPARE(firstFixture(), fixture);
            QCOMPARE(int(fixture->addr()->address), 33);
        } else if (change == QLatin1String("settings")) {
            // editSceneSettings() is answered while it is still running, so the timer starts first
            // and looks every 10 ms until the dialog is the active modal widget.
            QTimer answer;
            connect(&answer, &QTimer::timeout, this, [&answer] {
                auto *dialog = qobject_cast<CSceneSettingsDialog *>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                // Stopped before the typing, which handles events, so that a further tick cannot
                // enter the dialog a second time.
                answer.stop();
                DocumentModified_enter(dialog->stageWidthBox(), 1400);
                dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
            });
            answer.start(10);
            window().editSceneSettings();
            QCOMPARE(project().roomSize().x(), 1400.0f);
        } else if (change == QLatin1String("add")) {
            pushUndoCommand(new AddFixtureObjectCommand(fixture->profile(), CDmxAddr(100, 1), 7, 1));
            QCOMPARE(project().koFixtures().size(), 2);
        } else if (change == QLatin1String("remove")) {
            pushUndoCommand(new DeleteObjectCommand({fixture}));
            QVERIFY(project().koFixtures().isEmpty());
        } else if (change == QLatin1String("move")) {
            SObjectTransform place = SObjectTransform::of(fixture);
            place.position[0] += 120.0f;
            pushUndoCommand(new ChangeObjectTransformCommand(QStringLiteral("Object position changed"),
                                                             QList<CKoObject *>{fixture}, {place}));
        } else if (change == QLatin1String("property")) {
            pushUndoCommand(new ChangeObjectNameCommand(QVector<CKoObject *>{fixture}, QStringLiteral("wash")));
            QCOMPARE(fixture->name(), QStringLiteral("wash"));
        } else if (change == QLatin1String("layout")) {
            // A model beside the fixture, as the stage was saved.
            CKoObject3D *box = project().addObject3D(QStringLiteral(":/library/plane.dae"));
            QVERIFY(box);
            box->setPosition(QVector3D(300, 0, 0));
            // Adding and moving the model are only preparation. With the mark cleared here, the
            // one checked later can come only from linePositions(), which brings the model from x
            // = 300 to 50 past the fixture.
            CKorvo2App::setWindowModified(false);
            project().linePositions({fixture, box}, 50.0f, 0.0f, 0.0f, 1, false);
            QCOMPARE(box->position(), fixture->position() + QVector3D(50, 0, 0));
        } else if (change == QLatin1String("undo")) {
            // Saved after a rename: its undo is a change of the saved stage.
            pushUndoCommand(new ChangeObjectNameCommand(QVector<CKoObject *>{fixture}, QStringLiteral("wash")));
            CKorvo2App::setWindowModified(false);
            // The undo takes the stack back to its beginning, where it also stood after init().
            // The mark must be set all the same, so it cannot be read off the stack's position.
            undoStack()->undo();
            QCOMPARE(fixture->name(), QStringLiteral("par64.0"));
        } else if (QStringList{QStringLiteral("ambient"), QStringLiteral("beams"), QStringLiteral("fog")}.contains(
                       change)) {
            // The levels are saved with the stage; a slider moves as the
            // keyboard or a click beside the handle moves it.
            QSlider *slider = lightSlider(change);
            QVERIFY(slider);
            const int before = slider->value();
            slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
            // At the top of its range the slider would stay where it is and there would be no
            // change to ask about.
            QVERIFY(slider->value() != before);
        }
        checkMark(true);

        // Cancel must keep the window open and the mark set, so the second close() asks again; No
        // lets it close without saving. The count of 2 shows one question for each attempt.
        int asked = 0;
        Ko2_MainWindow::setSaveQuestion([&asked](QWidget *) {
            ++asked;
            return int(QDialogButtonBox::Cancel);
        });
        QVERIFY(!window().close());
        QCOMPARE(asked, 1);
        checkMark(true);
        Ko2_MainWindow::setSaveQuestion([&asked](QWidget *) {
            ++asked;
            return int(QDialogButtonBox::No);
        });
        QVERIFY(window().close());
        QCOMPARE(asked, 2);
    }

    // Looking, picking and the panels showing the stage change nothing that
    // is saved: closing asks nothing.
    void selectionIsNoChange()
    {
        firstFixture()->setSelected(true, true);
        project().clearSelection();
        // The light panel showing the stage's levels, as after an open.
        auto *panel = window().findChild<CLightBeamsEditor *>();
        QVERIFY(panel);
        // The panel may set its sliders from the project here. Unlike a move by hand in the
        // "ambient", "beams" and "fog" rows, this must leave the mark alone.
        panel->onProjectEvent(&project(), IProjectObserver::Current);
        checkMark(false);
        int asked = 0;
        Ko2_MainWindow::setSaveQuestion([&asked](QWidget *) {
            ++asked;
            return int(QDialogButtonBox::Cancel);
        });
        QVERIFY(window().close());
        QCOMPARE(asked, 0);
    }

private:
    QString m_folder;
    QString m_library;
    Peer m_controller;
    CCamera m_camera;
    std::unique_ptr<QMainWindowBorderless> m_frame;
    // Handed to m_frame in init() and not deleted here; cleanup() resets the frame and then clears
    // this pointer.
    Ko2_MainWindow *m_window = nullptr;
};

ZEN_TEST_ENTRY(int argc, char **argv)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    // Must be set before the application is constructed, since Qt picks its platform plugin then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        // The inner scope ends the application before the temporary folder is removed. The project
        // and the engine are deleted while the application and the test, with its camera, still
        // exist.
        CKorvo2App app(argc, argv);
        tst_DocumentModified test(folder.path());
        result = QTest::qExec(&test, argc, argv);
        delete CKoProject::instance();
        delete CEngine::instance();
    }
    return result;
}

#include "tst_DocumentModified.moc"

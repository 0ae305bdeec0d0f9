#include "AddObjectCommand.h"
#include "CCamera.h"
#include "CEngine.h"
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "INodeObserver.h"
#include "Mesh.h"
#include "QVexUndoCommand.h"

#include <QKeyEvent>
#include <QProcess>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include "ZenTestMain.h"

namespace {

class SceneCommandInputMesh : public Mesh
{
public:
    int vertexCount() const override { return 4; }
};

// Counts the keys it gets, and those that came while a paste ran.
class SceneCommandInputKeys : public QWidget
{
public:
    bool pasting = false;
    int keys = 0;
    int keysDuringPaste = 0;
    QList<int> order;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        ++keys;
        order << event->key();
        if (pasting)
            ++keysDuringPaste;
        event->accept();
    }
};

// Presses a real key on the X server when the tenth pasted object comes
// in, and waits until the program's X connection has it queued.
class SceneCommandInputTyper : public INodeObserver
{
public:
    void onNodeEvent(CKoObject *, NodeEvent event) override
    {
        if (event != Created || ++created != 10)
            return;
        typed = QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"),
                                                              QString::number(window), QStringLiteral("a")})
                == 0;
        // The X server has the key once xdotool returns; the program's reader
        // thread takes it into the queue of window system events shortly
        // after. No clock of ours governs that thread.
        QThread::msleep(200);
    }
    quint64 window = 0;
    int created = 0;
    bool typed = false;
};

} // namespace

// A key pressed while a command walks its objects waits until the command is
// done: the walk lets paints through, not input.
class TestSceneCommandInput : public QObject
{
    Q_OBJECT

    CCamera m_camera;

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(scenemodels);
        CEngine::instance()->setCamera(&m_camera);
        CKoProject::setModelLoader([](const QString &, bool) -> Mesh * { return new SceneCommandInputMesh; });
        CKoProject::setInstance(new CKoProject);
    }

    void cleanupTestCase()
    {
        undoStackClear();
        delete CKoProject::instance();
        CKoProject::setModelLoader(CKoProject::ModelLoader());
        CEngine::instance()->setCamera(nullptr);
        delete CEngine::instance();
    }

    void keyWaitsForPaste()
    {
        SceneCommandInputKeys window;
        window.resize(200, 100);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.setFocusPolicy(Qt::StrongFocus);
        window.setFocus();
        // The server's keys reach the window at all.
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"),
                                                               QString::number(quint64(window.winId())),
                                                               QStringLiteral("b")}),
                 0);
        QTRY_COMPARE(window.keys, 1);
        window.keys = 0;
        window.order.clear();

        QList<CKoObject *> sources;
        for (int i = 0; i < 500; ++i)
            sources << new CKoObject3D(QStringLiteral("Box %1").arg(i), QStringLiteral(":/models/par/base.dae"));
        auto *paste = new AddObjectCommand(sources, nullptr);
        qDeleteAll(sources);
        QCOMPARE(paste->objects().size(), 500);

        SceneCommandInputTyper typer;
        typer.window = quint64(window.winId());
        window.pasting = true;
        pushUndoCommand(paste);
        window.pasting = false;
        QVERIFY(typer.typed);
        QCOMPARE(typer.created, 500);
        // The held key leaves the queue with the next event from the server.
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"),
                                                               QString::number(quint64(window.winId())),
                                                               QStringLiteral("c")}),
                 0);
        QTRY_COMPARE(window.keys, 2);
        QCOMPARE(window.order, QList<int>({Qt::Key_A, Qt::Key_C}));
        QCOMPARE(window.keysDuringPaste, 0);
    }
};

ZEN_TEST_MAIN(TestSceneCommandInput)

#include "tst_SceneCommandInput.moc"

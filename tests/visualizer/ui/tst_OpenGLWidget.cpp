#include "CEngine.h"
#include "CCamera.h"
#include "CGizmo.h"
#include "CPickingBuffer.h"
#include "CKoProject.h"
#include "CSceneLock.h"
#include "ILogger.h"
#include "Ko2_MainWindow.h"
#include "OpenGLWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QOpenGLDebugLogger>
#include <QSignalSpy>
#include <QtTest>

#include "ZenTestMain.h"

namespace {

class AllLines : public ILogger
{
public:
    void log(const QString &text, int) override { lines << text; }
    QStringList lines;
};

} // namespace

class TestOpenGLWidget : public QObject
{
    Q_OBJECT

private slots:
    // The wire views neither log the driver's messages nor start the
    // renderer; each names itself in its caption. The top view looks down
    // from straight above the stage's centre; every view keeps a picking
    // buffer of its own size.
    void wireViews_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<float>("height");
        QTest::newRow("top") << 1 << QStringLiteral("Top view") << 0.0f;
        QTest::newRow("right") << 2 << QStringLiteral("Right view") << -200.0f;
        QTest::newRow("front") << 3 << QStringLiteral("Front view") << -200.0f;
    }

    void wireViews()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(float, height);
        AllLines log;
        OpenGLWidget view(kind);
        QCOMPARE(view.gizmo()->camera()->position().y(), height);
        view.resize(160, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.caption());
        QCOMPARE(view.caption()->text(), caption);
        QCOMPARE(view.caption()->pos(), QPoint(5, 75));
        QVERIFY(!view.debugLogger());
        QVERIFY(!view.findChild<QOpenGLDebugLogger *>());
        QVERIFY(!CEngine::instance()->isInitialized());
        QVERIFY(!log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("OpenGL version")));
        QVERIFY(!view.grabFramebuffer().isNull());
        QTRY_VERIFY(view.gizmo()->pickingBuffer());
        QCOMPARE(QSize(view.gizmo()->pickingBuffer()->width(), view.gizmo()->pickingBuffer()->height()),
                 QSize(160, 100));
        view.resize(120, 90);
        QTRY_COMPARE(view.gizmo()->pickingBuffer()->width(), 120);
        QCOMPARE(view.gizmo()->pickingBuffer()->height(), 90);
    }

    // While the render lock is held, presses, moves and releases are dropped;
    // wheel, keys and double clicks still reach the controller.
    void renderLockRules_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("passedWhileLocked");
        // A double click also arrives as a press once rendering is free.
        QTest::addColumn<int>("passedUnlocked");
        QTest::newRow("press") << int(QEvent::MouseButtonPress) << false << 1;
        QTest::newRow("move") << int(QEvent::MouseMove) << false << 1;
        QTest::newRow("release") << int(QEvent::MouseButtonRelease) << false << 1;
        QTest::newRow("double click") << int(QEvent::MouseButtonDblClick) << true << 2;
        QTest::newRow("wheel") << int(QEvent::Wheel) << true << 1;
        QTest::newRow("key") << int(QEvent::KeyPress) << true << 1;
    }

    void renderLockRules()
    {
        QFETCH(int, type);
        QFETCH(bool, passedWhileLocked);
        QFETCH(int, passedUnlocked);
        OpenGLWidget view(1);
        view.resize(160, 100);
        QSignalSpy passed(&view, &OpenGLWidget::inputPassed);
        const auto send = [&] {
            const QPointF at(40, 30);
            if (type == QEvent::Wheel) {
                QWheelEvent wheel(at, view.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(&view, &wheel);
            } else if (type == QEvent::KeyPress) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
                QCoreApplication::sendEvent(&view, &key);
            } else {
                const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
                QMouseEvent mouse(QEvent::Type(type), at, Qt::LeftButton, held, Qt::NoModifier);
                QCoreApplication::sendEvent(&view, &mouse);
            }
        };
        lockRender();
        send();
        unlockRender();
        QCOMPARE(passed.count(), passedWhileLocked ? 1 : 0);
        send();
        QCOMPARE(passed.count(), (passedWhileLocked ? 1 : 0) + passedUnlocked);
        QCOMPARE(passed.at(passed.count() - passedUnlocked).first().toInt(), type);
    }

    // A middle drag in build mode draws the rubber band and keeps the drag
    // from the controller; in show mode the drag is the controller's.
    void rubberBand_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("build") << int(CGizmo::BuildMode);
        QTest::newRow("show") << int(CGizmo::ShowMode);
    }

    void rubberBand()
    {
        QFETCH(int, mode);
        const bool build = mode == CGizmo::BuildMode;
        QCOMPARE(OpenGLWidget::selectionFill(QColor(0, 128, 255)), QColor(110, 174, 237, 100));
        QCOMPARE(OpenGLWidget::selectionFill(QColor(255, 0, 0)), QColor(237, 110, 110, 100));
        OpenGLWidget view(1);
        view.gizmo()->setMode(mode);
        view.resize(160, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy passed(&view, &OpenGLWidget::inputPassed);
        QTest::mousePress(&view, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 80));
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 10), Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &move);
        QCOMPARE(view.selection().boundingRect(), build ? QRectF(20, 10, 81, 71) : QRectF());
        QCOMPARE(passed.count(), build ? 1 : 2);
        if (build) {
            const QImage shot = view.grabFramebuffer();
            // The fill, at alpha 100, over the black of the cleared view,
            // inside the dashed border; outside it the view is untouched.
            const QColor inside = shot.pixelColor(60, 45);
            QVERIFY2(qAbs(inside.red() - 110 * 100 / 255) <= 2 && qAbs(inside.green() - 174 * 100 / 255) <= 2
                         && qAbs(inside.blue() - 237 * 100 / 255) <= 2,
                     qPrintable(inside.name(QColor::HexArgb)));
            QCOMPARE(shot.pixel(5, 5) & 0xFFFFFF, 0u);
        }
        QTest::mouseRelease(&view, Qt::MiddleButton, Qt::NoModifier, QPoint(20, 10));
        QVERIFY(view.selection().isEmpty());
    }

    // The main view logs the driver's messages and starts the renderer once;
    // a wire view beside it draws the outlines of the default room.
    void mainAndWireView()
    {
        AllLines log;
        QWidget frame;
        frame.resize(320, 100);
        auto *view = new OpenGLWidget(OpenGLWidget::MainView, &frame);
        view->setGeometry(0, 0, 160, 100);
        auto *top = new OpenGLWidget(OpenGLWidget::TopView, &frame);
        top->setGeometry(160, 0, 160, 100);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTRY_VERIFY(CEngine::instance()->isInitialized());
        QVERIFY(view->debugLogger());
        QVERIFY(view->debugLogger()->isLogging());
        QCOMPARE(view->caption()->text(), QString());
        QCOMPARE(CEngine::instance()->widget(), view);
        QCOMPARE(CEngine::instance()->camera(), view->gizmo()->camera());
        QVERIFY(!log.lines.contains(QStringLiteral("Init engine failed")));
        QCOMPARE(CEngine::instance()->viewWidth(), 160.0f);

        view->makeCurrent();
        CKoProject::instance()->newProject();
        QVERIFY(!CKoProject::instance()->objects3D().isEmpty());
        CKoProject::instance()->setTransformsDirty(true);
        CEngine::instance()->animate();
        // The camera glides into its view over a few frames.
        int white = 0;
        for (int frame = 0; frame < 40; ++frame) {
            top->update();
            const QImage outlines = top->grabFramebuffer();
            white = 0;
            for (int y = 0; y < outlines.height(); ++y)
                for (int x = 0; x < outlines.width(); ++x)
                    white += (outlines.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        }
        // At this small size the room is wider than the view: the floor's
        // diagonal crosses it.
        QVERIFY2(white > 0, qPrintable(QString::number(white)));
        // While the scene may not be drawn (a question over a project being
        // saved) the wire view keeps its picture instead of going blank.
        const QImage before = top->grabFramebuffer();
        {
            CSceneLockGuard saving(true, true);
            top->update();
            QCOMPARE(top->grabFramebuffer(), before);
        }

        // R loads every program again.
        log.lines.clear();
        QTest::keyClick(view, Qt::Key_R);
        QVERIFY(log.lines.contains(QStringLiteral("ReloadShader")));
        view->makeCurrent();
        delete CKoProject::instance();
        CEngine::instance()->releaseGL();
        view->doneCurrent();
    }

    // The main window names the graphics card and its OpenGL version once
    // the main view has started the renderer, shows the frame rate with the
    // render size, and a double click in a view shows it alone or brings the
    // others back.
    void mainWindowHearsTheViews()
    {
        Ko2_MainWindow window;
        window.initialize();
        auto *view = qobject_cast<OpenGLWidget *>(window.views().value(0));
        auto *top = qobject_cast<OpenGLWidget *>(window.views().value(1));
        QVERIFY(view && top);
        QCOMPARE(view->viewKind(), int(OpenGLWidget::MainView));
        QCOMPARE(top->viewKind(), int(OpenGLWidget::TopView));
        window.resize(400, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(CEngine::instance()->isInitialized());
        const auto texts = [&window] {
            QStringList all;
            for (const QLabel *label : window.findChildren<QLabel *>())
                all << label->text();
            return all;
        };
        QVERIFY(!CEngine::instance()->rendererName().isEmpty());
        QVERIFY2(texts().contains(CEngine::instance()->rendererName()), qPrintable(texts().join(QLatin1Char('|'))));
        QVERIFY(texts().contains(CEngine::instance()->glVersion()));
        view->update();
        const QRegularExpression frameRate(QStringLiteral("^\\d+ \\(%1x%2\\)$")
                                               .arg(qRound(CEngine::instance()->renderWidth()))
                                               .arg(qRound(CEngine::instance()->renderHeight())));
        QTRY_VERIFY2(!texts().filter(frameRate).isEmpty(), qPrintable(texts().join(QLatin1Char('|'))));
        window.setFrameRate(-1.0);
        QVERIFY(texts().filter(frameRate).isEmpty());

        // Only the build view has more than the one view to choose from.
        window.toggleViewMode();
        QVERIFY(top->isVisible());
        QTest::mouseDClick(top, Qt::LeftButton);
        QVERIFY(!view->isVisible());
        QVERIFY(top->isVisible());
        QTest::mouseDClick(top, Qt::LeftButton);
        QVERIFY(view->isVisible());

        view->makeCurrent();
        CEngine::instance()->releaseGL();
        view->doneCurrent();
    }
};

ZEN_TEST_MAIN(TestOpenGLWidget)
#include "tst_OpenGLWidget.moc"

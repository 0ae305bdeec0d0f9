/*
 * Hosts one OpenGL view of the stage, with a gizmo that owns the camera and handles the input. The
 * main view registers its camera and gizmo with the engine, starts the renderer and reports the
 * frame rate; the wire views only ask the running engine to draw through their own camera. Mouse,
 * wheel and key events are announced with inputPassed, request a redraw and then go to the gizmo,
 * except for a middle-button drag while editing, which draws a rubber band here. Presses, moves
 * and releases are dropped while the render lock is held.
 */
#include "OpenGLWidget.h"

#include "CCamera.h"
#include "CEngine.h"
#include "CGizmo.h"
#include "CKoProject.h"
#include "CKorvo2AppBase.h"
#include "CPickingBuffer.h"
#include "CSceneLock.h"
#include "ILogger.h"
#include "Ko2_MainWindowBase.h"
#include "Ko2_Style.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLDebugLogger>
#include <QOpenGLFunctions>
#include <QPainter>

OpenGLWidget::OpenGLWidget(int viewKind, QWidget *parent)
    : QOpenGLWidget(parent)
    , m_viewKind(viewKind)
    , m_gizmo(new CGizmo(this))
{
    // A plain widget takes no keyboard focus; with StrongFocus a click or the Tab key gives it,
    // and keyPressEvent() gets its keys.
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // A wire view keeps its last picture while the scene may not be drawn
    // (a question over a half-saved project): without this Qt gives it a
    // fresh, empty frame at every paint.
    if (m_viewKind != MainView)
        setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    // The format has to be set before the widget creates its context, hence here and not in
    // initializeGL(). The debug option is what lets the main view's logger receive messages.
    QSurfaceFormat format;
    format.setVersion(3, 2);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    if (m_viewKind == MainView)
        format.setOption(QSurfaceFormat::DebugContext);
    setFormat(format);
    m_gizmo->setViewKind(m_viewKind);
    // The top view looks down on the stage from straight above its centre.
    if (m_viewKind == TopView) {
        CCamera *camera = m_gizmo->camera();
        camera->setPosition(QVector3D(camera->position().x(), 0.0f, camera->position().z()));
    }
}

OpenGLWidget::~OpenGLWidget()
{
    // The engine holds plain pointers to the gizmo and its camera, so they are cleared before the
    // gizmo is deleted. The comparisons keep a closing wire view from unhooking the main view.
    if (CEngine::instance()->gizmo() == m_gizmo)
        CEngine::instance()->setGizmo(nullptr);
    // The renderer keeps the main view's camera too, which goes with the
    // gizmo below.
    if (CEngine::instance()->camera() == m_gizmo->camera())
        CEngine::instance()->setCamera(nullptr);
    // The picking buffer and the drawers live in this view's context, and
    // so does everything the renderer made for the main view: released
    // here, a later main view starts the renderer afresh instead of freeing
    // textures of a context that is gone.
    if (context()) {
        makeCurrent();
        delete m_gizmo;
        if (CEngine::instance()->widget() == this)
            CEngine::instance()->releaseGL();
        doneCurrent();
    } else {
        delete m_gizmo;
    }
}

QColor OpenGLWidget::selectionFill(const QColor &selection)
{
    // Each channel is halved and lifted by 110, which gives a paler tone, and the alpha of 100
    // lets the scene show through. The colour (0, 128, 255) becomes (110, 174, 237).
    const auto channel = [](int value) { return value / 2 < 145 ? value / 2 + 110 : 255; };
    return QColor(channel(selection.red()), channel(selection.green()), channel(selection.blue()), 100);
}

void OpenGLWidget::initializeGL()
{
    if (m_viewKind != MainView)
        return;
    m_logger = new QOpenGLDebugLogger(this);
    if (m_logger->initialize()) {
        m_logger->disableMessages(QOpenGLDebugMessage::AnySource, QOpenGLDebugMessage::OtherType,
                                  QOpenGLDebugMessage::AnySeverity);
        // loggedMessages() empties the driver's log, so what came up before logging started is
        // collected once here and reported as one text. From startLogging() on, messages arrive
        // through the signal, synchronously within the GL call that caused them.
        const QList<QOpenGLDebugMessage> early = m_logger->loggedMessages();
        connect(m_logger, &QOpenGLDebugLogger::messageLogged, this, &OpenGLWidget::messageLogged);
        m_logger->startLogging(QOpenGLDebugLogger::SynchronousLogging);
        if (!early.isEmpty()) {
            QString text = QStringLiteral("Debug messages logged on startup:");
            for (const QOpenGLDebugMessage &message : early)
                text += QLatin1Char('\n') + message.message();
            ILogger::logToAll(LogLevel::Debug, text);
        }
    }
    CEngine *engine = CEngine::instance();
    // Both pointers are taken back in the destructor.
    engine->setCamera(m_gizmo->camera());
    engine->setGizmo(m_gizmo);
    CKoProject::instance()->applyKeptCamera();
    if (!engine->init(this))
        ILogger::logToAll(LogLevel::Warning, QStringLiteral("Init engine failed"));
    if (Ko2_MainWindowBase *window = Ko2_MainWindowBase::instance())
        window->updateRendererInfo();
    if (CKorvo2AppBase *app = CKorvo2AppBase::instance())
        app->setupLink();
}

void OpenGLWidget::resizeGL(int width, int height)
{
    if (m_viewKind == MainView)
        CEngine::instance()->setViewportSize(width, height, float(devicePixelRatioF()));
    // The caption is created at the first resize and only moved by later ones. The range test
    // keeps the kind inside the table; the main view gets an empty text.
    if (!m_caption) {
        static const char *const captions[] = {"", QT_TR_NOOP("Top view"), QT_TR_NOOP("Right view"),
                                               QT_TR_NOOP("Front view")};
        m_caption = new QLabel(m_viewKind > 0 && m_viewKind < 4 ? tr(captions[m_viewKind]) : QString(), this);
        m_caption->show();
    }
    m_caption->move(5, height - 25);
    m_gizmo->setPickingBuffer(new CPickingBuffer(m_gizmo, width, height));
    update();
}

void OpenGLWidget::paintGL()
{
    CEngine *engine = CEngine::instance();
    if (m_viewKind == MainView) {
        engine->Render();
    } else {
        // The direction is set again at every paint, so a wire view keeps looking along its axis
        // whatever happened to its camera in between.
        CCamera *camera = m_gizmo->camera();
        if (m_viewKind == TopView)
            camera->viewFromTop();
        else if (m_viewKind == RightView)
            camera->viewFromRight();
        else
            camera->viewFromFront();
        if (engine->isInitialized()) {
            // Returning before anything is drawn leaves the previous picture standing, which works
            // because of the PartialUpdate behaviour set in the constructor.
            if (!isRenderUnlocked())
                return;
            engine->renderWireframe(this, camera);
            m_gizmo->drawSideView();
        } else {
            // With PartialUpdate Qt does not clear the frame, so until the renderer is up the view
            // clears itself.
            QOpenGLFunctions *gl = context()->functions();
            gl->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
    }
    if (!m_selection.isEmpty()) {
        const QColor colour = Ko2_Style::instance() ? Ko2_Style::instance()->selectionRectColor : QColor(0, 128, 255);
        // The painter is opened after the scene's GL calls, so the rubber band lies on top of the
        // picture.
        QPainter painter(this);
        painter.setPen(QPen(colour, 2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(selectionFill(colour));
        painter.drawPath(m_selection);
    }
    if (m_viewKind == MainView) {
        if (Ko2_MainWindowBase *window = Ko2_MainWindowBase::instance())
            window->setFrameRate(engine->framesPerSecond());
    }
}

void OpenGLWidget::messageLogged(const QOpenGLDebugMessage &message)
{
    qDebug() << message;
}

void OpenGLWidget::mousePressEvent(QMouseEvent *event)
{
    if (!isRenderUnlocked())
        return;
    // A new press drops the old rubber band and sets the corner from which mouseMoveEvent() spans
    // the next one.
    m_selection = QPainterPath();
    m_pressPos = event->pos();
    emit inputPassed(int(event->type()));
    CEngine::instance()->requestRedraw(this);
    makeCurrent();
    m_gizmo->onMousePress(event);
    doneCurrent();
    QOpenGLWidget::mousePressEvent(event);
}

void OpenGLWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!isRenderUnlocked())
        return;
    // The comparison is exact: the middle button must be the only one held. Such a move is not
    // passed to the gizmo and emits no inputPassed. normalized() lets the band be drawn up or to
    // the left as well.
    if (m_gizmo->isEditing() && event->buttons() == Qt::MiddleButton) {
        m_selection = QPainterPath();
        m_selection.addRect(QRect(m_pressPos, event->pos()).normalized());
        update();
    } else {
        emit inputPassed(int(event->type()));
        CEngine::instance()->requestRedraw(this);
        m_gizmo->onMouseMove(event);
    }
    QOpenGLWidget::mouseMoveEvent(event);
}

void OpenGLWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isRenderUnlocked())
        return;
    emit inputPassed(int(event->type()));
    CEngine::instance()->requestRedraw(this);
    // The gizmo sees the release first, while selection() still returns the band; only then is it
    // cleared.
    m_gizmo->onMouseRelease(event);
    m_selection = QPainterPath();
    update();
    QOpenGLWidget::mouseReleaseEvent(event);
}

void OpenGLWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit inputPassed(int(event->type()));
    CEngine::instance()->requestRedraw(this);
    if (Ko2_MainWindowBase *window = Ko2_MainWindowBase::instance())
        window->toggleViewMaximized(this);
    // Qt's default handler for a double click calls mousePressEvent(), so the gizmo also receives
    // this event as a press, provided the render lock allows it.
    QOpenGLWidget::mouseDoubleClickEvent(event);
}

void OpenGLWidget::wheelEvent(QWheelEvent *event)
{
    emit inputPassed(int(event->type()));
    CEngine::instance()->requestRedraw(this);
    m_gizmo->onWheel(event);
    update();
    QOpenGLWidget::wheelEvent(event);
}

void OpenGLWidget::keyPressEvent(QKeyEvent *event)
{
    emit inputPassed(int(event->type()));
    CEngine::instance()->requestRedraw(this);
    m_gizmo->onKeyPress(event);
    update();
    // The base handler ignores the event, so a key the gizmo has already seen still travels on to
    // the parent widget. The wheel handler above ends the same way.
    QOpenGLWidget::keyPressEvent(event);
}

/*
 * Shows the model in an OpenGL widget that turns by itself and can be spun by dragging. Once the
 * context and shaders are set up, a timer advances the rotation and asks for a repaint, and
 * paintGL builds the view from that rotation and draws the listed parts. A release of the mouse
 * adds speed that the ticks wear off. If no suitable context comes up, the widget hides itself and
 * the timer is not started.
 */
#include "Preview3DOpenGLWidget.h"

#include "CPreview3D2.h"
#include "Preview3DEngine.h"

#include <QDebug>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLDebugMessage>
#include <QOpenGLFunctions>
#include <QTimerEvent>
#include <QVector2D>

// The library is static: its resources register only when asked to.
static void Preview3DOpenGLWidget_initResources()
{
    // A static local runs the registration once, however many widgets are made. The function
    // stands outside the namespace because Q_INIT_RESOURCE does not work inside one.
    static const bool done = [] {
        Q_INIT_RESOURCE(preview);
        return true;
    }();
    Q_UNUSED(done);
}

namespace Preview3D {

namespace {

constexpr int Preview3DOpenGLWidget_tickMs = 12;

} // namespace

Preview3DOpenGLWidget::Preview3DOpenGLWidget(CPreview3D2 *container)
{
    Q_UNUSED(container);
    setFormat(surfaceFormat());
}

Preview3DOpenGLWidget::~Preview3DOpenGLWidget()
{
    // Removing shaders needs the context current; without a finished initializeGL there is nothing
    // to remove.
    if (m_initialized && context()) {
        makeCurrent();
        m_program.removeAllShaders();
        doneCurrent();
    }
}

// This is a request that the driver may not meet, so initializeGL checks the format it really got.
QSurfaceFormat Preview3DOpenGLWidget::surfaceFormat()
{
    QSurfaceFormat format;
    format.setVersion(3, 2);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setOption(QSurfaceFormat::DebugContext);
    return format;
}

void Preview3DOpenGLWidget::messageLogged(const QOpenGLDebugMessage &message)
{
    qDebug() << message;
}

void Preview3DOpenGLWidget::failWithoutContext(const QString &reason)
{
    // The preview is a convenience of one dialog: without it the user keeps
    // working, with the project and its unsaved changes intact.
    qWarning().noquote() << QStringLiteral("The fixture 3D preview is off:") << reason;
    // Keeps paintEvent from reporting the failure a second time.
    m_failed = true;
    hide();
}

void Preview3DOpenGLWidget::initializeGL()
{
    QOpenGLContext *current = QOpenGLContext::currentContext();
    if (!current || !current->isValid()) {
        failWithoutContext(QStringLiteral("no OpenGL context"));
        return;
    }
    const QSurfaceFormat made = current->format();
    // Major and minor are joined into one number: 3.1 gives 31 and is refused, 4.1 gives 41 and
    // passes.
    if (made.majorVersion() * 10 + made.minorVersion() < 32 || current->isOpenGLES()) {
        failWithoutContext(QStringLiteral("OpenGL %1.%2 only, 3.2 is needed")
                               .arg(made.majorVersion())
                               .arg(made.minorVersion()));
        return;
    }
    Preview3DOpenGLWidget_initResources();
    if (!m_program.addShaderFromSourceFile(QOpenGLShader::Vertex, QStringLiteral(":/preview/preview.vert"))
        || !m_program.addShaderFromSourceFile(QOpenGLShader::Fragment, QStringLiteral(":/preview/preview.frag")))
        close();
    m_program.bindAttributeLocation("vertex", 0);
    m_program.bindAttributeLocation("normal", 1);
    if (!m_program.link() || !m_program.bind())
        close();
    m_initialized = true;
    m_timer.start(Preview3DOpenGLWidget_tickMs, this);
    emit initDone();
}

void Preview3DOpenGLWidget::resizeGL(int w, int h)
{
    m_projection.setToIdentity();
    // A view squeezed to no height still gets a finite projection.
    m_projection.perspective(45.0f, float(w) / float(qMax(h, 1)), 0.01f, 100.0f);
}

void Preview3DOpenGLWidget::paintGL()
{
    QOpenGLFunctions *gl = context()->functions();
    gl->glEnable(GL_DEPTH_TEST);
    gl->glEnable(GL_CULL_FACE);
    gl->glCullFace(GL_BACK);
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!m_program.isLinked())
        return;

    // The calls read in reverse for a vertex: it is scaled, then rotated, then moved 5 units away
    // from the viewer. A fit scale of 10 leaves the model at its own size.
    QMatrix4x4 view;
    view.translate(0.0f, 0.0f, -5.0f);
    view.rotate(m_rotation);
    view.scale(m_fitScale / 10.0f);
    m_program.bind();
    // The light sits with the viewer, so it turns against the model.
    m_program.setUniformValue("g_cameraPosition", m_rotation.inverted().rotatedVector(QVector3D(0.0f, -30.0f, 50.0f)));
    const QMatrix4x4 viewProjection = m_projection * view;
    // Nodes without an engine object, or with one of another kind, come out of the cast as null
    // and are skipped.
    for (CKoObject *object : qAsConst(m_drawList)) {
        if (auto *engine = dynamic_cast<CEngineObject3D *>(object->engine))
            engine->draw(&m_program, false, viewProjection);
    }
}

void Preview3DOpenGLWidget::paintEvent(QPaintEvent *event)
{
    // The base class goes first because it may run initializeGL, which sets one of the two flags
    // tested next.
    QOpenGLWidget::paintEvent(event);
    // Without a context that could be made, initializeGL never comes.
    if (!m_initialized && !m_failed && (!context() || !context()->isValid()))
        failWithoutContext(QStringLiteral("no OpenGL context could be made"));
}

// Each tick keeps 99% of the spin, in degrees per tick. A speed of 1 falls below 0.01 and stops
// after about 460 ticks, some 5.5 seconds. The new turn is multiplied on the left, so it goes
// about the viewer's axes and not the model's.
void Preview3DOpenGLWidget::tick()
{
    m_spinSpeed *= 0.99;
    if (m_spinSpeed < 0.01)
        m_spinSpeed = 0.0;
    else
        m_rotation = QQuaternion::fromAxisAndAngle(m_spinAxis, float(m_spinSpeed)) * m_rotation;
    // The steady turn is independent of the spin: 720 ticks, under 9 seconds, make a full circle.
    m_rotation = QQuaternion::fromAxisAndAngle(0.0f, 1.0f, 0.0f, 0.5f) * m_rotation;
    update();
}

void Preview3DOpenGLWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer.timerId())
        tick();
    else
        QOpenGLWidget::timerEvent(event);
}

void Preview3DOpenGLWidget::mousePressEvent(QMouseEvent *event)
{
    m_pressPosition = event->localPos();
}

// The axis lies across the drag: a move of 30 right and 40 down gives the axis (0.8, 0.6, 0) and
// adds 0.5 to the speed. The old axis is blended in by its remaining speed. A click without
// movement adds nothing.
void Preview3DOpenGLWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QVector2D d(event->localPos() - m_pressPosition);
    const QVector3D n = QVector3D(d.y(), d.x(), 0.0f).normalized();
    const double a = double(d.length()) / 100.0;
    m_spinAxis = (m_spinAxis * float(m_spinSpeed) + n * float(a)).normalized();
    m_spinSpeed += a;
}

// The base version would pass this on to mousePressEvent, so the empty body leaves the press
// position as it was.
void Preview3DOpenGLWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
}

void Preview3DOpenGLWidget::mouseMoveEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
}

void Preview3DOpenGLWidget::wheelEvent(QWheelEvent *event)
{
    Q_UNUSED(event);
}

} // namespace Preview3D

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

namespace Preview3D {

namespace {

const char *const Preview3DOpenGLWidget_vertexSource = R"(#version 330
uniform mat4 g_modelViewProjectionMat;
uniform mat4 g_worldMat;
uniform mat3 g_normaldMat;
layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec3 vertexNormal;
layout(location = 2) in vec2 vertexTexCoord;
out vec3 normal;
out vec3 position;
void main()
{
    gl_Position = g_modelViewProjectionMat * vec4(vertexPosition, 1.0);
    normal = g_normaldMat * vertexNormal;
    position = (g_worldMat * vec4(vertexPosition, 1.0)).xyz;
}
)";

const char *const Preview3DOpenGLWidget_fragmentSource = R"(#version 330
uniform vec3 g_cameraPosition;
uniform vec3 g_ambientLightColor;
uniform vec3 g_diffuseColor;
in vec3 normal;
in vec3 position;
out vec4 fragColor;
void main()
{
    vec3 N = normalize(normal);
    vec3 L = normalize(position - g_cameraPosition);
    float d = clamp(dot(N, -L), 0.0, 1.0);
    fragColor = vec4(vec3(0.39, 0.39, 0.39) * d + vec3(0.06, 0.06, 0.06), 1.0);
}
)";

constexpr int Preview3DOpenGLWidget_tickMs = 12;

} // namespace

Preview3DOpenGLWidget::Preview3DOpenGLWidget(CPreview3D2 *container)
{
    Q_UNUSED(container);
    setFormat(surfaceFormat());
}

Preview3DOpenGLWidget::~Preview3DOpenGLWidget()
{
    if (m_initialized && context()) {
        makeCurrent();
        m_program.removeAllShaders();
        doneCurrent();
    }
}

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
    if (made.majorVersion() * 10 + made.minorVersion() < 32 || current->isOpenGLES()) {
        failWithoutContext(QStringLiteral("OpenGL %1.%2 only, 3.2 is needed")
                               .arg(made.majorVersion())
                               .arg(made.minorVersion()));
        return;
    }
    if (!m_program.addShaderFromSourceCode(QOpenGLShader::Vertex, Preview3DOpenGLWidget_vertexSource)
        || !m_program.addShaderFromSourceCode(QOpenGLShader::Fragment, Preview3DOpenGLWidget_fragmentSource))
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

    QMatrix4x4 view;
    view.translate(0.0f, 0.0f, -5.0f);
    view.rotate(m_rotation);
    view.scale(m_fitScale / 10.0f);
    m_program.bind();
    // The light sits with the viewer, so it turns against the model.
    m_program.setUniformValue("g_cameraPosition", m_rotation.inverted().rotatedVector(QVector3D(0.0f, -30.0f, 50.0f)));
    const QMatrix4x4 viewProjection = m_projection * view;
    for (CKoObject *object : qAsConst(m_drawList)) {
        if (auto *engine = dynamic_cast<CEngineObject3D *>(object->engine))
            engine->draw(&m_program, false, viewProjection);
    }
}

void Preview3DOpenGLWidget::paintEvent(QPaintEvent *event)
{
    QOpenGLWidget::paintEvent(event);
    // Without a context that could be made, initializeGL never comes.
    if (!m_initialized && !m_failed && (!context() || !context()->isValid()))
        failWithoutContext(QStringLiteral("no OpenGL context could be made"));
}

void Preview3DOpenGLWidget::tick()
{
    m_spinSpeed *= 0.99;
    if (m_spinSpeed < 0.01)
        m_spinSpeed = 0.0;
    else
        m_rotation = QQuaternion::fromAxisAndAngle(m_spinAxis, float(m_spinSpeed)) * m_rotation;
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

void Preview3DOpenGLWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QVector2D d(event->localPos() - m_pressPosition);
    const QVector3D n = QVector3D(d.y(), d.x(), 0.0f).normalized();
    const double a = double(d.length()) / 100.0;
    m_spinAxis = (m_spinAxis * float(m_spinSpeed) + n * float(a)).normalized();
    m_spinSpeed += a;
}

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

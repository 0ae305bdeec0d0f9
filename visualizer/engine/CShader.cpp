/*
 * Builds the renderer's shader programs from pairs of source files and binds textures to their
 * samplers. CShaderSet registers the embedded sources, then compiles and links one CShader per
 * listed name and keeps it in a map that owns it. Reloading runs the same path and swaps each
 * entry. The three bind functions share one helper that sets the texture unit, the sampling state
 * and the sampler uniform.
 */
#include "CShader.h"

#include "CEngine.h"
#include "ILogger.h"
#include "QBorderlessMessageBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_1>

CShader::CShader(const QString &name)
    : m_name(name)
{
}

CShader::~CShader()
{
    release();
    // The shaders were made without a parent: the program is their owner.
    const QList<QOpenGLShader *> attached = shaders();
    // Removing the shaders empties the program's own list, which is why it was copied first;
    // deletion follows once they are detached.
    removeAllShaders();
    qDeleteAll(attached);
}

// The library is static: its resources register only when asked to.
static void CShaderSet_initResources()
{
    // The static initialiser runs once, however many sets are constructed.
    static const bool done = [] {
        Q_INIT_RESOURCE(shaders);
        return true;
    }();
    Q_UNUSED(done);
}

CShaderSet::CShaderSet()
    : m_folder(QStringLiteral(":/shader/"))
{
    // The sources live under a resource path, so registration has to come before the first load.
    CShaderSet_initResources();
    reloadShaders();
}

CShaderSet::~CShaderSet()
{
    qDeleteAll(m_programs);
}

// Each name is both the map key and the base name of two files: "picking" loads picking.vert and
// picking.frag. A new entry therefore needs both sources.
const QStringList &CShaderSet::programNames()
{
    static const QStringList names = {
        QStringLiteral("gBufferClear"),
        QStringLiteral("gBuffer"),
        QStringLiteral("spotlightTexture"),
        QStringLiteral("spotlightFocusTexture"),
        QStringLiteral("spotlightBeamFront"),
        QStringLiteral("spotlightBeamFrontCamInside"),
        QStringLiteral("spotlightBeamFill"),
        QStringLiteral("spotlightProjection"),
        QStringLiteral("fsquad"),
        QStringLiteral("sceneLight"),
        QStringLiteral("sceneObject"),
        QStringLiteral("picking"),
        QStringLiteral("bulbs"),
        QStringLiteral("HDRPost"),
        QStringLiteral("HDRFinal"),
        QStringLiteral("gizmo"),
        QStringLiteral("gizmoBox"),
        QStringLiteral("gizmoGrid"),
        QStringLiteral("wireView"),
        QStringLiteral("shadow"),
        QStringLiteral("fxaa"),
        QStringLiteral("bloom"),
        QStringLiteral("compose"),
        QStringLiteral("pointLight"),
    };
    return names;
}

void CShaderSet::reloadShaders()
{
    for (const QString &name : programNames()) {
        // The replacement is built before the old program is deleted. On the first load the map
        // has no entry, and deleting the null it returns does nothing. Pointers obtained from
        // program() before a reload are invalid afterwards.
        CShader *loaded = loadProgram(name);
        // Nothing holds a program across frames, so the old one can go.
        delete m_programs.value(name);
        m_programs.insert(name, loaded);
    }
    ILogger::logToAll(LogLevel::Debug, QStringLiteral("ReloadShader"));
}

// Returns a new program that the caller owns; it is not entered in the map here. Compile and link
// results are not passed on, so a caller that needs them must ask the program itself.
CShader *CShaderSet::loadProgram(const QString &name)
{
    auto *vertex = new QOpenGLShader(QOpenGLShader::Vertex);
    compileShaderFile(vertex, m_folder + name + QStringLiteral(".vert"));
    auto *fragment = new QOpenGLShader(QOpenGLShader::Fragment);
    compileShaderFile(fragment, m_folder + name + QStringLiteral(".frag"));
    auto *program = new CShader(name);
    program->addShader(vertex);
    program->addShader(fragment);
    program->link();
    return program;
}

bool CShaderSet::compileShaderFile(QOpenGLShader *shader, const QString &path)
{
    for (;;) {
        // Each turn reads the file again, so Retry compiles its current contents.
        if (shader->compileSourceFile(path))
            return true;
        const QString fileName = QFileInfo(path).fileName();
        const QString log = shader->log();
        const QDialogButtonBox::StandardButton answer = QBorderlessMessageBox::warning(
            QApplication::activeWindow(), QStringLiteral("Shader compile error"), fileName + QStringLiteral(":\n") + log,
            QDialogButtonBox::Retry | QDialogButtonBox::Cancel);
        // Any answer other than Retry ends the loop, including closing the box without choosing
        // it.
        if (answer != QDialogButtonBox::Retry)
            return false;
    }
}

// The program must be bound, because setUniformValue writes to the current one. The given unit
// stays active afterwards.
static void CShader_bind(QOpenGLShaderProgram *program, const char *uniform, int unit, GLenum target,
                         GLuint texture, GLenum wrap, GLenum filter)
{
    QOpenGLFunctions_3_1 *gl = CEngine::instance()->gl();
    gl->glActiveTexture(GL_TEXTURE0 + unit);
    gl->glBindTexture(target, texture);
    // Wrap and filter are stored in the texture object bound just above, so they stay with that
    // texture for later uses too.
    gl->glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    gl->glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    if (target == GL_TEXTURE_3D)
        gl->glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
    gl->glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    // Magnifying accepts only GL_NEAREST or GL_LINEAR, so the shared filter cannot be a mipmap
    // mode.
    gl->glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
    // A sampler takes the unit number, not the texture id: unit 2 means GL_TEXTURE2 above and the
    // value 2 here.
    program->setUniformValue(uniform, unit);
}

void bindTexture2D(QOpenGLShaderProgram *program, const char *uniform, int unit, GLuint texture, GLenum wrap,
                   GLenum filter)
{
    CShader_bind(program, uniform, unit, GL_TEXTURE_2D, texture, wrap, filter);
}

// Samples the framebuffer's first colour attachment; the pointer is dereferenced, so it must not
// be null.
void bindFramebufferTexture(QOpenGLShaderProgram *program, const char *uniform, int unit,
                            const QOpenGLFramebufferObject *framebuffer, GLenum wrap, GLenum filter)
{
    CShader_bind(program, uniform, unit, GL_TEXTURE_2D, framebuffer->texture(), wrap, filter);
}

void bindTexture3D(QOpenGLShaderProgram *program, const char *uniform, int unit, GLuint texture, GLenum wrap,
                   GLenum filter)
{
    CShader_bind(program, uniform, unit, GL_TEXTURE_3D, texture, wrap, filter);
}

#pragma once

#include "CEngine.h"
#include "ILogger.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_1>
#include <QOpenGLShaderProgram>
#include <QProcess>
#include <QtTest>

#include <memory>

// An OpenGL 3.2 core context on an offscreen surface, adopted by the engine
// as its main view's, and a small program that reads the inputs and
// uniforms the meshes feed. Made in initTestCase: a machine that cannot make
// the context fails the test rather than skipping it.
class GlRig
{
public:
    bool make(QString &error)
    {
        QSurfaceFormat format;
        format.setVersion(3, 2);
        format.setProfile(QSurfaceFormat::CoreProfile);
        format.setDepthBufferSize(24);
        surface.setFormat(format);
        surface.create();
        context.setFormat(format);
        if (!context.create() || !context.makeCurrent(&surface)) {
            error = QStringLiteral("no OpenGL 3.2 core context");
            return false;
        }
        const QSurfaceFormat made = context.format();
        if (made.majorVersion() * 10 + made.minorVersion() < 32) {
            error = QStringLiteral("OpenGL %1.%2 only").arg(made.majorVersion()).arg(made.minorVersion());
            return false;
        }
        if (!CEngine::instance()->initializeGL()) {
            error = QStringLiteral("no OpenGL 3.1 function table");
            return false;
        }
        CEngine::instance()->setRenderSize(128.0f, 128.0f);
        gl = CEngine::instance()->gl();
        program.addShaderFromSourceCode(QOpenGLShader::Vertex, R"(#version 150
in vec3 vertexPosition;
in vec3 vertexNormal;
in vec2 vertexTexCoord;
uniform mat4 g_modelViewProjectionMat;
uniform vec4 g_uvAdjust;
out vec2 uv;
out float lit;
void main()
{
    uv = (vertexTexCoord + g_uvAdjust.zw) * g_uvAdjust.xy;
    lit = 0.5 + 0.5 * abs(normalize(vertexNormal + vec3(0.0, 0.0, 1e-6)).z);
    gl_Position = g_modelViewProjectionMat * vec4(vertexPosition, 1.0);
})");
        program.addShaderFromSourceCode(QOpenGLShader::Fragment, R"(#version 150
in vec2 uv;
in float lit;
uniform sampler2D g_diffuseTexture;
uniform vec3 g_diffuseColor;
uniform vec3 g_ambientLightColor;
out vec4 colour;
void main()
{
    colour = vec4(texture(g_diffuseTexture, uv).rgb * g_diffuseColor * lit + g_ambientLightColor * 0.0, 1.0);
})");
        if (!program.link()) {
            error = program.log();
            return false;
        }
        target = std::make_unique<QOpenGLFramebufferObject>(128, 128, QOpenGLFramebufferObject::Depth);
        return true;
    }

    // Clears the target to the clear colour, ready for a draw.
    void begin()
    {
        target->bind();
        gl->glViewport(0, 0, 128, 128);
        gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl->glEnable(GL_DEPTH_TEST);
        gl->glDisable(GL_CULL_FACE);
        program.bind();
        program.setUniformValue("g_diffuseColor", QVector3D(1.0f, 1.0f, 1.0f));
        program.setUniformValue("g_uvAdjust", QVector4D(1.0f, 1.0f, 0.0f, 0.0f));
    }

    // The pixels that are not the clear colour.
    int drawnPixels(QImage *picture = nullptr)
    {
        program.release();
        const QImage image = target->toImage();
        target->release();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += (image.pixel(x, y) & 0xFFFFFF) != 0;
        if (picture)
            *picture = image;
        return count;
    }

    // Says which driver draws, so that a run on another one shows in the log.
    static void printDriver()
    {
        QProcess glxinfo;
        glxinfo.start(QStringLiteral("glxinfo"), {QStringLiteral("-B")});
        if (!glxinfo.waitForFinished(30000)) {
            qInfo("glxinfo -B did not run: %s", qPrintable(glxinfo.errorString()));
            return;
        }
        for (const QByteArray &line : glxinfo.readAllStandardOutput().split('\n')) {
            if (line.contains("renderer string") || line.contains("core profile version"))
                qInfo("glxinfo -B: %s", line.trimmed().constData());
        }
    }

    void release()
    {
        target.reset();
        CEngine::instance()->releaseGL();
        context.doneCurrent();
    }

    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLShaderProgram program;
    std::unique_ptr<QOpenGLFramebufferObject> target;
    QOpenGLFunctions_3_1 *gl = nullptr;
};

// Collects the visualizer's log while it lives.
class LogProbe : public ILogger
{
public:
    void log(const QString &text, int level) override
    {
        if (level == LogLevel::Warning)
            warnings << text;
        else if (level == LogLevel::Debug)
            debug << text;
    }
    QStringList warnings;
    QStringList debug;
};

#pragma once

#include "CCamera.h"
#include "CEngine.h"
#include "CKoProject.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_1>
#include <QOpenGLWidget>
#include <QSurfaceFormat>
#include <QTest>
#include <QVector4D>

#include <vector>

// The smallest main view: starts the engine and lets it draw.
class EngineView : public QOpenGLWidget
{
public:
    EngineView()
    {
        QSurfaceFormat format;
        format.setVersion(3, 2);
        format.setProfile(QSurfaceFormat::CoreProfile);
        format.setDepthBufferSize(24);
        setFormat(format);
        resize(120, 80);
    }
    bool started = false;
    bool drawFrames = true;

protected:
    void initializeGL() override { started = CEngine::instance()->init(this); }
    void resizeGL(int width, int height) override
    {
        CEngine::instance()->setViewportSize(width, height, float(devicePixelRatioF()));
    }
    void paintGL() override
    {
        if (drawFrames)
            CEngine::instance()->Render();
    }
};

// Shows the view with the renderer started but drawing no frames of its
// own, and leaves its context current; false when the renderer did not
// start.
inline bool startQuietView(EngineView &view)
{
    view.drawFrames = false;
    view.show();
    if (!QTest::qWaitForWindowExposed(&view) || !QTest::qWaitFor([&view] { return view.started; }))
        return false;
    view.makeCurrent();
    return true;
}

// Shows the view at 160 x 100 looking through the camera, waits until the
// renderer has started, makes the default room and leaves the view's
// context current; false when the renderer did not start.
inline bool startRoomView(EngineView &view, CCamera &camera)
{
    view.resize(160, 100);
    CEngine::instance()->setCamera(&camera);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view) || !QTest::qWaitFor([&view] { return view.started; }))
        return false;
    view.makeCurrent();
    CKoProject::instance()->newProject();
    return true;
}

// A target's pixel under a world point seen through the camera, as floats;
// the attachment picks one of a multi-target buffer.
inline QVector4D targetPixelAt(QOpenGLFramebufferObject *target, const CCamera &camera, const QVector3D &world,
                               GLenum attachment = GL_COLOR_ATTACHMENT0)
{
    const QVector3D ndc = camera.viewProjection().map(world);
    const int x = qBound(0, int((ndc.x() + 1.0f) / 2.0f * target->width()), target->width() - 1);
    const int y = qBound(0, int((ndc.y() + 1.0f) / 2.0f * target->height()), target->height() - 1);
    std::vector<float> texel(4, 0.0f);
    QOpenGLFunctions_3_1 *gl = CEngine::instance()->gl();
    target->bind();
    gl->glReadBuffer(attachment);
    gl->glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, texel.data());
    gl->glReadBuffer(GL_COLOR_ATTACHMENT0);
    target->release();
    return QVector4D(texel[0], texel[1], texel[2], texel[3]);
}

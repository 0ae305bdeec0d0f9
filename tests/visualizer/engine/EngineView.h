#pragma once

#include "CCamera.h"
#include "CEngine.h"
#include "CKoProject.h"

#include <QOpenGLWidget>
#include <QSurfaceFormat>
#include <QTest>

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

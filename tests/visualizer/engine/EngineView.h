#pragma once

#include "CEngine.h"

#include <QOpenGLWidget>
#include <QSurfaceFormat>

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

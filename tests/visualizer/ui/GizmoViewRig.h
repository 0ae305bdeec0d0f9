#pragma once

// What the gizmo's tests do to a main view: bring its picture up to date,
// find where a scene point shows, and send it the mouse.

#include "CCamera.h"
#include "CGizmo.h"
#include "CKoProject.h"
#include "OpenGLWidget.h"

#include <QApplication>
#include <QMouseEvent>

namespace gizmorig {

// Brings the world matrices and the picture up to date.
inline void settle(OpenGLWidget *view)
{
    CKoProject *project = CKoProject::instance();
    project->rebuildRenderLists();
    project->updateTransforms();
    for (int i = 0; i < 3; ++i)
        view->grabFramebuffer();
}

inline QPoint onScreen(const OpenGLWidget *view, const QVector3D &world)
{
    const QVector3D ndc = view->gizmo()->camera()->viewProjection().map(world);
    return QPoint(int((ndc.x() + 1.0f) / 2.0f * view->width()), int((1.0f - ndc.y()) / 2.0f * view->height()));
}

inline void mouse(OpenGLWidget *view, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                  Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, pos, view->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(view, &event);
}

} // namespace gizmorig

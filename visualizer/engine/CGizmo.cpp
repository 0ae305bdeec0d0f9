#include "CGizmo.h"

#include "CCamera.h"

CGizmo::CGizmo()
    : m_camera(new CCamera)
{
}

CGizmo::~CGizmo()
{
    delete m_camera;
}

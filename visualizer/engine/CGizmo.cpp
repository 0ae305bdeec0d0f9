#include "CGizmo.h"

#include "CCamera.h"
#include "CPickingBuffer.h"

CGizmo::CGizmo()
    : m_camera(new CCamera)
{
}

CGizmo::~CGizmo()
{
    delete m_pickingBuffer;
    delete m_camera;
}

void CGizmo::setPickingBuffer(CPickingBuffer *buffer)
{
    if (buffer == m_pickingBuffer)
        return;
    delete m_pickingBuffer;
    m_pickingBuffer = buffer;
}

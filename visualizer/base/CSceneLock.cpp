/*
 * Counts holds on the project and on rendering, each in its own counter that is free only at zero.
 */
#include "CSceneLock.h"

#include <QtGlobal>

namespace {
int sceneLockProjectCount = 0;
int sceneLockRenderCount = 0;
}

void lockProject()
{
    ++sceneLockProjectCount;
}

void unlockProject()
{
    --sceneLockProjectCount;
}

void lockRender()
{
    ++sceneLockRenderCount;
}

void unlockRender()
{
    --sceneLockRenderCount;
}

bool isProjectUnlocked()
{
    return sceneLockProjectCount == 0;
}

bool isRenderUnlocked()
{
    return sceneLockRenderCount == 0;
}

CSceneLockGuard::CSceneLockGuard(bool project, bool render)
    : m_project(project)
    , m_render(render)
{
    if (m_project)
        lockProject();
    if (m_render)
        lockRender();
}

CSceneLockGuard::~CSceneLockGuard()
{
    // Guards may nest: with two alive the count is 2, and the inner one's end leaves 1, still
    // locked.
    if (m_render)
        unlockRender();
    if (m_project)
        unlockProject();
}

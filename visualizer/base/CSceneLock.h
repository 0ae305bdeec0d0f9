#pragma once

// Counters that keep DMX input and rendering away from a scene being
// rebuilt. Modal questions inside a model change run nested event loops, so
// what they guard against is re-entry on the GUI thread, not other threads:
// they are plain counters and must only be touched on the GUI thread.
void lockProject();
void unlockProject();
void lockRender();
void unlockRender();
bool isProjectUnlocked();
bool isRenderUnlocked();

// Holds the chosen locks for its scope and releases exactly those.
class CSceneLockGuard
{
public:
    CSceneLockGuard(bool project, bool render);
    ~CSceneLockGuard();

    CSceneLockGuard(const CSceneLockGuard &) = delete;
    CSceneLockGuard &operator=(const CSceneLockGuard &) = delete;

private:
    bool m_project;
    bool m_render;
};

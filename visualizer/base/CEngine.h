#pragma once

#include <QtGlobal>

// The renderer singleton. Until the renderer itself lands it only counts the
// steps the render tick grants it, so that the tick's gating can be seen.
class CEngine
{
public:
    // Made on first use, so never null; deleting it releases the renderer.
    static CEngine *instance();
    ~CEngine();

    CEngine(const CEngine &) = delete;
    CEngine &operator=(const CEngine &) = delete;

    // One renderer step per render tick.
    void animate();
    quint64 animationSteps() const { return m_steps; }

private:
    CEngine() = default;

    quint64 m_steps = 0;
    static CEngine *s_instance;
};

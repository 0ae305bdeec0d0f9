#pragma once

class QPoint;

// The loop-marker state of a block view. Loop handles stay off in every
// block: the markers are drawn but never hovered, dragged or explained.
class QtTLLoopHandler
{
public:
    virtual ~QtTLLoopHandler() = default;

    virtual int loopIndexAt(const QPoint &pos) = 0;
    // Returns the previous count.
    virtual float setLoopCount(float count) = 0;
    virtual bool loopHandlesEnabled() const { return m_loopHandlesEnabled; }
    virtual void setCurrentLoop(int loop) { m_currentLoop = loop; }

    int currentLoop() const { return m_currentLoop; }
    float loopCount() const { return m_loopCount; }

protected:
    bool m_loopHandlesEnabled = false;
    int m_currentLoop = 0;
    float m_loopCount = 1.0f;
};

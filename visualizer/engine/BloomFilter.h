#pragma once

#include <QSize>

class QOpenGLFramebufferObject;

// The glow round bright lenses: a full-size average, a quarter-size
// reduction, a separable 9-tap blur and a final pass that lays the blurred
// light over the original.
class BloomFilter
{
public:
    // The engine's context must be current.
    explicit BloomFilter(const QSize &renderSize);
    ~BloomFilter();

    BloomFilter(const BloomFilter &) = delete;
    BloomFilter &operator=(const BloomFilter &) = delete;

    // From the source into the target, both of the render size; leaves the
    // viewport at the render size and the clear colour opaque black.
    void apply(QOpenGLFramebufferObject *source, QOpenGLFramebufferObject *target);

    QOpenGLFramebufferObject *buffer(int index) const { return m_buffers[index]; }

private:
    QSize m_size;
    QSize m_quarter;
    QOpenGLFramebufferObject *m_buffers[4] = {};
};

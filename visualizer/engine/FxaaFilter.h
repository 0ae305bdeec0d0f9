#pragma once

#include <memory>

class QOpenGLFramebufferObject;

// The final anti-aliasing. A program cannot sample the texture it draws
// into, so the filtered picture goes to a scratch buffer made like the image,
// and the two trade places rather than copy the picture back.
class FxaaFilter
{
public:
    FxaaFilter();
    ~FxaaFilter();

    // The image's own context must be current; the viewport is left at the
    // image's size. Afterwards image points at the filtered picture, a buffer
    // of the same size and format; the filter keeps the one it replaced.
    void apply(QOpenGLFramebufferObject *&image);

private:
    std::unique_ptr<QOpenGLFramebufferObject> m_scratch;
};

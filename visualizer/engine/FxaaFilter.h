#pragma once

#include <memory>

class QOpenGLFramebufferObject;

// The final anti-aliasing. A program cannot sample the texture it draws
// into, so the filtered picture goes to a scratch buffer of the image's size
// and is copied back.
class FxaaFilter
{
public:
    FxaaFilter();
    ~FxaaFilter();

    // The image's own context must be current; the viewport is left at the
    // image's size.
    void apply(QOpenGLFramebufferObject *image);

private:
    std::unique_ptr<QOpenGLFramebufferObject> m_scratch;
};

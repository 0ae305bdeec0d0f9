#pragma once

#include <QSize>

class BloomFilter;
class QOpenGLFramebufferObject;

// The lamp lenses of the stage, drawn over the scene's depth in the colour
// of their light, and the bloom made of them at high quality.
class GlowBuffers
{
public:
    // The engine's context must be current.
    explicit GlowBuffers(const QSize &renderSize);
    ~GlowBuffers();

    GlowBuffers(const GlowBuffers &) = delete;
    GlowBuffers &operator=(const GlowBuffers &) = delete;

    // Every visible lens part (an object whose first child is a light),
    // behind what the scene buffer's depth hides.
    void renderLenses(QOpenGLFramebufferObject *sceneBuffer);
    void applyBloom(BloomFilter *bloom);
    // The lens buffer draws on the scene buffer's own depth: it needs no
    // copy of it, and the lenses' depth stays in it for the passes after.
    void setSceneDepthShared(bool shared) { m_sceneDepthShared = shared; }

    QOpenGLFramebufferObject *lensBuffer() const { return m_lensBuffer; }
    QOpenGLFramebufferObject *bloomBuffer() const { return m_bloomBuffer; }
    // The lenses the last pass drew.
    int lensesDrawn() const { return m_lensesDrawn; }

private:
    QOpenGLFramebufferObject *m_lensBuffer;
    QOpenGLFramebufferObject *m_bloomBuffer;
    int m_lensesDrawn = 0;
    bool m_sceneDepthShared = false;
};

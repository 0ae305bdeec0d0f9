/*
 * Keeps layer images by frame and slot and deletes each one when its slot goes or is refilled. The
 * vectors hold plain pointers, so every path that shrinks them deletes the images first.
 */
#include "ColorFrameSet.h"

ColorFrameSet::~ColorFrameSet()
{
    clear();
}

void ColorFrameSet::clear()
{
    for (QVector<QImage *> &f : m_frames)
        qDeleteAll(f);
    m_frames.clear();
}

void ColorFrameSet::resize(int frameCount)
{
    // A negative count is treated as 0 and empties the set.
    frameCount = qMax(frameCount, 0);
    for (int f = frameCount; f < m_frames.size(); ++f)
        qDeleteAll(m_frames[f]);
    m_frames.resize(frameCount);
    for (QVector<QImage *> &f : m_frames) {
        for (int l = m_layers; l < f.size(); ++l)
            delete f[l];
        f.resize(m_layers);
    }
}

void ColorFrameSet::setLayers(int layers)
{
    // The limit keeps 256 from wrapping to 0 in the 8-bit field. Existing frames keep their slots
    // until the next resize().
    m_layers = quint8(qBound(0, layers, 255));
}

void ColorFrameSet::shrinkTo(int frameCount, int layers)
{
    // The layer count goes first because resize() trims each frame to it.
    setLayers(layers);
    resize(frameCount);
}

int ColorFrameSet::slotCount(int frame) const
{
    return frame >= 0 && frame < m_frames.size() ? m_frames.at(frame).size() : 0;
}

QImage *ColorFrameSet::image(int frame, int layer) const
{
    if (frame < 0 || frame >= m_frames.size())
        return nullptr;
    const QVector<QImage *> &f = m_frames.at(frame);
    return layer >= 0 && layer < f.size() ? f.at(layer) : nullptr;
}

void ColorFrameSet::setImage(int frame, int layer, QImage *image)
{
    // The image is taken over even when there is no such slot, so it is deleted here and the
    // caller must not use it afterwards.
    if (frame < 0 || frame >= m_frames.size() || layer < 0 || layer >= m_frames.at(frame).size()) {
        delete image;
        return;
    }
    QImage *&slot = m_frames[frame][layer];
    // Putting the same image back must not delete it.
    if (slot != image)
        delete slot;
    slot = image;
}

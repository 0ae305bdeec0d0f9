#pragma once

#include <QImage>
#include <QVector>

// One of the two frame stores of a colour effect: frames of layer images that
// hold palette references. The set owns its images.
class ColorFrameSet
{
public:
    ColorFrameSet() = default;
    ~ColorFrameSet();
    ColorFrameSet(const ColorFrameSet &) = delete;
    ColorFrameSet &operator=(const ColorFrameSet &) = delete;

    void clear();
    // New frames get empty slots; every frame gets exactly layers() slots.
    void resize(int frameCount);
    void setLayers(int layers);
    // Deletes the images that a smaller layout would drop, then takes it on.
    void shrinkTo(int frameCount, int layers);

    int frameCount() const { return m_frames.size(); }
    int layers() const { return m_layers; }
    int slotCount(int frame) const;

    QImage *image(int frame, int layer) const;
    // The set takes the image over; one already in the slot is deleted.
    void setImage(int frame, int layer, QImage *image);

    const QVector<QImage *> &frame(int f) const { return m_frames.at(f); }

private:
    QVector<QVector<QImage *>> m_frames;
    quint8 m_layers = 1;
};

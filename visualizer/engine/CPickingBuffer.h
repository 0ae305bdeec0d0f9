#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>

class CGizmo;
class CKoObject;
class QOpenGLFramebufferObject;

// What lies under the mouse in a 3D view: every selectable object drawn once
// more off screen in a colour that is its place in the list (plus one), with
// the depth beside it, and read back. The view keeps one at its own size.
class CPickingBuffer
{
public:
    // The view's context must be current.
    CPickingBuffer(CGizmo *controller, int width, int height);
    ~CPickingBuffer();

    CPickingBuffer(const CPickingBuffer &) = delete;
    CPickingBuffer &operator=(const CPickingBuffer &) = delete;

    // Draws the picture with the controller's camera and keeps the list;
    // frames of the main view wait meanwhile. The view's context must be
    // current.
    void render(const QList<CKoObject *> &objects);

    // The selectable owner of the object under the point, or null.
    CKoObject *objectAt(const QPoint &point) const;
    // 1 to 3 for the handle under the point, else 0.
    int gizmoHandleAt(const QPoint &point) const;
    // The normalised depth under the point; 0 outside.
    float depthAt(const QPoint &point) const;
    // Every second pixel from the press corner towards the release corner,
    // both included, in order of first hit.
    QList<CKoObject *> objectsInRect(const QPoint &from, const QPoint &to) const;

    // The colour of the object at a list position.
    static QRgb indexColour(int index);
    // The colours of the three handles.
    static QRgb handleColour(int handle) { return 0xFFFFFF - quint32(handle); }

    int width() const { return int(m_width); }
    int height() const { return int(m_height); }
    const QImage &colourImage() const { return m_colourImage; }

private:
    bool contains(const QPoint &point) const;
    CKoObject *ownerAt(const QPoint &point) const;

    QOpenGLFramebufferObject *m_framebuffer = nullptr;
    QImage m_colourImage;
    QImage m_depthImage;
    QList<CKoObject *> m_objects;
    CGizmo *m_controller;
    float m_width;
    float m_height;
};

#pragma once

#include "QView2DItem.h"

#include <QPixmap>
#include <QSize>

class CMappingItem;
class QImage;

// A pixel-mapping area on the plan while its rack is edited: a frame over
// the fixtures holding a thumbnail of the effect, moved and turned with the
// selection and resized by its corner handles. The item's geometry lives in
// its own coordinates with the turned bounding box at (0, 0), so that its
// position is what the area stores.
class QView2DItemMapping : public QView2DItem
{
public:
    static constexpr int PreviewSide = 100;

    QView2DItemMapping(CMappingItem *area, QView2DWidget *canvas);

    CMappingItem *area() const { return m_area; }
    // The unturned width and height, as the area stores them.
    QSize areaSize() const;
    const QPixmap &preview() const { return m_preview; }
    const QPainterPath &areaOutline() const { return m_areaOutline; }
    const QPainterPath &thumbnailOutline() const { return m_thumbnailOutline; }
    QRectF areaRect() const { return m_areaRect; }
    const QPolygonF &rotatedPolygon() const { return m_rotatedPolygon; }

    // A null image fills the area's shape with the fill colour.
    void setPreview(const QImage &image);

    int type() const override;
    void setSelected(bool on) override;
    void setSize(int w, int h) override;
    // Kept as given: an area may be turned by any amount.
    void setAngle(double a) override;
    int handleAt(const QPoint &planPoint) const override;
    bool dragHandle(const QPoint &planPoint, int handle) override;
    // The events carry plan coordinates.
    void mousePress(QMouseEvent *e) override;
    void mouseMove(QMouseEvent *e) override;
    void mouseRelease(QMouseEvent *e) override;
    void paint(QPainter *p) override;

private:
    // The turn by the angle about the centre of the item's rectangle.
    QTransform turn() const;
    // Moves the geometry so that the turned bounding box starts at (0, 0),
    // shifting the position by as much when asked.
    void settle(bool keepOnPlan);
    void setHandleCursor(int handle) const;

    CMappingItem *m_area = nullptr;
    QPainterPath m_areaOutline;
    QPainterPath m_thumbnailOutline;
    QPixmap m_preview;
    // The preview holds no picture: the fill over this outline. Asked for
    // the same again at every refresh, it is left as it is (its pixmap's
    // cache key too, by which the plan sees it did not change).
    bool m_previewEmpty = false;
    QColor m_previewFill;
    QPainterPath m_previewOutline;
    QRectF m_areaRect;
    QPolygonF m_rotatedPolygon;
    quint8 m_handleRadius = 5;
    bool m_pressed = false;
    int m_activeHandle = 0;
    int m_maximumSize = 2147483647;
    int m_minimumSize = 50;
};

#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>

class QMouseEvent;
class QPainter;
class QView2DWidget;

// Everything drawn on the 2D plan: fixtures, their beams and mapping areas.
// Not a graphics item: the canvas calls these operations itself. Positions
// are whole plan units; an item turns by its angle about the centre of its
// rectangle, and a child (a beam) is placed and turned in its parent's
// coordinates.
class QView2DItem
{
public:
    enum ItemType { ItemDefault = 0, ItemFixture = 1, ItemStrip = 2, ItemMapping = 3 };
    enum ItemFlag { ItemIsMovable = 0x1, ItemIsSelectable = 0x2, ItemIsResizable = 0x4 };

    // Positions from files can lie anywhere an int reaches; items hold them
    // within this bound so that a beam's offset added to its fixture's
    // position stays an int.
    static constexpr int PositionLimit = 1 << 24;
    static QPoint boundedPosition(const QPoint &p);

    explicit QView2DItem(QView2DWidget *canvas);
    QView2DItem(const QView2DItem &) = delete;
    QView2DItem &operator=(const QView2DItem &) = delete;

    virtual int type() const;
    virtual ~QView2DItem();
    virtual void setSelected(bool on);
    virtual void setSelectionOrder(int n);
    virtual QPoint pos() const;
    virtual void setPos(const QPoint &p);
    virtual void setSize(int w, int h);
    virtual void setAngle(double a);
    virtual void resetAngle();
    virtual bool dragHandle(const QPoint &p, int handle);
    virtual QString text();
    virtual bool contains(const QPoint &p) const;
    virtual bool intersects(const QRect &r) const;
    virtual bool intersects(const QPainterPath &path) const;
    virtual int handleAt(const QPoint &p) const;
    virtual void mouseDoubleClick(QMouseEvent *e);
    virtual void mousePress(QMouseEvent *e);
    virtual void mouseRelease(QMouseEvent *e);
    virtual void mouseMove(QMouseEvent *e);
    virtual void paint(QPainter *p);
    virtual void refresh();
    virtual QRectF boundingRect() const;
    virtual QPainterPath shape() const;
    virtual bool hasChildren() const;
    virtual void updateGeometry();

    QList<QView2DItem *> children() const { return m_children; }
    QView2DItem *parentItem() const { return m_parentItem; }
    QView2DWidget *canvas() const { return m_canvas; }
    int flags() const { return m_flags; }
    void setFlag(int flag, bool on);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    // An item with children is selected through them alone.
    bool isSelected() const;
    int selectionOrder() const { return m_selectionOrder; }
    QRectF rect() const { return m_rect; }
    QSize size() const { return m_rect.toAlignedRect().size(); }
    double angle() const { return m_angle; }
    QTransform transform() const;
    // The bounding rectangle of the outline's placed corners: the bounds of
    // shape for a rectangular outline, more for others; cheap enough for
    // every item of every paint.
    QRectF placedBounds() const;
    QPoint center() const;
    void addChild(QView2DItem *child);
    QView2DItem *childAt(const QPoint &p) const;
    QList<QView2DItem *> childrenIn(const QPainterPath &path) const;
    QList<QView2DItem *> childrenIn(const QRect &r) const;
    void setColors(const QColor &normal, const QColor &selectedColour);
    void setFillColor(const QColor &c) { m_fillColor = c; }
    QColor color() const { return m_color; }
    QColor selectedColor() const { return m_selectedColor; }
    QColor fillColor() const { return m_fillColor; }
    QPointF mapToPlan(const QPoint &widgetPoint) const;

protected:
    // The outline becomes the rectangle.
    void resetOutline();

    qint32 m_selectionOrder = 1;
    QView2DWidget *m_canvas = nullptr;
    QView2DItem *m_parentItem = nullptr;
    qint32 m_flags = ItemIsMovable | ItemIsSelectable;
    bool m_enabled = true;
    bool m_selected = false;
    QPoint m_position;
    double m_angle = 0.0;
    QRectF m_rect;
    QPolygonF m_polygon;
    QPainterPath m_outline;
    QString m_tipText;
    QList<QView2DItem *> m_children;
    QColor m_fillColor = Qt::black;
    QColor m_color = QColor(0xDF, 0xDF, 0xDF);
    QColor m_selectedColor = QColor(0x2D, 0x8C, 0xEB);
    QColor m_labelColor;
};

#pragma once

#include <QList>

class QPainter;
class QView2DItem;
class QView2DWidget;

// The selected fixture items of a canvas, in the order in which they got
// their first selected beam. The canvas paints them last, over the others.
//
// The frame drawn about them, its handles and the transforms they drive are
// still to come; until then this holds the list alone.
class CView2DSelectionFrame
{
public:
    explicit CView2DSelectionFrame(QView2DWidget *canvas);

    QView2DWidget *canvas() const { return m_canvas; }

    void addItem(QView2DItem *item);
    void removeItem(QView2DItem *item);
    bool contains(const QView2DItem *item) const;
    void clear();
    const QList<QView2DItem *> &items() const { return m_items; }

    void paint(QPainter *p);

private:
    QView2DWidget *m_canvas = nullptr;
    QList<QView2DItem *> m_items;
};

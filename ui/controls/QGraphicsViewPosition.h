#pragma once

#include "MatrixArrangement.h"

#include <QColor>
#include <QGraphicsObject>
#include <QGraphicsView>
#include <QPixmap>

// One tile of the arrangement picker: the icon of a position type on a
// rounded square that shows whether it is picked, pressed or hovered.
class QGraphicsPositionItem : public QGraphicsObject
{
    Q_OBJECT

public:
    QGraphicsPositionItem(int type, QGraphicsItem *parent = nullptr);

    virtual void setType(int type);
    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    int positionType() const { return m_type; }
    // The style colour index the tile is filled with when not hovered.
    int colourIndex() const { return m_colourIndex; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    int m_type = 0;
    QPixmap m_normalIcon;
    QPixmap m_checkedIcon;
    int m_colourIndex = 26;
    bool m_checked = false;
    bool m_hovered = false;
    QRect m_rect;
};

// The chooser of a fill order: the sixteen position types as a 4 x 4 board
// of tiles, one of them current. The current tile changes only through the
// mouse, so a window that shows the picker again starts from its last pick.
class QGraphicsViewPosition : public QGraphicsView
{
    Q_OBJECT

public:
    QGraphicsViewPosition(QWidget *parent, bool buildItems);

    virtual void buildItems();
    // The current tile's type; 1 when there are no tiles.
    ePositionType currentPosition() const;
    QGraphicsPositionItem *currentItem() const { return m_current; }
    // Null for a type without a tile.
    QGraphicsPositionItem *item(int type) const;

signals:
    void calculatePosition(ePositionType eType);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QGraphicsPositionItem *m_current = nullptr;
};

#pragma once

#include "MatrixArrangement.h"

#include <QGraphicsView>

class QGraphicsPixmapItem;

// The chooser of a fill order: the sixteen position types as a 4 x 4 board of
// icons, one of them selected. A plain stand-in for the setup screen's
// arrangement picker, which replaces it with tiles of its own; its users rely
// only on the constructor, the signal and currentPosition().
class QGraphicsViewPosition : public QGraphicsView
{
    Q_OBJECT

public:
    QGraphicsViewPosition(QWidget *parent, bool buildItems);

    // The selected type; 1 when none is selected.
    ePositionType currentPosition() const;

signals:
    void calculatePosition(ePositionType eType);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void buildItems();
    void select(int index);

    QList<QGraphicsPixmapItem *> m_items;
    int m_selected = -1;
};

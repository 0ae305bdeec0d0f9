#pragma once

#include "QtTimeLineBlockLive.h"

// The block of a live scene on a super scene's timeline: the scene's
// colours, its play speed after the name, the resize rules of scenes, and a
// rubber band drawn over it.
class QtTimeLineBlockScene : public QtTimeLineBlockLive
{
public:
    QtTimeLineBlockScene(QtTimeLineGenericManager *manager, QtTimeLine *row);

    bool draw(QPainter *painter, const QRectF &rowArea) override;
    int blockType() const override { return 1; }
    bool canEdit(int kind) const override;
    bool syncFromModel() override;
    void applyStyle() override;
};

#pragma once

#include <QList>
#include <QPointF>

class QtAutomation;

// How an automation editor reports key-point edits to its block.
class QtAutomationEditingCallBack
{
public:
    virtual ~QtAutomationEditingCallBack() = default;

    virtual void keyPointsEdited(QtAutomation *editor, int kind, const QList<int> &keyPointIndexes) = 0;
    // The point with its x on the block's time grid.
    virtual QPointF snapPoint(const QPointF &point) = 0;
    virtual void automationHook() {}
};

#pragma once

#include <QList>

class CTimeLineBlock;
class QPoint;
class QRect;
class QtTimeLineBlock;
struct STimeLineBlockSettings;

// How a block view reports its drags to its owner without knowing its class
// (block to row to list). Modes: 2 move, 3 resize of the end, 4 resize of
// the start.
class QtVexBlockEditingCallBack
{
public:
    virtual ~QtVexBlockEditingCallBack() = default;

    // The proposed rectangle while the drag runs.
    virtual void blockEditing(QtTimeLineBlock *block, const QRect &ghost, const QPoint &pos, const int &mode) = 0;
    // The release; copy when Ctrl was held.
    virtual void blockEdited(QtTimeLineBlock *block, const int &mode, const bool &copy) = 0;
    // Blocks and their new settings, in the same order.
    virtual void applyBlockEdits(const QList<CTimeLineBlock *> &blocks,
                                 const QList<STimeLineBlockSettings *> &settings) = 0;
};

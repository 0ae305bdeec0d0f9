#pragma once

#include "QtTimeLineBlock.h"

#include <QPoint>
#include <QVector>

class CSuperSceneTLBlock;
class QAction;
class QMenu;
class QtTimeLineManager;

// The block of a live super scene's timeline: its edits become undo
// commands, it has a context menu and keys that act on the manager's block
// selection, it prompts for typed values, and it follows the scene's tempo
// when it reads the model. The media and scene blocks build on it.
class QtTimeLineBlockLive : public QtTimeLineBlock
{
public:
    enum MenuAction {
        SplitAction = 0,
        CutAction,
        CopyAction,
        DuplicateAction,
        SetOffsetAction,
        DeleteAction,
        EditSceneAction,
        AdjustBeatGridAction,
        ResetSpeedAction,
        ActionCount
    };

    QtTimeLineBlockLive(QtTimeLineGenericManager *manager, QtTimeLine *row);
    ~QtTimeLineBlockLive() override;

    void commitKeyPoints(int laneId, const QList<AutomationKeyPoint> &keyPoints) override;
    double promptValue(double value, double minimum, double maximum, const QPoint &pos) override;
    bool keyPressed(QKeyEvent *event) override;
    void contextMenu(QContextMenuEvent *event) override;
    bool syncFromModel() override;
    void drawTime(QPainter *painter, const QRectF &rect, float clipOffset) override;
    void commitFades(const VEXTime &fadeIn, const VEXTime &fadeOut) override;
    void styleAutomation(QtAutomation *editor) override;

    void refreshTextsAndLanes();
    // One automation editor per lane of the timeline, in the strips below
    // the block area; surplus editors go.
    void updateLanes();
    // The strip of lane i below the block area; the last one stops short of
    // the block's bottom edge.
    QRectF laneRect(int lane) const override;
    // The entries' states for the block and the pointer (view coordinates),
    // as the menu shows them; the actions then act at that point.
    void prepareMenu(const QPoint &pos);
    QMenu *menu() const { return m_menu; }
    QAction *action(MenuAction which) const { return m_actions.at(which); }
    const QString &nameText() const { return m_nameText; }
    const QString &timeText() const { return m_timeText; }
    const QString &name() const { return m_name; }

protected:
    QtTimeLineManager *liveManager() const;
    CSuperSceneTLBlock *superBlock() const;
    QList<CSuperSceneTLBlock *> selectedBlocks() const;
    // The name or a text laid out like it: "... " in front when the block
    // starts left of the view, elided to the column.
    QString layoutText(const QString &text) const;
    void layoutName();
    // The media and scene blocks' drawing: the visible part of the block
    // into its cached picture when dirty or forced, then the picture.
    bool drawCached(QPainter *painter, const QRectF &rowArea, bool withSelectRect);

    void split();
    void cut();
    void copy();
    void duplicate();
    void deleteBlocks();
    void editScene();
    void setOffset();
    void adjustBeatGrid();
    void resetSpeed();
    // Removes the blocks in one macro, then offers the beat division when
    // the scene's length changed.
    void removeBlocks(const QList<CSuperSceneTLBlock *> &blocks, const QString &text);

    QMenu *m_menu;
    QMenu *m_gridMenu = nullptr;
    QVector<QAction *> m_actions;
    QPoint m_menuPos;
};

#pragma once

#include "QtTimeLineList.h"

#include <functional>

class QMenu;

// The row list of the live super-scene editor: a finished drag becomes
// block settings, and every commit of edited blocks is one undo step that
// clips, splits or removes the blocks the edited ones now cover.
class QtTimeLineListLive : public QtTimeLineList
{
public:
    explicit QtTimeLineListLive(QtTimeLineManager *manager);
    ~QtTimeLineListLive() override;

    void applyBlockEdits(const QList<CTimeLineBlock *> &blocks,
                         const QList<STimeLineBlockSettings *> &settings) override;
    void makeBlockSettings(QtTimeLineBlock *block, CTimeLineBlock *modelBlock, const int &mode,
                           const STimeLineBlockSettings &pending, QList<STimeLineBlockSettings *> &out) override;
    void moveTimeLines(const QList<CTimeLine *> &timeLines, CRackForSceneWithTimeline *rack, int index) override;
    void showContextMenu(QContextMenuEvent *event) override;

    // The entries the list's menu shares with the rows' block-area menu.
    static void addOffsetActions(QMenu *menu, QtTimeLineManager *manager, const std::function<void()> &set,
                                 const std::function<void()> &reset);
    static void addSnapAction(QMenu *menu, QtTimeLineManager *manager);
    static void addZoomActions(QMenu *menu, QtTimeLineManager *manager);
};

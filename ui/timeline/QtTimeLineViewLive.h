#pragma once

#include "QtTimeLineView.h"

// The view of the live super-scene editor: its rows are the live list,
// scenes dragged from the live screen and audio files dragged from the file
// manager become blocks, and a dragged duration is one undo step that may
// bring the scene's beat division along.
class QtTimeLineViewLive : public QtTimeLineView
{
    Q_OBJECT

public:
    QtTimeLineViewLive(QtTimeLineManager *manager, QWidget *parent);
    ~QtTimeLineViewLive() override;

protected:
    void createTimeLineList() override;
    CSuperSceneTLBlock *createDroppedBlock(QDropEvent *event) override;
    bool applyDuration(const VEXTime &duration) override;
};

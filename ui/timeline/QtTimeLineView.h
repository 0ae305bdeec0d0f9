#pragma once

#include "QtTimeLineGenericView.h"

#include <memory>

class CSuperSceneTLBlock;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QtTimeLineBlock;
class QtTimeLineList;
class QtTimeLineManager;

// The timeline view with one row per timeline of the edited super scene. It
// hands the rows' input to its list, reports block selection changes, takes
// dropped blocks onto rows, scrolls rows or time with the wheel, keeps the
// time per pixel across resizes and keeps rows and cues in step with the
// rack. What a drop makes is left to a subclass, which also runs
// initControls.
class QtTimeLineView : public QtTimeLineGenericView
{
    Q_OBJECT

public:
    QtTimeLineView(QtTimeLineManager *manager, QWidget *parent);
    ~QtTimeLineView() override;

    QtTimeLineList *list() const { return m_list.get(); }
    QtTimeLineBlock *pendingBlock() const { return m_pendingBlock; }
    bool isPinching() const { return m_pinching; }
    double pinchScale() const { return m_pinchScale; }

signals:
    void blockSelected();
    void blockDoubleClicked();
    void timeLineSelected();

public slots:
    void onScrollTimeOut() override;

protected:
    void drawTimeLines(QPainter *painter) override;
    bool keyPressTimeLines(QKeyEvent *event) override;
    void contextMenuTimeLines(QContextMenuEvent *event) override;
    void contextMenuCue(QContextMenuEvent *event) override;
    bool mouseDoubleClickTimeLines(QMouseEvent *event) override;
    bool mouseMoveTimeLines(QMouseEvent *event) override;
    bool mousePressTimeLines(QMouseEvent *event) override;
    bool mouseReleaseTimeLines(QMouseEvent *event) override;
    bool toolTipTimeLines(const QPoint &pos, QString &text) override;
    bool handleTouch(QTouchEvent *event) override;
    void wheelScroll(QWheelEvent *event) override;
    void createTimeLineList() override;
    void updateTimeLines(bool full) override;

    // The model block a drop would add; null refuses the drop.
    virtual CSuperSceneTLBlock *createDroppedBlock(QDropEvent *event);
    virtual void beforeDrop(QDropEvent *event);
    virtual void afterDrop(QDropEvent *event);

    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    QtTimeLineManager *timeLineManager() const { return m_timeLineManager; }

    std::unique_ptr<QtTimeLineList> m_list;

private:
    // The pending drop's block view and model block go; the row it sits in
    // forgets it first.
    void dropPendingBlock();
    bool pinchTest(QTouchEvent *event);

    QtTimeLineManager *m_timeLineManager;
    QtTimeLineBlock *m_pendingBlock = nullptr;
    bool m_pinching = false;
    bool m_selectionChanged = false;
    bool m_hadSelection = false;
    double m_pinchScale = 1.0;
};

#pragma once

#include "QtVexBlockEditingCallBack.h"
#include "VEXTime.h"

#include "CTimeLineBlock.h"

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

class CRackForSceneWithTimeline;
class CTimeLine;
class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QtCustomScrollBar;
class QtTimeLine;
class QtTimeLineManager;

// The painted stack of timeline rows in the view's rows area, with a
// vertical scroll bar of its own. It decides timeline selection by click,
// rubber-band selection and header reordering, and it is where every block
// drag of every row is previewed (ghosts on the rows a selection would land
// on) and turned into settings records. The base commits nothing: the live
// list pushes the commands.
class QtTimeLineList : public QtVexBlockEditingCallBack
{
public:
    enum PressState { PressIdle = 0, PressRows = 2, PressHeader = 3, PressScrollBar = 4 };

    explicit QtTimeLineList(QtTimeLineManager *manager);
    QtTimeLineList(const QtTimeLineList &) = delete;
    QtTimeLineList &operator=(const QtTimeLineList &) = delete;
    ~QtTimeLineList() override;

    void blockEditing(QtTimeLineBlock *block, const QRect &ghost, const QPoint &pos, const int &mode) override;
    void blockEdited(QtTimeLineBlock *block, const int &mode, const bool &copy) override;
    // The blocks may be copies without a timeline (a Ctrl drag or a drop):
    // whoever commits them takes them.
    void applyBlockEdits(const QList<CTimeLineBlock *> &blocks,
                         const QList<STimeLineBlockSettings *> &settings) override;
    virtual void makeBlockSettings(QtTimeLineBlock *block, CTimeLineBlock *modelBlock, const int &mode,
                                   const STimeLineBlockSettings &pending, QList<STimeLineBlockSettings *> &out);
    virtual void moveTimeLines(const QList<CTimeLine *> &timeLines, CRackForSceneWithTimeline *rack, int index);
    virtual void contextMenuEvent(QContextMenuEvent *event);
    virtual bool toolTipAt(const QPoint &pos, QString &text);
    virtual void showContextMenu(QContextMenuEvent *event);
    virtual void reservedHook() {}

    void setRect(const QRectF &rect);
    QRectF rect() const { return m_rect; }
    QRectF partRect(int part) const;
    void insertTimeLine(QtTimeLine *row, int index);
    QtTimeLine *timeLineAt(int index) const { return m_timeLines.value(index); }
    // The first row whose rectangle holds the point; null when none.
    QtTimeLine *timeLineAt(const QPointF &pos) const;
    QtTimeLine *takeTimeLineAt(int index);
    int timeLineCount() const { return m_timeLines.size(); }
    int indexOf(const QtTimeLine *row) const { return m_timeLines.indexOf(const_cast<QtTimeLine *>(row)); }
    QtTimeLine *rowOf(const CTimeLine *timeLine) const;
    QtTimeLine *currentTimeLine() const { return m_currentTimeLine; }
    void clearCurrentTimeLine();

    void updateLayout();
    void draw(QPainter *painter);

    bool mousePress(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    bool mouseDoubleClick(QMouseEvent *event);
    bool keyPress(QKeyEvent *event);
    void leave();
    bool isDraggingBlock() const;
    void resetInteraction();
    void clearGhostBlocks();

    void updateTimeLineDrop(QtTimeLine *row, const QPoint &pos);
    void dropTimeLines(QtTimeLine *row);
    void setGridOffsetAt(const QPoint &pos);
    void resetGridOffset();
    void selectInRect(const QRectF &rect, QMouseEvent *event);

    double scrollOffset() const { return m_scrollOffset; }
    void setScrollOffset(double offset);
    static int scrollStep() { return 10; }
    double contentHeight() const;
    bool isScrollBarShown() const { return m_scrollBarShown; }
    QtCustomScrollBar *scrollBar() const { return m_scrollBar; }
    bool mouseDown() const { return m_mouseDown; }
    int pressState() const { return m_pressState; }
    bool rubberBand() const { return m_rubberBand; }
    QPointF rubberAnchor() const { return m_rubberAnchor; }
    QPointF rubberCorner() const { return m_rubberCorner; }
    int dropIndex() const { return m_dropIndex; }
    const QList<STimeLineBlockSettings> &pendingEdits() const { return m_pendingEdits; }
    bool isDirty() const { return m_dirty; }

protected:
    virtual void drawTimeLines(QPainter *painter);
    virtual void drawRubberBand(QPainter *painter);
    void selectTimeLineByClick(QMouseEvent *event, QtTimeLine *row);
    void startRubberBand(const QPointF &pos);
    void addGhostBlockAt(double y, const VEXTime &start, const VEXTime &duration, const VEXTime &contentOffset,
                         CTimeLineBlock *block, const QColor &color);
    // Every ghost and pending edit goes: the drag cannot land.
    void clearPreview();

    QtTimeLineManager *m_manager;
    QRectF m_rect;
    bool m_dirty = true;
    double m_scrollOffset = 0.0;
    bool m_scrollBarShown = false;
    QList<QtTimeLine *> m_timeLines;
    QList<QtTimeLine *> m_ctrlAddedTimeLines;
    QtTimeLine *m_currentTimeLine = nullptr;
    bool m_rubberBand = false;
    bool m_mouseDown = false;
    int m_dropIndex = -1;
    VEXTime m_rubberAnchorTime;
    QPointF m_rubberAnchor{-1, -1};
    QPointF m_rubberCorner{-1, -1};
    QtCustomScrollBar *m_scrollBar;
    int m_pressState = PressIdle;
    QList<STimeLineBlockSettings> m_pendingEdits;
};

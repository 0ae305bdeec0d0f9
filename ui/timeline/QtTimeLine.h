#pragma once

#include "QtVexBlockEditingCallBack.h"
#include "VEXTime.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRectF>
#include <QString>

class CTimeLine;
class CTimeLineBlock;
class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QtTimeLineBlock;
class QtTimeLineList;
class QtTimeLineManager;

// Where a dragged block would land, drawn over the row while a drag runs.
struct SGhostBlock
{
    VEXTime start;
    VEXTime duration;
    VEXTime contentOffset;
    VEXTime contentLength;
    QColor color;
    bool loopAllowed = true;
};

// One painted row of the timeline list: a header with the fold arrow, the
// number and the mute and lock buttons, and one block view per model block.
// It owns its block views and forwards their drag reports to the list; the
// live row fills in muting, locking and the menus.
class QtTimeLine : public QtVexBlockEditingCallBack
{
public:
    enum Part {
        NoPart = 0,
        RowPart = 1,
        MainHeaderPart = 2,
        FoldPart = 3,
        NumberPart = 4,
        MutePart = 5,
        LockPart = 6,
        LaneHeadersPart = 7,
        LaneColumnPart = 8,
        BlockBandPart = 9,
        BlockAreaPart = 10,
        HeaderColumnPart = 11
    };

    QtTimeLine(QtTimeLineManager *manager, CTimeLine *timeLine, QtTimeLineList *list);
    QtTimeLine(const QtTimeLine &) = delete;
    QtTimeLine &operator=(const QtTimeLine &) = delete;
    ~QtTimeLine() override;

    void blockEditing(QtTimeLineBlock *block, const QRect &ghost, const QPoint &pos, const int &mode) override;
    void blockEdited(QtTimeLineBlock *block, const int &mode, const bool &copy) override;
    void applyBlockEdits(const QList<CTimeLineBlock *> &blocks,
                         const QList<STimeLineBlockSettings *> &settings) override;
    virtual bool addGhostBlock(const VEXTime &start, const VEXTime &duration, const VEXTime &contentOffset,
                               CTimeLineBlock *block, const QColor &color);
    virtual void drawName(QPainter *painter, float x, float y);
    virtual void contextMenuEvent(QContextMenuEvent *event);
    virtual void showAreaMenu(QContextMenuEvent *event);
    virtual void showHeaderMenu(QContextMenuEvent *event);
    virtual void foldTimeLines(bool folded, bool wholeRack);
    virtual bool keyPressed(QKeyEvent *event);
    virtual bool mouseDoubleClick(QMouseEvent *event);
    virtual bool mouseMove(QMouseEvent *event);
    virtual bool mousePress(QMouseEvent *event);
    virtual bool mouseRelease(QMouseEvent *event);
    virtual void syncFromModel();
    virtual void toggleLock();
    virtual void toggleMute();
    virtual void reservedHook() {}

    void draw(QPainter *painter);
    QRectF partRect(int part) const;
    QRectF rect() const { return m_rect; }
    void setRect(const QRectF &rect);
    double height() const;
    void resetMouseState();
    void clearHoveredBlock();
    void clearGhostBlocks();
    QtTimeLineBlock *blockForModel(const CTimeLineBlock *block) const;
    bool toolTipAt(const QPoint &pos, QString &text) const;
    void setTimeLine(CTimeLine *timeLine);
    void insertBlock(QtTimeLineBlock *block, int index);
    void removeBlock(QtTimeLineBlock *block);

    CTimeLine *timeLine() const { return m_timeLine; }
    QtTimeLineBlock *hoveredBlock() const { return m_hoveredBlock; }
    const QList<QtTimeLineBlock *> &blocks() const { return m_blocks; }
    const QList<SGhostBlock> &ghostBlocks() const { return m_ghostBlocks; }
    QPoint pressPos() const { return m_pressPos; }
    QString nameText() const { return m_nameText; }
    int hoverPart() const { return m_hoverPart; }
    int pressedPart() const { return m_pressedPart; }
    int laneCount() const { return m_laneCount; }
    bool isDirty() const { return m_dirty; }
    bool selectionChanged() const { return m_selectionChanged; }

protected:
    virtual void drawBlocks(QPainter *painter);
    virtual void drawGhostBlocks(QPainter *painter);
    virtual void drawHeader(QPainter *painter, float x, float y);
    void selectByClick(QMouseEvent *event, QtTimeLineBlock *view);
    void deselectAllBlocks();
    // Top-most for presses and tool tips, first in list order otherwise.
    QtTimeLineBlock *topBlockAt(const QPointF &pos) const;
    QtTimeLineBlock *firstBlockAt(const QPointF &pos) const;
    void setHoveredBlock(QtTimeLineBlock *block);
    // The header part under the pointer a press or a hover would take.
    int headerPartAt(const QPointF &pos, bool foldOnly) const;
    void placeBlocks();
    void placeBlock(QtTimeLineBlock *view);

    QtTimeLineManager *m_manager;
    QtTimeLineList *m_list;
    QtTimeLineBlock *m_hoveredBlock = nullptr;
    CTimeLine *m_timeLine;
    bool m_dirty = true;
    QList<SGhostBlock> m_ghostBlocks;
    QPoint m_pressPos;
    bool m_buttonDown = false;
    QString m_nameText;
    QString m_headerToolTip;
    QColor m_background;
    QPixmap m_picture;
    // The visible range the picture was drawn for: a zoom or a time scroll
    // moves every block without touching the model.
    VEXTime m_pictureStart;
    VEXTime m_pictureEnd;
    QRectF m_rect;
    float m_lineHeight;
    float m_headerWidth;
    float m_laneHeight;
    float m_buttonSize;
    float m_iconSize;
    bool m_highlighted = false;
    int m_laneCount = 0;
    bool m_locked = false;
    bool m_muted = false;
    bool m_selectionChanged = false;
    int m_hoverPart = NoPart;
    int m_pressedPart = NoPart;
    QList<QtTimeLineBlock *> m_blocks;
    QList<QtTimeLineBlock *> m_ctrlAddedBlocks;
};

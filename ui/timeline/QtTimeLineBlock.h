#pragma once

#include "QtAutomationEditingCallBack.h"
#include "QtTLLoopHandler.h"
#include "QtTimeLineText.h"
#include "VEXTime.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>

class AutomationKeyPoint;
class CTimeLineBlock;
class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QtAutomation;
class QtTimeLine;
class QtTimeLineGenericManager;
class QtVexBlockEditingCallBack;

// The view of one model block inside a timeline row: cached times, part
// rectangles, hover zones, gestures with their ghost previews, and the
// automation editors of the row's lanes. The base draws nothing; the media
// and scene blocks paint with the drawing steps.
class QtTimeLineBlock : public QtTLLoopHandler, public QtAutomationEditingCallBack
{
public:
    enum Part {
        ColumnPart = 1,
        BlockAreaPart = 2,
        BodyPart = 3,
        FadeInPart = 4,
        FadeInHandlePart = 5,
        FadeOutPart = 6,
        FadeOutHandlePart = 7,
        LoopMarkerPart = 9,
        CornerPart = 10
    };
    enum Zone { NoZone = 0, ForbiddenZone = 1, MoveZone = 2, EndZone = 3, StartZone = 4, FadeZone = 6 };

    QtTimeLineBlock(QtTimeLineGenericManager *manager, QtTimeLine *row);
    QtTimeLineBlock(const QtTimeLineBlock &) = delete;
    QtTimeLineBlock &operator=(const QtTimeLineBlock &) = delete;
    ~QtTimeLineBlock() override;

    int loopIndexAt(const QPoint &pos) override;
    float setLoopCount(float count) override;
    bool loopHandlesEnabled() const override { return m_loopHandlesEnabled; }
    void setCurrentLoop(int loop) override { m_currentLoop = loop; }
    virtual void commitKeyPoints(int laneId, const QList<AutomationKeyPoint> &keyPoints);
    virtual double promptValue(double value, double minimum, double maximum, const QPoint &pos);
    virtual bool draw(QPainter *painter, const QRectF &rowArea);
    virtual void setFadeIn(const VEXTime &time);
    virtual void setFadeOut(const VEXTime &time);
    virtual void setMuted(bool on);
    virtual void setStart(const VEXTime &time);
    virtual void setDuration(const VEXTime &time);
    virtual int blockType() const { return 0; }
    virtual QRectF partRect(int part, int index = -1) const;
    virtual bool canEdit(int kind) const;
    virtual bool keyPressed(QKeyEvent *event);
    virtual void contextMenu(QContextMenuEvent *event);
    virtual void setModelBlock(CTimeLineBlock *block);
    virtual bool syncFromModel();
    virtual void commitFades(const VEXTime &fadeIn, const VEXTime &fadeOut);
    virtual void commitLoopCount(float count);
    virtual void drawAutomations(QPainter *painter, const QRectF &rect, float clipOffset);
    // The rounded background, then what the block shows over it.
    virtual void drawBackground(QPainter *painter, const QRectF &rect);
    virtual void drawBackgroundContent(QPainter *painter, const QRectF &rect);
    virtual void drawBorder(QPainter *painter, const QRectF &rect, float clipOffset);
    virtual void drawFade(QPainter *painter, const QRectF &rect, float clipOffset);
    virtual void drawGrid(QPainter *painter, const QRectF &rect, float clipOffset);
    virtual void drawLoops(QPainter *painter, const QRectF &rect, float clipOffset);
    virtual void drawName(QPainter *painter, const QRectF &rect, float clipOffset);
    virtual void drawSelectRect(QPainter *painter, const QRectF &rect, float clipOffset);
    virtual void drawSeparators(QPainter *painter, const QRectF &rect);
    virtual void drawTime(QPainter *painter, const QRectF &rect, float clipOffset);
    virtual double defaultAutomationValue(int lane) const;
    virtual void styleAutomation(QtAutomation *editor);
    virtual void buildLoopMarkers();
    virtual void applyStyle();

    void keyPointsEdited(QtAutomation *editor, int kind, const QList<int> &keyPointIndexes) override;
    QPointF snapPoint(const QPointF &point) override;

    // Where the row places the block: its timeline area (right of the row
    // header), the block band's height, one lane's height, the header's
    // width, whether the lanes are folded, and who receives drag reports.
    void setRowGeometry(const QRectF &area, double blockHeight, double laneHeight, double headerWidth, bool folded);
    void setEditingCallBack(QtVexBlockEditingCallBack *callBack) { m_editingCallBack = callBack; }

    bool mousePress(QMouseEvent *event);
    bool mouseDoubleClick(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    void updateHover(const QPoint &pos);
    int loopMarkerAt(const QPointF &pos) const;
    bool tooltipAt(const QPoint &pos, QString &text) const;
    void setSelected(bool on);
    bool isSelected() const { return m_selected; }
    void setRow(QtTimeLine *row) { m_row = row; }
    void setVisible(bool on);
    void clearActiveAutomation() { m_activeAutomation = nullptr; }
    void setLeftPressed(bool on) { m_leftPressed = on; }
    void insertAutomation(QtAutomation *editor, int index = -1);
    QtAutomation *takeAutomation(int index);
    QtAutomation *automationAt(int index) const;
    int automationCount() const { return m_automations.size(); }

    CTimeLineBlock *modelBlock() const { return m_modelBlock; }
    VEXTime start() const { return m_start; }
    VEXTime duration() const { return m_duration; }
    VEXTime fadeIn() const { return m_fadeIn; }
    VEXTime fadeOut() const { return m_fadeOut; }
    int hoverZone() const { return m_hoverZone; }
    QColor selectedBorderColor() const { return m_selectedBorderColor; }
    QtAutomation *activeAutomation() const { return m_activeAutomation; }
    int dragPart() const { return m_dragPart; }
    bool isDragging() const { return m_dragging; }
    bool isDirty() const { return m_dirty; }
    // The width of the strips at either end that resize the block.
    double resizeEdge() const;

protected:
    bool automationPress(QMouseEvent *event);
    bool automationMove(QMouseEvent *event);
    bool dragMove(QMouseEvent *event);
    double length(const VEXTime &time) const;
    double metricValue(int index) const;
    // The rounded background of drawBackground, without its content, as it
    // shows in a cleared picture of `size` at `dpr`; kept, so blocks that
    // share it draw it once.
    QImage backgroundPicture(const QSize &size, double dpr, const QRectF &rect) const;
    // The lane rectangle of editor i in row coordinates.
    virtual QRectF laneRect(int lane) const;

    QtTimeLineGenericManager *m_manager;
    CTimeLineBlock *m_modelBlock = nullptr;
    QtTimeLine *m_row;
    QtVexBlockEditingCallBack *m_editingCallBack = nullptr;
    QRectF m_area;
    double m_blockHeight = 0.0;
    double m_laneHeight = 0.0;
    double m_headerWidth = 0.0;
    bool m_folded = false;

    VEXTime m_start;
    VEXTime m_duration;
    VEXTime m_contentOffset;
    VEXTime m_contentLength;
    VEXTime m_fadeIn;
    VEXTime m_fadeOut;
    QString m_name;
    bool m_loopAllowed = true;
    QList<QtAutomation *> m_automations;
    QtAutomation *m_activeAutomation = nullptr;
    int m_gridOffset = 0;
    bool m_muted = false;
    bool m_selected = false;
    bool m_dragging = false;
    bool m_leftPressed = false;
    bool m_rubberBand = false;
    QPointF m_pressPos;
    float m_loopCountAtPress = 1.0f;
    int m_dragPart = 0;
    VEXTime m_pressTime;
    QPointF m_rubberStart;
    QPointF m_rubberEnd;
    int m_hoverZone = NoZone;
    bool m_dragStarted = false;
    int m_hoveredLoopMarker = -1;
    bool m_visible = true;
    float m_minimumWidth = 10.0f;

    QColor m_headerColor;
    QColor m_bodyColor;
    QColor m_selectedBodyColor;
    QColor m_mutedColor;
    QColor m_blockColor;
    QColor m_borderColor;
    QColor m_selectedBorderColor;
    QColor m_nameColor;
    QColor m_timeColor;
    QColor m_loopMarkerColor;
    QColor m_fadeLineColor;
    QColor m_automationColor1;
    QColor m_automationColor2;
    QPixmap m_loopMarker;
    QPixmap m_selectedLoopMarker;
    QPixmap m_image;
    QString m_nameText;
    QString m_timeText;
    QRectF m_nameRect;
    QRectF m_timeRect;
    QtTimeLineText m_nameLine;
    QtTimeLineText m_timeLine;
    bool m_dirty = true;
    // Expires with the view: a value prompt runs an event loop in which a
    // refresh may delete the view.
    std::shared_ptr<char> m_life = std::make_shared<char>(0);
};

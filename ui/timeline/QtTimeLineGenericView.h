#pragma once

#include "VEXTime.h"

#include <QList>
#include <QPair>
#include <QPixmap>
#include <QPoint>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <memory>

class QContextMenuEvent;
class QMouseEvent;
class QTouchEvent;
class QWheelEvent;
class QtCustomScrollBar;
class QtTimeLineGenericManager;
class QtTimeLineTimeControl;

// The painted timeline view: a navigation bar, the time ruler and the rows
// area, with the play position and the scene's end drawn over them. It keeps
// no model data: every time, range, colour and size comes from the manager.
// The rows, and everything that happens in them, belong to a subclass.
class QtTimeLineGenericView : public QWidget
{
    Q_OBJECT

public:
    QtTimeLineGenericView(QtTimeLineGenericManager *manager, QWidget *parent);
    ~QtTimeLineGenericView() override;

    virtual void cueMoved(int cue);
    virtual void cueDeleteRequested(int cue);
    virtual void updateControl(bool full);

    QtCustomScrollBar *navBar() const { return m_navBar.get(); }
    QtTimeLineTimeControl *timeControl() const { return m_timeControl.get(); }

    QRectF topBandRect() const;
    QRectF navBarRect() const;
    QRectF timeBarRect() const;
    QRectF rowsRect() const;
    QRectF barBandRect() const;
    QRectF cursorRect() const;
    QRectF durationRect() const;
    void layoutHandles();

    bool isFrozen() const { return m_frozen; }
    void setFrozen(bool on) { m_frozen = on; }
    bool isDirty() const { return m_dirty; }
    int shownCursorShape() const { return m_shownCursorShape; }
    const QTimer &scrollTimer() const { return m_scrollTimer; }
    int scrollDirection() const { return m_scrollDirection; }
    const QList<QPair<double, double>> &dragSamples() const { return m_dragSamples; }
    bool isDraggingCursor() const { return m_draggingCursor; }
    bool isDraggingDuration() const { return m_draggingDuration; }
    bool isDraggingTimeBar() const { return m_draggingTimeBar; }

signals:
    void cueSelected();
    void currentTimeChanged(int msecs);
    // Forwarded by the editor widget; no view emits it.
    void playSceneTriggered();
    void viewPressed();

public slots:
    virtual void onScrollTimeOut();
    void onTimerUpdate();
    void onForceRepaint();
    void onUpdateControl();

protected:
    virtual void draw(QPainter *painter);
    virtual void drawOverTimeLines(QPainter *painter);
    virtual void drawCursor(QPainter *painter);
    virtual void drawDurationHandle(QPainter *painter);
    virtual void drawNavBar(QPainter *painter);
    virtual void drawEditTime(QPainter *painter);
    virtual void drawTimeBar(QPainter *painter);
    virtual void drawTimeLines(QPainter *painter) = 0;
    virtual void drawForeground(QPainter *painter);
    virtual bool keyPressTimeLines(QKeyEvent *event) = 0;
    virtual bool keyPressTimeBar(QKeyEvent *event);
    virtual void contextMenuTimeLines(QContextMenuEvent *event) = 0;
    virtual void contextMenuCue(QContextMenuEvent *event) = 0;
    virtual bool mouseDoubleClickTimeLines(QMouseEvent *event) = 0;
    virtual bool mouseMoveCursor(QMouseEvent *event, bool mayAutoScroll);
    virtual bool mouseMoveTimeLines(QMouseEvent *event) = 0;
    virtual bool mousePressTimeLines(QMouseEvent *event) = 0;
    virtual bool applyDuration(const VEXTime &duration);
    virtual bool mouseReleaseTimeLines(QMouseEvent *event) = 0;
    virtual bool showToolTip();
    virtual bool toolTipNavBar(const QPoint &pos, QString &text);
    virtual bool toolTipTimeBar(const QPoint &pos, QString &text);
    virtual bool toolTipTimeLines(const QPoint &pos, QString &text);
    virtual bool handleTouch(QTouchEvent *event);
    virtual void wheelScroll(QWheelEvent *event);
    virtual bool wheelTimeLines(QWheelEvent *event);
    virtual void wheelZoom(QWheelEvent *event);
    virtual void createNavBar();
    virtual void createTimeControl();
    virtual void createTimeLineList() = 0;
    virtual void updateTimeLines(bool full) = 0;

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    // Run by the concrete view's constructor, once its virtuals exist.
    void initControls();
    void applyCursorShape();
    bool autoScroll(QMouseEvent *event);
    // The absolute time under a pointer x; over the header, the view start.
    VEXTime pointerTime(double x) const;
    // False while no time can be placed on a pixel: an empty range or a view
    // no wider than the row headers. Rows then get no input.
    bool hasTimeArea() const;
    QPixmap &cachedPicture() { return m_cache; }
    bool mouseMoveDurationHandle(QMouseEvent *event, bool mayAutoScroll);
    // The pointer event the auto-scroll timer replays; null when none.
    QMouseEvent *lastMouseEvent() const { return m_lastMouseEvent.get(); }

    QtTimeLineGenericManager *m_manager;
    std::unique_ptr<QtCustomScrollBar> m_navBar;
    std::unique_ptr<QtTimeLineTimeControl> m_timeControl;
    bool m_dirty = true;
    bool m_frozen = false;
    bool m_rowsPressed = false;
    QPoint m_pressPos;
    VEXTime m_pressTime;
    VEXTime m_durationAtPress;
    bool m_draggingDuration = false;
    int m_minViewSpan = 500;

private:
    void mouseReleaseDurationHandle(QMouseEvent *event);
    bool pressNavBar(QMouseEvent *event);
    bool pressTimeBar(QMouseEvent *event);
    bool moveNavBar(QMouseEvent *event);
    bool moveTimeBar(QMouseEvent *event);
    void dragTimeBar(QMouseEvent *event);
    bool releaseNavBar(QMouseEvent *event);
    void releaseTimeBar(QMouseEvent *event);
    // Puts the pointer at a global point; where the platform refuses, the
    // next drag step is measured from where the pointer really is.
    void warpCursor(const QPoint &globalPos);
    bool withinDragDistance(const QPoint &pos) const;

    QPixmap m_cache;
    int m_shownCursorShape = -1;
    QRectF m_cursorHandle;
    QRectF m_durationHandle;
    bool m_draggingCursor = false;
    bool m_hoverCursor = false;
    bool m_hoverDuration = false;
    bool m_draggingTimeBar = false;
    bool m_timeBarHover = false;
    QTimer m_scrollTimer;
    float m_autoScrollMargin;
    int m_scrollDirection = 1;
    std::unique_ptr<QMouseEvent> m_lastMouseEvent;
    VEXTime m_lastCurrentTime;
    VEXTime m_lastDuration;
    QList<QPair<double, double>> m_dragSamples;
    // Where the pointer was at the previous step of a bar-band drag.
    QPoint m_dragLastPos;
    float m_navBarHeight;
    float m_timeBarHeight;
};

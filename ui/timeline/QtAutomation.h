#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>

class QAction;
class QActionGroup;
class QContextMenuEvent;
class QMenu;
class QMouseEvent;
class QPainter;
class QtAutomationEditingCallBack;
class QtTimeLineGenericManager;

struct SAutomationStyle
{
    QColor lineColor;
    QColor highlightColor;
    QColor markerBorderColor;
    QColor highlightMarkerBorderColor;
    int markerShape = 1; // 0 square, 1 circle
    int defaultTransition = 0;
    float markerSize = 8.0f;
    float markerPenWidth = 2.0f;
    float lineWidth = 1.0f;
    float outlineWidth = 0.0f;
};

// One key point in block units: position 0..1 along the block, value 0..1
// from the lane's bottom to its top.
struct SAutomationPoint
{
    double value = 0.0;
    double position = 0.0;
    bool selected = false;
    // The curve of the segment that ends at this point.
    int transition = 0;
};

// Shows and edits one automation lane of a timeline block. It keeps its own
// copy of the key points; the block mirrors the model into it and turns the
// reported edits into commands.
class QtAutomation
{
public:
    enum EditKind { Added = 0, Deleted = 1, ValuesToType = 2, Moved = 4, TransitionChanged = 5 };
    enum { CutIn = 50, CutOut = 51, NoTransition = 52 };

    QtAutomation(QtTimeLineGenericManager *manager, QtAutomationEditingCallBack *callBack);
    QtAutomation(const QtAutomation &) = delete;
    QtAutomation &operator=(const QtAutomation &) = delete;
    virtual ~QtAutomation();

    virtual void contextMenu(QContextMenuEvent *event);

    void setRect(const QRectF &rect);
    QRectF rect() const { return m_rect; }
    void setStyle(const SAutomationStyle &style);
    const SAutomationStyle &style() const { return m_style; }
    void setMargins(float top, float bottom);
    void setActive(bool active);
    void setDefaultValue(double value);
    void setNewPointOnCurve(bool on) { m_newPointOnCurve = on; }
    void setTransitionsEditable(bool on) { m_transitionsEditable = on; }
    void setIconTransitionChooser(bool on) { m_iconTransitionChooser = on; }
    double minimum() const { return 0.0; }
    double maximum() const { return 1.0; }

    int pointCount() const { return m_points.size(); }
    SAutomationPoint point(int index) const;
    QRectF pointRect(int index) const;
    int insertPoint(double position, double value);
    void removePoint(int index);
    void setPointPosition(int index, double position);
    void setPointValue(int index, double value);
    void setPointTransition(int index, int transition);

    void setSelected(int index, bool on);
    void clearSelection();
    void selectInRect(const QRectF &rect);
    const QList<int> &selection() const { return m_selection; }

    bool isDirty() const { return m_dirty; }
    int hoveredPoint() const { return m_hoveredPoint; }
    int hoveredSegment() const { return m_hoveredSegment; }

    bool mousePress(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    bool mouseDoubleClick(QMouseEvent *event);
    void pointerLeft();

    void paint(QPainter *painter, const QRectF &target, const float &clipOffset);

    // Also the "Add point" entry: deletes, moves or adds at the last press.
    void addAtPress();
    void spreadPoints();
    void applyTransition(QAction *action);

    // Hit tests in editor coordinates; -1 when nothing is hit.
    int pointAt(const QPointF &pos, bool column = false) const;
    int segmentAt(const QPointF &pos) const;
    QPointF pointCenter(int index) const;
    double curveY(double x) const;

    // The transition a code is drawn and evaluated with: a code that is no
    // Qt curve counts as linear.
    static int drawnTransition(int transition);
    // The value read-out: a percentage with two decimals.
    static QString valueText(double value);
    // The most corrections one drag step may make before it gives up.
    static constexpr int MaxConstraintRounds = 64;

private:
    void clickSelect(QMouseEvent *event, bool pressing);
    QPointF toValue(const QPointF &pos) const;
    double segmentCurveY(int segment, double x, bool forHit) const;
    void makeMarkerImages();
    void paintSegment(QPainter *painter, int index, float clipOffset, bool outline);
    void showReadout();
    void endDrag();
    void deselectAll();
    double usableHeight() const { return m_rect.height() - m_topMargin - m_bottomMargin; }

    QtTimeLineGenericManager *m_manager;
    QtAutomationEditingCallBack *m_callBack;
    QRectF m_rect;
    SAutomationStyle m_style;
    QPixmap m_markerImage;
    QPixmap m_highlightMarkerImage;
    QList<SAutomationPoint *> m_points;
    QList<int> m_selection;
    QPointF m_pressPos;
    QPoint m_globalPressPos;
    QPointF m_grabOffset;
    QPointF m_precisionOffset;
    int m_dragAnchor = -1;
    int m_hoveredPoint = -1;
    int m_hoveredSegment = -1;
    bool m_active = false;
    bool m_transitionsEditable = true;
    bool m_newPointOnCurve = true;
    bool m_iconTransitionChooser = false;
    bool m_precisionDrag = false;
    bool m_deferredClick = false;
    bool m_moved = false;
    bool m_dirty = true;
    double m_defaultValue = 0.0;
    float m_topMargin = 0.0f;
    float m_bottomMargin = 0.0f;
    QPixmap m_cache;
    QMenu *m_menu = nullptr;
    QActionGroup *m_transitionGroup = nullptr;
};

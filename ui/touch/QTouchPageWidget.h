#pragma once

#include "IUndoCommandView.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QVector>
#include <QWidget>

class CTouchControl;
class CTouchPage;
class QRubberBand;
class QScrollArea;
class QTouchControlWidget;

// One touch page as a grid of 40 by 20 square cells with one widget per
// control. The same view plays the page (run mode) and lays it out (edit
// mode, where the whole grid, the current cell and the drop preview show);
// the page editor derives from it and filters the control widgets' mouse.
class QTouchPageWidget : public QWidget, public IUndoCommandView
{
    Q_OBJECT

public:
    explicit QTouchPageWidget(CTouchPage *page, QWidget *parent = nullptr);

    static constexpr float MinimumZoom = 0.5644739f; // 1.1^-6
    static constexpr float MaximumZoom = 1.771561f;  // 1.1^6
    static constexpr int MinimumZoomStep = -6;
    static constexpr int MaximumZoomStep = 6;

    CTouchPage *page() const { return m_page; }
    const QList<QTouchControlWidget *> &controlWidgets() const { return m_controlWidgets; }
    // The widget that shows the control; null when none does.
    QTouchControlWidget *controlWidgetOf(const CTouchControl *control) const;

    bool isEditMode() const { return m_editMode; }
    void setEditMode(bool on);

    float zoom() const { return m_zoom; }
    int zoomStep() const { return m_zoomStep; }
    void setZoomStep(int step);
    void setZoom(float zoom);
    // The controls fill the scroll area, and it scrolls to them.
    void zoomToFit();
    void setScrollArea(QScrollArea *area) { m_scrollArea = area; }
    QScrollArea *scrollArea() const { return m_scrollArea; }

    bool areLabelsVisible() const;
    float cellSize() const { return m_cellSize; }
    float cellSpacing() const { return m_cellSpacing; }
    const QVector<QRect> &cellRects() const { return m_cellRects; }
    // (column, row) under a point of the view.
    QPoint cellAt(const QPoint &point) const;

    QRect hoveredCell() const { return m_hoveredCell; }
    void updateHoveredCell(const QPoint &point);

    // What the editor shows while controls are dragged, pasted or dropped.
    bool isDropAllowed() const { return m_dropAllowed; }
    const QList<QRect> &dropRects() const { return m_dropRects; }
    void setDropPreview(const QList<QRect> &rects, bool allowed);

    QRubberBand *rubberBand() const { return m_rubberBand; }

    void updatePageSize();

signals:
    void updateView();

public slots:
    void OnUpdateView() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The editor takes the control widgets' mouse here; the view itself
    // lets every event through.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The editor's current cell is the page view's.
    void setHoveredCell(const QRect &cell)
    {
        m_hoveredCell = cell;
        update();
    }
    void addControlWidget(CTouchControl *control);
    void replaceControlWidget(int index);
    void removeControlWidget(int index);
    QTouchControlWidget *createControlWidget(CTouchControl *control);
    // The union of the controls' cells; null for a page without controls.
    QRect controlsCellBounds() const;

private:
    CTouchPage *m_page;
    QScrollArea *m_scrollArea = nullptr;
    QList<QTouchControlWidget *> m_controlWidgets;
    QRubberBand *m_rubberBand;
    float m_cellSize = 60.0f;
    float m_cellSpacing = 6.0f;
    QVector<QRect> m_cellRects;
    QRect m_hoveredCell;
    bool m_dropAllowed = true;
    QList<QRect> m_dropRects;
    float m_zoom = 1.0f;
    int m_zoomStep = 0;
    bool m_editMode = false;
    // One empty cell as painted, blitted 800 times in edit mode; made again
    // after a zoom.
    QPixmap m_cellPixmap;
    QColor m_dropAllowedColor;
    QColor m_dropDeniedColor;
};

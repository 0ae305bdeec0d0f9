/*
 * Shows a touch page as a grid of cells and keeps one child widget per control in step with the
 * page's control list. setZoom turns the zoom factor into the cell size, the spacing and the cell
 * rectangles that painting and hover lookup share. OnUpdateView matches widgets to controls by
 * index, and setEditMode runs it too because the view's size depends on the mode. Edit mode paints
 * the free cells, the hovered cell and the drop preview, while run mode shrinks the view to its
 * controls.
 */
#include "QTouchPageWidget.h"

#include "CZentrovaTouchPage.h"
#include "QTouchControlKinds.h"
#include "QTouchControlWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>

#include <cmath>

namespace {

// The whole grid at 1:1 with its outer gaps: 40 columns of 60 + 6 and a closing gap make 40 * 66 +
// 6 = 2646, and 20 rows make 20 * 66 + 6 = 1326. Both must change along with the 6 and the 60 in
// setZoom.
constexpr int kTouchPageGridWidth = 2646;
constexpr int kTouchPageGridHeight = 1326;

// Steps are geometric: 0 gives 1.0, 1 gives 1.1 and -3 gives about 0.75, so a step scales by the
// same ratio wherever it starts.
float touchPageZoomOf(int step)
{
    return float(std::pow(1.1, step));
}

} // namespace

QTouchPageWidget::QTouchPageWidget(CTouchPage *page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_rubberBand(new QRubberBand(QRubberBand::Rectangle, this))
{
    setObjectName(QStringLiteral("QTouchPageWidget"));
    setMouseTracking(true);
    QColor allowed = touchPalette().color(QPalette::Button);
    // Translucent, so that the cells under the preview stay visible.
    allowed.setAlpha(95);
    m_dropAllowedColor = allowed;
    m_dropDeniedColor = QColor(0xC4, 0x00, 0x00, 100);
    // The step comes from the factor 1.0 taken as a step: a new view shows
    // its page a step larger than 1:1 until the tabs restore or change it.
    m_zoomStep = qBound(MinimumZoomStep, int(m_zoom), MaximumZoomStep);
    setZoom(touchPageZoomOf(m_zoomStep));
    setFocusPolicy(Qt::StrongFocus);
    m_rubberBand->hide();
    connect(this, &QTouchPageWidget::updateView, this, &QTouchPageWidget::OnUpdateView);
}

QTouchControlWidget *QTouchPageWidget::controlWidgetOf(const CTouchControl *control) const
{
    for (QTouchControlWidget *widget : m_controlWidgets) {
        if (widget->control() == control)
            return widget;
    }
    return nullptr;
}

void QTouchPageWidget::setEditMode(bool on)
{
    // Set before OnUpdateView, whose updatePageSize call reads the flag to choose between the
    // whole grid and the controls' extent.
    m_editMode = on;
    setAcceptDrops(on);
    OnUpdateView();
}

void QTouchPageWidget::setZoomStep(int step)
{
    m_zoomStep = qBound(MinimumZoomStep, step, MaximumZoomStep);
    setZoom(touchPageZoomOf(m_zoomStep));
}

// Clamps the factor but leaves m_zoomStep alone: setZoomStep sets the step beforehand, zoomToFit
// works it out afterwards.
void QTouchPageWidget::setZoom(float zoom)
{
    // Every control widget moves: one repaint of the whole view afterwards
    // instead of a dirty region grown by 800 rectangles.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    m_zoom = qBound(touchPageZoomOf(MinimumZoomStep), zoom, touchPageZoomOf(MaximumZoomStep));
    m_cellSpacing = touchScaled(6) * m_zoom;
    m_cellSize = touchScaled(60) * m_zoom;
    updatePageSize();

    // The cached cell has the old size; paintEvent builds a new one when it next needs it.
    m_cellPixmap = QPixmap();
    m_cellRects.clear();
    m_cellRects.reserve(TouchGridColumns * TouchGridRows);
    const float pitch = m_cellSpacing + m_cellSize;
    // Column by column, so the cell at column i, row j has the index i * TouchGridRows + j;
    // paintEvent relies on this order.
    for (int i = 0; i < TouchGridColumns; ++i) {
        for (int j = 0; j < TouchGridRows; ++j)
            m_cellRects.append(QRect(int(pitch * i + m_cellSpacing), int(pitch * j + m_cellSpacing), int(m_cellSize),
                                     int(m_cellSize)));
    }

    updateGeometry();
    for (QTouchControlWidget *widget : qAsConst(m_controlWidgets))
        widget->updateFromControl();
    // Put back to the earlier state rather than to true, so a caller that had switched updates off
    // keeps them off.
    setUpdatesEnabled(updates);
}

// Picks the zoom at which the controls' bounding cells fit the scroll area less its bars, then
// scrolls to the first of those cells. Without controls or a scroll area it leaves the zoom as it
// is.
void QTouchPageWidget::zoomToFit()
{
    if (m_controlWidgets.isEmpty() || !m_scrollArea)
        return;
    const QRect bounds = controlsCellBounds();
    const float availableWidth = m_scrollArea->rect().width() - m_scrollArea->verticalScrollBar()->width();
    const float availableHeight = m_scrollArea->rect().height() - m_scrollArea->horizontalScrollBar()->height();
    // The controls' share of the 1:1 grid width: bounds 20 of 40 columns wide take 1323 of 2646
    // unscaled pixels, so 1000 available pixels give a zoom of about 0.756.
    const float zx = availableWidth / ((bounds.width() / float(TouchGridColumns)) * touchScaled(kTouchPageGridWidth));
    const float zy = availableHeight / ((bounds.height() / float(TouchGridRows)) * touchScaled(kTouchPageGridHeight));
    setZoom(qMin(zx, zy));
    // Read back from m_zoom because setZoom may have clamped it. The factor keeps its exact value
    // and the step is the nearest whole one: 0.756 gives -2.93, so -3.
    m_zoomStep = int(std::round(std::log(m_zoom) / std::log(1.1f)));
    const float pitch = m_cellSize + m_cellSpacing;
    m_scrollArea->horizontalScrollBar()->setValue(int(pitch * bounds.left()));
    m_scrollArea->verticalScrollBar()->setValue(int(pitch * bounds.top()));
}

bool QTouchPageWidget::areLabelsVisible() const
{
    // Among the whole steps, -2 (about 0.83) still shows labels and -3 (about 0.75) does not.
    return m_zoom > 0.8f;
}

// A cell owns the gap to its left and above it: with a pitch of 66, x = 65 is column 0 and x = 66
// is column 1. The result is not limited to the grid, so a point beyond it gives an index beyond
// it.
QPoint QTouchPageWidget::cellAt(const QPoint &point) const
{
    const float pitch = m_cellSize + m_cellSpacing;
    return QPoint(int(point.x() / pitch), int(point.y() / pitch));
}

void QTouchPageWidget::updateHoveredCell(const QPoint &point)
{
    // Half the gap on each side lets neighbouring cells share it, so the highlight does not
    // flicker off between them.
    const int grow = int(m_cellSpacing / 2);
    for (const QRect &cell : qAsConst(m_cellRects)) {
        if (!cell.adjusted(-grow, -grow, grow, grow).contains(point))
            continue;
        // Still the same cell: no repaint for a move within it.
        if (cell == m_hoveredCell)
            return;
        m_hoveredCell = cell;
        update();
        return;
    }
    m_hoveredCell = QRect();
    update();
}

void QTouchPageWidget::setDropPreview(const QList<QRect> &rects, bool allowed)
{
    m_dropRects = rects;
    m_dropAllowed = allowed;
    update();
}

// In cells, not pixels; right() and bottom() are the last occupied column and row.
QRect QTouchPageWidget::controlsCellBounds() const
{
    QRect bounds;
    if (!m_page)
        return bounds;
    for (const CTouchControl *control : m_page->controls())
        bounds |= QRect(control->gridPos(), control->gridSize());
    return bounds;
}

void QTouchPageWidget::updatePageSize()
{
    if (m_editMode) {
        setFixedSize(int(touchScaled(kTouchPageGridWidth) * m_zoom), int(touchScaled(kTouchPageGridHeight) * m_zoom));
        return;
    }
    // A null rectangle ends at -1, so an empty page is one gap across.
    const QRect bounds = controlsCellBounds();
    const float pitch = m_cellSpacing + m_cellSize;
    // The space left of and above the controls stays, so cells keep their positions in both modes.
    // Controls ending in column 5 give 6 * 66 + 6 = 402 pixels at 1:1.
    setFixedSize(int(pitch * (bounds.right() + 1) + m_cellSpacing), int(pitch * (bounds.bottom() + 1) + m_cellSpacing));
}

// Brings the widget list to the length of the control list at its end, then rebuilds the entries
// that show another control. With A, B, C turned into A, C, the widget of C goes first and the one
// of B is then replaced by a new one for C.
void QTouchPageWidget::OnUpdateView()
{
    const QList<CTouchControl *> controls = m_page ? m_page->controls() : QList<CTouchControl *>();
    const int n = m_controlWidgets.size();
    const int m = controls.size();
    for (int i = n; i < m; ++i)
        addControlWidget(controls.at(i));
    for (int i = n - 1; i >= m; --i)
        removeControlWidget(i);
    for (int i = 0; i < m; ++i) {
        if (m_controlWidgets.at(i)->control() != controls.at(i))
            replaceControlWidget(i);
        m_controlWidgets.at(i)->updateFromControl();
    }
    updatePageSize();
}

QTouchControlWidget *QTouchPageWidget::createControlWidget(CTouchControl *control)
{
    QTouchControlWidget *widget = nullptr;
    switch (control->controlType()) {
    case TouchControlLabel: widget = new QTouchLabelControlWidget(control, this); break;
    case TouchControlImage: widget = new QTouchImageControlWidget(control, this); break;
    case TouchControlButton: widget = new QTouchButtonControlWidget(control, this); break;
    case TouchControlFader: widget = new QTouchFaderControlWidget(control, this); break;
    case TouchControlDial: widget = new QTouchDialControlWidget(control, this); break;
    case TouchControlIncrementalWheel: widget = new QTouchInfWheelControlWidget(control, this); break;
    case TouchControlXYGrid: widget = new QTouchPanTiltControlWidget(control, this); break;
    case TouchControlColorWheel: widget = new QTouchColorWheelControlWidget(control, this); break;
    default: widget = new QTouchControlWidget(control, this); break;
    }
    // Routes the control's events through eventFilter, which a derived editor can override.
    widget->installEventFilter(this);
    return widget;
}

void QTouchPageWidget::addControlWidget(CTouchControl *control)
{
    QTouchControlWidget *widget = createControlWidget(control);
    // A child created after its parent became visible stays hidden until it is shown.
    widget->show();
    m_controlWidgets.append(widget);
}

void QTouchPageWidget::replaceControlWidget(int index)
{
    QTouchControlWidget *widget = createControlWidget(m_page->controls().at(index));
    QTouchControlWidget *old = m_controlWidgets.at(index);
    old->hide();
    // Deferred: the old widget may be the one whose event led here.
    old->deleteLater();
    m_controlWidgets[index] = widget;
    widget->show();
}

void QTouchPageWidget::removeControlWidget(int index)
{
    // Out of the list at once, though the widget itself lives until the event loop runs again.
    QTouchControlWidget *old = m_controlWidgets.takeAt(index);
    old->hide();
    old->deleteLater();
}

bool QTouchPageWidget::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

void QTouchPageWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_editMode)
        return;

    const float radius = touchScaled(5) * m_zoom;
    const QColor cellColor = touchPalette().color(QPalette::Window);
    if (m_cellPixmap.isNull() && !m_cellRects.isEmpty()) {
        // The pixmap is allocated in device pixels and painted in logical ones, which keeps the
        // rounded corners sharp on scaled screens.
        const qreal ratio = devicePixelRatioF();
        m_cellPixmap = QPixmap(m_cellRects.first().size() * ratio);
        m_cellPixmap.setDevicePixelRatio(ratio);
        m_cellPixmap.fill(Qt::transparent);
        QPainter cell(&m_cellPixmap);
        cell.setRenderHint(QPainter::Antialiasing);
        cell.setPen(Qt::NoPen);
        cell.setBrush(cellColor);
        cell.drawRoundedRect(QRect(QPoint(0, 0), m_cellRects.first().size()), radius, radius);
    }
    // A control's face covers its cells to their rounded corners: only the
    // free cells show.
    QVector<bool> covered(m_cellRects.size(), false);
    for (const QTouchControlWidget *widget : qAsConst(m_controlWidgets)) {
        // Cut to the grid, so that a control reaching past its edge cannot index outside covered.
        const QRect cells = QRect(widget->gridPos(), widget->gridSize()) & QRect(0, 0, TouchGridColumns, TouchGridRows);
        for (int i = cells.left(); i <= cells.right(); ++i) {
            for (int j = cells.top(); j <= cells.bottom(); ++j)
                covered[i * TouchGridRows + j] = true;
        }
    }
    for (int i = 0; i < m_cellRects.size(); ++i) {
        if (!covered.at(i) && m_cellRects.at(i).intersects(event->rect()))
            painter.drawPixmap(m_cellRects.at(i).topLeft(), m_cellPixmap);
    }
    if (!m_hoveredCell.isNull()) {
        painter.setBrush(cellColor);
        painter.setPen(QPen(QColor(Qt::red), 1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRoundedRect(m_hoveredCell, radius, radius);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_dropAllowed ? m_dropAllowedColor : m_dropDeniedColor);
    // The preview rectangles are in view pixels, not cells, and are painted after the grid so that
    // they lie on top of it.
    for (const QRect &rect : qAsConst(m_dropRects))
        painter.drawRoundedRect(rect, radius, radius);
}

#include "moc_QTouchPageWidget.cpp"

/*
 * Places a control's widget on the page's cell grid, paints its face, selection frame and caption,
 * and picks the cursor for moving or resizing. updateFromControl copies the control's cells, name
 * and caption style into members and sets the geometry; a resize then leads through applyZoom to
 * layoutCaption, which splits the area between caption and inner layout. Painting uses those
 * copies, so a changed name or colour shows only after updateFromControl runs again, while the
 * selection is asked from the control each time.
 */
#include "QTouchControlWidget.h"

#include "CZentrovaTouchPage.h"
#include "QTouchPageWidget.h"
#include "QVexLineEdit.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

// pageView is the Qt parent and is read at once, so it must be a live page. The control is held as
// a plain pointer and must outlive its use here.
QTouchControlWidget::QTouchControlWidget(CTouchControl *control, QTouchPageWidget *pageView)
    : QWidget(pageView)
    , m_control(control)
    , m_pageView(pageView)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("QTouchControlWidget"));
    setMouseTracking(true);
    m_zoom = pageView->zoom();
    m_layout->setContentsMargins(int(touchScaled(5)), int(touchScaled(18)), int(touchScaled(5)), int(touchScaled(5)));
    m_layout->setAlignment(Qt::AlignHCenter);
    // A stand-by value: the first resize event replaces it, and the margins above, through
    // layoutCaption.
    m_captionRect = rect();
    m_backgroundColor = touchPalette().color(QPalette::Highlight);
    // Qualified because virtual dispatch would not reach a subclass from here anyway; subclasses
    // have to run their own update.
    QTouchControlWidget::updateFromControl();
    connect(control, &CTouchControl::updateApp, this, &QTouchControlWidget::onUpdateValue);
}

bool QTouchControlWidget::isEditMode() const
{
    return m_pageView->isEditMode();
}

float QTouchControlWidget::viewZoom() const
{
    return m_pageView->zoom();
}

void QTouchControlWidget::layoutCaption(float zoom, bool captionShown)
{
    m_zoom = zoom;
    // If touchScaled gives 5 and 18, zoom 1.5 makes m 7 (7.5 cut off), the caption starts at x 12
    // and is 27 high, and the inner control's top margin is 34.
    const int m = int(touchScaled(5) * zoom);
    m_captionRect = rect().adjusted(int(touchScaled(5)) + m, m, -m, -m);
    m_captionRect.setHeight(captionShown ? int(touchScaled(18) * zoom) : 0);
    m_layout->setContentsMargins(m, m + m_captionRect.height(), m, m);
}

void QTouchControlWidget::applyZoom(float zoom)
{
    layoutCaption(zoom, isLabelVisible());
}

bool QTouchControlWidget::isLabelVisible() const
{
    return m_pageView->areLabelsVisible();
}

QRect QTouchControlWidget::gridGeometry(bool rounded) const
{
    // With cells of 60 and gaps of 6, a 3 by 1 control at cell (2, 1) gets left 138, top 72, width
    // 192 and height 60. The gap also stands before the first cell, and a span includes the gaps
    // between its own cells.
    const float pitch = m_cellSize + m_cellSpacing;
    const float left = m_gridPos.x() * pitch + m_cellSpacing;
    const float top = m_gridPos.y() * pitch + m_cellSpacing;
    const float width = m_cellSize * m_gridSize.width() + (m_gridSize.width() - 1) * m_cellSpacing;
    const float height = m_cellSize * m_gridSize.height() + (m_gridSize.height() - 1) * m_cellSpacing;
    if (rounded)
        return QRect(int(left), int(top), qRound(width), qRound(height));
    return QRect(int(left), int(top), int(width), int(height));
}

void QTouchControlWidget::updateFromControl()
{
    m_gridPos = m_control->gridPos();
    m_gridSize = m_control->gridSize();
    // The laid out texts are keyed by width and pixel size alone, so a new name must empty them or
    // the old one would still be painted.
    if (m_caption != m_control->name())
        m_captionTexts.clear();
    m_caption = m_control->name();
    m_cellSize = m_pageView->cellSize();
    m_cellSpacing = m_pageView->cellSpacing();
    setGeometry(gridGeometry(true));

    int baseSize = 10;
    m_captionColor = Qt::white;
    if (m_control->controlType() == TouchControlLabel) {
        baseSize = 12;
        if (m_control->controlColor().isValid())
            m_captionColor = m_control->controlColor();
    }
    m_captionPixelSize = qRound(touchScaled(baseSize) * m_pageView->zoom());
    // The widget may have moved under a resting mouse, which sends no move event to correct the
    // cursor.
    updateCursor(mapFromGlobal(QCursor::pos()));
    update();
}

void QTouchControlWidget::previewGeometry(const QPoint &offset, const QSize &delta)
{
    // Only the copies change, so the next updateFromControl puts the widget back on the control's
    // own cells.
    m_gridPos = m_control->gridPos() + offset;
    m_gridSize = m_control->gridSize() + delta;
    setGeometry(gridGeometry(false));
}

void QTouchControlWidget::onUpdateValue()
{
    updateValue();
}

bool QTouchControlWidget::isSelected() const
{
    return m_control->isSelected();
}

void QTouchControlWidget::setSelected(bool selected)
{
    m_control->setSelected(selected);
    update();
}

QFont QTouchControlWidget::captionFont() const
{
    QFont font(QStringLiteral("Open Sans Semibold"));
    // Qt refuses pixel sizes below 1, which a small zoom could round to.
    font.setPixelSize(qMax(1, m_captionPixelSize));
    return font;
}

void QTouchControlWidget::startRename()
{
    // The QPointer clears itself once the editor is deleted, so a rename can start again; until
    // then a second call does nothing.
    if (m_renameEdit)
        return;
    auto *edit = new QVexLineEdit(m_caption, this);
    edit->setObjectName(QStringLiteral("TouchControlLabel"));
    edit->setGeometry(m_captionRect);
    edit->setFont(captionFont());
    edit->selectAll();
    edit->show();
    edit->setFocus();
    m_renameEdit = edit;
    // Return and the focus leaving both finish an edit: the first one counts.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
        edit->disconnect(this);
        QString name = edit->text();
        // Deleted later because this runs inside the editor's own signal. The new name is not kept
        // here: m_caption changes when updateFromControl reads it from the control.
        edit->deleteLater();
        emit renameFinished(name);
    });
}

int QTouchControlWidget::resizeEdgesAt(const QPoint &point) const
{
    const int d = int(touchScaled(5));
    // With d at 5 and a width of 100, x 4 is the left edge, x 96 the right and x 95 neither. The
    // band does not grow with the zoom.
    const int horizontal = point.x() < d ? EdgeLeft : (point.x() > width() - d ? EdgeRight : 0);
    const int vertical = point.y() < d ? EdgeTop : (point.y() > height() - d ? EdgeBottom : 0);
    switch (m_control->controlType()) {
    case TouchControlLabel:
    case TouchControlImage:
    case TouchControlButton:
        return horizontal | vertical;
    case TouchControlDial:
    case TouchControlIncrementalWheel:
        // These kinds resize from the corners only: a point on one edge alone gives 0, while top
        // left gives 1 | 4 = 5.
        return horizontal && vertical ? horizontal | vertical : 0;
    default:
        return 0;
    }
}

// An unset cursor reports the parent's shape, so the shape alone cannot tell whether this widget
// has one of its own; WA_SetCursor is tested as well.
void QTouchControlWidget::updateCursor(const QPoint &point)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (isEditMode()) {
        // A drag keeps the cursor it started with.
        if (m_pressed)
            return;
        switch (resizeEdgesAt(point)) {
        case EdgeLeft:
        case EdgeRight: shape = Qt::SizeHorCursor; break;
        case EdgeTop:
        case EdgeBottom: shape = Qt::SizeVerCursor; break;
        case EdgeLeft | EdgeTop:
        case EdgeRight | EdgeBottom: shape = Qt::SizeFDiagCursor; break;
        case EdgeRight | EdgeTop:
        case EdgeLeft | EdgeBottom: shape = Qt::SizeBDiagCursor; break;
        // Also taken for kinds that cannot be resized, which can then only show the move cursor.
        default: shape = Qt::SizeAllCursor; break;
        }
    }
    // Every widget of a page comes here at each zoom step.
    if (!testAttribute(Qt::WA_SetCursor) || cursor().shape() != shape)
        setCursor(shape);
}

void QTouchControlWidget::updateCaptionToolTip()
{
    setToolTip(isLabelVisible() ? QString() : m_caption);
}

void QTouchControlWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Virtual, so a kind's own applyZoom runs at each resize.
    applyZoom(viewZoom());
}

void QTouchControlWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    // Taken here: on the page behind, a press clears the editor's selection.
    event->accept();
}

void QTouchControlWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    event->accept();
}

void QTouchControlWidget::mouseMoveEvent(QMouseEvent *event)
{
    updateCursor(event->pos());
    QWidget::mouseMoveEvent(event);
}

void QTouchControlWidget::paintFace(QPainter &painter, const QColor &face) const
{
    const float radius = touchScaled(5) * m_zoom;
    painter.setPen(Qt::NoPen);
    painter.setBrush(face);
    painter.drawRoundedRect(rect(), radius, radius);
}

void QTouchControlWidget::paintSelection(QPainter &painter) const
{
    if (!isSelected() || !isEditMode())
        return;
    painter.setPen(QPen(QColor(Qt::red), 1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
    // drawRect's outline reaches one pixel past the rectangle at the right and bottom; the inset
    // keeps it inside the widget.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

void QTouchControlWidget::paintCaption(QPainter &painter, const QColor &color) const
{
    if (!isLabelVisible())
        return;
    const int width = m_captionRect.width();
    auto entry = std::find_if(m_captionTexts.begin(), m_captionTexts.end(), [this, width](const SCaptionText &t) {
        return t.width == width && t.pixelSize == m_captionPixelSize;
    });
    const QFont font = captionFont();
    if (entry == m_captionTexts.end()) {
        // As many as there are zoom steps.
        if (m_captionTexts.size() > QTouchPageWidget::MaximumZoomStep - QTouchPageWidget::MinimumZoomStep)
            m_captionTexts.removeFirst();
        // Shortened before it is stored, since QStaticText does not elide; this is why the width
        // is part of the key.
        QStaticText text(QFontMetrics(font).elidedText(m_caption, Qt::ElideRight, width));
        // Otherwise a name containing tags could be laid out as rich text.
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), font);
        m_captionTexts.append({width, m_captionPixelSize, text});
        // append may move the storage, so the iterator found before it is no longer valid.
        entry = m_captionTexts.end() - 1;
    }
    painter.setFont(font);
    painter.setPen(color);
    // Prepared text draws nothing over an opaque background.
    painter.setBackgroundMode(Qt::TransparentMode);
    const QSizeF size = entry->text.size();
    // Centred vertically: a 27 high strip with 17 high text starts 5 below the top.
    painter.drawStaticText(QPointF(m_captionRect.left(), m_captionRect.top() + (m_captionRect.height() - size.height()) / 2),
                           entry->text);
}

void QTouchControlWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The face comes first because it fills the whole widget and would cover the frame and the
    // caption.
    paintFace(painter, m_backgroundColor);
    paintSelection(painter);
    paintCaption(painter, m_captionColor);
}

#include "moc_QTouchControlWidget.cpp"

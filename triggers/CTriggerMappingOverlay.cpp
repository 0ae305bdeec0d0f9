/*
 * Covers a control in record mode, shows whether it is a record target and turns a left click into
 * the selection of that control. The selection itself lives in QtVexMappingManager: clicks and
 * paints look up the control's current index in mappableControls(), and record targets carry that
 * index in x. An event filter on the parent widget and the show event keep the overlay the same
 * size as the parent and on top of its siblings.
 */
#include "CTriggerMappingOverlay.h"

#include "QtVexMappingManager.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

CTriggerMappingOverlay::CTriggerMappingOverlay(CTriggerMappingControl *control, QWidget *controlWidget)
    : QWidget(controlWidget), m_control(control)
{
    hide();
    if (controlWidget) {
        setGeometry(controlWidget->rect());
        // Qt does not resize a child along with its parent, so the overlay watches the parent's
        // resize events.
        controlWidget->installEventFilter(this);
    }
}

bool CTriggerMappingOverlay::isRecordTarget() const
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager || !manager->isRecording())
        return false;
    const int index = manager->mappableControls().indexOf(m_control);
    if (index < 0)
        return false;
    for (const QPoint &target : manager->recordTargets()) {
        if (target.x() == index)
            return true;
    }
    return false;
}

bool CTriggerMappingOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void CTriggerMappingOverlay::mousePressEvent(QMouseEvent *event)
{
    // Accepted before any check, because Qt hands an ignored mouse press on to the parent, which
    // is the control underneath.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager || !manager->isRecording())
        return;
    const int index = manager->mappableControls().indexOf(m_control);
    if (index < 0)
        return;
    manager->selectRecordTarget(index, -1);
    manager->refreshEditor();
    // The highlight moves from the other overlays to this one.
    if (QWidget *window = this->window())
        window->update();
    update();
}

void CTriggerMappingOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool target = isRecordTarget();
    painter.fillRect(rect(), target ? QColor(255, 140, 0, 150) : QColor(0, 120, 255, 70));
    painter.setPen(target ? QColor(255, 140, 0) : QColor(0, 120, 255));
    // A one pixel pen draws the right and bottom edges just outside the given size, so a 100 by 30
    // overlay needs a 99 by 29 rectangle to show them.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CTriggerMappingOverlay::showEvent(QShowEvent *event)
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    raise();
    QWidget::showEvent(event);
}

#include "moc_CTriggerMappingOverlay.cpp"
